#pragma once

#include <string>

#include "kelmor/records/game_backup.h"
#include "base/singleton.h"

// One time-attack row as the race and the boards use it.
class clTimeAttackParam {
public:
    std::string m_str;         // the four-character name
    int m_race_time = 599999;  // milliseconds
    int m_car_id = nsKelmorGameDef::CAR_ID_DEFAULT;  // emCarId; a stored byte may hold any value
    int m_boost_use_num = 0;
    bool m_motion_stop = false;
};

// One team-work row.
class clTeamWorkParam {
public:
    int m_point_score = 0;
    std::string m_str;
    std::string m_str_2;
    int m_car_id = nsKelmorGameDef::CAR_ID_DEFAULT;
    int m_time_score = 599999;  // milliseconds
    bool m_motion_stop = false;
    int m_team_work = 0;  // the ranking key
    int m_boost_use = 0;
};

// The rankings of the backup image, row by row. Every read refreshes the
// working copy from the image; every store copies it back whole. Nothing
// here requests a write: the rows go out with the next backup write.
class clRankingMemory : public teSingleton<clRankingMemory> {
public:
    static bool create(const stRankingMemory& hinitial_data);
    ~clRankingMemory() override {}

    // A stage or rank outside the table is refused: the read gives the
    // fallback row, the store changes nothing.
    clTimeAttackParam getTimeRanking(int hstage, int hrank);
    clTeamWorkParam getTeamRanking(int hstage, int hrank);
    void setTimeRanking(const clTimeAttackParam& hparam, int hstage, int hrank);
    void setTeamRanking(const clTeamWorkParam& hparam, int hstage, int hrank);
    bool isError() const { return m_error; }

    // The month stamp of the team-ranking reset for a local date.
    static uint8_t monthStamp(int htm_year, int htm_mon);
    // A new month clears every stage's team rows (their times kept), stamps
    // the month and requests a backup write; the same month changes nothing.
    static bool monthlyReset(clBackup& hbackup, uint8_t hstamp);

    // The default names of the first and second player column.
    static const char* const memo_name_tbl_1P[stRankingMemory::RANK_MAX];
    static const char* const memo_name_tbl_2P[stRankingMemory::RANK_MAX];

private:
    explicit clRankingMemory(const stRankingMemory& hinitial_data);
    void refresh_();
    void store_();

    bool m_error = false;
    stRankingMemory m_ranking_memory;
};
