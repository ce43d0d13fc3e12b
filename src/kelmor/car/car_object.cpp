/*
 * Runs the player race car actor. The constructor builds a working status record with its own
 * engine curve buffer, then the physics car and the helpers that hold it (crash, two searches,
 * landing judge), plus sound and the record other cars read. input_ shapes the driver's input and
 * may start boost. update_ counts timers down, runs the physics step in updateCar2_, applies
 * reverse-run steering, decays the power level, republishes the car record and feeds the game rule
 * and image effect. clDifferenceAngle turns a watched posture into per-update Euler angle changes.
 */
#include "kelmor/car/car_object.h"

#include <algorithm>
#include <cmath>

#include "carcore/s_util.h"
#include "kelmor/car/car_data.h"
#include "kelmor/car/car_object_race.h"
#include "kelmor/race/car_records.h"
#include "kelmor/race/race_service.h"
#include "kernel/sq_app_conf.h"

using namespace nsKelmorGameDef;
using namespace nsCarObjectRace;

namespace {

const float RAD_TO_DEG = 57.29578f;
const float COS_75 = 0.25881904f;




nsSystem::nsMath::clVector3f toF(const clVector3& v) { return nsSystem::nsMath::clVector3f(v.x, v.y, v.z); }

// A timer never goes below 0.
void countDown(float* htimer, float hstep) { *htimer = std::max(0.0f, *htimer - hstep); }

}  // namespace

void clDifferenceAngle::init(const clMatrix* hposture)
{
    m_posture = hposture;
    // The angles are read once here, so the first update reports only the change since init.
    EularcalculateYZX(*m_posture, &m_old_rx, &m_old_ry, &m_old_rz);
    m_old_rx *= RAD_TO_DEG;
    m_old_ry *= RAD_TO_DEG;
    m_old_rz *= RAD_TO_DEG;
    m_diff_rx = m_diff_ry = m_diff_rz = 0.0f;
}

void clDifferenceAngle::update()
{
    float rx, ry, rz;
    EularcalculateYZX(*m_posture, &rx, &ry, &rz);
    float now[3] = {rx * RAD_TO_DEG, ry * RAD_TO_DEG, rz * RAD_TO_DEG};
    float* old[3] = {&m_old_rx, &m_old_ry, &m_old_rz};
    float* diff[3] = {&m_diff_rx, &m_diff_ry, &m_diff_rz};
    for (int i = 0; i < 3; ++i) {
        // Wraps each change into ±180: old 170 and now -170 give -340, then +20.
        float d = now[i] - *old[i];
        if (d > 180.0f) {
            d -= 360.0f;
        } else if (d < -180.0f) {
            d += 360.0f;
        }
        *diff[i] = d;
        *old[i] = now[i];
    }
}

