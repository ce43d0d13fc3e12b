// One physics step of a player truck.
#include <cmath>

#include "kelmor/car/car_posture.h"
#include "kelmor/race/game_io.h"
#include "kelmor/car/playercar.h"
#include "kelmor/car/playercar_drift.h"

using namespace nsCarPosture;
using namespace nsKelmorGameDef;

namespace {

// Zero counts as positive. The shaping below still gives 0 for a 0 input, because each formula
// multiplies by r or by its root.
float signOf(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

// The per-model curves apply when no game IO instance exists, when the two-player sub mode is not
// unison, or during the ending. Only unison play outside the ending uses the shared blend.
bool perModelCurve()
{
    if (!clGameIo::isLive()) {
        return true;
    }
    const clGameIo& io = clGameIo::getInstance();
    return io.m_sub_mode_2p != SUBMODE_2P_UNISON_MODE || io.m_ending;
}

// Dead zone, then the steering curve of the car model (or of two players
// steering one car together).
float shapeSteer(float s, emCarId hcar_id)
{
    // Dead zone of 0.1, after which the rest is stretched by 1/0.9 so full lock stays 1. For
    // example, s = 0.55 gives 0.45 × 1.1111 = 0.5.
    float r = std::fabs(s) < 0.1f ? 0.0f : chk(signOf(s) * (std::fabs(s) - 0.1f) * 1.1111112f);
    if (perModelCurve()) {
        if (hcar_id == CAR_ID_Q1_A || hcar_id == CAR_ID_Q1_B) {
            // Average of the signed square and the linear value. r = 0.5 gives 0.5 × (0.25 + 0.5)
            // = 0.375, so it is softer near the centre and still 1 at full lock.
            r = chk(0.5f * (signOf(r) * r * r + r));
        } else if (hcar_id == CAR_ID_Q3_A || hcar_id == CAR_ID_Q3_B) {
            // Average of the signed square root and the linear value. r = 0.25 gives 0.5 × (0.5 +
            // 0.25) = 0.375, so it is quicker near the centre.
            r = chk(0.5f * (signOf(r) * std::sqrt(std::fabs(r)) + r));
        }
    } else {
        // Blend of 0.6 root and 0.4 linear. r = 0.25 gives 0.3 + 0.1 = 0.4.
        r = chk(0.6f * signOf(r) * std::sqrt(std::fabs(r)) + 0.4f * r);
    }
    return r;
}

float approach(float hvalue, float htarget)
{
    if (htarget == hvalue) {
        return hvalue;
    }
    // Fixed step of 1/30 per call, clamped to 0..1, so going from 0 to 1 takes 30 steps.
    return clampf(hvalue + (htarget > hvalue ? 0.033333335f : -0.033333335f), 0.0f, 1.0f);
}

}  // namespace

// The order of the stages matters. Steering and drift run before the scales and grip, the velocity
// is settled before turning and movement, and the wall checks follow the posture. The drift
// functions read fields written earlier in this same step.
void clPlayerCar::exec(float hsteer, float haccel, float hbrake, bool hDriveMode)
{
    const stCarStatus* st = m_car_status;

    // 1-2: inputs; the rear axle standing higher at low speed is a jump board start.
    m_exec_steer = hsteer;
    m_exec_accel = haccel;
    m_exec_brake = hbrake;
    // The m_exec_* fields keep the raw input before this override. The squared speed 69.44445 is
    // 8.333², which is 30 km/h by the 3.6 factor used below. The jump-board flag comes from the
    // previous step's wheel pass. Wheels 0 and 1 are the front pair and 2 and 3 the rear pair.
    // With front and rear z of ±1.5, the rear must stand 0.03 higher.
    if (m_force.length2() < 69.44445f && m_bTireOnJumpBoard) {
        float rise = chk((m_tire[2].y + m_tire[3].y) / 2.0f - (m_tire[0].y + m_tire[1].y) / 2.0f);
        if (rise > chk(0.01f * (std::fabs(st->m_tire_pos[0].z) + std::fabs(st->m_tire_pos[2].z)))) {
            haccel = 1.0f;
            hbrake = 0.0f;
        }
    }
    const clMatrix p0(m_posture);
    // The steering sign is flipped except in reverse.
    float s = m_reverse ? hsteer : -hsteer;

    // 5-6: pedals.
    float a = 0.0f;
    // Half pedal or more gives full power, and below that the curve is sqrt(2x). For example,
    // 0.125 gives 0.5.
    if (haccel >= 0.5f) {
        a = 1.0f;
    } else if (haccel > 0.0f) {
        a = chk(std::sqrt(2.0f * haccel));
    }
    float b = hbrake;
    // 13.888889 × 3.6 is 50 km/h. Under that speed with strong throttle, a negative brake is
    // dropped, and a brake over 0.1 is held at 0.1 while throttle loses 10%. Otherwise braking
    // scales throttle by 1 - b, floored at 0.4, so b = 0.8 keeps 0.4 of a.
    if (a > 0.5f && m_force.length() < 13.888889f && b < 0.0f) {
        b = 0.0f;
    } else if (a > 0.5f && m_force.length() < 13.888889f && b > 0.1f) {
        b = 0.1f;
        a = chk(0.9f * a);
    } else if (b > 0.0f) {
        a = chk(a * clampf(1.0f - b, 0.4f, 1.0f));
    }

    // These values are saved before drift and turning change them. The skid flag is cleared so
    // that any later stage can set it.
    m_old_dir = m_dir;
    m_old_force = m_force;
    m_skid_flag = false;

    // 8-11: steering, with lag on ice and oil.
    float shaped = shapeSteer(s, m_car_id);
    // On ice or oil the slip rises by 1/60 each step up to 0.5, and the steering follows the
    // shaped input by that fraction, so it lags. Elsewhere the slip falls at half that rate toward
    // 0.1 and the steering is immediate. Going from 0.1 to 0.5 takes 24 steps.
    if (m_grdid & (ICE1 | OIL)) {
        m_fGroundSlip = clampf(chk(m_fGroundSlip + 0.016666668f), 0.1f, 0.5f);
        m_steer = chk(m_steer + (shaped - m_steer) * m_fGroundSlip);
    } else {
        m_fGroundSlip = clampf(chk(m_fGroundSlip - 0.008333334f), 0.1f, 0.5f);
        m_steer = shaped;
    }
    m_disp_steer = chk(m_disp_steer + (shaped - m_disp_steer) * 0.4f);
    float v_kmh = chk(m_force.length() * 3.6f);

    // Gets the already shaped pedals and steering, and sets m_fDriftActionParam, which the rest of
    // the step reads.
    nsPlayerCarDrift::execDriftMode(*this, v_kmh, a, b, shaped);

    // 14-17: ground scales.
    if (!m_fly && m_fDriftActionParam != 0.0f) {
        m_skid_flag = true;
        // The cut applies to the target that the previous wheel pass set from the ground record.
        m_target_spd_scale = chk(m_target_spd_scale * (1.0f - m_fDriftMode_SpeedScale * m_fDriftActionParam));
    }
    m_spd_scale = approach(m_spd_scale, m_target_spd_scale);
    m_mue_scale = approach(m_mue_scale, m_target_mue_scale);
    m_contact.m_move *= m_contact.m_resist;
    if (m_wall_reflect_wait > 0) {
        --m_wall_reflect_wait;
    }

    // 18: flight follows the previous step's wheel pass.
    int off = 0;
    // Counts the wheels that the previous step's wheel pass left off the ground. m_landing_effect
    // is true only on the first grounded step after a flight.
    for (int i = 0; i < 4; ++i) {
        off += m_grd[i] ? 0 : 1;
    }
    if (off == 4) {
        m_fly = true;
    } else {
        m_landing_effect = m_fly;
        m_fly = false;
    }
    m_nvforce *= 0.0025f;

    // 20: velocity decay.
    clVector3 fwd(m_posture.list[8], m_posture.list[9], m_posture.list[10]);
    bool driving = off < 4 && m_jump.y <= 0.0f;
    float p = m_fDriftActionParam;
    // In the air, only air resistance is taken off. On the ground with no jump climb, k is 1
    // moving forward, 0.5 sideways and 0 backward. The decay blends the forward resistance with
    // the side resistance, and g lifts the side factor toward 1. With m_side_force_resist at 0.9,
    // g = 0 keeps 0.9 and g = 1 keeps all.
    if (off == 4) {
        subScaled(m_force, m_force, st->m_mair_resistance);
    } else if (m_jump.y <= 0.0f) {
        clVector3 uf = unitOf(m_force);
        clVector3 ufwd = unitOf(fwd);
        float k = chk((uf.dot(&ufwd) + 1.0f) / 2.0f);
        float g = clampf(chk(m_fGroundSlipResistPer * m_fGroundSlip + p), 0.0f, 1.0f);
        m_force *= chk(k * st->m_force_resist + (1.0f - k) * (1.0f - (1.0f - st->m_side_force_resist) * (1.0f - g)));
        clVector3 sf;
        calcSF(&sf);
        // The calcSF pull is weakened by the drift and spread over 1/60 per step.
        sf *= chk(1.0f - p);
        sf *= 0.016666668f;
        m_force.sub(&sf);
    }

    // 21-25: engine and the target velocity.
    m_engine.setAccelRate(a);
    // A brake of zero or less counts as no brake.
    float brake_k = b > 0.0f ? 1.0f - b : 1.0f;
    m_v.init(0.0f, 0.0f, 1.0f);
    clMatrix m(m_posture);
    m.rotateAY(degToRad(chk(m_steer * st->m_steer_per)));
    // The translation is cleared so that calcVector turns the forward unit without moving it.
    m.setTrans(0.0f, 0.0f, 0.0f);
    clVector3 v0 = m_v;
    m.calcVector(&m_v, &v0);
    m_mv = m_v;
    // When driving, the wanted velocity takes the engine power, and the brake removes 2% of (1 -
    // brake_k) of the velocity, so b = 1 removes 2% each step. Otherwise the steered direction
    // keeps the current speed.
    if (driving) {
        m_mv *= m_engine.getPower();
        m_mv.velocity(&m_grip_normal);
        clVector3 brake = scaled(m_force, chk(1.0f - brake_k));
        brake *= 0.02f;
        m_force.sub(&brake);
    } else {
        m_mv.velocity(&m_grip_normal);
        m_mv *= m_force.length();
    }
    if (!hDriveMode || m_fly) {
        m_mv.zero();
    }
    // m_nv is the wanted change: the scaled target minus the current velocity.
    m_nv = minus(scaled(m_mv, m_spd_scale), m_force);

    // 26: traction offset.
    if (off == 4) {
        m_mue_offset = 0.0f;
    } else {
        if (m_jump.y <= 0.0f) {
            addRoll(&m_nv);
        }
        m_mue_offset = 0.0f;
        // When the current velocity and the wanted change point apart on the ground plane (d < 0),
        // traction is raised. A full reversal, d = -1, adds the whole m_inverse_force_mue.
        if (m_jump.y <= 0.0f) {
            clVector3 ff = flatUnit(m_force.x, m_force.z);
            clVector3 fn = flatUnit(m_nv.x, m_nv.z);
            float d = ff.dot(&fn);
            if (d < 0.0f) {
                m_mue_offset = chk(-d * st->m_inverse_force_mue);
            }
        }
    }
    m_mue_offset = clampf(m_mue_offset, -10.0f, 100.0f);

    // 27-30: traction and grip.
    float demand = chk(m_nv.length() + st->m_length * m_grip * m_gforce.length());
    if (m_force.length2() > m_mv.length2()) {
        demand = chk(demand * 0.63f);
    }
    float limit = chk((st->m_mue + m_mue_offset) * m_mue_ef_scale);
    float t;
    if (demand > limit) {
        float r = chk(limit / demand);
        if (!(r > st->m_skid_limit)) {
            m_skid_flag = true;
        }
        r = chk(r * st->m_grip_per);
        m_gforce *= r;
        t = std::fmax(r, chk(st->m_min_grip * m_mue_scale));
    } else {
        m_gforce.zero();
        t = 1.0f;
    }
    {
        nsCarPosture::approachGrip(*this, *st, t);
    }

    // 31-32: the velocity takes the grip's share of the wanted change.
    if (!m_fly) {
        // f is the share of the change that sets the new speed. Full grip gives 1. With grip 0.5,
        // a = 1 and p = 0.5, f = 0.5 × (-0.5) + 1 = 0.75. Grip 0 with no drift is held at 1e-6.
        // The direction uses the grip share, weakened by 0.4 × p.
        float f = clampf(chk((1.0f - m_grip) * (a * p - 1.0f) + 1.0f), 0.000001f, 1.0f);
        float q = plus(scaled(m_nv, f), m_force).length();
        q = nsPlayerCarDrift::limitSpeed(*this, q);
        clVector3 u = unitOf(plus(scaled(scaled(m_nv, m_grip), chk(1.0f - 0.4f * p)), m_force));
        m_force = scaled(u, q);
    }
    // The grip share kept in m_nv feeds the turn and the yaw correction below.
    m_nv *= m_grip;

    // 33: turning; the radius grows with speed and with lost grip.
    float w = 1.0f;
    if (driving) {
        m_engine_over_force = m_force.length2() >= m_mv.length2();
        clVector3 back = flatUnit(-fwd.x, -fwd.z);
        clVector3 fn = flatUnit(m_nv.x, m_nv.z);
        float x = std::fabs(back.dot(&fn));
        // x is how closely the change lines up with the body's back axis. w is 1 when tt < 0 and
        // falls to 0 as tt reaches 1 - m_w. With m_w at 0.2, a change square to the body gives tt
        // = 0.8 and w = 0.
        float tt = chk(1.0f - x - st->m_w);
        w = tt < 0.0f ? 1.0f : chk(1.0f - std::fmin(1.0f - st->m_w, tt) / (1.0f - st->m_w));
        // The radius gains up to 1 with speed (80 km/h gives +1) and gains more with lost grip and
        // low w. The clamp keeps asin defined, and 57.2957… converts radians to degrees.
        float radius = chk(1.0f + clampf(chk(0.0125f * m_speed), 0.0f, 1.0f) +
                           (1.0f - m_grip) * st->m_kk * (1.0f - w) * 1.5f);
        float theta = degToRad(std::fabs(3.0f * m_steer));
        clVector3 e = scaled(m_force, 0.016666668f);
        float sin_theta = chk(std::sin(theta));
        if (theta > 0.0f && e.length2() > 0.0f && std::fabs(sin_theta) > 0.0f) {
            float arg = clampf(chk(sin_theta * e.length() / radius), -1.0f, 1.0f);
            float tau = chk(static_cast<float>(static_cast<double>(std::asin(arg)) * 57.29577951308232));
            m_old_dir = m_dir;
            nsPlayerCarDrift::turn(*this, tau);
        }
    }

    // 35-36: jump climb and fall speed.
    if (m_jump.y > 0.0f) {
        // The jump climb falls by 0.98 each step to zero, with the fall speed held at 0 during the
        // climb. The jump flag clears on landing, or in flight once m_jump_pos.y reaches the
        // posture's list[13].
        m_jump.y = std::fmax(chk(m_jump.y - 0.98f), 0.0f);
        m_down.y = 0.0f;
    } else if (off < 4) {
        m_jump_flag = false;
    } else if (m_jump_flag && m_jump_pos.y >= m_posture.list[13]) {
        m_jump_flag = false;
    }
    float gravity = st->m_gravity[m_gravity_mode];
    // Fall speed adds gravity and is damped by air resistance. A grounded upward change adds 8 ×
    // m_nv.y, a positive result snaps to gravity, and a downward value beyond m_gravity_lim is
    // capped.
    m_down.y = chk(m_down.y + gravity);
    m_down.y = chk(m_down.y - m_down.y * st->m_air_resistance);
    if (!m_fly && m_nv.y > 0.0f) {
        m_down.y = chk(m_down.y + 8.0f * m_nv.y);
    }
    if (m_down.y > 0.0f) {
        m_down.y = gravity;
    }
    if (m_down.y < 0.0f && std::fabs(m_down.y) > m_gravity_lim) {
        m_down.y = -m_gravity_lim;
    }

    // 37-38: movement.
    m_old_tns = m_tns;
    // The vertical motion adds the jump, reflect and fall terms. The direct move is zeroed at the
    // end of the step, so each one applies once.
    clVector3 move(m_force.x, chk(m_jump.y + m_reflect + m_force.y + m_down.y), m_force.z);
    move *= 0.016805556f;
    move *= 10.0f;
    move *= m_speed_per;
    m_tns.add(&move);
    m_tns.add(&m_direct_move_vector);
    m_tns.add(&m_contact.m_move);
    // This is the g-force term that the next step's demand adds.
    m_gforce = scaled(m_force, st->m_gforce_scale);

    // 39: yaw correction toward the velocity, then the slip-angle correction.
    if (!m_fly) {
        clVector3 af = flatUnit(m_force.x, m_force.z);
        clVector3 c = scaled(flatUnit(m_nv.x, m_nv.z), m_nv.length());
        // sigma is the 2D cross product of the velocity direction and the change, scaled by w. The
        // dead band m_g_center is removed from it. When sigma is exactly 0, m_ce_c keeps its
        // previous value. The correction grows with lost grip and is held to ±m_g_limit.
        float sigma = chk((af.x * c.z - af.z * c.x) * w);
        if (sigma > 0.0f) {
            m_ce_c = std::fmax(chk(sigma - st->m_g_center), 0.0f);
        } else if (sigma < 0.0f) {
            m_ce_c = std::fmin(chk(sigma + st->m_g_center), 0.0f);
        }
        m_ce_f = clampf(chk(st->m_g_scale * m_ce_c * (1.0f - m_grip)), -st->m_g_limit, st->m_g_limit);
        m_dir = chk(m_dir - m_ce_f);
        nsPlayerCarDrift::correctAngle(*this, shaped);
    }

    // 40-43: engine and wheel turns.
    if (hDriveMode) {
        // Full brake at full grip gives a resistance of 4. Outside drive mode the engine runs free
        // with a change scale of 3.
        m_engine.setResistance(chk((1.0f - brake_k) * m_grip * 4.0f));
        m_engine.setChangeScale(1.0f);
    } else {
        m_engine.setResistance(0.0f);
        m_engine.setChangeScale(3.0f);
    }
    {
        clVector3 ff = flatUnit(m_force.x, m_force.z);
        clVector3 fw = flatUnit(fwd.x, fwd.z);
        // The engine reads half speed when moving backward and full speed when k is 0.7 or more.
        float k = chk((ff.dot(&fw) + 1.0f) / 2.0f);
        m_engine.exec(chk(m_force.length() * clampf(k + 0.3f, 0.5f, 1.0f) * 3.6f));
    }
    m_speed = chk(m_force.length() * 3.6f);
    float dir_sign = fwd.dot(&m_force) > 0.0f ? 1.0f : -1.0f;
    // The front wheels roll by distance over radius per 1/60 step, signed by the forward
    // direction. The rear wheels take whichever of the engine rate and the ground rate is larger
    // in size, but only in drive mode.
    m_ft_rot = chk(m_ft_rot + m_force.length() / st->m_ft_radius * 0.016666668f * dir_sign);
    float power_rate = chk(m_engine.getPower() * m_speed_per / st->m_rt_radius);
    float ground_rate = chk(m_force.length() / st->m_rt_radius);
    float rear_rate = std::fabs(ground_rate) <= std::fabs(power_rate) ? power_rate : ground_rate;
    if (hDriveMode) {
        m_rt_rot = chk(m_rt_rot + rear_rate * 0.016666668f);
    }

    // 44-50: posture, walls and wheels.
    calcPosture();
    for (int i = 0; i < 4; ++i) {
        m_wall_hit_normal[i].zero();
    }
    m_wallhit = false;
    m_wallhit_front = false;
    m_wallhit_rea = false;
    m_wall_hit_tire = 0;
    chkWallHit();
    execTireAction();
    calcRoll();
    execTireAction2();
    calcPostureTire();
    // The second check runs after the wheel passes. Its m_wallhit is dropped in favour of the
    // first check's value, while its other flags, normals and force changes stay.
    bool wallhit = m_wallhit;
    m_wallhit = false;
    chkWallHit();
    m_wallhit = wallhit;

    // 51-55: smoothing, wall summary, drawing and camera postures.
    smoothPosture(*this, p0);
    if (m_wallhit_front) {
        summariseFrontWall(*this);
    }
    // Only the drawn posture gets the drift turn. The camera posture stays plain, and calcSF reads
    // it in the next step.
    m_draw_posture = m_posture;
    nsPlayerCarDrift::motionAngle(*this);
    moveJumpPos(*this);
    m_cam_posture = m_posture;
    m_direct_move_vector.zero();
}
