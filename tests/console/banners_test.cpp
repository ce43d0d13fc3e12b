/*
 * Tests the race HUD parts: the loss-time banner with its goal plates, the you-lose banner, the
 * takedown banner, the win-count icons and the versus position plates. Each part is built with no
 * parent and driven by update calls, and its state is read through accessors, through the anime's
 * frame and position, and through shown(), which gives what a part put in place of an image id.
 * The rule's car list stands in for race progress, and the versus tests also set up a network
 * match in which this cabinet is PLAYER_ID_2.
 */
#include <vector>

#include "console_fixture.h"
#include "kelmor/console/race_console_loss_time.h"
#include "kelmor/console/race_console_takedown.h"
#include "kelmor/console/race_console_vs_position.h"
#include "kelmor/console/race_console_win_num.h"
#include "kelmor/console/race_console_you_lose.h"
#include "kelmor/race/game_io.h"
#include "netbox/network.h"

namespace {

using namespace nsKelmorGameDef;

// Short name for the loss-time banner, whose state names and tables are used often below.
typedef clRaceConsoleLossTime L;

class ConsoleBanners : public ConsoleTest {
protected:
    // The rule's work record for the car of cabinet id, which the tests edit to set rank, boost,
    // crash and goal.
    clGameRule::clCarWork& car(int id) { return rule().mimp_car_list[id]; }

