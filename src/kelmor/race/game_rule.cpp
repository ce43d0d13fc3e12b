/*
 * Referees a race. Gate lines come from a list of endpoint pairs and detect cars crossing them;
 * each car slot keeps a record of position, posture, force, status, laps and jump counts, written
 * by the cars and read by others. The constructor refreshes clGameIo's race time table and sizes
 * the clock and the crossing count from it. update runs once per frame in a fixed order, and
 * setRaceStatus in versus mode moves the whole race into loss time when one car finishes.
 */
#include "kelmor/race/game_rule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "kernel/graphics.h"
#include "kernel/sq_app_conf.h"

using namespace nsKelmorGameDef;

// Set by each clGameRule constructor. addSpecialJumpCount reads the race config through it.
clGameRule* clGameRule::clCarWork::m_pGameRule = nullptr;

namespace {

const float LOSS_TIME = 10.966666f;

}  // namespace

// --- gate lines ---

void clGameRule::clLapLine::setLine(const clVector3f& h1, const clVector3f& h2)
{
    // The delta and front are set only when the endpoints differ by more than 0.001 on some axis;
    // otherwise m_normal is not set here, and chkLineCross ignores the line. For a line from
    // (0,0,0) to (10,0,0), front is (0,0,10).
    m_center.set((h1.m_x + h2.m_x) * 0.5f, (h1.m_y + h2.m_y) * 0.5f, (h1.m_z + h2.m_z) * 0.5f);
    m_lap_line_start = h1;
    m_lap_line_end = h2;
    if (std::fabs(h2.m_x - h1.m_x) > 0.001f || std::fabs(h2.m_y - h1.m_y) > 0.001f ||
        std::fabs(h2.m_z - h1.m_z) > 0.001f) {
        m_lap_line_delta.set(h2.m_x - h1.m_x, h2.m_y - h1.m_y, h2.m_z - h1.m_z);
        m_lap_line_front.set(-m_lap_line_delta.m_z, 0.0f, m_lap_line_delta.m_x);
        m_normal = true;
    }
}

// Tests the car's move a1 to a2 against the gate in the x-z plane. It returns 0 for no crossing, 1
// for a crossing along the front and 2 for one against it. Example: with the gate (0,0,0)-(10,0,0)
// and a move from (5,0,-1) to (5,0,1), den = -20 and tn = un = -10, so t = 0.5 and the cross is at
// x 5, z 0. The step has dz = 2 against a front z of 10, so the result is 1.
int clGameRule::clLapLine::chkLineCross(const clVector3f& a1, const clVector3f& a2, clVector3f* hcross,
                                        float* ht) const
{
    if (!m_normal) {
        return 0;
    }
    const clVector3f& dl = m_lap_line_delta;
    float dx = a2.m_x - a1.m_x;
    float dy = a2.m_y - a1.m_y;
    float dz = a2.m_z - a1.m_z;
    if ((dx == 0.0f && dz == 0.0f) || (dl.m_x == 0.0f && dl.m_z == 0.0f)) {
        return 0;
    }
    float den = dl.m_z * dx - dz * dl.m_x;
    if (den == 0.0f) {
        return 0;
    }
    float ox = a1.m_x - m_lap_line_start.m_x;
    float oz = a1.m_z - m_lap_line_start.m_z;
    float tn = oz * dl.m_x - ox * dl.m_z;
    float un = dx * oz - dz * ox;
    if (den > 0.0f) {
        // Comparing the numerators with den by its sign keeps both parameters in 0..1 without
        // dividing first; touching an end of either segment counts.
        if (tn < 0.0f || tn > den || un < 0.0f || un > den) {
            return 0;
        }
    } else if (tn > 0.0f || tn < den || un > 0.0f || un < den) {
        return 0;
    }
    float t = tn / den;
    // Only x and z are written; hcross->m_y keeps whatever it held.
    if (hcross != nullptr) {
        hcross->m_x = a1.m_x + dx * t;
        hcross->m_z = a1.m_z + dz * t;
    }
    if (ht != nullptr) {
        *ht = t;
    }
    const clVector3f& f = m_lap_line_front;
    return dx * f.m_x + dy * f.m_y + dz * f.m_z >= 0.0f ? 1 : 2;
}

// --- car records ---

clGameRule::clCarWork::clCarWork()
{
    m_posture.identity();
    for (int i = 0; i < LAP_TIME_MAX; ++i) {
        m_lap_time[i] = 0.0f;
        // -1 means no rank recorded for that lap.
        m_lap_rank[i] = -1;
        m_lap_players_rank[i] = -1;
    }
}

