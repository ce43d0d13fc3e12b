#pragma once

#include "kelmor/console/race_land_data.h"
#include "kelmor/game_def-kelmor.h"

class clSpriteManager;

// The teamwork panel of unison team play. Declared here until the team-play
// panels are built: it records what it is given and ends when told.
class clRaceConsoleResultChemistry {
public:
    explicit clRaceConsoleResultChemistry(clSpriteManager* hsprite_manager) : m_sprite_manager(hsprite_manager) {}
    virtual ~clRaceConsoleResultChemistry() {}

    void setChemistry(bool bVSRace, nsKelmorGameDef::emStageId nStageId, float fPlayerTime, bool bGoalFlag,
                      int nPlayerRank, const clRaceConsoleJumpPop::cRaceLandData* pLandingData, int rankin_rank)
    {
        ++m_set_calls;
        m_vs_race = bVSRace;
        m_stage = nStageId;
        m_time = fPlayerTime;
        m_goal = bGoalFlag;
        m_rank = nPlayerRank;
        m_landing = pLandingData;
        m_rankin_rank = rankin_rank;
    }
    void update() { ++m_updates; }
    void draw() { ++m_draws; }
    bool isEnd() const { return _bEnd; }

    clSpriteManager* m_sprite_manager;
    bool _bEnd = false;
    int m_set_calls = 0;
    bool m_vs_race = false;
    nsKelmorGameDef::emStageId m_stage = nsKelmorGameDef::STAGE_ID_NO;
    float m_time = 0.0f;
    bool m_goal = false;
    int m_rank = 0;
    const clRaceConsoleJumpPop::cRaceLandData* m_landing = nullptr;
    int m_rankin_rank = 0;
    int m_updates = 0;
    int m_draws = 0;
};
