#pragma once

#include "kelmor/game_def-kelmor.h"

// Declaration the race service builds until the race sound is built: it
// records how it was made and whether the referee stood beside it when it
// was made and when it went.
class clRaceSound {
public:
    clRaceSound(nsKelmorGameDef::emGameMode hmode, nsKelmorGameDef::emStageId hstage,
                nsKelmorGameDef::emPlayerId hactive_machine, bool his_race);
    virtual ~clRaceSound();

    nsKelmorGameDef::emGameMode m_mode;
    nsKelmorGameDef::emStageId m_stage;
    nsKelmorGameDef::emPlayerId m_active_machine;
    bool m_is_race;
    bool m_built_after_game_rule;
    static inline bool sm_game_rule_alive_at_destroy = false;
};
