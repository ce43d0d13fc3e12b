#pragma once

#include <memory>

#include "carcore/obb.h"
#include "carcore/vector3f.h"
#include "kelmor/car/car_crash.h"
#include "kelmor/car/car_disp.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/car/car_hit_state.h"
#include "kelmor/car/car_object.h"
#include "kelmor/car/car_search.h"
#include "kelmor/car/enemycar.h"
#include "base/game_def-kelmor.h"
#include "kelmor/race/race_enemycar_comm_manager.h"
#include "kelmor/race/race_managers.h"

// One computer-driven truck of a race (slots 4 to 23): its physics, crash
// state, radars, display, effects and link records. Each frame it picks
// steer, accelerator and brake from the course route (or from wall rays when
// the stage has no route), steps the physics once and reports the car to the
// referee.
class clCarEnemyObject {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;
    typedef clCarCrash<clEnemyCar> tdCrash;

    typedef nsCarHitState::_stHitData _stHitData;
    typedef nsCarHitState::stObbSurfaceHitState stObbSurfaceHitState;
    // The roomier side (1 left, -1 right) and the wall distance on the
    // narrower one.
    struct stEvasionChkWall {
        int dir = 1;
        float range = 0.0f;
    };

    clCarEnemyObject(nsKelmorGameDef::emPlayerId henemy_id, const clCarObjectParam& hparam, bool hsound);
    virtual ~clCarEnemyObject();
    clCarEnemyObject(const clCarEnemyObject&) = delete;
    clCarEnemyObject& operator=(const clCarEnemyObject&) = delete;

    void setIdleFlag(bool hidle) { setIdleFlag_(hidle); }
    void input(float hsteer, float haccel, float hbrake, bool hboost) { input_(hsteer, haccel, hbrake, hboost); }
    void update() { update_(); }
    void updateHit();
    void updateCommRecv() { updateCommRecv_(); }
    void setCarHitState(clOBB::emObbSurfaceIndex hface, nsKelmorGameDef::emPlayerId hother,
                        const clVector3f& hcoll_point, const clVector3f& hoverlap)
    {
        setCarHitState_(hface, hother, hcoll_point, hoverlap);
    }
    void setHighSpeedMoving() { m_high_speed = true; }

    void setIdleFlag_(bool hidle) { m_idle_flag = hidle; }
    void input_(float hsteer, float haccel, float hbrake, bool hboost);
    void update_();
    void updateCommRecv_();
    void setCarHitState_(clOBB::emObbSurfaceIndex hface, nsKelmorGameDef::emPlayerId hother,
                         const clVector3f& hcoll_point, const clVector3f& hoverlap);

    const clOBB* getObbPtr() const { return &m_obb; }
    const clOBB* getObbPtr_() const { return &m_obb; }
    nsKelmorGameDef::emPlayerId getPlayerId() const { return m_player_id; }
    nsKelmorGameDef::emPlayerId getPlayerId_() const { return m_player_id; }
    const clVector3& getPosition() const { return m_car_logic->m_tns; }

    void setLockOnState(int hstate)
    {
        if (hstate != _kLockOnState) {
            _nLockOnStateCount = 0;
        }
        _kLockOnState = hstate;
    }
    int getLockOnState() const { return _kLockOnState; }
    int getLockOnStateCount() const { return _nLockOnStateCount; }
    void setCameraLength2(float h)
    {
        _fCameraLength = h;
        m_effector.setCameraLength2(h);
    }
    float getCameraLength2() const { return _fCameraLength; }
    void setCameraVecDot(float h)
    {
        _fCameraDot = h;
        m_effector.setCameraVecDot(h);
    }
    float getCameraVecDot() const { return _fCameraDot; }

    // What the race, the tests and the display read.
    const clCarObjectParam& getCarParam_() const { return m_car_param; }
    clEnemyCar* getCarLogic_() { return m_car_logic.get(); }
    const clEnemyCar* getCarLogic_() const { return m_car_logic.get(); }
    tdCrash& getCarCrash_() { return *m_car_crash; }
    clCarDisp& getCarDisp_() { return m_car_disp; }
    clCarEffectorHandle& getEffector_() { return m_effector; }
    stEnemyCarStatus& getCarStatus_() { return *m_car_status; }
    float getSteer_() const { return m_steer; }
    float getAccel_() const { return m_accel; }
    float getBrake_() const { return m_brake; }
    bool isHighSpeedMoving_() const { return m_high_speed; }
    bool isJumpAction_() const { return m_jump_action_flag; }
    const stObbSurfaceHitState& getHitState_(clOBB::emObbSurfaceIndex hface) const { return m_obb_hit_state[hface]; }
    const stEnemyCarCommData& getSendCommData_() const { return m_send_comm_data; }
    const nsCarSearch::clRay& getLeftRay_() const { return m_left_ray; }
    const nsCarSearch::clRay& getRightRay_() const { return m_right_ray; }
    float getEvasionBrakeLimitMin_() const { return m_evasion_brake_liimit_min; }
    int getDrivePlaneIndex_() const { return m_drive_prev_pass_plane_idx; }
    const clVector3f& getDriveTarget_() const { return m_drive_next_pass_point; }
    const stPassPointStatus& getDriveStatus_() const { return m_drive_point_status; }
    bool isRouteDriving_() const { return m_drive_ready; }

