/*
 * Adjusts the computer cars' forces each frame. The constructor loads the mode's battle table into
 * per-slot parameters, keeping the defaults if the table can't be read, and loads the catch-up
 * script into clRubber. Once the countdown ends, update_ copies each used computer car's force and
 * picks its mode from its rank gap to a reference car. It then applies start dash or competition
 * changes to the copies and writes them back to the game rule. clRubber keeps a moving average of
 * the active car's speed.
 */
#include "kelmor/race/race_car_battle_manager.h"

#include <algorithm>
#include <cstdio>

#include "kelmor/race/game_io.h"
#include "kelmor/race/race_param_csv.h"
#include "kelmor/race/race_service.h"
#include "kernel/sq_object.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;
using nsSystem::nsMath::clVector3f;

namespace {

// tableFile picks entry 2 for versus and entry 0 for every other mode.
const char* const car_battle_csv_file[3] = {
    "data-kelmor/config/car_battle_single_1p.csv",
    nullptr,
    "data-kelmor/config/car_battle_versus.csv",
};

const char* const ecar_rubber_file = "data-kelmor/config/ecar_rubber.nut";
// Ten minutes of frames: longer than any race the window could average.
const int AVR_FRAME_MAX = 36000;

// PARAM_KEY_NUM sizes the key array and is passed as its count, so adding a key means raising it
// too.
const int PARAM_KEY_NUM = 25;
const char* const param_key_str[PARAM_KEY_NUM] = {
    "start_dash_time_limit_kids",
    "start_dash_time_limit_very_easy",
    "start_dash_time_limit_easy",
    "start_dash_time_limit_normal",
    "start_dash_time_limit_hard",
    "start_dash_time_limit_very_hard",
    "start_dash_speed_scale",
    "start_dash_max_speed",
    "max_competition_life",
    "competition_p3_range",
    "competition_p3_add_speed",
    "competition_p3_decrement_life",
    "competition_p2_range",
    "competition_p2_add_speed",
    "competition_p2_decrement_life",
    "competition_p1_range",
    "competition_p1_add_speed",
    "competition_p1_decrement_life",
    "competition_m1_range",
    "competition_m1_add_speed",
    "competition_m1_decrement_life",
    "competition_m2_range",
    "competition_m2_add_speed",
    "competition_m2_decrement_life",
    "battle_mode",
};

// Converts km/h to m/s (1/3.6). Speeds are compared in km/h as the force length times 3.6.
const float KMH_TO_MPS = 0.2777778f;

// Field index for stage s and slot id: 21*s plus an offset. The first four ids and the last share
// offset 21, and the others get offsets 2 to 20 in order, so stage 1, id 5 gives 24.
#define BROW(s)                                                                                           \
    21 * (s) + 21, 21 * (s) + 21, 21 * (s) + 21, 21 * (s) + 21, 21 * (s) + 2, 21 * (s) + 3, 21 * (s) + 4, \
        21 * (s) + 5, 21 * (s) + 6, 21 * (s) + 7, 21 * (s) + 8, 21 * (s) + 9, 21 * (s) + 10,              \
        21 * (s) + 11, 21 * (s) + 12, 21 * (s) + 13, 21 * (s) + 14, 21 * (s) + 15, 21 * (s) + 16,         \
        21 * (s) + 17, 21 * (s) + 18, 21 * (s) + 19, 21 * (s) + 20, 21 * (s) + 21
const int player_id_to_row[STAGE_ID_TERMINAL][PLAYER_ALL_ID_TERMINAL] = {{BROW(0)}, {BROW(1)}, {BROW(2)}, {BROW(3)}};
#undef BROW

// The battle table: one line per key, one field per stage and computer slot.
class clRaceCarBattleCsvLoad : private clRaceParamCsv {
public:
    explicit clRaceCarBattleCsvLoad(const char* hfile) : clRaceParamCsv(hfile, param_key_str, PARAM_KEY_NUM)
    {
        std::copy(&player_id_to_row[0][0], &player_id_to_row[0][0] + STAGE_ID_TERMINAL * PLAYER_ALL_ID_TERMINAL,
                  &m_player_id_to_row[0][0]);
    }
    using clRaceParamCsv::isLoaded;

