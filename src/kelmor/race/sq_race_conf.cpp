/*
 * Fills the race tuning fields of clSqRaceConf from two Squirrel scripts, the race constants and
 * the wheel's shock keys. The default constructor passes the fixed data paths to the two-file one,
 * which reads the files in turn. Each reader opens its own clSQObject with a 1024-slot stack and
 * returns at once, with a message, if the script failed. Values are copied with typed reads. The
 * race field of view instead goes through readRaceFov, which range-checks it and falls back to 45.
 */
#include "kelmor/race/sq_race_conf.h"

#include <cstdio>

#include "kernel/sq_object.h"

namespace {

const int STACK_SIZE = 1024;

// Prefix of every message this file prints, also passed to readRaceFov as hwhat.
const char* const WHAT = "race constants";

// A script that is missing or fails leaves its members at 0; say which one,
// so an operator is not left guessing why boost never fills.
bool opened(clSQObject& hsq, const char* hfile)
{
    if (hsq.isError()) {
        std::fprintf(stderr, "%s: \"%s\" is missing or fails; its values stay 0\n", WHAT, hfile);
        return false;
    }
    return true;
}

// The field of view a view starts with.
const float FOV_DEFAULT = 45.0f;

}  // namespace

// Tries findFloat, then the range check. Either failure prints a message and returns FOV_DEFAULT,
// so the caller always gets a number in [1, 180).
float readRaceFov(clSQObject& hsq, const char* hwhat, const char* hfile, const char* hkey)
{
    float v = 0.0f;
    if (!hsq.findFloat(hkey, &v)) {
        std::fprintf(stderr, "%s: \"%s\" %s is missing or not a number; %g is used\n", hwhat, hfile, hkey,
                     double(FOV_DEFAULT));
        return FOV_DEFAULT;
    }
    // A NaN fails both comparisons and takes the default. Examples: 60 gives 60, 1 gives 1, 0.5
    // and 180 each give 45.
    if (v >= RACE_FOV_MIN && v < 180.0f) {
        return v;
    }
    std::fprintf(stderr, "%s: \"%s\" %s = %g is no field of view from %g to under 180 degrees; %g is used\n", hwhat,
                 hfile, hkey, double(v), double(RACE_FOV_MIN), double(FOV_DEFAULT));
    return FOV_DEFAULT;
}

// Delegates to the two-file constructor, so both paths share one reading order.
clSqRaceConf::clSqRaceConf() : clSqRaceConf("data-kelmor/config/race_conf.nut", "data-kelmor/config/steer_ffb.nut") {}

clSqRaceConf::clSqRaceConf(const char* hrace_conf, const char* hsteer_ffb)
{
    // The reads are independent: a failing race_conf.nut leaves only its own fields at 0 and the
    // shock keys are still read.
    readRaceConf(hrace_conf);
    readSteerFfb(hsteer_ffb);
}

