/*
 * Builds one computer car and runs its per-frame cycle. The constructor copies the car's status
 * row into storage the object owns, creates the physics car and the crash and radar helpers bound
 * to it, settles it with one zero-input step, then sets up sound, the route and link records. Each
 * frame update_ pulls referee forces, lets the driving code choose steer, accelerator and brake,
 * steps the physics, refreshes display, effects, sound and box, then sends link data and reports
 * back.
 */
#include "kelmor/car/car_enemy_object.h"

#include <algorithm>
#include <cstdio>

#include "kelmor/car/car_object_race.h"
#include "kelmor/race/car_records.h"
#include "kelmor/race/race_service.h"
#include "kernel/sq_object.h"

using namespace nsKelmorGameDef;
using namespace nsCarObjectRace;

namespace {

const char* const CAR_OPERATION_FILE = "data-kelmor/config/car_operation.nut";

// The race's status row for this car when the race service and its manager exist; otherwise the
// shared default row, so a car can still be built outside a race.
const stEnemyCarStatus& statusRow(emPlayerId hid)
{
    if (clRaceService::isLive() && clRaceService::getInstance().m_race_enemycar_status_manager != nullptr) {
        return clRaceService::getInstance().getRaceEnamyCarStatusManager().getStatus(hid);
    }
    return nsEnemyCarData::CarStatusCarDataDefualt;
}

}  // namespace

clCarEnemyObject::clCarEnemyObject(emPlayerId henemy_id, const clCarObjectParam& hparam, bool hsound)
    : m_car_param(hparam), m_player_id(henemy_id), m_car_disp(hparam), m_sound(hsound)
{
    if (clEffectManager::isLive()) {
        m_effector = clEffectManager::getInstance().createCarEffector(m_car_disp.getDrawObject_(), hparam.m_car_id, false, henemy_id);
    }
    m_pos[0].zero();
    m_pos[1].zero();

    // The copy owns its engine record, sized as the row's.
    const stEnemyCarStatus& row = statusRow(henemy_id);
    const int points = row.m_engine_status != nullptr ? row.m_engine_status->m_member : 0;
    // At least one curve is allocated so the list is never null, while m_member keeps the real
    // count, 0 for a row with no engine record.
    m_engine_list.reset(new stCurve[std::max(points, 1)]());
    m_engine_status = std::make_unique<stEngine1>();
    m_engine_status->m_list = m_engine_list.get();
    m_engine_status->m_member = points;
    m_car_status = std::make_unique<stEnemyCarStatus>();
    m_car_status->m_engine_status = m_engine_status.get();
    copyEnemyCarStatus(row, m_car_status.get());
    const stVector3& scale = m_car_status->m_model_scale;
    m_car_scale = clVector3f(scale.x, scale.y, scale.z);

    // The crash helper and both radars hold the physics car's pointer; members are destroyed in
    // reverse declaration order, so they go before it.
    m_car_logic = std::make_unique<clEnemyCar>(henemy_id, m_car_status.get(), hparam.m_x, hparam.m_z, hparam.m_dir);
    m_car_crash = std::make_unique<tdCrash>(m_car_logic.get());
    m_car_search_brake = std::make_unique<clCarSearch<clEnemyCar>>(SR_ID_BRAKE_FAN, m_car_logic.get());
    m_car_search_evasion = std::make_unique<clCarSearch<clEnemyCar>>(SR_ID_EVASION_FAN, m_car_logic.get());

    m_car_logic->exec(0.0f, 0.0f, 0.0f, false);
    m_pos[0] = m_car_logic->m_tns;
    m_pos[1] = m_car_logic->m_tns;

    if (m_sound && raceSound() != nullptr) {
        m_se_handle = raceSound()->createCarSE(hparam.m_car_id, false);
        updateSound_();
    }

    // initDrive_ reads the settled position, so it runs after the first step.
    initDrive_();

    clearEnemyCarCommData(&m_send_comm_data, henemy_id);
    clearEnemyCarCommData(&m_recv_comm_data, henemy_id);

    // The first report is written before any frame, so the records see the car at its spawn
    // position.
    outputGameRule_();
    if (reaction() != nullptr) {
        reaction()->registEnemyCar(m_car_logic.get());
    }

    // On a read error the limit keeps its declared 30 km/h.
    clSQObject sq(CAR_OPERATION_FILE, 1024);
    if (sq.isError()) {
        std::fprintf(stderr, "computer car %d: cannot read \"%s\"; obstacle speed stays %g km/h\n",
                     static_cast<int>(henemy_id), CAR_OPERATION_FILE, m_evasion_brake_liimit_min);
    } else {
        m_evasion_brake_liimit_min = sq.get<float>("EVASION_BRAKE_LIIMIT_MIN");
    }
}

clCarEnemyObject::~clCarEnemyObject()
{
    if (m_sound && m_se_handle >= 0 && raceSound() != nullptr) {
        raceSound()->stopEngine(m_se_handle);
        raceSound()->stopSqueal(m_se_handle);
    }
    if (clEffectManager::isLive()) {
        clEffectManager::getInstance().deleteCarEffector(m_effector);
    }
    resetCarHitResult_();
}

// The boost flag is ignored; boost display follows the referee in updateEffect_.
void clCarEnemyObject::input_(float hsteer, float haccel, float hbrake, bool)
{
    m_steer = hsteer;
    m_accel = haccel;
    m_brake = hbrake;
}