    template <class T>
    T getData(emStageId hstage, int hid, const char* hkey) const;

private:
    // An out-of-range stage or slot passes field -1 on to the read functions instead of indexing
    // the table.
    int field_(emStageId hstage, int hid) const
    {
        if (hstage < 0 || hstage >= STAGE_ID_TERMINAL || hid < 0 || hid >= PLAYER_ALL_ID_TERMINAL) {
            return -1;
        }
        return m_player_id_to_row[hstage][hid];
    }

    int m_player_id_to_row[STAGE_ID_TERMINAL][PLAYER_ALL_ID_TERMINAL];
};

template <>
float clRaceCarBattleCsvLoad::getData<float>(emStageId hstage, int hid, const char* hkey) const
{
    // The key and slot are passed along with the line and field.
    return readFloat(keyLine(hkey), field_(hstage, hid), hkey, hid);
}

template <>
int clRaceCarBattleCsvLoad::getData<int>(emStageId hstage, int hid, const char* hkey) const
{
    return readInt(keyLine(hkey), field_(hstage, hid), hkey, hid);
}

}  // namespace

namespace nsRaceCarBattleData {

// Every slot starts as a copy of these values. load_csv_ overwrites only the computer slots, and
// only when the table loads.
const stRaceEnamyCarBattleParam EnamyCarBattleDataDefualt = {
    90,
    1.0f,
    200.0f,
    90,
    {
        {400.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0},
        {250.0f, -5.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0},
        {100.0f, -10.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0},
        {30.0f, 3.0f, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0},
        {80.0f, 6.0f, 3, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0},
    },
    BATTLE_MODE_NORMAL,
    BATTLE_MODE_COMPETITION_TERMINAL,
    0,
    90,
};

}  // namespace nsRaceCarBattleData

// ---- catch-up script -------------------------------------------------------