void clSqRaceConf::readRaceConf(const char* hfile)
{
    // The interpreter lives only for this call. An early return leaves every field at its member
    // initializer.
    clSQObject sq(hfile, STACK_SIZE);
    if (!opened(sq, hfile)) {
        return;
    }
    // Short typed readers so each line below pairs one field with one key.
    auto f = [&](const char* key) { return sq.get<float>(key); };
    auto i = [&](const char* key) { return sq.get<int>(key); };
    auto b = [&](const char* key) { return sq.get<bool>(key); };

    m_jump_camera_up_interpolateBird = f("JUMP_CAMERA_UP_INTERPOLATE_BIRD");
    m_jump_camera_up_interpolateCockpit = f("JUMP_CAMERA_UP_INTERPOLATE_COCKPIT");
    m_jump_camera_down_interpolateBird = f("JUMP_CAMERA_DOWN_INTERPOLATE_BIRD");
    m_jump_camera_down_interpolateCockpit = f("JUMP_CAMERA_DOWN_INTERPOLATE_COCKPIT");
    // Unlike its neighbours, this key is checked, because a field of view of 0 would give no
    // picture.
    m_race_camera_fov = readRaceFov(sq, WHAT, hfile, "RACE_CAMERA_FOV");
    m_race_cockpit_camera_delay = f("RACE_COCKPIT_CAMERA_DELAY");
    m_boost_power_add = f("BOOST_POWER_ADD");
    m_boost_power_sub = f("BOOST_POWER_SUB");
    m_jump_action_rotx_scale = f("JUMP_ACTION_ROTX_SCALE");
    m_jump_action_rotx_max = f("JUMP_ACTION_ROTX_MAX");
    m_jump_action_rotz_scale = f("JUMP_ACTION_ROTZ_SCALE");
    m_jump_action_rotz_max = f("JUMP_ACTION_ROTZ_MAX");
    m_jump_action_wait_time = f("JUMP_ACTION_WAIT_TIME");
    m_jump_fixed_camera = b("JUMP_FIXED_CAMERA");
    m_jump_action_auto = b("JUMP_ACTION_AUTO");
    m_jump_action_auto_brake = f("JUMP_ACTION_AUTO_BRAKE");
    m_game_rule_driver_change_hit_car = f("GAME_RULE_DRIVER_CHANGE_HIT_CAR");
    m_game_rule_driver_change_hit_fragile = f("GAME_RULE_DRIVER_CHANGE_HIT_FRAGILE");
    m_game_rule_driver_change_hit_wall = f("GAME_RULE_DRIVER_CHANGE_HIT_WALL");
    m_game_rule_driver_change_first_time = f("GAME_RULE_DRIVER_CHANGE_FIRST_TIME");
    m_game_rule_driver_change_time = f("GAME_RULE_DRIVER_CHANGE_TIME");
    m_game_rule_driver_change_check_point = f("GAME_RULE_DRIVER_CHANGE_CHECK_POINT");
    m_game_rule_boost_add_over_take = f("GAME_RULE_BOOST_ADD_OVER_TAKE");
    m_game_rule_boost_add_over_take_wait = f("GAME_RULE_BOOST_ADD_OVER_TAKE_WAIT");
    m_game_rule_boost_add_hit_car = f("GAME_RULE_BOOST_ADD_HIT_CAR");
    m_game_rule_boost_add_hit_car_wait = f("GAME_RULE_BOOST_ADD_HIT_CAR_WAIT");
    m_game_rule_boost_add_hit_fragile = b("GAME_RULE_BOOST_ADD_HIT_FRAGILE");
    m_game_rule_score_add_hit_car = i("GAME_RULE_SCORE_ADD_HIT_CAR");
    // Read as an int and widened, so a fractional value in the script is not kept as written.
    m_game_rule_score_add_hit_car_wait = static_cast<float>(i("GAME_RULE_SCORE_ADD_HIT_CAR_WAIT"));
    m_game_rule_score_add_hit_and_falldown_car = i("GAME_RULE_SCORE_ADD_HIT_AND_FALLDOWN_CAR");
    m_fragile_no_reaction_timer = f("FRAGILE_NO_REACTION_TIMER");
    // Keys RANK1 to RANK23 go to indices 0 to 22. Index 23 of the 24-slot array is never written
    // and keeps 0. The 40-byte buffer easily holds the longest key, 22 characters plus the
    // terminator.
    for (int n = 1; n <= 23; ++n) {
        char key[40];
        std::snprintf(key, sizeof key, "GAME_RULE_SCORE_RANK%d", n);
        m_game_rule_score_add_rank[n - 1] = i(key);
    }
    m_cockpit_view_trans_left_center = f("COCKPIT_VIEW_TRANS_LEFT_CENTER");
    m_cockpit_view_trans_right_center = f("COCKPIT_VIEW_TRANS_RIGHT_CENTER");
    m_car_hit_to_crash_impact = f("CAR_HIT_TO_CRASH_IMPACT");
    m_game_rule_landing_1_point = i("GAME_RULE_LANDING_1_POINT");
    m_game_rule_landing_2_point = i("GAME_RULE_LANDING_2_POINT");
    m_game_rule_landing_3_point = i("GAME_RULE_LANDING_3_POINT");
    m_game_rule_landing_4_point = i("GAME_RULE_LANDING_4_POINT");
    m_game_rule_landing_1_boost = f("GAME_RULE_LANDING_1_BOOST");
    m_game_rule_landing_2_boost = f("GAME_RULE_LANDING_2_BOOST");
    m_game_rule_landing_3_boost = f("GAME_RULE_LANDING_3_BOOST");
    m_game_rule_landing_4_boost = f("GAME_RULE_LANDING_4_BOOST");
    m_game_rule_takedown_boost = f("GAME_RULE_TAKEDOWN_BOOST");
    m_image_break_add_car = f("IMAGE_BREAK_ADD_CAR");
    m_image_break_add_fragile = f("IMAGE_BREAK_ADD_FRAGILE");
    m_image_break_add_wall = f("IMAGE_BREAK_ADD_WALL");
    m_image_dirty_add_run = f("IMAGE_DIRTY_ADD_RUN");
    m_image_dirty_add_landing = f("IMAGE_DIRTY_ADD_LANDING");
}

