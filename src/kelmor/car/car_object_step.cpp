/*
 * Runs a car actor's frame and the route-following auto driver. updateCar2_ advances the car logic
 * m_count times, each through clAutoDrive or the player inputs. It then derives the per-frame
 * results in a fixed order: wall sparks, fragile-object hits, display pose, boost blend, display,
 * jump, sound, OBB and wall crash. The car's position before the sub-steps is kept for the fragile
 * sweep. The front-wall flag arms m_wallhit_timer before updateWallCrash_ reads it. clAutoDrive
 * works only while the race service holds an initialised clDrive. It steers toward the target
 * point of the last course plane the car crossed.
 */
#include <algorithm>
#include <cmath>

#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/car/car_data.h"
#include "kelmor/car/car_object.h"
#include "kelmor/car/car_object_race.h"
#include "kelmor/race/race_service.h"
#include "nn/nnmotion.h"

using namespace nsKelmorGameDef;
using namespace nsCarObjectRace;

namespace {




// Null unless the race service is live, holds a drive, and that drive reports itself initialised.
// The auto driver checks this both when built and on every step.
const clDrive* readyDrive()
{
    if (!clRaceService::isLive() || clRaceService::getInstance().m_drive == nullptr) {
        return nullptr;
    }
    const clDrive& d = clRaceService::getInstance().getDrive();
    return d.m_initialized ? &d : nullptr;
}

struct stDispPose {
    float height;
    float mount;
};

// Per-car-id display offsets. height is added to the drawn posture's y, and mount is the reference
// the suspension lengths are subtracted from. Ids not listed get no offset.
stDispPose dispPose(emCarId hid)
{
    switch (hid) {
    case CAR_ID_Q1_A:
    case CAR_ID_Q1_B:
        return {-0.9f, 1.8f};
    case CAR_ID_Q2_A:
        return {-0.4f, 1.0f};
    case CAR_ID_Q2_B:
        return {0.0f, -0.2f};
    case CAR_ID_Q3_A:
        return {-0.6f, 1.0f};
    case CAR_ID_Q3_B:
        return {0.0f, -0.2f};
    default:
        return {0.0f, 0.0f};
    }
}

// Thresholds on the wall-hit angle in updateWallCrash_. The boost spin needs the angle below
// -COS_55, and the road recovery needs it below -COS_35.
const float COS_55 = 0.57357645f;  // cos(0.9599311)
const float COS_35 = 0.81915206f;  // cos(0.61086524)

}  // namespace

// With no ready drive the constructor returns before touching any member beyond the three
// initialised above. m_ready is set only here, so a driver built too early stays inert for its
// whole life.
template <class T>
clAutoDrive<T>::clAutoDrive(T& hcar, emPlayerId hplayer_id, bool hlink_out)
    : m_car_logic(hcar), m_player_id(hplayer_id), m_link_out(hlink_out)
{
    // The route follows the course planes; until they are ready there is no
    // target and the driver does nothing.
    const clDrive* drive = readyDrive();
    if (drive == nullptr) {
        return;
    }
    m_drive_prev_car_pos.set(hcar.m_tns.x, hcar.m_tns.y, hcar.m_tns.z);
    m_drive_prev_pass_plane_idx = drive->getRearPlaneIndex_(m_drive_prev_car_pos);
    // A negative rear-plane index means the car's position lies behind no plane, so no target is
    // searched.
    m_ready = m_drive_prev_pass_plane_idx >= 0;
    if (m_ready) {
        drive->searchTarget(m_drive_prev_pass_plane_idx, drive->getPassPatternIndex(m_player_id, m_link_out), false,
                            &m_drive_next_pass_point);
    }
}

