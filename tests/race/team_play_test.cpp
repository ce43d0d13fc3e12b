#include <gtest/gtest.h>

#include <functional>

#include "rule_fixture.h"

using namespace nsKelmorGameDef;

class TeamPlayTest : public RuleTest {
protected:
    void SetUp() override
    {
        RuleTest::SetUp();
        conf("GAME_RULE_DRIVER_CHANGE_FIRST_TIME <- 0.0\nGAME_RULE_DRIVER_CHANGE_TIME <- 100.0\n"
             "GAME_RULE_DRIVER_CHANGE_HIT_CAR <- 0.5\nGAME_RULE_DRIVER_CHANGE_HIT_WALL <- -1\n"
             "BOOST_POWER_ADD <- 0.0\n");
        start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON, 2);
        rule().setCarPosition(P(0), V(0.0f, 0.0f, 0.0f));
        rule().setCarPosition(P(1), V(0.0f, 0.0f, 10.0f));
    }
    // Frames until the state is no longer hstate.
    int framesIn(emDriverChangeStatus hstate)
    {
        int n = 0;
        while (rule().getDriverChangeState() == hstate && n < 2000) {
            rule().update(false);
            ++n;
        }
        return n;
    }
};

TEST_F(TeamPlayTest, ChangeWaitsThreeSecondsThenSwapsThenRests)
{
    EXPECT_EQ(rule().getDriverChangeState(), DRIVER_CHANGE_STATUS_IDLE);
    EXPECT_EQ(rule().getCurrentPlayer(), 0);
    // Only the own car's hits count, and a wall hit is switched off.
    rule().hitCar(P(1));
    rule().hitWall(P(0));
    EXPECT_EQ(rule().getDriverChangeState(), DRIVER_CHANGE_STATUS_IDLE);
    rule().startBoost(P(0));
    rule().hitCar(P(0));
    EXPECT_EQ(rule().getDriverChangeState(), DRIVER_CHANGE_STATUS_IDLE);

    // The boost ends: a change starts on the next frame.
    rule().update(false);
    rule().endBoost(P(0));
    rule().update(false);
    EXPECT_EQ(rule().getDriverChangeFactor(), DRIVER_CHANGE_FACTOR_BOOST_USE);
    EXPECT_TRUE(rule().isDriverChangeFrame());
    rule().clearDriverChangeFrame();
    EXPECT_FALSE(rule().isDriverChangeFrame());
    int wait = framesIn(DRIVER_CHANGE_STATUS_WAIT) + 1;  // the frame that started it counted too
    EXPECT_NEAR(wait, 180, 1);
    EXPECT_EQ(rule().getCurrentPlayer(), 1);
    EXPECT_EQ(rule().getDriverChangeFactor(), DRIVER_CHANGE_FACTOR_NO);
    EXPECT_EQ(books().m_driver_change_count, 1);
    EXPECT_NEAR(framesIn(DRIVER_CHANGE_STATUS_AFTER_WAIT), 120, 1);
    EXPECT_EQ(rule().getDriverChangeState(), DRIVER_CHANGE_STATUS_IDLE);

    // A car hit: the same wait, then the configured rest of 0.5 s.
    rule().hitCar(P(0));
    EXPECT_EQ(rule().getDriverChangeFactor(), DRIVER_CHANGE_FACTOR_HIT_CAR);
    framesIn(DRIVER_CHANGE_STATUS_WAIT);
    EXPECT_EQ(rule().getCurrentPlayer(), 0);
    EXPECT_NEAR(framesIn(DRIVER_CHANGE_STATUS_AFTER_WAIT), 30, 1);

    // A boost ending while a change waits starts no second one.
    rule().hitCar(P(0));
    rule().startBoost(P(0));
    rule().update(false);
    rule().endBoost(P(0));
    rule().update(false);
    EXPECT_EQ(rule().getDriverChangeFactor(), DRIVER_CHANGE_FACTOR_HIT_CAR);
}

TEST_F(TeamPlayTest, ChangeIsCancelledAtTheGoal)
{
    rule().hitCar(P(0));
    for (int k = 0; k < 120; ++k) rule().update(false);
    ASSERT_EQ(rule().getDriverChangeState(), DRIVER_CHANGE_STATUS_WAIT);
    work(0).m_lap = rule().m_lap_max;
    rule().update(false);
    EXPECT_EQ(rule().getDriverChangeState(), DRIVER_CHANGE_STATUS_NO);
    EXPECT_EQ(rule().m_driver_change_apply_wait, 0.0f);
    EXPECT_EQ(rule().getDriverChangeFactor(), DRIVER_CHANGE_FACTOR_NO);
    for (int k = 0; k < 200; ++k) rule().update(false);
    EXPECT_EQ(rule().getCurrentPlayer(), 0);
    EXPECT_EQ(books().m_driver_change_count, 0);
}