    // The driving steps on their own, for tests: each starts from the
    // frame's decisions as they stand.
    void evasionChkWall_(stEvasionChkWall* hout);
    void updateRadarEvasion_(const stEvasionChkWall& hwall);
    void updateRadarBrake_();
    void updateControl_();
    // The factory stage's pass-point speed rule for a target status.
    void updateSpeedLimit_(const stPassPointStatus& hstatus);
    void updateJumpAction_();
    void resetCarHitResult_();
    void updateCarHitResult_();
    // The engine sound's control value for an rpm: a fifth of it, 0 to 800.
    static int engineControl_(float hrpm)
    {
        const float v = hrpm * 0.2f;
        return v >= 800.0f ? 800 : (v > 0.0f ? static_cast<int>(v) : 0);
    }
    // The steer toward a target from the dot product of the flat left axis
    // and the direction to it; a target nearly straight ahead gives none.
    static float steerFromDot_(float hd) { return hd > -0.02f && hd < 0.02f ? 0.0f : -hd; }
    void setDecisions_(float hsteer, float haccel, float hbrake)
    {
        m_steer = hsteer;
        m_accel = haccel;
        m_brake = hbrake;
    }

private:
    void inputGameRule_();
    void updateCar2_();
    void updateComm_();
    void updateCommSend_();
    void outputGameRule_();
    void updateDrive_();
    void initDrive_();
    // Takes the first of the current plane's followers that the move from
    // the last position to hpos crossed, and the target after it.
    void crossPlanes_(const clDrive& hdrive, const clVector3f& hpos);
    void updateDisp_();
    void updateEffect_();
    void updateSound_();
    void updateObb_();
    void takeDown_(int hother, const clVector3& hother_force);
    void collBody_(int hother, const clVector3f& hoverlap);
    bool isCrashIdle_() const { return m_car_crash->getMode() == tdCrash::CRASH_MODE_NOTHING; }

    const clCarObjectParam m_car_param;
    const nsKelmorGameDef::emPlayerId m_player_id;
    bool m_high_speed = false;
    std::unique_ptr<clEnemyCar> m_car_logic;
    std::unique_ptr<tdCrash> m_car_crash;
    std::unique_ptr<clCarSearch<clEnemyCar>> m_car_search_brake;
    std::unique_ptr<clCarSearch<clEnemyCar>> m_car_search_evasion;
    clCarDisp m_car_disp;
    clVector3f m_car_scale{1.0f};
    clCarEffectorHandle m_effector;
    std::unique_ptr<stEnemyCarStatus> m_car_status;
    std::unique_ptr<stEngine1> m_engine_status;
    std::unique_ptr<stCurve[]> m_engine_list;
    bool m_idle_flag = true;
    float m_steer = 0.0f, m_accel = 0.0f, m_brake = 0.0f;
    bool m_jump_action_flag = false;
    int m_pos_index = 0;
    clVector3 m_pos[2];
    int m_se_handle = -1;
    const bool m_sound;
    stEnemyCarCommData m_send_comm_data;
    stEnemyCarCommData m_recv_comm_data;
    stObbSurfaceHitState m_obb_hit_state[clOBB::OBB_ID_TERMINAL];
    clOBB m_obb;
    clVector3f m_drive_prev_car_pos{0.0f};
    int m_drive_prev_pass_plane_idx = -1;
    clVector3f m_drive_next_pass_point{0.0f};
    stPassPointStatus m_drive_point_status = clPassPoint::defaultStatus();
    bool m_drive_ready = false;
    float m_evasion_brake_liimit_min = 30.0f;
    float m_evasion_wall_hit_limit_range = 50.0f;
    nsCarSearch::clRay m_left_ray;
    nsCarSearch::clRay m_right_ray;
    float _fCameraLength = -1.0f;
    float _fCameraDot = -1.0f;
    int _kLockOnState = 0;
    int _nLockOnStateCount = 0;
};

// The car-to-car test's question; a computer car is never held by a wall.
inline bool isAgainstWall(const clCarEnemyObject&) { return false; }
