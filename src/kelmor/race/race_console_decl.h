#pragma once

#include "kelmor/game_def-kelmor.h"

// Declaration the race needs until the race console (HUD) is built: it keeps
// what the race tells it, so the calls can be read back, and draws nothing.
// Its start sign counts one frame per run.
class clRaceConsole {
public:
    clRaceConsole(nsKelmorGameDef::emGameMode hmode, nsKelmorGameDef::emPlayerId hplayer,
                  nsKelmorGameDef::emStageId hstage, int hcars, int)
        : m_mode(hmode), m_player_id(hplayer), m_stage(hstage), m_cars(hcars)
    {
    }
    void run(int hrun_id)
    {
        m_run_id = hrun_id;
        ++m_run_count;
        if (m_start_frame >= 0) ++m_start_frame;
    }
    void draw() {}
    void createResult(nsKelmorGameDef::emGameMode) { ++m_create_result_count; }
    void setStart()
    {
        if (m_start_frame < 0) m_start_frame = 0;
    }
    int getNowFrame_StartObj() const { return m_start_frame < 0 ? 0 : m_start_frame; }
    void setStartFlag(bool h) { m_start_flag = h; }
    void setCountDownConsoleDisp(bool h) { m_countdown_disp = h; }
    void showRivalNavi(bool h) { m_rival_navi = h; }
    void setLap(int n) { m_lap = n; }
    void setLapAll(int n) { m_lap_all = n; }
    void setRankAll(int n) { m_rank_all = n; }
    void setWinNum(int n, bool) { m_win_num = n; }
    void setTopTime(float s) { m_top_time = s; }
    void setGhostGuide() { ++m_ghost_guide_count; }

    nsKelmorGameDef::emGameMode m_mode;
    nsKelmorGameDef::emPlayerId m_player_id;
    nsKelmorGameDef::emStageId m_stage;
    int m_cars;
    int m_run_id = 0;
    int m_run_count = 0;
    int m_start_frame = -1;
    int m_create_result_count = 0;
    bool m_start_flag = false;
    bool m_countdown_disp = true;
    bool m_rival_navi = false;
    int m_lap = -1, m_lap_all = -1, m_rank_all = -1, m_win_num = -1;
    float m_top_time = -1.0f;
    int m_ghost_guide_count = 0;
    bool m_is_goal = false;
};
