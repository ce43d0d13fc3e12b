/*
 * Generates the truck tuning, steering-feedback, ground-slip and per-stage ground-bump scripts and
 * writes them under dir/data-kelmor. slot and intSlot format one "key <- value;" line each.
 * carScript, steerFfbScript and groundBumpScript build whole scripts from CarTune values and the
 * shared GROUNDS table. writeCarTuneScripts writes the files in a fixed order and returns false at
 * the first failed write.
 */
#include "datawriter/car_tune.h"

#include <cstdio>

#include "datawriter/demo_tree.h"

namespace demodata {

namespace {

// %.6g keeps at most six significant digits and drops trailing zeros, so 3.0 prints as "3" and
// gets ".0" put before the semicolon, giving "RESIST_RPM <- 3.0;". 0.005 and -0.696 already
// contain a point and stay as printed.
std::string slot(const std::string& key, double value)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s <- %.6g;\n", key.c_str(), value);
    std::string s = buf;
    // A whole number is written as a float so the slot stays a float.
    if (s.find('.') == std::string::npos && s.find('e') == std::string::npos) {
        s.insert(s.find(';'), ".0");
    }
    return s;
}

// No point is added, so the value stays an integer in the script, e.g.
// "GRDATR_DART1_SAMPLING_FRAME <- 6;".
std::string intSlot(const std::string& key, int value)
{
    return key + " <- " + std::to_string(value) + ";\n";
}

// Only the speeds and these three friction values differ between car.nut and car-boost.nut.
struct CarTune {
    double speeds[6];  // m/s at 500, 1000, 2000, 3000, 4000, 5000 rpm
    double mue_max;
    double front_force_mue;
    double inverse_force_mue;
};

// The normal and boost trucks differ in top speed and bite; the rest is shared.
std::string carScript(const CarTune& t)
{
    std::string s = "// Player truck tuning.\n\n";
    s += "// Road speed, m/s, of engine curve point i + 1 (500 to 5000 rpm).\n";
    // The array has six entries, so SpeedGet only answers for i from 0 to 5.
    s += "function SpeedGet(i)\n{\n    local speed = [";
    for (int i = 0; i < 6; ++i) {
        char buf[32];
        // %.6f always prints six decimals, and only the first entry has no leading comma, giving
        // "[8.638889, 17.277779, ...]".
        std::snprintf(buf, sizeof buf, "%s%.6f", i ? ", " : "", t.speeds[i]);
        s += buf;
    }
    s += "];\n    return speed[i];\n}\n\n";
    s += slot("RESIST_RPM", 3.0);
    s += slot("FRONT_FORCE_MUE", t.front_force_mue);
    s += slot("MUE_MAX", t.mue_max);
    s += slot("MUE_MIN", 0.005);
    s += slot("SIDE_FORCE", 0.97);
    s += slot("W", 0.5);
    s += slot("SKID_LIMIT", 0.5);
    s += slot("W_K", 2.0);
    s += slot("INVERSE_FORCE_MUE", t.inverse_force_mue);
    s += slot("G_CENTER", 0.7);
    s += slot("G_LIMIT", 0.03);
    s += slot("G_SCALE", 0.05);
    s += slot("STEER_SCALE", 1.0);
    s += slot("VELOCITY", 4.0);
    s += slot("SLOPE_VELOCITY", 12.0);
    s += slot("GRAVITY", -0.696);
    s += slot("GRAVITY_JUMP", -0.5);
    s += slot("GRAVITY_RESIST_A", 0.01);
    s += slot("GRAVITY_RESIST_MA", 0.01);
    return s;
}

struct Ground {
    const char* name;
    double speed_scale, mue_scale;
    double visc_accel, visc_saturate;
    double vib_interval, vib_trq;
    double seat_interval, seat_trq;
    // Bumps: power, frames between draws, smoothing.
    double bump_power;
    int bump_frames;
    double bump_interp;
};

// The table order is the key order in steer_ffb.nut and in every bump script, and each name
// becomes the key prefix.
const Ground GROUNDS[] = {
    {"DART1", 1.0, 1.0, 0.3, 0.4, 0.05, 0.10, 0.05, 0.10, 0.30, 6, 0.3},
    {"DART2", 0.98, 0.95, 0.3, 0.4, 0.06, 0.15, 0.06, 0.15, 0.45, 5, 0.3},
    {"MUD1", 0.85, 0.8, 0.5, 0.6, 0.08, 0.15, 0.08, 0.15, 0.40, 8, 0.2},
    {"WIRENETTING1", 0.97, 0.95, 0.2, 0.3, 0.03, 0.25, 0.03, 0.25, 0.25, 2, 0.5},
    {"GRASS1", 0.95, 0.9, 0.3, 0.4, 0.05, 0.08, 0.05, 0.08, 0.20, 8, 0.3},
    {"PUDDLE1", 0.9, 0.85, 0.4, 0.5, 0.07, 0.10, 0.07, 0.10, 0.15, 10, 0.2},
    {"RIVER1", 0.8, 0.75, 0.5, 0.6, 0.08, 0.12, 0.08, 0.12, 0.20, 10, 0.2},
    {"WOOD1", 1.0, 1.0, 0.2, 0.3, 0.03, 0.20, 0.03, 0.20, 0.20, 3, 0.5},
    {"SNOW1", 0.95, 0.8, 0.2, 0.3, 0.06, 0.08, 0.06, 0.08, 0.20, 8, 0.3},
    {"SNOWPOWDER1", 0.9, 0.75, 0.2, 0.3, 0.07, 0.06, 0.07, 0.06, 0.15, 10, 0.2},
    {"HEAVYSNOW1", 0.85, 0.7, 0.3, 0.4, 0.08, 0.10, 0.08, 0.10, 0.30, 10, 0.2},
    {"ICE1", 1.0, 0.5, 0.05, 0.1, 0.0, 0.0, 0.0, 0.0, 0.05, 20, 0.1},
    {"ICE2", 1.0, 0.6, 0.05, 0.1, 0.0, 0.0, 0.0, 0.0, 0.05, 20, 0.1},
    {"ASPHALT1", 1.0, 1.0, 0.15, 0.2, 0.0, 0.0, 0.0, 0.0, 0.05, 12, 0.3},
    {"IRONPLATE1", 1.0, 0.95, 0.15, 0.2, 0.02, 0.10, 0.02, 0.10, 0.10, 4, 0.5},
    {"RUBBLE1", 0.9, 0.9, 0.4, 0.5, 0.04, 0.30, 0.04, 0.30, 0.60, 3, 0.4},
    {"ROCK", 0.95, 0.95, 0.3, 0.4, 0.04, 0.25, 0.04, 0.25, 0.50, 4, 0.4},
    {"STONE_FLOOR", 1.0, 1.0, 0.2, 0.3, 0.02, 0.08, 0.02, 0.08, 0.10, 6, 0.4},
    {"SOIL", 0.97, 0.95, 0.3, 0.4, 0.05, 0.10, 0.05, 0.10, 0.30, 6, 0.3},
    {"OIL", 1.0, 0.4, 0.05, 0.1, 0.0, 0.0, 0.0, 0.0, 0.0, 30, 0.1},
    {"JUMP1", 1.0, 1.0, 0.2, 0.3, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0.0},
    {"SLOPE", 1.0, 1.0, 0.3, 0.4, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0.0},
};

// Writes eight keys for each of the 22 grounds, e.g. "DART1_CAR_SPEED_SCALE <- 1.0;", then the
// shock keys.
std::string steerFfbScript()
{
    std::string s = "// Ground kinds: car speed and traction scales, wheel and seat feedback.\n";
    for (const Ground& g : GROUNDS) {
        std::string n = g.name;
        s += "\n";
        s += slot(n + "_CAR_SPEED_SCALE", g.speed_scale);
        s += slot(n + "_CAR_MUE_SCALE", g.mue_scale);
        s += slot(n + "_VISCOSITY_MAX_ACCEL", g.visc_accel);
        s += slot(n + "_VISCOSITY_SATURATE", g.visc_saturate);
        s += slot(n + "_VIBRATE_INTERVAL", g.vib_interval);
        s += slot(n + "_VIBRATE_TRQ", g.vib_trq);
        s += slot(n + "_SHEET_VIBRATE_INTERVAL", g.seat_interval);
        s += slot(n + "_SHEET_VIBRATE_TRQ", g.seat_trq);
    }
    // Shocks of wheel and seat on hits and landings, read by the race; each
    // kind its own, so a driver (and a test) can tell them apart.
    const struct {
        const char* name;
        double interval, trq;
    } shocks[] = {{"CAR_HIT", 0.25, 0.8}, {"TAKEDOWN", 0.4, 1.0}, {"FRAGILE_HIT", 0.2, 0.4},
                  {"WALL_HIT", 0.3, 0.7}, {"LANDING", 0.35, 0.6}};
    s += "\n";
    // Each shock writes the same interval and torque twice, once under SHOCK_ and once under
    // SHEET_SHOCK_, so CAR_HIT gives 0.25 to both SHOCK_CAR_HIT_INTERVAL and
    // SHEET_SHOCK_CAR_HIT_INTERVAL.
    for (const auto& k : shocks) {
        std::string n = k.name;
        s += slot("SHOCK_" + n + "_INTERVAL", k.interval);
        s += slot("SHEET_SHOCK_" + n + "_INTERVAL", k.interval);
        s += slot("SHOCK_" + n + "_TRQ", k.trq);
        s += slot("SHEET_SHOCK_" + n + "_TRQ", k.trq);
    }
    return s;
}

// Stage moods: the canyon shakes most, the factory least.
std::string groundBumpScript(int stage)
{
    // Indexed by stage without a check, so stage must be 0 to 3, as the caller's loop gives. For
    // example, DART2 on stage index 2 gets 0.45 × 0.7, written as 0.315.
    static const double STAGE_POWER[4] = {1.0, 0.9, 0.7, 0.6};
    std::string s = "// Ground bumps of stage " + std::to_string(stage + 1) + ".\n\n";
    s += slot("PLAYERCAR_BUMP_ADJUSTMENT", 1.0);
    s += slot("ENEMYCAR_BUMP_ADJUSTMENT", 0.8);
    for (const Ground& g : GROUNDS) {
        // Both grounds carry zero bump values, so each stage file lists the other 20.
        if (std::string(g.name) == "JUMP1" || std::string(g.name) == "SLOPE") {
            continue;
        }
        std::string n = std::string("GRDATR_") + g.name;
        s += "\n";
        s += slot(n + "_BUMP_POWER", g.bump_power * STAGE_POWER[stage]);
        s += intSlot(n + "_SAMPLING_FRAME", g.bump_frames);
        s += slot(n + "_INTERPOLATION", g.bump_interp);
    }
    return s;
}

}  // namespace

