#pragma once

#include "kelmor/game_def-kelmor.h"
#include "kernel/singleton.h"

// Declaration the frame loop needs until the menus are built.
class clMenuCore : public teSingleton<clMenuCore> {
public:
    void setMode(nsKelmorGameDef::emGameMode) {}
};
