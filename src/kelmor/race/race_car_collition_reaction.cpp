/*
 * Applies collision reactions and side-by-side steering to registered cars and reads their tuning
 * from a script. Cars register by id into two lists of non-owning pointers. setReaction_ stores a
 * force and a frame count per id, updateSideBySide_ marks rubbing pairs and turns their forces
 * together, and update_ replays each stored force once per frame. The side-by-side flags are the
 * state these calls share: updateSideBySide_ sets them, and update_ reads them and then clears
 * them. A pair marked before update_ in a frame therefore has its reactions ended in that frame.
 */
#include "kelmor/race/race_car_collition_reaction.h"

#include <cmath>
#include <cstdio>

#include "kernel/sq_object.h"

using namespace nsKelmorGameDef;
typedef nsSystem::nsMath::clVector3f clVector3f;

namespace {

const char* const CONF_FILE = "data-kelmor/config/car_collition_reaction.nut";

// Range check for car ids. On failure it logs the caller's label to stderr and returns false, so
// callers skip the id instead of using it as an index.
bool validId(int hid, int hfirst, int hlimit, const char* hwhat)
{
    if (hid >= hfirst && hid < hlimit) {
        return true;
    }
    std::fprintf(stderr, "collision reaction: %s: car id %d out of range\n", hwhat, hid);
    return false;
}

clVector3f unit(clVector3f hv)
{
    hv.normalize();
    return hv;
}

// The posture rebuilt around a new force: up kept, forward along the force.
clMatrix postureAlong(const clMatrix& hposture, const clVector3f& hforce)
{
    // Rows 0, 1 and 2 of the 4x4 list are the x, up and forward axes. The new x is up crossed with
    // the force, and the new forward is x crossed with up, so all three stay at right angles.
    // Every other entry keeps its copied value.
    clVector3f up(hposture.list[4], hposture.list[5], hposture.list[6]);
    clVector3f x = unit(up.cross(hforce));
    clVector3f z = unit(x.cross(up));
    clMatrix m = hposture;
    const clVector3f rows[3] = {x, up, z};
    for (int r = 0; r < 3; ++r) {
        m.list[r * 4 + 0] = rows[r].m_x;
        m.list[r * 4 + 1] = rows[r].m_y;
        m.list[r * 4 + 2] = rows[r].m_z;
    }
    return m;
}

void setPostureAlong(clPlayerCar& hcar, const clVector3f& hforce)
{
    clMatrix m = postureAlong(hcar.m_posture, hforce);
    hcar.setPosture(&m);
}

void setPostureAlong(clEnemyCar& hcar, const clVector3f& hforce)
{
    clMatrix m = postureAlong(hcar.m_posture, hforce);
    // Computer cars get the rotation rows written straight into the first 12 entries of their
    // posture, not through a setter.
    for (int i = 0; i < 12; ++i) {
        hcar.m_posture.list[i] = m.list[i];
    }
    // The heading m_dir is rebuilt from the forward row's x and z with atan2, turned from radians
    // into degrees by 57.29578. A forward row with no horizontal length gives heading 0.
    float x = m.list[8];
    float z = m.list[10];
    float len = std::sqrt(x * x + z * z);
    hcar.m_dir = len > 0.0f ? std::atan2(x / len, z / len) * 57.29578f : 0.0f;
}

}  // namespace

clRaceCarCollitionReaction::clRaceCarCollitionReaction() : clRaceCarCollitionReaction(CONF_FILE) {}

clRaceCarCollitionReaction::clRaceCarCollitionReaction(const char* hfile)
    : m_crash_dir(0.0f),
      m_crash_power(0.0f),
      m_crash_spin(0.0f),
      m_crash_timer(0),
      m_enemy_crash_dir(0.0f),
      m_enemy_crash_power(0.0f),
      m_enemy_crash_spin(0.0f),
      m_enemy_crash_timer(0)
{
    // Each slot starts in PP_FORWARD with time 0, not in TERMINAL. For a registered car, the first
    // update_ decrements time to -1 and so ends that reaction.
    for (sReaction& r : m_reaction) {
        r.mode = CAR_COLLITION_MODE_PP_FORWARD;
        r.time = 0;
        r.force.zero();
        r.force_power = 0.0f;
        r.prev_force_power = 0.0f;
    }
    // All parameters start at zero, and they stay zero when read() cannot load the script.
    for (stCarCollitionParam_& p : m_param) {
        p = {0.0f, 0, false};
    }
    for (auto& w : m_player_car_list) w.init_();
    for (auto& w : m_enemy_car_list) w.init_();
    read(hfile);
}