TEST_F(TeamPlayTest, TimedChangeAndPerRaceBoostMemory)
{
    conf("GAME_RULE_DRIVER_CHANGE_FIRST_TIME <- 0.0\nGAME_RULE_DRIVER_CHANGE_TIME <- 1.0\n");
    start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON, 2);
    rule().setCarPosition(P(0), V(0.0f, 0.0f, 0.0f));
    rule().startBoost(P(0));
    rule().update(false);
    // A new race: the boost of the last one is forgotten.
    start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON, 2);
    rule().setCarPosition(P(0), V(0.0f, 0.0f, 0.0f));
    rule().update(false);
    EXPECT_EQ(rule().getDriverChangeState(), DRIVER_CHANGE_STATUS_IDLE);
    int n = framesIn(DRIVER_CHANGE_STATUS_IDLE);
    EXPECT_NEAR(n, 60, 1);
    EXPECT_EQ(rule().getDriverChangeFactor(), DRIVER_CHANGE_FACTOR_TIME);
}

TEST_F(TeamPlayTest, UnisonAgreement)
{
    EXPECT_EQ(rule().getUnisonRatio(true), 0.0f);
    rule().setUnisonPlayerInput(0.50f, 0.52f, 1, 1, 0, 0);
    EXPECT_FLOAT_EQ(rule().getUnisonRatio(true), 100.0f);
    rule().setUnisonPlayerInput(0.0f, 0.53f, 1, 1, 0, 0);
    EXPECT_NEAR(rule().m_unison_ratio_total, 1.125f, 1e-5f);
    EXPECT_NEAR(rule().getUnisonRatio(true), 56.25f, 1e-3f);
    rule().setUnisonPlayerInput(-1.0f, 1.0f, 1, 1, 0, 0);
    EXPECT_NEAR(rule().m_unison_ratio_total, 1.125f, 1e-5f);
    EXPECT_EQ(rule().m_frame_num, 3);
}

TEST_F(TeamPlayTest, TeamworkPercentage)
{
    write("data-kelmor/config/teamwork_table.nut",
          "TEAMWORK_NORMAL_LEVEL_MIN <- 0\nTEAMWORK_NORMAL_LEVEL_MAX <- 100\n"
          "TEAMWORK_TABLE_NORMAL_C <- 10\nTEAMWORK_TABLE_NORMAL_SS <- 10\nTEAMWORK_TABLE_HIGH_C <- 99\n");
    // A team that never crossed twice gets the floor.
    rule().setUnisonPlayerInput(0.5f, 0.5f, 1, 1, 0, 0);
    rule().calcTeamworkPercentage();
    EXPECT_EQ(rule().getTeamworkPercentage(), 20);

    // Unfinished in first place, full agreement (100): grade C by the place
    // gives letter C (+10), cut to 66.
    work(0).m_lap = 2;
    rule().calcTeamworkPercentage();
    EXPECT_EQ(rule().getTeamworkPercentage(), 66);

    // Finished with no lap time on the clock: grade SS (+10), no cut.
    work(0).m_race_status = RACE_STATUS_GOAL;
    rule().calcTeamworkPercentage();
    EXPECT_EQ(rule().getTeamworkPercentage(), 110);

    // Versus: the letter comes from the table by the match's members and the
    // place; this cabinet is in no match room (-1 members). A value out of
    // 0..5 adds nothing.
    write("data-kelmor/config/teamwork_table.nut",
          "TEAMWORK_NORMAL_LEVEL_MIN <- 0\nTEAMWORK_NORMAL_LEVEL_MAX <- 100\n"
          "TEAMWORK_TABLE_NORMAL_S <- 10\n"
          "getroottable()[\"TEAMWORK_VS_-1PLAYERS_1ST\"] <- 1\n"
          "getroottable()[\"TEAMWORK_VS_-1PLAYERS_2ND\"] <- 9\n");
    start(GAME_MODE_VERSUS, STAGE_ID_GRAND_CANYON, 2, 2);
    rule().setCarPosition(P(0), V(0.0f, 0.0f, 0.0f));
    rule().setUnisonPlayerInput(0.5f, 0.5f, 1, 1, 0, 0);
    work(0).m_lap = 3;
    work(0).m_race_status = RACE_STATUS_GOAL;
    work(0).m_players_rank = 0;
    rule().calcTeamworkPercentage();
    EXPECT_EQ(rule().getTeamworkPercentage(), 110);
    work(0).m_players_rank = 1;
    testing::internal::CaptureStderr();
    rule().calcTeamworkPercentage();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rule().getTeamworkPercentage(), 100);
    EXPECT_NE(said.find("TEAMWORK_VS_-1PLAYERS_2ND"), std::string::npos);
}
