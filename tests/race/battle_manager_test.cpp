/*
 * Runs the battle manager frame by frame inside a set-up single race and checks what each update()
 * leaves on the cars' work records and parameters. The fixture removes the battle table so
 * built-in rules apply. Each test then sets modes, ranks, positions and forces by hand, calls
 * update(), and reads back forces, m_tmp_add_force, lives and modes. The tests cover the
 * countdown, the start dash with its speed cap, competition by rank gap, competition life, table
 * lookup by mode and stage, and the rubber script's averaging window.
 */
#include <cmath>

#include "datawriter/ecar_tables.h"
#include "kelmor/race/race_car_battle_manager.h"
#include "rule_fixture.h"

using namespace nsKelmorGameDef;

namespace {

// A single race on stage 0 with the default battle rules (no battle table)
// and the computer cars 4 to 7 in use; car 0 is the player.
class BattleTest : public RuleTest {
protected:
    void SetUp() override
    {
        RuleTest::SetUp();
        // With the battle table gone the manager falls back to built-in parameters;
        // TablesByModeAndStage writes its own table and builds a separate manager from it.
        std::remove((m_dir / "data-kelmor/config/car_battle_single_1p.csv").c_str());
        // Whatever start() prints is captured and dropped so it stays out of the test log.
        testing::internal::CaptureStderr();
        start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
        testing::internal::GetCapturedStderr();
        // Slots 0 to 7 are all marked in use so the player and computer cars 4 to 7 take part in
        // update().
        for (int k = 0; k < 8; ++k) work(k).m_used = true;
        // A start count of 0 ends the countdown; NothingDuringTheCountdown shows that update()
        // changes nothing while it is 3.
        rule().m_start_count = 0;
    }
    clRaceCarBattleManager& battle() { return clRaceService::getInstance().getRaceCarBattleManager(); }
    // Mode and parameters of a car by hand.
    stRaceEnamyCarBattleParam& param(int k)
    {
        // getParam() hands out a const reference; the cast lets tests write modes and parameters
        // straight into the manager's own record.
        return const_cast<stRaceEnamyCarBattleParam&>(battle().getParam(P(k)));
    }
};

}  // namespace

