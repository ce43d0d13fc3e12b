// What the player car tells the race camera, and its draw-time update.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kelmor/car/car_object.h"
#include "kelmor/car/car_object_race.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/race_camera_view.h"
#include "kernel/view.h"

using namespace nsKelmorGameDef;

// Hands the camera this frame's car state: the posture to follow, speed, grip, boost and the quake
// requests. It also stores the camera mode in m_nCameraMode, which updateJumpAction_ reads for its
// blend rates. It also recomputes m_fObjectAlphaColor, which updateDraw_ applies to the car and
// its lights.
void clCarObject::getCamera_(clCamera* hcamera)
{
    const clPlayerCar& car = *m_car_logic;
    m_nCameraMode = hcamera->getCameraMode();

    // In the bonnet view the car fades out while the jump camera blends in.
    m_fObjectAlphaColor = 1.0f;
    // The alpha drops only in camera mode 1 with no crash and a jump frame that is not near zero.
    // The clamp keeps it in 0..1, so a jump frame of 0.4 gives alpha 0.4.
    if (m_nCameraMode == 1 && m_car_crash->getMode() == tdCrash::CRASH_MODE_NOTHING &&
        std::fabs(m_jump_frame) >= 1.1920929e-7f) {
        m_fObjectAlphaColor = std::max(0.0f, std::min(1.0f, m_jump_frame));
    }

    // The target distance scale stays 0 unless a crash is playing, in which case the crash camera
    // matrix is used and the scale is 1.
    float scale = 0.0f;
    // The order of the branches sets the priority: crash camera first, then a non-zero display
    // mode with the raw draw posture, then the jump posture, then the drift-blended view.
    if (m_car_crash->isAction()) {
        hcamera->setPostureMatrix(m_car_crash->getCameraMatrix());
        scale = 1.0f;
    } else if (hcamera->getDispMode() != 0) {
        hcamera->setPostureMatrix(car.m_draw_posture);
    } else if (m_jump_action_flag) {
        hcamera->setPostureMatrix(m_jump_posture);
    } else {
        // The drift view turns toward the direction of travel.
        clMatrix m(car.m_draw_posture);
        // The vertical part of the motion is halved, so the blend follows mostly horizontal
        // travel.
        clVector3 v(car.m_force.x, 0.5f * car.m_force.y, car.m_force.z);
        v.normalize();
        // k blends the forward row (elements 8 to 10) toward the travel direction. A drift
        // parameter of 0 gives k = 1, so there is no turn. A parameter of 1 gives k = 0.35, so 65
        // percent of the row comes from the travel direction.
        float k = 1.0f - 0.65f * car.m_fDriftActionParam;
        m.list[8] = k * m.list[8] + (1.0f - k) * v.x;
        m.list[9] = k * m.list[9] + (1.0f - k) * v.y;
        m.list[10] = k * m.list[10] + (1.0f - k) * v.z;
        // After the blend the forward row is no longer unit length, so normalizeYZ runs before the
        // matrix is handed over.
        m.normalizeYZ();
        hcamera->setPostureMatrix(m);
        // The drift flag is set only in this branch; in the other branches the camera keeps
        // whatever drift value it had.
        hcamera->setDrift(car.m_fDriftActionParam >= 0.2f);
    }
    hcamera->setFlyingCar(car.m_fly);
    hcamera->setGrip(car.m_grip);
    hcamera->setJumpFrame(m_jump_frame);
    hcamera->setTargetDistanceScale(scale);
    // During a jump the speed is pinned at the 250 cap. Otherwise it is the force length times
    // 3.6, clamped to 0..250, so a length of 50 gives 180.
    hcamera->setSpeed(m_jump_action_flag ? 250.0f : std::max(0.0f, std::min(250.0f, car.m_force.length() * 3.6f)));
    const bool boost = isBoostNow_();
    hcamera->setBoost(boost);

    hcamera->setQuakeEnableFalg(true);
    // Quake is turned off only while the jump frame is non-zero and there is no fragile, car or
    // wall hit; any hit keeps the shake on.
    if (m_jump_frame != 0.0f && m_fragile_hit_timer <= 0.0f && !m_car_hit_flag && m_other_car_hit_timer <= 0.0f &&
        m_wallhit_timer < 1) {
        hcamera->setQuakeEnableFalg(false);
    }
    if (boost) hcamera->setQuakeBoost(1.0f, 1.0f, 1.0f);
    if (m_fragile_hit_timer > 0.0f) hcamera->setQuakeHitFragile(1.0f, 1.0f, 1.0f);
    if (m_car_hit_flag || m_other_car_hit_timer > 0.0f) hcamera->setQuakeHitCar(1.0f, 1.0f, 1.0f);
    if (m_wallhit_timer > 0) hcamera->setQuakeHitWall(1.0f, 1.0f, 1.0f);

    if (m_nCameraMode == 1) {
        const clEngine1& e = car.m_engine;
        float max_rpm = 0.0f;
        // The gear is checked against m_member before the engine table is indexed, so a bad gear
        // or a missing table leaves max_rpm at 0.
        if (e.m_engine != nullptr && e.m_gear >= 0 && e.m_gear < e.m_member) {
            max_rpm = e.m_engine[e.m_gear].m_max_rpm;
        }
        // A gear without a top speed would divide by zero: no engine shake then.
        float y = 0.0f;
        if (max_rpm > 0.0f) {
            int r = std::rand() % 100;
            // r * 0.01 - 0.5 spans -0.5 to 0.49, and the amplitude grows with the rpm ratio. At
            // half the maximum rpm the factor is 0.035, so y stays within about plus or minus
            // 0.0175.
            y = (float(r) * 0.01f - 0.5f) * (e.m_rpm / max_rpm * 0.03f + 0.02f);
        }
        hcamera->setBonnetEngineQuake(0.0f, y, 0.0f);
    }
}

