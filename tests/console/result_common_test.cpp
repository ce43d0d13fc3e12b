/*
 * Checks the result screens' number helpers with table-driven cases: point clamping and digit
 * counts, seven-place digit pictures and clock digits, landing levels with their pictures and
 * points, how landing icons are placed in slots, per-member landing totals, and the spinning digit
 * counter.
 */
#include <gtest/gtest.h>

#include <limits>

#include "kelmor/console/race_result_common.h"
#include "result_fixture.h"

using namespace nsRaceResult;

TEST(ResultDigits, PointsAreHeldAndCounted)
{
    // Each row is input, clamped value, digit count: negatives become 0 with no digits, and
    // 12345678 is capped at 9999999, which has 7 digits.
    const int cases[][3] = {{0, 0, 0},   {9, 9, 1},          {10, 10, 2},        {-5, 0, 0},
                            {999, 999, 3}, {12345678, 9999999, 7}, {9999999, 9999999, 7}};
    for (const auto& c : cases) {
        int digits = -1;
        EXPECT_EQ(clampPoint(c[0], &digits), c[1]) << c[0];
        EXPECT_EQ(digits, c[2]) << c[0];
    }
}

TEST(ResultDigits, SevenDigitsBlankTheLeadingZeros)
{
    const int B = IMAGE_BLANK;
    const int* u = image_id_result_uni_list;
    struct Case {
        int value;
        int images[7];
    };
    // Leading zeros turn into IMAGE_BLANK, but the units place always shows a digit, so 0 and -3
    // both show a single u[0].
    const Case cases[] = {
        {0, {B, B, B, B, B, B, u[0]}},
        {1000000, {u[1], u[0], u[0], u[0], u[0], u[0], u[0]}},
        {345, {B, B, B, B, u[3], u[4], u[5]}},
        {9999999, {u[9], u[9], u[9], u[9], u[9], u[9], u[9]}},
        {-3, {B, B, B, B, B, B, u[0]}},
    };
    for (const Case& c : cases) {
        int out[7];
        pointImages(c.value, u, out);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(out[i], c.images[i]) << c.value << " digit " << i;
        }
    }
}

TEST(ResultDigits, TimesShowMinutesSecondsAndThousandths)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float time;
        int digits[7];
    };
    // Digits run from tens of minutes (-1 when blank) to thousandths: 725.125 s is 12:05.125.
    // Anything past the cap shows 99:59.999, while NaN, infinity, negative and zero all show
    // zeros.
    const Case cases[] = {
        {83.5f, {-1, 1, 2, 3, 5, 0, 0}},
        {6000.0f, {9, 9, 5, 9, 9, 9, 9}},
        {1e30f, {9, 9, 5, 9, 9, 9, 9}},
        {nan, {-1, 0, 0, 0, 0, 0, 0}},
        {std::numeric_limits<float>::infinity(), {-1, 0, 0, 0, 0, 0, 0}},
        {-4.0f, {-1, 0, 0, 0, 0, 0, 0}},
        {0.0f, {-1, 0, 0, 0, 0, 0, 0}},
        {725.125f, {1, 2, 0, 5, 1, 2, 5}},
    };
    for (const Case& c : cases) {
        int out[7];
        timeDigits(c.time, out);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(out[i], c.digits[i]) << c.time << " digit " << i;
        }
    }
}

TEST(ResultLanding, LevelsPicturesAndPoints)
{
    // Each row is level, picture and points. Levels outside 1 to 4 get the blank picture and no
    // points.
    const int cases[][3] = {{1, 1923, 10000}, {2, 324, 15000}, {3, 1158, 20000}, {4, 883, 30000},
                            {0, IMAGE_BLANK, 0}, {5, IMAGE_BLANK, 0}, {-1, IMAGE_BLANK, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(landingLevelImage(c[0]), c[1]) << c[0];
        EXPECT_EQ(landingPoints(c[0]), c[2]) << c[0];
    }
}

TEST(ResultLanding, ARowOfOneMemberStaysCentred)
{
    const int first[13] = {3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 0, 0};
    // For every row length from 0 to 12, the first anchor plus the length stays within the 12
    // anchors.
    for (int n = 0; n <= 12; ++n) {
        EXPECT_EQ(landingDummyFirst(n), first[n]) << n;
        EXPECT_LE(landingDummyFirst(n) + n, 12) << n;
    }
}

TEST(ResultLanding, TwoMembersFillTheirOwnHalves)
{
    struct Case {
        int left, right;
        std::vector<int> left_slots, right_slots;
    };
    const Case cases[] = {
        {3, 8, {18, 19, 20}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {7, 0, {12, 13, 14, 15, 16, 17, 18}, {}},
        {0, 6, {}, {6, 7, 8, 9, 10, 11}},
        // A member's thirteenth landing gets no icon.
        {13, 0, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, -1}, {}},
    };
    // The right member's landings are stored first, then the left's. ln and rn are per-side
    // counters that memberLandingSlot advances, so each side numbers its own landings: left slots
    // fall in 12 to 23 and right slots in 0 to 11.
    for (const Case& c : cases) {
        std::vector<int> levels;
        std::vector<bool> left;
        for (int i = 0; i < c.right; ++i) {
            levels.push_back(1), left.push_back(false);
        }
        for (int i = 0; i < c.left; ++i) {
            levels.push_back(2), left.push_back(true);
        }
        cRaceLandData d = resulttest::landings(levels, left);
        int ln = 0, rn = 0;
        std::vector<int> ls, rs;
        for (int i = 0; i < d.getNum(); ++i) {
            (d.getIsLeftPlayer(i) ? ls : rs).push_back(memberLandingSlot(&d, i, ln, rn));
        }
        EXPECT_EQ(ls, c.left_slots) << c.left << "/" << c.right;
        EXPECT_EQ(rs, c.right_slots) << c.left << "/" << c.right;
    }
}

TEST(ResultLanding, LandingPointsByMember)
{
    // Two amazing landings of the right member against none of the left.
    cRaceLandData d = resulttest::landings({4, 4, 1}, {false, false, true});
    // The right member has two level-4 landings, 2 × 30000 = 60000. The left has one level-1
    // landing, worth 10000.
    EXPECT_EQ(landingPointsOf(&d, false), 60000);
    EXPECT_EQ(landingPointsOf(&d, true), 10000);
    EXPECT_EQ(landingPointsOf(nullptr, true), 0);
    EXPECT_EQ(landingNumOf(&d, false), 2);
}

TEST(ResultDigits, SpinShowsTheLowDigitsAndSpinsTheNext)
{
    // 345 at 8 frames a digit from frame 60.
    EXPECT_EQ(spinValue(345, 0, 60), 0 + (60 % 9 + 1));
    // At place 1, frame 68: the low digit 5 stays fixed, and the tens spin to 68 % 9 + 1 = 6,
    // giving 65.
    EXPECT_EQ(spinValue(345, 1, 68), 5 + (68 % 9 + 1) * 10);
    EXPECT_EQ(spinValue(345, 2, 83), 45 + (83 % 9 + 1) * 100);
}
