/*
 * Runs the player car's special jump each frame and books the landing that follows.
 * updateJumpAction_ tracks a point ahead of the car over two frames and starts a jump when that
 * point crosses a jump panel above the speed threshold. While airborne it tilts the car from the
 * steer, accel and brake inputs, and it ends the jump on landing or on a wall hit. It also moves
 * m_jump_frame, which getCamera_ reads for the camera and alpha blend. Outside a jump,
 * updateRoadStatus_ maps each side's ground id to a road status through the mask table.
 * bookLanding_ turns the landing judge's verdict into a status, a jump count and boost.
 */
#include <algorithm>
#include <cmath>

#include "kelmor/car/car_object.h"
#include "kelmor/car/car_object_race.h"
#include "kelmor/race/race_service.h"

using namespace nsKelmorGameDef;
using namespace nsCarObjectRace;

namespace {

// Indexed by modelIndex_() and divided by 30 when used, so model 1 waits 5/30, about 0.167.
const float jumpWaitArray[3] = {4.0f, 5.0f, 6.0f};
// Per-model factor that scales both the tilt rates and the tilt limits.
const float jumpActionAdjustArray[3] = {0.5f, 0.55f, 0.6f};
const float COS_44 = 0.71934f;  // cos(0.7679449)

struct stGrdToKsrs {
    unsigned int mask;
    emKelmorSheetRoadStatus status;
};

// roadStatus returns the first entry that shares any bit with the attribute, so earlier entries
// win when several bits are set. A multi-bit mask matches any one of its bits.
const stGrdToKsrs l_grdcol_to_ksrs[18] = {
    {0x1, KSRS_DART1},         {0x2, KSRS_DART2},          {0x4, KSRS_MUD1},
    {0x8, KSRS_WIRENETTING1},  {0x10, KSRS_GRASS1},        {0x20, KSRS_PUDDLE1},
    {0x40, KSRS_RIVER1},       {0x80, KSRS_WOOD1},         {0x100, KSRS_SNOW1},
    {0x200, KSRS_SNOWPOWDER1}, {0x400, KSRS_HEAVYSNOW1},   {0x300800, KSRS_ICE1},
    {0x1000, KSRS_ASPHALT1},   {0x2000, KSRS_IRONPLATE1},  {0x4000, KSRS_RUBBLE1},
    {0x20000, KSRS_ROCK},      {0x40000, KSRS_STONE_FLOOR}, {0x80000, KSRS_SOIL},
};

emKelmorSheetRoadStatus roadStatus(unsigned int hattr)
{
    for (const stGrdToKsrs& r : l_grdcol_to_ksrs) {
        if ((r.mask & hattr) != 0) {
            return r.status;
        }
    }
    return KSRS_DEFAULT;
}

const clSqRaceConf& confOrDefaults()
{
    // Default-constructed once and returned when no race service or race configuration exists.
    static const clSqRaceConf none;
    return clRaceService::isLive() && clRaceService::getInstance().m_race_conf != nullptr
               ? *clRaceService::getInstance().m_race_conf
               : none;
}

// The rotation by hangle about the unit axis, as the quaternion
// (axis sin h, cos h) builds it.
clMatrix axisRotation(float hx, float hy, float hz, float hangle)
{
    // A unit quaternion of the form (axis sin h, cos h) turns by twice hangle, provided the axis
    // has unit length.
    clQuaternion q;
    float s = std::sin(hangle);
    q.x = hx * s;
    q.y = hy * s;
    q.z = hz * s;
    q.w = std::cos(hangle);
    clMatrix m;
    m.identity();
    q.getMatrix3(&m);
    return m;
}

}  // namespace

