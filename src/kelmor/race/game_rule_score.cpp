// The referee's mileage, ranks, boost gauges and counters.
#include <algorithm>

#include "kelmor/records/bookkeeping.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/race/race_service.h"

using namespace nsKelmorGameDef;

namespace {

// Versus: gauge gains by the car's rank among the players, and spending by
// rank on each stage.
const float boostPositionAdd[4] = {0.8f, 1.0f, 1.2f, 1.4f};
// Indexed by stage, then by the index that scaleBoost_ derives from the number of players and the
// car's rank.
const float boostPositionDec[STAGE_ID_TERMINAL][4] = {
    {1.05f, 1.0f, 0.93f, 0.85f},
    {1.05f, 1.0f, 0.93f, 0.85f},
    {1.05f, 1.0f, 0.9f, 0.8f},
    {1.05f, 1.0f, 0.9f, 0.8f},
};

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Null when no bookkeeping instance is live; every caller checks before counting.
clBookkeeping* bookkeeping() { return clBookkeeping::isLive() ? &clBookkeeping::getInstance() : nullptr; }

}  // namespace

// --- mileage and ranks ---

void clGameRule::updateMileage()
{
    // The calcMileageFrom call also updates m_mileage_plane through its pointer. The start line
    // distance is added in both cases.
    const clDriveMileage* mileage = mileageReady() ? clRaceService::getInstance().m_drive_mileage.get() : nullptr;
    for (clCarWork& w : mimp_car_list) {
        if (!w.isAction()) {
            continue;
        }
        // Without course mileage every car stands at the start line.
        w.m_mileage = mileage != nullptr
                          ? mileage->calcMileageFrom(w.m_mileage_lap, w.m_tns, &w.m_mileage_plane) + m_start_line_distance
                          : m_start_line_distance;
    }
}

void clGameRule::updatePlayerMileage()
{
    const clCarWork& w = car(ownId());
    if (!w.isAction()) {
        return;
    }
    // The first call only seeds the previous value, so its delta is 0.
    if (!m_befor_mileage_set_flag) {
        m_befor_mileage = w.m_mileage;
        m_befor_mileage_set_flag = true;
    }
    // The delta goes to the current team member's share and to m_total_mileage, which updateSpeed
    // compares with the quarter marks; countCrossing_ clears that total at each of the cabinet
    // car's gates.
    float delta = w.m_mileage - m_befor_mileage;
    m_befor_mileage = w.m_mileage;
    m_player_mileage[m_current_player & 1] += delta;
    m_total_mileage += delta;
}

void clGameRule::updateRank(bool hadd_score)
{
    // A finished car keeps its rank; the others take the ranks left, in
    // mileage order, so the ranks stay a permutation also when a player
    // finishes behind computer cars (which never finish).
    bool taken[PLAYER_ALL_ID_TERMINAL] = {};
    bool players_taken[PLAYER_ID_END + 1] = {};
    int list[PLAYER_ALL_ID_TERMINAL];
    int count = 0;
    for (int i = 0; i < PLAYER_ALL_ID_TERMINAL; ++i) {
        const clCarWork& w = mimp_car_list[i];
        if (!w.m_used) {
            continue;
        }
        if (w.m_race_status == RACE_STATUS_GOAL) {
            if (w.m_rank >= 0 && w.m_rank < PLAYER_ALL_ID_TERMINAL) taken[w.m_rank] = true;
            if (i <= PLAYER_ID_END && w.m_players_rank >= 0 && w.m_players_rank <= PLAYER_ID_END) {
                players_taken[w.m_players_rank] = true;
            }
        } else {
            // Cars that are not finished, including timed-out ones, are listed for the mileage
            // order.
            list[count++] = i;
        }
    }
    // Equal mileages keep slot order, so replays and linked cabinets agree.
    std::stable_sort(list, list + count,
                     [this](int a, int b) { return mimp_car_list[a].m_mileage > mimp_car_list[b].m_mileage; });
    // For example, if a finished car holds rank 0 and B has 500 and C has 800, then C gets rank 1
    // and B gets rank 2.
    int rank = 0;
    int players_rank = 0;
    for (int i = 0; i < count; ++i) {
        clCarWork& w = mimp_car_list[list[i]];
        while (rank < PLAYER_ALL_ID_TERMINAL - 1 && taken[rank]) ++rank;
        // A timed-out car keeps its rank but still takes its place.
        if (w.isAction()) {
            w.m_rank = rank;
            // m_max_rank keeps the best (lowest) rank reached, and only while scoring.
            if (hadd_score && w.m_rank < w.m_max_rank) {
                w.m_max_rank = w.m_rank;
            }
        }
        ++rank;
        // Player slots also take the next free rank among the players.
        if (list[i] <= PLAYER_ID_END) {
            while (players_rank < PLAYER_ID_END && players_taken[players_rank]) ++players_rank;
            w.m_players_rank = players_rank++;
        }
    }
}

float clGameRule::getMileage(emPlayerId id, bool hreal) const
{
    float m = car(id).m_mileage;
    // The starting mileage of -1e11 and any other negative value read 0 unless the real value is
    // asked for.
    return hreal || m > 0.0f ? m : 0.0f;
}