// Copies the draw posture into m_demo_posture and applies the alpha that getCamera_ computed. It
// then feeds the effector the brake, status, posture and force, and finally stores the squared
// camera distance and the axis dot product for the effector.
void clCarObject::updateDraw_(int)
{
    const clPlayerCar& car = *m_car_logic;
    m_demo_posture = car.m_draw_posture;
    clGameRule* rule = nsCarObjectRace::gameRule();
    // Ghost cars' colour is left untouched; all other cars, and every car when no rule exists, get
    // the camera alpha.
    if (rule == nullptr || !rule->isGhost(m_player_id)) {
        setLightColor_(1.0f, 1.0f, 1.0f, m_fObjectAlphaColor);
        m_car_disp.setColor_(1.0f, 1.0f, 1.0f, m_fObjectAlphaColor);
    }
    m_car_disp.updateDraw_();

    clCarEffectorHandle& fx = m_effector;
    fx.setBrake(m_brake > 0.0f);
    fx.setupStatus(car);
    fx.setMatrix(car.m_draw_posture);
    fx.setForce(car.m_force);
    // The boost effect also stays on when m_boost_per is exactly 1.0, even while no boost is
    // running.
    if (isBoostNow_() || m_boost_per == 1.0f) {
        fx.startBoost(1000000);
    } else {
        fx.endBoost();
    }

    const clView& view = raceCameraView();
    const NNS_MATRIX& cm = view.getCameraMatrix();
    const NNS_MATRIX& wm = view.getInvertCameraMatrix();
    // The translation of the inverted camera matrix gives the camera position, so d runs from the
    // camera to the car. axis takes the third column of the camera matrix.
    clVector3 d(car.m_tns.x - wm.M[12], car.m_tns.y - wm.M[13], car.m_tns.z - wm.M[14]);
    clVector3 axis(cm.M[2], cm.M[6], cm.M[10]);
    // The squared length is stored; no square root is taken.
    _fCameraLength = d.length2();
    _fCameraDot = d.dot(&axis);
    fx.setCameraLength2(_fCameraLength);
    fx.setCameraVecDot(_fCameraDot);
}

void clCarObject::updateDrawShadow_(int) { m_car_disp.updateDrawShadow_(); }