void clGameRule::clCarWork::addSpecialJumpCount(int hside, bool hsuccess)
{
    if (!isAction() || hside < 0 || hside > 1) {
        return;
    }
    // The landing point resets on every counted jump and is set again only for a success at levels
    // 1 to 4 with a config present.
    m_landing_point = 0;
    if (!hsuccess) {
        ++m_solo_work[hside].m_special_jump_failure_count;
        return;
    }
    ++m_solo_work[hside].m_special_jump_success_count;
    if (m_pGameRule == nullptr || m_pGameRule->m_conf == nullptr) {
        return;
    }
    const clSqRaceConf& c = *m_pGameRule->m_conf;
    switch (m_special_jump_status) {
    case SPECIAL_JUMP_STATUS_SUCCESS_LV1: m_landing_point = c.m_game_rule_landing_1_point; break;
    case SPECIAL_JUMP_STATUS_SUCCESS_LV2: m_landing_point = c.m_game_rule_landing_2_point; break;
    case SPECIAL_JUMP_STATUS_SUCCESS_LV3: m_landing_point = c.m_game_rule_landing_3_point; break;
    case SPECIAL_JUMP_STATUS_SUCCESS_LV4: m_landing_point = c.m_game_rule_landing_4_point; break;
    default: break;
    }
}

// --- construction ---

clGameRule::clGameRule(const std::vector<clVector3f>& hlap_line_list, int hcurrent_player, int hplay_member,
                       int hversus_player_num)
    : m_conf(&clRaceService::getInstance().getRaceConf())
{
    clCarWork::m_pGameRule = this;
    // Treats speed_data as 36 contiguous ints and marks each one with -1.
    std::fill(&mimp_TimeAttackData.speed_data[0][0], &mimp_TimeAttackData.speed_data[0][0] + 36, -1);
    mimp_TimeAttackData.init_data = -1;

    // Each gate takes two consecutive points, so 8 points give 4 gates and an odd last point is
    // dropped.
    size_t count = hlap_line_list.size() / 2;
    mimp_lap_line_list.resize(count);

    clGameIo& io = clGameIo::getInstance();
    // Must come before reading the table, which it rebuilds from the current mode, stage and
    // difficulty.
    io.updateRaceTimeTable();
    const stRaceTimeTableParam& table = io.getRaceTimeTable();
    for (size_t i = 0; i < count; ++i) {
        mimp_lap_line_list[i].setLine(hlap_line_list[2 * i], hlap_line_list[2 * i + 1]);
        // Only the first four gates can extend the clock.
        mimp_lap_line_list[i].m_add_time = i < 4 ? table.m_lap_add_time[i] : 0;
    }
    // Counts gate crossings to finish, not laps: for example, 3 gates over 2 laps give 6.
    m_lap_max = static_cast<int>(count) * table.m_lap_max;
    // The per-car tables hold 20 sections: the section after the last
    // crossing is still timed.
    if (m_lap_max > LAP_COUNTER_MAX) {
        std::fprintf(stderr, "referee: %d crossings to finish is more than %d; capped\n", m_lap_max,
                     LAP_COUNTER_MAX);
        m_lap_max = LAP_COUNTER_MAX;
    }
    m_true_lap_max = table.m_lap_max;

    // With 86 seconds in the table, the clock starts at 86 + 1 - 1/60, about 86.983.
    m_time = static_cast<float>(table.m_first_time) + 1.0f - framePeriod();
    m_loss_time = LOSS_TIME;
    m_add_time = 0;
    m_lap = -1;

    m_current_player = hcurrent_player;
    m_play_member = hplay_member;
    m_num_players = hversus_player_num;
    m_driver_change_apply_wait = 0.0f;
    m_driver_change_after_wait = m_conf->m_game_rule_driver_change_first_time;
    m_driver_change_auto_timer = m_conf->m_game_rule_driver_change_time;
    m_bDriverChangeFrame = false;
    m_befor_mileage_set_flag = false;
    m_player_mileage[0] = m_player_mileage[1] = 0.0f;
    m_total_mileage = 0.0f;
    m_time_attack_lapin_count = 0;

    m_start_line_distance = -0.0f;
    if (mileageReady() && !mimp_lap_line_list.empty()) {
        // The start line lies on the start plane, so by rounding its centre may
        // fall just past it, where lap -1 measures a whole lap short: measure
        // it on the lap a car there counts.
        const clDriveMileage& m = *clRaceService::getInstance().m_drive_mileage;
        const clVector3f& line = mimp_lap_line_list[0].m_center;
        float at = m.calcMileage_(-1, line);
        // Example: with a stage mileage of 1000, a lap -1 reading of -990 falls below -500, so the
        // line is measured again on lap 0.
        if (at < -0.5f * m.getStageMileage()) at = m.calcMileage_(0, line);
        m_start_line_distance = -at;
    }

    m_race_status = RACE_STATUS_RUNNING;
    m_driver_change_factor = DRIVER_CHANGE_FACTOR_NO;
    m_no_rule = false;
    m_unison_ratio_total = 0.0f;
    m_frame_num = 0;
    m_unison_star_num = 0;
    m_teamwork_percentage = 0;
}

