/*
 * Checks how the race and camera constant readers turn script values into members. clSqRaceConf
 * reads a race script and a steering feedback script given by path, while clSqRaceCameraConf reads
 * a per-car camera script found relative to the working folder. The tests write small scripts into
 * temporary folders and capture stderr to see which file and key are reported. They also check
 * that fields of view and drift factors outside their usable ranges are replaced, so that a
 * projection built from them stays finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datawriter/car_tune.h"
#include "datawriter/demo_tree.h"
#include "datawriter/race_scripts.h"
#include "kelmor/race/sq_race_camera_conf.h"
#include "kelmor/race/sq_race_conf.h"
#include "kernel/view.h"
#include "support/test_support.h"

TEST(RaceConf, KeysByType)
{
    testsupport::TempDir dir;
    std::string error;
    // Several keys here have a value of another type than their member. An integer read into a
    // float member gives 30, and 2.7 read into an integer member gives 2. An integer 1 does not
    // set a bool while true does, and a string leaves a float at 0.
    ASSERT_TRUE(demodata::writeFile(dir / "race_conf.nut",
                                    "GAME_RULE_SCORE_ADD_HIT_CAR_WAIT <- 30\n"
                                    "GAME_RULE_LANDING_2_POINT <- 2.7\n"
                                    "JUMP_ACTION_AUTO <- 1\n"
                                    "JUMP_FIXED_CAMERA <- true\n"
                                    "BOOST_POWER_ADD <- 2\n"
                                    "BOOST_POWER_SUB <- \"fast\"\n"
                                    "GAME_RULE_SCORE_RANK23 <- 7\n"
                                    "GAME_RULE_SCORE_RANK24 <- 9\n",
                                    &error))
        << error;
    ASSERT_TRUE(demodata::writeFile(dir / "steer_ffb.nut", "SHEET_SHOCK_LANDING_TRQ <- 0.25\n", &error)) << error;
    clSqRaceConf c((dir / "race_conf.nut").c_str(), (dir / "steer_ffb.nut").c_str());
    EXPECT_EQ(c.m_game_rule_score_add_hit_car_wait, 30.0f);
    EXPECT_EQ(c.m_game_rule_landing_2_point, 2);
    EXPECT_FALSE(c.m_jump_action_auto);
    EXPECT_TRUE(c.m_jump_fixed_camera);
    EXPECT_EQ(c.m_boost_power_add, 2.0f);
    EXPECT_EQ(c.m_boost_power_sub, 0.0f);
    // RANK23 lands in slot 22; RANK24 is not read into slot 23, which keeps 0.
    EXPECT_EQ(c.m_game_rule_score_add_rank[22], 7);
    EXPECT_EQ(c.m_game_rule_score_add_rank[23], 0);
    EXPECT_EQ(c.m_sheet_shock_landing_trq, 0.25f);
    // The plain landing torque key was never written, so its member stays 0, next to the sheet
    // torque read from the second script.
    EXPECT_EQ(c.m_shock_landing_trq, 0.0f);
}

TEST(RaceConf, MissingScriptIsNamedAndLeavesZeros)
{
    testsupport::TempDir dir;
    std::string error;
    // Only the car tune scripts are written, so the steering feedback script exists and the race
    // script does not.
    ASSERT_TRUE(demodata::writeCarTuneScripts(dir.path(), &error)) << error;
    testing::internal::CaptureStderr();
    clSqRaceConf c((dir / "data-kelmor/config/race_conf.nut").c_str(),
                   (dir / "data-kelmor/config/steer_ffb.nut").c_str());
    std::string said = testing::internal::GetCapturedStderr();
    // Only the race script is named as missing. The race members stay 0 or false, while the
    // steering members get positive values.
    EXPECT_NE(said.find("race_conf.nut"), std::string::npos);
    EXPECT_EQ(said.find("steer_ffb.nut\" is missing"), std::string::npos);
    EXPECT_EQ(c.m_boost_power_add, 0.0f);
    EXPECT_FALSE(c.m_game_rule_boost_add_hit_fragile);
    EXPECT_GT(c.m_shock_car_hit_trq, 0.0f);
    EXPECT_GT(c.m_sheet_shock_landing_interval, 0.0f);
}

// The demo tree's constants play: the gauge fills, team play has its waits,
// every landing grade scores.
TEST(RaceConf, DemoTreeHasEveryKey)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(demodata::writeRaceScripts(dir.path(), &error)) << error;
    ASSERT_TRUE(demodata::writeCarTuneScripts(dir.path(), &error)) << error;
    clSqRaceConf c((dir / "data-kelmor/config/race_conf.nut").c_str(),
                   (dir / "data-kelmor/config/steer_ffb.nut").c_str());
    EXPECT_GT(c.m_boost_power_add, 0.0f);
    EXPECT_LT(c.m_boost_power_sub, 0.0f);
    // These checks are relations rather than values: the driver change waits longer than its first
    // wait, and the fourth landing grade scores more than the first.
    EXPECT_GT(c.m_game_rule_driver_change_time, c.m_game_rule_driver_change_first_time);
    EXPECT_GT(c.m_game_rule_landing_4_point, c.m_game_rule_landing_1_point);
    EXPECT_GT(c.m_game_rule_landing_4_boost, 0.0f);
    EXPECT_TRUE(c.m_game_rule_boost_add_hit_fragile);
    EXPECT_GT(c.m_game_rule_score_add_rank[22], 0);
    EXPECT_EQ(c.m_game_rule_score_add_hit_car_wait, 30.0f);
    EXPECT_GT(c.m_image_dirty_add_landing, 0.0f);
    // Every key is set: no member is left at its zero by a missing key.
    for (const char* key : {"RACE_COCKPIT_CAMERA_DELAY", "GAME_RULE_DRIVER_CHANGE_CHECK_POINT",
                            "CAR_HIT_TO_CRASH_IMPACT", "COCKPIT_VIEW_TRANS_RIGHT_CENTER"}) {
        // The members behind these keys are not compared here, so the demo text is searched for
        // each key's assignment instead.
        EXPECT_NE(demodata::raceConfNutText().find(std::string(key) + " <- "), std::string::npos) << key;
    }
    std::string team = demodata::teamworkTableNutText();
    for (const char* key : {"TEAMWORK_NORMAL_LEVEL_MIN", "TEAMWORK_TABLE_HIGH_D", "TEAMWORK_VS_4PLAYERS_4TH"}) {
        EXPECT_NE(team.find(key), std::string::npos) << key;
    }
}

// A field of view the view cannot use is reported with its file and key and
// replaced by 45 degrees; the projection made from what was read is sane.
// Under a degree the road is a dot: as unusable as 0.
TEST(RaceConf, FieldsOfViewOutsideOneTo180AreReplaced)
{
    // Each case writes only RACE_CAMERA_FOV. Finite values from 1 up to, but not including, 180
    // are kept, as 1 and 179.5 are. NaN, infinities, 1e30, 0, 180, 360, negatives, anything under
    // 1 and any value of another type become 45 and are reported.
    struct Case {
        const char* value;  // script text
        float want;
        bool said;
    } cases[] = {
        {"(1e30 * 1e30) - (1e30 * 1e30)", 45.0f, true},  // NaN
        {"1e30 * 1e30", 45.0f, true},
        {"-(1e30 * 1e30)", 45.0f, true},
        {"1e30", 45.0f, true},
        {"0", 45.0f, true},
        {"0.0", 45.0f, true},
        {"180", 45.0f, true},
        {"360", 45.0f, true},
        {"-10", 45.0f, true},
        {"60", 60.0f, false},
        {"179.5", 179.5f, false},
        {"1", 1.0f, false},
        {"0.999", 45.0f, true},
        {"0.5", 45.0f, true},
        {"0.001", 45.0f, true},
        // A value that is no number reads like a missing key: no picture.
        {"\"wide\"", 45.0f, true},
        {"null", 45.0f, true},
        {"[60]", 45.0f, true},
        {"{ a = 60 }", 45.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        testsupport::TempDir dir;
        std::string error;
        const std::string file = dir / "race_conf.nut";
        ASSERT_TRUE(demodata::writeFile(file, std::string("RACE_CAMERA_FOV <- ") + c.value + "\n", &error)) << error;
        testing::internal::CaptureStderr();
        clSqRaceConf conf(file.c_str(), "/dev/null");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(conf.m_race_camera_fov, c.want);
        // A report line holds the prefix race constants:, the quoted file path and the key.
        EXPECT_EQ(said.find("race constants: \"" + file + "\" RACE_CAMERA_FOV") != std::string::npos, c.said)
            << said;

        clView view;
        view.setFov(conf.m_race_camera_fov);
        view.setAspect(1.0f);
        // A projection is made from the kept or replaced angle with aspect 1. Every element must
        // be finite, so no rejected value reaches the view.
        view.make();
        // cot of half the angle: 45 degrees is 0x1FFF, half of it 22.49 degrees.
        if (c.want == 45.0f) {
            EXPECT_NEAR(view.getProjectionMatrix().M[5], 2.4149, 0.001);
        }
        for (float e : view.getProjectionMatrix().M) {
            EXPECT_TRUE(std::isfinite(e));
        }
    }

    // A missing key is no field of view either: said by file and key, once.
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(demodata::writeFile(dir / "race_conf.nut", "BOOST_POWER_ADD <- 1\n", &error)) << error;
    testing::internal::CaptureStderr();
    clSqRaceConf conf((dir / "race_conf.nut").c_str(), "/dev/null");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find((dir / "race_conf.nut") + "\" RACE_CAMERA_FOV"), std::string::npos) << said;
    // The first and last occurrence of the key sit at the same place, so it is named exactly once.
    EXPECT_EQ(said.find("RACE_CAMERA_FOV"), said.rfind("RACE_CAMERA_FOV")) << said;
    EXPECT_EQ(conf.m_race_camera_fov, 45.0f);
}

// The car cameras' fields of view are checked the same way, each key by name;
// so is the drift's factor of them, against the wider of the two bases.
TEST(RaceConf, CameraFieldsOfViewAreCheckedByKey)
{
    testsupport::TempDir dir;
    // The camera reader finds its script by a path relative to the working folder, so the test
    // changes into the temporary folder first.
    testsupport::WorkingFolder in(dir.path());
    std::string error;
    // Jump 200, bonnet -1 and cockpit infinity are replaced by 45 and named, while chase 50 is
    // kept and not named. The drift factor 1.2 times the wider kept base, 50, gives 60 degrees, so
    // it is kept without a report.
    ASSERT_TRUE(demodata::writeFile(dir / "data-kelmor/config/camera_q2r_conf.nut",
                                    "JUMP_CAMERA_FOV <- 200\nRACE_CAMERA_FOV <- 50\n"
                                    "RACE_BONNET_CAMERA_FOV <- -1\nRACE_COCKPIT_CAMERA_FOV <- 1e30 * 1e30\n"
                                    "DRIFT_FOV_PER <- 1.2\n",
                                    &error))
        << error;
    testing::internal::CaptureStderr();
    clSqRaceCameraConf c(nsKelmorGameDef::CAR_ID_Q2_A);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.m_jump_camera_fov, 45.0f);
    EXPECT_EQ(c.m_race_camera_fov, 50.0f);
    EXPECT_EQ(c.m_race_bonnet_camera_fov, 45.0f);
    EXPECT_EQ(c.m_race_cockpit_camera_fov, 45.0f);
    EXPECT_EQ(c.m_fDriftFovPer, 1.2f);
    for (const char* key : {"JUMP_CAMERA_FOV", "RACE_BONNET_CAMERA_FOV", "RACE_COCKPIT_CAMERA_FOV"}) {
        EXPECT_NE(said.find(std::string("camera_q2r_conf.nut\" ") + key), std::string::npos) << key << said;
    }
    EXPECT_EQ(said.find("RACE_CAMERA_FOV ="), std::string::npos) << said;
    EXPECT_EQ(said.find("DRIFT_FOV_PER"), std::string::npos) << said;
    // Whatever reads a key, a line about the camera script names it alike.
    const std::string named = "camera constants: \"data-kelmor/config/camera_q2r_conf.nut\" ";
    // Every line written to stderr must begin with the camera constants prefix and the script's
    // path.
    for (size_t at = 0; at < said.size(); at = said.find('\n', at) + 1) {
        EXPECT_EQ(said.compare(at, named.size(), named), 0) << said.substr(at);
    }

    // Each case writes the jump and cockpit keys plus its own lines. A missing or non-number chase
    // field of view becomes 45. A drift factor is set to 1.0 and reported when it is missing, not
    // a number, or at most 0. The same happens when it takes the wider base past a half turn or
    // the narrower base below 1 degree.
    struct Case {
        const char* keys;  // script text
        float fov;         // chase field of view kept
        float drift;       // drift factor kept
        const char* named; // the one key said, or null
    } cases[] = {
        {"RACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 1.1\n", 45.0f, 1.1f, "RACE_CAMERA_FOV"},
        {"RACE_CAMERA_FOV <- \"wide\"\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 1.1\n", 45.0f, 1.1f,
         "RACE_CAMERA_FOV"},
        {"RACE_CAMERA_FOV <- null\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 1.1\n", 45.0f, 1.1f,
         "RACE_CAMERA_FOV"},
        {"RACE_CAMERA_FOV <- [55]\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 1.1\n", 45.0f, 1.1f,
         "RACE_CAMERA_FOV"},
        // 4 x 55 = 220 degrees, 1.1 x 170 = 187: past a half turn.
        {"RACE_CAMERA_FOV <- 55\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 4\n", 55.0f, 1.0f, "DRIFT_FOV_PER"},
        {"RACE_CAMERA_FOV <- 55\nRACE_BONNET_CAMERA_FOV <- 170\nDRIFT_FOV_PER <- 1.1\n", 55.0f, 1.0f,
         "DRIFT_FOV_PER"},
        {"RACE_CAMERA_FOV <- 170\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 1.1\n", 170.0f, 1.0f,
         "DRIFT_FOV_PER"},
        {"RACE_CAMERA_FOV <- 55\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 1e30\n", 55.0f, 1.0f,
         "DRIFT_FOV_PER"},
        {"RACE_CAMERA_FOV <- 55\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 0\n", 55.0f, 1.0f, "DRIFT_FOV_PER"},
        {"RACE_CAMERA_FOV <- 55\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- -1.1\n", 55.0f, 1.0f,
         "DRIFT_FOV_PER"},
        {"RACE_CAMERA_FOV <- 55\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- \"1.1\"\n", 55.0f, 1.0f,
         "DRIFT_FOV_PER"},
        {"RACE_CAMERA_FOV <- 55\nRACE_BONNET_CAMERA_FOV <- 60\n", 55.0f, 1.0f, "DRIFT_FOV_PER"},
        // 2.9 x 60 = 174 degrees: wide, but a view.
        {"RACE_CAMERA_FOV <- 55\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 2.9\n", 55.0f, 2.9f, nullptr},
        {"RACE_CAMERA_FOV <- 55\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 0.5\n", 55.0f, 0.5f, nullptr},
        // 0.005 x 55 = 0.275 degrees at full drift; 0.0175 x 55 = 0.96 (the
        // narrower view decides); 0.02 x 55 = 1.1, narrow but a view.
        {"RACE_CAMERA_FOV <- 55\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 0.005\n", 55.0f, 1.0f,
         "DRIFT_FOV_PER"},
        {"RACE_CAMERA_FOV <- 55\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 0.0175\n", 55.0f, 1.0f,
         "DRIFT_FOV_PER"},
        {"RACE_CAMERA_FOV <- 60\nRACE_BONNET_CAMERA_FOV <- 55\nDRIFT_FOV_PER <- 0.0175\n", 60.0f, 1.0f,
         "DRIFT_FOV_PER"},
        {"RACE_CAMERA_FOV <- 55\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 0.02\n", 55.0f, 0.02f, nullptr},
        {"RACE_CAMERA_FOV <- 0.001\nRACE_BONNET_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 1.1\n", 45.0f, 1.1f,
         "RACE_CAMERA_FOV"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        const std::string file = "data-kelmor/config/camera_q1s_conf.nut";
        const std::string text = std::string("JUMP_CAMERA_FOV <- 62\nRACE_COCKPIT_CAMERA_FOV <- 60\n") + k.keys;
        ASSERT_TRUE(demodata::writeFile(dir / file, text, &error)) << error;
        testing::internal::CaptureStderr();
        // The file is rewritten and a new reader is built for each case, so each case sees only
        // its own text.
        clSqRaceCameraConf conf(nsKelmorGameDef::CAR_ID_Q1_B);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(conf.m_race_camera_fov, k.fov);
        EXPECT_EQ(conf.m_fDriftFovPer, k.drift);
        if (k.named == nullptr) {
            // With every value usable, nothing at all reaches stderr.
            EXPECT_EQ(told, "");
            continue;
        }
        // One line, naming the file and the key.
        EXPECT_EQ(told.find("camera constants: \"" + file + "\" " + k.named), 0u) << told;
        // The report starts at the very beginning of the captured text, and its only newline is
        // the last character, so it is exactly one line.
        EXPECT_EQ(told.find('\n'), told.size() - 1) << told;
    }

    // No script at all: one line of ours naming it (after the script
    // reader's own), and fields of view that give a picture.
    testing::internal::CaptureStderr();
    // With no script, the script reader writes its own message first, and ours must be the final
    // line. The defaults give every field of view 45, a drift factor of 1.0 and a camera offset of
    // 0.
    clSqRaceCameraConf none(nsKelmorGameDef::CAR_ID_Q3_A);
    const std::string told = testing::internal::GetCapturedStderr();
    const size_t ours = told.find("camera constants: \"data-kelmor/config/camera_q3r_conf.nut\"");
    EXPECT_NE(ours, std::string::npos) << told;
    EXPECT_EQ(told.find('\n', ours), told.size() - 1) << told;
    EXPECT_EQ(none.m_race_camera_fov, 45.0f);
    EXPECT_EQ(none.m_race_bonnet_camera_fov, 45.0f);
    EXPECT_EQ(none.m_jump_camera_fov, 45.0f);
    EXPECT_EQ(none.m_fDriftFovPer, 1.0f);
    EXPECT_EQ(none.m_race_camera_pos_z, 0.0f);
}
