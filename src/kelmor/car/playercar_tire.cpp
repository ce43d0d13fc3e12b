// The player truck's wheels, posture and wall contact.
#include <algorithm>
#include <cmath>

#include "carcore/grdcoll.h"
#include "kelmor/car/car_posture.h"
#include "kelmor/car/grd_attr_data.h"
#include "kelmor/car/playercar.h"

using namespace nsCarPosture;

namespace {

// Rows are picked by i / 2, so row 0 is the front pair and row 1 the rear pair.
const stSusInfo l_stSusInfo[2] = {
    {2.5f, 2.5f, 0.3f, 0.3f, 0.6f, 0.3f, 0.0f, 0.0f},
    {2.5f, 2.5f, 0.3f, 0.3f, 0.6f, 0.3f, 0.0f, 0.0f},
};

// Caps the push-out passes in one wall check.
const int WALL_HIT_MAX = 30;

}  // namespace

// Probes the ground under the body and under each wheel. It sets the ground flags, the wheel
// heights, the suspension values, the averaged grip normal, the ground ids and the scale targets.
void clPlayerCar::execTireAction()
{
    const stCarStatus* st = m_car_status;
    // A negative up-y means the body is upside down, which selects the branch below.
    float up_y = m_posture.list[5];
    m_grip_normal.zero();
    m_bTireOnJumpBoard = false;

    float body_h = 0.0f;
    stVector3 body_n;
    tdGroundAttribute body_attr = 0;
    // When the body probe finds nothing, the ground ids and scale targets keep their previous
    // values. In flight the ids are cleared. Without a ground record, both targets are 1.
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
    // Half the wheelbase. With front and rear z of ±1.5 this is 1.5, so the rear must stand 1.5
    // higher than the front.
    float half_base = chk((std::fabs(st->m_tire_pos[0].z) + std::fabs(st->m_tire_pos[2].z)) * 0.5f);
    float rear_rise = chk((m_tire[2].y + m_tire[3].y) * 0.5f - (m_tire[0].y + m_tire[1].y) * 0.5f);
    float kmh = chk(m_force.length() * 3.6f);
    clVector3 up(m_posture.list[4], m_posture.list[5], m_posture.list[6]);
    int grounded = 0;
    float lift = 0.0f;

    for (int i = 0; i < 4; ++i) {
        tdGroundAttribute old_attr = m_attr[i];
        float mount_y = m_tire[i].y;
        clVector3 p = minus(m_tire[i], scaled(up, m_sus[i]));
        tdGroundAttribute attr = 0;
        float h = 0.0f;
        clVector3 normal(0.0f, 0.0f, 0.0f);
        float new_y;
        if (!clGroundColl::chkPointHeightDifference(&p, 20.0f, &h, &normal, &attr)) {
            // No ground under the wheel: it keeps its last ground and is not counted.
            new_y = m_grdY[i];
            m_grd[i] = true;
            m_sus_m[i] = 0.0f;
        } else {
            if (attr & (JUMP1 | JUMPBOARD)) {
                m_bTireOnJumpBoard = true;
            }
            m_grdY[i] = h;
            // The bump fades in from 20 km/h and is full at 120 km/h. At 70 km/h, k = 0.5.
            float k = clampf(chk((kmh - 20.0f) * 0.01f), 0.0f, 1.0f);
            m_cGroundBump[i].Update(attr);
            h = chk(h + k * m_cGroundBump[i].m_fBumpValue2);
            h = chk(h + (i < 2 ? st->m_ft_radius : st->m_rt_radius));
            // d is the probe point against the ground raised by the bump and the wheel radius. A
            // negative d means the wheel is in the ground.
            float d = chk(p.y - h);
            if (up_y < 0.0f) {
                // At up-y = -1 this gives s = 10. The deepest shortfall s - d lifts all four
                // wheels after the loop.
                float s = chk(std::sin(up_y * 1.5707964f) * -10.0f);
                m_sus_l[i] = chk((l_stSusInfo[i / 2].m_length - m_sus_l[i]) * 0.5f);
                new_y = p.y;
                if (d >= s) {
                    m_grd[i] = false;
                } else {
                    m_grd[i] = true;
                    lift = std::max(lift, chk(s - d));
                }
            } else {
                // A rear wheel on a jump ramp at low speed does not hold the car.
                bool ramp_rear = i >= 2 && ((attr | old_attr) & JUMP1) && rear_rise > half_base && kmh < 90.0f;
                if (d >= 0.0f || ramp_rear) {
                    m_grd[i] = false;
                    // A free wheel's suspension eases halfway back to rest length, its m_sus_m
                    // loses 10%, and the wheel hangs at its mount.
                    m_sus_l[i] = chk(m_sus_l[i] + (l_stSusInfo[i / 2].m_length - m_sus_l[i]) * 0.5f);
                    m_sus_m[i] = chk(m_sus_m[i] * 0.9f);
                    new_y = mount_y;
                } else {
                    m_grd[i] = true;
                    ++grounded;
                    m_grip_normal.add(&normal);
                    float e = std::fabs(d);
                    // A compression beyond the travel m_sus cuts the length to 10% and adds the
                    // overflow to m_sus_m. A smaller compression eases the length 60% of the way
                    // toward m_sus - e.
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
        }
        m_tire[i].y = new_y;
        m_attr[i] = attr;
    }

    for (int i = 0; i < 4; ++i) {
        m_tire[i].y = chk(m_tire[i].y + lift);
    }
    if (grounded > 2) {
        // A truck standing on three wheels wears its fall speed away.
        m_down.y = chk(m_down.y + 1.1f);
        if (m_down.y >= 0.0f) {
            m_down.y = st->m_gravity[m_gravity_mode];
        }
    }
    // Averages the normals of the counted wheels. With none counted, the body's up axis is used.
    if (m_grip_normal.length2() > 0.0f) {
        m_grip_normal.normalize();
    } else {
        m_grip_normal = up;
    }
}

void clPlayerCar::calcRoll() { nsCarPosture::calcRoll(*this, l_stSusInfo); }

void clPlayerCar::addRoll(const clVector3* hv) { nsCarPosture::addRoll(*this, hv, 0.005f, 10.0f); }

void clPlayerCar::execTireAction2() { nsCarPosture::execTireAction2(*this, l_stSusInfo); }

void clPlayerCar::calcPostureTire() { nsCarPosture::calcPostureTire(*this); }

void clPlayerCar::calcPosture() { nsCarPosture::calcPosture(*this); }

void clPlayerCar::chkWallHit()
{
    clVector3 hit;
    clVector3 normal;
    nsCarPosture::stopAtWall(*this);
    // pushOutOfWall returns a corner index, or a negative value once nothing overlaps. Corners 0
    // and 1 are the front. A front hit turns the body and the velocity by the same 3.5 × steer and
    // starts a 15-step reflect wait, which exec counts down.
    for (int handled = 0; handled < WALL_HIT_MAX; ++handled) {
        const int corner = nsCarPosture::pushOutOfWall(*this, &hit, &normal);
        if (corner < 0) {
            return;
        }
        if (corner < 2) {
            m_wallhit_front = true;
            m_wall_reflect_wait = 15;
            m_wall_hit_normal[corner] = normal;
            float a = chk(3.5f * m_steer);
            m_dir = chk(m_dir + a);
            clMatrix r = rotationAY(a);
            m_posture.mul(&r);
            m_posture.setTrans(&m_tns);
            clVector3 f = m_force;
            r.calcVector(&m_force, &f);
            // Only the push into the wall goes; the run along it stays.
            clVector3 up(m_posture.list[4], m_posture.list[5], m_posture.list[6]);
            clVector3 n_flat = unitOf(minus(normal, scaled(up, up.dot(&normal))));
            m_force.velocity(&n_flat);
            // Above 3000 rpm, the rpm loses 10% and is kept within the current gear's maximum.
            float max_rpm = m_engine.m_engine[m_engine.m_gear].m_max_rpm;
            if (m_engine.m_rpm > 3000.0f) {
                m_engine.m_rpm = std::min(chk(m_engine.m_rpm * 0.9f), max_rpm);
            }
        } else {
            m_wallhit_rea = true;
        }
        // Stored as the corner plus 1, so 0 means no hit.
        m_wall_hit_tire = corner + 1;
        m_wallhit = true;
        m_contact.m_move.zero();
    }
}

void clPlayerCar::calcSF(clVector3* hret)
{
    if (m_fly || ((m_left_grdid | m_right_grdid) & JUMP1)) {
        hret->zero();
        return;
    }
    // Gives v × ((0, 1, 0) - uy × u), where u is the camera posture's up axis. On level ground
    // this is zero. exec subtracts it, so on a tilt it adds the in-plane part of a downward pull.
    float v = ((m_left_grdid | m_right_grdid) & SLOPE) ? m_car_status->m_slope_velocity : m_car_status->m_velocity;
    float ux = m_cam_posture.list[4];
    float uy = m_cam_posture.list[5];
    float uz = m_cam_posture.list[6];
    hret->init(chk(-v * uy * ux), chk(v - v * uy * uy), chk(-v * uy * uz));
}

void clPlayerCar::setPosture(clMatrix* hm) { nsCarPosture::setPosture(*this, hm); }

void clPlayerCar::setPostureWithTranslate(clMatrix* hm) { nsCarPosture::setPostureWithTranslate(*this, hm); }

void clPlayerCar::setDirection(float hdir) { nsCarPosture::setDirection(*this, hdir); }

void clPlayerCar::rotateDirection(float hdir) { nsCarPosture::rotateDirection(*this, hdir); }

bool clPlayerCar::isSetPosWallHit(clVector3& htns) { return nsCarPosture::isSetPosWallHit(*this, htns); }

void clPlayerCar::calcPostureFit() { nsCarPosture::calcPostureFit(*this); }
