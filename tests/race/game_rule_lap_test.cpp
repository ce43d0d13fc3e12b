#include <gtest/gtest.h>

#include <cmath>

#include "rule_fixture.h"

using namespace nsKelmorGameDef;

namespace {

// The grand canyon's one gate runs along x = 1242; forward is +x.
const float GATE_X = 1242.0f;

}  // namespace

class RuleLapTest : public RuleTest {
protected:
    void step(int id, V to)
    {
        rule().setCarPosition(P(id), to);
        rule().update(false);
    }
};

TEST_F(RuleLapTest, Crossings)
{
    start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    clGameRule::clCarWork& w = work(0);

    // The first position never crosses, wherever it is.
    step(0, V(GATE_X - 20.0f, 0.0f, 1400.0f));
    EXPECT_EQ(w.m_lap, -1);
    // The start.
    step(0, V(GATE_X + 20.0f, 0.0f, 1400.0f));
    EXPECT_EQ(w.m_lap, 0);
    EXPECT_TRUE(w.m_lap_update == false);  // the start opens section 0; nothing is finished
    EXPECT_EQ(rule().m_lap, 0);
    // Backward, then forward again: nothing counts.
    step(0, V(GATE_X - 20.0f, 0.0f, 1400.0f));
    EXPECT_EQ(w.m_rev_lap, 1);
    step(0, V(GATE_X + 20.0f, 0.0f, 1400.0f));
    EXPECT_EQ(w.m_rev_lap, 0);
    EXPECT_EQ(w.m_lap, 0);
    // Round the end of the gate and forward once more: a lap.
    step(0, V(GATE_X + 20.0f, 0.0f, 2000.0f));
    step(0, V(GATE_X - 20.0f, 0.0f, 2000.0f));
    step(0, V(GATE_X - 20.0f, 0.0f, 1400.0f));
    EXPECT_EQ(w.m_lap, 0);
    step(0, V(GATE_X + 20.0f, 0.0f, 1400.0f));
    EXPECT_EQ(w.m_lap, 1);
    EXPECT_TRUE(w.m_lap_update);
    EXPECT_EQ(rule().m_lap, 1);
    // The extension of the gate waits for the clock.
    EXPECT_EQ(rule().m_add_time, 50);
    step(0, V(GATE_X + 40.0f, 0.0f, 1400.0f));
    EXPECT_FALSE(w.m_lap_update);

    // A ghost in a player slot counts its own gates but never leads the race.
    rule().setGhost(P(1));
    step(1, V(GATE_X - 20.0f, 0.0f, 1200.0f));
    step(1, V(GATE_X + 20.0f, 0.0f, 1200.0f));
    EXPECT_EQ(work(1).m_lap, 0);
    EXPECT_EQ(rule().m_lap, 1);
    work(1).m_lap = rule().m_lap_max;
    rule().update(false);
    EXPECT_EQ(work(1).m_race_status, RACE_STATUS_RUNNING);

    // A computer car counts its gates; the race counter follows only players.
    step(4, V(GATE_X - 20.0f, 0.0f, 1000.0f));
    step(4, V(GATE_X + 20.0f, 0.0f, 1000.0f));
    EXPECT_EQ(work(4).m_lap, 0);
    // Past the gate's end nothing is crossed.
    step(5, V(GATE_X - 20.0f, 0.0f, 900.0f));
    step(5, V(GATE_X + 20.0f, 0.0f, 900.0f));
    EXPECT_EQ(work(5).m_lap, -1);
}

TEST_F(RuleLapTest, TwoGatesInOneFrameCountTheFirstInListOrder)
{
    start(GAME_MODE_SINGLE, STAGE_ID_FACTORY);
    work(0).m_lap = 0;
    rule().m_lap = 0;
    // This move crosses gate 1 forward and gate 3 backward.
    rule().setCarPosition(P(0), V(-1300.0f, 0.0f, 2200.0f));
    step(0, V(6100.0f, 0.0f, -3200.0f));
    EXPECT_EQ(work(0).m_lap, 1);
    EXPECT_EQ(work(0).m_rev_lap, 0);
    EXPECT_EQ(rule().m_add_time, 25);  // gate 1's extension; gate 3 would give 15
}