void clCarObject::updateJumpAction_()
{
    clPlayerCar& car = *m_car_logic;
    const clSqRaceConf& conf = confOrDefaults();
    // One frame step; the wait time counts down by it and never goes below 0.
    const float step = 1.0f / frameCount_();
    m_jump_action_wait_time = std::max(0.0f, m_jump_action_wait_time - step);

    const float* pm = car.m_posture.list;
    // Tracks a point 13 units ahead along the forward row, so the panel test looks at the nose of
    // the car.
    clVector3 front(car.m_tns.x + 13.0f * pm[8], car.m_tns.y + 13.0f * pm[9], car.m_tns.z + 13.0f * pm[10]);
    m_pos[m_pos_index] = front;
    // The two slots alternate: after the write and the index flip, prev holds the point written in
    // the previous frame.
    m_pos_index ^= 1;
    const clVector3& prev = m_pos[m_pos_index];

    bool started = false;
    if (!m_jump_action_flag && clRaceService::isLive() &&
        clRaceService::getInstance().m_jump_action_area_manager != nullptr) {
        const clJumpActionAreaManager& area = clRaceService::getInstance().getJumpActionAreaManager();
        stVector3 hit, normal;
        float distance = 0.0f;
        if (area.chkCarFrontPoint(front, prev, hit, normal, &distance)) {
            // A jump starts only above a speed of 100 on the force-length-times-3.6 scale, only
            // with no crash, and only on a crossing that isJumpStart accepts.
            const float speed = car.m_force.length() * 3.6f;
            if (clJumpActionAreaManager::isJumpStart(normal, front, prev) &&
                m_car_crash->getMode() == tdCrash::CRASH_MODE_NOTHING && speed > 100.0f) {
                started = true;
                m_jump_action_flag = true;
                // While this wait runs, accel is ignored for the pitch control further down.
                m_jump_action_wait_time = jumpWaitArray[modelIndex_()] / 30.0f;
                m_car_landing_judge->start(clVector3(&normal), distance);
                car.setGravityForce(0.0f);
                car.setGravityMode(1);
                clVector3 up(pm[4], pm[5], pm[6]);
                float into = car.m_force.dot(&up);
                // Only velocity into the car's floor is removed; for example, into = -3 adds 3 *
                // up back, so the car leaves the panel without sinking.
                if (into < 0.0f) {
                    clVector3 f = car.m_force;
                    clVector3 u = up;
                    u *= into;
                    f.sub(&u);
                    car.setForce(&f);
                }
                m_rs_left_status = m_rs_right_status = KSRS_JUMP;
                m_rs_left_fly = m_rs_right_fly = false;
                m_jump_posture = car.m_draw_posture;
                // Halving element 9 flattens the pitch of the jump camera posture before it is
                // renormalised.
                m_jump_posture.list[9] *= 0.5f;
                m_jump_posture.normalizeYZ();
            }
            // Every crossing kicks the car along the panel and its motion.
            clVector3 kick = car.m_force;
            kick.normalize();
            kick.add(&normal);
            // The kick is the unit motion direction plus the panel normal, times 10.
            kick *= 10.0f;
            car.addForce(&kick);
        }
    }

    if (m_jump_action_flag) {
        int off = 0;
        // off counts the wheels that are not grounded; when all four are off, limited landing is
        // switched on once.
        for (bool g : car.m_grd) off += g ? 0 : 1;
        if (off == 4 && !car.m_limited_landing) {
            car.setLimitedLanding(true);
        }
        // Landing ends the jump once at most one wheel is off the ground and the car is off the
        // jump board, but never in the frame the jump started.
        if (!started && off <= 1 && !car.m_bTireOnJumpBoard) {
            m_jump_action_flag = false;
            m_landing_timer = 2;
            m_image_effect.landing(conf.m_image_dirty_add_landing);
            m_car_landing_judge->end();
            car.setGravityMode(0);
            if (isActiveMachine_()) {
                _bLocalPlayerLanding = true;
            }
        }
    } else {
        // Road status is refreshed only outside a jump; during one it stays KSRS_JUMP, as set at
        // the start.
        updateRoadStatus_();
    }

    float up_rate = m_nCameraMode == 0 ? conf.m_jump_camera_up_interpolateBird : conf.m_jump_camera_up_interpolateCockpit;
    float down_rate =
        m_nCameraMode == 0 ? conf.m_jump_camera_down_interpolateBird : conf.m_jump_camera_down_interpolateCockpit;
    // Adds the up rate while jumping and the down rate otherwise, per camera mode, and keeps the
    // result within 0..1.
    m_jump_frame = std::clamp(m_jump_frame + (m_jump_action_flag ? up_rate : down_rate), 0.0f, 1.0f);

    if (m_jump_action_flag && car.m_fly) {
        const float k = jumpActionAdjustArray[modelIndex_()];
        // Dead zone on steering: up to 0.2 gives 0, 0.6 gives 0.5 and 1.0 gives 1.0, with the sign
        // restored afterwards.
        float s = std::max(std::fabs(m_steer) - 0.2f, 0.0f) * 1.25f;
        if (m_steer < 0.0f) s = -s;
        float zmax = k * conf.m_jump_action_rotz_max;
        float z = std::clamp(k * conf.m_jump_action_rotz_scale * s, -zmax, zmax);
        // With auto mode, an accel of 0.1 or less has the auto brake subtracted; without it, the
        // brake input is always subtracted.
        float a = m_jump_action_wait_time > 0.0f ? 0.0f : m_accel;
        if (conf.m_jump_action_auto) {
            if (a <= 0.1f) a -= conf.m_jump_action_auto_brake;
        } else {
            a -= m_brake;
        }
        float xmax = k * conf.m_jump_action_rotx_max;
        float x = std::clamp(a * k * conf.m_jump_action_rotx_scale, -xmax, xmax);

        clMatrix m = car.m_posture;
        // Pitches about the left row by -x first, then rolls about the resulting forward row by z.
        clMatrix q = axisRotation(m.list[0], m.list[1], m.list[2], -x);
        m.mul(&q);
        q = axisRotation(m.list[8], m.list[9], m.list[10], z);
        m.mul(&q);
        // A tilt that would lean the car past 44 degrees is dropped.
        if (m.list[5] > COS_44) {
            car.setPosture(&m);
        }

        const float* p = car.m_posture.list;
        clVector3 up(p[4], p[5], p[6]);
        clVector3 fwd(p[8], p[9], p[10]);
        // v is half of m_down minus the velocity, with its part along up removed. It is scaled by
        // f * 0.025 * len, where f grows as the travel direction leaves the forward row and is
        // capped at 0.5. A car pointing along its travel gets f = 0 and no correction.
        clVector3 half_down = car.m_down;
        half_down *= 0.5f;
        clVector3 v = half_down;
        v.sub(&car.m_force);
        float along = v.dot(&up);
        clVector3 u = up;
        u *= along;
        v.sub(&u);
        float len = v.normalize();
        clVector3 w = car.m_force;
        w.add(&half_down);
        w.normalize();
        float f = std::clamp(1.0f - w.dot(&fwd), 0.0f, 0.5f);
        v *= f * 0.025f * len;
        car.addForce(&v);
    }

    // The jump posture keeps its orientation from the jump start but follows the car's position
    // every frame.
    m_jump_posture.setTrans(&car.m_tns);

    // A wall hit during a jump aborts it, clears the landing judge and undoes limited landing.
    if (m_wallhit_timer > 0 && m_jump_action_flag) {
        m_jump_action_flag = false;
        car.setGravityMode(0);
        m_landing_timer = 2;
        m_image_effect.landing(conf.m_image_dirty_add_landing);
        m_car_landing_judge->end();
        m_car_landing_judge->clearJudge(false);
        if (car.m_limited_landing) {
            car.setLimitedLanding(false);
        }
        clGameRule* r = gameRule();
        if (r != nullptr) {
            // The referee books the failure, and the bookkeeping with the
            // status the car had until now.
            r->addSpecialJumpCount(m_player_id, false);
            r->setSpecialJumpStatus(m_player_id, SPECIAL_JUMP_STATUS_CRASH);
        }
    }
}

