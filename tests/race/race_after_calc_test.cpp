/*
 * Checks the after-race result calculations. fill builds stResultRecord slots from compact Result
 * rows in which every gate takes the same time, so totals are easy to reason about. The results
 * are then checked for final and goal ranking, per-gate marks, team mileage joining, and the small
 * figures shown on result screens: attack rate, milliseconds, lap sums and race outcome.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kelmor/race/race_after_calc.h"

using namespace nsRaceAfter;
using namespace nsKelmorGameDef;

namespace {

// A NaN is used to show that bad times and mileages fall to "not finished" or 0 rather than
// corrupting the order.
const float NaN = std::numeric_limits<float>::quiet_NaN();

struct Result {
    bool used;
    float mileage = 0.0f;
    int gates = 0;
    // A slot that reaches g gates therefore has a total of g times this value.
    float time = 0.0f;  // every gate takes this long
};

void fill(const Result (&hin)[CABINET_MAX], stResultRecord (&hout)[CABINET_MAX], int hlap_max)
{
    for (int k = 0; k < CABINET_MAX; ++k) {
        // Every slot is reset first, so unused slots are left as default records, which the
        // ranking functions report as -1.
        hout[k] = stResultRecord();
        if (!hin[k].used) continue;
        float times[GATE_MAX];
        // The whole GATE_MAX array is filled, even past the gates reached, so fillRecord must use
        // the gate count to decide how much counts.
        for (float& t : times) t = hin[k].time;
        fillRecord(&hout[k], 100, hin[k].mileage, hin[k].gates, times, hlap_max);
    }
}

}  // namespace

// Nine gates to finish.
TEST(RaceAfter, FinalOrderRanksFinishersByTimeThenTheOthersByMileage)
{
    struct Case {
        const char* name;
        Result in[CABINET_MAX];
        int rank[CABINET_MAX];
        int winner;
    } cases[] = {
        {"equal totals rank by slot", {{true, 9000, 9, 10}, {true, 9000, 9, 10}, {true, 5000, 5, 10}, {false}},
         {0, 1, 2, -1}, 0},
        {"5 of 9 gates after every finisher, by mileage",
         {{true, 4000, 5, 1}, {true, 9000, 9, 20}, {true, 4500, 5, 1}, {true, 9100, 9, 19}}, {3, 1, 2, 0}, 3},
        {"none finished: most mileage wins", {{false}, {true, 100, 2, 5}, {true, 300, 3, 5}, {true, 300, 3, 5}},
         {-1, 2, 0, 1}, 2},
        {"a NaN gate time ranks as not finished", {{true, 9000, 9, 10}, {true, 9000, 9, NaN}, {false}, {false}},
         {0, 1, -1, -1}, 0},
        {"a NaN mileage counts 0", {{true, NaN, 3, 1}, {true, 1, 3, 1}, {false}, {false}}, {1, 0, -1, -1}, 1},
        {"gate counts beyond 20 hold at 20", {{true, 1, 500, 1}, {true, 1, -7, 1}, {false}, {false}},
         {0, 1, -1, -1}, 0},
        {"nobody", {{false}, {false}, {false}, {false}}, {-1, -1, -1, -1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stResultRecord rec[CABINET_MAX];
        fill(c.in, rec, 9);
        int rank[CABINET_MAX];
        EXPECT_EQ(finalOrder(rec, rank), c.winner);
        for (int k = 0; k < CABINET_MAX; ++k) EXPECT_EQ(rank[k], c.rank[k]) << "slot " << k;
    }
}

TEST(RaceAfter, GoalOrderCountsOnlyFinishers)
{
    stResultRecord rec[CABINET_MAX];
    // Slot 2 totals 9 × 2 = 18 and slot 0 totals 9 × 3 = 27, so slot 2 ranks first. Slot 1 reached
    // only 4 of 9 gates and stays at -1.
    fill({{true, 1, 9, 3}, {true, 1, 4, 1}, {true, 1, 9, 2}, {false}}, rec, 9);
    int rank[CABINET_MAX];
    goalOrder(rec, rank);
    EXPECT_EQ(rank[0], 1);
    EXPECT_EQ(rank[1], -1);
    EXPECT_EQ(rank[2], 0);
    EXPECT_EQ(rank[3], -1);
}

TEST(RaceAfter, GateMarksAreEachGatesOrderAndMinusOneBeyond)
{
    stResultRecord rec[CABINET_MAX];
    // At gate 0, slot 1 takes time 1 while slots 0 and 3 take 2 each, which decides the marks that
    // follow.
    fill({{true, 1, 3, 2}, {true, 1, 5, 1}, {false}, {true, 1, 3, 2}}, rec, 9);
    markGates(rec);
    EXPECT_EQ(rec[1].m_gate[0].m_mark, 0);
    EXPECT_EQ(rec[0].m_gate[0].m_mark, 1);
    EXPECT_EQ(rec[3].m_gate[0].m_mark, 2);  // equal to slot 0: the later slot
    EXPECT_EQ(rec[0].m_gate[3].m_mark, MARK_NONE);
    EXPECT_EQ(rec[1].m_gate[4].m_mark, 0);
    EXPECT_EQ(rec[1].m_gate[5].m_mark, MARK_NONE);
    // The cumulative time at gate 4 of slot 1 is five gates of 1 each.
    EXPECT_FLOAT_EQ(rec[1].m_gate[4].m_cumulative, 5.0f);
}

TEST(RaceAfter, TeamMileageJoinsOnlyWhenCloseAndFinished)
{
    struct Case {
        float rule[2];
        bool finished;
        float want[2];
    } cases[] = {
        {{1000, 4399}, true, {4399, 4399}},   // 3399 apart
        {{1000, 4400}, true, {4400, 1000}},   // 3400 apart: swapped, kept
        {{1000, 4399}, false, {4399, 1000}},  // not finished
    };
    for (const Case& c : cases) {
        float out[2];
        // Pairs closer than 3400 that have finished both take the larger mileage. Otherwise the
        // output only swaps the two values.
        teamMileage(c.rule, c.finished, out);
        EXPECT_EQ(out[0], c.want[0]);
        EXPECT_EQ(out[1], c.want[1]);
    }
}

TEST(RaceAfter, FiguresOfTheResultScreens)
{
    EXPECT_EQ(attackRate(0, 0), 0);
    // 3 of 7 is 42.86%, truncated to 42.
    EXPECT_EQ(attackRate(3, 7), 42);
    EXPECT_EQ(attackRate(7, 7), 100);
    // Times are capped at 599999 ms, and NaN and infinity are capped the same way; negative times
    // give 0.
    EXPECT_EQ(timeMs(600.0f), 599999);
    EXPECT_EQ(timeMs(83.25f), 83250);
    EXPECT_EQ(timeMs(-1.0f), 0);
    EXPECT_EQ(timeMs(NaN), 599999);
    EXPECT_EQ(timeMs(std::numeric_limits<float>::infinity()), 599999);

    // Three gates a lap, gate 7 reached: lap 2 has its first two gates only.
    float gates[20];
    for (int g = 0; g < 20; ++g) gates[g] = float(g + 1);
    float laps[TA_LAP_MAX];
    EXPECT_EQ(lapTimes(gates, 20, 3, 3, 7, laps), 3);
    EXPECT_FLOAT_EQ(laps[0], 1 + 2 + 3);
    EXPECT_FLOAT_EQ(laps[1], 4 + 5 + 6);
    EXPECT_FLOAT_EQ(laps[2], 7 + 8);
    EXPECT_EQ(laps[3], 0.0f);
    // At most nine laps, never past the gates recorded.
    EXPECT_EQ(lapTimes(gates, 20, 15, 2, 30, laps), 9);
    // With two gates a lap, the ninth lap sums gates 17 and 18, and the count stops at nine.
    EXPECT_FLOAT_EQ(laps[8], 17 + 18);

    EXPECT_EQ(outcome(true, RACE_STATUS_RUNNING, RACE_STATUS_TIME_OUT), RACE_STATUS_TIME_OUT);
    EXPECT_EQ(outcome(true, RACE_STATUS_GOAL, RACE_STATUS_LOSS_TIME), RACE_STATUS_GOAL);
    EXPECT_EQ(outcome(false, RACE_STATUS_GOAL, RACE_STATUS_TIME_OUT), RACE_STATUS_TIME_OUT);
}