void clGameRule::setPlayersRank(emPlayerId id, int hrank)
{
    // Fed from the match server's ranks.
    if (validId(id) && hrank >= 0 && hrank < PLAYER_ALL_ID_TERMINAL) {
        mimp_car_list[id].m_players_rank = hrank;
    }
}

// --- boost ---

float clGameRule::scaleBoost_(const clCarWork& hw, float hamount) const
{
    const clGameIo& io = clGameIo::getInstance();
    int n = m_num_players;
    int r = hw.m_players_rank;
    // Outside versus, or for a car without a player rank, the amount is used unchanged.
    if (io.getGameMode() != GAME_MODE_VERSUS || r < 0 || r >= n) {
        return hamount;
    }
    if (hamount > 0.0f) {
        // With more than three players the rank indexes the table directly; otherwise it is
        // shifted by one. For example, with 2 players, rank 1 gains ×1.2.
        return hamount * boostPositionAdd[n > 3 ? r : r + 1];
    }
    // With 3 players the index is shifted by one; with 2 players, rank 1 uses the last column. For
    // example, on stage 0 with 2 players, rank 1 spends ×0.85.
    int index = n > 3 ? r : (n == 3 ? r + 1 : (n == 2 && r == 1 ? 3 : r));
    return hamount * boostPositionDec[io.getStageId()][index];
}

// Only the cabinet car is counted.
void clGameRule::boostFull_(int id) const
{
    if (id == ownId() && bookkeeping() != nullptr) {
        bookkeeping()->addBoostFullCount();
    }
}

bool clGameRule::changeGauge_(clCarWork& hw, float hamount, emBoostAddMode hmode)
{
    // While boosting, a full gauge ignores gains and fragile gains are halved; spending always
    // applies.
    if (hw.m_boost_now && hamount > 0.0f) {
        if (hw.m_boost_power >= 1.0f) {
            return false;
        }
        if (hmode == BOOST_ADD_FRAGILE) {
            hamount *= 0.5f;
        }
    }
    hw.m_boost_power = clamp01(hw.m_boost_power + scaleBoost_(hw, hamount));
    return hw.m_boost_power >= 1.0f;
}

// Cars that are not boosting fill by m_boost_power_add each frame. Boosting cars spend
// m_boost_power_sub, except that a positive value does not change a full gauge. Cars out of action
// end their boost.
void clGameRule::updateBoost_()
{
    for (int i = 0; i < PLAYER_ALL_ID_TERMINAL; ++i) {
        clCarWork& w = mimp_car_list[i];
        if (!w.m_used) {
            continue;
        }
        if (!w.isAction()) {
            if (w.m_boost_now) {
                w.m_boost_power = 0.0f;
                w.m_boost_now = false;
                if (w.m_boost_use_count <= 2) {
                    w.m_first_boost_not_use_count = 0;
                }
            }
            continue;
        }
        if (w.m_boost_now) {
            float amount = m_conf->m_boost_power_sub;
            if (!(amount > 0.0f && w.m_boost_power >= 1.0f)) {
                w.m_boost_power = clamp01(w.m_boost_power + scaleBoost_(w, amount));
            }
            continue;
        }
        w.m_boost_power = clamp01(w.m_boost_power + scaleBoost_(w, m_conf->m_boost_power_add));
        // For the first few boosts, frames spent full without boosting are counted for
        // isBoostGuideNeeded, and bookkeeping is told on every full frame.
        if (w.m_boost_power >= 1.0f) {
            if (w.m_boost_use_count <= 2) {
                ++w.m_first_boost_not_use_count;
            }
            boostFull_(i);
        }
    }
}

bool clGameRule::addBoostPower(emPlayerId id, float hamount, emBoostAddMode hmode)
{
    clCarWork& w = car(id);
    if (!w.isAction()) {
        return false;
    }
    bool full = changeGauge_(w, hamount, hmode);
    if (full) {
        boostFull_(id);
    }
    return full;
}

// Neither the gauge nor the car's status is checked, and the result is always true.
bool clGameRule::startBoost(emPlayerId id)
{
    clCarWork& w = car(id);
    if (id == ownId() && bookkeeping() != nullptr) {
        bookkeeping()->addBoostUseCount();
    }
    if (!isBoostGuideNeeded(id)) {
        // Starting a boost without the guide showing sets the flag that turns the guide off for
        // this car.
        w.m_boost_guide_cancel = true;
    }
    ++w.m_boost_use_count;
    w.m_boost_now = true;
    w.m_boost_hit_combo = 0;
    return true;
}

bool clGameRule::endBoost(emPlayerId id)
{
    clCarWork& w = car(id);
    if (!w.m_boost_now) {
        return false;
    }
    w.m_boost_power = 0.0f;
    w.m_boost_now = false;
    if (w.m_boost_use_count <= 2) {
        w.m_first_boost_not_use_count = 0;
    }
    return true;
}

