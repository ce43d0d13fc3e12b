/*
 * Tests the per-play counters against an injected clock. The fixture builds a bookkeeping object
 * from defaults or from a given record, opens a play with a fresh game, stage and mode, and reads
 * the working record back. The cases cover which mode slot and versus entry a play counts in,
 * counters that stop at their maximum while the total time wraps, play time bands read from a
 * limits script, landing bins by jump status, teamwork statistics, what the ending suppresses, and
 * plays closed with no valid stage or mode.
 */
#include "kelmor/records/bookkeeping.h"

#include <cmath>

#include "datawriter/demo_tree.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "records_fixture.h"
#include "support/race_harness.h"

using namespace recordstest;
using namespace nsKelmorGameDef;

class Bookkeeping : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // The test directory becomes the working folder, so the relative script path removed at
        // 547 names the file that limitsBySixty wrote.
        m_in = std::make_unique<testsupport::WorkingFolder>(m_dir.path());
    }
    void TearDown() override
    {
        clGameIo::destroy();
        RecordsDestroy();
        m_in.reset();
        RecordsTest::TearDown();
    }
    // Band limits 60, 120, ... 600 seconds.
    void limitsBySixty()
    {
        std::string text;
        // For example, k = 0 adds "RACE_PLAY_TIME_0 <- 60" and k = 9 adds "RACE_PLAY_TIME_9 <-
        // 600", giving ten limits.
        for (int k = 0; k < 10; ++k) text += "RACE_PLAY_TIME_" + std::to_string(k) + " <- " + std::to_string(60 * (k + 1)) + "\n";
        std::string error;
        ASSERT_TRUE(demodata::writeFile(m_dir.path() + "/data-kelmor/console/nut/result_time.nut", text, &error)) << error;
    }
    clBookkeeping& make(const stBookkeeping* hinitial = nullptr)
    {
        // The old instance is destroyed first so that create can run again within one test, each
        // time from defaults unless an initial record is passed.
        clBookkeeping::destroy();
        stBookkeeping b;
        clBookkeeping::defaults(&b);
        EXPECT_TRUE(clBookkeeping::create(hinitial ? *hinitial : b, m_clock));
        return clBookkeeping::getInstance();
    }
    clBookkeeping& play(emGameMode hmode, emStageId hstage, int hmembers = 1)
    {
        raceharness::freshGame(hmode, hstage, hmembers);
        clBookkeeping& k = clBookkeeping::getInstance();
        k.startPlay(false);
        k.setStage(hstage);
        k.setMode(hmode);
        return k;
    }
    const stBookkeeping& work() { return clBookkeeping::getInstance().getBookkeepingWork(); }

    testsupport::FakeClock m_clock;
    std::unique_ptr<testsupport::WorkingFolder> m_in;
};

TEST_F(Bookkeeping, ModeIndexAndVersusEntryOfAPlay)
{
    struct Case {
        emGameMode mode;
        int members;
        int index, v;
    } cases[] = {
        {GAME_MODE_SINGLE, 1, 1, 0},     {GAME_MODE_SINGLE, 2, 3, 0}, {GAME_MODE_VERSUS, 1, 2, 1},
        {GAME_MODE_VERSUS, 2, 4, 1},     {GAME_MODE_TIMEATTACK, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", members " << c.members);
        // The backup image is created here and destroyed at 494, so every case starts from a fresh
        // image.
        ASSERT_TRUE(clBackup::create());
        make();
        clBookkeeping& k = play(c.mode, STAGE_ID_ICE_SNOW, c.members);
        k.setPlayMember(c.members == 1 ? clBookkeeping::PLAY_STYLE_ONE_PLAYER_SIDE_LIVE : clBookkeeping::PLAY_STYLE_TWO_PLAYER);
        k.addBoostUseCount();
        k.endRace(12.0f, true);
        k.endPlay();
        EXPECT_FALSE(k.isPlay());
        const stStage& s = work().m_stage[STAGE_ID_ICE_SNOW];
        const stMode& m = s.m_mode[c.index];
        EXPECT_EQ(m.m_one_player_player_member_one_count, c.members == 1 ? 1u : 0u);
        EXPECT_EQ(m.m_two_player_player_member_two_count, c.members == 1 ? 0u : 1u);
        EXPECT_EQ(m.m_one_player_player_member_two_count, 0u);
        EXPECT_EQ(m.m_play_count, 1u);
        EXPECT_EQ(m.m_goal_count, 1u);
        EXPECT_EQ(s.m_num_play[c.v], 1u);
        EXPECT_EQ(s.m_num_boost_use[c.v], 1u);
        EXPECT_EQ(s.m_num_play[1 - c.v], 0u);
        EXPECT_EQ(work().m_car_selected[c.mode][CAR_ID_Q1_A], 1u);
        // Only a play that is not time attack counts as one without takedowns.
        EXPECT_EQ(s.m_num_no_takedown_game[c.v], c.mode == GAME_MODE_TIMEATTACK ? 0u : 1u);
        // The image holds the play and a write is asked for.
        EXPECT_EQ(0, std::memcmp(&clBackup::getInstance().getBookkeeping(), &work(), sizeof(stBookkeeping)));
        EXPECT_TRUE(clBackup::getInstance().isWriteRequest());
        RecordsDestroy();
    }
}

