/*
 * Drives the race view of one car. Each frame the race feeds in the car's posture, speed, grip,
 * jump, drift and boost states, calls update to advance the blend weights and then setup to build
 * the view. setup builds a target orientation from the posture matrix and lets m_camera_matrix2
 * follow it through interpolatorCamera. It then places the camera in that frame using per-car
 * clSqRaceCameraConf offsets, blended by the jump, boost, drift and high-view weights, and adds
 * shake. Finally it corrects the position for ground and camera walls and writes it to the race
 * view. Shake power only rises through setQuake and decays in setup; the wall push builds up and
 * decays in correctPosition_.
 */
#include "kelmor/race/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "kelmor/car/car_object.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_camera_view.h"
#include "kernel/sq_app_conf.h"
#include "kernel/view.h"
#include "nn/nnmath.h"

using namespace nsKelmorGameDef;

namespace {

const float PI = 3.14159265358979323846f;
const float DEG = PI / 180.0f;
// The high-view weight moves by this much per setup call, so a full rise or drop takes 30 calls.
const float STEP_U = 1.0f / 30.0f;
// Raised ground that lifts the chase camera: a jump ramp, or the second ramp kind.
const tdGroundAttribute RAMP_ATTR = JUMP1 | 0x20000000u;

// Offset of the bonnet model in camera space and the scale applied to it.
struct sBonnetCameraTable {
    float cam_offset_x, cam_offset_y, cam_offset_z;
    float scale_x, scale_y, scale_z;
};

// Indexed directly by m_car_id in putBonnetMatrix_, which only accepts ids from CAR_ID_Q1_A to
// CAR_ID_Q3_B.
const sBonnetCameraTable bonnet_camera_param_table[6] = {
    {0.0f, -13.6f, -8.0f, 8.0f, 8.0f, 8.0f},  {0.0f, -13.7f, -8.0f, 8.0f, 8.0f, 8.0f},
    {0.0f, -13.3f, -11.0f, 8.0f, 8.0f, 8.0f}, {0.0f, -11.8f, -9.7f, 8.0f, 8.0f, 8.0f},
    {0.0f, -14.8f, -6.0f, 8.0f, 8.0f, 8.0f},  {0.0f, -13.9f, -3.8f, 8.0f, 8.0f, 8.0f},
};

// NaN fails both comparisons and passes through unchanged.
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool finite3(const stVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

clCamera::clCamera(const clSqRaceConf& hrace_conf, emCarId hcar_type_id, int hleft, int htop, int hwidth,
                   int hheight)
    : m_race_conf(hrace_conf),
      m_car_id(hcar_type_id),
      m_car_camera_conf(new clSqRaceCameraConf(hcar_type_id)),
      m_left(hleft),
      m_top(htop),
      m_width(hwidth),
      m_height(hheight),
      m_aspect(hheight != 0 ? float(hwidth) / float(hheight) : 1.0f)
{
    cCamPosRight.zero();
    cCamPosLeft.zero();
    cCamPosCenter.zero();
    m_camera_matrix2.identity();
    m_posture_matrix.identity();
    m_vCamWallHitCorrection.zero();
    m_world_matrix.identity();
}

clCamera::~clCamera() {}

void clCamera::setBoost(bool hboost)
{
    // Any change in either direction restarts the pulse: pitch back to 0, effect weight to full,
    // frame count to 0. Repeating the same value keeps them as they are.
    if (hboost != m_boost) {
        m_boost_pitch_per = 0.0f;
        m_boost_effect_per = 1.0f;
        m_boost_frame = 0;
    }
    m_boost = hboost;
}

void clCamera::setQuake(float fQuakeX, float fQuakeY, float fQuakeZ)
{
    // The strongest request wins on each axis, so a weaker hit during a stronger shake does not
    // lower it; setup decays the power.
    m_fQuakePowerX = std::max(m_fQuakePowerX, fQuakeX);
    m_fQuakePowerY = std::max(m_fQuakePowerY, fQuakeY);
    m_fQuakePowerZ = std::max(m_fQuakePowerZ, fQuakeZ);
}

void clCamera::setQuakeBoost(float fMagnificationX, float fMagnificationY, float fMagnificationZ)
{
    if (!m_car_camera_conf) return;
    const clSqRaceCameraConf& c = *m_car_camera_conf;
    setQuake(c.m_fQuakeBoostX * fMagnificationX, c.m_fQuakeBoostY * fMagnificationY, c.m_fQuakeBoostZ * fMagnificationZ);
}

void clCamera::setQuakeHitFragile(float fMagnificationX, float fMagnificationY, float fMagnificationZ)
{
    if (!m_car_camera_conf) return;
    const clSqRaceCameraConf& c = *m_car_camera_conf;
    setQuake(c.m_fQuakeHitFragileX * fMagnificationX, c.m_fQuakeHitFragileY * fMagnificationY,
             c.m_fQuakeHitFragileZ * fMagnificationZ);
}

void clCamera::setQuakeHitCar(float fMagnificationX, float fMagnificationY, float fMagnificationZ)
{
    if (!m_car_camera_conf) return;
    const clSqRaceCameraConf& c = *m_car_camera_conf;
    setQuake(c.m_fQuakeHitCarX * fMagnificationX, c.m_fQuakeHitCarY * fMagnificationY,
             c.m_fQuakeHitCarZ * fMagnificationZ);
}

void clCamera::setQuakeHitWall(float fMagnificationX, float fMagnificationY, float fMagnificationZ)
{
    if (!m_car_camera_conf) return;
    const clSqRaceCameraConf& c = *m_car_camera_conf;
    setQuake(c.m_fQuakeHitWallX * fMagnificationX, c.m_fQuakeHitWallY * fMagnificationY,
             c.m_fQuakeHitWallZ * fMagnificationZ);
}

void clCamera::update(bool hchange, bool hpoint_camera)
{
    const clSqRaceCameraConf& c = *m_car_camera_conf;
    // Each press toggles between 0 and 1 unless setMode has locked the mode.
    if (!m_fixed && hchange) {
        m_mode = m_mode + 1;
        if (m_mode >= 2) m_mode = 0;
    }
    if (hpoint_camera && m_mode != 0) {
        m_mode = 0;
    }
    // The boost pulse knocks the weight down each time it is back at full.
    if (m_boost && m_boost_mode_per == 1.0f) {
        float e = m_mode == 0 ? c.m_fBoostEffectBViewPer : c.m_fBoostEffectDViewPer;
        m_boost_mode_per = 1.0f - e * m_boost_effect_per;
    }
    // The effect weight decays every frame, so each later knock is smaller. Example: with a view
    // weight of 0.5, the first knock takes the weight to 0.5; once the effect has decayed to 0.25,
    // a knock only takes it to 0.875.
    m_boost_effect_per *= c.m_fBoostEffectAttenuationPer;
    m_boost_mode_per =
        clampf(m_boost_mode_per + (m_boost ? c.m_fBoostModeToBoostPer : c.m_fBoostModeToRacePer), 0.0f, 1.0f);
    if (m_boost) {
        // Rises 0.15 per frame and reaches 1 on the seventh frame. setup uses |sin(PI*p)|, which
        // is zero at both ends, so the pitch kick rises and falls within those frames.
        m_boost_pitch_per = std::min(m_boost_pitch_per + 0.15f, 1.0f);
        m_boost_frame += 1;
    } else {
        m_boost_frame = 0;
    }
    // The drift weight only rises while drifting without boost; boost overrides drift.
    m_fDriftModePer = clampf(m_fDriftModePer + ((m_bDrift && !m_boost) ? c.m_fDriftModeToDriftPer
                                                                          : c.m_fDriftModeToRacePer),
                             0.0f, 1.0f);
    // Closes 30% of the gap each frame: from 0 toward 100 it goes 30, 51, 65.7.
    m_speed = clampf(m_speed + (m_target_speed - m_speed) * 0.3f, 0.0f, 250.0f);
    if (m_target_distance_scale != m_distance_scale) {
        // Steps up 0.2 (0 to 1 in 5 frames) or down 0.125 (1 to 0 in 8 frames); setup only checks
        // whether it has reached 0.
        m_distance_scale = clampf(m_distance_scale + (m_target_distance_scale > m_distance_scale ? 0.2f : -0.125f),
                                  0.0f, 1.0f);
    }
}

void clCamera::interpolatorCamera(const clMatrix& hnow_cam, const clMatrix& htarget_cam, float hper, int inter_mode,
                                  bool hinit)
{
    const clSqRaceCameraConf& c = *m_car_camera_conf;
    clMatrix r(hnow_cam);
    if (hinit) {
        // A snap: the target's orientation itself, whatever the frame rate.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) r.list[row * 4 + col] = htarget_cam.list[row * 4 + col];
    } else {
        float delay = inter_mode == 0 ? c.m_race_camera_delay : c.m_race_bonnet_camera_delay;
        float dmin = inter_mode == 0 ? c.m_race_camera_delay_min : c.m_race_bonnet_camera_delay_min;
        float dmax = inter_mode == 0 ? c.m_race_camera_delay_max : c.m_race_bonnet_camera_delay_max;
        float x = hper * delay;
        // The lag factor is hper*delay clamped to [dmin, dmax]. For the chase view, setup passes
        // hper as grip times delay, so the delay enters twice.
        float a = x < dmin ? dmin : std::min(x, dmax);
        int fc = clSqAppConf::isLive() ? clSqAppConf::getInstance().m_frame_count : clSqAppConf::DEFAULT_FRAME_COUNT;
        // Below 60 frames a second each frame follows by more; above, no less than at 60.
        float k = float(std::max(1, fc > 0 ? 60 / fc : 1));
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                float& e = r.list[row * 4 + col];
                e += (htarget_cam.list[row * 4 + col] - e) * k * a;
            }
        }
    }
    // Blending elements one by one generally leaves axes that are neither unit length nor at right
    // angles; normalizeYZ is applied on both paths.
    r.normalizeYZ();
    // The position follows the target with no lag, so calcVector in setup measures offsets from
    // the car's current position.
    r.list[12] = htarget_cam.list[12];
    r.list[13] = htarget_cam.list[13];
    r.list[14] = htarget_cam.list[14];
    m_camera_matrix2 = r;
}