    // Updates until the plate's state changes; the number of updates.
    static int untilChange(L& l, int hplate)
    {
        // Returns -1 if the state has not changed after 999 updates.
        const L::emAnimID from = l.goalState(hplate);
        for (int n = 1; n < 1000; ++n) {
            l.update();
            if (l.goalState(hplate) != from) return n;
        }
        return -1;
    }
};

TEST_F(ConsoleBanners, LossTimePlatesCycleAndTakeTheLowestFreeSlot)
{
    startRace(GAME_MODE_VERSUS);
    const long before = referenceTotal();
    {
        L l(nullptr);
        // Starts the banner and gives plate 0 to player 3, whose images are ReplaceID row 2.
        l.startLossTime(false, PLAYER_ID_3);
        EXPECT_EQ(l.timeState(), L::ANIM_START);
        EXPECT_EQ(l.goalState(0), L::ANIM_START);
        EXPECT_EQ(shown(l.goalAnime(0), 709), L::ReplaceID[2][0]);
        EXPECT_EQ(shown(l.goalAnime(0), 711), L::ReplaceID[2][1]);
        // Each player who reaches the goal takes the next free plate, and an id beyond the four
        // cabinets takes none.
        l.addGoalPlayer(PLAYER_ID_1);
        l.addGoalPlayer(PLAYER_ID_4);
        l.addGoalPlayer(emPlayerId(7));  // no such cabinet: no plate
        l.addGoalPlayer(PLAYER_ID_2);
        for (int i = 1; i < 4; ++i) EXPECT_EQ(l.goalState(i), L::ANIM_START) << i;
        EXPECT_EQ(shown(l.goalAnime(1), 709), L::ReplaceID[0][0]);
        // Plate 3 went to PLAYER_ID_2, so it shows ReplaceID row 1.
        EXPECT_EQ(shown(l.goalAnime(3), 711), L::ReplaceID[1][1]);
        float x, y;
        l.goalAnime(3).anime().getPosition(&x, &y);
        EXPECT_EQ(y, 240.0f);
        // Start, one loop pass and the end: 39 + 59 + 39 frames, each
        // change seen on the update after the range's last frame.
        EXPECT_EQ(untilChange(l, 0), 40);
        EXPECT_EQ(l.goalState(0), L::ANIM_LOOP);
        EXPECT_EQ(untilChange(l, 0), 59);
        EXPECT_EQ(l.goalState(0), L::ANIM_END);
        EXPECT_EQ(untilChange(l, 0), 39);
        EXPECT_EQ(l.goalState(0), L::ANIM_ERASE);
        EXPECT_EQ(l.timeState(), L::ANIM_END) << "the banner: 99 frames, one 29-frame loop pass";
        // Plate 0 has been erased, so it is reused even though plates 1 to 3 are still in use.
        l.addGoalPlayer(PLAYER_ID_4);
        EXPECT_EQ(l.goalState(0), L::ANIM_START) << "the lowest free plate";
        EXPECT_EQ(shown(l.goalAnime(0), 709), L::ReplaceID[3][0]);
    }
    // Destroying the part must give back every name reference it took.
    EXPECT_EQ(referenceTotal(), before) << "the eight name references go with the part";

    // When started with true, no plate ever appears, while the time banner still starts.
    L winner(nullptr);
    winner.startLossTime(true, PLAYER_ID_2);
    winner.addGoalPlayer(PLAYER_ID_3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(winner.goalState(i), L::ANIM_ERASE);
    EXPECT_EQ(winner.timeState(), L::ANIM_START);
}

TEST_F(ConsoleBanners, YouLoseShowsOnceWithItsVoice)
{
    startRace(GAME_MODE_VERSUS);
    clRaceConsoleYouLose y(nullptr);
    y.update();
    EXPECT_FALSE(y.isDisp());
    // A second call neither restarts the banner nor plays the voice again.
    y.setYouLose();
    y.setYouLose();
    EXPECT_TRUE(y.isDisp());
    EXPECT_EQ(sound().callRecord().m_voices, (std::vector<int>{64}));
    for (const auto& r : clRaceConsoleYouLose::ReplaceUV) {
        EXPECT_EQ(shown(y.anime(), r.image), UV(r.uv)) << r.image;
    }
    // The animation stands on frame 1 right after it is set.
    EXPECT_EQ(y.anime().anime().getFrame(), 1);
}

TEST_F(ConsoleBanners, TakedownRestartsOnlyFifteenFramesAfterItsStart)
{
    struct Case {
        int after;
        bool restarted;
    };
    // A second start within 14 updates is ignored, so the count and the frame go on; at 15 it
    // restarts from frame 1.
    const Case cases[] = {{1, false}, {14, false}, {15, true}};
    for (const Case& c : cases) {
        clRaceConsoleTakeDown t(nullptr, GAME_MODE_VERSUS);
        t.startTakeDown();
        for (int i = 0; i < c.after; ++i) t.update();
        t.startTakeDown();
        EXPECT_EQ(t.getDispCount(), c.restarted ? 0 : c.after) << c.after;
        EXPECT_EQ(t.anime().anime().getFrame(), c.restarted ? 1 : 1 + c.after) << c.after;
    }
    // In single mode the banner hides when its animation ends, and a new start shows it again.
    clRaceConsoleTakeDown t(nullptr, GAME_MODE_SINGLE);
    t.startTakeDown();
    int n = 0;
    while (t.isDisp() && n < 1000) {
        t.update();
        ++n;
    }
    EXPECT_GT(n, 15);
    EXPECT_FALSE(t.isDisp()) << "hidden at the end of its animation";
    t.startTakeDown();
    EXPECT_TRUE(t.isDisp());
}

TEST_F(ConsoleBanners, WinCountRowsOnTheHud)
{
    struct Case {
        int num;
        std::vector<int> animes;
        std::vector<float> xs;
        float width;
    };
    // A negative count shows nothing and has width 0; 14 shows two 143 icons spaced 59 apart and
    // four 225 icons spaced 52 apart, with width 326 = 274 + 52; 15 or more shows one 240 icon.
    const Case cases[] = {
        {-3, {}, {}, 0},
        {14, {143, 143, 225, 225, 225, 225}, {0, 59, 118, 170, 222, 274}, 326},
        {15, {240}, {0}, 105},
        {40, {240}, {0}, 105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        clRaceConsoleWinNum w(nullptr, 0);
        w.setWinNum(c.num, false);
        ASSERT_EQ(w.iconCount(), int(c.animes.size()));
        for (size_t i = 0; i < c.animes.size(); ++i) {
            EXPECT_EQ(w.icon(int(i))->getAnimId(), c.animes[i]);
            EXPECT_EQ(w.iconX(int(i)), c.xs[i]);
        }
        EXPECT_EQ(w._fIconX, c.width);
        if (c.num >= 15) {
            // Counts above 15 are held at 15, so 40 shows the same as 15.
            EXPECT_EQ(w._nWinNum, 15);
            // After 189 updates the shine has looped back to frame 91.
            for (int f = 0; f < 189; ++f) w.update();
            EXPECT_EQ(w.icon(0)->anime().getFrame(), 91) << "the shine loops from frame 91";
        }
    }
}

TEST_F(ConsoleBanners, WinCountOnTheResultBringsAWinnersNewIcon)
{
    // A result-screen part with winner set starts with one icon fewer than the count and adds the
    // last icon later.
    clRaceConsoleWinNum w(nullptr, 1);
    w.setWinNum(5, true);
    w.update();
    ASSERT_EQ(w.iconCount(), 4);
    EXPECT_EQ(w.icon(0)->anime().getFrame(), 119) << "built in its final pose";
    EXPECT_EQ(w._fIconX, 208.0f);
    int frames = 1;
    // Updates until the sub mode reaches 3, the point where the new icon has been added.
    while (w._kSubMode != 3 && frames < 500) {
        w.update();
        ++frames;
    }
    ASSERT_EQ(w.iconCount(), 5);
    EXPECT_EQ(w.icon(4)->getAnimId(), 225);
    // The new icon goes at the width the four earlier icons took, 208.
    EXPECT_EQ(w.iconX(4), 208.0f);
    EXPECT_EQ(w._nDispWinNum, 5);
    for (int f = 0; f < 90; ++f) w.update();
    EXPECT_EQ(w._kSubMode, 5);

    // A loser's count shows no new icon and still ends in sub mode 5.
    clRaceConsoleWinNum loser(nullptr, 1);
    loser.setWinNum(3, false);
    for (int f = 0; f < 400; ++f) loser.update();
    EXPECT_EQ(loser.iconCount(), 3);
    EXPECT_EQ(loser._kSubMode, 5);
    // destroy removes the icons and clears the set flag, so the part can be given a new count.
    loser.destroy();
    EXPECT_EQ(loser.iconCount(), 0);
    EXPECT_FALSE(loser._bSetWinNum);
}

// Fixture that sets up a network match with this cabinet as PLAYER_ID_2 and removes the network
// after each test.
class ConsoleVSPosition : public ConsoleBanners {
protected:
    void match(std::initializer_list<int> hmembers)
    {
        startRace(GAME_MODE_VERSUS);
        // Destroys any network left over, then creates a new one with stderr captured so its
        // output is discarded.
        clNetwork::destroy();
        testing::internal::CaptureStderr();
        clNetwork::create(PLAYER_ID_2, 4);
        testing::internal::GetCapturedStderr();
        for (int m : hmembers) clNetwork::getInstance().setEntryMatchMember(m, true);
        // Makes PLAYER_ID_2, cabinet index 1, the local machine.
        clGameIo::getInstance().setActiveMachineId(PLAYER_ID_2);
    }
    void TearDown() override
    {
        clNetwork::destroy();
        ConsoleBanners::TearDown();
    }
};

// Plates follow the players' ranks, and only this cabinet's plate shows the local marker.
TEST_F(ConsoleVSPosition, PlatesStackInThePlayersOrder)
{
    match({0, 1, 3});
    car(0).m_players_rank = 0;
    car(1).m_players_rank = 1;  // this cabinet, second
    car(3).m_players_rank = 2;
    clRaceConsoleVSPosition v(nullptr);
    ASSERT_EQ(v.playNum(), 3);
    EXPECT_TRUE(v.plate(1)._bLocalPlayer);
    EXPECT_FALSE(v.plate(2)._bLocalPlayer);
    EXPECT_EQ(v.plate(2)._nPlayerID, PLAYER_ID_4);
    EXPECT_EQ(shown(*v.plate(0)._pBase, 2681), 1) << "another cabinet's plate has no marker";
    EXPECT_EQ(shown(*v.plate(1)._pBase, 2681), 0);
    EXPECT_EQ(shown(*v.plate(2)._pBase, 259), clRaceConsoleVSPosition::image_id_change_player_number[3]);
    v.update();
    // The row after this cabinet's plate sits 80 lower, while the other rows are 60 apart.
    const float ys[3] = {164, 244, 304};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.plate(i)._fDispY, ys[i]) << i;
        EXPECT_EQ(v.plate(i)._fDispX, 1253.0f);
    }
    EXPECT_EQ(shown(*v.plate(2)._pPos, 1555), clRaceConsoleVSPosition::image_id_change_rank_number[2]);
}

// When two plates swap rows, the falling plate leaves its column on an arc and lands at its new
// row after 11 updates.
TEST_F(ConsoleVSPosition, APlateSlidesOnAnArcToItsNewRow)
{
    match({0, 1});
    car(0).m_players_rank = 0;
    car(1).m_players_rank = 1;
    clRaceConsoleVSPosition v(nullptr);
    v.update();
    // Cabinet 1 drops to second, this cabinet takes the lead.
    car(0).m_players_rank = 1;
    car(1).m_players_rank = 0;
    std::vector<float> dx, dy;
    for (int f = 0; f < 12; ++f) {
        v.update();
        dx.push_back(v.plate(0)._fDispX);
        dy.push_back(v.plate(0)._fDispY);
    }
    EXPECT_FALSE(v.plate(0)._bChangeRankUp);
    EXPECT_TRUE(v.plate(1)._bChangeRankUp);
    EXPECT_EQ(dy[10], 224.0f) << "11 frames to the goal";
    EXPECT_EQ(dx[10], 1253.0f);
    EXPECT_NEAR(dx[5] - 1253.0f, 32.0f, 1e-3f) << "the arc's top: 32 right";
    // Halfway, at update 6, the plate is halfway down the row gap plus the arc's 32.
    EXPECT_NEAR(dy[5], 164.0f + 0.5f * 60.0f + 32.0f, 1e-3f) << "and 32 down";
    EXPECT_EQ(v.plate(1)._nStateBase, 2) << "the rising plate plays its move up";
    EXPECT_EQ(shown(*v.plate(0)._pPos, 779), clRaceConsoleVSPosition::image_id_change_rank_number[1]);
}

// A crash that starts during a boost waits until the boost rows have played out, and reaching the
// goal resets the goal state.
TEST_F(ConsoleVSPosition, CrashRowsWaitForTheBoostRowsToEnd)
{
    match({1});
    clRaceConsoleVSPosition v(nullptr);
    car(1).m_boost_now = true;
    v.update();
    EXPECT_EQ(v.plate(0)._nStateCar, 1);
    car(1).m_crash = true;
    std::vector<int> rows;
    for (int f = 0; f < 40; ++f) {
        if (f == 10) car(1).m_boost_now = false;
        v.update();
        if (rows.empty() || rows.back() != v.plate(0)._nStateCar) rows.push_back(v.plate(0)._nStateCar);
    }
    // Boost rows 1 to 3 finish and the plate returns to 0 before the crash rows 4 and 5 play.
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 0, 4, 5}));
    car(1).m_race_status = RACE_STATUS_GOAL;
    v.update();
    EXPECT_EQ(v.plate(0)._nStateGoal, 0);
}

}  // namespace
