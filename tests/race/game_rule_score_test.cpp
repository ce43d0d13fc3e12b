#include <gtest/gtest.h>

#include "rule_fixture.h"

using namespace nsKelmorGameDef;

TEST_F(RuleTest, GaugeFillsClampsAndDrains)
{
    conf("BOOST_POWER_ADD <- 0.25\nBOOST_POWER_SUB <- -0.5\n");
    start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    rule().setCarPosition(P(0), V(0.0f, 0.0f, 0.0f));
    rule().setCarPosition(P(4), V(0.0f, 0.0f, 10.0f));
    for (int k = 0; k < 3; ++k) rule().update(false);
    EXPECT_FLOAT_EQ(rule().getBoostPower(P(0)), 0.75f);
    EXPECT_FALSE(rule().isBoostPowerFull(P(0)));
    rule().update(false);
    EXPECT_TRUE(rule().isBoostPowerFull(P(0)));
    EXPECT_EQ(work(0).m_first_boost_not_use_count, 1);
    rule().update(false);
    EXPECT_FLOAT_EQ(rule().getBoostPower(P(0)), 1.0f);
    EXPECT_EQ(work(0).m_first_boost_not_use_count, 2);
    EXPECT_EQ(books().m_boost_full_count, 2);  // the own car only

    EXPECT_TRUE(rule().startBoost(P(0)));
    EXPECT_EQ(books().m_num_boost_use[0], 1);
    rule().startBoost(P(4));
    EXPECT_EQ(books().m_num_boost_use[0], 1);
    rule().update(false);
    EXPECT_FLOAT_EQ(rule().getBoostPower(P(0)), 0.5f);
    rule().update(false);
    rule().update(false);
    EXPECT_EQ(rule().getBoostPower(P(0)), 0.0f);
    EXPECT_TRUE(rule().isBoostNow(P(0)));
    EXPECT_TRUE(rule().endBoost(P(0)));
    EXPECT_FALSE(rule().endBoost(P(0)));
    EXPECT_EQ(rule().getBoostUseCount(P(0)), 1);
    EXPECT_EQ(work(0).m_first_boost_not_use_count, 0);

    // A positive drain keeps a full gauge full while boosting.
    conf("BOOST_POWER_ADD <- 0.0\nBOOST_POWER_SUB <- 0.1\n");
    start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    rule().setCarPosition(P(0), V(0.0f, 0.0f, 0.0f));
    rule().setBoostPower(P(0), 1.0f);
    rule().startBoost(P(0));
    rule().update(false);
    EXPECT_FLOAT_EQ(rule().getBoostPower(P(0)), 1.0f);
    // A car out of the race loses its boost and its gauge.
    rule().setRaceStatus(P(0), RACE_STATUS_TIME_OUT);
    rule().update(false);
    EXPECT_FALSE(rule().isBoostNow(P(0)));
    EXPECT_EQ(rule().getBoostPower(P(0)), 0.0f);
}

TEST_F(RuleTest, VersusScalesGainsAndDrainsByRank)
{
    struct Case {
        int players;
        int rank;
        emStageId stage;
        float amount;
        float want;  // from a gauge at 0.5
    };
    const Case cases[] = {
        {4, 0, STAGE_ID_GRAND_CANYON, 0.1f, 0.58f}, {4, 3, STAGE_ID_GRAND_CANYON, 0.1f, 0.64f},
        {3, 0, STAGE_ID_GRAND_CANYON, 0.1f, 0.6f},  {3, 2, STAGE_ID_GRAND_CANYON, 0.1f, 0.64f},
        {2, 0, STAGE_ID_GRAND_CANYON, 0.1f, 0.6f},  {2, 1, STAGE_ID_GRAND_CANYON, 0.1f, 0.62f},
        {4, 0, STAGE_ID_ICE_SNOW, -0.1f, 0.395f},   {4, 3, STAGE_ID_ICE_SNOW, -0.1f, 0.42f},
        {4, 3, STAGE_ID_GRAND_CANYON, -0.1f, 0.415f}, {2, 1, STAGE_ID_FACTORY, -0.1f, 0.42f},
        {2, 0, STAGE_ID_FACTORY, -0.1f, 0.395f},    {3, 1, STAGE_ID_JUNGLE_MOUNTAIN, -0.1f, 0.407f},
        {2, 2, STAGE_ID_GRAND_CANYON, 0.1f, 0.6f},  // a rank past the players: no scaling
    };
    for (const Case& c : cases) {
        start(GAME_MODE_VERSUS, c.stage, 1, c.players);
        rule().setCarPosition(P(1), V(0.0f, 0.0f, 0.0f));
        rule().setPlayersRank(P(1), c.rank);
        rule().setBoostPower(P(1), 0.5f);
        rule().addBoostPower(P(1), c.amount, BOOST_ADD_SYSTEM);
        EXPECT_NEAR(rule().getBoostPower(P(1)), c.want, 1e-6f)
            << c.players << " players, rank " << c.rank << ", stage " << c.stage << ", " << c.amount;
    }
}

