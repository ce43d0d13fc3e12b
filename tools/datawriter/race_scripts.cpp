/*
 * Produces the race configuration scripts as text, each constant a "NAME <- value" line, and
 * writes them with the other race data. raceConfNutText holds fixed constants plus a generated
 * table of rank scores. teamworkTableNutText generates the teamwork grade tables from small arrays
 * of classes, letters and places. writeRaceScripts writes both scripts and then calls the car-hit,
 * enemy-car and race-view writers in that order, and stops at the first failure.
 */
#include "datawriter/race_scripts.h"

#include <cstdio>

#include "datawriter/car_hit_scripts.h"
#include "datawriter/ecar_tables.h"
#include "datawriter/demo_tree.h"
#include "datawriter/race_views.h"

namespace demodata {

std::string raceConfNutText()
{
    std::string t;
    t += "// Race constants: cameras, boost gauge, team play, landings, car image.\n";
    t += "JUMP_CAMERA_UP_INTERPOLATE_BIRD <- 0.1\n";
    t += "JUMP_CAMERA_UP_INTERPOLATE_COCKPIT <- 0.2\n";
    // The blend falls back to 0 once a jump is over: the down steps are negative.
    t += "JUMP_CAMERA_DOWN_INTERPOLATE_BIRD <- -0.05\n";
    t += "JUMP_CAMERA_DOWN_INTERPOLATE_COCKPIT <- -0.1\n";
    t += "RACE_CAMERA_FOV <- 45.0\n";
    t += "RACE_COCKPIT_CAMERA_DELAY <- 0.1\n";
    t += "// A gauge fills in about 11 s and a boost burns for about 3 s.\n";
    t += "BOOST_POWER_ADD <- 0.0015\n";
    t += "BOOST_POWER_SUB <- -0.0055\n";
    t += "JUMP_ACTION_ROTX_SCALE <- 0.02\n";
    t += "JUMP_ACTION_ROTX_MAX <- 0.02\n";
    t += "JUMP_ACTION_ROTZ_SCALE <- 0.02\n";
    t += "JUMP_ACTION_ROTZ_MAX <- 0.02\n";
    t += "JUMP_ACTION_WAIT_TIME <- 0.3\n";
    t += "JUMP_FIXED_CAMERA <- false\n";
    t += "JUMP_ACTION_AUTO <- false\n";
    t += "JUMP_ACTION_AUTO_BRAKE <- 0.2\n";
    t += "// Team play: seconds after a change before the next may start.\n";
    t += "GAME_RULE_DRIVER_CHANGE_HIT_CAR <- 4.0\n";
    t += "GAME_RULE_DRIVER_CHANGE_HIT_FRAGILE <- -1.0\n";
    t += "GAME_RULE_DRIVER_CHANGE_HIT_WALL <- 4.0\n";
    t += "GAME_RULE_DRIVER_CHANGE_FIRST_TIME <- 10.0\n";
    t += "GAME_RULE_DRIVER_CHANGE_TIME <- 20.0\n";
    t += "GAME_RULE_DRIVER_CHANGE_CHECK_POINT <- 0.0\n";
    t += "GAME_RULE_BOOST_ADD_OVER_TAKE <- 0.05\n";
    t += "GAME_RULE_BOOST_ADD_OVER_TAKE_WAIT <- 1.0\n";
    t += "GAME_RULE_BOOST_ADD_HIT_CAR <- 0.05\n";
    t += "GAME_RULE_BOOST_ADD_HIT_CAR_WAIT <- 1.0\n";
    t += "GAME_RULE_BOOST_ADD_HIT_FRAGILE <- true\n";
    t += "GAME_RULE_SCORE_ADD_HIT_CAR <- 100\n";
    t += "GAME_RULE_SCORE_ADD_HIT_CAR_WAIT <- 30\n";
    t += "GAME_RULE_SCORE_ADD_HIT_AND_FALLDOWN_CAR <- 300\n";
    t += "FRAGILE_NO_REACTION_TIMER <- 0.5\n";
    // Rank n scores (24 - n) * 50, so rank 1 gets 1150 and rank 23 gets 50. The 64-byte buffer
    // holds the longest of these lines.
    for (int n = 1; n <= 23; ++n) {
        char line[64];
        std::snprintf(line, sizeof line, "GAME_RULE_SCORE_RANK%d <- %d\n", n, (24 - n) * 50);
        t += line;
    }
    t += "COCKPIT_VIEW_TRANS_LEFT_CENTER <- -0.3\n";
    t += "COCKPIT_VIEW_TRANS_RIGHT_CENTER <- 0.3\n";
    t += "CAR_HIT_TO_CRASH_IMPACT <- 120.0\n";
    t += "GAME_RULE_LANDING_1_POINT <- 100\n";
    t += "GAME_RULE_LANDING_2_POINT <- 200\n";
    t += "GAME_RULE_LANDING_3_POINT <- 300\n";
    t += "GAME_RULE_LANDING_4_POINT <- 500\n";
    t += "GAME_RULE_LANDING_1_BOOST <- 0.1\n";
    t += "GAME_RULE_LANDING_2_BOOST <- 0.15\n";
    t += "GAME_RULE_LANDING_3_BOOST <- 0.2\n";
    t += "GAME_RULE_LANDING_4_BOOST <- 0.3\n";
    t += "GAME_RULE_TAKEDOWN_BOOST <- 0.2\n";
    t += "IMAGE_BREAK_ADD_CAR <- 0.05\n";
    t += "IMAGE_BREAK_ADD_FRAGILE <- 0.02\n";
    t += "IMAGE_BREAK_ADD_WALL <- 0.03\n";
    t += "IMAGE_DIRTY_ADD_RUN <- 0.0005\n";
    t += "IMAGE_DIRTY_ADD_LANDING <- 0.02\n";
    return t;
}

std::string teamworkTableNutText()
{
    static const char* const classes[] = {"LOW", "NORMAL", "HIGH"};
    static const char* const letters[] = {"SS", "S", "A", "B", "C", "D"};
    // Rows follow classes (LOW, NORMAL, HIGH) and columns follow letters (SS to D). For example,
    // HIGH with A adds 30.
    static const int additions[3][6] = {{20, 15, 10, 5, 0, 0}, {30, 25, 20, 10, 5, 0}, {50, 40, 30, 20, 10, 5}};
    static const char* const positions[] = {"1ST", "2ND", "3RD", "4TH"};
    // The letter (0 = SS .. 5 = D) of each place by the number of players.
    static const int versus[4][4] = {{0, 5, 5, 5}, {0, 2, 5, 5}, {0, 1, 3, 5}, {0, 1, 2, 4}};
    std::string t = "// Teamwork grade: agreement classes, additions per letter, versus letters.\n";
    t += "TEAMWORK_NORMAL_LEVEL_MIN <- 40\n";
    t += "TEAMWORK_NORMAL_LEVEL_MAX <- 80\n";
    char line[64];
    // Emits 18 lines, TEAMWORK_TABLE_LOW_SS first.
    for (int c = 0; c < 3; ++c) {
        for (int l = 0; l < 6; ++l) {
            std::snprintf(line, sizeof line, "TEAMWORK_TABLE_%s_%s <- %d\n", classes[c], letters[l], additions[c][l]);
            t += line;
        }
    }
    // All four places are written for every player count. For example, 1 player still gets 2ND,
    // 3RD and 4TH, each as D (5).
    for (int n = 1; n <= 4; ++n) {
        for (int p = 0; p < 4; ++p) {
            std::snprintf(line, sizeof line, "TEAMWORK_VS_%dPLAYERS_%s <- %d\n", n, positions[p], versus[n - 1][p]);
            t += line;
        }
    }
    return t;
}

bool writeRaceScripts(const std::string& dir, std::string* error)
{
    // The && chain runs in order and stops at the first writer that fails, so the later files are
    // not written.
    return writeFile(dir + "/data-kelmor/config/race_conf.nut", raceConfNutText(), error) &&
           writeFile(dir + "/data-kelmor/config/teamwork_table.nut", teamworkTableNutText(), error) &&
           writeCarHitScripts(dir, error) && writeEnemyCarTables(dir, error) && writeRaceViewData(dir, error);
}

}  // namespace demodata