void clCarObject::updateRoadStatus_()
{
    const clPlayerCar& car = *m_car_logic;
    if (car.m_fly) {
        m_rs_left_status = m_rs_right_status = KSRS_FLY;
        m_rs_left_fly = m_rs_right_fly = false;
        return;
    }
    // The same mask is applied to both sides before the fly-bit test and the table lookup.
    unsigned int l = static_cast<unsigned int>(car.m_left_grdid) & 0x1ffeffffu;
    unsigned int r = static_cast<unsigned int>(car.m_right_grdid) & 0x1ffeffffu;
    m_rs_left_fly = (l & 0x8000u) != 0;
    m_rs_right_fly = (r & 0x8000u) != 0;
    m_rs_left_status = roadStatus(l);
    m_rs_right_status = roadStatus(r);
}

void clCarObject::bookLanding_()
{
    clGameRule* r = gameRule();
    emSpecialJumpStatus judge = m_car_landing_judge->getJudge();
    // Nothing is booked without a rule or while the judge has no verdict.
    if (r == nullptr || judge == SPECIAL_JUMP_STATUS_NOTHING) {
        return;
    }
    // NOW is only mirrored to the rule; the judge is not cleared, so later calls still see it.
    if (judge == SPECIAL_JUMP_STATUS_NOW) {
        r->setSpecialJumpStatus(m_player_id, SPECIAL_JUMP_STATUS_NOW);
        return;
    }
    // The judge is cleared before booking, so each verdict is booked only once.
    m_car_landing_judge->clearJudge(false);
    if (judge == SPECIAL_JUMP_STATUS_NO) {
        r->setSpecialJumpStatus(m_player_id, SPECIAL_JUMP_STATUS_NO);
        r->addSpecialJumpCount(m_player_id, false);
        return;
    }
    const clSqRaceConf& conf = confOrDefaults();
    const float boosts[4] = {conf.m_game_rule_landing_1_boost, conf.m_game_rule_landing_2_boost,
                             conf.m_game_rule_landing_3_boost, conf.m_game_rule_landing_4_boost};
    // The level is the judge's offset from SUCCESS_LV1, clamped to 0..3, so LV2 selects the second
    // landing boost.
    const int level = judge - SPECIAL_JUMP_STATUS_SUCCESS_LV1;
    const float boost = boosts[std::clamp(level, 0, 3)];
    r->addBoostPower(m_player_id, boost, BOOST_ADD_LANDING);
    if (isActiveMachine_()) {
        launchBonus_(boost);
    }
    // The jump bonus boost timer restarts after every booked success.
    m_jump_bouns_boost_timer = 0.0f;
    r->setSpecialJumpStatus(m_player_id, judge);
    r->addSpecialJumpCount(m_player_id, true);
}
