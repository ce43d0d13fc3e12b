// The referee's gates, laps, lap times, clock, goal and speed record.
#include <algorithm>

#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/race/race_service.h"

using namespace nsKelmorGameDef;

namespace {

const int SPEED_ENTRIES = 36;

// Gate sections per lap and their lengths along the course, by stage.
const int one_lap_count[STAGE_ID_TERMINAL] = {1, 2, 3, 4};
const float stage_mileage_list[STAGE_ID_TERMINAL][4] = {
    {27200.0f, 0.0f, 0.0f, 0.0f},
    {10100.0f, 18700.0f, 0.0f, 0.0f},
    {15400.0f, 16300.0f, 11400.0f, 0.0f},
    {15190.0f, 12351.0f, 12463.0f, 11926.0f},
};

}  // namespace

// Each frame, for every used car, this clears the gate flag, updates the start-plane lap counter,
// adds the frame time to the running gate slot and handles at most one gate crossing.
void clGameRule::updateLap_()
{
    float dt = lapFramePeriod();
    const clDriveMileage* mileage = mileageReady() ? clRaceService::getInstance().m_drive_mileage.get() : nullptr;
    for (int i = 0; i < PLAYER_ALL_ID_TERMINAL; ++i) {
        clCarWork& w = mimp_car_list[i];
        if (!w.m_used) {
            continue;
        }
        w.m_lap_update = false;
        if (mileage != nullptr) {
            int cross = mileage->chkStartPlaneCross_(w.m_old_tns, w.m_tns, nullptr, nullptr);
            // A forward crossing of the start plane adds one and a backward crossing takes one
            // away; updateMileage passes this counter to calcMileageFrom.
            w.m_mileage_lap += cross == 1 ? 1 : (cross == 2 ? -1 : 0);
        }
        // Before its first crossing a car's m_lap is -1, so the time before the start builds up in
        // slot 0.
        w.m_lap_time[std::max(w.m_lap, 0)] += dt;
        for (size_t j = 0; j < mimp_lap_line_list.size(); ++j) {
            float t = 0.0f;
            int r = mimp_lap_line_list[j].chkLineCross(w.m_old_tns, w.m_tns, nullptr, &t);
            if (r == 0) {
                continue;
            }
            // A backward crossing is owed, and the next forward crossing only pays it back. For
            // example, backward then forward leaves m_rev_lap at 0 and counts no gate.
            if (r == 2) {
                ++w.m_rev_lap;
            } else if (w.m_rev_lap > 0) {
                --w.m_rev_lap;  // only undoes an earlier backward crossing
            } else if (w.m_lap < m_lap_max && w.isAction()) {
                countCrossing_(i, static_cast<int>(j), t, dt);
            }
            // Only the first crossed line, in list order, counts in a frame, even if the move
            // crossed several.
            break;
        }
    }
}

void clGameRule::countCrossing_(int hslot, int hline, float ht, float hdt)
{
    clCarWork& w = mimp_car_list[hslot];
    // The race-wide m_lap follows the first non-ghost player car to reach each gate, and it is
    // capped at LAP_COUNTER_MAX.
    if (hslot <= PLAYER_ID_END && !w.m_ghost && w.m_lap == m_lap) {
        // This car leads the race's crossings.
        if (m_lap != -1 && m_lap < m_lap_max - 1 && m_race_status == RACE_STATUS_RUNNING) {
            m_add_time = mimp_lap_line_list[hline].m_add_time;
        }
        // The cabinet car starts a new speed-record section: the quarter count and the section
        // mileage that updateSpeed checks are reset.
        if (hslot == ownId()) {
            m_time_attack_lapin_count = 0;
            if (m_lap >= 0 && m_lap <= 7) {
                mimp_TimeAttackData.speed_data[m_lap + 1][0] = m_speed;
                m_total_mileage = 0.0f;
            }
        }
        m_lap = std::min(m_lap + 1, LAP_COUNTER_MAX);
    }
    if (w.m_lap >= 0) {
        // Give back the part of this frame that followed the crossing.
        w.m_lap_time[w.m_lap] += (ht - 1.0f) * hdt;
        w.m_lap_rank[w.m_lap] = w.m_rank;
        w.m_lap_players_rank[w.m_lap] = w.m_players_rank;
        if (hline == 0) {
            w.m_lap_update = true;
        }
    }
    ++w.m_lap;
}

// Player cars that are in action, not ghosts, and have passed m_lap_max gates finish here. Several
// cars can finish in the same frame.
void clGameRule::updateGoal_()
{
    bool versus = clGameIo::getInstance().getGameMode() == GAME_MODE_VERSUS;
    for (int i = PLAYER_ID_TOP; i <= PLAYER_ID_END; ++i) {
        clCarWork& w = mimp_car_list[i];
        if (!w.isAction() || w.m_ghost || w.m_lap < m_lap_max) {
            continue;
        }
        if (versus) {
            // The first finisher starts the loss time for everyone else.
            m_race_status = RACE_STATUS_LOSS_TIME;
            m_time = 0.0f;
        } else {
            m_race_status = RACE_STATUS_GOAL;
            cancelDriverChange_();
        }
        w.m_race_status = RACE_STATUS_GOAL;
    }
}

// Every used car that has not finished is timed out; only the cabinet car's driver change is
// cancelled.
void clGameRule::timeOutCars_()
{
    int own = ownId();
    for (int i = 0; i < PLAYER_ALL_ID_TERMINAL; ++i) {
        clCarWork& w = mimp_car_list[i];
        if (w.m_used && w.m_race_status != RACE_STATUS_GOAL) {
            w.m_race_status = RACE_STATUS_TIME_OUT;
            if (i == own) {
                cancelDriverChange_();
            }
        }
    }
}

