/*
 * Checks the race's draw rules as plain functions: the pass mode codes, whether a car is drawn and
 * casts the stage's shadow by squared distance, view side and pass, which cars cast shadows, the
 * lock-on blink and state, and the blur after landing and boost.
 */
#include <gtest/gtest.h>

#include "kelmor/race/race_draw_rule.h"

namespace {

TEST(RaceDraw, CarRuleByDistanceSideAndPass)
{
    // The second flag adds 32 to each mode: 5 becomes 37 and 2 becomes 34.
    const int opaque = raceCarPassMode(false, false), alpha = raceCarPassMode(true, false);
    const int mirror_alpha = raceCarPassMode(true, true);
    EXPECT_EQ(opaque, 5);
    EXPECT_EQ(alpha, 2);
    EXPECT_EQ(raceCarPassMode(false, true), 37);
    EXPECT_EQ(mirror_alpha, 34);
    struct Case {
        float length, dot;
        int mode;
        bool drawn, stage_shadow;
    } cases[] = {
        {200.0f, 1.0f, opaque, false, false},   // behind the camera at 200: skipped
        {199.0f, 1.0f, opaque, true, true},     // at 199: drawn
        {500.0f, -1.0f, opaque, true, true},    // ahead
        {500.0f, 0.0f, opaque, false, false},   // beside the camera counts as behind
        {899.0f, -1.0f, alpha, true, true},
        {900.0f, -1.0f, alpha, false, false},   // the translucent pass's far limit
        {900.0f, -1.0f, mirror_alpha, true, true},  // 34 is not exactly the translucent mode
        {999.0f, -1.0f, opaque, true, true},
        {1000.0f, -1.0f, opaque, true, false},  // far cars skip the stage's shadow
        {1899.0f, -1.0f, opaque, true, false},
        {1900.0f, -1.0f, opaque, false, false},
    };
    for (const Case& c : cases) {
        bool shadow = false;
        // The rule takes the squared distance; a dot of 0 or above counts as behind the camera.
        EXPECT_EQ(raceCarDrawn(c.length * c.length, c.dot, c.mode, &shadow), c.drawn) << c.length << " " << c.mode;
        if (c.drawn) {
            EXPECT_EQ(shadow, c.stage_shadow) << c.length;
        }
    }
}

TEST(RaceDraw, ShadowCastersAreNearOrAhead)
{
    // With a positive second argument the limit is 80; with -1 it is 400. Each limit is exclusive.
    EXPECT_TRUE(raceCarCastsShadow(79.0f * 79.0f, 5.0f));
    EXPECT_FALSE(raceCarCastsShadow(80.0f * 80.0f, 5.0f));
    EXPECT_TRUE(raceCarCastsShadow(399.0f * 399.0f, -1.0f));
    EXPECT_FALSE(raceCarCastsShadow(400.0f * 400.0f, -1.0f));
}

TEST(RaceDraw, LockOnBlinksByBoostPower)
{
    struct Case {
        float power;
        int shown_of_12;
    } cases[] = {{0.1f, 6}, {0.3f, 9}, {0.5f, 12}};
    for (const Case& c : cases) {
        int shown = 0;
        // Frames 1 to 12 are counted: a power of 0.1 shows the lock-on on 6 of them, 0.3 on 9 and
        // 0.5 on all 12.
        for (unsigned n = 1; n <= 12; ++n) shown += raceLockOnBlinkDraws(n, c.power) ? 1 : 0;
        EXPECT_EQ(shown, c.shown_of_12) << c.power;
    }
    // Past the signed range the pattern goes on.
    EXPECT_TRUE(raceLockOnBlinkDraws(2147483649u, 0.1f));
    EXPECT_FALSE(raceLockOnBlinkDraws(4294967292u, 0.3f));

    // The state steps up at 950 and at 400, squared, and each limit itself already counts as the
    // nearer state.
    EXPECT_EQ(raceLockOnState(950.0f * 950.0f + 1.0f), 0);
    EXPECT_EQ(raceLockOnState(950.0f * 950.0f), 1);
    EXPECT_EQ(raceLockOnState(400.0f * 400.0f + 1.0f), 1);
    EXPECT_EQ(raceLockOnState(400.0f * 400.0f), 2);
}

TEST(RaceDraw, BlurAfterLandingBoostAndFocus)
{
    int count = 0;
    stRaceBlur b = raceBlurState(true, &count, false, false);
    EXPECT_EQ(count, 19);
    EXPECT_EQ(b.m_state, 1);
    EXPECT_FLOAT_EQ(b.m_fead, 0.95f);  // 19/30 x 1.5
    EXPECT_TRUE(b.m_focus_line_flag);
    // Each later call counts down by one: 18/30 x 1.5 = 0.9.
    b = raceBlurState(false, &count, true, true);
    EXPECT_EQ(count, 18);
    EXPECT_FLOAT_EQ(b.m_fead, 0.9f);
    for (int i = 0; i < 18; ++i) b = raceBlurState(false, &count, false, false);
    EXPECT_EQ(count, 0);
    EXPECT_FLOAT_EQ(b.m_fead, 0.0f);
    EXPECT_TRUE(b.m_focus_line_flag);  // the last counted frame
    b = raceBlurState(false, &count, true, true);
    EXPECT_FLOAT_EQ(b.m_fead, 1.0f);  // boost: 1.5 clamped
    b = raceBlurState(false, &count, false, true);
    EXPECT_EQ(b.m_state, 1);  // the jump bonus boost alone: state on, no strength
    EXPECT_FLOAT_EQ(b.m_fead, 0.0f);
    EXPECT_FALSE(b.m_focus_line_flag);
    b = raceBlurState(false, &count, false, false);
    EXPECT_EQ(b.m_state, 0);
}

}  // namespace
