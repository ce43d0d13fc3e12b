/*
 * Record classes that answer the race console's result-screen and ghost-guide calls by counting
 * each call and storing its arguments, so that a caller can read back what it asked for. A shared
 * base keeps the sprite manager and stage and counts update and draw calls. The result record adds
 * goal data and close and sync requests, while the time-attack record keeps lap figures. The flags
 * the console polls (close, wait-sync, race status) are plain public fields that start false or
 * zero and change only when something writes to them.
 */
#pragma once

// Stand-ins for the result screens and the time-attack ghost guide until
// they are built: each records what the race console asks of it, so that
// the console's calls can be read back. The real classes replace this file.

#include "kelmor/console/race_console_jump_pop.h"
#include "kelmor/game_def-kelmor.h"

class clSpriteManager;

class clConsoleResultRecord {
public:
    clConsoleResultRecord(clSpriteManager* hsprite_manager, nsKelmorGameDef::emStageId hstage)
        : m_sprite_manager(hsprite_manager), m_stage(hstage)
    {
    }
    virtual ~clConsoleResultRecord() {}
    void update() { ++m_updates; }
    void draw() { ++m_draws; }

    clSpriteManager* m_sprite_manager;
    nsKelmorGameDef::emStageId m_stage;
    int m_updates = 0;
    int m_draws = 0;
};

// The single and versus screens, one member at the wheel or two.
class clRaceResultRecord : public clConsoleResultRecord {
public:
    using clConsoleResultRecord::clConsoleResultRecord;
    // Counts each call and keeps only the last values. The three unnamed ints are accepted and
    // dropped. Only the land-data pointer is kept, so what it points to must outlive any read of
    // m_land_data.
    void setGoalData(bool hgoal, int hrank, float htime, int hpoint, int, int, int,
                     const cRaceLandData* hland_data, int hrankin_rank = 0)
    {
        ++m_goal_data;
        m_goal = hgoal;
        m_rank = hrank;
        m_time = htime;
        m_point = hpoint;
        m_land_data = hland_data;
        m_rankin_rank = hrankin_rank;
    }
    // Stores the rank without counting the call, so repeated calls keep only the last rank.
    void GoalRankDraw(int hrank) { m_goal_rank = hrank; }
    // Close and sync requests are only counted; they never change m_close_flag or m_wait_sync.
    void setGoalClose() { ++m_close_requests; }
    bool getCloseFlg() const { return m_close_flag; }
    void setSyncFlag() { ++m_sync; }
    bool isWaitSync() const { return m_wait_sync; }

    int m_goal_data = 0;
    bool m_goal = false;
    int m_rank = 0;
    float m_time = 0.0f;
    int m_point = 0;
    const cRaceLandData* m_land_data = nullptr;
    int m_rankin_rank = 0;
    int m_goal_rank = 0;
    int m_close_requests = 0;
    bool m_close_flag = false;
    int m_sync = 0;
    bool m_wait_sync = false;
};

// The four variants add nothing: they share the base constructor and its recording.
class clRaceResult_Single : public clRaceResultRecord {
    using clRaceResultRecord::clRaceResultRecord;
};
class clRaceResult_Single_2Handle : public clRaceResultRecord {
    using clRaceResultRecord::clRaceResultRecord;
};
class clRaceResult_VS : public clRaceResultRecord {
    using clRaceResultRecord::clRaceResultRecord;
};
class clRaceResult_VS_2Handle : public clRaceResultRecord {
    using clRaceResultRecord::clRaceResultRecord;
};

class clTARaceResult : public clConsoleResultRecord {
public:
    using clConsoleResultRecord::clConsoleResultRecord;
    // The stage, unnamed ints, float array and void pointer are ignored. Only lap count, lap max,
    // total time and point are kept, and m_goal_data counts the calls.
    void SetTAGoalData(nsKelmorGameDef::emStageId, int hlap_num, int hlap_max, int, float hlap_total_time,
                       const float*, int, int, int hpoint, const void*)
    {
        ++m_goal_data;
        m_lap_num = hlap_num;
        m_lap_max = hlap_max;
        m_total_time = hlap_total_time;
        m_point = hpoint;
    }
    void SetCloseTAGoal() { ++m_close_requests; }
    // Returns whatever m_race_status was set to; nothing here moves it from zero.
    int GetRaceStatus() const { return m_race_status; }

    int m_goal_data = 0;
    int m_lap_num = 0;
    int m_lap_max = 0;
    float m_total_time = 0.0f;
    int m_point = 0;
    int m_close_requests = 0;
    int m_race_status = 0;
};

class clRaceConsoleGhostGuide {
public:
    explicit clRaceConsoleGhostGuide(clSpriteManager* hsprite_manager) : m_sprite_manager(hsprite_manager) {}
    virtual ~clRaceConsoleGhostGuide() {}
    // Only counts; nothing ties start to any order of update or draw calls.
    void start() { ++m_starts; }
    void update() { ++m_updates; }
    void draw() { ++m_draws; }

    clSpriteManager* m_sprite_manager;
    int m_starts = 0;
    int m_updates = 0;
    int m_draws = 0;
};