// Returns false, and leaves the car untouched, when the driver is not ready or the drive has gone.
// Otherwise it runs one car step with its own inputs and returns true.
template <class T>
bool clAutoDrive<T>::updateDrive()
{
    if (!m_ready || readyDrive() == nullptr) {
        return false;
    }
    const clDrive& drive = *readyDrive();
    // Both the position and the left axis are flattened to y = 0, so slopes do not tilt the
    // steering test.
    nsSystem::nsMath::clVector3f p(m_car_logic.m_tns.x, 0.0f, m_car_logic.m_tns.z);
    const float* m = m_car_logic.m_posture.list;
    clVector3 left(m[0], 0.0f, m[2]);
    left.normalize();
    // Crossing one of the current plane's followers moves the target on.
    if (const clDrive::clPlane* current = drive.getPlane(m_drive_prev_pass_plane_idx)) {
        for (int j : current->m_next_plane_idx_list) {
            if (j >= 0 && drive.checkPassPlane_(j, p, m_drive_prev_car_pos, nullptr)) {
                m_drive_prev_pass_plane_idx = j;
                drive.searchTarget(j, drive.getPassPatternIndex(m_player_id, m_link_out), true,
                                   &m_drive_next_pass_point);
                break;
            }
        }
    }
    // Stored every call, so the next crossing test covers only this step's movement.
    m_drive_prev_car_pos = p;
    clVector3 to(m_drive_next_pass_point.m_x - p.m_x, 0.0f, m_drive_next_pass_point.m_z - p.m_z);
    to.normalize();
    float d = to.dot(&left);
    // The dot of the target direction with the left axis gives the steering, with a dead zone. For
    // d = 0.01 the steering is 0; for d = 0.5 it is -0.5. The heading is then turned by +0.5 and
    // exec receives -0.05.
    float steering = (d > -0.02f && d < 0.02f) ? 0.0f : -d;
    m_steer = steering;
    m_accel = 0.8f;
    m_brake = 0.0f;
    // The heading is turned directly only on the ground. exec always gets a tenth of the steering,
    // a fixed 0.8 accelerator and no brake.
    if (!m_car_logic.m_fly) {
        m_car_logic.rotateDirection(-steering);
    }
    m_car_logic.exec(0.1f * steering, 0.8f, 0.0f, true);
    return true;
}

template class clAutoDrive<clPlayerCar>;

void clCarObject::updateCar2_()
{
    // Counts frames spent in lock-on states 1 and 2; other states leave the count as it is.
    if (_kLockOnState == 1 || _kLockOnState == 2) {
        ++_nLockOnStateCount;
    }
    // The timer is compared before its increment. Starting from 0, the call that sees 25 clears it
    // and drops the target, which is the 26th call. Only the active machine runs this.
    if (isActiveMachine_() && _nTakeDownLastTarget >= 0) {
        int before = _nTakeDownContinuosTimer++;
        if (before > 24) {
            _nTakeDownContinuosTimer = 0;
            _nTakeDownLastTarget = -1;
        }
    }
    // Taken before the sub-steps, so the fragile sweep spans the whole frame's movement rather
    // than one sub-step.
    const clVector3 prev = m_car_logic->m_tns;
    clGameRule* r = gameRule();
    const bool goal = r != nullptr && r->getRaceStatus(m_player_id) == RACE_STATUS_GOAL;
    // Each sub-step updates the crash state first. Once this player reaches the goal, or an auto
    // driver exists, the driver replaces the inputs. Otherwise boosting forces full accelerator, a
    // set car-hit flag re-applies the hit every sub-step, and exec receives the idle flag
    // inverted.
    for (int i = 0; i < m_count; ++i) {
        m_car_crash->update();
        if (goal || m_auto_drive != nullptr) {
            updateAutoDrive_();
        } else {
            if (m_car_hit_flag) {
                m_car_logic->hit(true);
            }
            m_car_logic->exec(m_steer, isBoostNow_() ? 1.0f : m_accel, m_brake, !m_idle_flag);
        }
    }

    // Sparks and the head LED are for the focus car only. Bit 1 is the left side and bit 2 the
    // right, and both can fire in one frame.
    if (m_focus_flag) {
        if (m_car_logic->m_wall_hit_tire & 1) {
            m_effector.CreateSpark(clOBB::OBB_ID_L);
            clHeadLed::init(LED_SINGLE_RACE_SHOCK, 0);
        }
        if (m_car_logic->m_wall_hit_tire & 2) {
            m_effector.CreateSpark(clOBB::OBB_ID_R);
            clHeadLed::init(LED_SINGLE_RACE_SHOCK, 0);
        }
    }
    // Ghost cars pass through fragile objects. With no game rule every car is checked.
    if (r == nullptr || !r->isGhost(m_player_id)) {
        updateFragile_(prev);
    }
    // Only arms the timer; nothing in this frame path counts it down.
    if (m_car_logic->m_wallhit_front) {
        m_wallhit_timer = 2;
    }
    // The display pose must be set before m_car_disp.update(). The wall crash runs last so it sees
    // this frame's timer and boost state.
    updateDispPose_();
    updateBoostBlend_();
    m_car_disp.update();
    updateJumpAction_();
    if (m_sound) {
        updateSound_();
    }
    m_diff_angle.update();
    updateObb_();
    updateWallCrash_();
}

// The driver is created on first need, with !isActiveMachine_() as its argument. An idle car keeps
// the driver but skips its step.
void clCarObject::updateAutoDrive_()
{
    if (m_auto_drive == nullptr) {
        setAutoDrive_(!isActiveMachine_());
    }
    if (!m_idle_flag) {
        m_auto_drive->updateDrive();
    }
}