TEST_F(Bookkeeping, CountsHoldAtTheirLargestAndTheTotalWraps)
{
    stBookkeeping b;
    clBookkeeping::defaults(&b);
    stStage& s = b.m_stage[STAGE_ID_FACTORY];
    s.m_num_play[0] = 0xFFFFFFFFu;
    s.m_mode[1].m_play_count = 0xFFFFFFFFu;
    // Both motion counters stop at 0xFFFF: the stop count at 0xFFFF plus one stays put, and the
    // resume count at 0xFFFE plus two reaches 0xFFFF and holds there.
    s.m_motion_stop_count = 0xFFFF;
    s.m_motion_resume_count = 0xFFFE;
    b.m_total_play_time = 0xFFFFFFF0u;
    make(&b);
    clBookkeeping& k = play(GAME_MODE_SINGLE, STAGE_ID_FACTORY);
    k.addMotionStopCount();
    k.addMotionStopResumeCount();
    k.addMotionStopResumeCount();
    m_clock.advance(20 * 1000000LL + 999999);  // 20.999 s: 20 whole seconds
    k.endPlay();
    const stStage& w = work().m_stage[STAGE_ID_FACTORY];
    EXPECT_EQ(w.m_num_play[0], 0xFFFFFFFFu);
    EXPECT_EQ(w.m_mode[1].m_play_count, 0xFFFFFFFFu);
    EXPECT_EQ(w.m_motion_stop_count, 0xFFFF);
    EXPECT_EQ(w.m_motion_resume_count, 0xFFFF);
    EXPECT_EQ(work().m_total_play_time, 4u);  // 0xFFFFFFF0 + 20 past zero
    EXPECT_EQ(work().m_shortest_play_time, 20u);
    EXPECT_EQ(work().m_longest_play_time, 20u);
}