TEST_F(RuleLapTest, LinesWhoseEndsMeetNeverCount)
{
    clGameRule::clLapLine line;
    line.setLine(V(5.0f, 0.0f, 5.0f), V(5.0f, 0.0005f, 5.0009f));
    EXPECT_FALSE(line.m_normal);
    EXPECT_EQ(line.chkLineCross(V(0.0f, 0.0f, 0.0f), V(10.0f, 0.0f, 10.0f), nullptr, nullptr), 0);

    // A proper line: the fraction of the move and the crossing point.
    line.setLine(V(0.0f, 0.0f, 0.0f), V(10.0f, 0.0f, 0.0f));
    V cross(0.0f);
    float t = -1.0f;
    EXPECT_EQ(line.chkLineCross(V(5.0f, 0.0f, -1.0f), V(5.0f, 0.0f, 3.0f), &cross, &t), 1);
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_FLOAT_EQ(cross.m_z, 0.0f);
    EXPECT_EQ(line.chkLineCross(V(5.0f, 0.0f, 3.0f), V(5.0f, 0.0f, -1.0f), nullptr, nullptr), 2);
    EXPECT_EQ(line.chkLineCross(V(5.0f, 0.0f, 1.0f), V(5.0f, 0.0f, 3.0f), nullptr, nullptr), 0);
    EXPECT_EQ(line.chkLineCross(V(5.0f, 0.0f, -1.0f), V(5.0f, 9.0f, -1.0f), nullptr, nullptr), 0);
}

TEST_F(RuleLapTest, ClockTimeline)
{
    // Single on the ice at normal difficulty: 60 s on the clock.
    start(GAME_MODE_SINGLE, STAGE_ID_ICE_SNOW);
    EXPECT_FLOAT_EQ(rule().m_time, 60.983334f);
    rule().setCarPosition(P(0), V(0.0f, 0.0f, 0.0f));
    rule().setCarPosition(P(4), V(0.0f, 0.0f, 10.0f));
    for (int k = 0; k < 58; ++k) rule().update(true);
    EXPECT_EQ(static_cast<int>(rule().m_time), 60);
    rule().update(true);
    rule().update(true);
    rule().update(true);
    EXPECT_EQ(static_cast<int>(rule().m_time), 59);

    // An extension of 5 s: a second a frame, the clock standing meanwhile.
    float before = rule().m_time;
    rule().m_add_time = 5;
    for (int k = 1; k <= 5; ++k) {
        rule().update(true);
        EXPECT_FLOAT_EQ(rule().m_time, before + static_cast<float>(k));
    }
    rule().update(true);
    EXPECT_LT(rule().m_time, before + 5.0f);

    // The goal, then the clock runs out over a finished car.
    work(0).m_lap = rule().m_lap_max;
    rule().update(true);
    EXPECT_EQ(rule().getRaceStatus(), RACE_STATUS_GOAL);
    EXPECT_EQ(rule().getRaceStatus(P(0)), RACE_STATUS_GOAL);
    int frames = 0;
    while (rule().getRaceStatus() == RACE_STATUS_GOAL && frames < 5000) {
        rule().update(true);
        ++frames;
    }
    EXPECT_EQ(rule().getRaceStatus(), RACE_STATUS_TIME_OUT);
    EXPECT_EQ(rule().m_time, 0.0f);
    EXPECT_EQ(rule().getRaceStatus(P(0)), RACE_STATUS_GOAL);
    EXPECT_EQ(work(4).m_race_status, RACE_STATUS_TIME_OUT);
    EXPECT_EQ(work(5).m_race_status, RACE_STATUS_RUNNING);  // never raced
}

TEST_F(RuleLapTest, VersusLossTime)
{
    start(GAME_MODE_VERSUS, STAGE_ID_GRAND_CANYON, 1, 2);
    EXPECT_FLOAT_EQ(rule().m_loss_time, 10.966666f);
    rule().setCarPosition(P(0), V(0.0f, 0.0f, 0.0f));
    rule().setCarPosition(P(1), V(0.0f, 0.0f, 10.0f));
    rule().setCarPosition(P(4), V(0.0f, 0.0f, 20.0f));
    work(1).m_lap = rule().m_lap_max;
    rule().update(true);
    EXPECT_EQ(rule().getRaceStatus(), RACE_STATUS_LOSS_TIME);
    EXPECT_EQ(rule().m_time, 0.0f);
    EXPECT_EQ(rule().getRaceStatus(P(1)), RACE_STATUS_GOAL);
    for (int k = 0; k < 655; ++k) rule().update(true);
    EXPECT_EQ(rule().getRaceStatus(), RACE_STATUS_LOSS_TIME);
    EXPECT_EQ(rule().getRaceStatus(P(0)), RACE_STATUS_RUNNING);
    for (int k = 0; k < 4; ++k) rule().update(true);
    EXPECT_EQ(rule().getRaceStatus(), RACE_STATUS_TIME_OUT);
    EXPECT_EQ(rule().getRaceStatus(P(0)), RACE_STATUS_TIME_OUT);
    EXPECT_EQ(rule().getRaceStatus(P(4)), RACE_STATUS_TIME_OUT);
    EXPECT_EQ(rule().getRaceStatus(P(1)), RACE_STATUS_GOAL);
    EXPECT_EQ(rule().m_loss_time, 0.0f);
}

