/*
 * Declares the player truck: its script path, its physics routines, its accessors and all of its
 * state as public fields. The constructor needs a tuning record, held by pointer, and a car id.
 * Small inline helpers overwrite or scale the velocity, gravity, contact and landing state between
 * steps. The routines in nsPlayerCarDrift read and write the drift fields below directly.
 */
#pragma once

#include "carcore/engine1.h"
#include "carcore/grdcoll_def.h"
#include "kelmor/car/GroundBumpGenerator.h"
#include "kelmor/car/KartContactDamage.h"
#include "carcore/car_param_def.h"
#include "base/game_def-kelmor.h"
#include "base/playercar_packet.h"
#include "carcore/mmath.h"

// NOTHING is the only value; both the constructor and setLimitedLanding set it.
enum emLimitedLandingStatus {
    LIMITED_LANDING_STATUS_NOTHING = 0,
};

// The physics of one player truck. All members are public: the race car
// object, the camera, effects and sound read them directly.
class clPlayerCar {
public:
    // The constructor reads the three ground-slip factors from this script.
    static constexpr const char* BASE_FILE_PATH = "data-kelmor/car_data3/player_car_base.nut";

    // hcar_status is kept as a pointer, so the record must outlive the car.
    clPlayerCar(int hplayerid, const stCarStatus* hcar_status, float hx, float hz, float hdir,
                nsKelmorGameDef::emCarId hcar_id);

    // The physics step and its wheel, posture and wall routines.
    void exec(float hsteer, float haccel, float hbrake, bool hDriveMode);
    void execTireAction();
    void calcRoll();
    void addRoll(const clVector3* hv);
    void execTireAction2();
    void calcPostureTire();
    void calcPosture();
    void chkWallHit();
    void calcSF(clVector3* hret);
    void setPosture(clMatrix* hm);
    void setPostureWithTranslate(clMatrix* hm);
    void setDirection(float hdir);
    void rotateDirection(float hdir);
    bool isSetPosWallHit(clVector3& htns);
    void calcPostureFit();

    // These two exchange the same five engine values.
    void getPlayerCarData(stPlayerCarPacket* hdata) const;
    void setPlayerCarData(const stPlayerCarPacket* hdata);

    // Unlike the computer car, this clears the vertical part of the velocity too.
    void clearForce(bool)
    {
        m_force.zero();
        m_contact.init();
    }
    // setForce replaces the velocity, while addForce adds to it.
    void setForce(const clVector3* hv) { m_force.init(hv); }
    void addForce(const stVector3* hv) { m_force.add(hv); }
    // Despite its name, this replaces the stored vector.
    void addMoveVector(clVector3* hv) { m_direct_move_vector.init(hv); }
    void addKartContactVector(const clVector3* hv) { m_contact.add(hv); }
    void setSpeedScale(float hscale) { m_speed_per = hscale; }
    // Scales both velocity and rpm. For example, k = 0.5 turns 30 m/s into 15 m/s and 4000 rpm
    // into 2000.
    void effectSlowdown(float k)
    {
        m_force *= k;
        m_engine.setRPM(m_engine.m_rpm * k);
    }
    void setGravityMode(int hmode) { m_gravity_mode = hmode; }
    void setGravityForce(float hforce) { m_down.y = hforce; }
    void setModelInitMode() { _bModelInitMode = true; }
    // Each call resets the status to NOTHING, clears the start flag and sets the wait to 10, even
    // if the flag does not change.
    void setLimitedLanding(bool hflag)
    {
        m_limited_landing = hflag;
        m_limited_landing_status = LIMITED_LANDING_STATUS_NOTHING;
        m_limited_landing_start = false;
        m_limited_landing_wait = 10;
    }
    void setEffectiveGroundAttributeFlag(bool hflag) { m_effective_ground_attribute_flag = hflag; }
    void hit(bool);

    const clVector3& getTns() const { return m_tns; }
    clEngine1& getEngine() { return m_engine; }
    float getDirection() const { return m_dir; }
    float getExecSteer() const { return m_exec_steer; }
    // The steering value for display is held apart from the steering value used in the step.
    float getSteerForDisp() const { return m_disp_steer; }
    float getWallHitAngle() const { return m_wall_hit_angle; }
    float getRearTireRotation() const { return m_rt_rot; }
    // The bool is ignored; 20 m/s gives 72 km/h.
    float getSpeedKM(bool) const { return m_force.length() * 3.6f; }
    bool getSkidFlag() const { return m_fly ? false : m_skid_flag; }
    void getGroundAttribute(tdGroundAttribute* hl, tdGroundAttribute* hr) const
    {
        *hl = m_left_grdid;
        *hr = m_right_grdid;
    }