bool clGameRule::isBoostGuideNeeded(emPlayerId id) const
{
    const clCarWork& w = car(id);
    // The guide is needed when the car is not boosting, has used no more than two boosts and has
    // not cancelled the guide. The gauge must also have stayed full for more than 300 frames
    // without a boost.
    return !w.m_boost_now && w.m_boost_use_count <= 2 && !w.m_boost_guide_cancel && w.m_first_boost_not_use_count > 300;
}

// --- counters ---

void clGameRule::hitFragile(emPlayerId id, bool, float hboost, int hpoint, int hhitnum)
{
    clCarWork& w = car(id);
    if (!w.isAction()) {
        return;
    }
    // The gauge changes only if the configuration allows it, but points, combo and the full check
    // go on either way. The second parameter is not used.
    if (m_conf->m_game_rule_boost_add_hit_fragile) {
        changeGauge_(w, hboost, BOOST_ADD_FRAGILE);
    }
    w.m_solo_work[m_current_player & 1].m_point += hpoint;
    if (w.m_boost_now) {
        w.m_boost_hit_combo += hhitnum;
    }
    if (w.m_boost_power >= 1.0f) {
        boostFull_(id);
    }
}

int clGameRule::getPoint(emPlayerId id, int hside) const
{
    const clCarWork& w = car(id);
    // A negative side sums both members, and a side above 1 reads 0.
    if (hside < 0) {
        return w.m_solo_work[0].m_point + w.m_solo_work[1].m_point;
    }
    return hside <= 1 ? w.m_solo_work[hside].m_point : 0;
}

void clGameRule::addSpecialJumpCount(emPlayerId id, bool hsuccess)
{
    clCarWork& w = car(id);
    // Bookkeeping is given the car's current jump status, so it should be set before this call.
    w.addSpecialJumpCount(m_current_player & 1, hsuccess);
    if (id == ownId() && bookkeeping() != nullptr) {
        bookkeeping()->addJumpActionCount(w.m_special_jump_status);
    }
}

int clGameRule::getSpecialJumpCount(emPlayerId id, bool hsuccess) const
{
    const clCarWork& w = car(id);
    int n = 0;
    for (const clCarWork::stSoloWork& s : w.m_solo_work) {
        n += hsuccess ? s.m_special_jump_success_count : s.m_special_jump_failure_count;
    }
    return n;
}

void clGameRule::addPlayerCarTakeDownCount(emPlayerId id, emPlayerId htarget)
{
    clCarWork& w = car(id);
    if (!w.isAction()) {
        return;
    }
    clCarWork::stSoloWork& s = w.m_solo_work[m_current_player & 1];
    // The log keeps the first sixteen; the count goes on.
    if (s.m_num_playercar_takedown < TAKEDOWN_LOG_MAX) {
        s.m_takedown_log[s.m_num_playercar_takedown] = htarget;
    }
    ++s.m_num_playercar_takedown;
    // An invalid target is still logged and counted in the total, but not per car.
    if (validId(htarget)) {
        ++s.m_takedown_count[htarget];
    }
    // Unlike fragile hits, takedowns raise the combo whether or not the car is boosting.
    ++w.m_boost_hit_combo;
    if (id == ownId() && bookkeeping() != nullptr) {
        bookkeeping()->addRivalTakedownCount();
    }
}

void clGameRule::addOtherCarTakeDownCount(emPlayerId id)
{
    clCarWork& w = car(id);
    if (!w.isAction()) {
        return;
    }
    ++w.m_boost_hit_combo;
    ++w.m_solo_work[m_current_player & 1].m_num_othercar_takedown;
    if (id == ownId() && bookkeeping() != nullptr) {
        bookkeeping()->addOtherTakedownCount();
    }
}

int clGameRule::getPlayerCarTakeDownCount(emPlayerId id, int hside) const
{
    const clCarWork& w = car(id);
    if (hside < 0) {
        return w.m_solo_work[0].m_num_playercar_takedown + w.m_solo_work[1].m_num_playercar_takedown;
    }
    return hside <= 1 ? w.m_solo_work[hside].m_num_playercar_takedown : 0;
}

int clGameRule::getOtherCarTakeDownCount(emPlayerId id, int hside) const
{
    const clCarWork& w = car(id);
    if (hside < 0) {
        return w.m_solo_work[0].m_num_othercar_takedown + w.m_solo_work[1].m_num_othercar_takedown;
    }
    return hside <= 1 ? w.m_solo_work[hside].m_num_othercar_takedown : 0;
}

int clGameRule::getTakeDownLog(emPlayerId id, int hindex, int hside) const
{
    // A negative side means the current member. Log entries not yet written hold PLAYER_ID_NO.
    if (hindex < 0 || hindex >= TAKEDOWN_LOG_MAX || hside > 1) {
        return -1;
    }
    int side = hside < 0 ? (m_current_player & 1) : hside;
    return car(id).m_solo_work[side].m_takedown_log[hindex];
}

void clGameRule::addAttackCount(emPlayerId id)
{
    // Only cars in action are counted.
    clCarWork& w = car(id);
    if (w.isAction()) {
        ++w.m_attack_count;
    }
}
