#pragma once

#include <list>
#include <memory>

#include "carcore/mmath.h"
#include "carcore/obb.h"
#include "kelmor/car/car_crash.h"
#include "kelmor/car/car_disp.h"
#include "kelmor/car/car_disp_container.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/car/car_hit_state.h"
#include "kelmor/car/car_landing_judge.h"
#include "kelmor/car/car_object_param.h"
#include "kelmor/car/car_search.h"
#include "base/game_def-kelmor.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/car/playercar.h"

class clCamera;

// The Euler angles of a watched posture and how much each changed since the
// last update, in degrees.
class clDifferenceAngle {
public:
    void init(const clMatrix* hposture);
    void update();

    const clMatrix* m_posture = nullptr;
    float m_diff_rx = 0.0f, m_diff_ry = 0.0f, m_diff_rz = 0.0f;
    float m_old_rx = 0.0f, m_old_ry = 0.0f, m_old_rz = 0.0f;
};

// Drives a car by itself along its route, after the goal and in the test
// drive. Without a route it does nothing.
template <class T>
class clAutoDrive {
public:
    clAutoDrive(T& hcar, nsKelmorGameDef::emPlayerId hplayer_id, bool hlink_out);
    // One sub-step; false when there was no route to drive along.
    bool updateDrive();

    T& m_car_logic;
    const nsKelmorGameDef::emPlayerId m_player_id;
    bool m_link_out;
    bool m_ready = false;
    nsSystem::nsMath::clVector3f m_drive_prev_car_pos{0.0f};
    int m_drive_prev_pass_plane_idx = -1;
    nsSystem::nsMath::clVector3f m_drive_next_pass_point{0.0f};
    float m_steer = 0.0f, m_accel = 0.0f, m_brake = 0.0f;
};

// The race actor of one player car: the truck physics plus everything a race
// needs around it (input, boost blend, breakables, wall crashes, jumps, car
// hits, the box other cars test against).
class clCarObject {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;
    typedef clCarCrash<clPlayerCar> tdCrash;

    class clCarImageEffect {
    public:
        void setCarDisp(clCarDisp* hdisp) { m_car_disp = hdisp; }
        void hitCar(float hadd) { m_break = clamp01(m_break + hadd); }
        void hitWall(float hadd) { m_break = clamp01(m_break + hadd); }
        void hitFragile(float hadd) { m_break = clamp01(m_break + hadd); }
        void landing(float hadd) { m_dirty = clamp01(m_dirty + hadd); }
        void run(float hadd) { m_dirty = clamp01(m_dirty + hadd); }
        void update()
        {
            if (m_car_disp != nullptr) m_car_disp->setImageEffect_(m_break, m_dirty);
        }

        clCarDisp* m_car_disp = nullptr;
        float m_break = 0.0f;
        float m_dirty = 0.0f;

    private:
        static float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
    };

    typedef nsCarHitState::_stHitData _stHitData;
    typedef nsCarHitState::stObbSurfaceHitState stObbSurfaceHitState;

    clCarObject(nsKelmorGameDef::emPlayerId hplayer_id, const clCarObjectParam& hparam, bool hsound);
    virtual ~clCarObject();
    clCarObject(const clCarObject&) = delete;
    clCarObject& operator=(const clCarObject&) = delete;

    void input(float hsteer, float haccel, float hbrake, bool hboost) { input_(hsteer, haccel, hbrake, hboost); }
    void update() { update_(); }
    void updateHit();
    // The seat and steering record of this car for this frame.
    void getKSCarData(stKSCarData* hdata) const { getKSCarData_(hdata); }
    void getKSCarData_(stKSCarData* hdata) const;
    // Feeds the race camera what it follows and how it should shake.
    void getCamera(clCamera* hcamera) { getCamera_(hcamera); }
    void getCamera_(clCamera* hcamera);
    // Draw time: the display and effect driver up to date, the camera distance measured.
    void updateDraw(int h) { updateDraw_(h); }
    void updateDraw_(int);
    void updateDrawShadow(int h) { updateDrawShadow_(h); }
    void updateDrawShadow_(int);
    void updateSound_();
    void resetCarHitResult_();
    void updateCarHitResult_();

    void input_(float hsteer, float haccel, float hbrake, bool hboost);
    void update_();