clCarObject::clCarObject(emPlayerId hplayer_id, const clCarObjectParam& hparam, bool hsound)
    : m_car_param(hparam), m_player_id(hplayer_id), m_sound(hsound),
      m_car_disp(*clCarDispContainer::get(hparam))
{
    if (clEffectManager::isLive()) {
        m_effector = clEffectManager::getInstance().createCarEffector(carModel_(), hparam.m_car_id, true, hplayer_id);
    }

    // A landing still pending when the last race ended (no shocks after the
    // goal) must not shake the wheel in this one.
    _bLocalPlayerTakeDown = false;
    _bLocalPlayerLanding = false;
    _nTakeDownContinuosTimer = 0;
    _nTakeDownLastTarget = -1;
    m_jump_posture.identity();
    m_demo_posture.identity();
    if (m_car_param.isPlayerCar()) {
        m_image_effect.setCarDisp(&m_car_disp);
    }

    clTransCarData<_st_car_status_>("./data-kelmor/config/car.nut", &nsCarData::CarStatusCarData);
    clTransCarData<_st_car_status_>("./data-kelmor/config/car-boost.nut", &nsCarData::BoostCarStatusCarData);

    // The working record owns its engine record; its curve has room for the
    // larger of the two scripts' curves.
    const stCarStatus& normal = nsCarData::CarStatusCarData;
    const stCarStatus& boost = nsCarData::BoostCarStatusCarData;
    // The engine room is the larger curve count of the two records, 0 where a record has no
    // engine; the allocation keeps at least one element.
    m_engine_room = std::max(normal.m_engine_status != nullptr ? normal.m_engine_status->m_member : 0,
                             boost.m_engine_status != nullptr ? boost.m_engine_status->m_member : 0);
    m_engine_list.reset(new stCurve[std::max(m_engine_room, 1)]());
    m_engine_status = std::make_unique<stEngine1>();
    // Order matters: the working record copies the normal one, then points at this object's engine
    // record before lepCarStatus_, which keeps that pointer.
    m_car_status = std::make_unique<stCarStatus>(normal);
    m_car_status->m_engine_status = m_engine_status.get();
    lepCarStatus_(&normal, &boost, 0.0f, m_car_status.get());

    // The physics car must exist before the crash, search and landing-judge helpers, which all
    // hold it.
    m_car_logic = std::make_unique<clPlayerCar>(hplayer_id, m_car_status.get(), hparam.m_x, hparam.m_z,
                                                hparam.m_dir, hparam.m_car_id);
    m_car_crash = std::make_unique<tdCrash>(m_car_logic.get());
    m_car_search_brake = std::make_unique<clCarSearch<clPlayerCar>>(SR_ID_BRAKE_FAN, m_car_logic.get());
    m_car_search_evasion = std::make_unique<clCarSearch<clPlayerCar>>(SR_ID_EVASION_FAN, m_car_logic.get());
    m_car_landing_judge = std::make_unique<clCarLandingJudge>(*m_car_logic);

    // One step with no input, before its camera posture, down vector and position are read below.
    m_car_logic->exec(0.0f, 0.0f, 0.0f, false);
    // Logic steps per update: 60 frames a second gives 1 and 30 gives 2. Above 60 the integer
    // division gives 0, and the max makes it 1.
    m_count = std::max(1, 60 / static_cast<int>(frameCount_()));

    m_diff_angle.init(&m_car_logic->m_cam_posture);
    m_old_down = m_car_logic->m_down.y;
    m_pos[0] = m_car_logic->m_tns;
    m_pos[1] = m_car_logic->m_tns;

    if (m_sound && raceSound() != nullptr) {
        // Only this cabinet's car is heard from the cockpit; the others are
        // heard as other cars.
        m_se_handle = raceSound()->createCarSE(hparam.m_car_id, isActiveMachine_());
        if (isActiveMachine_()) {
            raceSound()->setFocus(m_se_handle);
        }
        raceSound()->playEngine(m_se_handle);
        const clVector3& p = m_car_logic->m_tns;
        // The position is passed in z, y, x order.
        raceSound()->setPosition(m_se_handle, p.z, p.y, p.x);
    }

    // The starting record is published before the first update.
    writeRecord_();
    if (clRaceService::isLive() && clRaceService::getInstance().m_race_car_collition_reaction != nullptr) {
        clRaceService::getInstance().getRaceCarCollitionReaction().registPlayerCar(m_car_logic.get());
    }
}

clCarObject::~clCarObject()
{
    if (m_sound && m_se_handle >= 0 && raceSound() != nullptr) {
        raceSound()->stopEngine(m_se_handle);
        raceSound()->stopSqueal(m_se_handle);
    }
    if (clEffectManager::isLive()) {
        clEffectManager::getInstance().deleteCarEffector(m_effector);
    }
    // Hands back the display taken from the container in the constructor.
    clCarDispContainer::release(m_car_param);
    resetCarHitResult_();
}

float clCarObject::frameCount_() const
{
    return clSqAppConf::isLive() ? static_cast<float>(clSqAppConf::getInstance().m_frame_count) : 60.0f;
}

// Two car ids per model: ids 0–1 give 0, 2–3 give 1, 4 and above give 2; negative ids clamp to 0.
int clCarObject::modelIndex_() const { return std::clamp(static_cast<int>(m_car_param.m_car_id) / 2, 0, 2); }

