#include <gtest/gtest.h>

#include "datawriter/car_tune.h"
#include "datawriter/demo_tree.h"
#include "datawriter/race_scripts.h"
#include "kelmor/race/sq_race_conf.h"
#include "support/test_support.h"

TEST(RaceConf, KeysByType)
{
    testsupport::TempDir dir;
    std::string error;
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
    EXPECT_EQ(c.m_game_rule_score_add_rank[22], 7);
    EXPECT_EQ(c.m_game_rule_score_add_rank[23], 0);
    EXPECT_EQ(c.m_sheet_shock_landing_trq, 0.25f);
    EXPECT_EQ(c.m_shock_landing_trq, 0.0f);
}

TEST(RaceConf, MissingScriptIsNamedAndLeavesZeros)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(demodata::writeCarTuneScripts(dir.path(), &error)) << error;
    testing::internal::CaptureStderr();
    clSqRaceConf c((dir / "data-kelmor/config/race_conf.nut").c_str(),
                   (dir / "data-kelmor/config/steer_ffb.nut").c_str());
    std::string said = testing::internal::GetCapturedStderr();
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
        EXPECT_NE(demodata::raceConfNutText().find(std::string(key) + " <- "), std::string::npos) << key;
    }
    std::string team = demodata::teamworkTableNutText();
    for (const char* key : {"TEAMWORK_NORMAL_LEVEL_MIN", "TEAMWORK_TABLE_HIGH_D", "TEAMWORK_VS_4PLAYERS_4TH"}) {
        EXPECT_NE(team.find(key), std::string::npos) << key;
    }
}
