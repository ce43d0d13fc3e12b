/*
 * Tests the race HUD console: which parts it builds for each game mode, team setup, language and
 * demo flag, and how `run` ids, result creation, timed signs, the boost guide, losing and time
 * extension act on those parts. Each test first starts a race through the fixture, then builds one
 * console for the fixture's own player on a stage. It then drives the console with setters and
 * `run(id)`/`draw()` pairs and checks the parts' animation frames, flags and the sound and
 * bookkeeping records.
 */
#include <limits>
#include <vector>

#include "console_fixture.h"
#include "kelmor/records/bookkeeping.h"
#include "support/records.h"
#include "kelmor/console/race_console.h"
#include "kelmor/race/game_io.h"

namespace {

using namespace nsKelmorGameDef;

class ConsoleRace : public ConsoleTest {
protected:
    // Each test calls `startRace` first, so the console is built against a race that is already
    // set up; the `unique_ptr` destroys it when the caller's scope closes.
    std::unique_ptr<clRaceConsole> make(emGameMode hmode, bool hdemo = false)
    {
        return std::unique_ptr<clRaceConsole>(new clRaceConsole(hmode, own(), STAGE_ID_JUNGLE_MOUNTAIN, 19, hdemo));
    }
};

TEST_F(ConsoleRace, PartsAreChosenByModeTeamPlayAndLanguage)
{
    // One row per setup: the expected presence of the time group (time, lap time, lap count, jump
    // pop, time extension), the position, the ghost guide and the stage-name plate.
    struct Case {
        emGameMode mode;
        int members;
        emSubMode2P sub;
        int language;
        bool demo;
        bool time, position, ghost, plate;
    };
    // For example, time attack expects the time group and ghost guide but no position, and the
    // demo row expects none of the optional parts.
    const Case cases[] = {
        {GAME_MODE_SINGLE, 1, SUBMODE_2P_NO, LANGUAGE_MODE_JP, false, true, true, false, false},
        {GAME_MODE_TIMEATTACK, 1, SUBMODE_2P_NO, LANGUAGE_MODE_US, false, true, false, true, false},
        {GAME_MODE_VERSUS, 1, SUBMODE_2P_NO, LANGUAGE_MODE_JP, false, true, false, false, false},
        {GAME_MODE_SINGLE, 2, SUBMODE_2P_UNISON_MODE, LANGUAGE_MODE_CN, false, true, true, false, true},
        {GAME_MODE_SINGLE, 1, SUBMODE_2P_NO, LANGUAGE_MODE_CN, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.language << " demo " << c.demo);
        useLanguage(c.language);
        startRace(c.mode, STAGE_ID_JUNGLE_MOUNTAIN, c.members, c.sub);
        // Sampled before the inner scope, so the comparison after it covers the console's whole
        // construction and destruction.
        const long before = referenceTotal();
        {
            auto k = make(c.mode, c.demo);
            // A demo console starts on run id 4 and every other console on 0.
            EXPECT_EQ(k->getRunId(), c.demo ? 4 : 0);
            EXPECT_NE(k->boost(), nullptr);
            EXPECT_NE(k->boostPoint(), nullptr);
            EXPECT_NE(k->boostBonus(), nullptr);
            EXPECT_EQ(k->time() != nullptr, c.time);
            EXPECT_EQ(k->lapTime() != nullptr, c.time);
            EXPECT_EQ(k->lapCount() != nullptr, c.time);
            EXPECT_EQ(k->jumpPop() != nullptr, c.time);
            EXPECT_EQ(k->timeExtend() != nullptr, c.time);
            EXPECT_EQ(k->position() != nullptr, c.position);
            EXPECT_EQ(k->ghostGuide() != nullptr, c.ghost);
            EXPECT_EQ(k->stageName() != nullptr, c.plate);
            // Calls to absent parts are harmless.
            k->setRank(3);
            k->setRankAll(7);
            // Damaged values from the race neither overflow nor index out of range.
            k->setRank(2147483647);
            k->setRankAll(2147483647);
            k->setTimeExtend(-2147483647 - 1, std::numeric_limits<float>::quiet_NaN());
            k->setTimeExtend(2147483647, -1e30f);
            k->setLap(1);
            k->setTopTime(12.0f);
            k->setupLossTime(PLAYER_ID_2);
            k->setGoalPlayerLossTime(PLAYER_ID_3);
            k->setPosition(PLAYER_COM_TOP, clVector3(1, 2, 3), 0.0f);
            k->setCameraPosition(1, 2, 3);
            k->setWinNum(2, false);
            k->setGhostGuide();
            k->startTakeDown();
            k->setStartFlag(true);
            EXPECT_EQ(k->getHandleBounce(), 0.0f);
            // Runs with the console's own id, so the parts of that id animate with every setter
            // above already applied.
            for (int i = 0; i < 5; ++i) {
                k->run(k->getRunId());
                k->draw();
            }
        }
        // The console has been destroyed here, so any reference it took and did not give back
        // would leave the total above `before`.
        EXPECT_EQ(referenceTotal(), before) << "the console gives back every reference";
    }
}

TEST_F(ConsoleRace, RunIdsUpdateTheirParts)
{
    startRace(GAME_MODE_VERSUS);
    auto k = make(GAME_MODE_VERSUS);
    k->createResult(GAME_MODE_VERSUS);
    clRaceResult_VS* vs = k->resultVS();
    ASSERT_NE(vs, nullptr);
    // The second `createResult` must keep the first screen; pointer equality shows it was not
    // rebuilt.
    k->createResult(GAME_MODE_VERSUS);
    EXPECT_EQ(k->resultVS(), vs) << "a second call builds nothing";
    EXPECT_EQ(k->resultSingle(), nullptr);
    k->setFinish();
    // The goal animation frame is the witness: `run(1)` must leave it alone, while `run(2)` must
    // advance it.
    const int goal_frame = k->startFinish()->goalObj().anime().getFrame();
    k->run(1);
    EXPECT_EQ(k->startFinish()->goalObj().anime().getFrame(), goal_frame);
    k->run(2);
    EXPECT_GT(k->startFinish()->goalObj().anime().getFrame(), goal_frame) << "id 2 plays start/finish behind";
    const int time_frame = k->time()->anim().anime().getFrame();
    // Ids 3 to 7 and -1 are each stored as the run id but must not move the time animation; only
    // `run(0)` then advances it.
    for (int id : {3, 4, 5, 6, 7, -1}) {
        k->run(id);
        EXPECT_EQ(k->getRunId(), id);
    }
    EXPECT_EQ(k->time()->anim().anime().getFrame(), time_frame);
    k->run(0);
    EXPECT_NE(k->time()->anim().anime().getFrame(), time_frame);
    // The goal data and closing reach the screen that exists.
    k->setGoalData(true, 2, 81.5f, 300, 4, 1, GAME_MODE_VERSUS, &k->jumpPop()->getLandHistory(), 7);
    k->setGoalRankDate(2);
    k->setVSResultSyncFlag();
    EXPECT_EQ(vs->_pLandingData, &k->jumpPop()->getLandHistory());
    EXPECT_EQ(vs->_nPlayerRank, 2);
    EXPECT_TRUE(vs->_bSyncFlag);
}

TEST_F(ConsoleRace, ResultScreenFollowsModeAndDriverChange)
{
    struct Case {
        emGameMode mode;
        int members;
        emSubMode2P sub;
        const char* which;
    };
    const Case cases[] = {
        {GAME_MODE_SINGLE, 1, SUBMODE_2P_NO, "single"},
        {GAME_MODE_SINGLE, 2, SUBMODE_2P_DRIVER_CHANGE, "single2"},
        {GAME_MODE_SINGLE, 2, SUBMODE_2P_UNISON_MODE, "single"},
        {GAME_MODE_VERSUS, 2, SUBMODE_2P_DRIVER_CHANGE, "vs2"},
        {GAME_MODE_TIMEATTACK, 1, SUBMODE_2P_NO, "ta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        startRace(c.mode, STAGE_ID_JUNGLE_MOUNTAIN, c.members, c.sub);
        auto k = make(c.mode);
        // Passing `GAME_MODE_NO` afterwards must not replace or clear the screen built for the
        // real mode.
        k->createResult(c.mode);
        k->createResult(GAME_MODE_NO);
        // Checked in order single, single2, vs2, ta, so a setup that built more than one screen
        // reports the first in this order.
        const std::string which = k->resultSingle() ? "single" : k->resultSingle2Handle() ? "single2"
                                  : k->resultVS2Handle() ? "vs2" : k->resultTA() ? "ta" : "none";
        EXPECT_EQ(which, c.which);
        // Time attack's result screen is driven with id 3 and the others with id 1.
        k->run(c.mode == GAME_MODE_TIMEATTACK ? 3 : 1);
        k->draw();
    }
}

TEST_F(ConsoleRace, StageNamePlateShowsFromThe16thToThe106thCall)
{
    useLanguage(LANGUAGE_MODE_CN);
    startRace(GAME_MODE_SINGLE, STAGE_ID_ICE_SNOW);
    clRaceConsole k(GAME_MODE_SINGLE, own(), STAGE_ID_ICE_SNOW, 19, false);
    ASSERT_NE(k.stageName(), nullptr);
    EXPECT_EQ(k.stageName()->m_id, 1420);
    std::vector<int> visible;
    // The plate is visible on calls 16 through 106 inclusive: 106 − 16 + 1 = 91 calls.
    for (int call = 1; call <= 120; ++call) {
        k.run(0);
        if (k.stageName()->m_disp) visible.push_back(call);
    }
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.front(), 16);
    EXPECT_EQ(visible.back(), 106);
    EXPECT_EQ(visible.size(), 91u);
}

TEST_F(ConsoleRace, MirrorSignFlipsThirtyOfEvery180Draws)
{
    struct Case {
        int count;
        bool flips;
    };
    // The flip has a period of 180: counts 1 to 29 and 181 to 209 flip, while 30, 179, 180 and 210
    // do not.
    for (Case c : {Case{1, true}, Case{29, true}, Case{30, false}, Case{179, false}, Case{180, false},
                   Case{181, true}, Case{209, true}, Case{210, false}}) {
        EXPECT_EQ(clRaceConsole::mirrorFlip(c.count) != 0.0f, c.flips) << c.count;
    }
    EXPECT_NEAR(clRaceConsole::mirrorFlip(15), 256.0f, 0.01f);
    startRace(GAME_MODE_SINGLE);
    auto k = make(GAME_MODE_SINGLE);
    k->draw();
    // The count stays at 0 until mirror mode and its start flip are both set; after that, each
    // draw adds one, so two draws give 2.
    EXPECT_EQ(k->getMirrorCount(), 0) << "no sign outside a mirror race";
    clGameIo::getInstance().setMirrorMode(true);
    k->draw();
    EXPECT_EQ(k->getMirrorCount(), 0) << "nor before the start flip";
    clGameIo::getInstance().setMirrorModeStartFlip(true);
    k->draw();
    k->draw();
    EXPECT_EQ(k->getMirrorCount(), 2);
}

TEST_F(ConsoleRace, BoostGuideIsCountedOncePerCycle)
{
    startRace(GAME_MODE_SINGLE);
    auto k = make(GAME_MODE_SINGLE);
    const stStage& book = testsupport::playedStage(STAGE_ID_GRAND_CANYON);
    // 301 is above the threshold, so the first `run` already raises the guide and counts it once
    // in the stage's boost info.
    ownCar().m_first_boost_not_use_count = 301;
    k->run(0);
    EXPECT_EQ(book.m_num_boost_info[0], 1);
    EXPECT_EQ(k->boostPoint()->getPressBoostButtonState(), 0);
    // Fifty more runs reach state 1 without counting again; the count rises only when a new cycle
    // begins.
    for (int i = 0; i < 50; ++i) k->run(0);
    EXPECT_EQ(book.m_num_boost_info[0], 1);
    EXPECT_EQ(k->boostPoint()->getPressBoostButtonState(), 1);
    ownCar().m_boost_now = true;  // no longer needed: it leaves
    k->run(0);
    EXPECT_EQ(k->boostPoint()->getPressBoostButtonState(), 2);
    ownCar().m_boost_now = false;  // needed again while it leaves: waits
    k->run(0);
    EXPECT_EQ(book.m_num_boost_info[0], 1);
    // Once the leaving guide has finished, the still-unused boost starts a new cycle, which is
    // counted as the second.
    for (int i = 0; i < 20; ++i) k->run(0);
    EXPECT_EQ(book.m_num_boost_info[0], 2);
}

TEST_F(ConsoleRace, YouLoseStopsTheRaceParts)
{
    startRace(GAME_MODE_SINGLE);
    auto k = make(GAME_MODE_SINGLE);
    // `setYouLose` after `setStart` counts as reaching the goal; the time and lap animations then
    // freeze, while the start/finish animation keeps playing.
    k->setStart();
    k->setYouLose();
    EXPECT_TRUE(k->isGoal());
    const int time_frame = k->time()->anim().anime().getFrame();
    const int lap_frame = k->lapCount()->counter().anime().getFrame();
    for (int i = 0; i < 5; ++i) {
        k->run(0);
        k->draw();
    }
    EXPECT_EQ(k->time()->anim().anime().getFrame(), time_frame);
    EXPECT_EQ(k->lapCount()->counter().anime().getFrame(), lap_frame);
    EXPECT_GT(k->getNowFrame_StartObj(), 1) << "the start/finish animation still plays";
}

TEST_F(ConsoleRace, BoostSetterSilencesTheGaugeInDemoIds)
{
    startRace(GAME_MODE_SINGLE);
    auto k = make(GAME_MODE_SINGLE, true);
    // On a demo console, `setBoostGauge` clears the sound flag even though it was just set, makes
    // no sound call, and a full gauge puts the bonus in `STATE_FULL`.
    k->setSoundFlag(true);
    k->setBoostGauge(1.0f, false);
    EXPECT_FALSE(k->boost()->getSoundFlag());
    EXPECT_TRUE(sound().callRecord().m_calls.empty());
    EXPECT_EQ(k->boostBonus()->getState(), clRaceConsoleBoostBonus::STATE_FULL);
    // Time extension: the count-up runs while seconds are being added.
    auto r = make(GAME_MODE_SINGLE);
    // Two additions in a row start the count-up sound only once; setting 0 seconds then stops it.
    r->setTimeExtend(3, 0.0f);
    r->setTimeExtend(2, 0.0f);
    EXPECT_EQ(sound().callRecord().m_countup_starts, 1);
    EXPECT_TRUE(r->timeExtend()->isAnimation());
    r->setTimeExtend(0, 0.0f);
    EXPECT_GE(sound().callRecord().m_countup_stops, 1);
}

}  // namespace
