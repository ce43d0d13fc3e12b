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
    static clGameIo* create()
    {
        if (sm_instance == nullptr) {
            sm_instance = new clGameIo();
        }
        return sm_instance;
    }
    int getActiveMachineId() const { return 0; }
    void setGameMode(nsKelmorGameDef::emGameMode) {}
    bool m_mirror_mode = false;
    bool m_mirror_mode_start_flip = false;

    // Read by the player car step: two players steering one car, the ending run.
    nsKelmorGameDef::emSubMode2P m_sub_mode_2p = nsKelmorGameDef::SUBMODE_2P_NO;
    bool m_ending = false;
};