    const int m_playerid;
    const stCarStatus* m_car_status;
    nsKelmorGameDef::emCarId m_car_id;
    clEngine1 m_engine;
    float m_wall_resist;
    bool m_reverse;
    // False after construction and set by setModelInitMode.
    bool _bModelInitMode;
    clVector3 m_tns;
    clVector3 m_old_tns;
    clMatrix m_posture;
    clMatrix m_draw_posture;
    clMatrix m_cam_posture;
    clMatrix m_old_posture;
    clVector3 m_v;
    clVector3 m_nv;
    clVector3 m_mv;
    // Velocity in m/s, as read by getSpeedKM.
    clVector3 m_force;
    clVector3 m_old_force;
    clVector3 m_gforce;
    clVector3 m_down;
    clVector3 m_grip_normal;
    clKartContactDamage m_contact;
    float m_volume;
    float m_steer;
    float m_disp_steer;
    float m_exec_steer;
    float m_exec_accel;
    float m_exec_brake;
    // Heading in degrees.
    float m_dir;
    // Drift offset in degrees. turn moves it and clamps it to plus or minus m_fDriftMode_Max;
    // correctAngle decays it.
    float m_dir_ofs;
    float m_old_dir;
    float m_bdir;
    float m_grip;
    float m_grip1;
    float m_speed;
    float m_ft_rot;
    float m_rt_rot;
    clVector3 m_nvforce;
    clMatrix m_roll;
    bool m_wallhit;
    bool m_wallhit_front;
    bool m_wallhit_rea;
    int m_wall_reflect_wait;
    float m_hitwait;
    float m_effwait;
    bool m_grd[4];
    // One ground attribute per wheel, cleared to 0 at construction.
    tdGroundAttribute m_attr[4];
    float m_grdY[4];
    clVector3 m_tire[4];
    float m_sus[4];
    float m_sus_k[4];
    float m_sus_l[4];
    float m_sus_m[4];
    clVector3 m_jump_pos;
    clVector3 m_jump;
    clVector3 m_jump_normal;
    bool m_jump_flag;
    bool m_fly;
    bool m_landing_effect;
    tdGroundAttribute m_grdid;
    tdGroundAttribute m_left_grdid;
    tdGroundAttribute m_right_grdid;
    float m_set_gforce;
    bool m_set_gforce_flag;
    bool m_skid_flag;
    float m_gravity_lim;
    float m_speed_per;
    float m_drift_offset;
    float m_drift_scale;
    float m_mue_offset;
    float m_mue_scale;
    float m_spd_scale;
    float m_target_mue_scale;
    float m_target_spd_scale;
    float m_mue_ef_scale;
    bool m_drift;
    bool m_engine_over_force;
    bool m_grd_check_flag;
    float m_body_scale;
    clVector3 m_wall_hit_pos;
    clVector3 m_direct_move_vector;
    float m_k[4];
    float m_reflect;
    clVector3 m_wall_hit_normal[4];
    clVector3 m_wall_hit_ave_normal;
    bool m_effective_ground_attribute_flag;
    emLimitedLandingStatus m_limited_landing_status;
    bool m_limited_landing;
    bool m_limited_landing_start;
    int m_limited_landing_wait;
    float m_wall_hit_angle;
    int m_wall_hit_tire;
    int m_gravity_mode;
    clVector3 m_road_normal;
    bool m_bTireOnJumpBoard;
    nsGameRace::clGroundBump m_cGroundBump[4];
    // Weighted by m_fGroundSlipBodyAnglePer when motionAngle tilts the drawn body.
    float m_fGroundSlip;
    float m_fGroundSlipResistPer;
    float m_fGroundSlipReactionPer;
    float m_fGroundSlipBodyAnglePer;
    // Drift runtime state follows; startDrift and endDrift reset it.
    bool m_bDriftStartFlag;
    int m_iDriftModeStep;
    int m_iDriftModeCount;
    int m_iDriftEndCounter;
    int m_iDriftEndCount;
    int m_iDriftEndCheck;
    // Drift strength, held between 0 and 1, that moves 1/30 toward the drift flag's state on each
    // execDriftMode call.
    float m_fDriftActionParam;
    // Eased toward its target by motionAngle.
    float m_fDriftMotionAngle;
    // The speed passed to startDrift; limitSpeed compares it with the speed it is given.
    float m_fDriftStartSpeed;
    int m_nDriftCounter;
    float m_fDriftSpeedSum;
    float m_fDriftAngleSum;
    // Drift tuning; the constructor sets every value below.
    float m_fDriftMode_StartSpeed;
    float m_fDriftMode_EndAngle;
    int m_iDriftMode_EndCount;
    float m_fDriftMode_ReturnAngle;
    float m_fDriftMode_ReturnInAdd;
    float m_fDriftMode_ReturnOutAdd;
    float m_fDriftMode_Power;
    float m_fDriftMode_Add;
    float m_fDriftMode_Max;
    float m_fDriftMode_Under;
    float m_fDriftMode_InvSteer;
    float m_fDriftMode_Grip;
    float m_fDriftMode_SpeedScale;
    float m_ce_c;
    float m_ce_f;
};
