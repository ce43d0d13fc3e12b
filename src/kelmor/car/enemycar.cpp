/*
 * Drives a computer car: a default status record with a seven-point torque curve, a copy helper,
 * and clEnemyCar, whose exec advances the car by one step. A step smooths the ground scales,
 * detects flight and the landing bounce, and quantises steering. It then builds a target velocity
 * from engine power, limits it by grip, turns the yaw, applies the fall, moves the car, corrects
 * drift, and updates engine and wheel turns. Last it resolves posture, walls and tyres, mostly
 * through nsCarPosture helpers that receive *this. execTireAction sets m_grd, m_grip_normal and
 * the target scales that the next exec reads.
 */
#include "kelmor/car/enemycar.h"

#include <algorithm>
#include <cmath>

#include "carcore/grdcoll.h"
#include "kelmor/car/car_posture.h"
#include "kelmor/car/grd_attr_data.h"

using namespace nsCarPosture;

namespace nsEnemyCarData {

// Seven points with the first value rising to 5000. The count 7 in l_engine_status must match this
// array's length.
const stCurve l_tq[7] = {
    {0.0f, 0.0f},          {500.0f, 8.638889f},   {1000.0f, 17.277779f}, {2000.0f, 25.944447f},
    {3000.0f, 34.555557f}, {4000.0f, 43.194447f}, {5000.0f, 68.055557f},
};

// The defaults are only read; the record type holds non-const pointers.
const stEngine1 l_engine_status[1] = {
    {const_cast<stCurve*>(l_tq), 7, 5000.0f, 21.0f, 0.1f, 3.0f},
};

// The values must follow the field order of stEnemyCarStatus; each trailing comment names its
// position.
const stEnemyCarStatus CarStatusCarDataDefualt = {
    0,                                 // m_base_root_id
    true,                              // m_spin_enable
    20.0f,                             // m_jump_accel_limit_angle
    1.0f,                              // m_steer_per
    0.8f,                              // m_steer
    0.0f,                              // m_slip_steer
    1.0f,                              // m_jump_steer
    1.0f,                              // m_width
    1.0f,                              // m_height
    1.0f,                              // m_length
    1500.0f,                           // m_weight
    {1.0f, 1.0f, 1.0f},                // m_model_scale
    300.0f,                            // m_max_speed
    300.0f,                            // m_max_speed2
    0.3f,                              // m_mue
    0.005f,                            // m_min_grip
    1.0f,                              // m_grip_change_up
    1.0f,                              // m_grip_change_down
    1.0f,                              // m_grip1_change
    15.0f,                             // m_max_move_dir
    1.0f,                              // m_mue_lim
    0.7f,                              // m_grip_per
    45.0f,                             // m_max_g_angle
    0.45f,                             // m_gforce_scale_old
    1.0f,                              // m_force_resist
    1.0f,                              // m_side_force_resist
    2.0f,                              // m_hit_weight
    0,                                 // m_drift_mode
    0.0f,                              // m_gforce_scale
    66.0f,                             // m_drift_angle
    0.0f,                              // m_drift_recover
    22.0f,                             // m_drift_angle_range
    0.012f,                            // m_drift_k_keep
    0.00002f,                          // m_drift_k_steer
    0.1f,                              // m_drift_a_offset
    0.003f,                            // m_drift_a_scale
    0.0f,                              // m_front_force_mue
    0.0f,                              // m_drift_speed_offset
    4.0f,                              // m_ft_radius
    4.0f,                              // m_rt_radius
    {{7.49896f, 0.0f, 13.28f}, {-7.49896f, 0.0f, 13.28f}, {7.49896f, 0.0f, -10.88f}, {-7.49896f, 0.0f, -10.88f}},
    {{7.49896f, 0.0f, 13.28f}, {-7.49896f, 0.0f, 13.28f}, {7.49896f, 0.0f, -10.88f}, {-7.49896f, 0.0f, -10.88f}},
    const_cast<stEngine1*>(l_engine_status),
    1,      // m_engine_member
    0.0f,   // m_w
    0.0f,   // m_skid_limit
    0.0f,   // m_kk
    0.0f,   // m_inverse_force_mue
    0.7f,   // m_g_center
    0.03f,  // m_g_limit
    0.0f,   // m_g_scale
};

}  // namespace nsEnemyCarData