clGameRule::~clGameRule()
{
    // Clears the pointer only if no later referee has replaced it.
    if (clCarWork::m_pGameRule == this) {
        clCarWork::m_pGameRule = nullptr;
    }
}

// --- helpers ---

clGameRule::clCarWork& clGameRule::car(int id)
{
    if (validId(id)) {
        return mimp_car_list[id];
    }
    // Out-of-range ids get a freshly reset record. Writes to it are lost at the next out-of-range
    // call, which resets it again.
    m_scratch = clCarWork();
    return m_scratch;
}

const clGameRule::clCarWork& clGameRule::car(int id) const
{
    if (validId(id)) {
        return mimp_car_list[id];
    }
    m_scratch = clCarWork();
    return m_scratch;
}

int clGameRule::ownId() const { return clGameIo::getInstance().getActiveMachineId(); }

float clGameRule::framePeriod() const
{
    // Falls back to 1/60 of a second when the app config is not live.
    return clSqAppConf::isLive() ? clSqAppConf::getInstance().m_frame_per : 1.0f / 60.0f;
}

// Versus lap times follow the measured frame, so linked cabinets whose
// frames drift still time the same race.
float clGameRule::lapFramePeriod() const
{
    if (clGameIo::getInstance().getGameMode() == GAME_MODE_VERSUS && clGraphics::isLive()) {
        return clGraphics::getInstance().getDiffTime();
    }
    return framePeriod();
}

bool clGameRule::mileageReady() const
{
    return clRaceService::isLive() && clRaceService::getInstance().m_drive_mileage != nullptr &&
           clRaceService::getInstance().m_drive_mileage->isInitialized();
}

// --- the frame ---

void clGameRule::update(bool htime_dec)
{
    // Boost and driver change always run. Laps, mileage, rank, goal and time are skipped under
    // m_no_rule, and time runs down only when htime_dec is set; rank is recomputed after this
    // frame's mileage.
    updateBoost_();
    if (!m_no_rule) {
        updateLap_();
    }
    updateDriverChange_();
    if (!m_no_rule) {
        updateMileage();
        updatePlayerMileage();
        updateRank(true);
        updateGoal_();
        if (htime_dec) {
            updateTime_();
        }
    }
    updateDriverChangeWait_();
}

void clGameRule::updateFirst()
{
    updateMileage();
    updatePlayerMileage();
    // Unlike update, ranks here are computed with false.
    updateRank(false);
}

// --- records written by the cars ---

void clGameRule::setCarPosition(emPlayerId id, const clVector3f& hpos)
{
    clCarWork& w = car(id);
    // The first write copies the position into m_old_tns too, so the first step is a zero move,
    // which chkLineCross rejects.
    if (!w.m_used) {
        w.m_used = true;
        w.m_old_tns = hpos;
    } else {
        w.m_old_tns = w.m_tns;
    }
    w.m_tns = hpos;
}

void clGameRule::setCarPosture(emPlayerId id, const clMatrix& hm)
{
    clCarWork& w = car(id);
    // Only elements 0 to 11 are copied. The translation is zeroed and element 15 is set to 1, so
    // the record holds rotation only.
    for (int i = 0; i < 12; ++i) {
        w.m_posture.list[i] = hm.list[i];
    }
    w.m_posture.list[12] = w.m_posture.list[13] = w.m_posture.list[14] = 0.0f;
    w.m_posture.list[15] = 1.0f;
}

