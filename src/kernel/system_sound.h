#pragma once

#include "kernel/singleton.h"

// Declaration the frame loop needs until the system sound is built.
class clSystemSound : public teSingleton<clSystemSound> {
public:
    enum _emSystemSound { SYS_COIN_IN = 0, SYS_CREDIT = 1, SYS_GAME_START = 2 };
    void play(_emSystemSound) {}
};
