/*
 * Drives the single-race result screen and its two-member variant frame by frame, checking the
 * sub-mode steps, the pictures in the panel slots, the recorded sounds and the close. Each test
 * sets up a race with race() and builds the screen. It then feeds setGoalData and calls update
 * until a sub-mode or the close flag shows up, adding draw where pictures are read. A press is
 * setGoalClose called before an update. The digit-count checks read the wait counter as the frame
 * inside a step, so they need it to rise by one per update.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "datawriter/result_sprites.h"
#include "kelmor/console/race_result_common.h"
#include "kelmor/console/race_result_single.h"
#include "kelmor/console/race_result_single_2handle.h"
#include "result_fixture.h"

using namespace nsKelmorGameDef;
using namespace nsRaceResult;

namespace {

class ResultSingle : public resulttest::ResultTest {
protected:
    template <class S>
    int until(S& s, const std::function<bool()>& done)
    {
        // Passes a limit of 2000 frames to the fixture's own until; the tests treat a negative
        // result as the condition never being met.
        return ResultTest::until(s, done, 2000);
    }
    // The points the plain (or given) slot group shows, -1 where a slot shows
    // a picture that is no digit.
    int pointsShown(const clConsoleAnimObj& panel, const int* slots = point_slot_plain)
    {
        int v = 0;
        for (int i = 0; i < 7; ++i) {
            const int r = shown(panel, slots[i]);
            int d = -1;
            for (int k = 0; k < 10; ++k) {
                d = r == region(image_id_result_uni_list[k]) ? k : d;
            }
            // A blank is skipped only while the value read so far is still 0, so blank, blank,
            // blank, blank, 3, 4, 5 gives 345. A blank after a non-zero digit falls through to the
            // -1 return.
            if (r == region(IMAGE_BLANK) && v == 0) {
                continue;
            }
            if (d < 0) {
                return -1;
            }
            v = v * 10 + d;
        }
        return v;
    }
};

}  // namespace

TEST_F(ResultSingle, NothingMovesBeforeTheRankIsKnown)
{
    // No setGoalData is given, so the rank never arrives and 100 frames must leave the screen
    // idle.
    race(GAME_MODE_SINGLE);
    clRaceResult_Single s(nullptr, STAGE_ID_GRAND_CANYON);
    for (int f = 0; f < 100; ++f) {
        s.update();
        s.draw();
    }
    EXPECT_EQ(s._kSubMode, 0);
    EXPECT_EQ(s._pResultPosIn->anime().getFrame(), 0);
    EXPECT_TRUE(sound().callRecord().m_result_se.empty());
    EXPECT_FALSE(s.getCloseFlg());
}

TEST_F(ResultSingle, OnePressPerStepWalksItToTheEnd)
{
    race(GAME_MODE_SINGLE);
    // Fixes the random sequence so that the run takes the same path each time.
    std::srand(1);
    clRaceResult_Single s(nullptr, STAGE_ID_GRAND_CANYON);
    cRaceLandData land = resulttest::landings({1, 4});
    // Goal in first place in 136.5 s with 345 points and two landings. 136.5 s is 2:16.500, so
    // time slot 2, the tens of seconds, must end showing 1.
    s.setGoalData(true, 1, 136.5f, 345, 2, 0, GAME_MODE_SINGLE, &land, 0);
    std::vector<int> steps;
    for (int f = 0; f < 100 && !s.getCloseFlg(); ++f) {
        const int before = s._kSubMode;
        // A press before every update ends each step as soon as it is entered, so one sub-mode
        // change is logged for each step passed.
        s.setGoalClose();
        s.update();
        s.draw();
        if (s._kSubMode != before) {
            steps.push_back(s._kSubMode);
        }
    }
    // Sub-modes 8 and 9 appear only in unison play; 10 is the step just before the close flag.
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5, 6, 7, 10}));
    EXPECT_TRUE(s.getCloseFlg());
    // A press ends the step it falls in: the time, the points and the grade went in.
    EXPECT_EQ(shown(*s._pRaceRankingCus, time_slot_result[2]), region(image_id_result_uni_list[1]));
    EXPECT_EQ(pointsShown(*s._pRaceRankingCus), 345);
    EXPECT_EQ(s._kPlayerGrade, 0);
    EXPECT_EQ(shown(*s._pRaceRankingCus, 492), region(1817));
    EXPECT_EQ(shown(*s._pRaceRankingCus, 1704), region(2182));
    EXPECT_EQ(s._nLandingIconDispNum, 2);
}

TEST_F(ResultSingle, ThePathWithoutPresses)
{
    race(GAME_MODE_SINGLE);
    clRaceResult_Single s(nullptr, STAGE_ID_GRAND_CANYON);
    cRaceLandData land;
    // Third place in 83.5 s, with no points and an empty landing record.
    s.setGoalData(true, 3, 83.5f, 0, 0, 0, GAME_MODE_SINGLE, &land, 0);
    ASSERT_GE(until(s, [&] { return s._kSubMode == 4; }), 0);
    EXPECT_EQ(pointsShown(*s._pRaceRankingCus), 0);
    EXPECT_EQ(sound().callRecord().m_result_score_play, 0) << "no count sound for 0 points";
    // Time 1:23.500, the tens of minutes blank.
    const int want[7] = {IMAGE_BLANK, 1, 2, 3, 5, 0, 0};
    for (int i = 0; i < 7; ++i) {
        // want[0] is not a digit index, so slot 0 is compared with the blank picture itself.
        const int image = i == 0 ? IMAGE_BLANK : image_id_result_uni_list[want[i]];
        EXPECT_EQ(shown(*s._pRaceRankingCus, time_slot_result[i]), region(image)) << i;
    }
    // No landings: the landing step waits 61 frames.
    EXPECT_EQ(until(s, [&] { return s._kSubMode == 5; }), 61);
    ASSERT_GE(until(s, [&] { return s.getCloseFlg(); }), 0);
    // Third place: the position pictures say 3.
    EXPECT_EQ(shown(*s._pRacePosOutCus, 924), region(2658));
    EXPECT_EQ(shown(*s._pResultPosIn, 2544), region(2194));
    // Sounds in order: rank, ticks, grade, the grade's voice and the last one.
    const std::vector<int> want_se = {RESULT_SE_RANK,  RESULT_SE_TICK,  RESULT_SE_TICK,
                                      RESULT_SE_TICK,  RESULT_SE_GRADE, RESULT_SE_TAKEDOWN};
    EXPECT_EQ(sound().callRecord().m_result_se, want_se);
    // Exactly one voice is recorded over the whole run.
    EXPECT_EQ(sound().callRecord().m_voices, (std::vector<int>{134}));
}

TEST_F(ResultSingle, CountsPointsDigitByDigit)
{
    race(GAME_MODE_SINGLE);
    clRaceResult_Single s(nullptr, STAGE_ID_GRAND_CANYON);
    // Fifth place with 345 points and no landing record at all (nullptr).
    s.setGoalData(true, 5, 150.0f, 345, 0, 0, GAME_MODE_SINGLE, nullptr, 0);
    ASSERT_GE(until(s, [&] { return s._kSubMode == 3; }), 0);
    // The wait counter must rise by one per update, so w is both the loop index and the frame
    // within sub-mode 3.
    for (int w = 0; w <= 84; ++w) {
        ASSERT_EQ(s._nWaitCount, w);
        s.update();
        const int v = pointsShown(*s._pRaceRankingCus);
        if (w < 60) {
            EXPECT_EQ(v, 0) << w;
        } else if (w < 84) {
            // From frame 60, each 8 frames fix one more digit from the right while the next one
            // spins; n is the spinning digit and p its place value. At w = 75, n = 1 and p = 10,
            // so the expected value is 345 % 10 + (75 % 9 + 1) * 10 = 5 + 40 = 45.
            const int n = (w - 60) / 8, p = n == 0 ? 1 : (n == 1 ? 10 : 100);
            EXPECT_EQ(v, 345 % p + (w % 9 + 1) * p) << w;
        } else {
            EXPECT_EQ(v, 345) << w;
        }
        // The count sound starts once at frame 60 and is not started again.
        EXPECT_EQ(sound().callRecord().m_result_score_play, w >= 60 ? 1 : 0) << w;
        if (w == 84) {
            break;
        }
    }
    EXPECT_GE(sound().callRecord().m_result_score_stop, 1);
}

TEST_F(ResultSingle, ASkipInTheHoldAlsoEndsTheLeave)
{
    race(GAME_MODE_SINGLE);
    clRaceResult_Single s(nullptr, STAGE_ID_GRAND_CANYON);
    // No goal, twelfth place, time 0, 10 points and no landings.
    s.setGoalData(false, 12, 0.0f, 10, 0, 0, GAME_MODE_SINGLE, nullptr, 0);
    ASSERT_GE(until(s, [&] { return s._kSubMode == 6; }), 0);
    EXPECT_EQ(s._kPlayerGrade, 6) << "no goal, twelfth: D";
    // One press in sub-mode 6 ends both that step and the leave (7), each on its own update;
    // sub-mode 10 then sets the close flag.
    s.setGoalClose();
    s.update();
    EXPECT_EQ(s._kSubMode, 7);
    s.update();
    EXPECT_EQ(s._kSubMode, 10);
    s.update();
    EXPECT_TRUE(s.getCloseFlg());
    // Twelfth: the two-digit pictures.
    EXPECT_EQ(shown(*s._pRacePosOutCus, 937), region(image_id_rank_tbl[11]));
    EXPECT_EQ(shown(*s._pRacePosOutCus, 939), region(image_id_rank_tbl[12]));
}

TEST_F(ResultSingle, UnisonShowsTheTeamworkPanelInsteadOfTheGrade)
{
    // Two players in unison mode; setGoalData's last argument, 4, comes back as the panel's
    // ranking rank.
    race(GAME_MODE_SINGLE, 2, SUBMODE_2P_UNISON_MODE);
    clRaceResult_Single s(nullptr, STAGE_ID_ICE_SNOW);
    cRaceLandData land = resulttest::landings({2});
    s.setGoalData(true, 2, 170.0f, 100, 1, 0, GAME_MODE_SINGLE, &land, 4);
    // The first update goes straight to sub-mode 8, the teamwork panel's step, without any grade
    // steps.
    s.update();
    EXPECT_EQ(s._kSubMode, 8);
    EXPECT_EQ(until(s, [&] { return s._kSubMode == 9; }), 150);
    const clRaceConsoleResultChemistry& c = *s._pChemistry;
    EXPECT_EQ(c._nPlayerRank, 2);
    EXPECT_EQ(c._nPlayerRankingRank, 4);
    EXPECT_TRUE(c._bGoal);
    // Sub-mode 9 holds for as long as the panel has not set _bEnd. Setting _bEnd by hand lets two
    // updates reach the close.
    for (int f = 0; f < 30; ++f) {
        s.update();
    }
    EXPECT_EQ(s._kSubMode, 9);
    s._pChemistry->_bEnd = true;
    s.update();
    s.update();
    EXPECT_TRUE(s.getCloseFlg());
    EXPECT_EQ(s._kPlayerGrade, 7) << "no grade in unison play";
    EXPECT_EQ(sound().callRecord().m_voices, (std::vector<int>{58})) << "only the panel's own voice";
}

TEST_F(ResultSingle, LandingIconsStandCentredOnThePanel)
{
    race(GAME_MODE_SINGLE);
    // Counts on both sides of the 4, 10 and 12 limits, plus 20, which is cut to 12 icons.
    for (int n : {1, 4, 5, 10, 11, 12, 20}) {
        clRaceResult_Single s(nullptr, STAGE_ID_GRAND_CANYON);
        cRaceLandData land = resulttest::landings(std::vector<int>(size_t(n), 3));
        s.setGoalData(true, 1, 140.0f, 0, n, 0, GAME_MODE_SINGLE, &land, 0);
        ASSERT_GE(until(s, [&] { return s._kSubMode == 5; }), 0);
        const int shown_n = std::min(n, 12);
        ASSERT_EQ(s._nLandingIconDispNum, shown_n);
        s.draw();  // the panel places the icons
        // Fewer icons start at a later dummy slot so that they stand centred. For example, 5
        // landings start at dummy 2 and take dummies 2 to 6, while 12 or more start at 0.
        const int first = n <= 4 ? 3 : (n <= 10 ? 2 : 0);
        for (int i = 0; i < shown_n; ++i) {
            float x = 0, y = 0, ax = 0, ay = 0;
            s._pRaceRaceLandingCus[i]->anime().getPosition(&x, &y);
            ASSERT_TRUE(demodata::resultSlotPosition(171, image_id_change_landing_dummy[first + i], &ax, &ay));
            EXPECT_FLOAT_EQ(x, ax) << n << " landings, icon " << i;
            EXPECT_FLOAT_EQ(y, ay) << n << " landings, icon " << i;
            EXPECT_EQ(shown(*s._pRaceRaceLandingCus[i], 883), region(1158));
        }
    }
}

TEST_F(ResultSingle, TeamCountsEachMemberInItsOwnGroup)
{
    // Two members taking turns; each member's points come from solo(), and setGoalData's points
    // argument is 0.
    race(GAME_MODE_SINGLE, 2, SUBMODE_2P_DRIVER_CHANGE);
    solo(0).m_point = 123;
    solo(1).m_point = 4567890;
    clRaceResult_Single_2Handle s(nullptr, STAGE_ID_GRAND_CANYON);
    s.setGoalData(true, 1, 140.0f, 0, 0, 0, GAME_MODE_SINGLE, nullptr);
    ASSERT_GE(until(s, [&] { return s._kSubMode == 2; }), 0);
    // Member 0 has 123, three digits, and ends its count at 60 + 3 * 8 = 84 in the second group.
    // Member 1 has 4567890, seven digits, and spins until 60 + 7 * 8 = 116 in the plain group.
    for (int w = 0; w <= 116; ++w) {
        ASSERT_EQ(s._nWaitCount, w);
        s.update();
        const int left = pointsShown(*s._pRaceRankingCus, point_slot_second);
        const int right = pointsShown(*s._pRaceRankingCus, point_slot_plain);
        if (w >= 84) {
            EXPECT_EQ(left, 123) << w;
        }
        if (w >= 60 && w < 116) {
            EXPECT_EQ(right, spinValue(4567890, (w - 60) / 8, w)) << "still counting at " << w;
        }
    }
    EXPECT_EQ(pointsShown(*s._pRaceRankingCus, point_slot_plain), 4567890);
    // Both members count, but the sound starts only once.
    EXPECT_EQ(sound().callRecord().m_result_score_play, 1);
}

TEST_F(ResultSingle, TheLeftMembersPointsAloneStartTheCountSound)
{
    race(GAME_MODE_SINGLE, 2, SUBMODE_2P_DRIVER_CHANGE);
    // Only member 1 has points. The plain group shows its 500 without a count, and no count sound
    // has played by sub-mode 3.
    solo(1).m_point = 500;
    clRaceResult_Single_2Handle s(nullptr, STAGE_ID_GRAND_CANYON);
    s.setGoalData(true, 1, 140.0f, 0, 0, 0, GAME_MODE_SINGLE, nullptr);
    ASSERT_GE(until(s, [&] { return s._kSubMode == 3; }), 0);
    EXPECT_EQ(sound().callRecord().m_result_score_play, 0);
    EXPECT_EQ(pointsShown(*s._pRaceRankingCus, point_slot_plain), 500);
}

TEST_F(ResultSingle, TheMemberWithTheBetterTotalWins)
{
    struct Case {
        int left, right;
        std::vector<int> levels;
        std::vector<bool> left_landed;
        int winner;
        float x;
    };
    // In the first case member 1 wins on points. The second is a tie, which goes to member 0. In
    // the third, member 0 wins with 0 points against 10000 through one landing marked as its own.
    const Case cases[] = {
        {50000, 20000, {4, 4}, {false, false}, 1, 740.0f},
        {100, 100, {}, {}, 0, 420.0f},
        {0, 10000, {1}, {true}, 0, 420.0f},
    };
    race(GAME_MODE_SINGLE, 2, SUBMODE_2P_DRIVER_CHANGE);
    for (const Case& c : cases) {
        solo(0).m_point = c.left;
        solo(1).m_point = c.right;
        clRaceResult_Single_2Handle s(nullptr, STAGE_ID_GRAND_CANYON);
        cRaceLandData land = resulttest::landings(c.levels, c.left_landed);
        s.setGoalData(true, 2, 140.0f, 0, 0, 0, GAME_MODE_SINGLE, &land);
        ASSERT_GE(until(s, [&] { return s._kSubMode == 4; }), 0);
        EXPECT_EQ(s._nWinnerPlayer, c.winner) << c.left << " " << c.right;
        float x = 0, y = 0;
        s._pWinnerMark->anime().getPosition(&x, &y);
        // The winner mark stands at x 420 over member 0 and at x 740 over member 1.
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, -406.0f);
        ASSERT_GE(until(s, [&] { return s.getCloseFlg(); }), 0);
        // The team screen closes from sub-mode 7, not from 10 as the one-member screen does.
        EXPECT_EQ(s._kSubMode, 7);
    }
}