void clRaceCarCollitionReaction::read(const char* hfile)
{
    // Computer pairs have no keys of their own: they read the PE rows.
    static const char* const car_collition_param_nut_key_str[MODE_NUM * 3] = {
        "CAR_COLL_PP_FORWARD_SCALE", "CAR_COLL_PP_FORWARD_TIME", "CAR_COLL_PP_FORWARD_MULTIPLE",
        "CAR_COLL_PP_BACK_SCALE",    "CAR_COLL_PP_BACK_TIME",    "CAR_COLL_PP_BACK_MULTIPLE",
        "CAR_COLL_PE_FORWARD_SCALE", "CAR_COLL_PE_FORWARD_TIME", "CAR_COLL_PE_FORWARD_MULTIPLE",
        "CAR_COLL_PE_BACK_SCALE",    "CAR_COLL_PE_BACK_TIME",    "CAR_COLL_PE_BACK_MULTIPLE",
        "CAR_COLL_EP_FORWARD_SCALE", "CAR_COLL_EP_FORWARD_TIME", "CAR_COLL_EP_FORWARD_MULTIPLE",
        "CAR_COLL_EP_BACK_SCALE",    "CAR_COLL_EP_BACK_TIME",    "CAR_COLL_EP_BACK_MULTIPLE",
        "CAR_COLL_PE_FORWARD_SCALE", "CAR_COLL_PE_FORWARD_TIME", "CAR_COLL_PE_FORWARD_MULTIPLE",
        "CAR_COLL_PE_BACK_SCALE",    "CAR_COLL_PE_BACK_TIME",    "CAR_COLL_PE_BACK_MULTIPLE",
    };
    clSQObject sq(hfile, 1024);
    if (sq.isError()) {
        std::fprintf(stderr, "collision reaction: \"%s\" is missing or fails; its values stay 0\n", hfile);
        return;
    }
    // Keys come in threes per mode: the scale at m*3, the time at m*3+1 and the multiple flag at
    // m*3+2.
    for (int m = 0; m < MODE_NUM; ++m) {
        m_param[m].speed_scale = sq.get<float>(car_collition_param_nut_key_str[m * 3]);
        m_param[m].speed_scale_time = sq.get<int>(car_collition_param_nut_key_str[m * 3 + 1]);
        m_param[m].multiple_reaction_enable = sq.get<bool>(car_collition_param_nut_key_str[m * 3 + 2]);
    }
    m_crash_dir = sq.get<float>("CRASH_DIR");
    m_crash_power = sq.get<float>("CRASH_POWER");
    m_crash_spin = sq.get<float>("CRASH_SPIN");
    m_crash_timer = sq.get<int>("CRASH_TIMER");
    m_enemy_crash_dir = sq.get<float>("CRASH_DIR_ENEMY");
    m_enemy_crash_power = sq.get<float>("CRASH_POWER_ENEMY");
    m_enemy_crash_spin = sq.get<float>("CRASH_SPIN_ENEMY");
    m_enemy_crash_timer = sq.get<int>("CRASH_TIMER_ENEMY");
}

void clRaceCarCollitionReaction::registPlayerCar_(clPlayerCar* hcar)
{
    // Null cars and ids outside the player range are ignored. Registering the same id again
    // replaces the stored pointer, and the pointer is not owned.
    if (hcar != nullptr && validId(hcar->m_playerid, 0, PLAYER_ID_TERMINAL, "player car registration")) {
        m_player_car_list[hcar->m_playerid].setCarLogic_(hcar);
    }
}

void clRaceCarCollitionReaction::registEnemyCar_(clEnemyCar* hcar)
{
    // Computer cars are stored at their own id in a list of CAR_NUM slots, so the slots below
    // PLAYER_COM_TOP stay empty.
    if (hcar != nullptr && validId(hcar->m_playerid, PLAYER_COM_TOP, CAR_NUM, "computer car registration")) {
        m_enemy_car_list[hcar->m_playerid].setCarLogic_(hcar);
    }
}

void clRaceCarCollitionReaction::setReaction_(emPlayerId hplayer_id, emCarCollitionMode hcoll_mode,
                                               const clVector3f& /*hmy_car_pos*/, const clVector3f& hmy_car_force,
                                               const clVector3f& hother_car_force)
{
    if (!validId(hplayer_id, 0, CAR_NUM, "reaction") || hcoll_mode < 0 || hcoll_mode >= MODE_NUM) {
        return;
    }
    sReaction& r = m_reaction[hplayer_id];
    // A running reaction blocks a new one unless the running mode, not the new mode, allows
    // multiple reactions. An idle slot (TERMINAL) always accepts.
    if (r.mode != CAR_COLLITION_MODE_TERMINAL && !m_param[r.mode].multiple_reaction_enable) {
        return;
    }
    clVector3f v;
    // Odd modes are the BACK cases, and they keep the car's own force as the base.
    if ((hcoll_mode & 1) != 0) {
        v = hmy_car_force;
    } else {
        // The struck car keeps its speed and takes the other car's direction.
        float own = hmy_car_force.calcLength();
        clVector3f dir = hother_car_force;
        // Example: an own force of (3,0,4) has length 5, and another force of (0,0,2) normalizes
        // to (0,0,1), so v = (0,0,5). A zero own force or a zero other force gives a zero vector.
        if (own > 0.0f && dir.normalize() > 0.0f) {
            v = dir * own;
        } else {
            v.zero();
        }
    }
    // Only upward push is capped, at 5; downward values pass unchanged.
    if (v.m_y > 5.0f) {
        v.m_y = 5.0f;
    }
    const stCarCollitionParam_& p = m_param[hcoll_mode];
    r.mode = hcoll_mode;
    r.time = p.speed_scale_time;
    // With speed_scale 0.5, the example gives force (0,0,2.5) and force_power 2.5, while
    // prev_force_power keeps the incoming length of 5.
    r.force = v * p.speed_scale;
    r.force_power = r.force.calcLength();
    r.prev_force_power = hmy_car_force.calcLength();
}