// Sweeps the segment from hprev to the current position against fragile objects. It then merges
// every hit of this frame into the game rule, the image effect and the car's slowdown. The hit
// direction and height difference are kept for later reads.
void clCarObject::updateFragile_(const clVector3& hprev)
{
    const clVector3& pos = m_car_logic->m_tns;
    const float eps = 1.1920929e-07f;
    // No movement beyond float epsilon in x and z means no sweep, so a parked car never re-hits
    // the object it stands in.
    if (std::fabs(pos.x - hprev.x) < eps && std::fabs(pos.z - hprev.z) < eps) {
        return;
    }
    if (!clFragileManager::isLive() ||
        !clFragileManager::getInstance().hitCheck(pos, hprev, m_car_logic->m_force, m_player_id, true)) {
        return;
    }
    const clSqRaceConf* conf = raceConf();
    if (conf != nullptr) {
        m_image_effect.hitFragile(conf->m_image_break_add_fragile);
    }
    // Once the previous hit timer has run out, direction and height difference start from zero.
    // Otherwise new hits are averaged into the old values.
    if (m_fragile_hit_timer <= 0.0f) {
        m_fragile_hit_dir = 0;
        m_fragile_hit_diff = 0.0f;
    }
    clGameRule* r = gameRule();
    const bool boosting = isBoostNow_();
    const float gauge = r != nullptr ? r->getBoostPower(m_player_id) : 0.0f;
    bool driver_change = false;
    float slowdown = 1.0f;
    int score = 0;
    float boost = 0.0f;
    const stFragileParams& hits = clFragileManager::getInstance().getHitFragileParam();
    const int n = hits._nNum;
    // Hits are merged as follows: a driver change if any hit asks for one, the smallest slowdown,
    // and the summed score and boost. Boost points accrue only while the gauge is under 1 and not
    // boosting; each hit adds its share truncated after scaling by 100, so 0.035 adds 3.
    for (int i = 0; i < n; ++i) {
        const stFragileParam& h = hits._vParam[static_cast<size_t>(i)];
        if (gauge < 1.0f && !boosting) {
            m_fragile_hit_boost_point += nnTruncateToSint32(h.m_add_boost_per * 100.0f);
        }
        driver_change = driver_change || h.m_is_driver_change;
        slowdown = std::min(slowdown, h.m_slowdown);
        score += h.m_score;
        boost += h.m_add_boost_per;
        if (m_focus_flag && h.m_is_spark) {
            clVector3 force = m_car_logic->m_force;
            m_effector.CreateObjectSpark(&h.m_position, &force);
        }
        clVector3 v = h.m_position;
        v.sub(&pos);
        v.normalize();
        // Bearing of the hit in degrees relative to the heading, with only values above 180
        // wrapped. Each hit halves toward the new bearing: from 0, a hit at 40 gives 20, and then
        // a hit at 60 gives 40.
        float bearing = std::atan2(v.x, v.z) * 57.29578f - m_car_logic->m_dir;
        if (bearing > 180.0f) {
            bearing -= 360.0f;
        }
        m_fragile_hit_dir = static_cast<int>((bearing + static_cast<float>(m_fragile_hit_dir)) * 0.5f);
        m_fragile_hit_diff = (m_fragile_hit_diff + v.y) * 0.5f;
    }
    if (r != nullptr) {
        r->hitFragile(m_player_id, driver_change, boost, score, n);
    }
    // The slowdown is skipped while boosting or while the no-reaction timer still runs. The timer
    // is refreshed on every hit either way, to the configured value or to 0 without a conf.
    if (!boosting && m_fragile_no_reaction_timer <= 0.0f) {
        m_car_logic->effectSlowdown(slowdown);
    }
    m_fragile_no_reaction_timer = conf != nullptr ? conf->m_fragile_no_reaction_timer : 0.0f;
    // A hit timer of 5 divided by frameCount_(), so a frame count of 2 gives 2.5.
    m_fragile_hit_timer = 5.0f / frameCount_();
}

