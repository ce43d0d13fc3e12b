#pragma once

#include <algorithm>
#include <string>

#include "kelmor/game_def-kelmor.h"
#include "kelmor/race_grade.h"

// Declarations the race needs until the name entry, the ranking board and
// the ranking lists are built: each keeps what it is told so tests can read
// it back. The name entry ends after sm_frames_to_enter runs; the board is
// done at its first frame.

class clNameEntry {
public:
    explicit clNameEntry(int) {}
    void setRank(int h) { m_rank = h; }
    bool run() { return ++m_run_count >= sm_frames_to_enter; }
    void draw() {}
    std::string getName(int hmember, bool) const { return hmember == 0 ? "AAA" : "BBB"; }
    int m_rank = 0;
    int m_run_count = 0;
    static inline int sm_frames_to_enter = 1;
};

class clRankManager {
public:
    clRankManager(nsKelmorGameDef::emStageId hstage, bool) : m_stage(hstage) {}
    void setStageId(nsKelmorGameDef::emStageId h) { m_stage = h; }
    void setGameMode(nsKelmorGameDef::emGameMode h) { m_mode = h; }
    void setRankType(bool h) { m_rank_type = h; }
    void setRankEntry(int hrank, bool, bool) { m_entry = hrank; }
    bool run() { return ++m_run_count >= 1; }
    void draw() {}

    nsKelmorGameDef::emStageId m_stage;
    nsKelmorGameDef::emGameMode m_mode = nsKelmorGameDef::GAME_MODE_NO;
    bool m_rank_type = false;
    int m_entry = -1;
    int m_run_count = 0;
};

// One place of a stage's team-play list.
struct stTeamRankEntry {
    int m_point_score = 0;
    std::string m_str;
    std::string m_str_2;
    nsKelmorGameDef::emCarId m_car_id = nsKelmorGameDef::CAR_ID_DEFAULT;
    int m_time_score = 599999;
    bool m_motion_stop = false;
    int m_team_work = 0;
    int m_boost_use = 0;
};

class clTeamWorkGrade {
public:
    static constexpr int RANK_MAX = 20;
    // The place 1..20 a teamwork percentage would take, 21 when none.
    static int GetEntryRank(int hpercentage, nsKelmorGameDef::emStageId hstage)
    {
        int place = 1;
        for (int i = 0; i < RANK_MAX; ++i) {
            place += sm_list[hstage][i].m_team_work >= hpercentage ? 1 : 0;
        }
        return place;
    }
    static stTeamRankEntry* getList(nsKelmorGameDef::emStageId hstage) { return sm_list[hstage]; }
    static void Sort(nsKelmorGameDef::emStageId hstage)
    {
        std::stable_sort(sm_list[hstage], sm_list[hstage] + RANK_MAX + 1,
                         [](const stTeamRankEntry& a, const stTeamRankEntry& b) { return a.m_team_work > b.m_team_work; });
    }
    static inline stTeamRankEntry sm_list[nsKelmorGameDef::STAGE_ID_TERMINAL][RANK_MAX + 1];
};

// The rankings kept in the backup, place by place.
class clRankingMemory {
public:
    static void setTimeRanking(const stTimeAttackRankEntry& hentry, nsKelmorGameDef::emStageId hstage, int hplace)
    {
        sm_time[hstage][hplace] = hentry;
        ++sm_writes;
    }
    static void setTeamRanking(const stTeamRankEntry& hentry, nsKelmorGameDef::emStageId hstage, int hplace)
    {
        sm_team[hstage][hplace] = hentry;
        ++sm_writes;
    }
    static inline stTimeAttackRankEntry sm_time[nsKelmorGameDef::STAGE_ID_TERMINAL][20];
    static inline stTeamRankEntry sm_team[nsKelmorGameDef::STAGE_ID_TERMINAL][20];
    static inline int sm_writes = 0;
};
