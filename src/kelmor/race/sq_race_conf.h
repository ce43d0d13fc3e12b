#pragma once

// The tuning constants of one race, read from "data-kelmor/config/race_conf.nut"
// and the shock keys of "data-kelmor/config/steer_ffb.nut" when the race
// service is built. A missing key, or a whole missing script, leaves 0 or
// false: there are no compiled-in values.
class clSQObject;

// The narrowest field of view that still shows the road: under a degree a
// view is as unusable as one of 0.
const float RACE_FOV_MIN = 1.0f;

// A field of view in degrees from root slot hkey of the script hfile. A
// number outside [1, 180) would give no usable picture or a mirrored one,
// and a missing key or one that is no number no picture at all: each is
// reported after hwhat (what the file holds), naming the file and key, and
// the view's 45 is used.
float readRaceFov(clSQObject& hsq, const char* hwhat, const char* hfile, const char* hkey);

class clSqRaceConf {
public:
    clSqRaceConf();
    // The same from other files, for tools and tests.
    clSqRaceConf(const char* hrace_conf, const char* hsteer_ffb);
    clSqRaceConf(const clSqRaceConf&) = delete;
    clSqRaceConf& operator=(const clSqRaceConf&) = delete;

    float m_jump_camera_up_interpolateBird = 0.0f;
    float m_jump_camera_up_interpolateCockpit = 0.0f;
    float m_jump_camera_down_interpolateBird = 0.0f;
    float m_jump_camera_down_interpolateCockpit = 0.0f;
    float m_race_camera_fov = 0.0f;
    float m_race_cockpit_camera_delay = 0.0f;
    float m_boost_power_add = 0.0f;
    float m_boost_power_sub = 0.0f;
    float m_jump_action_rotx_scale = 0.0f;
    float m_jump_action_rotx_max = 0.0f;
    float m_jump_action_rotz_scale = 0.0f;
    float m_jump_action_rotz_max = 0.0f;
    float m_jump_action_wait_time = 0.0f;
    float m_jump_action_auto_brake = 0.0f;

    bool m_jump_action_auto = false;
    bool m_jump_fixed_camera = false;

    float m_game_rule_driver_change_hit_car = 0.0f;
    float m_game_rule_driver_change_hit_fragile = 0.0f;
    float m_game_rule_driver_change_hit_wall = 0.0f;
    float m_game_rule_driver_change_first_time = 0.0f;
    float m_game_rule_driver_change_time = 0.0f;
    float m_game_rule_driver_change_check_point = 0.0f;
    float m_game_rule_boost_add_over_take = 0.0f;
    float m_game_rule_boost_add_over_take_wait = 0.0f;
    float m_game_rule_boost_add_hit_car = 0.0f;
    float m_game_rule_boost_add_hit_car_wait = 0.0f;

    bool m_game_rule_boost_add_hit_fragile = false;

    int m_game_rule_score_add_hit_car = 0;
    float m_game_rule_score_add_hit_car_wait = 0.0f;
    int m_game_rule_score_add_hit_and_falldown_car = 0;
    int m_game_rule_score_add_rank[24] = {};

    float m_fragile_no_reaction_timer = 0.0f;
    float m_cockpit_view_trans_left_center = 0.0f;
    float m_cockpit_view_trans_right_center = 0.0f;
    float m_car_hit_to_crash_impact = 0.0f;

    int m_game_rule_landing_1_point = 0;
    int m_game_rule_landing_2_point = 0;
    int m_game_rule_landing_3_point = 0;
    int m_game_rule_landing_4_point = 0;
    float m_game_rule_landing_1_boost = 0.0f;
    float m_game_rule_landing_2_boost = 0.0f;
    float m_game_rule_landing_3_boost = 0.0f;
    float m_game_rule_landing_4_boost = 0.0f;
    float m_game_rule_takedown_boost = 0.0f;

    float m_shock_car_hit_interval = 0.0f;
    float m_shock_car_hit_trq = 0.0f;
    float m_shock_takedown_interval = 0.0f;
    float m_shock_takedown_trq = 0.0f;
    float m_shock_fragile_hit_interval = 0.0f;
    float m_shock_fragile_hit_trq = 0.0f;
    float m_shock_wall_hit_interval = 0.0f;
    float m_shock_wall_hit_trq = 0.0f;
    float m_shock_landing_interval = 0.0f;
    float m_shock_landing_trq = 0.0f;

    float m_sheet_shock_car_hit_interval = 0.0f;
    float m_sheet_shock_car_hit_trq = 0.0f;
    float m_sheet_shock_takedown_interval = 0.0f;
    float m_sheet_shock_takedown_trq = 0.0f;
    float m_sheet_shock_fragile_hit_interval = 0.0f;
    float m_sheet_shock_fragile_hit_trq = 0.0f;
    float m_sheet_shock_wall_hit_interval = 0.0f;
    float m_sheet_shock_wall_hit_trq = 0.0f;
    float m_sheet_shock_landing_interval = 0.0f;
    float m_sheet_shock_landing_trq = 0.0f;

    float m_image_break_add_car = 0.0f;
    float m_image_break_add_fragile = 0.0f;
    float m_image_break_add_wall = 0.0f;
    float m_image_dirty_add_run = 0.0f;
    float m_image_dirty_add_landing = 0.0f;

private:
    void readRaceConf(const char* hfile);
    void readSteerFfb(const char* hfile);
};