void clCarObject::updateDispPose_()
{
    const stDispPose pose = dispPose(m_car_param.m_car_id);
    clMatrix m = m_car_logic->m_draw_posture;
    m.list[13] += pose.height;
    // The display scales, mirrors and lowers the posture itself.
    m_car_disp.setPostureMatrix_(m, true);
    // Display wheel i takes logic wheel from[i]. For Q2_A (mount 1.0) with a logic length of 0.5,
    // the display value is (1.0 - 0.5) * 0.1 + 0.4 = 0.45.
    static const int from[4] = {3, 1, 0, 2};
    for (int i = 0; i < 4; ++i) {
        m_car_disp.setSuspensiton_(i, (pose.mount - m_car_logic->m_sus[from[i]]) * 0.1f + 0.4f);
    }
    m_car_disp.setTireRotate_(m_car_logic->m_ft_rot, m_car_logic->m_rt_rot);
    m_car_disp.setSteer_(m_car_logic->m_disp_steer);
}

// The blend rises 0.1 a frame while boosting, reaching 1 in 10 frames, and falls 1/30 a frame
// otherwise, reaching 0 in 30. The car status is lerped between the normal and boost tables by the
// blend. The active machine ends its boost when the power is empty.
void clCarObject::updateBoostBlend_()
{
    if (isBoostNow_()) {
        m_boost_per = std::min(1.0f, m_boost_per + 0.1f);
        if (getBoostPower_() <= 0.0f && isActiveMachine_()) {
            endBoost_();
        }
    } else {
        m_boost_per = std::max(0.0f, m_boost_per - 1.0f / 30.0f);
    }
    lepCarStatus_(&nsCarData::CarStatusCarData, &nsCarData::BoostCarStatusCarData, m_boost_per, m_car_status.get());
}

void clCarObject::updateObb_()
{
    const float* m = m_car_logic->m_posture.list;
    const clVector3& p = m_car_logic->m_tns;
    // The box centre sits 6 units up the body's up axis from the car position. The extents 10, 8
    // and 22 lie along posture rows 0, 1 and 2.
    m_obb.setPosition(clVector3f(p.x + 6.0f * m[4], p.y + 6.0f * m[5], p.z + 6.0f * m[6]));
    m_obb.setPostureLeft(clVector3f(m[0], m[1], m[2]));
    m_obb.setPostureUp(clVector3f(m[4], m[5], m[6]));
    m_obb.setPostureAt(clVector3f(m[8], m[9], m[10]));
    m_obb.setLengthLeft(10.0f);
    m_obb.setLengthUp(8.0f);
    m_obb.setLengthAt(22.0f);
    m_obb.update();
}

// Acts only while the wall timer is positive and no crash is already running. A boosting car
// hitting head-on fast and grounded spins out. Any other car that hits head-on enough and is
// grounded is turned back toward the road. Only the active machine loses its boost and plays the
// sounds.
void clCarObject::updateWallCrash_()
{
    if (m_wallhit_timer <= 0 || m_car_crash->getMode() != tdCrash::CRASH_MODE_NOTHING) {
        return;
    }
    clPlayerCar& car = *m_car_logic;
    const float angle = car.m_wall_hit_angle;
    // The speed the step met the wall with: by now the wall has taken the
    // push into it, which leaves a head-on car standing.
    const float speed = car.m_speed;
    const float force = speed / 3.6f;
    const bool grounded = !car.m_fly && !car.m_bTireOnJumpBoard;
    clRaceSound* sound = m_sound ? raceSound() : nullptr;
    if (isBoostNow_()) {
        if (angle < -COS_55 && speed > 100.0f && grounded) {
            if (isActiveMachine_()) {
                endBoost_();
                if (sound != nullptr) {
                    sound->stopBoost(m_se_handle);
                    sound->playVoiceSpin();
                }
            }
            clVector3 road = courseDirection_();
            clVector3 push = car.m_wall_hit_ave_normal;
            // The push is the clamped force divided by 30, between 3.33 and 5. A speed of 450
            // gives a force of 125 and a push of about 4.17.
            push *= std::clamp(force, 100.0f, 150.0f) / 30.0f;
            clVector3 c = push.cross(&road);
            // The spin direction is taken from the sign of the summed cross-product components of
            // push and road.
            float turn = (c.x + c.y + c.z) > 0.0f ? -0.4f : 0.4f;
            m_car_crash->setSpinCrash(road, push, turn, 10);
            return;
        }
    }
    // Also reached by a boosting car that missed the spin thresholds. 35 degrees is the wider
    // cone, with a far lower speed floor of 10.
    if (angle < -COS_35 && speed > 10.0f && grounded) {
        if (isActiveMachine_()) {
            endBoost_();
            if (sound != nullptr) {
                sound->stopBoost(m_se_handle);
            }
        }
        clVector3 road = courseDirection_();
        clVector3 push = car.m_wall_hit_ave_normal;
        // A fixed push of 200/60, about 3.33, regardless of speed.
        push *= 200.0f / 60.0f;
        m_car_crash->setRecoverRoad(road, push);
    }
}