    void setCarHitState_(clOBB::emObbSurfaceIndex hface, nsKelmorGameDef::emPlayerId hother,
                         const clVector3f& hcoll_point, const clVector3f& hoverlap);
    void setIdleFlag_(bool hidle);
    bool setLockOnState(int hstate);
    int getLockOnState() const { return _kLockOnState; }
    int getLockOnStateCount() const { return _nLockOnStateCount; }
    void setFocusFlag_(bool h) { m_focus_flag = h; }
    void setHighSpeedMoving_();
    void setModelInitMode();
    void setAutoDrive_(bool hlink_out);
    void setPowerLevel_(float h) { m_power_level = h; }
    float getPowerLevel_() const { return m_power_level; }
    void setCorrectionPitchAndRoll_(float hpitch, float hroll)
    {
        m_fCorrectionPitchDeg = hpitch;
        m_fCorrectionRollDeg = hroll;
    }
    void lepCarStatus_(const stCarStatus* hbase, const stCarStatus* hboost, float hper, stCarStatus* hout);
    void setLightColor_(float hr, float hg, float hb, float ha);
    // An orb to the boost gauge from the car, for boost this cabinet earned.
    void launchBonus_(float hboost);
    // The body model whose nodes place the car's effects.
    const clDrawObject* carModel_() const;
    void getGroundAttribute_(tdGroundAttribute* hleft, tdGroundAttribute* hright) const
    {
        m_car_logic->getGroundAttribute(hleft, hright);
    }

    nsKelmorGameDef::emPlayerId getPlayerId_() const { return m_player_id; }
    const clCarObjectParam& getCarParam_() const { return m_car_param; }
    // This frame's input as input_ left it.
    void getInput_(float* hsteer, float* haccel, float* hbrake) const
    {
        *hsteer = m_steer;
        *haccel = m_accel;
        *hbrake = m_brake;
    }
    clPlayerCar* getCarLogic_() { return m_car_logic.get(); }
    const clPlayerCar* getCarLogic_() const { return m_car_logic.get(); }
    clCarDisp* getCarDispPtr() { return &m_car_disp; }
    // The display's tint; an owner's colour for a ghost, which the actor
    // does not overwrite.
    bool setColor_(float hr, float hg, float hb, float ha);
    const clOBB* getObbPtr_() const { return &m_obb; }
    float getObjectAlphaColor_() const { return m_fObjectAlphaColor; }
    float getJumpBonusBoostTimer_() const { return m_jump_bouns_boost_timer; }
    int getFragileHitBoostPoint_() const { return m_fragile_hit_boost_point; }
    bool isHitCar_() const { return m_car_hit_flag; }
    bool isHitOtherCar_() const { return m_other_car_hit_timer > 0.0f; }
    int getHitOtherCarPow_() const { return m_other_car_hit_pow; }
    bool isHitFragile_() const { return m_fragile_hit_timer > 0.0f; }
    bool isHitWall_() const { return m_wallhit_timer > 0; }
    float getCameraLength2() const { return _fCameraLength; }
    void setCameraLength2(float h) { _fCameraLength = h; }
    float getCameraVecDot() const { return _fCameraDot; }
    void setCameraVecDot(float h) { _fCameraDot = h; }
    static bool isTakeDownFlag() { return _bLocalPlayerTakeDown; }
    static void clearTakeDownFlag() { _bLocalPlayerTakeDown = false; }
    static bool isLandingFlag() { return _bLocalPlayerLanding; }
    static void clearLandingFlag() { _bLocalPlayerLanding = false; }

    const clVector3& getPosition_() const { return m_car_logic->m_tns; }
    const clVector3& getForce_() const { return m_car_logic->m_force; }
    const clMatrix& getPostureMatrix_() const { return m_car_logic->m_posture; }
    float getSpeedKM_() const { return m_car_logic->getSpeedKM(false); }
    bool chkFly_() const { return m_car_logic->m_fly; }
    void setForce_(const clVector3& hv) { m_car_logic->setForce(&hv); }
    float getBoostPower_() const;
    void setLogicUpdateCount_(int hcount) { m_count = hcount; }
    // False, and nothing changed, for a record with a value that is not a
    // number: it comes from another cabinet.
    bool setPlayerCarData_(const stPlayerCarPacket& hdata);
    void getPlayerCarData_(stPlayerCarPacket* hdata) const { m_car_logic->getPlayerCarData(hdata); }

    bool isAutoDrive_() const { return m_auto_drive != nullptr; }
    const clAutoDrive<clPlayerCar>* getAutoDrive_() const { return m_auto_drive.get(); }
    bool isJumpAction_() const { return m_jump_action_flag; }
    float getBoostPer_() const { return m_boost_per; }
    const stCarStatus& getCarStatus_() const { return *m_car_status; }
    tdCrash& getCarCrash_() { return *m_car_crash; }
    const clCarLandingJudge& getLandingJudge_() const { return *m_car_landing_judge; }
    emKelmorSheetRoadStatus getRoadStatus_(bool hright) const { return hright ? m_rs_right_status : m_rs_left_status; }
    const clCarImageEffect& getImageEffect_() const { return m_image_effect; }
    clCarEffectorHandle& getEffector_() { return m_effector; }
    int getPrevHitSurface_() const { return m_obb_prev_hit_surface; }

