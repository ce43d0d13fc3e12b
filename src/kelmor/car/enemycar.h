/*
 * Declares the tuning record for a computer truck and the class that runs that truck's physics.
 * The record holds the truck's size, weight, grip, drift and tire constants, the wheel and body
 * corner positions, and a pointer to an engine record; nsEnemyCarData provides a constant default
 * record with its engine and torque data. clEnemyCar keeps a pointer to one such record, takes
 * steering, accelerator and brake through exec, and exposes its state as public fields. The inline
 * setters overwrite velocity, position, gravity and contact state between calls to exec.
 */
#pragma once

#include "carcore/engine1.h"
#include "carcore/grdcoll_def.h"
#include "carcore/mmath.h"
#include "kelmor/car/GroundBumpGenerator.h"
#include "kelmor/car/KartContactDamage.h"
#include "carcore/car_param_def.h"

// Tuning of one computer truck. Each car works on its own copy.
typedef struct _st_enemy_car_status_ {
    int m_base_root_id;
    bool m_spin_enable;
    float m_jump_accel_limit_angle;
    float m_steer_per;
    float m_steer;
    float m_slip_steer;
    float m_jump_steer;
    float m_width;
    float m_height;
    float m_length;
    float m_weight;
    stVector3 m_model_scale;
    float m_max_speed;
    float m_max_speed2;
    float m_mue;
    float m_min_grip;
    float m_grip_change_up;
    float m_grip_change_down;
    float m_grip1_change;
    float m_max_move_dir;
    float m_mue_lim;
    float m_grip_per;
    float m_max_g_angle;
    float m_gforce_scale_old;
    float m_force_resist;
    float m_side_force_resist;
    float m_hit_weight;
    tdDriftMode m_drift_mode;
    float m_gforce_scale;
    float m_drift_angle;
    float m_drift_recover;
    float m_drift_angle_range;
    float m_drift_k_keep;
    float m_drift_k_steer;
    float m_drift_a_offset;
    float m_drift_a_scale;
    float m_front_force_mue;
    float m_drift_speed_offset;
    float m_ft_radius;
    float m_rt_radius;
    // The four wheel positions in the car's own space; the per-wheel arrays in clEnemyCar also
    // have four entries each.
    stVector3 m_tire_pos[4];  // FL, FR, RL, RR; +x is the car's left
    stVector3 m_body_pos[4];
    // copyEnemyCarStatus keeps the destination's pointer and copies the record it points to, so
    // each copy owns its own engine storage.
    stEngine1* m_engine_status;
    int m_engine_member;
    float m_w;
    float m_skid_limit;
    float m_kk;
    float m_inverse_force_mue;
    float m_g_center;
    float m_g_limit;
    float m_g_scale;
} stEnemyCarStatus;

namespace nsEnemyCarData {

// Constant default data: cars read it, and a car that needs its own values works on a copy.
extern const stCurve l_tq[7];
extern const stEngine1 l_engine_status[1];
extern const stEnemyCarStatus CarStatusCarDataDefualt;

}  // namespace nsEnemyCarData

// Copies a record into one whose engine record and curve storage belong to
// its holder: the destination keeps its engine pointers and receives the
// first engine record and its curve points. The destination's storage must
// hold the source's number of points.
void copyEnemyCarStatus(const stEnemyCarStatus& hstatus1, stEnemyCarStatus* hstatus2);

// The physics of one computer truck: a trimmed twin of the player car with a
// fixed steering angle, its own constants and a bounce on landing.
class clEnemyCar {
public:
    // m_car_status is a pointer, not a copy, so the record passed here must stay alive for as long
    // as the car.
    clEnemyCar(int hplayerid, const stEnemyCarStatus* hcar_status, float hx, float hz, float hdir);
    ~clEnemyCar();
    // Copy and assignment are deleted, so a car can only be passed by pointer or reference.
    clEnemyCar(const clEnemyCar&) = delete;
    clEnemyCar& operator=(const clEnemyCar&) = delete;

