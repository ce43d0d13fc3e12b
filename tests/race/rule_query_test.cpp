/*
 * Checks the referee's per-car queries against records written straight into its car list. Each
 * test starts a race through the fixture, sets fields of a car's work record by hand, and compares
 * what the queries return with values traced from those fields.
 */
#include <gtest/gtest.h>

#include "rule_fixture.h"

using namespace nsKelmorGameDef;

TEST_F(RuleTest, QueriesOnLapsAndTimes)
{
    // The ice has three gates a lap.
    start(GAME_MODE_SINGLE, STAGE_ID_ICE_SNOW);
    clGameRule::clCarWork& w = work(0);
    // Slot i holds i + 1 seconds, so every sum below shows which slots were added: 1 + 2 + 3 is
    // slots 0 to 2, and 36 is slots 0 to 7.
    for (int i = 0; i < 20; ++i) w.m_lap_time[i] = static_cast<float>(i + 1);

    EXPECT_EQ(rule().getLap(P(0), true), -1);
    EXPECT_EQ(rule().getLap(P(0), false), 0);
    EXPECT_EQ(rule().getLapNum(P(0), false), 0);
    EXPECT_EQ(rule().getLapNum(P(0), true), -1);
    EXPECT_FLOAT_EQ(rule().getTotalTime(P(0)), 1.0f);

    // With m_lap at 7 on a stage of three gates a lap, lap 2 adds only slots 6 and 7 (7 + 8) and
    // lap 3 has nothing yet. getLapTime gives 0 from slot 7 on, and the total covers slots 0 to 7.
    w.m_lap = 7;
    EXPECT_EQ(rule().getLap(P(0), true), 2);
    EXPECT_FLOAT_EQ(rule().getTrueLapTime(P(0), 2), 7.0f + 8.0f);
    EXPECT_FLOAT_EQ(rule().getTrueLapTime(P(0), 0), 1.0f + 2.0f + 3.0f);
    EXPECT_EQ(rule().getTrueLapTime(P(0), 3), 0.0f);
    EXPECT_EQ(rule().getLapTime(P(0), 7), 0.0f);
    EXPECT_FLOAT_EQ(rule().getLapTime(P(0), 6), 7.0f);
    EXPECT_FLOAT_EQ(rule().getTotalTime(P(0)), 36.0f);
}

TEST_F(RuleTest, QueriesOnStatusBoostAndPositions)
{
    start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    float x = 7.0f, y = 7.0f, z = 7.0f;
    // Car 2 has no position written yet. The position query fails and leaves its outputs as they
    // were, while the posture output is still overwritten so that its first row begins 1, 0.
    EXPECT_FALSE(rule().getCarPosition(P(2), &x, &y, &z));
    EXPECT_EQ(x, 7.0f);
    clMatrix m(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2);
    EXPECT_FALSE(rule().getCarPosture(P(2), &m));
    EXPECT_EQ(m.list[0], 1.0f);
    EXPECT_EQ(m.list[1], 0.0f);

    clMatrix p(1, 0, 0, 0, 0, 1, 0, 0, 0.6f, 0.0f, 0.8f, 0, 100, 200, 300, 1);
    rule().setCarPosition(P(2), V(1.0f, 2.0f, 3.0f));
    rule().setCarPosture(P(2), p);
    EXPECT_TRUE(rule().getCarPostureForward(P(2), &x, &y, &z));
    EXPECT_FLOAT_EQ(x, 0.6f);
    EXPECT_FLOAT_EQ(z, 0.8f);
    ASSERT_TRUE(rule().getCarPosture(P(2), &m));
    EXPECT_EQ(m.list[12], 0.0f);  // the record keeps no position in the posture
    EXPECT_EQ(m.list[15], 1.0f);

    // A running car reads timed out after the race's time-out; a finished one does not.
    rule().setCarPosition(P(0), V(0.0f, 0.0f, 0.0f));
    // The rule-wide status is forced to time-out, while car 2 alone carries a goal status.
    rule().setRaceStatus(P(2), RACE_STATUS_GOAL);
    rule().m_race_status = RACE_STATUS_TIME_OUT;
    EXPECT_EQ(rule().getRaceStatus(P(0)), RACE_STATUS_TIME_OUT);
    EXPECT_EQ(rule().getRaceStatus(P(2)), RACE_STATUS_GOAL);
    rule().lockRaceStatus(P(0));
    EXPECT_FALSE(work(0).m_lock);

    rule().setBoostPower(P(0), 0.4f);
    EXPECT_FALSE(rule().endBoost(P(0)));
    EXPECT_FLOAT_EQ(rule().getBoostPower(P(0)), 0.4f);
    rule().setBoostPower(P(0), 1.0f);
    EXPECT_TRUE(rule().isBoostPowerFull(P(0)));

    // The boost guide: due after more than 300 full frames.
    work(0).m_first_boost_not_use_count = 301;
    EXPECT_TRUE(rule().isBoostGuideNeeded(P(0)));
    rule().startBoost(P(0));
    EXPECT_FALSE(work(0).m_boost_guide_cancel);
    // At exactly 300 frames the guide is not yet due, so starting a boost cancels it; at 301 the
    // guide is kept.
    work(1).m_first_boost_not_use_count = 300;
    rule().startBoost(P(1));
    EXPECT_TRUE(work(1).m_boost_guide_cancel);

    rule().setCheckPointRank(P(0), 3, 2);
    EXPECT_EQ(work(0).m_lap_players_rank[3], 2);
    rule().setCheckPointRank(P(0), 20, 2);
    rule().setPlayersRank(P(0), 2);
    EXPECT_EQ(rule().getPlayersRank(P(0)), 2);
    EXPECT_EQ(rule().getPoint(P(0), 2), 0);
}