    // The heading change, in degrees, that turns a car facing hforward back
    // toward the course direction hcourse (both on the ground plane); 0 for a
    // car within 75 degrees of the course.
    static float calcReverseRunTurn(float hfx, float hfz, float hcx, float hcz);

private:
    void updateCar2_();
    void updateAutoDrive_();
    void updateFragile_(const clVector3& hprev);
    void updateDispPose_();
    void updateBoostBlend_();
    void updateObb_();
    void updateWallCrash_();
    void updateJumpAction_();
    void updateRoadStatus_();
    void bookLanding_();
    void updateReverseRun_();
    void writeRecord_();
    void endBoost_();
    void collBody_(int hother, const clVector3f& hoverlap);
    void victimSpin_(nsKelmorGameDef::emPlayerId hattacker);
    bool isActiveMachine_() const;
    bool isBoostNow_() const;
    // The normalised course direction ahead of the car, or the car's own
    // heading where no course plane lies ahead.
    clVector3 courseDirection_() const;
    float frameCount_() const;
    int modelIndex_() const;

public:
    static bool isEnableTakeDown(nsKelmorGameDef::emPlayerId hplayer, nsKelmorGameDef::emPlayerId htarget);

private:
    const clCarObjectParam m_car_param;
    const nsKelmorGameDef::emPlayerId m_player_id;
    const bool m_sound;
    bool m_focus_flag = false;
    bool m_high_speed = false;
    std::unique_ptr<clPlayerCar> m_car_logic;
    std::unique_ptr<tdCrash> m_car_crash;
    std::unique_ptr<clCarSearch<clPlayerCar>> m_car_search_brake;
    std::unique_ptr<clCarSearch<clPlayerCar>> m_car_search_evasion;
    std::unique_ptr<clAutoDrive<clPlayerCar>> m_auto_drive;
    std::unique_ptr<clAutoDrive<clPlayerCar>> m_auto_drive_race;
    clCarDisp& m_car_disp;
    clCarEffectorHandle m_effector;
    std::unique_ptr<stCarStatus> m_car_status;
    std::unique_ptr<stEngine1> m_engine_status;
    std::unique_ptr<stCurve[]> m_engine_list;
    int m_engine_room = 0;
    std::unique_ptr<clCarLandingJudge> m_car_landing_judge;
    clDifferenceAngle m_diff_angle;
    float m_boost_per = 0.0f;
    bool m_idle_flag = true;
    bool m_hit_boost_enemy = false;
    bool m_hit_boost_player = false;
    float m_steer = 0.0f, m_accel = 0.0f, m_brake = 0.0f;
    bool m_jump_action_flag = false;
    float m_jump_frame = 0.0f;
    float m_jump_action_wait_time = 0.0f;
    float m_jump_bouns_boost_timer = 0.0f;
    int m_pos_index = 0;
    clVector3 m_pos[2];
    clMatrix m_jump_posture;
    int m_se_handle = -1;
    bool m_se_skid_flag = false;
    bool _bModelInitMode = false;
    bool m_rs_left_fly = false, m_rs_right_fly = false;
    emKelmorSheetRoadStatus m_rs_left_status = KSRS_DEFAULT;
    emKelmorSheetRoadStatus m_rs_right_status = KSRS_DEFAULT;
    float m_old_down = 0.0f;
    float m_fragile_hit_timer = 0.0f;
    float m_fragile_hit_diff = 0.0f;
    int m_fragile_hit_dir = 0;
    int m_fragile_hit_boost_point = 0;
    bool m_car_hit_flag = false;
    float m_other_car_impact = 0.0f;
    float m_power_level = 0.0f;
    float m_no_body_timer = 10.0f;
    float m_fly_crash_damage = 1.0f;
    clMatrix m_demo_posture;
    stObbSurfaceHitState m_obb_hit_state[clOBB::OBB_ID_TERMINAL];
    clOBB::emObbSurfaceIndex m_obb_prev_hit_surface = clOBB::OBB_ID_TERMINAL;
    clOBB m_obb;
    int m_landing_timer = 0;
    int m_wallhit_timer = 0;
    float m_other_car_hit_timer = 0.0f;
    int m_other_car_hit_pow = 0;
    float m_fragile_no_reaction_timer = 0.0f;
    clCarImageEffect m_image_effect;
    int m_count = 1;
    float m_fCorrectionPitchDeg = 0.0f, m_fCorrectionRollDeg = 0.0f;
    float m_fObjectAlphaColor = 1.0f;
    int m_nCameraMode = 0;
    float _fCameraLength = -1.0f;
    float _fCameraDot = -1.0f;
    int _kLockOnState = 0;
    int _nLockOnStateCount = 0;

    static inline int _nTakeDownLastTarget = -1;
    static inline int _nTakeDownContinuosTimer = 0;
    static inline bool _bLocalPlayerTakeDown = false;
    static inline bool _bLocalPlayerLanding = false;

public:
    // Camera mode, as the camera set-up leaves it (jump camera speed).
    void setCameraMode_(int hmode) { m_nCameraMode = hmode; }
    static int getTakeDownLastTarget() { return _nTakeDownLastTarget; }
};

// The car-to-car test's question: a car pressed against a wall is not moved.
bool isAgainstWall(const clCarObject& hcar);