// Copies the whole record, but the destination keeps its own engine record and curve storage
// instead of sharing the source's.
void copyEnemyCarStatus(const stEnemyCarStatus& hstatus1, stEnemyCarStatus* hstatus2)
{
    // Saved before the struct assignment, which would otherwise leave both records pointing at one
    // engine.
    stEngine1* engine = hstatus2->m_engine_status;
    *hstatus2 = hstatus1;
    hstatus2->m_engine_status = engine;
    // With a null engine on either side, only the plain fields are copied.
    if (engine == nullptr || hstatus1.m_engine_status == nullptr) {
        return;
    }
    // The destination's storage was allocated for its own number of points:
    // never write past it.
    const stEngine1& src = *hstatus1.m_engine_status;
    int room = engine->m_member;
    stCurve* list = engine->m_list;
    *engine = src;
    engine->m_list = list;
    // Example: a source with 7 points and a destination with room for 5 copies 5 points and sets
    // m_member to 5.
    int n = std::min(src.m_member, room);
    engine->m_member = n;
    for (int i = 0; i < n && list != nullptr && src.m_list != nullptr; ++i) {
        list[i] = src.m_list[i];
    }
}

namespace {

// Row 0 serves tyres 0 and 1 and row 1 serves tyres 2 and 3, picked by i / 2. The m_center field
// seeds m_sus, and m_length is the rest length the suspension relaxes toward.
const stSusInfo l_stSusInfo[2] = {
    {1.5f, 1.5f, 0.3f, 0.3f, 0.6f, 0.3f, 0.0f, 0.0f},
    {2.0f, 2.0f, 0.3f, 0.3f, 0.6f, 0.3f, 0.0f, 0.0f},
};

// Caps the push-outs in one chkWallHit, so a car pinned between walls cannot loop without end.
const int WALL_HIT_MAX = 16;
// Added to m_down.y every step; it is also the value m_down.y is reset to whenever it turns
// positive.
const float FALL_STEP = -1.16f;

// Zero counts as positive.
float signOf(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

}  // namespace

// The status is kept by pointer, so it must outlive the car. The car starts at (hx, 0, hz), turned
// about Y by hdir degrees.
clEnemyCar::clEnemyCar(int hplayerid, const stEnemyCarStatus* hcar_status, float hx, float hz, float hdir)
    : m_playerid(hplayerid),
      m_car_status(hcar_status),
      m_engine(hcar_status->m_engine_status, hcar_status->m_engine_member)
{
    m_contact.m_limit = 3.0f;
    m_contact.m_resist = 0.95f;
    m_contact.m_move.zero();
    m_tns.init(hx, 0.0f, hz);
    m_old_tns = m_tns;
    m_dir = hdir;
    m_posture.identity();
    m_posture.rotateAY(degToRad(hdir));
    m_draw_posture = m_posture;
    m_old_posture.identity();
    m_cam_posture.identity();
    m_roll.identity();
    for (clVector3* v : {&m_v, &m_nv, &m_mv, &m_force, &m_tmp_add_force, &m_gforce, &m_down, &m_nvforce, &m_jump_pos,
                         &m_jump, &m_wall_hit_pos, &m_direct_move_vector, &m_wall_hit_ave_normal}) {
        v->zero();
    }
    m_grip_normal.init(0.0f, 1.0f, 0.0f);
    m_jump_normal.init(0.0f, 1.0f, 0.0f);
    m_old_dir = m_dir;
    m_wall_resist = 0.7f;
    m_reverse = false;
    m_real_mue = 0.0f;
    m_volume = 0.0f;
    m_steer = 0.0f;
    m_exec_steer = m_exec_accel = m_exec_brake = 0.0f;
    m_dir_ofs = 0.0f;
    m_bdir = 0.0f;
    m_grip = 0.0f;
    m_grip1 = 0.0f;
    m_speed = 0.0f;
    m_ft_rot = m_rt_rot = 0.0f;
    m_wallhit = m_wallhit_front = m_wallhit_rea = false;
    m_wall_reflect_wait = 0;
    m_hitwait = 1.0f;
    m_effwait = 0.0f;
    for (int i = 0; i < 4; ++i) {
        m_grd[i] = true;
        // Each tyre starts at the suspension centre of its row.
        m_sus[i] = l_stSusInfo[i / 2].m_center;
        m_sus_k[i] = m_sus_l[i] = m_sus_m[i] = 0.0f;
        m_tire[i].zero();
        m_cGroundBump[i].Init(nsGameRace::enTARGET_CAR_ENEMY, 0);
        m_k[i] = 0.0f;
        m_wall_hit_normal[i].zero();
    }
    m_jump_flag = false;
    m_landing_effect = false;
    m_fly = false;
    m_uFlyCount = 0;
    m_grdid = m_left_grdid = m_right_grdid = 1;
    m_set_gforce = 0.0f;
    m_set_gforce_flag = false;
    m_skid_flag = false;
    m_gravity_lim = 45.0f;
    m_speed_per = 1.0f;
    m_drift_offset = m_drift_scale = 0.0f;
    m_mue_offset = 0.0f;
    m_mue_scale = m_spd_scale = m_target_mue_scale = m_target_spd_scale = 1.0f;
    m_mue_ef_scale = 1.0f;
    m_drift = false;
    m_engine_over_force = false;
    m_grd_check_flag = false;
    m_body_scale = 1.3f;
    m_reflect = 0.0f;
    m_effective_ground_attribute_flag = true;
    m_wall_hit_angle = 0.0f;
    m_wall_hit_tire = 0;
    m_ce_c = m_ce_f = 0.0f;
    // Runs last because it reads the fields set above through *this.
    nsCarPosture::calcPostureFit(*this);
}

clEnemyCar::~clEnemyCar() {}

// When hf is false, the target velocity is zeroed, the rear wheels do not turn and the engine revs
// freely with no resistance.
void clEnemyCar::exec(float hsteer, float haccel, float hbrake, bool hf)
{
    const stEnemyCarStatus* st = m_car_status;

    // 1-3
    const clMatrix p0(m_posture);
    m_exec_steer = hsteer;
    m_exec_accel = haccel;
    m_exec_brake = hbrake;
    // Each scale moves 1/30 toward its target per step, clamped to 0..1. Going from 1 to 0.5 takes
    // about 15 steps.
    if (m_target_spd_scale != m_spd_scale) {
        m_spd_scale = clampf(m_spd_scale + (m_target_spd_scale > m_spd_scale ? 0.033333335f : -0.033333335f), 0.0f,
                             1.0f);
    }
    if (m_target_mue_scale != m_mue_scale) {
        m_mue_scale = clampf(m_mue_scale + (m_target_mue_scale >= m_mue_scale ? 0.033333335f : -0.033333335f), 0.0f,
                             1.0f);
    }
    // Any contact push loses 5% each step.
    m_contact.m_move *= m_contact.m_resist;
    m_skid_flag = false;
    if (m_wall_reflect_wait > 0) {
        --m_wall_reflect_wait;
    }

    // 4: flight and the bounce on landing.
    int off = 0;
    for (int i = 0; i < 4; ++i) {
        off += m_grd[i] ? 0 : 1;
    }
    if (off == 4) {
        m_fly = true;
        ++m_uFlyCount;
    } else {
        // Only on the first grounded step after flight: 80% of the downward speed becomes
        // m_reflect and m_down.y keeps 80%. For example, -20 gives m_reflect 16 and m_down.y -16.
        if (m_fly) {
            if (!m_landing_effect) {
                m_reflect = static_cast<float>(-0.8 * static_cast<double>(m_down.y));
                m_down.y = static_cast<float>(static_cast<double>(m_down.y) * 0.8);
            }
            m_landing_effect = true;
        } else {
            m_landing_effect = false;
        }
        m_fly = false;
        m_uFlyCount = 0;
    }
    bool grounded = off < 4;
    bool jumping = m_jump.y > 0.0f;

    // 5: steering in steps of 1/32 with a dead zone.
    // trunc, not an int cast: a wild steering value must not be undefined.
    float q = chk(std::trunc(hsteer * 32.0f) * 0.03125f);
    float s = std::fabs(q) >= 0.2f ? chk(signOf(q) * (std::fabs(q) - 0.2f) * 1.25f) : 0.0f;
    m_steer = chk(m_steer + (-s - m_steer) * 0.1f);

    // 6-8
    m_nvforce *= 0.0025f;
    m_old_dir = m_dir;
    {
        clMatrix m(m_posture);
        // The forward axis of the posture turned by 6 degrees per unit of m_steer, read from
        // matrix elements 8 to 10.
        m.rotateAY(static_cast<float>(static_cast<double>(m_steer) * 6.0 * 0.017453292519943295));
        m.setTrans(0.0f, 0.0f, 0.0f);
        m_v.init(m.list[8], m.list[9], m.list[10]);
        m_mv = m_v;
    }
    // With the accelerator also held, brake_b is 1 - hbrake. Without it, the value is halved and
    // the engine gets no accelerator. Example: hbrake 0.4 alone gives brake_b 0.3.
    float brake_b = 1.0f;
    float accel = haccel > 0.0f ? haccel : 0.0f;
    if (hbrake > 0.0f) {
        brake_b = 1.0f - hbrake;
        if (!(haccel > 0.0f)) {
            brake_b = chk((1.0f - hbrake) * 0.5f);
            accel = 0.0f;
        }
    }
    m_engine.setAccelRate(accel);

    // 9-10: target velocity.
    if (grounded && !jumping) {
        m_mv *= chk(m_engine.getPower() * m_speed_per);
        m_mv.velocity(&m_grip_normal);
        m_force *= chk(1.0f - (1.0f - brake_b) * 0.02f);
    } else {
        m_mv *= m_force.length();
    }
    if (!hf) {
        m_mv.zero();
    }
    // m_nv is the shortfall between the speed-scaled target and the current force.
    m_nv = minus(scaled(m_mv, m_spd_scale), m_force);

    // 11: side load and traction offset.
    m_mue_offset = 0.0f;
    if (grounded && !jumping) {
        addRoll(&m_nv);
        clVector3 f = flatUnit(m_force.x, m_force.z);
        clVector3 n = flatUnit(m_nv.x, m_nv.z);
        // When the shortfall points against the current motion (negative dot), traction rises by
        // m_inverse_force_mue times how strongly it opposes.
        float d = f.dot(&n);
        if (d < 0.0f) {
            m_mue_offset = chk(-d * st->m_inverse_force_mue);
        }
    }
    m_mue_offset = clampf(m_mue_offset, -10.0f, 100.0f);

    // 12: traction and grip.
    float demand = chk(m_nv.length() + st->m_length * m_grip * m_gforce.length());
    if (m_mv.length2() < m_force.length2()) {
        demand = chk(demand * 0.63f);
    }
    float limit = chk((st->m_mue + m_mue_offset) * m_mue_ef_scale);
    float g;
    float grip1_target;
    // Example with the defaults: mue 0.3 and demand 0.6 give k = 0.5 × 0.7 = 0.35, and g =
    // max(0.35, 0.005 × m_mue_scale) = 0.35.
    if (demand > limit) {
        float k = chk(limit / demand * st->m_grip_per);
        m_gforce *= k;
        g = std::fmax(k, chk(st->m_min_grip * m_mue_scale));
        grip1_target = st->m_slip_steer;
    } else {
        m_gforce.zero();
        g = 1.0f;
        grip1_target = st->m_steer;
    }
    {
        nsCarPosture::approachGrip(*this, *st, g);
        // m_grip1 steps by m_grip1_change toward its target without passing it.
        if (grip1_target >= m_grip1) {
            m_grip1 = std::fmin(chk(m_grip1 + st->m_grip1_change), grip1_target);
        } else {
            m_grip1 = std::fmax(chk(m_grip1 - st->m_grip1_change), grip1_target);
        }
    }
    // Only the m_grip share of the shortfall reaches the force.
    m_nv *= m_grip;
    m_force.add(&m_nv);

    // 13: alignment weight.
    float w = 1.0f;
    float kw = 1.0f;
    if (grounded && !jumping) {
        m_engine_over_force = m_mv.length2() <= m_force.length2();
        clVector3 r = flatUnit(-m_posture.list[8], -m_posture.list[10]);
        clVector3 n = flatUnit(m_nv.x, m_nv.z);
        float a = std::fabs(r.dot(&n));
        float u = chk(1.0f - a - st->m_w);
        // With m_w at its default 0, w equals a, the absolute cosine between the rear axis and the
        // shortfall. For example, a = 0.8 gives w = 0.8 and kw = 0.2 × m_kk.
        w = chk((u >= 0.0f ? std::fmin(1.0f - st->m_w, u) : 0.0f) / (st->m_w - 1.0f) + 1.0f);
        kw = chk((1.0f - w) * st->m_kk);
    }

    // 14: yaw from steering.
    clVector3 f_all = plus(m_force, m_tmp_add_force);
    {
        // Example: m_steer 0.5, full grip and a force length of 30 give radius 2, sp 1 and a = 3.
        // arg is then 0.5 × sin 3° ≈ 0.026, so theta ≈ 1.5 degrees.
        float radius = chk(kw * ((1.0f - m_grip) * 1.5f) + 2.0f);
        float sp = chk(f_all.length() / 30.0f);
        float a = std::fabs(6.0f * m_steer);
        if (a > 0.0f && sp > 0.0f) {
            // Kept inside asin's range; only an absurd speed would leave it.
            float arg = clampf(chk(sp / radius * std::sin(degToRad(a))), -1.0f, 1.0f);
            float theta = chk(static_cast<float>(static_cast<double>(std::asin(arg)) * 57.29577951308232));
            // No yaw in flight. While jumping, the yaw is a fixed 3.5 per unit of the quantised
            // steer s.
            float delta = m_fly ? 0.0f : (jumping ? std::fabs(s * -3.5f) : theta);
            m_old_dir = m_dir;
            // m_steer of exactly 0 never reaches here, since a must be positive.
            if (m_steer <= 0.0f) {
                m_dir = chk(m_dir - delta);
                m_dir_ofs = -delta;
            } else {
                m_dir = chk(m_dir + delta);
                m_dir_ofs = delta;
            }
        }
    }

    // 15: jump and fall.
    if (jumping) {
        // The jump decays by 0.3 per step down to 0, and the fall is cleared while rising.
        m_jump.y = std::fmax(chk(m_jump.y - 0.3f), 0.0f);
        m_down.y = 0.0f;
    } else if (grounded || (m_jump_flag && m_jump_pos.y >= m_posture.list[13])) {
        m_jump_flag = false;
    }
    // Upward m_nv adds 8 times its y. A positive result resets to FALL_STEP, so the fall never
    // lifts the car, and it is capped at m_gravity_lim. For example, -44 becomes -45.16 and is
    // then held at -45.
    m_down.y = chk(m_down.y + FALL_STEP);
    if (!m_fly && m_nv.y > 0.0f) {
        m_down.y = chk(m_down.y + 8.0f * m_nv.y);
    }
    if (m_down.y > 0.0f) {
        m_down.y = FALL_STEP;
    }
    if (m_down.y < 0.0f && std::fabs(m_down.y) > m_gravity_lim) {
        m_down.y = -m_gravity_lim;
    }

    // 16: movement.
    m_reflect = chk(m_reflect * 0.00999999f);
    clVector3 d(f_all.x, chk(m_down.y + m_jump.y + (m_reflect + f_all.y)), f_all.z);
    // The two scales give an overall factor of about 0.339 per step.
    d *= 0.03388889f;
    d *= 10.0f;
    m_old_tns = m_tns;
    m_tns.add(&d);
    // These are added without that scale. m_direct_move_vector is zeroed at the end of exec, so it
    // acts for one step only.
    m_tns.add(&m_direct_move_vector);
    m_tns.add(&m_contact.m_move);
    m_gforce = scaled(f_all, st->m_gforce_scale);

    // 17: yaw correction and drift angle.
    if (!m_fly) {
        clVector3 fd = unitOf(f_all);
        m_force.y = 0.0f;
        float w1 = 1.0f - m_grip;
        clVector3 n = scaled(flatUnit(m_nv.x, m_nv.z), m_nv.length());
        clVector3 c = scaled(fd.cross(&n), -1.0f);
        // A dead band of m_g_center applies: with 0.7, x = 1 gives m_ce_c 0.3, and |x| under 0.7
        // gives 0. At x = 0, m_ce_c keeps its last value. With the default m_g_scale of 0, no
        // correction follows.
        float x = chk((c.x + c.y + c.z) * w);
        if (x > 0.0f) {
            m_ce_c = std::fmax(chk(x - st->m_g_center), 0.0f);
        } else if (x < 0.0f) {
            m_ce_c = std::fmin(chk(x + st->m_g_center), 0.0f);
        }
        m_ce_f = clampf(chk(st->m_g_scale * m_ce_c * w1), -st->m_g_limit, st->m_g_limit);
        m_dir = chk(m_dir - m_ce_f);

        clVector3 ff = flatUnit(f_all.x, f_all.z);
        clVector3 fv = flatUnit(m_mv.x, m_mv.z);
        clVector3 c2 = scaled(ff.cross(&fv), -1.0f);
        // alpha is the angle in degrees between the travel direction and the target direction.
        float sn = clampf(chk(c2.x + c2.y + c2.z), -1.0f, 1.0f);
        float alpha = chk(static_cast<float>(static_cast<double>(std::asin(sn)) * 57.29577951308232));
        alpha = clampf(alpha, -st->m_drift_angle_range, st->m_drift_angle_range);
        // Past m_drift_angle, mode nonzero scales by the steering amount plus m_drift_a_offset,
        // and mode 0 uses the keep and steer constants. Otherwise, with the steering centred, the
        // direction recovers by alpha × m_drift_recover.
        if (std::fabs(alpha) > st->m_drift_angle) {
            if (st->m_drift_mode != 0) {
                m_dir = chk(m_dir - alpha * ((std::fabs(s) + st->m_drift_a_offset) * st->m_drift_a_scale));
            } else {
                m_dir = chk(m_dir - (alpha * st->m_drift_k_keep + alpha * 0.5f * st->m_drift_k_steer * (-s)));
            }
        } else if (m_steer == 0.0f) {
            m_dir = chk(m_dir + alpha * st->m_drift_recover);
        }
        f_all.y = 0.0f;
    }

    // 18-19: engine and wheel turns.
    if (hf) {
        // At full brake without the accelerator, brake_b is 0 and the resistance is 4. Without hf
        // the engine meets no resistance and changes 3 times faster.
        m_engine.m_resistance = chk((1.0f - brake_b) * 4.0f);
        m_engine.m_change_scale = 1.0f;
    } else {
        m_engine.m_resistance = 0.0f;
        m_engine.m_change_scale = 3.0f;
    }
    {
        clVector3 ff = flatUnit(f_all.x, f_all.z);
        clVector3 fw = flatUnit(m_posture.list[8], m_posture.list[10]);
        float e = ff.dot(&fw);
        // The factor follows alignment: moving forward (e = 1) gives 1.3, clamped to 1; sideways
        // (e = 0) gives 0.8; backwards (e = -1) gives 0.3, raised to 0.5.
        m_engine.exec(chk(clampf(chk((e + 1.0f) * 0.5f + 0.3f), 0.5f, 1.0f) * 3.6f * f_all.length()));
    }
    m_speed = chk(m_force.length() * 3.6f);
    clVector3 fwd(m_posture.list[8], m_posture.list[9], m_posture.list[10]);
    float sigma = f_all.dot(&fwd) > 0.0f ? 1.0f : -1.0f;
    m_ft_rot = chk(m_ft_rot + f_all.length() / st->m_ft_radius / 30.0f * sigma);
    float p = chk(m_engine.getPower() / st->m_rt_radius * m_speed_per);
    float wr = chk(f_all.length() / st->m_rt_radius);
    // The rear wheels take whichever of engine drive and rolling turn is larger in magnitude, and
    // turn only with hf.
    float inc = std::fabs(wr) <= std::fabs(p) ? p : wr;
    if (hf) {
        m_rt_rot = chk(m_rt_rot + inc / 30.0f);
    }

    // 20: posture, walls and wheels.
    calcPosture();
    m_wallhit = m_wallhit_front = m_wallhit_rea = false;
    m_wall_hit_tire = 0;
    for (int i = 0; i < 4; ++i) {
        m_wall_hit_normal[i].zero();
    }
    chkWallHit();
    execTireAction();
    calcRoll();
    execTireAction2();
    calcPostureTire();
    bool wallhit = m_wallhit;
    chkWallHit();
    m_wallhit = wallhit;

    // 21-25
    if (m_wallhit_front) {
        // Runs only after a front corner hit.
        summariseFrontWall(*this);
    }
    smoothPosture(*this, p0);
    m_draw_posture = m_posture;
    moveJumpPos(*this);
    m_cam_posture = m_posture;
    m_direct_move_vector.zero();
}

// A failed body probe leaves the ground ids and target scales as they were. In flight the ids
// become 0. Otherwise the targets come from the ground-attribute table when it is live and
// enabled, and are 1 when it is not.
void clEnemyCar::execTireAction()
{
    const stEnemyCarStatus* st = m_car_status;
    float up_y = m_posture.list[5];
    m_grip_normal.zero();

    float body_h = 0.0f;
    stVector3 body_n;
    tdGroundAttribute body_attr = 0;
    if (clGroundColl::chkPointHeightDifference(&m_tns, 10.0f, &body_h, &body_n, &body_attr)) {
        if (m_fly) {
            m_grdid = m_left_grdid = m_right_grdid = 0;
        } else {
            const stGrdAttrData* rec = nullptr;
            if (m_effective_ground_attribute_flag && clGrdAttrData::isLive()) {
                rec = clGrdAttrData::getInstance().find(body_attr);
            }
            m_target_spd_scale = rec != nullptr ? rec->m_speed_scale : 1.0f;
            m_target_mue_scale = rec != nullptr ? rec->m_mue_scale : 1.0f;
            m_grdid = m_left_grdid = m_right_grdid = body_attr;
        }
    }

    for (int i = 0; i < 4; ++i) {
        m_grd[i] = true;
        m_posture.calcVector(&m_tire[i], &st->m_tire_pos[i]);
    }
    float kmh = chk(m_force.length() * 3.6f);
    clVector3 up(m_posture.list[4], m_posture.list[5], m_posture.list[6]);
    int grounded = 0;
    float lift = 0.0f;

    for (int i = 0; i < 4; ++i) {
        float mount_y = m_tire[i].y;
        // The probe point lies below the mount, along the up axis, by the suspension length.
        clVector3 p = minus(m_tire[i], scaled(up, m_sus[i]));
        tdGroundAttribute attr = 0;
        float h = 0.0f;
        clVector3 normal(0.0f, 0.0f, 0.0f);
        float new_y = mount_y;
        if (!clGroundColl::chkPointHeightDifference(&p, 20.0f, &h, &normal, &attr)) {
            // No ground: held at the mount point, not counted.
            m_grd[i] = true;
            m_sus_m[i] = 0.0f;
        } else {
            // The bump weight k is 0 up to a speed value of 20 and 1 from 120; for example, 70
            // gives 0.5.
            float k = clampf(chk((kmh - 20.0f) * 0.01f), 0.0f, 1.0f);
            m_cGroundBump[i].Update(attr);
            h = chk(h + k * m_cGroundBump[i].m_fBumpValue2);
            h = chk(h + (i < 2 ? st->m_ft_radius : st->m_rt_radius));
            float d = chk(p.y - h);
            // When upside down, sv runs from 0 to 10. A tyre sunk below -sv relative to the ground
            // adds lift, but it is neither counted as grounded nor added to the grip normal.
            if (up_y < 0.0f) {
                float sv = chk(std::sin(up_y * 1.5707964f) * -10.0f);
                m_sus_l[i] = chk((l_stSusInfo[i / 2].m_length - m_sus_l[i]) * 0.5f);
                new_y = p.y;
                if (d >= sv) {
                    m_grd[i] = false;
                } else {
                    m_grd[i] = true;
                    lift = std::max(lift, chk(sv - d));
                }
            } else if (d >= 0.0f) {
                m_grd[i] = false;
                m_sus_l[i] = chk(m_sus_l[i] + (l_stSusInfo[i / 2].m_length - m_sus_l[i]) * 0.5f);
                m_sus_m[i] = chk(m_sus_m[i] * 0.9f);
                new_y = mount_y;
            } else {
                m_grd[i] = true;
                ++grounded;
                m_grip_normal.add(&normal);
                float e = std::fabs(d);
                // Sinking deeper than m_sus cuts m_sus_l to 10% and adds the depth to m_sus_m. In
                // every case the tyre then sits at h + m_sus.
                if (e > m_sus[i]) {
                    m_sus_l[i] = chk(m_sus_l[i] * 0.100000024f);
                    m_sus_m[i] = chk(m_sus_m[i] + e);
                } else {
                    m_sus_l[i] = chk(m_sus_l[i] + ((m_sus[i] - e) - m_sus_l[i]) * 0.6f);
                    m_sus_m[i] = chk(m_sus_m[i] * 0.9f);
                }
                new_y = chk(m_sus[i] + h);
            }
        }
        m_tire[i].y = new_y;
    }
    // The deepest upside-down lift raises all four tyres, so the body rises level.
    for (int i = 0; i < 4; ++i) {
        m_tire[i].y = chk(m_tire[i].y + lift);
    }
    // With three or four tyres down, 1.1 of the fall returns: a fall of -1.16 becomes -0.06.
    // Reaching 0 or more resets it to FALL_STEP.
    if (grounded > 2) {
        // The computer record has no gravity of its own: its fall step serves.
        m_down.y = chk(m_down.y + 1.1f);
        if (m_down.y >= 0.0f) {
            m_down.y = FALL_STEP;
        }
    }
    // The summed contact normals are normalised; with no contact the posture's up axis serves.
    if (m_grip_normal.length2() > 0.0f) {
        m_grip_normal.normalize();
    } else {
        m_grip_normal = up;
    }
}

// These wrappers pass this car, and where needed the shared suspension table, to nsCarPosture.
void clEnemyCar::calcRoll() { nsCarPosture::calcRoll(*this, l_stSusInfo); }

void clEnemyCar::addRoll(const clVector3* hv) { nsCarPosture::addRoll(*this, hv, 0.01f, 1000.0f); }

void clEnemyCar::execTireAction2() { nsCarPosture::execTireAction2(*this, l_stSusInfo); }

void clEnemyCar::calcPostureTire() { nsCarPosture::calcPostureTire(*this); }

void clEnemyCar::calcPosture() { nsCarPosture::calcPosture(*this); }

void clEnemyCar::chkWallHit()
{
    clVector3 hit;
    clVector3 normal;
    nsCarPosture::stopAtWall(*this);
    // stopAtWall runs once; a negative corner from pushOutOfWall ends the loop early.
    for (int handled = 0; handled < WALL_HIT_MAX; ++handled) {
        const int corner = nsCarPosture::pushOutOfWall(*this, &hit, &normal);
        if (corner < 0) {
            return;
        }
        // Corners 0 and 1 are the front. A hit there turns the direction, posture and force by 1.5
        // × m_steer.
        if (corner < 2) {
            m_wall_hit_normal[corner] = normal;
            float a = chk(1.5f * m_steer);
            m_dir = chk(m_dir + a);
            clMatrix r = rotationAY(a);
            m_posture.mul(&r);
            m_posture.setTrans(&m_tns);
            clVector3 f = m_force;
            r.calcVector(&m_force, &f);
            m_wallhit_front = true;
            // The force is reflected only when no wait is pending, scaling by m_wall_resist and
            // adding the normal. The wait of 15 then limits the following steps to removing the
            // part of the force along the scaled normal.
            if (m_wall_reflect_wait == 0) {
                m_force *= m_wall_resist;
                m_force.add(&normal);
            }
            clVector3 n = scaled(normal, 0.35f);
            subScaled(m_force, n, m_force.dot(&n));
            m_wall_reflect_wait = 15;
            float max_rpm = m_engine.m_engine[m_engine.m_gear].m_max_rpm;
            // Above 2000, rpm drops 1% per hit and never exceeds the current gear's maximum.
            if (m_engine.m_rpm > 2000.0f) {
                m_engine.m_rpm = std::min(chk(m_engine.m_rpm * 0.99f), max_rpm);
            }
        } else {
            // Any other corner sets only the rear flag.
            m_wallhit_rea = true;
        }
        m_wallhit = true;
        // Any hit cancels the contact push.
        m_contact.m_move.zero();
    }
}

void clEnemyCar::setDirection(float hdir) { nsCarPosture::setDirection(*this, hdir); }

void clEnemyCar::rotateDirection(float hdir) { nsCarPosture::rotateDirection(*this, hdir); }

void clEnemyCar::setPosture(clMatrix* hm) { nsCarPosture::setPosture(*this, hm); }

void clEnemyCar::setPostureWithTranslate(clMatrix* hm) { nsCarPosture::setPostureWithTranslate(*this, hm); }