float clCamera::upperCameraStep_() const
{
    // The high view drops while the bonnet view is shown or above speed 70; a flying car that has
    // already started rising keeps rising.
    if (m_disp != 0 || m_target_speed > 70.0f) {
        return -STEP_U;
    }
    if (m_bFlyingCar && m_fUpperCameraPer != 0.0f) {
        return STEP_U;
    }
    float car_y = m_posture_matrix.list[13];
    // Probes ground at 60, 80, 100, 120 and 140 units along -Z of the car's posture. A ramp
    // surface more than 5 units above the car raises the view.
    for (int i = 0; i < 5; ++i) {
        stVector3 p;
        m_posture_matrix.calcVector(&p, 0.0f, 0.0f, -(60.0f + 20.0f * float(i)));
        float h = 0.0f;
        stVector3 n;
        tdGroundAttribute attr = 0;
        if (clGroundColl::chkPointHeightDifference(&p, 10.0f, &h, &n, &attr) && (attr & RAMP_ATTR) != 0 &&
            h - car_y > 5.0f) {
            return STEP_U;
        }
    }
    return -STEP_U;
}

void clCamera::correctPosition_(clVector3* hpos, bool hchase_test)
{
    float h = 0.0f;
    stVector3 n;
    // Outside the grid there is no ground, and so no ramp under the camera.
    tdGroundAttribute attr = 0;
    if (finite3(*hpos) && clGroundColl::chkPointHeightDifference(hpos, 10.0f, &h, &n, &attr)) {
        // Keeps at least 8 units above mud or river ground and 4 above any other ground; this only
        // ever raises the camera.
        float clear = (attr & (MUD1 | RIVER1)) != 0 ? 8.0f : 4.0f;
        hpos->y = std::max(hpos->y, h + clear);
    } else {
        // Cleared because a failed test may have written the attribute.
        attr = 0;
    }

    if (hchase_test && (attr & JUMP1) == 0 && clPlaneHitLayerManager::isLive() &&
        clPlaneHitLayerManager::getInstance().hasLayer(PLANE_LAYER_ID_CAMERA)) {
        const clPlaneHitManager& walls = clPlaneHitLayerManager::getInstance().getLayer(PLANE_LAYER_ID_CAMERA);
        clVector3 car(m_posture_matrix.list[12], m_posture_matrix.list[13], m_posture_matrix.list[14]);
        // Each segment runs from the car to a probe point that setup placed 50 units past the
        // camera and 30 to either side.
        const clVector3* probes[3] = {&cCamPosRight, &cCamPosLeft, &cCamPosCenter};
        for (const clVector3* probe : probes) {
            // A segment that is not finite would report a hit with a NaN point
            // and poison the push for good.
            if (!finite3(car) || !finite3(*probe)) continue;
            stVector3 hit, normal;
            if (!walls.chkLoop(car, *probe, hit, normal)) continue;
            if (!finite3(hit) || !finite3(normal)) continue;
            float dx = probe->x - hit.x, dy = probe->y - hit.y, dz = probe->z - hit.z;
            // Depth is how far the probe lies past the wall. Example: depth 10 with normal (1,0,0)
            // lowers the correction's x by 1.8, of which 0.18 moves the camera this frame.
            float depth = std::sqrt(dx * dx + dy * dy + dz * dz);
            m_vCamWallHitCorrection.x -= 0.18f * depth * normal.x;
            m_vCamWallHitCorrection.y -= 0.18f * depth * normal.y;
            m_vCamWallHitCorrection.z -= 0.18f * depth * normal.z;
        }
    }
    // Only x and z move the camera; y builds up and decays but is never applied.
    hpos->x += 0.1f * m_vCamWallHitCorrection.x;
    hpos->z += 0.1f * m_vCamWallHitCorrection.z;
    // Once the segments are clear, the push fades by 10% per call, to about 35% after 10 calls.
    m_vCamWallHitCorrection.x *= 0.9f;
    m_vCamWallHitCorrection.y *= 0.9f;
    m_vCamWallHitCorrection.z *= 0.9f;
}