bool clCarObject::isActiveMachine_() const
{
    return clGameIo::isLive() && clGameIo::getInstance().getActiveMachineId() == m_player_id;
}

bool clCarObject::isBoostNow_() const
{
    const clGameRule* r = gameRule();
    return r != nullptr && r->isBoostNow(m_player_id);
}

float clCarObject::getBoostPower_() const
{
    const clGameRule* r = gameRule();
    return r != nullptr ? r->getBoostPower(m_player_id) : 0.0f;
}

void clCarObject::lepCarStatus_(const stCarStatus* hbase, const stCarStatus* hboost, float hper, stCarStatus* hout)
{
    // LepCarStatus writes the whole record, engine pointer included, so the pointer is saved and
    // put back.
    stEngine1* engine = hout->m_engine_status;
    LepCarStatus(*hbase, *hboost, hper, hout);
    hout->m_engine_status = engine;
    if (engine == nullptr) {
        return;
    }
    // The blended engine curve goes into this object's buffer, sized m_engine_room.
    engine->m_list = m_engine_list.get();
    engine->m_member = m_engine_room;
    // The engine blend starts at 5% boost: e = (hper − 0.05) / 0.95, clamped. So hper 0.05 gives
    // 0, 0.525 gives 0.5 and 1 gives 1.
    float e = std::clamp((hper - 0.05f) * 1.0526316f, 0.0f, 1.0f);
    LepCarStatusEngine(*hbase, *hboost, e, hout);
    hout->m_engine_member = 1;
}

bool clCarObject::setPlayerCarData_(const stPlayerCarPacket& hdata)
{
    // All five values must be finite; otherwise the car is left untouched.
    for (float v : {hdata.m_rpm, hdata.m_torque, hdata.m_target_rpm, hdata.m_resistance, hdata.m_change_scale}) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    m_car_logic->setPlayerCarData(&hdata);
    return true;
}

void clCarObject::launchBonus_(float hboost)
{
    if (clBoostBonusManager::isLive()) {
        clBoostBonusManager::getInstance().createBonus(m_car_logic->m_tns, hboost);
    }
}

const clDrawObject* clCarObject::carModel_() const { return m_car_disp.getDrawObject_(); }

void clCarObject::setLightColor_(float hr, float hg, float hb, float ha)
{
    m_effector.setColor(hr, hg, hb, ha);
}

bool clCarObject::setColor_(float hr, float hg, float hb, float ha)
{
    m_car_disp.setColor_(hr, hg, hb, ha);
    return true;
}

void clCarObject::setIdleFlag_(bool hidle)
{
    // Only on leaving idle: rpm drops to a tenth (8000 becomes 800), capped by the current gear's
    // maximum, with the gear clamped into the engine's range.
    if (m_idle_flag && !hidle) {
        clEngine1& e = m_car_logic->getEngine();
        int gear = std::clamp(e.m_gear, 0, std::max(0, e.m_member - 1));
        float rpm = e.m_rpm * 0.1f;
        if (e.m_engine != nullptr) {
            rpm = std::min(rpm, e.m_engine[gear].m_max_rpm);
        }
        e.setRPM(rpm);
    }
    m_idle_flag = hidle;
}

bool clCarObject::setLockOnState(int hstate)
{
    // The counter restarts only when the state changes; setting the same state keeps it running.
    bool changed = hstate != _kLockOnState;
    if (changed) {
        _nLockOnStateCount = 0;
    }
    _kLockOnState = hstate;
    return changed;
}

void clCarObject::setHighSpeedMoving_()
{
    m_high_speed = true;
    m_car_crash->setHightSpeedMode(true);
}

void clCarObject::setModelInitMode()
{
    _bModelInitMode = true;
    m_car_logic->setModelInitMode();
}

void clCarObject::setAutoDrive_(bool hlink_out)
{
    if (m_auto_drive == nullptr) {
        m_auto_drive = std::make_unique<clAutoDrive<clPlayerCar>>(*m_car_logic, m_player_id, hlink_out);
    }
}

