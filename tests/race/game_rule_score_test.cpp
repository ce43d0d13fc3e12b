#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "datawriter/drive_models.h"
#include "rule_fixture.h"
#include "support/race_harness.h"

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

// A finished car keeps its rank and the others take the ranks left, in
// mileage order: also a player who finishes behind computer cars (which never
// finish) leaves the ranks a permutation of 0 .. n-1, among all cars and
// among the player cars.
TEST_F(RuleTest, RanksStayAPermutationAfterTheGoal)
{
    struct Case {
        const char* what;
        int place;  // the finishing player's place among the 21 cars
    };
    const Case cases[] = {{"behind every computer car", 20}, {"first", 0}, {"in the field", 7}};
    std::vector<int> slots = {0, 1};
    for (int id = 4; id < 23; ++id) slots.push_back(id);
    const int n = static_cast<int>(slots.size());
    for (const Case& c : cases) {
        start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
        for (int id : slots) rule().setCarPosition(P(id), V(0.0f, 0.0f, 0.0f));
        // Slot 0 at its place, the rest in slot order around it.
        int next = 0;
        for (int id : slots) {
            int place = c.place;
            if (id != 0) {
                if (next == c.place) ++next;
                place = next++;
            }
            work(id).m_mileage = 10000.0f - 100.0f * static_cast<float>(place);
        }
        rule().updateRank(true);
        ASSERT_EQ(rule().getRank(P(0)), c.place) << c.what;
        const int players_place = rule().getPlayersRank(P(0));
        rule().setRaceStatus(P(0), RACE_STATUS_GOAL);
        // The field reshuffles over a few frames: the last car overtakes all.
        for (int frame = 0; frame < 4; ++frame) {
            work(slots[static_cast<size_t>(n - 1 - frame)]).m_mileage = 20000.0f + 10.0f * static_cast<float>(frame);
            rule().updateRank(true);
            std::vector<int> ranks, players_ranks;
            for (int id : slots) ranks.push_back(rule().getRank(P(id)));
            for (int id : {0, 1}) players_ranks.push_back(rule().getPlayersRank(P(id)));
            std::sort(ranks.begin(), ranks.end());
            std::sort(players_ranks.begin(), players_ranks.end());
            for (int r = 0; r < n; ++r) EXPECT_EQ(ranks[static_cast<size_t>(r)], r) << c.what << ", frame " << frame;
            EXPECT_EQ(players_ranks, (std::vector<int>{0, 1})) << c.what << ", frame " << frame;
            EXPECT_EQ(rule().getRank(P(0)), c.place) << c.what;
            EXPECT_EQ(rule().getPlayersRank(P(0)), players_place) << c.what;
            // The newest leader takes the best rank left.
            const int leader = slots[static_cast<size_t>(n - 1 - frame)];
            EXPECT_EQ(rule().getRank(P(leader)), c.place == 0 ? 1 : 0) << c.what << ", frame " << frame;
        }
    }
}

// The start line measures 0 on every stage: a car just behind it reads a
// little below 0 (and 0 where the reading is clamped), a car just past it a
// little above, a car 100 behind it about -100.
TEST_F(RuleTest, StartLineReadsZeroOnEveryStage)
{
    std::string error;
    ASSERT_TRUE(raceharness::copyWritten("drive-models", demodata::writeDriveModels, m_dir.path(), &error)) << error;
    const float offsets[] = {-0.05f, 0.05f, -100.0f, 100.0f};
    for (int st = 0; st < STAGE_ID_TERMINAL; ++st) {
        start(GAME_MODE_SINGLE, static_cast<emStageId>(st));
        ASSERT_TRUE(clRaceService::getInstance().getDriveMileage().isInitialized()) << st;
        const clGameRule::clLapLine& line = rule().mimp_lap_line_list[0];
        float fl = std::hypot(line.m_lap_line_front.m_x, line.m_lap_line_front.m_z);
        V f(line.m_lap_line_front.m_x / fl, 0.0f, line.m_lap_line_front.m_z / fl);
        auto at = [&](float d) { return V(line.m_center.m_x + f.m_x * d, 0.0f, line.m_center.m_z + f.m_z * d); };
        for (size_t k = 0; k < 4; ++k) {
            // Each car comes from 150 behind the line.
            move(4 + static_cast<int>(k), at(-150.0f), at(offsets[k]));
        }
        rule().update(false);
        for (size_t k = 0; k < 4; ++k) {
            const float want = offsets[k];
            const float got = rule().getMileage(P(4 + static_cast<int>(k)), true);
            EXPECT_NEAR(got, want, std::fabs(want) > 1.0f ? 0.05f * std::fabs(want) : 0.02f)
                << "stage " << st << ", " << want << " from the line";
            EXPECT_EQ(rule().getMileage(P(4 + static_cast<int>(k)), false), want > 0.0f ? got : 0.0f) << st;
        }
    }
}