void clRaceCarCollitionReaction::cancel_(emPlayerId hplayer_id)
{
    if (validId(hplayer_id, 0, CAR_NUM, "cancel")) {
        // Marking the slot TERMINAL makes the next update_ skip the car and lets setReaction_
        // accept a new reaction at once.
        m_reaction[hplayer_id].mode = CAR_COLLITION_MODE_TERMINAL;
    }
}

void clRaceCarCollitionReaction::update_()
{
    // One generic lambda steps both car types. A reaction flagged side by side ends without
    // applying its force. Otherwise a reaction with time T applies its force on T-1 frames: time 3
    // applies on two frames and ends on the third.
    auto step = [this](int hid, auto& hwork) {
        sReaction& r = m_reaction[hid];
        if (!hwork.isAlive_() || r.mode == CAR_COLLITION_MODE_TERMINAL) {
            return;
        }
        if (hwork.isSideBySide_()) {
            r.mode = CAR_COLLITION_MODE_TERMINAL;
        } else if (--r.time <= 0) {
            r.mode = CAR_COLLITION_MODE_TERMINAL;
        } else {
            hwork.setForce_(r.force);
        }
    };
    for (int i = PLAYER_ID_TOP; i < PLAYER_ID_TERMINAL; ++i) {
        step(i, m_player_car_list[i]);
    }
    for (int i = PLAYER_COM_TOP; i < CAR_NUM; ++i) {
        step(i, m_enemy_car_list[i]);
    }
    // Flags are cleared only after every car has been stepped, so marks made by updateSideBySide_
    // since the last update_ affect exactly one update.
    for (auto& w : m_player_car_list) w.disableSideBySide_();
    for (int i = PLAYER_COM_TOP; i < CAR_NUM; ++i) {
        m_enemy_car_list[i].disableSideBySide_();
    }
}

void clRaceCarCollitionReaction::updateSideBySide_(emPlayerId hid1, emPlayerId hid2)
{
    // Only a player car pushes; a computer car as the first does nothing.
    if (!validId(hid1, 0, CAR_NUM, "side-by-side push") || !validId(hid2, 0, CAR_NUM, "side-by-side push") ||
        hid1 >= PLAYER_ID_TERMINAL) {
        return;
    }
    // The second car may be a player or a computer car; ids below PLAYER_ID_TERMINAL select the
    // player list.
    if (hid2 < PLAYER_ID_TERMINAL) {
        updateSideBySide_template(m_player_car_list[hid1], m_player_car_list[hid2]);
    } else {
        updateSideBySide_template(m_player_car_list[hid1], m_enemy_car_list[hid2]);
    }
}

template <class T1, class T2>
void clRaceCarCollitionReaction::updateSideBySide_template(stCarWork<T1>& rCar1, stCarWork<T2>& rCar2)
{
    if (!rCar1.isAlive_() || !rCar2.isAlive_()) {
        return;
    }
    float s1 = rCar1.getExecSteer_();
    float s2 = rCar2.getExecSteer_();
    // Cars steering to opposite sides are not treated as side by side, where one steer value is
    // negative and the other is zero or positive.
    if ((s1 < 0.0f) != (s2 < 0.0f)) {
        return;
    }
    clVector3f f1 = rCar1.getForce_();
    clVector3f f2 = rCar2.getForce_();
    // Nearly still cars, with a squared force length under 0.01, are left alone.
    if (f1.calcLength2() < 0.01f || f2.calcLength2() < 0.01f) {
        return;
    }
    rCar1.enableSideBySide_();
    rCar2.enableSideBySide_();
    // Each turns a quarter of the angle between them towards the other.
    clVector3f u1 = unit(f1);
    // m bisects the two directions, and u1 + m bisects u1 and m. Example: u1 (1,0,0) and u2
    // (0,0,1) give an n1 22.5 degrees from u1. Each result keeps its car's original force length.
    clVector3f u2 = unit(f2);
    clVector3f m = unit(u1 + u2);
    clVector3f n1 = unit(u1 + m) * f1.calcLength();
    clVector3f n2 = unit(u2 + m) * f2.calcLength();
    rCar1.setForce_(n1);
    rCar2.setForce_(n2);
    // Each posture is rebuilt so the car's forward axis follows its new force.
    setPostureAlong(*rCar1.car_logic, n1);
    setPostureAlong(*rCar2.car_logic, n2);
}