void clGameRule::updateTime_()
{
    // For example, with m_add_time at 3, the clock gains one second on each of three frames and
    // does not count down on those frames.
    if (m_add_time > 0) {
        // An extension is added a second a frame; the clock stands meanwhile.
        --m_add_time;
        m_time += 1.0f;
        return;
    }
    float dt = framePeriod();
    m_time -= dt;
    // In loss time the main clock stays at 0 while the loss clock runs; when it empties, every
    // unfinished car times out.
    if (m_race_status == RACE_STATUS_LOSS_TIME) {
        m_time = 0.0f;
        m_loss_time -= dt;
        if (m_loss_time <= 0.0f) {
            timeOutCars_();
            m_race_status = RACE_STATUS_TIME_OUT;
            m_loss_time = 0.0f;
        }
        return;
    }
    if (m_time <= 0.0f) {
        m_time = 0.0f;
        // In versus, the main clock reaching zero sets only the race-wide status; car statuses are
        // left alone.
        if (clGameIo::getInstance().getGameMode() != GAME_MODE_VERSUS) {
            timeOutCars_();
        }
        m_race_status = RACE_STATUS_TIME_OUT;
    }
}

// --- queries ---

int clGameRule::getLap(emPlayerId id, bool hreal_lap) const
{
    int lap = car(id).m_lap;
    if (lap < 0) {
        return hreal_lap ? -1 : 0;
    }
    // Gate crossings divided by gates per lap give the lap. For example, 3 gates and m_lap 7 give
    // lap 2.
    return lap / static_cast<int>(mimp_lap_line_list.size());
}

int clGameRule::getLapNum(emPlayerId id, bool hreal_lap) const
{
    int lap = car(id).m_lap;
    return hreal_lap ? lap : std::max(lap, 0);
}

float clGameRule::getLapTime(emPlayerId id, int hgate) const
{
    const clCarWork& w = car(id);
    // Only completed gate slots are answered; the running slot and later ones read 0.
    if (hgate < 0 || hgate >= LAP_TIME_MAX || hgate >= w.m_lap) {
        return 0.0f;
    }
    return w.m_lap_time[hgate];
}

float clGameRule::getTrueLapTime(emPlayerId id, int hlap) const
{
    const clCarWork& w = car(id);
    int g = static_cast<int>(mimp_lap_line_list.size());
    int k = std::max(w.m_lap, 0);
    float sum = 0.0f;
    for (int i = 0; i < g; ++i) {
        // Lap hlap covers slots hlap*g to hlap*g+g-1, including the running slot. For example,
        // with g = 3, lap 1 sums slots 3, 4 and 5.
        int index = hlap * g + i;
        if (index >= 0 && index <= k && index < LAP_TIME_MAX) {
            sum += w.m_lap_time[index];
        }
    }
    return sum;
}

float clGameRule::getTotalTime(emPlayerId id) const
{
    const clCarWork& w = car(id);
    // Completed slots and the running slot are summed, up to slot 19.
    int k = std::min(std::max(w.m_lap, 0), LAP_TIME_MAX - 1);
    float sum = 0.0f;
    for (int i = 0; i <= k; ++i) {
        sum += w.m_lap_time[i];
    }
    return sum;
}

void clGameRule::setCheckPointRank(emPlayerId id, int hgate, int hrank)
{
    if (hgate >= 0 && hgate < LAP_TIME_MAX) {
        car(id).m_lap_players_rank[hgate] = hrank;
    }
}

// --- the time-attack speed record ---

bool clGameRule::checkSetSpeedTiming(emStageId hstage, int hgate, int hn, float hmileage) const
{
    if (hn > 2 || hn < 0 || hstage < STAGE_ID_TOP || hstage > STAGE_ID_END) {
        return false;
    }
    // For example, on stage index 2, gate 4 is section 1, which is 16300 long. The first quarter
    // mark (hn 0) is then reached at mileage 4075.
    int section = std::max(hgate, 0) % one_lap_count[hstage];
    float length = stage_mileage_list[hstage][section];
    return 0.25f * length * static_cast<float>(hn + 1) <= hmileage;
}

void clGameRule::updateSpeed(emStageId hstage, int hlap)
{
    int c = m_time_attack_lapin_count;
    if (!checkSetSpeedTiming(hstage, hlap, c, m_total_mileage)) {
        return;
    }
    ++c;
    m_time_attack_lapin_count = c;
    // For example, race lap 1 with the second mark gives entry 6. Out-of-range entries are
    // dropped.
    int flat = m_lap * 4 + c;
    if (flat >= 0 && flat < SPEED_ENTRIES) {
        (&mimp_TimeAttackData.speed_data[0][0])[flat] = m_speed;
    }
    if (mimp_TimeAttackData.speed_data[0][0] == -1) {
        mimp_TimeAttackData.speed_data[0][0] = 0;
    }
}

void clGameRule::setFinishSpeed(int hspeed)
{
    if (mimp_TimeAttackData.speed_data[0][0] == -1) {
        mimp_TimeAttackData.speed_data[0][0] = 0;
    }
    // The entry goes after the last recorded quarter. A negative value marks hspeed <= 0, and
    // m_speed is raised from 0 to 1 so that value reads -1, not 0.
    int flat = std::max(m_lap, 0) * 4 + m_time_attack_lapin_count + 1;
    if (hspeed <= 0 && m_speed == 0) {
        m_speed = 1;
    }
    if (flat >= 0 && flat < SPEED_ENTRIES) {
        (&mimp_TimeAttackData.speed_data[0][0])[flat] = hspeed > 0 ? m_speed : -m_speed;
    }
}