void clCamera::setup(bool hinit)
{
    const clSqRaceCameraConf& c = *m_car_camera_conf;
    // Used as blend weights: 0 keeps the race setting, and 1 uses the jump, boost or drift
    // setting.
    const float J = m_jump_frame;
    const float B = m_boost_mode_per;
    const float D = m_fDriftModePer;

    // 1. The view shown; a jump or a requested hold shows the chase view.
    m_disp = (m_mode == 1 && J <= 0.0f && m_distance_scale <= 0.0f) ? 1 : 0;
    clMatrix target(m_posture_matrix);
    target.rotateAY(PI);
    // Stepped before the chase pose is built, so this frame's weight is used.
    m_fUpperCameraPer = clampf(m_fUpperCameraPer + upperCameraStep_(), 0.0f, 1.0f);
    const float U = m_fUpperCameraPer;

    // 2. Shake offsets; the C library draws only while shaking is on.
    float qx = 0.0f, qy = 0.0f, qz = 0.0f;
    if (m_bQuakeEnable) {
        // Shake grows with speed: none up to 20, full from 120, and half at 70.
        float s = clampf((m_target_speed - 20.0f) * 0.01f, 0.0f, 1.0f);
        int r1 = std::rand();
        int r2 = std::rand();
        int r3 = std::rand();
        // r % 200 - 100 spans -99..100, so each offset is about ±1 times power times s; y is
        // doubled.
        qx = float(100 - r1 % 200) * 0.01f * s * m_fQuakePowerX;
        qy = float(100 - r2 % 200) * 0.02f * s * m_fQuakePowerY;
        qz = float(100 - r3 % 200) * 0.01f * s * m_fQuakePowerZ;
    }
    // Decays every frame, even with shake disabled.
    m_fQuakePowerX *= c.m_fQuakeAttenuation;
    m_fQuakePowerY *= c.m_fQuakeAttenuation;
    m_fQuakePowerZ *= c.m_fQuakeAttenuation;

    clMatrix view;
    clVector3 pos;
    float bx = 0.0f, by = 0.0f;
    if (m_disp == 0) {
        // 3. Chase orientation.
        float hper;
        if (U != 0.0f) {
            target = m_posture_matrix;
            target.normalizeYZ();
            target.rotateAY(PI);
            target.rotateAX(-70.0f * DEG * std::sin(U * 90.0f * DEG));
            hper = 0.5f;
        } else {
            // Level: keep heading and pitch, drop the roll.
            target.list[0] = target.list[10];
            target.list[1] = 0.0f;
            target.list[2] = -target.list[8];
            target.list[4] = 0.0f;
            target.list[5] = 1.0f;
            target.list[6] = 0.0f;
            target.normalizeYZ();
            target.rotateAX(std::fabs(std::sin(PI * m_boost_pitch_per)) * 0.75f +
                            -c.m_jump_camera_xangle * std::sin(J * 90.0f * DEG) * DEG);
            // A flying car follows with a fixed factor of 1; otherwise grip scales the lag.
            hper = m_bFlyingCar ? 1.0f : m_grip * c.m_race_camera_delay;
        }
        interpolatorCamera(m_camera_matrix2, target, hper, 0, hinit);

        // 4. Chase position.
        float dist = (1.0f - U) + 1.5f * U;
        float x = (J * c.m_jump_camera_pos_x + (1.0f - J) * c.m_race_camera_pos_x) * dist;
        float y = (J * c.m_jump_camera_pos_y +
                   (1.0f - J) * (B * c.m_fBoostPosBViewY +
                                 (1.0f - B) * (D * c.m_fDriftPosY + (1.0f - D) * c.m_race_camera_pos_y))) *
                  dist;
        float z = (J * c.m_jump_camera_pos_z +
                   (1.0f - J) * (B * c.m_fBoostPosBViewZ +
                                 (1.0f - B) * (D * c.m_fDriftPosZ + (1.0f - D) * c.m_race_camera_pos_z))) *
                  dist;
        // S is 1 at standstill and 0 from speed 125, so the z offset shifts by up to -5 units at
        // low speed.
        float S = clampf(1.0f - 0.008f * m_speed, 0.0f, 1.0f);
        float Q = c.m_fQuakeBViewPer;
        float xl = (1.0f - U) * (x + Q * qx);
        // At U = 1 the conf offsets and shake drop out, leaving fixed offsets of 12 up and 83.375
        // along z.
        float yl = (1.0f - U) * (y + Q * qy) + 12.0f * U;
        float zl = (1.0f - U) * (z + Q * qz - 5.0f * S) + 83.375f * U;
        m_camera_matrix2.calcVector(&pos, xl, yl, zl);
        m_camera_matrix2.calcVector(&cCamPosRight, xl + 30.0f, yl, zl + 50.0f);
        m_camera_matrix2.calcVector(&cCamPosLeft, xl - 30.0f, yl, zl + 50.0f);
        m_camera_matrix2.calcVector(&cCamPosCenter, xl, yl, zl + 50.0f);
        m_camera_matrix2.setTrans(&pos);
        view = m_camera_matrix2;
        // The tilt goes on the copy only, so the matrix followed next frame is not tilted.
        view.rotateAX(c.m_race_camera_rot_x * DEG);
    } else {
        // 5. Bonnet orientation and position; the camera itself does not shake.
        target.normalizeYZ();
        target.rotateAX(-c.m_jump_camera_xangle * std::sin(J * 90.0f * DEG) * DEG);
        interpolatorCamera(m_camera_matrix2, target, m_grip * c.m_race_cockpit_camera_delay, 1, hinit);
        m_camera_matrix2.calcVector(&pos, c.m_race_cockpit_camera_pos_x,
                                    (1.0f - B) * c.m_race_cockpit_camera_pos_y + B * c.m_fBoostPosDViewY,
                                    (1.0f - B) * c.m_race_cockpit_camera_pos_z + B * c.m_fBoostPosDViewZ);
        m_camera_matrix2.setTrans(&pos);
        // In the bonnet view the shake moves the bonnet model, not the camera.
        bx = 0.1f * c.m_fQuakeDViewPer * qx + m_fEngineQuakeX;
        by = 0.1f * c.m_fQuakeDViewPer * qy + m_fEngineQuakeY;
        view = m_camera_matrix2;
    }

    // 6. Field of view.
    float base = m_disp == 0 ? c.m_race_camera_fov : c.m_race_bonnet_camera_fov;
    float F = 1.0f;
    if (m_boost_frame != 0) {
        // The sine argument grows about 0.147 per boost frame and caps at 1, so F dips to about
        // 0.61 by frame 3 and is back at 1 from frame 7.
        F = 1.0f - 0.4f * std::sin(PI * std::min(float(m_boost_frame) * 0.25f * 0.58823526f, 1.0f));
    }
    // With J and D at 0 this is base*F; with D = 1 it is base times the drift factor; with J = 1
    // it is the jump fov alone.
    m_fov = base * (F * (1.0f - D) + D * c.m_fDriftFovPer) * (1.0f - J) + J * c.m_jump_camera_fov;

    // 7. Clearance and wall push move only the view, not the followed matrix.
    correctPosition_(&pos, m_disp == 0 && J == 0.0f && U == 0.0f);
    view.setTrans(&pos);
    m_world_matrix = view;

    // 8. The view.
    clView& v = raceCameraView();
    v.setDrawRect(m_left, m_top, m_width, m_height);
    v.setClip(1.0f, 100000.0f);
    v.setAspect(m_aspect);
    v.setFov(m_fov);
    v.setCenter(0.0f, 0.0f);
    setRaceCameraWorld(v, m_world_matrix);
    if (m_disp == 1) {
        // Runs after m_world_matrix is set above, because the bonnet placement is built from it.
        putBonnetMatrix_(bx, by);
    }
    v.setup();
}

