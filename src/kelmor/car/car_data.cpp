/*
 * Builds the program's normal and boost car records, and blends between them by a boost fraction.
 * makeCarStatus gives every parameter a starting value; the two records differ only in the front
 * tyre position and in which engine record they point to. LepCarStatus mixes the scalar members
 * into a working record, and LepCarStatusEngine mixes the engine records and their curves.
 */
#include "kelmor/car/car_data.h"

#include <algorithm>
#include <cmath>

namespace {

// At start both curves hold the same points.
stCurve s_normal_curve[7] = {
    {0.0f, 0.0f},          {500.0f, 8.638889f},   {1000.0f, 17.277779f}, {2000.0f, 25.944447f},
    {3000.0f, 34.555557f}, {4000.0f, 43.194447f}, {5000.0f, 55.555557f},
};
stCurve s_boost_curve[7] = {
    {0.0f, 0.0f},          {500.0f, 8.638889f},   {1000.0f, 17.277779f}, {2000.0f, 25.944447f},
    {3000.0f, 34.555557f}, {4000.0f, 43.194447f}, {5000.0f, 55.555557f},
};
stEngine1 s_normal_engine = {s_normal_curve, 7, 5000.0f, 21.0f, 0.1f, 3.0f};
stEngine1 s_boost_engine = {s_boost_curve, 7, 5000.0f, 21.0f, 0.1f, 3.0f};

stCarStatus makeCarStatus(float hfront_z, stEngine1* hengine)
{
    // Value-initialised, so every member not set below starts at zero.
    stCarStatus s{};
    s.m_steer_per = 1.0f;
    s.m_steer = 0.8f;
    s.m_jump_steer = s.m_width = s.m_height = s.m_length = 1.0f;
    s.m_mue_lim = s.m_force_resist = s.m_side_force_resist = 1.0f;
    s.m_grip_change_up = s.m_grip_change_down = s.m_grip1_change = 1.0f;
    s.m_weight = 1500.0f;
    s.m_max_speed = s.m_max_speed2 = 300.0f;
    s.m_mue = 0.3f;
    s.m_min_grip = 0.005f;
    s.m_max_move_dir = 15.0f;
    s.m_grip_per = 0.7f;
    s.m_max_g_angle = 45.0f;
    s.m_gforce_scale_old = 0.45f;
    s.m_air_resistance = s.m_mair_resistance = 0.01f;
    s.m_gravity[0] = s.m_gravity[1] = -0.696f;
    s.m_hit_weight = 2.0f;
    s.m_drift_mode = 0;
    s.m_drift_angle = 50.0f;
    s.m_drift_angle_range = 22.0f;
    s.m_drift_k_keep = 0.012f;
    s.m_drift_k_steer = 0.00002f;
    s.m_drift_a_offset = 0.1f;
    s.m_drift_a_scale = 0.003f;
    s.m_ft_radius = s.m_rt_radius = 4.0f;
    const float x = 7.49896f;
    // Tyre and body corners share one layout: ±7.49896 across, the given z at the front and -10.88
    // at the rear.
    const stVector3 pos[4] = {{x, 0.0f, hfront_z}, {-x, 0.0f, hfront_z}, {x, 0.0f, -10.88f}, {-x, 0.0f, -10.88f}};
    for (int i = 0; i < 4; ++i) {
        s.m_tire_pos[i] = pos[i];
        s.m_body_pos[i] = pos[i];
    }
    s.m_engine_status = hengine;
    // One engine record: the one passed in.
    s.m_engine_member = 1;
    s.m_g_center = 0.7f;
    s.m_g_limit = 0.03f;
    return s;
}

float lep(float u, float a, float t, float b)
{
    // With u = 1 - t, this gives a at t 0 and b at t 1, and goes past b when t is above 1.
    return u * a + t * b;
}

}  // namespace

namespace nsCarData {

// Front tyres sit at 11.68 in the normal record and at 12.48 in the boost one.
stCarStatus CarStatusCarData = makeCarStatus(11.68f, &s_normal_engine);
stCarStatus BoostCarStatusCarData = makeCarStatus(12.48f, &s_boost_engine);

}  // namespace nsCarData

