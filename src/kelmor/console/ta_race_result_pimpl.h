/*
 * Holds the state of clTARaceResult behind its pointer: the panel and row objects, the figures
 * from SetTAGoalData, and the counters and flags that TaGoalProc steps through.
 */
#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "kelmor/console/race_land_data.h"
#include "kelmor/console/ta_race_result.h"

struct clTARaceResult::stPimpl {
    clSpriteManager* m_sprite_manager = nullptr;
    // The step of TaGoalProc: 0 until SetTAGoalData, then 1 to 7.
    int work_id = 0;
    int proc_id = 0;
    int lap_num = 0;
    int lap_max = 0;
    int m_dayer_rank = 0;
    int m_total_rank = 0;
    std::unique_ptr<clConsoleAnimObj> m_lap_window_obj;
    std::unique_ptr<clConsoleAnimObj> m_lap_timelist_obj[LAP_ROW_MAX];
    int _nWaitCount = 0;
    float _fPlayerTime = -1.0f;
    int _nPoint = 0;
    float _afLapTime[LAP_ROW_MAX] = {};
    int _nPlayerPointDisp = 0;
    int _bPlayerPointSE = 0;
    int _nPlayerPointClumn = 0;
    const clRaceConsoleJumpPop::cRaceLandData* _pLandingData = nullptr;
    std::unique_ptr<clConsoleAnimObj> _pRaceRaceLandingCus[LANDING_ICON_MAX];
    int _nLandingIconDispNum = 0;
    int _nLandingEndFrame = 0;
    bool _bGoalFlag = false;
    bool _bSkipFlag = false;
    int _nSoundFrameCount = 0;
    int _nDispLapnum = 0;
    // -1 while no hold is armed; once armed it counts down, and reaching 0 ends the lap-row step.
    int _nLapDispWaitCount = -1;
    // The ranking voice's stream, given back when the screen goes.
    int m_voice_stream = -1;
};
