/*
 * Runs the versus result screen, one-member and two-member, and checks which goal data it keeps
 * and its takedown icons and count digits. It also checks the unison teamwork panel, the team's
 * point count, and how the screen holds at the sync wait until setSyncFlag lets it close. Each
 * test starts a versus race and may seed shared state through clGameIo and solo(). It then calls
 * setGoalData and steps update until a sub-mode, isWaitSync or the close flag. The win-number
 * sprite is followed from setGoalData to the draw after the close.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kelmor/console/race_result_common.h"
#include "kelmor/console/race_result_vs.h"
#include "kelmor/console/race_result_vs_2handle.h"
#include "kelmor/race/game_io.h"
#include "result_fixture.h"

using namespace nsKelmorGameDef;
using namespace nsRaceResult;

namespace {

class ResultVersus : public resulttest::ResultTest {
protected:
    template <class S>
    int until(S& s, const std::function<bool()>& done)
    {
        // The same as in the single tests, but with a 3000-frame limit.
        return ResultTest::until(s, done, 3000);
    }
    // Reads the 7 slots left to right as decimal digits. Blanks are skipped only while the value
    // is still 0, and any other non-digit picture returns -1.
    int digits(const clConsoleAnimObj& panel, const int* slots)
    {
        int v = 0;
        for (int i = 0; i < 7; ++i) {
            const int r = shown(panel, slots[i]);
            if (r == region(IMAGE_BLANK) && v == 0) {
                continue;
            }
            int d = -1;
            for (int k = 0; k < 10; ++k) {
                d = r == region(image_id_result_uni_list[k]) ? k : d;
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

TEST_F(ResultVersus, TakesTheFirstGoalDataAndARankGivenBefore)
{
    race(GAME_MODE_VERSUS);
    clRaceResult_VS s(nullptr, STAGE_ID_GRAND_CANYON);
    // A rank given before the goal data is taken, then replaced by the first setGoalData. The
    // second call changes nothing, so rank 2, 777 points and the goal flag stay.
    s.GoalRankDraw(3);
    EXPECT_EQ(s._nPlayerRank, 3);
    s.setGoalData(true, 2, 140.0f, 777, 0, 0, GAME_MODE_VERSUS, nullptr, 0);
    EXPECT_EQ(s._nPlayerRank, 2);
    s.setGoalData(false, 4, 10.0f, 5, 0, 0, GAME_MODE_VERSUS, nullptr, 0);
    EXPECT_EQ(s._nPlayerRank, 2);
    EXPECT_EQ(s._nPlayerPoint, 777);
    EXPECT_TRUE(s._bGoalFlag);
    EXPECT_TRUE(s._pWinNumSprite->_bSetWinNum);
}

TEST_F(ResultVersus, WaitsForTheLinkedCabinetsThenClosesWithThem)
{
    race(GAME_MODE_VERSUS);
    // Two wins in a row for player 1; the count must reach the win-number sprite unchanged.
    clGameIo::getInstance().addContinuedWinCount(PLAYER_ID_1);
    clGameIo::getInstance().addContinuedWinCount(PLAYER_ID_1);
    solo(0).m_num_othercar_takedown = 3;
    clRaceResult_VS s(nullptr, STAGE_ID_GRAND_CANYON);
    cRaceLandData land = resulttest::landings({1, 2, 3});
    s.setGoalData(true, 1, 140.0f, 4321, 3, 0, GAME_MODE_VERSUS, &land, 0);
    EXPECT_EQ(s._pWinNumSprite->_nWinNum, clGameIo::getInstance().getContinuedWinCount(PLAYER_ID_1));
    EXPECT_TRUE(s._pWinNumSprite->_bWinnerResult);
    // The screen reaches the sync wait by itself at sub-mode 9, with the points and the three
    // landing icons already shown.
    ASSERT_GE(until(s, [&] { return s.isWaitSync(); }), 0);
    EXPECT_EQ(s._kSubMode, 9);
    EXPECT_EQ(digits(*s._pRaceVSRankingCus, point_slot_plain), 4321);
    EXPECT_EQ(s._nLandingIconDispNum, 3);
    EXPECT_EQ(shown(*s._pRaceVSRankingCus, 2277), region(2277)) << "the own car, Q1a";
    EXPECT_EQ(sound().callRecord().m_voices, (std::vector<int>{60}));
    // 500 frames without setSyncFlag must not move it past sub-mode 9.
    for (int f = 0; f < 500; ++f) {
        s.update();
        s.draw();
    }
    EXPECT_EQ(s._kSubMode, 9) << "held until the race met the other cabinets";
    EXPECT_FALSE(s.getCloseFlg());
    EXPECT_TRUE(s._pWinNumSprite->_bSetWinNum);
    EXPECT_EQ(s._pWinNumSprite->iconCount(), 2) << "a winner's second win arrived";
    // After the sync it takes one update each to reach 10, 13 and the close.
    s.setSyncFlag();
    s.update();
    EXPECT_EQ(s._kSubMode, 10);
    s.update();
    EXPECT_EQ(s._kSubMode, 13);
    s.update();
    EXPECT_TRUE(s.getCloseFlg());
    // The win marks are cleared on the draw after the close, not by the close itself.
    s.draw();
    EXPECT_FALSE(s._pWinNumSprite->_bSetWinNum) << "the win marks go with the screen";
    EXPECT_EQ(s._pWinNumSprite->iconCount(), 0);
}

TEST_F(ResultVersus, PlayerCarTakedowns)
{
    struct Case {
        int takedowns;
        int icons;
        int tens, units;  // 0: the count digits hidden
        int frames;       // of the takedown step
    };
    // The step lasts 30 frames plus 8 per icon, with icons capped at 10: 9 takedowns take 30 + 72
    // = 102, and 11 or 120 take 110. Counts over 10 show tens and units, and 120 shows 9 and 9.
    const Case cases[] = {{0, 0, 0, 0, 30}, {9, 9, 0, 0, 102}, {11, 10, 1, 1, 110}, {120, 10, 9, 9, 110}};
    for (const Case& c : cases) {
        race(GAME_MODE_VERSUS);
        // The takedowns are split between the two solo records, with the odd one on member 0, so
        // the screen must add them up.
        solo(0).m_num_playercar_takedown = c.takedowns - c.takedowns / 2;
        solo(1).m_num_playercar_takedown = c.takedowns / 2;
        for (int i = 0; i < 16; ++i) {
            // The log entries cycle through emPlayerId values 1, 2 and 3, so neighbouring icons
            // show different cabinets.
            solo(0).m_takedown_log[i] = emPlayerId(i % 3 + 1);
        }
        clGameIo::getInstance().setCarId(PLAYER_ID_3, CAR_ID_Q2_A);
        clRaceResult_VS s(nullptr, STAGE_ID_GRAND_CANYON);
        s.setGoalData(true, 2, 140.0f, 0, 0, 0, GAME_MODE_VERSUS, nullptr, 0);
        ASSERT_GE(until(s, [&] { return s._kSubMode == 7; }), 0);
        SCOPED_TRACE(c.takedowns);
        EXPECT_EQ(until(s, [&] { return s._kSubMode == 8; }), c.frames);
        EXPECT_EQ(s._nTakeDownIconDispNum, c.icons);
        const clConsoleAnimObj& panel = *s._pRaceVSRankingCus;
        EXPECT_EQ(shown(panel, 2365), c.takedowns > 0 ? region(IMAGE_BLANK) : 0);
        EXPECT_EQ(shown(panel, 958), region(c.tens == 0 && c.takedowns <= 10 ? IMAGE_BLANK
                                                                             : image_id_result_uni_list[c.tens]));
        EXPECT_EQ(shown(panel, 256), region(c.takedowns <= 10 ? IMAGE_BLANK : image_id_result_uni_list[c.units]));
        if (c.icons > 2) {
            // Icon 1 shows the third cabinet's car and label.
            EXPECT_EQ(shown(*s._pRaceVSTakeDownCus[1], 1181), region(1181));
            EXPECT_EQ(shown(*s._pRaceVSTakeDownCus[1], 2064), region(2451));
            EXPECT_EQ(shown(*s._pRaceVSTakeDownCus[0], 2064), region(2064));
        }
    }
}

TEST_F(ResultVersus, UnisonShowsItsTeamworkPanelAndClosesOnTheSync)
{
    race(GAME_MODE_VERSUS, 2, SUBMODE_2P_UNISON_MODE);
    clRaceResult_VS s(nullptr, STAGE_ID_FACTORY);
    // Fourth place in unison: the panel step, sub-mode 11, is reached after two updates and lasts
    // 150 frames until 12.
    s.setGoalData(true, 4, 200.0f, 50, 0, 0, GAME_MODE_VERSUS, nullptr, 0);
    s.update();
    s.update();
    EXPECT_EQ(s._kSubMode, 11);
    EXPECT_EQ(until(s, [&] { return s._kSubMode == 12; }), 150);
    EXPECT_EQ(s._pChemistry->_nPlayerRank, 4);
    EXPECT_EQ(sound().callRecord().m_voices, (std::vector<int>{67}));
    // The sync wait starts only once the panel sets _bEnd, not after a fixed time.
    for (int f = 0; f < 50; ++f) {
        s.update();
    }
    EXPECT_FALSE(s.isWaitSync());
    s._pChemistry->_bEnd = true;
    s.update();
    EXPECT_TRUE(s.isWaitSync());
    s.setSyncFlag();
    s.update();
    s.update();
    EXPECT_TRUE(s.getCloseFlg());
}

TEST_F(ResultVersus, TeamMembersCountTogetherAndTheFirstDoneWaits)
{
    race(GAME_MODE_VERSUS, 2, SUBMODE_2P_DRIVER_CHANGE);
    solo(0).m_point = 123;
    solo(1).m_point = 45678;
    clRaceResult_VS_2Handle s(nullptr, STAGE_ID_GRAND_CANYON);
    // On the team screen the second setGoalData call does replace the rank.
    s.setGoalData(true, 1, 140.0f, 0, 0, 0, GAME_MODE_VERSUS, nullptr);
    s.setGoalData(true, 3, 141.0f, 0, 0, 0, GAME_MODE_VERSUS, nullptr);
    EXPECT_EQ(s._nPlayerRank, 3) << "the team screen takes a second call";
    ASSERT_GE(until(s, [&] { return s._kSubMode == 3; }), 0);
    int frozen = -1;
    // Both groups count at 6 frames a digit from 60. Member 0 (123) is done at 78 but keeps the
    // last value of its hundreds spin, 23 + (77 % 9 + 1) * 100 = 623. It holds that value until
    // member 1 (45678) is done at 60 + 5 * 6 = 90. Then both show their totals and the wait count
    // jumps to 103.
    for (int w = 0; w <= 90; ++w) {
        ASSERT_EQ(s._nWaitCount, w);
        s.update();
        const int left = digits(*s._pRaceVSRankingCus, point_slot_plain);
        const int right = digits(*s._pRaceVSRankingCus, point_slot_second);
        if (w == 77) {
            frozen = left;  // the last value of its hundreds spin
            EXPECT_EQ(frozen, 23 + (77 % 9 + 1) * 100);
        }
        if (w >= 78 && w < 90) {
            EXPECT_EQ(left, frozen) << w;
            EXPECT_EQ(right, spinValue(45678, (w - 60) / 6, w)) << w;
        }
        if (w == 90) {
            EXPECT_EQ(left, 123);
            EXPECT_EQ(right, 45678);
            EXPECT_EQ(s._nWaitCount, 103);
        }
    }
}

TEST_F(ResultVersus, TeamTakedownsAndWinner)
{
    struct Case {
        int left, right;
        int frames;
    };
    // Icons per member are capped at 8. The step lasts 30 frames with no takedowns, 31 with one,
    // and 8 * 8 + 23 = 87 with 9 and 11.
    const Case cases[] = {{9, 11, 8 * 8 + 23}, {0, 0, 30}, {1, 0, 31}};
    for (const Case& c : cases) {
        race(GAME_MODE_VERSUS, 2, SUBMODE_2P_DRIVER_CHANGE);
        solo(0).m_num_playercar_takedown = c.left;
        solo(1).m_num_playercar_takedown = c.right;
        // Equal points, so the winner comes from the tie rule.
        solo(0).m_point = solo(1).m_point = 700;
        clRaceResult_VS_2Handle s(nullptr, STAGE_ID_GRAND_CANYON);
        s.setGoalData(true, 2, 140.0f, 0, 0, 0, GAME_MODE_VERSUS, nullptr);
        ASSERT_GE(until(s, [&] { return s._kSubMode == 6; }), 0);
        SCOPED_TRACE(testing::Message() << c.left << "/" << c.right);
        EXPECT_EQ(s._nWinnerPlayer, 0) << "a tie goes to the left member";
        EXPECT_EQ(until(s, [&] { return s._kSubMode == 7; }), c.frames);
        EXPECT_EQ(s._nTakeDownIconDispNum_Left, std::min(c.left, 8));
        EXPECT_EQ(s._nTakeDownIconDispNum_Right, std::min(c.right, 8));
        const clConsoleAnimObj& panel = *s._pRaceVSRankingCus;
        EXPECT_EQ(shown(panel, 2365), c.left > 0 ? region(IMAGE_BLANK) : 0);
        EXPECT_EQ(shown(panel, 494), c.right > 0 ? region(IMAGE_BLANK) : 0);
        EXPECT_EQ(shown(panel, 256), region(IMAGE_BLANK));
        // With 11 takedowns, slots 2258 and 641 both show the digit 1; with 10 or fewer they are
        // blank.
        EXPECT_EQ(shown(panel, 2258), region(c.right > 10 ? image_id_result_uni_list[1] : IMAGE_BLANK));
        EXPECT_EQ(shown(panel, 641), region(c.right > 10 ? image_id_result_uni_list[1] : IMAGE_BLANK));
        ASSERT_GE(until(s, [&] { return s.isWaitSync(); }), 0);
        s.setSyncFlag();
        ASSERT_GE(until(s, [&] { return s.getCloseFlg(); }), 0);
        EXPECT_TRUE(s._pWinNumSprite->_bSetWinNum) << "only the one-member screen destroys its marks";
    }
}