clRaceCarBattleManager::clRubber::clRubber(const char* hnut_file)
{
    for (stPaceParam& p : m_pace_param) {
        p = stPaceParam{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    }
    clSQObject sq(hnut_file, 1024);
    m_pavr = sq.get<float>("PAVR");
    m_avr_frame = sq.get<int>("AVR_FRAME");
    m_disable_rubber_time = sq.get<int>("DISABLE_RUBBER_TIME");
    if (m_avr_frame < 1) {
        // The averaging step indexes and divides by the window length.
        std::fprintf(stderr, "%s: AVR_FRAME %d is below 1; the window holds 1 sample\n", hnut_file, m_avr_frame);
        m_avr_frame = 1;
    } else if (m_avr_frame > AVR_FRAME_MAX) {
        // The window is allocated whole at race set-up.
        std::fprintf(stderr, "%s: AVR_FRAME %d is above %d; the window holds %d samples\n", hnut_file, m_avr_frame,
                     AVR_FRAME_MAX, AVR_FRAME_MAX);
        m_avr_frame = AVR_FRAME_MAX;
    }
    // The buffer is zero-filled, so overwriting a slot not yet written subtracts 0 from the
    // running sum.
    m_avr_buff = new float[static_cast<size_t>(m_avr_frame)]();
    for (int i = 0; i < PLAYER_ALL_ID_TERMINAL; ++i) {
        // getPaceParam runs with slot i before the four values are read by name, so each slot can
        // get its own values. add_speed always starts at 0.
        if (sq.selectFunction("getPaceParam")) {
            sq.pushInt(i);
            sq.callFunction();
            sq.finish();
        }
        stPaceParam& p = m_pace_param[i];
        p.ppdis = sq.get<float>("PPDIS");
        p.pmdis = sq.get<float>("PMDIS");
        p.pcp = sq.get<float>("PCP");
        p.pcm = sq.get<float>("PCM");
        p.add_speed = 0.0f;
    }
}

clRaceCarBattleManager::clRubber::~clRubber() { delete[] m_avr_buff; }

void clRaceCarBattleManager::clRubber::uodatePlayerAvr()
{
    float s = 0.0f;
    if (clRaceService::isLive() && clGameIo::isLive()) {
        const clGameRule& rule = clRaceService::getInstance().getGameRule();
        emPlayerId id = clGameIo::getInstance().getActiveMachineId();
        if (id >= 0 && id < PLAYER_ALL_ID_TERMINAL && rule.mimp_car_list[id].m_used) {
            // Speed in km/h as the force length times 3.6. It is 0 without a service or when the
            // active car is unused.
            s = rule.mimp_car_list[id].m_force.calcLength() * 3.6f;
        }
    }
    // A running sum: the overwritten sample is dropped and the new one added. With a window of 3
    // holding 30, 60, 90, a new 120 makes the sum 180 - 30 + 120 = 270, an average of 90.
    m_avr_sum = m_avr_sum - m_avr_buff[m_avr_buff_idx] + s;
    m_avr_buff[m_avr_buff_idx] = s;
    m_avr_buff_idx = (m_avr_buff_idx + 1) % m_avr_frame;
    int n;
    // Until the first wrap, only m_avr_buff_idx samples exist, so two frames into a 3-frame window
    // divide by 2. After the wrap, the divisor stays at the window length.
    if (m_avr_buff_idx == 0) {
        m_is_idx_a_rund = true;
        n = m_avr_frame;
    } else {
        n = m_is_idx_a_rund ? m_avr_frame : m_avr_buff_idx;
    }
    m_avr = m_avr_sum / static_cast<float>(n);
}

// ---- battle manager --------------------------------------------------------

const char* clRaceCarBattleManager::tableFile(emGameMode hmode)
{
    return hmode == GAME_MODE_VERSUS ? car_battle_csv_file[2] : car_battle_csv_file[0];
}

clRaceCarBattleManager::clRaceCarBattleManager(emStageId hstage, emGameMode hmode, int)
    : m_stage_id(hstage),
      m_enamy_car_battle_param(PLAYER_ALL_ID_TERMINAL, nsRaceCarBattleData::EnamyCarBattleDataDefualt),
      m_rubber(ecar_rubber_file)
{
    // A table that can't be read is reported and leaves the defaults in place.
    load_csv_(tableFile(hmode));
    for (int i = 0; i < PLAYER_ALL_ID_TERMINAL; ++i) {
        m_car_force[i].zero();
        m_tmp_add_force[i].zero();
    }
}

clRaceCarBattleManager::~clRaceCarBattleManager() {}

void clRaceCarBattleManager::load_csv_(const char* hfile)
{
    clRaceCarBattleCsvLoad csv(hfile);
    if (!csv.isLoaded()) {
        std::fprintf(stderr, "computer cars: cannot read %s; the built-in battle rules apply\n", hfile);
        return;
    }
    // The suffixes are in rank-index order, so competition[2] reads keys such as
    // competition_p1_range.
    static const char* const rank_name[BATTLE_MODE_COMPETITION_TERMINAL] = {"m2", "m1", "p1", "p2", "p3"};
    for (int k = PLAYER_COM_TOP; k <= PLAYER_COM_END; ++k) {
        stRaceEnamyCarBattleParam& p = m_enamy_car_battle_param[static_cast<size_t>(k)];
        // Only the _normal start dash limit is read.
        p.start_dash_time_limit = csv.getData<int>(m_stage_id, k, "start_dash_time_limit_normal");
        p.start_dash_speed_scale = csv.getData<float>(m_stage_id, k, "start_dash_speed_scale");
        p.start_dash_max_speed = csv.getData<float>(m_stage_id, k, "start_dash_max_speed");
        p.max_competition_life = csv.getData<int>(m_stage_id, k, "max_competition_life");
        for (int r = 0; r < BATTLE_MODE_COMPETITION_TERMINAL; ++r) {
            char key[64];
            std::snprintf(key, sizeof key, "competition_%s_range", rank_name[r]);
            p.competition[r].range = csv.getData<float>(m_stage_id, k, key);
            std::snprintf(key, sizeof key, "competition_%s_add_speed", rank_name[r]);
            p.competition[r].add_speed = csv.getData<float>(m_stage_id, k, key);
            std::snprintf(key, sizeof key, "competition_%s_decrement_life", rank_name[r]);
            p.competition[r].decrement_life = csv.getData<int>(m_stage_id, k, key);
        }
        int mode = csv.getData<int>(m_stage_id, k, "battle_mode");
        // An out-of-range mode is reported and replaced instead of being cast into the enum.
        if (mode < 0 || mode >= BATTLE_MODE_TERMINAL) {
            std::fprintf(stderr, "%s: slot %d: battle_mode %d is not a mode; it reads 0\n", hfile, k, mode);
            mode = BATTLE_MODE_NORMAL;
        }
        p.battle_mode = static_cast<emBattleMode>(mode);
        // Each computer slot starts with its dash counter at 0 and full life.
        p.start_dash_time = 0;
        p.competition_life = p.max_competition_life;
    }
}

emBattleMode clRaceCarBattleManager::getBattleMode_(emPlayerId hid) const
{
    // Any id outside the computer slots counts as normal without indexing the vector.
    if (hid < PLAYER_COM_TOP || hid > PLAYER_COM_END) {
        return BATTLE_MODE_NORMAL;
    }
    return m_enamy_car_battle_param[static_cast<size_t>(hid)].battle_mode;
}

int clRaceCarBattleManager::referenceCar_() const
{
    const clGameIo& io = clGameIo::getInstance();
    int own = io.getActiveMachineId();
    // In versus with a live network, the match room's server machine is the reference instead of
    // this cabinet's car.
    if (io.getGameMode() == GAME_MODE_VERSUS && clNetwork::isLive()) {
        clClientReceiver& rx = clNetwork::getInstance().getClientReceiver();
        int server = rx.getMatchRoomServer(rx.getMatchRoomId());
        // A room naming no machine: this cabinet's car is the reference.
        if (server >= 0 && server < PLAYER_ID_TERMINAL) {
            return server;
        }
    }
    return own;
}

void clRaceCarBattleManager::update_()
{
    clGameRule& rule = clRaceService::getInstance().getGameRule();
    // While the countdown runs, forces pass through untouched.
    if (rule.m_start_count > 0) {
        return;
    }
    int ref = referenceCar_();
    // An out-of-range reference compares against rank 0.
    int ref_rank = ref >= 0 && ref < PLAYER_ALL_ID_TERMINAL ? rule.mimp_car_list[ref].m_rank : 0;

    for (int k = PLAYER_COM_TOP; k <= PLAYER_COM_END; ++k) {
        const clGameRule::clCarWork& car = rule.mimp_car_list[k];
        if (!car.m_used) {
            continue;
        }
        // Works on copies, a fresh force and a cleared extra force, which are written back at the
        // end.
        m_car_force[k] = car.m_force;
        m_tmp_add_force[k].zero();
        stRaceEnamyCarBattleParam& p = m_enamy_car_battle_param[static_cast<size_t>(k)];
        // Start dash and no-motivation cars keep their mode, while other cars are re-evaluated
        // each frame.
        if (p.battle_mode == BATTLE_MODE_START_DASH || p.battle_mode == BATTLE_MODE_MOTIVATION_NONE) {
            continue;
        }
        // Once life is spent, the car is held at normal every frame after.
        if (p.competition_life <= 0) {
            p.battle_mode = BATTLE_MODE_NORMAL;
            continue;
        }
        static const emBattleModeCompetitionRank by_diff[5] = {
            BATTLE_MODE_COMPETITION_P3, BATTLE_MODE_COMPETITION_P2, BATTLE_MODE_COMPETITION_P1,
            BATTLE_MODE_COMPETITION_TERMINAL, BATTLE_MODE_COMPETITION_M1};
        // d is this car's rank minus the reference's. by_diff[d + 3] maps -3, -2, -1 and 1 to P3,
        // P2, P1 and M1, and 2 gives M2. An equal rank or a wider gap gives normal.
        int d = car.m_rank - ref_rank;
        if (d == 2) {
            p.battle_mode = BATTLE_MODE_COMPETITION;
            p.competition_rank = BATTLE_MODE_COMPETITION_M2;
        } else if (d >= -3 && d <= 1 && d != 0) {
            p.battle_mode = BATTLE_MODE_COMPETITION;
            p.competition_rank = by_diff[d + 3];
        } else {
            p.battle_mode = BATTLE_MODE_NORMAL;
        }
    }

    for (int k = PLAYER_COM_TOP; k <= PLAYER_COM_END; ++k) {
        if (!rule.mimp_car_list[k].m_used) {
            continue;
        }
        switch (m_enamy_car_battle_param[static_cast<size_t>(k)].battle_mode) {
        case BATTLE_MODE_START_DASH:
            updateModeStartDash_(k);
            break;
        case BATTLE_MODE_COMPETITION:
            updateModeCompetition_(k);
            break;
        // Normal and no-motivation cars get no change, so their copied force returns as it was.
        default:
            break;
        }
    }

    // Only used computer cars are written back; player forces stay as the rule holds them.
    for (int k = PLAYER_COM_TOP; k <= PLAYER_COM_END; ++k) {
        clGameRule::clCarWork& car = rule.mimp_car_list[k];
        if (car.m_used) {
            car.m_force = m_car_force[k];
            car.m_tmp_add_force = m_tmp_add_force[k];
        }
    }
}

void clRaceCarBattleManager::updateModeStartDash_(int hid)
{
    stRaceEnamyCarBattleParam& p = m_enamy_car_battle_param[static_cast<size_t>(hid)];
    // Counts dash frames. With a limit of 90, frames 1..89 are scaled, and at 90 the car turns
    // normal without scaling.
    p.start_dash_time += 1;
    if (p.start_dash_time >= p.start_dash_time_limit) {
        p.battle_mode = BATTLE_MODE_NORMAL;
        return;
    }
    clVector3f& f = m_car_force[hid];
    f *= p.start_dash_speed_scale;
    // A force above the cap is cut to the cap along the same direction; 200 km/h gives a length of
    // about 55.6.
    if (f.calcLength() * 3.6f > p.start_dash_max_speed) {
        clVector3f u = f;
        u.normalize();
        f = u * (p.start_dash_max_speed * KMH_TO_MPS);
    }
}

void clRaceCarBattleManager::updateModeCompetition_(int hid)
{
    stRaceEnamyCarBattleParam& p = m_enamy_car_battle_param[static_cast<size_t>(hid)];
    // Guards the competition index, since ranks are set only in update_.
    if (p.competition_rank < 0 || p.competition_rank >= BATTLE_MODE_COMPETITION_TERMINAL) {
        return;
    }
    const stCompetition& c = p.competition[p.competition_rank];
    const clGameRule& rule = clRaceService::getInstance().getGameRule();
    int active = clGameIo::getInstance().getActiveMachineId();
    // Measures from this car's m_tns to the active machine's, or to the origin when that car is
    // unused.
    clVector3f mine = rule.mimp_car_list[hid].m_used ? rule.mimp_car_list[hid].m_tns : clVector3f(0.0f);
    clVector3f other(0.0f);
    if (active >= 0 && active < PLAYER_ALL_ID_TERMINAL && rule.mimp_car_list[active].m_used) {
        other = rule.mimp_car_list[active].m_tns;
    }
    float distance = (mine - other).calcLength();
    // A negative decrement never adds life.
    if (c.decrement_life >= 0) {
        p.competition_life -= c.decrement_life;
    }
    if (p.competition_life <= 0) {
        p.competition_life = 0;
        p.battle_mode = BATTLE_MODE_NORMAL;
        return;
    }
    // Extra force is added only beyond the range, along the current force. A negative add_speed
    // applies only at 100 km/h or more, so -10 at 80 km/h is skipped.
    if (distance > c.range) {
        clVector3f v = rule.mimp_car_list[hid].m_force;
        float speed = v.calcLength() * 3.6f;
        clVector3f u = v;
        u.normalize();
        float a = c.add_speed * KMH_TO_MPS;
        if (a >= 0.0f || speed >= 100.0f) {
            m_tmp_add_force[hid] = u * a;
        }
    }
}
