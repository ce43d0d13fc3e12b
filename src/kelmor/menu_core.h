#pragma once

#include "kelmor/game_def-kelmor.h"
#include "kernel/singleton.h"

// Declarations the frame loop needs until the menus and the game state are built.
class clMenuCore : public teSingleton<clMenuCore> {
public:
    void setMode(nsKelmorGameDef::emGameMode) {}
};

class clGameIo : public teSingleton<clGameIo> {
public:
    int getActiveMachineId() const { return 0; }
    void setGameMode(nsKelmorGameDef::emGameMode) {}
    bool m_mirror_mode = false;
    bool m_mirror_mode_start_flip = false;
};