TEST_F(RuleTest, FragileHitsTakedownsAndJumps)
{
    conf("GAME_RULE_LANDING_3_POINT <- 300\n");
    start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    rule().setCarPosition(P(0), V(0.0f, 0.0f, 0.0f));
    rule().setBoostPower(P(0), 0.5f);
    rule().startBoost(P(0));
    // While boosting a fragile hit's gain is halved; a takedown's is not.
    rule().hitFragile(P(0), false, 0.2f, 30, 2);
    EXPECT_FLOAT_EQ(rule().getBoostPower(P(0)), 0.6f);
    EXPECT_EQ(rule().getBoostHitCombo(P(0)), 2);
    EXPECT_EQ(rule().getPoint(P(0), -1), 30);
    rule().addBoostPower(P(0), 0.2f, BOOST_ADD_TAKEDOWN);
    EXPECT_FLOAT_EQ(rule().getBoostPower(P(0)), 0.8f);
    rule().setBoostPower(P(0), 1.0f);
    EXPECT_FALSE(rule().addBoostPower(P(0), 0.2f, BOOST_ADD_TAKEDOWN));

    // Seventeen takedowns: all counted, sixteen logged.
    for (int i = 0; i < 17; ++i) {
        rule().addPlayerCarTakeDownCount(P(0), P(1 + i % 3));
    }
    EXPECT_EQ(rule().getPlayerCarTakeDownCount(P(0), -1), 17);
    EXPECT_EQ(rule().getTakeDownLog(P(0), 15, 0), 1 + 15 % 3);
    EXPECT_EQ(rule().getTakeDownLog(P(0), 16, 0), -1);
    EXPECT_EQ(rule().getTakeDownLog(P(0), -1, -1), -1);
    EXPECT_EQ(rule().getTakeDownLog(P(0), 3, 1), -1);  // never written
    EXPECT_EQ(books().m_num_rival_takedown[0], 17);
    rule().addOtherCarTakeDownCount(P(0));
    EXPECT_EQ(rule().getOtherCarTakeDownCount(P(0), 0), 1);
    EXPECT_EQ(rule().getBoostHitCombo(P(0)), 20);

    rule().setSpecialJumpStatus(P(0), SPECIAL_JUMP_STATUS_SUCCESS_LV3);
    rule().addSpecialJumpCount(P(0), true);
    EXPECT_EQ(work(0).m_landing_point, 300);
    rule().addSpecialJumpCount(P(0), false);
    EXPECT_EQ(work(0).m_landing_point, 0);
    EXPECT_EQ(rule().getSpecialJumpCount(P(0), true), 1);
    EXPECT_EQ(rule().getSpecialJumpCount(P(0), false), 1);
    EXPECT_EQ(books().m_num_landing[0], 2);

    // A car out of the race scores nothing.
    rule().addAttackCount(P(0));
    rule().setRaceStatus(P(0), RACE_STATUS_GOAL);
    rule().addAttackCount(P(0));
    rule().hitFragile(P(0), false, 0.2f, 30, 1);
    EXPECT_EQ(work(0).m_attack_count, 1);
    EXPECT_EQ(rule().getPoint(P(0), 0), 30);
}

TEST_F(RuleTest, Ranks)
{
    start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    for (int id : {0, 4, 5, 6}) rule().setCarPosition(P(id), V(0.0f, 0.0f, 0.0f));
    // Without course mileage every car stands at the start line: slot order.
    rule().updateFirst();
    EXPECT_EQ(rule().getRank(P(0)), 0);
    EXPECT_EQ(rule().getRank(P(4)), 1);
    EXPECT_EQ(rule().getRank(P(6)), 3);
    EXPECT_EQ(rule().getMileage(P(0), true), 0.0f);
    EXPECT_EQ(work(0).m_max_rank, 23);  // no scoring before the start

    work(0).m_mileage = 100.0f;
    work(4).m_mileage = 300.0f;
    work(5).m_mileage = 300.0f;
    work(6).m_mileage = -35.0f;
    rule().updateRank(true);
    EXPECT_EQ(rule().getRank(P(4)), 0);
    EXPECT_EQ(rule().getRank(P(5)), 1);
    EXPECT_EQ(rule().getRank(P(0)), 2);
    EXPECT_EQ(rule().getPlayersRank(P(0)), 0);
    EXPECT_EQ(work(0).m_max_rank, 2);
    EXPECT_EQ(rule().getMileage(P(6), false), 0.0f);
    EXPECT_EQ(rule().getMileage(P(6), true), -35.0f);

    // A finished car keeps its rank; the others rank behind the finishers.
    rule().setRaceStatus(P(4), RACE_STATUS_GOAL);
    work(0).m_mileage = 1000.0f;
    rule().updateRank(true);
    EXPECT_EQ(rule().getRank(P(4)), 0);
    EXPECT_EQ(rule().getRank(P(0)), 1);
    EXPECT_EQ(rule().getRank(P(5)), 2);
}
