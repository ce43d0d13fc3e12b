/*
 * Drives the computer car each frame from ground-collision rays and two car radars. updateControl_
 * casts four rays from a point ahead of the car, resets m_steer, m_accel and m_brake, then picks a
 * steer from which rays hit. The radar methods only adjust those three outputs in place, turning
 * away from the nearest car or braking behind a slower one, so they build on the ray result.
 * updateDrive_ runs only the ray pass, and initDrive_ does nothing.
 */
#include <cmath>

#include "carcore/grdcoll.h"
#include "kelmor/car_enemy_object.h"
#include "kelmor/car_object_race.h"
#include "kelmor/race/car_records.h"
#include "kelmor/race/race_service.h"

using namespace nsKelmorGameDef;
using namespace nsCarObjectRace;

namespace {

float recordForce2(emPlayerId hid) { return carRecordForce(hid).length2(); }

// One fallback ray: the hit, with its y put at hy, and the wall normal.
struct stRayHit {
    bool hit = false;
    clVector3 point;
    clVector3 normal;
};

// On a hit the point's y becomes hy, so the distance tests that follow compare only horizontal
// spread. On a miss, hit stays false.
stRayHit castSegment(const clVector3& hfrom, const clVector3& hto, float hy)
{
    stRayHit r;
    stVector3 hit, normal;
    if (clGroundColl::chk2Point(&hfrom, &hto, &hit, &normal)) {
        r.hit = true;
        r.point.init(hit.x, hy, hit.z);
        r.normal.init(normal.x, normal.y, normal.z);
    }
    return r;
}

float distance2(const clVector3& ha, const clVector3& hb)
{
    clVector3 d = ha;
    d.sub(&hb);
    return d.length2();
}

}  // namespace

// Picks the nearer side wall: dir 1 with the right length when the left is at least as long, else
// dir -1 with the left length. For example, left 30 and right 12 give dir 1, range 12.
void clCarEnemyObject::evasionChkWall_(stEvasionChkWall* hout)
{
    nsCarSearch::measureWallX(m_player_id, &m_left_ray, &m_right_ray);
    if (m_left_ray.m_length >= m_right_ray.m_length) {
        hout->dir = 1;
        hout->range = m_right_ray.m_length;
    } else {
        hout->dir = -1;
        hout->range = m_left_ray.m_length;
    }
}

void clCarEnemyObject::updateRadarEvasion_(const stEvasionChkWall& hwall)
{
    const int n = m_car_search_evasion->update();
    if (n == 0) {
        return;
    }
    // Force length times 3.6, the same km/h scale as the other cars' speeds below.
    const float own_kmh = m_car_logic->m_force.length() * 3.6f;
    for (int i = 0; i < n; ++i) {
        const float kmh = std::sqrt(recordForce2(m_car_search_evasion->getResult(i).player_id)) * 3.6f;
        // The first slower car below the minimum, while this car is above 90, forces a full brake,
        // and the remaining results are skipped.
        if (kmh < m_evasion_brake_liimit_min && own_kmh > 90.0f) {
            m_brake = 1.0f;
            break;
        }
    }
    // The radar's side flag is +1 for a car on the side of posture row 0,
    // which is this car's left: the car evades to the other side.
    const float limit = m_evasion_wall_hit_limit_range;
    switch (m_car_search_evasion->getResultShortest().lf) {
    case 1:
        // Away to the right, unless the right is the narrower side and its
        // wall is close.
        if (m_steer <= 0.0f) {
            if (hwall.dir == 1 && hwall.range <= limit) {
                // Only a zero steer changes here. A steer that is already negative stays.
                if (m_steer == 0.0f) {
                    m_steer = -1.0f;
                }
            } else {
                m_steer = 1.0f;
            }
        }
        break;
    // Mirror of case 1: a positive steer is kept, a close left wall turns a zero steer to 1, and
    // otherwise the steer is -1.
    case -1:
        if (m_steer >= 0.0f) {
            if (hwall.dir == -1 && hwall.range <= limit) {
                if (m_steer == 0.0f) {
                    m_steer = 1.0f;
                }
            } else {
                m_steer = -1.0f;
            }
        }
        break;
    default:
        break;
    }
}