bool clCarObject::isEnableTakeDown(emPlayerId hplayer, emPlayerId htarget)
{
    // Only this cabinet's car is barred, and only from taking down its last target again; for any
    // other player the result is true.
    bool own = clGameIo::isLive() && clGameIo::getInstance().getActiveMachineId() == hplayer;
    return !(own && htarget == _nTakeDownLastTarget);
}

void clCarObject::input_(float hsteer, float haccel, float hbrake, bool hboost)
{
    m_steer = hsteer;
    m_accel = haccel;
    // Dead zone: brake below 0.2 reads 0, and 0.2..1 maps to 0..1 by (b − 0.2) × 1.25, so 0.6
    // gives 0.5.
    m_brake = hbrake >= 0.2f ? (hbrake - 0.2f) * 1.25f : 0.0f;
    // While recovering to the road: full throttle, no steering or brake, no boost.
    if (m_car_crash->getMode() == tdCrash::CRASH_MODE_RECOVER_ROAD) {
        m_steer = 0.0f;
        m_accel = 1.0f;
        m_brake = 0.0f;
        hboost = false;
    }
    clGameRule* r = gameRule();
    // Boost starts only on this cabinet, when not already boosting and with the gauge at 1 or
    // more; model init mode acts as a held boost button.
    if ((hboost || _bModelInitMode) && r != nullptr && isActiveMachine_() && !r->isBoostNow(m_player_id) &&
        r->getBoostPower(m_player_id) >= 1.0f) {
        r->startBoost(m_player_id);
        if (m_sound && raceSound() != nullptr) {
            raceSound()->playBoost(m_se_handle);
        }
    }
}

void clCarObject::update_()
{
    // These timers count seconds: each update takes 1/frames-per-second off.
    const float step = 1.0f / frameCount_();
    countDown(&m_fragile_hit_timer, step);
    countDown(&m_fragile_no_reaction_timer, step);
    countDown(&m_other_car_hit_timer, step);
    // Ground attributes affect the car only while it is not boosting.
    m_car_logic->setEffectiveGroundAttributeFlag(!isBoostNow_());
    m_fragile_hit_boost_point = 0;

    updateCar2_();

    // Above 60 frames a second the division gives 0: the car still steps.
    m_count = std::max(1, 60 / static_cast<int>(frameCount_()));
    // Both road statuses read landing while m_landing_timer is positive; it is decremented every
    // update, with no floor.
    if (m_landing_timer > 0) {
        m_rs_left_status = KSRS_LANDING;
        m_rs_right_status = KSRS_LANDING;
    }
    --m_landing_timer;
    if (m_wallhit_timer > 0) {
        --m_wallhit_timer;
    }
    // Reverse-run steering runs only outside a crash, and only once the drive route is
    // initialized.
    if (m_car_crash->getMode() == tdCrash::CRASH_MODE_NOTHING && clRaceService::isLive() &&
        clRaceService::getInstance().m_drive != nullptr && clRaceService::getInstance().m_drive->m_initialized) {
        updateReverseRun_();
    }
    // High speed fixes the scale at 15; otherwise it is 1 + 0.15 × power level, e.g. 1.15 at level
    // 1. The level then moves toward 0 by 1/60 per update, so level 1 reaches 0 after 60 updates.
    m_car_logic->setSpeedScale(m_high_speed ? 15.0f : 1.0f + 0.15f * m_power_level);
    if (m_power_level > 0.0f) {
        m_power_level = std::max(0.0f, m_power_level - 1.0f / 60.0f);
    } else if (m_power_level < 0.0f) {
        m_power_level = std::min(0.0f, m_power_level + 1.0f / 60.0f);
    }
    countDown(&m_no_body_timer, step);
    // Recovers by 0.01 per update, up to 1.
    m_fly_crash_damage = std::min(1.0f, m_fly_crash_damage + 0.01f);
    m_car_landing_judge->update(m_accel < 0.2f);

    // Written after the physics step, so the record holds this frame's state.
    writeRecord_();
    const clSqRaceConf* conf = raceConf();
    clGameRule* r = gameRule();
    if (m_wallhit_timer > 0) {
        if (r != nullptr) {
            r->hitWall(m_player_id);
        }
        if (conf != nullptr) {
            m_image_effect.hitWall(conf->m_image_break_add_wall);
        }
    }
    if (r != nullptr) {
        // The rule learns on every update whether the car is in any crash mode.
        r->setCarCrash(m_player_id, m_car_crash->getMode() != tdCrash::CRASH_MODE_NOTHING);
    }
    bookLanding_();
    // Dirt builds only on the ground and above the speed threshold.
    if (!m_car_logic->m_fly && m_car_logic->m_force.length() * 3.6f > 20.0f && conf != nullptr) {
        m_image_effect.run(conf->m_image_dirty_add_run);
    }
    m_image_effect.update();
}

