#pragma once

#include <memory>

#include "carcore/mmath.h"
#include "base/game_def-kelmor.h"
#include "kelmor/race/sq_race_camera_conf.h"

class clSqRaceConf;
class clCarObject;

// The view of this cabinet's car during a race: a chase camera behind the
// car (mode 0) and a bonnet camera at the driver's place (mode 1). It lags
// the car in orientation only, blends to its jump place, pulses on boost,
// shifts on drift, shakes on hits, rises to a high view behind a slow car on
// a ramp, keeps clear of the ground and is pushed back from camera walls.
class clCamera {
public:
    clCamera(const clSqRaceConf& hrace_conf, nsKelmorGameDef::emCarId hcar_type_id, int hleft, int htop, int hwidth,
             int hheight);
    virtual ~clCamera();
    clCamera(const clCamera&) = delete;
    clCamera& operator=(const clCamera&) = delete;

    void init() { setup(true); }

    // What the car tells the camera every frame.
    void setPostureMatrix(const clMatrix& hposture_matrix) { m_posture_matrix = hposture_matrix; }
    void setGrip(float hgrip) { m_grip = hgrip; }
    void setJumpFrame(float hjump_frame) { m_jump_frame = hjump_frame; }
    void setSpeed(float hspeed) { m_target_speed = hspeed; }
    void setTargetDistanceScale(float hscale) { m_target_distance_scale = hscale; }
    void setFlyingCar(bool bFlag) { m_bFlyingCar = bFlag; }
    void setDrift(bool hdrift) { m_bDrift = hdrift; }
    void setQuakeEnableFalg(bool bEnable) { m_bQuakeEnable = bEnable; }
    void setBoost(bool hboost);
    void setQuake(float fQuakeX, float fQuakeY, float fQuakeZ);
    void setQuakeBoost(float fMagnificationX, float fMagnificationY, float fMagnificationZ);
    void setQuakeHitFragile(float fMagnificationX, float fMagnificationY, float fMagnificationZ);
    void setQuakeHitCar(float fMagnificationX, float fMagnificationY, float fMagnificationZ);
    void setQuakeHitWall(float fMagnificationX, float fMagnificationY, float fMagnificationZ);
    void setBonnetEngineQuake(float fQuakeX, float fQuakeY, float fQuakeZ)
    {
        m_fEngineQuakeX = fQuakeX;
        m_fEngineQuakeY = fQuakeY;
        m_fEngineQuakeZ = fQuakeZ;
    }

    // What the race tells it.
    void setCarObject(clCarObject* pCarObj) { _pPlayerCarObject = pCarObj; }
    // Chase view, locked: the view button no longer works.
    void setMode(int hmode)
    {
        m_mode = hmode;
        m_fixed = true;
    }
    void setCurrentPlayer(int hside) { m_side = hside; }
    void setSingleView(bool hsingle_view) { m_single_view = hsingle_view; }

    // Once a frame after the car's inputs: the view button's press of this
    // frame and whether the point cameras show the car.
    void update(bool hchange, bool hpoint_camera);
    // Places the camera and writes the current view; hinit snaps the
    // orientation onto its target.
    void setup(bool hinit);

    int getCameraMode() const { return m_mode; }
    int getDispMode() const { return m_disp; }
    float getPositionX() const { return m_camera_matrix2.list[12]; }
    float getPositionY() const { return m_camera_matrix2.list[13]; }
    float getPositionZ() const { return m_camera_matrix2.list[14]; }

    const clSqRaceCameraConf& getConf() const { return *m_car_camera_conf; }
    // The world matrix of the last setup's camera (the view's inverse camera).
    const clMatrix& getWorldMatrix() const { return m_world_matrix; }
    float getFov() const { return m_fov; }

    clVector3 cCamPosRight, cCamPosLeft, cCamPosCenter;
    const clSqRaceConf& m_race_conf;
    const nsKelmorGameDef::emCarId m_car_id;
    std::unique_ptr<clSqRaceCameraConf> m_car_camera_conf;
    int m_mode = 0;
    int m_disp = 0;
    clMatrix m_camera_matrix2;
    clMatrix m_posture_matrix;
    float m_jump_frame = 0.0f;
    float m_grip = 1.0f;
    const int m_left, m_top, m_width, m_height;
    const float m_aspect;
    bool m_fixed = false;
    float m_target_speed = 0.0f;
    float m_speed = 0.0f;
    float m_target_distance_scale = 0.0f;
    float m_distance_scale = 0.0f;
    int m_side = 0;
    bool m_single_view = false;
    bool m_boost = false;
    float m_boost_mode_per = 0.0f;
    float m_boost_pitch_per = 0.0f;
    float m_boost_effect_per = 0.0f;
    int m_boost_frame = 0;
    float m_fDriftModePer = 0.0f;
    bool m_bDrift = false;
    bool m_bQuakeEnable = true;
    float m_fQuakePowerX = 0.0f, m_fQuakePowerY = 0.0f, m_fQuakePowerZ = 0.0f;
    float m_fEngineQuakeX = 0.0f, m_fEngineQuakeY = 0.0f, m_fEngineQuakeZ = 0.0f;
    clVector3 m_vCamWallHitCorrection;
    clCarObject* _pPlayerCarObject = nullptr;
    float m_fUpperCameraPer = 0.0f;
    bool m_bFlyingCar = false;

private:
    void interpolatorCamera(const clMatrix& hnow_cam, const clMatrix& htarget_cam, float hper, int inter_mode,
                            bool hinit);
    float upperCameraStep_() const;
    // Ground clearance, then the wall push; hchase_test: the wall segments
    // may be tested this frame.
    void correctPosition_(clVector3* hpos, bool hchase_test);
    void putBonnetMatrix_(float hbx, float hby);

    clMatrix m_world_matrix;
    float m_fov = 0.0f;
};
