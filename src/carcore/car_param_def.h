#pragma once

#include "carcore/engine1.h"
#include "carcore/mmath.h"

typedef int tdDriftMode;

// Every tuning constant of a player truck. The normal and boost records are
// shared by all player cars; each car blends them into a working record.
typedef struct _st_car_status_ {
    float m_steer_per;
    float m_steer;
    float m_slip_steer;
    float m_jump_steer;
    float m_width;
    float m_height;
    float m_length;
    float m_weight;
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
    float m_air_resistance;
    float m_mair_resistance;
    float m_gravity[2];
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
    stVector3 m_tire_pos[4];  // FL, FR, RL, RR; +x is the car's left
    stVector3 m_body_pos[4];
    stEngine1* m_engine_status;
    int m_engine_member;
    float m_w;
    float m_skid_limit;
    float m_kk;
    float m_inverse_force_mue;
    float m_g_center;
    float m_g_limit;
    float m_g_scale;
    float m_velocity;
    float m_slope_velocity;
} stCarStatus;
