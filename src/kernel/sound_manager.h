#pragma once

#include "kernel/singleton.h"

// Declaration the frame loop needs until the sound managers are built.
class clSoundManager : public teSingleton<clSoundManager> {
public:
    void update() {}
};
