/*
 * Chooses each frame's steer, accelerator and brake for a computer car. With a course route,
 * updateDrive_ follows the planes the car crosses toward the next pass point, applies the factory
 * stage's speed rule, then lets the evasion and brake radars override; without one, updateControl_
 * steers away from walls found by four ground rays. Decisions are only stored here; the physics
 * step in updateCar2_ uses them.
 */
#include <cmath>
#include <cstdio>

#include "carcore/grdcoll.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object_race.h"
#include "kelmor/race/car_records.h"
#include "kelmor/race/race_service.h"

using namespace nsKelmorGameDef;
using namespace nsCarObjectRace;

namespace {

// Squared length of another car's recorded force, compared with this car's own.
float recordForce2(emPlayerId hid) { return carRecordForce(hid).length2(); }

// One fallback ray: the hit, with its y put at hy, and the wall normal.
struct stRayHit {
    bool hit = false;
    clVector3 point;
    clVector3 normal;
};

stRayHit castSegment(const clVector3& hfrom, const clVector3& hto, float hy)
{
    stRayHit r;
    stVector3 hit, normal;
    // With no hit, hit stays false and the callers ignore point and normal.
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

void clCarEnemyObject::evasionChkWall_(stEvasionChkWall* hout)
{
    nsCarSearch::measureWallX(m_player_id, &m_left_ray, &m_right_ray);
    // Equal rays count as the left being roomier.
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
    const float own_kmh = m_car_logic->m_force.length() * 3.6f;
    for (int i = 0; i < n; ++i) {
        const float kmh = std::sqrt(recordForce2(m_car_search_evasion->getResult(i).player_id)) * 3.6f;
        // Speeds are force lengths times 3.6; one found car slower than the limit is enough to
        // brake fully while this car is above 90 km/h.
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
            // A steer already to the right is kept; against a close wall on the narrower right
            // side only a zero steer changes, to -1, so -0.3 stays.
            if (hwall.dir == 1 && hwall.range <= limit) {
                if (m_steer == 0.0f) {
                    m_steer = -1.0f;
                }
            } else {
                m_steer = 1.0f;
            }
        }
        break;
    case -1:
        // The mirror case for a car on the right side.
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
    // The km/h limit turned into force units: 30 gives about 8.33, squared 69.4.
    const float least = m_evasion_brake_liimit_min * 0.2777778f;
    // With own force 20, a nearest car at 10 (square 100) lies between 69.4 and 400 and makes this
    // car brake; one at 5 does not.
    if (o < m && o > least * least) {
        m_accel = 0.0f;
        m_brake = 1.0f;
    }
}

void clCarEnemyObject::updateControl_()
{
    const clEnemyCar& car = *m_car_logic;
    const float* m = car.m_posture.list;
    const clVector3 f(m[8], m[9], m[10]);
    clVector3 fh(m[8], 0.0f, m[10]);
    fh.normalize();
    clVector3 u(m[0], 0.0f, m[2]);
    u.normalize();
    // The probe point lies 18 units ahead and 15 up; the ray origins sit 4 units to its right (pr)
    // and left (pl) along the flat left axis.
    clVector3 c(car.m_tns.x + 18.0f * f.x, car.m_tns.y + 18.0f * f.y + 15.0f, car.m_tns.z + 18.0f * f.z);
    const clVector3 pr(c.x - 4.0f * u.x, c.y, c.z - 4.0f * u.z);
    const clVector3 pl(c.x + 4.0f * u.x, c.y, c.z + 4.0f * u.z);

    // Forward rays reach 900 units along the flat heading, side rays 70 units outward; hit heights
    // are set to the probe height.
    const stRayHit rf = castSegment(pr, clVector3(pr.x + 900.0f * fh.x, pr.y, pr.z + 900.0f * fh.z), c.y);
    const stRayHit lf = castSegment(pl, clVector3(pl.x + 900.0f * fh.x, pl.y, pl.z + 900.0f * fh.z), c.y);
    const stRayHit rs = castSegment(pr, clVector3(pr.x - 70.0f * u.x, pr.y, pr.z - 70.0f * u.z), c.y);
    const stRayHit ls = castSegment(pl, clVector3(pl.x + 70.0f * u.x, pl.y, pl.z + 70.0f * u.z), c.y);

    m_steer = 0.0f;
    m_accel = 1.0f;
    m_brake = 0.0f;
    // The y part of the cross product of wall normal and forward axis picks the turn away from
    // that wall; zero gives -1.
    auto awayFrom = [&](const clVector3& nv) { return nv.z * f.x - nv.x * f.z >= 0.0f ? -1.0f : 1.0f; };
    auto forward = [&]() {
        if (rf.hit && lf.hit) {
            // With both forward rays hitting, the nearer wall decides, the left one on a tie.
            const bool left_nearer = distance2(lf.point, pl) <= distance2(rf.point, pr);
            return awayFrom(left_nearer ? lf.normal : rf.normal);
        }
        if (rf.hit) return awayFrom(rf.normal);
        if (lf.hit) return awayFrom(lf.normal);
        return 0.0f;
    };
    // Walls on both sides: head for the farther one with 0.6 or -0.6, but go straight if that
    // side's forward ray also hits.
    if (rs.hit && ls.hit) {
        if (distance2(rs.point, pr) >= distance2(ls.point, pl)) {
            m_steer = rf.hit ? 0.0f : 0.6f;
        } else {
            m_steer = lf.hit ? 0.0f : -0.6f;
        }
    } else if (rs.hit) {
        // Only a right wall: steer left by 0.6, unless a wall lies ahead on the left, when the
        // forward rule decides.
        m_steer = lf.hit ? forward() : -0.6f;
    } else if (ls.hit) {
        m_steer = rf.hit ? forward() : 0.6f;
    } else {
        m_steer = forward();
    }
    // 1900 is a speed of about 43.6, roughly 157 km/h; above it any steer cuts the accelerator and
    // brakes.
    if (car.m_force.length2() > 1900.0f && m_steer != 0.0f) {
        m_accel = 0.0f;
        m_brake = 1.0f;
    }
}

namespace {

const char* const l_start_target_plane_name[STAGE_ID_TERMINAL] = {
    "drive_0001_",
    "drive_0030_",
    "drive_0001_",
    "drive_0001_",
};

const clDrive* readyDrive()
{
    if (!clRaceService::isLive() || clRaceService::getInstance().m_drive == nullptr) {
        return nullptr;
    }
    const clDrive& d = clRaceService::getInstance().getDrive();
    return d.m_initialized && d.m_drive_node_list != nullptr ? &d : nullptr;
}

emStageId raceStage() { return clGameIo::isLive() ? clGameIo::getInstance().getStageId() : STAGE_ID_NO; }

nsSystem::nsMath::clVector3f flatCentre(const clDrive::clPlane& hplane)
{
    return nsSystem::nsMath::clVector3f(hplane.m_center.m_x, 0.0f, hplane.m_center.m_z);
}

}  // namespace

void clCarEnemyObject::initDrive_()
{
    const clDrive* drive = readyDrive();
    if (drive == nullptr) {
        return;
    }
    const clVector3& pos = m_car_logic->m_tns;
    m_drive_prev_car_pos = clVector3f(pos.x, pos.y, pos.z);
    const emStageId stage = raceStage();
    // A stage outside the table gives an empty name.
    const char* start = stage >= 0 && stage < STAGE_ID_TERMINAL ? l_start_target_plane_name[stage] : "";
    const int idx = drive->m_drive_node_list->getPlaneIndex(start);
    // Without a start plane the route stays off and updateDrive_ uses the wall rays for the whole
    // race.
    if (drive->getPlane(idx) == nullptr) {
        std::fprintf(stderr, "computer car %d: the route has no start plane \"%s\"; it drives by its wall rays\n",
                     static_cast<int>(m_player_id), start);
        return;
    }
    m_drive_prev_pass_plane_idx = idx;
    m_drive_ready = true;
    const int pattern = drive->getPassPatternIndex(m_player_id, false);
    // The first follower with a pass point for this car's pattern sets target and status and ends
    // the search; followers without one set their flat centre, so if none has a point the last
    // existing follower's centre remains.
    for (int next : drive->getPlane(idx)->m_next_plane_idx_list) {
        const clDrive::clPlane* k = drive->getPlane(next);
        if (k == nullptr) {
            continue;
        }
        const int pp = drive->m_drive_node_list->getPassPointIndex(pattern, next);
        if (pp >= 0) {
            m_drive_next_pass_point = drive->m_drive_node_list->getPassPointPos(pattern, pp);
            drive->m_drive_node_list->getPointStatus(pattern, pp, &m_drive_point_status);
            return;
        }
        m_drive_next_pass_point = flatCentre(*k);
        m_drive_point_status = clPassPoint::defaultStatus();
    }
}

void clCarEnemyObject::crossPlanes_(const clDrive& hdrive, const clVector3f& hpos)
{
    const clDrive::clPlane* current = hdrive.getPlane(m_drive_prev_pass_plane_idx);
    if (current == nullptr) {
        return;
    }
    const clDriveLoadNodeList& nodes = *hdrive.m_drive_node_list;
    const int pattern = hdrive.getPassPatternIndex(m_player_id, false);
    for (int n : current->m_next_plane_idx_list) {
        // Only the first follower crossed by the move from the last position to hpos is taken;
        // with none crossed nothing changes.
        if (n < 0 || !hdrive.checkPassPlane(n, m_drive_prev_car_pos, hpos)) {
            continue;
        }
        m_drive_prev_pass_plane_idx = n;
        // The same search over the new plane's followers, except that side planes without a pass
        // point reset the status but keep the old target.
        for (int k : hdrive.getPlane(n)->m_next_plane_idx_list) {
            const clDrive::clPlane* kp = hdrive.getPlane(k);
            if (kp == nullptr) {
                continue;
            }
            const int pp = nodes.getPassPointIndex(pattern, k);
            if (pp >= 0) {
                m_drive_next_pass_point = nodes.getPassPointPos(pattern, pp);
                nodes.getPointStatus(pattern, pp, &m_drive_point_status);
                break;
            }
            m_drive_point_status = clPassPoint::defaultStatus();
            if (!nodes.isSidePlane(k)) {
                m_drive_next_pass_point = flatCentre(*kp);
            }
        }
        return;
    }
}

void clCarEnemyObject::updateSpeedLimit_(const stPassPointStatus& hstatus)
{
    if (raceStage() != STAGE_ID_FACTORY) {
        return;
    }
    clEnemyCar& car = *m_car_logic;
    // Only horizontal speed counts.
    const float kmh = std::sqrt(car.m_force.x * car.m_force.x + car.m_force.z * car.m_force.z) * 3.6f;
    auto keepBelow = [&](float hhigh) {
        if (kmh > hhigh) {
            m_accel = 0.0f;
            m_brake = 1.0f;
        }
    };
    auto keepAbove = [&](float hlow) {
        // At 20 km/h under a low limit of 30, a push of length 10 becomes 11.39; the push is the
        // temporary force, or the force when that is under 0.01.
        if (!(kmh < hlow)) {
            return;
        }
        m_accel = 1.0f;
        m_brake = 0.0f;
        // 5 km/h more on whichever push the car has.
        clVector3 a = car.m_tmp_add_force;
        if (a.length() < 0.01f) {
            a = car.m_force;
        }
        const float len = a.length();
        if (len > 0.0f) {
            a *= (len + 1.388889f) / len;
            car.m_tmp_add_force = a;
        }
    };
    switch (hstatus.mode) {
    case PPSM_MODE0:
        keepBelow(hstatus.mode0.high_speed_limit);
        break;
    case PPSM_MODE1:
        keepAbove(hstatus.mode1.low_speed_limit);
        break;
    case PPSM_MODE2:
        keepBelow(hstatus.mode2.high_speed_limit);
        // keepAbove runs second, so it wins if both limits fire.
        keepAbove(hstatus.mode2.low_speed_limit);
        break;
    default:
        break;
    }
}

void clCarEnemyObject::updateDrive_()
{
    const clDrive* drive = readyDrive();
    if (drive == nullptr || !m_drive_ready) {
        updateControl_();
        return;
    }
    clEnemyCar& car = *m_car_logic;
    const float* m = car.m_posture.list;
    const clVector3f p(car.m_tns.x, 0.0f, car.m_tns.z);
    clVector3f l(m[0], 0.0f, m[2]);
    l.normalize();

    // Planes are crossed before the stored position moves on, so the test covers the last frame's
    // flat move.
    crossPlanes_(*drive, p);
    m_drive_prev_car_pos = p;

    clVector3f to(m_drive_next_pass_point.m_x - p.m_x, 0.0f, m_drive_next_pass_point.m_z - p.m_z);
    to.normalize();
    // A target to the left gives a positive dot and negative steer: 0.3 gives -0.3, and under 0.02
    // either way gives 0.
    const float steer = steerFromDot_(l.dot(to));
    // The speed rule starts from full accelerator and no brake; the route steer is restored after
    // it.
    m_steer = 0.0f;
    m_accel = 1.0f;
    m_brake = 0.0f;
    updateSpeedLimit_(m_drive_point_status);
    m_steer = steer;

    stEvasionChkWall wall;
    // Wall distances are measured every frame, even airborne, so the ray getters stay current.
    evasionChkWall_(&wall);

    // When m_uFlyCount is above 1 the car goes straight, cuts the accelerator once its up axis
    // tilts past the jump angle, and skips the radars.
    if (car.m_uFlyCount > 1) {
        m_steer = 0.0f;
        if (m[5] < std::cos(m_car_status->m_jump_accel_limit_angle * 0.017453292f)) {
            m_accel = 0.0f;
        }
        return;
    }
    if (car.m_fly) {
        m_accel = 0.0f;
    }
    const clRaceCarBattleManager* battle = clRaceService::getInstance().m_race_car_battle_manager.get();
    // During the start dash the radars leave the route decisions alone.
    if (battle != nullptr && battle->getBattleMode(m_player_id) == BATTLE_MODE_START_DASH) {
        return;
    }
    updateRadarEvasion_(wall);
    updateRadarBrake_();
}