    // Advances the car by one step from the steering, accelerator and brake inputs.
    void exec(float hsteer, float haccel, float hbrake, bool hf);

    void execTireAction();
    void calcRoll();
    void addRoll(const clVector3* hv);
    void execTireAction2();
    void calcPostureTire();
    void calcPosture();
    void chkWallHit();

    // Replaces the whole velocity vector, including its vertical part.
    void setForce(const clVector3* hv) { m_force.init(hv); }
    void setTmpAddForce(const clVector3* hv) { m_tmp_add_force.init(hv); }
    void setDirection(float hdir);
    void rotateDirection(float hdir);
    void setPosture(clMatrix* hm);
    void setPostureWithTranslate(clMatrix* hm);
    void setTranslate(const clVector3* hv) { m_tns.init(hv); }
    // The vertical part stays: a computer car keeps falling.
    void clearForce(bool)
    {
        // Only x and z are zeroed; m_force.y keeps the fall speed. The contact accumulator fed by
        // addKartContactVector is reset as well.
        m_force.x = 0.0f;
        m_force.z = 0.0f;
        m_contact.init();
    }
    // Despite its name, this replaces the stored vector rather than adding to it.
    void addMoveVector(clVector3* hv) { m_direct_move_vector.init(hv); }
    // Contact vectors accumulate until the next clearForce.
    void addKartContactVector(const clVector3* hv) { m_contact.add(hv); }
    // Sets only the vertical part of m_down; x and z stay as they are.
    void setGravityForce(float hforce) { m_down.y = hforce; }
    // Treats m_force as metres per second. For example, a length of 25 gives 90 km/h.
    float getSpeedKM() const { return m_force.length() * 3.6f; }
    // Squared length with no square root: 25 m/s gives 625.
    float getForcePower2() const { return m_force.length2(); }
    void getGroundAttribute(tdGroundAttribute* hl, tdGroundAttribute* hr) const
    {
        *hl = m_left_grdid;
        *hr = m_right_grdid;
    }
    // A car in the air never reports a skid, whatever m_skid_flag holds.
    bool getSkidFlag() const { return m_fly ? false : m_skid_flag; }
    float getRearTireRotation() const { return m_rt_rot; }
    float getSteer() const { return m_steer; }
    float getExecSteer() const { return m_exec_steer; }
    const clVector3& getTns() const { return m_tns; }
    clEngine1& getEngine() { return m_engine; }
    float getDirection() const { return m_dir; }

    const int m_playerid;
    const stEnemyCarStatus* m_car_status;
    clEngine1 m_engine;
    float m_wall_resist;
    bool m_reverse;
    float m_real_mue;
    // World position, written by setTranslate and read by getTns.
    clVector3 m_tns;
    clVector3 m_old_tns;
    clMatrix m_posture;
    clMatrix m_draw_posture;
    clMatrix m_cam_posture;
    clMatrix m_old_posture;
    clVector3 m_v;
    clVector3 m_nv;
    clVector3 m_mv;
    // Velocity, despite the name; getSpeedKM reads its length as m/s.
    clVector3 m_force;
    clVector3 m_tmp_add_force;
    clVector3 m_gforce;
    clVector3 m_down;
    clVector3 m_grip_normal;
    clKartContactDamage m_contact;
    float m_volume;
    float m_steer;
    float m_exec_steer;
    float m_exec_accel;
    float m_exec_brake;
    float m_dir;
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
    // Each of these arrays has one entry per wheel.
    bool m_grd[4];
    clVector3 m_tire[4];
    float m_sus[4];
    float m_sus_k[4];
    float m_sus_l[4];
    float m_sus_m[4];
    nsGameRace::clGroundBump m_cGroundBump[4];
    clVector3 m_jump_pos;
    clVector3 m_jump;
    clVector3 m_jump_normal;
    bool m_jump_flag;
    bool m_landing_effect;
    bool m_fly;
    unsigned int m_uFlyCount;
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
    float m_wall_hit_angle;
    int m_wall_hit_tire;
    float m_ce_c;
    float m_ce_f;
};