void clSqRaceConf::readSteerFfb(const char* hfile)
{
    clSQObject sq(hfile, STACK_SIZE);
    if (!opened(sq, hfile)) {
        return;
    }
    struct Key {
        const char* name;
        float clSqRaceConf::*member;
    };
    // Each key sits beside the member it fills. A new shock value needs one member and one row
    // here. The table is static, so it is built once.
    static const Key keys[] = {
        {"SHOCK_CAR_HIT_INTERVAL", &clSqRaceConf::m_shock_car_hit_interval},
        {"SHEET_SHOCK_CAR_HIT_INTERVAL", &clSqRaceConf::m_sheet_shock_car_hit_interval},
        {"SHOCK_CAR_HIT_TRQ", &clSqRaceConf::m_shock_car_hit_trq},
        {"SHEET_SHOCK_CAR_HIT_TRQ", &clSqRaceConf::m_sheet_shock_car_hit_trq},
        {"SHOCK_TAKEDOWN_INTERVAL", &clSqRaceConf::m_shock_takedown_interval},
        {"SHEET_SHOCK_TAKEDOWN_INTERVAL", &clSqRaceConf::m_sheet_shock_takedown_interval},
        {"SHOCK_TAKEDOWN_TRQ", &clSqRaceConf::m_shock_takedown_trq},
        {"SHEET_SHOCK_TAKEDOWN_TRQ", &clSqRaceConf::m_sheet_shock_takedown_trq},
        {"SHOCK_FRAGILE_HIT_INTERVAL", &clSqRaceConf::m_shock_fragile_hit_interval},
        {"SHEET_SHOCK_FRAGILE_HIT_INTERVAL", &clSqRaceConf::m_sheet_shock_fragile_hit_interval},
        {"SHOCK_FRAGILE_HIT_TRQ", &clSqRaceConf::m_shock_fragile_hit_trq},
        {"SHEET_SHOCK_FRAGILE_HIT_TRQ", &clSqRaceConf::m_sheet_shock_fragile_hit_trq},
        {"SHOCK_WALL_HIT_INTERVAL", &clSqRaceConf::m_shock_wall_hit_interval},
        {"SHEET_SHOCK_WALL_HIT_INTERVAL", &clSqRaceConf::m_sheet_shock_wall_hit_interval},
        {"SHOCK_WALL_HIT_TRQ", &clSqRaceConf::m_shock_wall_hit_trq},
        {"SHEET_SHOCK_WALL_HIT_TRQ", &clSqRaceConf::m_sheet_shock_wall_hit_trq},
        {"SHOCK_LANDING_INTERVAL", &clSqRaceConf::m_shock_landing_interval},
        {"SHEET_SHOCK_LANDING_INTERVAL", &clSqRaceConf::m_sheet_shock_landing_interval},
        {"SHOCK_LANDING_TRQ", &clSqRaceConf::m_shock_landing_trq},
        {"SHEET_SHOCK_LANDING_TRQ", &clSqRaceConf::m_sheet_shock_landing_trq},
    };
    for (const Key& k : keys) {
        // Writes through the member pointer into this object's field.
        this->*k.member = sq.get<float>(k.name);
    }
}
