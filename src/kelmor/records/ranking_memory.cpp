/*
 * Converts ranking rows between the packed table in the backup image and the param classes the
 * boards use. Each get refreshes a working copy from the image before reading a row. Each set
 * writes its row into the working copy and copies the whole copy back, so the image holds what the
 * next backup write saves. The init functions build default rows from the name tables, and
 * monthlyReset clears the team rows once per month stamp.
 */
#include "kelmor/records/ranking_memory.h"

#include <cstdio>
#include <cstring>

using namespace nsKelmorGameDef;

// Default first-column names by rank; init copies exactly four bytes of each, without the
// terminator.
const char* const clRankingMemory::memo_name_tbl_1P[stRankingMemory::RANK_MAX] = {
    "DUST", "ROCK", "MESA", "DUNE", "RAIN", "MOSS", "SNOW", "IRON", "GRIT", "MUD-",
    "SAND", "FERN", "GALE", "HAIL", "TIDE", "PEAK", "CLAY", "REEF", "VALE", "BOLT",
};
const char* const clRankingMemory::memo_name_tbl_2P[stRankingMemory::RANK_MAX] = {
    "WIND", "MIST", "PINE", "COVE", "RUST", "SLAB", "KILN", "OAK-", "ELM-", "FORD",
    "BAY-", "LYNX", "HAWK", "WOLF", "BEAR", "CROW", "HARE", "MOLE", "NEWT", "WREN",
};

namespace {

bool inTable(int hstage, int hrank)
{
    // Checks both indices against the packed table before any row is touched.
    return hstage >= 0 && hstage < STAGE_ID_TERMINAL && hrank >= 0 && hrank < stRankingMemory::RANK_MAX;
}

void refuse(const char* hwhat, int hstage, int hrank)
{
    std::fprintf(stderr, "ranking: %s of stage %d, rank %d refused: no such row\n", hwhat, hstage, hrank);
}

std::string nameOf(const char (&hbytes)[4])
{
    // Four characters always, as the name entry made them.
    return std::string(hbytes, 4);
}

void putName(char (&hbytes)[4], const std::string& hname)
{
    // Clears all four bytes first, so a shorter name is padded with zeros ("AB" stores A, B, 0, 0)
    // and a longer one keeps only its first four.
    std::memset(hbytes, 0, 4);
    std::memcpy(hbytes, hname.data(), hname.size() < 4 ? hname.size() : 4);
}

}  // namespace

void stTimeRanking::init(int hrank)
{
    // Default times climb with rank, so the defaults are already in time order: rank 0 gets 210000
    // and rank 19 gets 267000.
    m_time_attack_time = uint32_t(210000 + 3000 * hrank);
    std::memcpy(m_time_attack_str, clRankingMemory::memo_name_tbl_1P[hrank], 4);
    m_time_attack_car_id = uint8_t(hrank % CAR_ID_PLAYER_CAR_MEMBER);
    m_time_attack_use_boost_num = 0;
    m_time_attack_motion_button = 0;
}

void stTeamRanking::init(int hrank)
{
    // The time is not part of the default: a reset keeps it.
    m_team_work_total_score = uint32_t(200000 - 10000 * hrank);
    std::memcpy(m_team_work_str_1, clRankingMemory::memo_name_tbl_1P[hrank], 4);
    std::memcpy(m_team_work_str_2, clRankingMemory::memo_name_tbl_2P[hrank], 4);
    m_team_work_car_id = uint8_t(hrank % CAR_ID_PLAYER_CAR_MEMBER);
    // Team score is 40 minus the rank, so it runs from 40 at rank 0 down to 21 at rank 19, keeping
    // the defaults in team-work order.
    m_team_work_team_score = uint8_t(40 - hrank);
    m_team_work_motion_button = 0;
    m_team_work_use_boost_num = 0;
}

void stRankingMemory::init()
{
    for (int s = 0; s < STAGE_ID_TERMINAL; ++s) {
        for (int r = 0; r < RANK_MAX; ++r) {
            m_time_ranking[s][r].init(r);
            // Only the full reset zeroes the team time; init leaves it alone, which is what lets
            // clearTeamwork keep recorded times.
            m_team_ranking[s][r].m_team_work_time = 0;
            m_team_ranking[s][r].init(r);
        }
    }
}

void stRankingMemory::clearTeamwork()
{
    for (auto& stage : m_team_ranking) {
        for (int r = 0; r < RANK_MAX; ++r) stage[r].init(r);
    }
}

bool clRankingMemory::create(const stRankingMemory& hinitial_data)
{
    if (sm_instance == nullptr) {
        sm_instance = new clRankingMemory(hinitial_data);
        // A construction error discards the instance, so a later call can try again.
        if (sm_instance->m_error) {
            destroy();
            return false;
        }
    }
    return true;
}

clRankingMemory::clRankingMemory(const stRankingMemory& hinitial_data)
{
    // The working copy starts as a byte copy of the caller's table; refresh_ replaces it whenever
    // the backup image exists.
    std::memcpy(&m_ranking_memory, &hinitial_data, sizeof m_ranking_memory);
}