void clCamera::putBonnetMatrix_(float hbx, float hby)
{
    // Only the six player cars have a bonnet model.
    if (_pPlayerCarObject == nullptr || m_car_id < CAR_ID_Q1_A || m_car_id > CAR_ID_Q3_B) {
        return;
    }
    const sBonnetCameraTable& row = bonnet_camera_param_table[m_car_id];
    float sx = row.scale_x;
    // The model is mirrored on x only when mirror mode and its start flip are both on.
    if (clGameIo::isLive() && clGameIo::getInstance().m_mirror_mode &&
        clGameIo::getInstance().m_mirror_mode_start_flip) {
        sx = -row.scale_x;
    }
    // The shake offset is limited to ±0.4 per axis.
    float ox = row.cam_offset_x + clampf(hbx, -0.4f, 0.4f);
    float oy = row.cam_offset_y + clampf(hby, -0.4f, 0.4f);
    NNS_MATRIX w, rot, trans, wr, m;
    std::memcpy(w.M, m_world_matrix.list, sizeof w.M);
    nnMakeRotateYMatrix(&rot, 0x7FFF);
    nnMakeTranslateMatrix(&trans, ox, oy, row.cam_offset_z);
    // The product is world, then rotation, then translation, with the scale applied last.
    nnMultiplyMatrix(&wr, &w, &rot);
    nnMultiplyMatrix(&m, &wr, &trans);
    nnScaleMatrix(&m, &m, sx, row.scale_y, row.scale_z);
    _pPlayerCarObject->getCarDispPtr()->setBonnetPostureMatrix_(m);
}