// What the link hands over is checked where it enters.
TEST_F(RuleLapTest, LinkFeedsAreRangeChecked)
{
    start(GAME_MODE_VERSUS, STAGE_ID_GRAND_CANYON, 1, 2);
    rule().setCarPosition(P(0), V(0.0f, 0.0f, 0.0f));
    rule().setCarPosition(P(1), V(0.0f, 0.0f, 10.0f));
    rule().setRaceStatus(P(24), RACE_STATUS_GOAL);
    rule().setRaceStatus(P(-1), RACE_STATUS_GOAL);
    rule().setRaceStatus(P(1), RACE_STATUS_TERMINAL);
    EXPECT_EQ(rule().getRaceStatus(), RACE_STATUS_RUNNING);
    EXPECT_EQ(work(1).m_race_status, RACE_STATUS_RUNNING);
    rule().setTime(NAN);
    rule().setTime(-3.0f);
    EXPECT_EQ(rule().getTime(), 0.0f);
    rule().setLossTime(4.5f);
    EXPECT_FLOAT_EQ(rule().getLossTime(), 4.5f);

    // A linked machine's goal: the race goes to loss time, running cars stay running.
    work(0).m_race_status = RACE_STATUS_TIME_OUT;
    rule().setRaceStatus(P(1), RACE_STATUS_GOAL);
    EXPECT_EQ(rule().getRaceStatus(), RACE_STATUS_LOSS_TIME);
    EXPECT_EQ(work(0).m_race_status, RACE_STATUS_RUNNING);
    // A locked car keeps its status.
    rule().lockRaceStatus(P(0));
    rule().setRaceStatus(P(0), RACE_STATUS_GOAL);
    EXPECT_EQ(work(0).m_race_status, RACE_STATUS_RUNNING);
    EXPECT_EQ(rule().getLapTime(P(0), 20), 0.0f);
    EXPECT_EQ(rule().getLapTime(P(30), 0), 0.0f);
    EXPECT_FALSE(rule().isCarLive(P(99)));
}

TEST_F(RuleLapTest, LapsAboveNineteenAreCapped)
{
    // Four gates of three laps would need 20 crossings; the tables hold 19.
    start(GAME_MODE_SINGLE, STAGE_ID_FACTORY);
    EXPECT_EQ(rule().m_lap_max, 8);
    EXPECT_EQ(rule().m_true_lap_max, 2);
    EXPECT_EQ(rule().getMaxTrueLap(), 2);
    // Feed a table with more laps than the tables can hold.
    std::vector<V> points;
    ASSERT_TRUE(clRaceService::makeGatePoints(*clGameIo::getStageParam(STAGE_ID_FACTORY), &points));
    std::vector<V> gates = points;
    points.insert(points.end(), gates.begin(), gates.end());
    points.insert(points.end(), gates.begin(), gates.end());  // twelve gates, 24 crossings
    testing::internal::CaptureStderr();
    clGameRule big(points, 0, 1, 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(big.m_lap_max, clGameRule::LAP_COUNTER_MAX);
    EXPECT_NE(said.find("capped"), std::string::npos);
}

TEST_F(RuleLapTest, SpeedRecord)
{
    start(GAME_MODE_TIMEATTACK, STAGE_ID_FACTORY);
    clGameRule& r = rule();
    // Gate count 5 on the factory: section 1, 12351 long.
    EXPECT_TRUE(r.checkSetSpeedTiming(STAGE_ID_FACTORY, 5, 1, 6175.5f));
    EXPECT_FALSE(r.checkSetSpeedTiming(STAGE_ID_FACTORY, 5, 1, 6175.4f));
    EXPECT_FALSE(r.checkSetSpeedTiming(STAGE_ID_FACTORY, 5, 3, 1.0e9f));
    EXPECT_TRUE(r.checkSetSpeedTiming(STAGE_ID_GRAND_CANYON, -1, 0, 6800.0f));

    r.m_lap = 0;
    r.setSpeed(120);
    r.m_total_mileage = 15190.0f * 0.3f;
    r.updateSpeed(STAGE_ID_FACTORY, 0);
    EXPECT_EQ(r.m_time_attack_lapin_count, 1);
    EXPECT_EQ(r.mimp_TimeAttackData.speed_data[0][1], 120);
    EXPECT_EQ(r.mimp_TimeAttackData.speed_data[0][0], 0);
    r.updateSpeed(STAGE_ID_FACTORY, 0);
    EXPECT_EQ(r.m_time_attack_lapin_count, 1);
    r.setSpeed(0);
    r.setFinishSpeed(0);
    EXPECT_EQ(r.mimp_TimeAttackData.speed_data[0][2], -1);
    EXPECT_EQ(r.m_speed, 1);
    // Far past the record's rows nothing is written.
    r.m_lap = 19;
    r.setFinishSpeed(50);
    r.m_total_mileage = 1.0e9f;
    r.updateSpeed(STAGE_ID_FACTORY, 0);
}