void clRankingMemory::refresh_()
{
    // The image is the authority: a reset or a clear made there is what the next read sees.
    if (clBackup::isLive()) {
        std::memcpy(&m_ranking_memory, &clBackup::getInstance().getRankingMemory(), sizeof m_ranking_memory);
    }
}

void clRankingMemory::store_()
{
    if (clBackup::isLive()) {
        // Copies the whole working copy, so any row changed in the image since the last refresh_
        // is replaced by the working copy's version.
        std::memcpy(&clBackup::getInstance().getRankingMemory(), &m_ranking_memory, sizeof m_ranking_memory);
    }
}

clTimeAttackParam clRankingMemory::getTimeRanking(int hstage, int hrank)
{
    clTimeAttackParam p;
    // The fallback row a refused read returns; a valid read overwrites every field below.
    p.m_str = "ORVA";
    p.m_race_time = 10000;
    if (!inTable(hstage, hrank)) {
        refuse("time row read", hstage, hrank);
        return p;
    }
    refresh_();
    // A copy of the packed row; each four-byte name becomes a four-character string, whatever
    // bytes it holds.
    const stTimeRanking row = m_ranking_memory.m_time_ranking[hstage][hrank];
    p.m_race_time = int(row.m_time_attack_time);
    p.m_str = nameOf(row.m_time_attack_str);
    p.m_car_id = row.m_time_attack_car_id;
    p.m_boost_use_num = row.m_time_attack_use_boost_num;
    p.m_motion_stop = row.m_time_attack_motion_button != 0;
    return p;
}

clTeamWorkParam clRankingMemory::getTeamRanking(int hstage, int hrank)
{
    clTeamWorkParam p;
    p.m_str = "ORVA";
    p.m_str_2 = "ORVA";
    p.m_point_score = 10000;
    p.m_time_score = 0;
    p.m_team_work = 0;
    if (!inTable(hstage, hrank)) {
        refuse("team row read", hstage, hrank);
        return p;
    }
    refresh_();
    const stTeamRanking row = m_ranking_memory.m_team_ranking[hstage][hrank];
    p.m_point_score = int(row.m_team_work_total_score);
    p.m_str = nameOf(row.m_team_work_str_1);
    p.m_str_2 = nameOf(row.m_team_work_str_2);
    p.m_car_id = row.m_team_work_car_id;
    p.m_time_score = int(row.m_team_work_time);
    p.m_team_work = row.m_team_work_team_score;
    p.m_motion_stop = row.m_team_work_motion_button != 0;
    p.m_boost_use = row.m_team_work_use_boost_num;
    return p;
}

void clRankingMemory::setTimeRanking(const clTimeAttackParam& hparam, int hstage, int hrank)
{
    if (!inTable(hstage, hrank)) {
        refuse("time row store", hstage, hrank);
        return;
    }
    stTimeRanking row;
    row.m_time_attack_time = uint32_t(hparam.m_race_time);
    putName(row.m_time_attack_str, hparam.m_str);
    // Car id and boost count keep only their low eight bits in the packed row.
    row.m_time_attack_car_id = uint8_t(hparam.m_car_id);
    row.m_time_attack_use_boost_num = uint8_t(hparam.m_boost_use_num);
    row.m_time_attack_motion_button = hparam.m_motion_stop ? 1 : 0;
    m_ranking_memory.m_time_ranking[hstage][hrank] = row;
    store_();
}

void clRankingMemory::setTeamRanking(const clTeamWorkParam& hparam, int hstage, int hrank)
{
    if (!inTable(hstage, hrank)) {
        refuse("team row store", hstage, hrank);
        return;
    }
    stTeamRanking row;
    row.m_team_work_total_score = uint32_t(hparam.m_point_score);
    putName(row.m_team_work_str_1, hparam.m_str);
    putName(row.m_team_work_str_2, hparam.m_str_2);
    row.m_team_work_car_id = uint8_t(hparam.m_car_id);
    row.m_team_work_time = uint32_t(hparam.m_time_score);
    // The team score, which orders the team list, keeps only its low eight bits.
    row.m_team_work_team_score = uint8_t(hparam.m_team_work);
    row.m_team_work_motion_button = hparam.m_motion_stop ? 1 : 0;
    row.m_team_work_use_boost_num = uint8_t(hparam.m_boost_use);
    m_ranking_memory.m_team_ranking[hstage][hrank] = row;
    store_();
}

uint8_t clRankingMemory::monthStamp(int htm_year, int htm_mon)
{
    // Counts months from the tm fields and keeps the low eight bits, so consecutive months differ
    // by one and stamps repeat every 256 months.
    return uint8_t(unsigned(htm_mon + 12 * htm_year + 80) % 256u);
}

bool clRankingMemory::monthlyReset(clBackup& hbackup, uint8_t hstamp)
{
    stGameIo& g = hbackup.getGameIo();
    // A matching stamp means this month's reset already ran; the stamp is kept in the backup image
    // beside the rankings.
    if (g.m_teamrank_month == hstamp) {
        return false;
    }
    // Cleared in the image itself, so the ranking memory's next refresh_ reads the cleared rows.
    hbackup.getRankingMemory().clearTeamwork();
    g.m_teamrank_month = hstamp;
    // The write is only requested here; it happens when the backup serves its pending request.
    hbackup.requestWrite();
    return true;
}