namespace {

bool readVector(const clGameRule::clCarWork& w, const float* v, float* hx, float* hy, float* hz)
{
    // An unused slot leaves all three outputs unwritten.
    if (!w.m_used) {
        return false;
    }
    *hx = v[0];
    *hy = v[1];
    *hz = v[2];
    return true;
}

}  // namespace

bool clGameRule::getCarPosition(emPlayerId id, float* hx, float* hy, float* hz) const
{
    const clCarWork& w = car(id);
    const float v[3] = {w.m_tns.m_x, w.m_tns.m_y, w.m_tns.m_z};
    return readVector(w, v, hx, hy, hz);
}

bool clGameRule::getCarPostureForward(emPlayerId id, float* hx, float* hy, float* hz) const
{
    const clCarWork& w = car(id);
    // Forward is read from elements 8 to 10; left, below, from elements 0 to 2.
    return readVector(w, &w.m_posture.list[8], hx, hy, hz);
}

bool clGameRule::getCarPostureLeft(emPlayerId id, float* hx, float* hy, float* hz) const
{
    const clCarWork& w = car(id);
    return readVector(w, &w.m_posture.list[0], hx, hy, hz);
}

bool clGameRule::getCarForce(emPlayerId id, float* hx, float* hy, float* hz) const
{
    const clCarWork& w = car(id);
    const float v[3] = {w.m_force.m_x, w.m_force.m_y, w.m_force.m_z};
    return readVector(w, v, hx, hy, hz);
}

bool clGameRule::getCarTmpAddForce(emPlayerId id, float* hx, float* hy, float* hz) const
{
    const clCarWork& w = car(id);
    const float v[3] = {w.m_tmp_add_force.m_x, w.m_tmp_add_force.m_y, w.m_tmp_add_force.m_z};
    return readVector(w, v, hx, hy, hz);
}

bool clGameRule::getCarPosture(emPlayerId id, clMatrix* hm) const
{
    const clCarWork& w = car(id);
    // A used slot is copied without checking hm; an unused one gives identity only when hm is not
    // null.
    if (w.m_used) {
        *hm = w.m_posture;
        return true;
    }
    if (hm != nullptr) {
        hm->identity();
    }
    return false;
}

// --- status ---

void clGameRule::setRaceStatus(emPlayerId id, emRaceStatus hs)
{
    // Also fed from linked cabinets: a slot or status out of range is ignored.
    if (!validId(id) || hs < RACE_STATUS_RUNNING || hs >= RACE_STATUS_TERMINAL) {
        return;
    }
    clCarWork& w = mimp_car_list[id];
    // Once locked, as lockRaceStatus does in versus mode only, a slot's status no longer changes.
    if (w.m_lock) {
        return;
    }
    w.m_race_status = hs;
    if (clGameIo::getInstance().getGameMode() != GAME_MODE_VERSUS ||
        (hs != RACE_STATUS_GOAL && hs != RACE_STATUS_LOSS_TIME)) {
        return;
    }
    // In versus mode, a car reaching goal or loss time resets every other used car that has not
    // finished to running, and the race enters loss time.
    for (int i = 0; i < PLAYER_ALL_ID_TERMINAL; ++i) {
        clCarWork& o = mimp_car_list[i];
        if (i != id && o.m_used && o.m_race_status != RACE_STATUS_GOAL && o.m_race_status != RACE_STATUS_LOSS_TIME) {
            o.m_race_status = RACE_STATUS_RUNNING;
        }
    }
    m_race_status = RACE_STATUS_LOSS_TIME;
}

void clGameRule::lockRaceStatus(emPlayerId id)
{
    if (clGameIo::getInstance().getGameMode() == GAME_MODE_VERSUS) {
        car(id).m_lock = true;
    }
}

clGameRule::emRaceStatus clGameRule::getRaceStatus(emPlayerId id) const
{
    emRaceStatus s = car(id).m_race_status;
    // A car still running is reported as timed out once the race as a whole has timed out.
    return s == RACE_STATUS_RUNNING && m_race_status == RACE_STATUS_TIME_OUT ? RACE_STATUS_TIME_OUT : s;
}

void clGameRule::setTime(float ht)
{
    // Non-finite values are ignored and negative ones become 0; setLossTime works the same way.
    if (std::isfinite(ht)) {
        m_time = ht < 0.0f ? 0.0f : ht;
    }
}

void clGameRule::setLossTime(float ht)
{
    if (std::isfinite(ht)) {
        m_loss_time = ht < 0.0f ? 0.0f : ht;
    }
}