void clCarObject::writeRecord_()
{
    carRecordWrite(m_player_id, m_car_logic->m_tns, m_car_logic->m_posture, m_car_logic->m_force);
}

float clCarObject::calcReverseRunTurn(float hfx, float hfz, float hcx, float hcz)
{
    float fl = std::sqrt(hfx * hfx + hfz * hfz);
    float cl = std::sqrt(hcx * hcx + hcz * hcz);
    // A zero-length input gives no turn.
    if (fl <= 0.0f || cl <= 0.0f) {
        return 0.0f;
    }
    hfx /= fl;
    hfz /= fl;
    hcx /= cl;
    hcz /= cl;
    float dot = hfx * hcx + hfz * hcz;
    // Within 75 degrees of the course there is no correction.
    if (dot >= COS_75) {
        return 0.0f;
    }
    float cross = hfx * hcz - hfz * hcx;
    float c = cross;
    // When facing away from the course, cross is moved toward ±2, so the turn keeps growing past
    // 90 degrees; at exactly 90 both forms give ±1.
    if (dot < 0.0f) {
        c = cross > 0.0f ? 2.0f - cross : -2.0f - cross;
    }
    // Example: forward (1,0) with course (0,1) gives dot 0 and cross 1, so a = 1.3588 − 1 = 0.3588
    // and the turn is about −12.6. Forward (0,1) with course (0,−1) gives dot −1 and c = −2, so a
    // = −4.7176 + 1 = −3.7176 and the turn is about 130.1.
    float a = (COS_75 - dot + 1.1f) * c;
    a = a > 0.0f ? a - 1.0f : a + 1.0f;
    return -35.0f * a;
}

void clCarObject::updateReverseRun_()
{
    const clDriveMileage& mileage = clRaceService::getInstance().getDriveMileage();
    int idx = mileage.getForwardPlaneIndex_(toF(m_car_logic->m_tns));
    float cx = 0.0f;
    // With no plane ahead, the course is taken as +z.
    float cz = 1.0f;
    if (idx >= 0 && idx < mileage.getPlaneNum()) {
        clVector3f n = mileage.getPlaneNormal(idx);
        cx = n.m_x;
        cz = n.m_z;
    }
    const float* m = m_car_logic->m_posture.list;
    float turn = calcReverseRunTurn(m[8], m[10], cx, cz);
    if (turn != 0.0f) {
        // The whole turn is added to the heading in one step.
        m_car_logic->setDirection(m_car_logic->m_dir + turn);
    }
}

void clCarObject::endBoost_()
{
    clGameRule* r = gameRule();
    if (r != nullptr) {
        r->endBoost(m_player_id);
    }
}

clVector3 clCarObject::courseDirection_() const
{
    if (clRaceService::isLive() && clRaceService::getInstance().m_drive != nullptr) {
        const clDrive& drive = clRaceService::getInstance().getDrive();
        int idx = drive.getForwardPlaneIndex_(toF(m_car_logic->m_tns));
        if (idx >= 0 && idx < drive.getPlaneNum()) {
            clVector3f n = drive.getPlaneNormal(idx);
            clVector3 v(n.m_x, n.m_y, n.m_z);
            v.normalize();
            return v;
        }
    }
    // No plane ahead: the car's own heading stands for the course direction.
    const float* m = m_car_logic->m_posture.list;
    clVector3 v(m[8], 0.0f, m[10]);
    v.normalize();
    return v;
}
