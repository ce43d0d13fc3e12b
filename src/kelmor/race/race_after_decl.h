#pragma once

#include <algorithm>
#include <string>

#include "kelmor/game_def-kelmor.h"
#include "kelmor/rank_team_work.h"
#include "kelmor/rank_time_attack.h"
#include "kelmor/ranking_memory.h"

// Declarations the race needs until the name entry and the ranking board
// are built: each keeps what it is told so tests can read it back. The name
// entry ends after sm_frames_to_enter runs; the board is done at its first
// frame.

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
