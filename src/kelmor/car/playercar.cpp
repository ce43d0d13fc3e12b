/*
 * Constructs a player truck and copies its engine state to and from a packet record. The
 * constructor places the car at (hx, hz) facing hdir, clears motion, wall, jump and suspension
 * state, and gives each wheel its own ground-bump generator. It then sets the car to the ground
 * height below it and reads three ground-slip factors from a script. hit ends any drift.
 * getPlayerCarData and setPlayerCarData move the same five engine values in opposite directions.
 */
#include "kelmor/car/playercar.h"

#include "carcore/grdcoll.h"
#include "carcore/s_util.h"
#include "kelmor/car/car_posture.h"
#include "kelmor/car/playercar_drift.h"
#include "base/UtilDefs.h"

clPlayerCar::clPlayerCar(int hplayerid, const stCarStatus* hcar_status, float hx, float hz,
                         float hdir, nsKelmorGameDef::emCarId hcar_id)
    : m_playerid(hplayerid),
      m_car_status(hcar_status),
      m_car_id(hcar_id),
      m_engine(hcar_status->m_engine_status, hcar_status->m_engine_member),
      m_wall_resist(0.7f),
      m_reverse(false),
      _bModelInitMode(false)
{
    m_tns.init(hx, 0.0f, hz);
    m_old_tns.init(&m_tns);
    m_dir = hdir;
    m_posture.identity();
    // m_dir is kept in degrees and converted only when it is applied to the matrix.
    m_posture.rotateAY(nsCarPosture::degToRad(m_dir));
    m_old_posture.identity();
    m_cam_posture.identity();
    // The draw posture starts equal to the physics posture.
    m_draw_posture.init(&m_posture);
    m_roll.identity();

    m_v.zero();
    m_nv.zero();
    m_mv.zero();
    m_force.zero();
    m_old_force.zero();
    m_gforce.zero();
    m_down.zero();
    m_nvforce.zero();
    m_bdir = 0.0f;
    m_dir_ofs = 0.0f;
    m_grip = 0.0f;
    m_grip1 = 0.0f;
    m_speed = 0.0f;
    m_ft_rot = 0.0f;
    m_rt_rot = 0.0f;
    m_wall_reflect_wait = 0;
    m_effwait = 0.0f;
    m_volume = 0.0f;
    m_steer = 0.0f;
    m_disp_steer = 0.0f;
    m_exec_steer = 0.0f;
    m_exec_accel = 0.0f;
    m_exec_brake = 0.0f;
    m_reflect = 0.0f;
    m_mue_offset = 0.0f;
    m_drift_offset = 0.0f;
    m_drift_scale = 0.0f;
    m_direct_move_vector.zero();
    for (clVector3& n : m_wall_hit_normal) {
        n.zero();
    }
    m_wall_hit_ave_normal.zero();
    m_wall_hit_pos.zero();
    m_wall_hit_tire = 0;
    m_wall_hit_angle = 0.0f;
    m_gravity_mode = 0;
    m_set_gforce = 0.0f;
    for (float& k : m_k) {
        k = 0.0f;
    }
    m_ce_c = 0.0f;
    m_ce_f = 0.0f;
    m_old_dir = m_dir;
    m_hitwait = 1.0f;

    m_wallhit = m_wallhit_front = m_wallhit_rea = false;
    m_jump_flag = m_fly = m_landing_effect = false;
    m_set_gforce_flag = m_skid_flag = false;
    m_drift = m_engine_over_force = m_grd_check_flag = false;
    m_limited_landing = m_limited_landing_start = false;
    m_bTireOnJumpBoard = false;

    m_grip_normal.init(0.0f, 1.0f, 0.0f);
    m_road_normal.init(0.0f, 1.0f, 0.0f);
    m_jump_normal.init(0.0f, 1.0f, 0.0f);
    m_jump_pos.zero();
    m_jump.zero();

    for (int i = 0; i < 4; ++i) {
        m_grd[i] = true;
        m_attr[i] = 0;
        m_grdY[i] = 0.0f;
        // Every wheel's m_sus starts at 2.5.
        m_sus[i] = 2.5f;
        m_sus_k[i] = 0.0f;
        m_sus_l[i] = 0.0f;
        m_sus_m[i] = 0.0f;
        m_tire[i].zero();
        // The second argument is 0, 100, 200 and 300 for the four wheels.
        m_cGroundBump[i].Init(nsGameRace::enTARGET_CAR_PLAYER, 100UL * static_cast<unsigned long>(i));
    }

    // All three ground ids start as DART1 until the ground is sampled.
    m_grdid = m_left_grdid = m_right_grdid = DART1;
    m_gravity_lim = 157.5f;
    m_speed_per = 1.0f;
    m_target_spd_scale = m_target_mue_scale = 1.0f;
    m_spd_scale = m_mue_scale = m_mue_ef_scale = 1.0f;
    m_body_scale = 1.3f;
    m_limited_landing_status = LIMITED_LANDING_STATUS_NOTHING;
    m_limited_landing_wait = 10;
    m_effective_ground_attribute_flag = true;

    float height = 0.0f;
    // The search looks within a height difference of 10. On success, both the current and the old
    // y are set, so the first step sees no vertical jump; otherwise y stays at 0.
    if (clGroundColl::chkPointHeightDifference(&m_tns, 10.0f, &height, nullptr, nullptr)) {
        m_tns.y = height;
        m_old_tns.y = height;
    }
    FloatValueIsNaN(m_tns.y);

    m_bDriftStartFlag = false;
    m_iDriftModeStep = 0;
    m_iDriftModeCount = 0;
    m_iDriftEndCounter = 0;
    m_iDriftEndCount = 30;
    m_iDriftEndCheck = 0;
    m_fDriftActionParam = 0.0f;
    m_fDriftMotionAngle = 0.0f;
    m_fDriftStartSpeed = 0.0f;
    m_nDriftCounter = 0;
    m_fDriftSpeedSum = 0.0f;
    m_fDriftAngleSum = 0.0f;
    // The drift tuning is built in here; the script below does not override it.
    m_fDriftMode_StartSpeed = 50.0f;
    m_fDriftMode_EndAngle = 5.0f;
    m_iDriftMode_EndCount = 30;
    m_fDriftMode_ReturnAngle = 8.0f;
    m_fDriftMode_ReturnInAdd = 0.015f;
    m_fDriftMode_ReturnOutAdd = 0.0075f;
    m_fDriftMode_Power = 200.0f;
    m_fDriftMode_Add = 0.002f;
    m_fDriftMode_Max = 70.0f;
    m_fDriftMode_Under = 2.0f;
    m_fDriftMode_InvSteer = 0.3f;
    m_fDriftMode_Grip = 0.82f;
    m_fDriftMode_SpeedScale = 0.04f;

    m_fGroundSlip = 0.0f;
    m_fGroundSlipResistPer = 0.6f;
    m_fGroundSlipReactionPer = 0.8f;
    m_fGroundSlipBodyAnglePer = 1.3f;

    bool ok = false;
    // Only the three ground-slip factors come from the script. Any VM that is returned is closed,
    // even when the run failed.
    HSQUIRRELVM v = sqRunScript(BASE_FILE_PATH, &ok);
    if (v != nullptr) {
        // A script that fails to run keeps every built-in value.
        if (ok) {
            sqReadFloat(v, BASE_FILE_PATH, "PLAYERCAR_GROUND_SLIP_RESIST_PER", &m_fGroundSlipResistPer);
            sqReadFloat(v, BASE_FILE_PATH, "PLAYERCAR_GROUND_SLIP_REACTION_PER", &m_fGroundSlipReactionPer);
            sqReadFloat(v, BASE_FILE_PATH, "PLAYERCAR_GROUND_SLIP_BODYANGLE_PER", &m_fGroundSlipBodyAnglePer);
        }
        sq_close(v);
    }
}

// A hit by another car ends a drift.
void clPlayerCar::hit(bool)
{
    // The bool is ignored; endDrift clears the drift flag and its counters.
    nsPlayerCarDrift::endDrift(*this);
}

void clPlayerCar::getPlayerCarData(stPlayerCarPacket* hdata) const
{
    // Copies the five engine fields that setPlayerCarData restores in the same pairing.
    hdata->m_rpm = m_engine.m_rpm;
    hdata->m_torque = m_engine.m_torque;
    hdata->m_target_rpm = m_engine.m_target_rpm;
    hdata->m_resistance = m_engine.m_resistance;
    hdata->m_change_scale = m_engine.m_change_scale;
}

void clPlayerCar::setPlayerCarData(const stPlayerCarPacket* hdata)
{
    // Writes go through the engine's setters rather than straight into its fields.
    m_engine.setRPM(hdata->m_rpm);
    m_engine.setTorque(hdata->m_torque);
    m_engine.setTargetRPM(hdata->m_target_rpm);
    m_engine.setResistance(hdata->m_resistance);
    m_engine.setChangeScale(hdata->m_change_scale);
}