// Car 4 is set to start-dash at twice its speed and car 5 sits one place ahead of the player, yet
// with the count at 3 no force, added force or dash timer changes.
TEST_F(BattleTest, NothingDuringTheCountdown)
{
    param(4).battle_mode = BATTLE_MODE_START_DASH;
    param(4).start_dash_speed_scale = 2.0f;
    work(4).m_force = V(10.0f, 0.0f, 0.0f);
    work(5).m_rank = 1;
    work(0).m_rank = 2;
    work(5).m_tmp_add_force = V(1.0f, 2.0f, 3.0f);
    rule().m_start_count = 3;
    battle().update();
    EXPECT_EQ(work(4).m_force, V(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(work(5).m_tmp_add_force, V(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(param(4).start_dash_time, 0);
}

TEST_F(BattleTest, StartDashScalesFor89FramesAndCaps)
{
    param(4).battle_mode = BATTLE_MODE_START_DASH;
    param(4).start_dash_speed_scale = 1.01f;
    work(4).m_rank = 10;
    work(0).m_rank = 10;
    // The force is reset before each update because the dash scales whatever force the car holds:
    // 10 times 1.01 gives 10.1 on every frame from 1 to 89.
    for (int f = 1; f <= 89; ++f) {
        work(4).m_force = V(0.0f, 0.0f, 10.0f);
        battle().update();
        ASSERT_FLOAT_EQ(work(4).m_force.m_z, 10.1f) << "frame " << f;
        ASSERT_EQ(battle().getBattleMode(P(4)), BATTLE_MODE_START_DASH);
    }
    // On frame 90 the force is left at 10 and the mode falls back to normal, which matches the
    // built-in dash limit of 90 checked in TablesByModeAndStage.
    work(4).m_force = V(0.0f, 0.0f, 10.0f);
    battle().update();
    EXPECT_FLOAT_EQ(work(4).m_force.m_z, 10.0f);
    EXPECT_EQ(battle().getBattleMode(P(4)), BATTLE_MODE_NORMAL);

    // 216 km/h against a 200 km/h cap: cut to 55.5556, same direction.
    param(5).battle_mode = BATTLE_MODE_START_DASH;
    param(5).start_dash_speed_scale = 1.0f;
    work(5).m_rank = 10;
    // With a scale of 1 only the cap can change this force.
    work(5).m_force = V(36.0f, 0.0f, 48.0f);
    battle().update();
    // The cap is 200 / 3.6 = 55.5556 m/s, and x/z stays 36/48 = 0.75, so the cap shortens the
    // vector without turning it.
    EXPECT_NEAR(work(5).m_force.calcLength(), 55.5556f, 1e-3f);
    EXPECT_NEAR(work(5).m_force.m_x / work(5).m_force.m_z, 0.75f, 1e-5f);
    EXPECT_EQ(battle().getBattleMode(P(0)), BATTLE_MODE_NORMAL);
}

TEST_F(BattleTest, CompetitionByRankDistanceAndSpeed)
{
    // The player is rank 5 at the origin; car 4 is placed along x at the case's distance and moves
    // along z.
    work(0).m_rank = 5;
    work(0).m_tns = V(0.0f);
    // Each case gives car 4's rank, its distance from the player, its speed in km/h, whether a
    // force is expected and the expected z of m_tmp_add_force in m/s: -2.7778 is -10 km/h and
    // 0.8333 is 3 km/h.
    struct {
        int rank;
        float dist;
        float speed_kmh;
        bool add;
        float along;
    } cases[] = {
        {4, 120.0f, 100.0f, true, -2.7778f},  // P1 slows a fast car
        {4, 120.0f, 99.0f, false, 0.0f},      // but not a slower one
        {4, 100.0f, 150.0f, false, 0.0f},     // distance equal to the range
        {3, 31.0f, 50.0f, true, 0.8333f},     // P2 speeds up at any speed
        {5, 500.0f, 150.0f, false, 0.0f},     // same rank
        {8, 500.0f, 150.0f, false, 0.0f},     // three behind
        {1, 500.0f, 150.0f, false, 0.0f},     // four ahead
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rank " << c.rank << " dist " << c.dist << " speed " << c.speed_kmh);
        // Life is refilled every case so losses from earlier cases cannot end competition early.
        param(4).competition_life = 90;
        work(4).m_rank = c.rank;
        work(4).m_tns = V(c.dist, 0.0f, 0.0f);
        work(4).m_force = V(0.0f, 0.0f, c.speed_kmh / 3.6f);
        battle().update();
        // The added force lies along the car's motion (z), not along the line to the player (x).
        EXPECT_NEAR(work(4).m_tmp_add_force.m_z, c.along, 1e-3f);
        EXPECT_EQ(work(4).m_tmp_add_force.m_x, 0.0f);
        // Competition holds from three places ahead of the player to two behind, whether or not a
        // force was added: rank 4 at distance 100 competes but gets no push.
        bool competing = c.rank - 5 >= -3 && c.rank - 5 <= 2 && c.rank != 5;
        EXPECT_EQ(battle().getBattleMode(P(4)), competing ? BATTLE_MODE_COMPETITION : BATTLE_MODE_NORMAL);
    }
}

TEST_F(BattleTest, LifeIsTakenEvenWithinRangeAndNeverGivenBack)
{
    work(0).m_rank = 5;
    work(4).m_rank = 3;  // P2: range 30, 1 life a frame
    work(4).m_tns = V(30.0f, 0.0f, 0.0f);
    param(4).competition_life = 2;
    // At distance 30, equal to the P2 range, no force is added but a life is still taken: 2 goes
    // to 1, then 0, and the mode drops to normal.
    battle().update();
    EXPECT_EQ(param(4).competition_life, 1);
    battle().update();
    EXPECT_EQ(param(4).competition_life, 0);
    EXPECT_EQ(battle().getBattleMode(P(4)), BATTLE_MODE_NORMAL);
    // A third update leaves it normal, because a spent life is not refilled.
    battle().update();
    EXPECT_EQ(battle().getBattleMode(P(4)), BATTLE_MODE_NORMAL);

    // A negative decrement does not raise the life: car 5 starts at 90 and still holds 90 after a
    // P2 frame.
    param(5).competition[BATTLE_MODE_COMPETITION_P2].decrement_life = -4;
    work(5).m_rank = 3;
    battle().update();
    EXPECT_EQ(param(5).competition_life, 90);
}

TEST_F(BattleTest, TablesByModeAndStage)
{
    // Single and time attack share the single-player table; versus has its own.
    EXPECT_STREQ(clRaceCarBattleManager::tableFile(GAME_MODE_SINGLE), "data-kelmor/config/car_battle_single_1p.csv");
    EXPECT_STREQ(clRaceCarBattleManager::tableFile(GAME_MODE_TIMEATTACK),
                 "data-kelmor/config/car_battle_single_1p.csv");
    EXPECT_STREQ(clRaceCarBattleManager::tableFile(GAME_MODE_VERSUS), "data-kelmor/config/car_battle_versus.csv");

    // Slot 9 on stage 1 is field 28 of each line; slots 0 to 3 keep defaults.
    std::string text = "No,KEY";
    // The heading sets the table's width; in each later loop the index f is the field number of
    // the cell it writes.
    for (int f = 2; f <= 84; ++f) text += ",car";
    text += "\n1,start_dash_time_limit_normal";
    // Only field 28 differs, so only slot 9 on stage 1 picks up 77 or -7.5; slot 10 reads the 5
    // beside it.
    for (int f = 2; f <= 84; ++f) text += "," + std::string(f == 28 ? "77" : "5");
    text += "\n2,competition_p1_add_speed";
    for (int f = 2; f <= 84; ++f) text += "," + std::string(f == 28 ? "-7.5" : "1");
    // Every field of this line holds 40, so every slot's competition_life starts at 40.
    text += "\n3,max_competition_life";
    for (int f = 2; f <= 84; ++f) text += ",40";
    write("data-kelmor/config/car_battle_single_1p.csv", text + "\n");
    testing::internal::CaptureStderr();
    // Stage JUNGLE_MOUNTAIN with 2 members; anything printed while loading is captured and
    // dropped.
    clRaceCarBattleManager m(STAGE_ID_JUNGLE_MOUNTAIN, GAME_MODE_SINGLE, 2);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m.getParam(P(9)).start_dash_time_limit, 77);
    EXPECT_FLOAT_EQ(m.getParam(P(9)).competition[BATTLE_MODE_COMPETITION_P1].add_speed, -7.5f);
    EXPECT_EQ(m.getParam(P(9)).competition_life, 40);
    EXPECT_EQ(m.getParam(P(10)).start_dash_time_limit, 5);
    // start_dash_max_speed and the P1 range have no line of their own and come out 0 instead of
    // their built-in values.
    EXPECT_FLOAT_EQ(m.getParam(P(9)).start_dash_max_speed, 0.0f) << "a missing key reads the heading line";
    EXPECT_FLOAT_EQ(m.getParam(P(9)).competition[BATTLE_MODE_COMPETITION_P1].range, 0.0f);
    // Slot 2 is among slots 0 to 3, which the table never fills, so it keeps the built-in dash
    // limit of 90.
    EXPECT_EQ(m.getParam(P(2)).start_dash_time_limit, 90);
}

TEST_F(BattleTest, RubberScript)
{
    // The script defines getPaceParam but no PAVR; pace parameter 7 comes back as 7 * 2.0 = 14,
    // the PPDIS that getPaceParam(7) sets.
    write("data-kelmor/config/ecar_rubber.nut",
          "AVR_FRAME <- 60;\nPPDIS <- 0.0;\nfunction getPaceParam(id)\n{\n    PPDIS = id * 2.0\n}\n");
    clRaceCarBattleManager::clRubber r("data-kelmor/config/ecar_rubber.nut");
    EXPECT_EQ(r.m_avr_frame, 60);
    EXPECT_FLOAT_EQ(r.m_pace_param[7].ppdis, 14.0f);
    EXPECT_FLOAT_EQ(r.m_pavr, 0.0f) << "a missing PAVR reads 0, not 200";
    // All 60 slots of the averaging window start at 0.
    for (int i = 0; i < 60; ++i) EXPECT_EQ(r.m_avr_buff[i], 0.0f);

    // An AVR_FRAME of 0 is reported on stderr and raised to 1.
    write("data-kelmor/config/ecar_rubber.nut", "AVR_FRAME <- 0;\n");
    testing::internal::CaptureStderr();
    clRaceCarBattleManager::clRubber z("data-kelmor/config/ecar_rubber.nut");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("AVR_FRAME"), std::string::npos);
    EXPECT_EQ(z.m_avr_frame, 1);
    // The player's force is in m/s; one sample of 10/3.6 m/s in a one-frame window averages back
    // to 10 km/h.
    work(0).m_force = V(0.0f, 0.0f, 10.0f / 3.6f);
    z.uodatePlayerAvr();
    EXPECT_NEAR(z.m_avr, 10.0f, 1e-4f);
}

TEST_F(BattleTest, RubberWindowIsHeldToItsBounds)
{
    // Ten minutes of frames at most: the window is allocated at race set-up.
    struct Case {
        const char* value;
        int frames;
    } cases[] = {
        {"2000000000", 36000}, {"1e30", 36000},  {"1e30 * 1e30", 36000}, {"36001", 36000},
        {"36000", 36000},      {"-5", 1},        {"0.0 / 0.0", 1},       {"-1e30", 1},
    };
    // Values above 36000, infinite or overflowing are held to 36000; negative, NaN and -1e30 go to
    // 1.
    for (const Case& c : cases) {
        write("data-kelmor/config/ecar_rubber.nut", std::string("AVR_FRAME <- ") + c.value + ";\n");
        testing::internal::CaptureStderr();
        clRaceCarBattleManager::clRubber r("data-kelmor/config/ecar_rubber.nut");
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.m_avr_frame, c.frames) << c.value;
        // Only the exact 36000 loads without an AVR_FRAME report; every clamped value is logged.
        EXPECT_EQ(log.find("AVR_FRAME") == std::string::npos, c.frames == 36000 && std::string(c.value) == "36000")
            << c.value << ": " << log;
        // The window is whole: a round of samples wraps to its first slot.
        work(0).m_force = V(0.0f, 0.0f, 10.0f / 3.6f);
        // Filling the window exactly once brings the write index back to 0 and leaves the average
        // at the constant 10 km/h.
        for (int i = 0; i < r.m_avr_frame; ++i) r.uodatePlayerAvr();
        EXPECT_EQ(r.m_avr_buff_idx, 0) << c.value;
        EXPECT_NEAR(r.m_avr, 10.0f, 0.05f) << c.value;
    }
}

TEST_F(BattleTest, RubberAverageWindow)
{
    write("data-kelmor/config/ecar_rubber.nut", demodata::ecarRubberNutText());
    clRaceCarBattleManager::clRubber r("data-kelmor/config/ecar_rubber.nut");
    // The demo script's window is 300 frames.
    ASSERT_EQ(r.m_avr_frame, 300);
    float speeds[3] = {10.0f, 20.0f, 30.0f};
    for (float s : speeds) {
        work(0).m_force = V(s / 3.6f, 0.0f, 0.0f);
        r.uodatePlayerAvr();
    }
    // Before the window fills, the average divides by the samples taken so far: (10 + 20 + 30) / 3
    // = 20.
    EXPECT_NEAR(r.m_avr, 20.0f, 1e-3f);
    work(0).m_force = V(0.0f);
    // Samples 4 to 301 are zero; after 301 samples the 10 has left, and the sum 20 + 30 = 50 is
    // divided by the full 300.
    for (int i = 3; i < 301; ++i) r.uodatePlayerAvr();
    EXPECT_NEAR(r.m_avr, 50.0f / 300.0f, 1e-3f) << "the first sample has left the window";
}