void clCarEnemyObject::updateRadarBrake_()
{
    if (m_car_search_brake->update() <= 0) {
        return;
    }
    const float o = recordForce2(m_car_search_brake->getResultShortest().player_id);
    const float m = m_car_logic->m_force.length2();
    // The km/h minimum times 1/3.6, then squared. A minimum of 36 gives 10: another car at 20 with
    // own speed 30 compares 400 < 900 and 400 > 100, so the car brakes.
    const float least = m_evasion_brake_liimit_min * 0.2777778f;
    if (o < m && o > least * least) {
        m_accel = 0.0f;
        m_brake = 1.0f;
    }
}

void clCarEnemyObject::updateControl_()
{
    // Row 2 of the posture is forward and row 0 is this car's left; both are flattened for the
    // horizontal rays.
    const clEnemyCar& car = *m_car_logic;
    const float* m = car.m_posture.list;
    const clVector3 f(m[8], m[9], m[10]);
    clVector3 fh(m[8], 0.0f, m[10]);
    fh.normalize();
    clVector3 u(m[0], 0.0f, m[2]);
    u.normalize();
    clVector3 c(car.m_tns.x + 18.0f * f.x, car.m_tns.y + 18.0f * f.y + 15.0f, car.m_tns.z + 18.0f * f.z);
    const clVector3 pr(c.x - 4.0f * u.x, c.y, c.z - 4.0f * u.z);
    const clVector3 pl(c.x + 4.0f * u.x, c.y, c.z + 4.0f * u.z);

    // The forward rays reach 900 ahead and the side rays 70 outward, all from 18 ahead of and 15
    // above m_tns, 4 to each side.
    const stRayHit rf = castSegment(pr, clVector3(pr.x + 900.0f * fh.x, pr.y, pr.z + 900.0f * fh.z), c.y);
    const stRayHit lf = castSegment(pl, clVector3(pl.x + 900.0f * fh.x, pl.y, pl.z + 900.0f * fh.z), c.y);
    const stRayHit rs = castSegment(pr, clVector3(pr.x - 70.0f * u.x, pr.y, pr.z - 70.0f * u.z), c.y);
    const stRayHit ls = castSegment(pl, clVector3(pl.x + 70.0f * u.x, pl.y, pl.z + 70.0f * u.z), c.y);

    m_steer = 0.0f;
    m_accel = 1.0f;
    m_brake = 0.0f;
    // Sign of the y of cross(nv, f): 0 or more gives -1, else 1.
    auto awayFrom = [&](const clVector3& nv) { return nv.z * f.x - nv.x * f.z >= 0.0f ? -1.0f : 1.0f; };
    auto forward = [&]() {
        if (rf.hit && lf.hit) {
            const bool left_nearer = distance2(lf.point, pl) <= distance2(rf.point, pr);
            return awayFrom(left_nearer ? lf.normal : rf.normal);
        }
        if (rf.hit) return awayFrom(rf.normal);
        if (lf.hit) return awayFrom(lf.normal);
        return 0.0f;
    };
    // With walls on both sides, steer 0.6 toward the farther one, or hold straight when that
    // side's forward ray is blocked.
    if (rs.hit && ls.hit) {
        if (distance2(rs.point, pr) >= distance2(ls.point, pl)) {
            m_steer = rf.hit ? 0.0f : 0.6f;
        } else {
            m_steer = lf.hit ? 0.0f : -0.6f;
        }
    } else if (rs.hit) {
        m_steer = lf.hit ? forward() : -0.6f;
    } else if (ls.hit) {
        m_steer = rf.hit ? forward() : 0.6f;
    } else {
        m_steer = forward();
    }
    // Above a squared speed of 1900, any steer cuts the throttle and brakes fully.
    if (car.m_force.length2() > 1900.0f && m_steer != 0.0f) {
        m_accel = 0.0f;
        m_brake = 1.0f;
    }
}

void clCarEnemyObject::initDrive_() {}

void clCarEnemyObject::updateDrive_() { updateControl_(); }