bool writeCarTuneScripts(const std::string& dir, std::string* error)
{
    // The top speeds are 55.555557 m/s, about 200 km/h, for the normal truck and 69.444443 m/s,
    // about 250 km/h, for the boost truck.
    const CarTune normal = {{8.638889, 17.277779, 25.944447, 34.555557, 43.194447, 55.555557}, 0.3, 0.1, 1.0};
    const CarTune boost = {{10.8, 21.6, 32.4, 43.2, 54.0, 69.444443}, 0.35, 0.12, 1.2};
    const std::string config = dir + "/data-kelmor/config/";
    // The || stops at the first failure, so the files after it, including the slip and bump
    // scripts below, are not written.
    if (!writeFile(config + "car.nut", carScript(normal), error) ||
        !writeFile(config + "car-boost.nut", carScript(boost), error) ||
        !writeFile(config + "steer_ffb.nut", steerFfbScript(), error)) {
        return false;
    }
    std::string base = "// Shares of the ice sliding amount in the player truck's motion.\n\n";
    base += slot("PLAYERCAR_GROUND_SLIP_RESIST_PER", 0.6);
    base += slot("PLAYERCAR_GROUND_SLIP_REACTION_PER", 0.8);
    base += slot("PLAYERCAR_GROUND_SLIP_BODYANGLE_PER", 1.3);
    // This file goes to car_data3, not to the config folder that the three scripts above use.
    if (!writeFile(dir + "/data-kelmor/car_data3/player_car_base.nut", base, error)) {
        return false;
    }
    for (int stage = 0; stage < 4; ++stage) {
        // The stage index runs from 0 to 3, but the file names and headers number the stages 1 to
        // 4.
        std::string name = dir + "/data-kelmor/ground_bump/ground_bump_stage_" + std::to_string(stage + 1) + ".nut";
        if (!writeFile(name, groundBumpScript(stage), error)) {
            return false;
        }
    }
    return true;
}

}  // namespace demodata