TEST_F(Bookkeeping, PlayTimeBands)
{
    limitsBySixty();
    clBookkeeping& k = make();
    struct Case {
        unsigned long seconds;
        int band;
    } cases[] = {{0, 0}, {59, 0}, {60, 1}, {61, 1}, {599, 9}, {600, 10}, {2000, 10}, {2500, 10}};
    for (const Case& c : cases) EXPECT_EQ(k.lAverageTimeIndexGet(c.seconds), c.band) << c.seconds;

    // A play of exactly 60 s, on the injected clock, counts in band 1; 2500 s as 2000 s.
    play(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    m_clock.advance(60 * 1000000LL);
    k.endPlay();
    play(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    m_clock.advance(2500 * 1000000LL);
    k.endPlay();
    EXPECT_EQ(work().m_play_average_count[1], 1u);
    EXPECT_EQ(work().m_play_average_count[10], 1u);
    EXPECT_EQ(work().m_longest_play_time, 2500u);

    // Without the script every limit is 0, said once: every play is band 10.
    ASSERT_EQ(0, std::remove("data-kelmor/console/nut/result_time.nut"));
    testing::internal::CaptureStderr();
    // Recreating the object reads the limits again; with the script gone every limit is 0, so even
    // 0 s passes all ten.
    clBookkeeping& none = make();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("result_time.nut"), std::string::npos);
    EXPECT_EQ(none.lAverageTimeIndexGet(0), 10);
}

TEST_F(Bookkeeping, LandingBins)
{
    struct Case {
        int stat;
        int bin;  // -1: none
    } cases[] = {
        {SPECIAL_JUMP_STATUS_NO, -1},          {SPECIAL_JUMP_STATUS_NOTHING, -1},     {SPECIAL_JUMP_STATUS_NOW, 4},
        {SPECIAL_JUMP_STATUS_CRASH, 4},        {SPECIAL_JUMP_STATUS_SUCCESS_LV1, 0}, {SPECIAL_JUMP_STATUS_SUCCESS_LV4, 3},
        {7, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stat);
        make();
        play(GAME_MODE_VERSUS, STAGE_ID_JUNGLE_MOUNTAIN).addJumpActionCount(c.stat);
        const stStage& s = work().m_stage[STAGE_ID_JUNGLE_MOUNTAIN];
        EXPECT_EQ(s.m_num_landing[1], 1u);
        for (int b = 0; b < 5; ++b) {
            EXPECT_EQ(s.m_num_landing_count[1][b], b == c.bin ? 1u : 0u) << b;
            EXPECT_EQ(s.m_num_landing_count[0][b], 0u);
        }
    }
}

TEST_F(Bookkeeping, TeamworkResults)
{
    clBookkeeping& k = make();
    // No play needed, and not stopped by the ending.
    raceharness::freshGame(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON, 2);
    clGameIo::getInstance().setEnding(true);
    k.addTeamworkResult(9.9f);
    const stTeamwork& t = work().m_teamwork;
    EXPECT_FLOAT_EQ(t.m_highest_teamwork, 9.9f);
    EXPECT_FLOAT_EQ(t.m_worst_teamwork, 9.9f);
    k.addTeamworkResult(95.5f);
    k.addTeamworkResult(130.0f);
    // NaN and infinity are not counted, so six calls give four plays; -5 and 130 lie outside 0 to
    // 100 and fall into the end bins 0 and 9.
    k.addTeamworkResult(std::nanf(""));
    k.addTeamworkResult(INFINITY);
    k.addTeamworkResult(-5.0f);
    EXPECT_EQ(t.m_play_count, 4u);
    EXPECT_EQ(t.m_percent_hist[0], 2u);  // 9.9 and -5
    EXPECT_EQ(t.m_percent_hist[9], 2u);  // 95.5 and 130
    EXPECT_FLOAT_EQ(t.m_highest_teamwork, 130.0f);
    EXPECT_FLOAT_EQ(t.m_worst_teamwork, -5.0f);
    // The running mean, in single precision in its order.
    float mean = 9.9f;
    // Each step rebuilds the previous total from the mean times the count so far, then divides by
    // the new count, in the same single precision order as the code under test.
    mean = (mean * 1.0f + 95.5f) / 2.0f;
    mean = (mean * 2.0f + 130.0f) / 3.0f;
    mean = (mean * 3.0f - 5.0f) / 4.0f;
    EXPECT_EQ(t.m_average_teamwork, mean);
}

TEST_F(Bookkeeping, TheEndingCountsOnlyGoalsAndTeamwork)
{
    clBookkeeping& k = make();
    play(GAME_MODE_SINGLE, STAGE_ID_ICE_SNOW);
    clGameIo::getInstance().setEnding(true);
    k.addBoostUseCount();
    k.addBoostFullCount();
    k.addDispBoostGuideCount();
    k.addDriverChangeCount();
    k.addRivalTakedownCount();
    k.addJumpActionCount(SPECIAL_JUMP_STATUS_SUCCESS_LV2);
    k.addMotionStopCount();
    k.endRace(30.0f, true);
    k.endPlay();
    const stStage& s = work().m_stage[STAGE_ID_ICE_SNOW];
    // A sum of zero shows that each of the seven adds made during the ending was ignored, while
    // the goal at 623 is still counted.
    EXPECT_EQ(s.m_num_boost_use[0] + s.m_boost_full_count + s.m_num_boost_info[0] + s.m_driver_change_count +
                  s.m_num_rival_takedown[0] + s.m_num_landing[0] + s.m_motion_stop_count,
              0u);
    EXPECT_EQ(s.m_mode[1].m_goal_count, 1u);
    // A takedown in the ending does not spoil the play's no-takedown count.
    EXPECT_EQ(s.m_num_no_takedown_game[0], 1u);
}

TEST_F(Bookkeeping, AnUnsetStageOrModeStillClosesThePlay)
{
    clBookkeeping& k = make();
    raceharness::freshGame(GAME_MODE_SINGLE, STAGE_ID_ICE_SNOW, 1);
    // Outside a play nothing changes.
    k.setStage(STAGE_ID_FACTORY);
    k.endPlay();
    k.startPlay(true);
    // A refused stage leaves the play with no stage, so endPlay reports that it skipped the stage
    // counts but still adds the 42 s to the total and the shortest time.
    k.setStage(static_cast<emStageId>(7));  // refused
    k.addBoostUseCount();
    m_clock.advance(42 * 1000000LL);
    testing::internal::CaptureStderr();
    k.endPlay();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("skipped"), std::string::npos);
    EXPECT_FALSE(k.isPlay());
    stBookkeeping fresh;
    clBookkeeping::defaults(&fresh);
    EXPECT_EQ(0, std::memcmp(&work().m_stage, &fresh.m_stage, sizeof fresh.m_stage));
    EXPECT_EQ(0, std::memcmp(&work().m_car_selected, &fresh.m_car_selected, sizeof fresh.m_car_selected));
    EXPECT_EQ(work().m_total_play_time, 42u);
    EXPECT_EQ(work().m_shortest_play_time, 42u);

    // A mode never set: the stage counts too are skipped.
    k.startPlay(false);
    k.setStage(STAGE_ID_ICE_SNOW);
    k.endPlay();
    EXPECT_EQ(0, std::memcmp(&work().m_stage, &fresh.m_stage, sizeof fresh.m_stage));
    EXPECT_EQ(work().m_shortest_play_time, 0u);  // a 0 s play; the next replaces it
    play(GAME_MODE_SINGLE, STAGE_ID_ICE_SNOW);
    m_clock.advance(5 * 1000000LL);
    k.endPlay();
    EXPECT_EQ(work().m_shortest_play_time, 5u);
}