void LepCarStatus(const _st_car_status_& hnormal, const _st_car_status_& hboost, float hper,
                  _st_car_status_* hstatus)
{
    // Worked values: hper 0 gives t 0; hper 0.5 gives sin(0.5)·π/2 ≈ 0.753; hper 1 or more gives ≈
    // 1.322, so u ≈ -0.322.
    const float t = static_cast<float>(std::sin(static_cast<double>(std::min(hper, 1.0f))) *
                                       1.5707963267948966);
    const float u = 1.0f - t;
    const _st_car_status_& a = hnormal;
    const _st_car_status_& b = hboost;
    _st_car_status_& s = *hstatus;

#define LEP(m) s.m = lep(u, a.m, t, b.m)
// COPY keeps the normal record's value whatever hper is. m_engine_status is neither blended nor
// copied, so hstatus keeps its own engine record.
#define COPY(m) s.m = a.m
    LEP(m_steer_per);
    LEP(m_steer);
    LEP(m_slip_steer);
    LEP(m_jump_steer);
    COPY(m_width);
    COPY(m_height);
    COPY(m_length);
    COPY(m_weight);
    LEP(m_max_speed);
    LEP(m_max_speed2);
    LEP(m_mue);
    LEP(m_min_grip);
    LEP(m_grip_change_up);
    LEP(m_grip_change_down);
    LEP(m_grip1_change);
    LEP(m_max_move_dir);
    LEP(m_mue_lim);
    LEP(m_grip_per);
    LEP(m_max_g_angle);
    LEP(m_gforce_scale_old);
    LEP(m_force_resist);
    LEP(m_side_force_resist);
    LEP(m_air_resistance);
    LEP(m_mair_resistance);
    LEP(m_gravity[0]);
    LEP(m_gravity[1]);
    COPY(m_hit_weight);
    COPY(m_drift_mode);
    LEP(m_gforce_scale);
    LEP(m_drift_angle);
    LEP(m_drift_recover);
    LEP(m_drift_angle_range);
    LEP(m_drift_k_keep);
    LEP(m_drift_k_steer);
    LEP(m_drift_a_offset);
    LEP(m_drift_a_scale);
    LEP(m_front_force_mue);
    LEP(m_drift_speed_offset);
    COPY(m_ft_radius);
    COPY(m_rt_radius);
    for (int i = 0; i < 4; ++i) {
        COPY(m_tire_pos[i]);
        COPY(m_body_pos[i]);
    }
    COPY(m_engine_member);
    LEP(m_w);
    LEP(m_skid_limit);
    LEP(m_kk);
    LEP(m_inverse_force_mue);
    LEP(m_g_center);
    LEP(m_g_limit);
    LEP(m_g_scale);
    LEP(m_velocity);
    LEP(m_slope_velocity);
#undef LEP
#undef COPY
}

void LepCarStatusEngine(const _st_car_status_& hnormal, const _st_car_status_& hboost, float hper,
                        _st_car_status_* hstatus)
{
    stEngine1* out = hstatus->m_engine_status;
    const stEngine1* a = hnormal.m_engine_status;
    const stEngine1* b = hboost.m_engine_status;
    // If any of the three engine records is missing, the working record is left untouched.
    if (out == nullptr || a == nullptr || b == nullptr) {
        return;
    }
    // Linear weights: hper 0.25 gives 0.75 normal and 0.25 boost. At hper 1 or more, only the
    // boost record counts.
    const float c = hper >= 1.0f ? 0.0f : 1.0f - hper;
    const float w = std::min(hper, 1.0f);

    // The working record's m_member says how many points its list holds;
    // never write past that nor read past the boost curve.
    const int n = std::max(0, std::min({a->m_member, b->m_member, out->m_member}));
    // The count can only shrink, so a later call never writes more points than an earlier one did.
    out->m_member = n;
    out->m_max_rpm = c * a->m_max_rpm + w * b->m_max_rpm;
    out->m_change_value = c * a->m_change_value + w * b->m_change_value;
    out->m_open_accel = c * a->m_open_accel + w * b->m_open_accel;
    out->m_resist_force = c * a->m_resist_force + w * b->m_resist_force;
    for (int i = 0; i < n; ++i) {
        // Curve points are paired by index, so both curves must list their rpm keys in the same
        // order.
        out->m_list[i].key = c * a->m_list[i].key + w * b->m_list[i].key;
        out->m_list[i].value = c * a->m_list[i].value + w * b->m_list[i].value;
    }
}