void clCarEnemyObject::update_()
{
    const clGameRule* r = gameRule();
    // A car the referee reports as not live is frozen: no forces, no step, no link data and no
    // report.
    if (r != nullptr && !r->isCarLive(m_player_id)) {
        return;
    }
    inputGameRule_();
    updateCar2_();
    updateComm_();
    outputGameRule_();
}

void clCarEnemyObject::inputGameRule_()
{
    const clGameRule* r = gameRule();
    if (r == nullptr) {
        return;
    }
    float x, y, z;
    if (r->getCarForce(m_player_id, &x, &y, &z)) {
        m_car_logic->m_force.init(x, y, z);
    }
    if (r->getCarTmpAddForce(m_player_id, &x, &y, &z)) {
        m_car_logic->m_tmp_add_force.init(x, y, z);
    }
}

void clCarEnemyObject::outputGameRule_()
{
    carRecordWrite(m_player_id, m_car_logic->m_tns, m_car_logic->m_posture, m_car_logic->m_force);
    clGameRule* r = gameRule();
    if (r == nullptr) {
        return;
    }
    if (m_car_logic->m_wallhit) {
        r->hitWall(m_player_id);
    }
    r->setCarCrash(m_player_id, !isCrashIdle_());
}

void clCarEnemyObject::updateCar2_()
{
    if (_kLockOnState == 1 || _kLockOnState == 2) {
        ++_nLockOnStateCount;
    }
    updateDrive_();

    // While a crash plays, the crash helper moves the car and the chosen controls are replaced by
    // zero inputs.
    if (!isCrashIdle_()) {
        m_car_crash->update();
        m_car_logic->exec(0.0f, 0.0f, 0.0f, !m_idle_flag);
    } else {
        if (!m_idle_flag) {
            // Outside idle the heading turns directly by -2.5 times steer and the physics gets a
            // tenth of it: a steer of 1 turns by -2.5 and passes 0.1.
            m_car_logic->rotateDirection(-2.5f * m_steer);
        }
        m_car_logic->exec(0.1f * m_steer, m_accel, m_brake, !m_idle_flag);
    }

    updateDisp_();
    updateEffect_();
    updateJumpAction_();
    if (m_sound && raceSound() != nullptr) {
        updateSound_();
    }
    updateObb_();
}

void clCarEnemyObject::updateDisp_()
{
    const clEnemyCar& car = *m_car_logic;
    // The display scales and mirrors the posture; the lowered translation
    // is the actor's.
    clMatrix d = car.m_cam_posture;
    // Only this copy is lowered by 4; the physics posture is unchanged.
    d.list[13] -= 4.0f;
    m_car_disp.setPostureMatrix_(d, false);
    m_car_disp.setScale_(m_car_scale.m_x, m_car_scale.m_y, m_car_scale.m_z);
    // Display wheel i takes physics wheel from[i]; a value of 1 gives 0.3 and 0 gives 0.4.
    static const int from[4] = {3, 1, 0, 2};
    for (int i = 0; i < 4; ++i) {
        m_car_disp.setSuspensiton_(i, 0.4f - 0.1f * car.m_sus[from[i]]);
    }
    m_car_disp.setTireRotate_(car.m_ft_rot, car.m_rt_rot);
    m_car_disp.setSteer_(car.m_steer);
    m_car_disp.update();
}

void clCarEnemyObject::updateEffect_()
{
    m_effector.setupStatus(*m_car_logic);
    m_effector.setBrake(m_brake > 0.0f);
    m_effector.setMatrix(m_car_logic->m_draw_posture);
    m_effector.setForce(m_car_logic->m_force);
    const clGameRule* r = gameRule();
    if (r != nullptr && r->isBoostNow(m_player_id)) {
        // Boost is restarted each frame with a long duration while the referee reports it and
        // ended on the first frame it does not.
        m_effector.startBoost(1000000);
    } else {
        m_effector.endBoost();
    }
    m_effector.setCameraLength2(_fCameraLength);
    m_effector.setCameraVecDot(_fCameraDot);
}

void clCarEnemyObject::updateSound_()
{
    clRaceSound& sound = *raceSound();
    // engineControl_ gives 500 for 2500 rpm and 800 for 4000 rpm or more.
    sound.setCtrlEngine(m_se_handle, engineControl_(m_car_logic->getEngine().m_rpm), m_accel, 0.0f, false, 0.0f, false, true);
    const clVector3& p = m_car_logic->m_tns;
    sound.setPosition(m_se_handle, p.z, p.y, p.x);
}

void clCarEnemyObject::updateObb_()
{
    const float* m = m_car_logic->m_posture.list;
    const clVector3& p = m_car_logic->m_tns;
    const stVector3& s = m_car_status->m_model_scale;
    // The box centre sits 6 units along posture row 1, the up axis; its lengths are 12, 10 and 24
    // times the model scale on each axis.
    m_obb.setPosition(clVector3f(p.x + 6.0f * m[4], p.y + 6.0f * m[5], p.z + 6.0f * m[6]));
    m_obb.setPostureLeft(clVector3f(m[0], m[1], m[2]));
    m_obb.setPostureUp(clVector3f(m[4], m[5], m[6]));
    m_obb.setPostureAt(clVector3f(m[8], m[9], m[10]));
    m_obb.setLengthLeft(12.0f * s.x);
    m_obb.setLengthUp(10.0f * s.y);
    m_obb.setLengthAt(24.0f * s.z);
    m_obb.update();
}
