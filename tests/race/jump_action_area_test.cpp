#include <gtest/gtest.h>

#include "kelmor/race/jump_action_area_manager.h"
#include "rule_fixture.h"

namespace {

// A panel across z = hz, x -10..10, y 0..20, in the corner order that lets a
// movement towards +z (from the tested line's start to its end) through.
stJumpActionPlane panel(float hz, float hdistance)
{
    return {{{-10.0f, 20.0f, hz}, {10.0f, 20.0f, hz}, {10.0f, 0.0f, hz}, {-10.0f, 0.0f, hz}}, hdistance};
}

TEST(JumpActionArea, PanelTest)
{
    const stJumpActionPlane planes[] = {panel(0.0f, 530.0f)};
    clJumpActionAreaManager jam({planes, 1}, 0);
    struct Case {
        const char* what;
        stVector3 from, to;
        bool hit;
    } cases[] = {
        {"front side through the middle", {0, 10, -5}, {0, 10, 5}, true},
        {"back side", {0, 10, 5}, {0, 10, -5}, false},
        {"stops short", {0, 10, -5}, {0, 10, -1}, false},
        {"ends on the panel (d1 = 0)", {0, 10, -5}, {0, 10, 0}, true},
        {"starts on the panel", {0, 10, 0}, {0, 10, 5}, true},
        {"beside it: the x-z rectangles miss", {15, 10, -5}, {15, 10, 5}, false},
        {"above it", {0, 30, -5}, {0, 30, 5}, false},
        {"below it", {0, -3, -5}, {0, -3, 5}, false},
        {"slanting through near its side", {-11, 10, -5}, {-7, 10, 5}, true},
        {"slanting past its side", {-14, 10, -5}, {-9, 10, 5}, false},
    };
    for (const Case& c : cases) {
        stVector3 hit{}, normal{};
        float distance = 0.0f;
        ASSERT_EQ(jam.chk(c.from, c.to, hit, normal, &distance), c.hit) << c.what;
        if (c.hit) {
            EXPECT_FLOAT_EQ(distance, 530.0f) << c.what;
            // The reported normal faces the movement's start side.
            EXPECT_GT(normal.z, 0.0f) << c.what;
        }
    }
}

TEST(JumpActionArea, HitPointLiesTwoUnitsBeforeThePanel)
{
    const stJumpActionPlane planes[] = {panel(0.0f, 300.0f)};
    clJumpActionAreaManager jam({planes, 1}, 0);
    stVector3 hit{}, normal{};
    float distance = 0.0f;
    ASSERT_TRUE(jam.chk({3, 10, -6}, {3, 10, 6}, hit, normal, &distance));
    EXPECT_NEAR(hit.x, 3.0f, 1e-5f);
    EXPECT_NEAR(hit.y, 10.0f, 1e-5f);
    EXPECT_NEAR(hit.z, -2.0f, 1e-5f);
    // u x v of the corners, not normalised, turned to face back.
    EXPECT_NEAR(normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(normal.z, 0.70710677f, 1e-6f);
}

TEST(JumpActionArea, FirstPanelInTheListWins)
{
    const stJumpActionPlane planes[] = {panel(2.0f, 175.0f), panel(1.0f, 900.0f)};
    clJumpActionAreaManager jam({planes, 2}, 0);
    stVector3 hit{}, normal{};
    float distance = 0.0f;
    ASSERT_TRUE(jam.chk({0, 10, -5}, {0, 10, 5}, hit, normal, &distance));
    EXPECT_FLOAT_EQ(distance, 175.0f);
    EXPECT_NEAR(hit.z, 0.0f, 1e-5f);
}

TEST(JumpActionArea, NoHeaderNeverHits)
{
    clJumpActionAreaManager jam(4);
    stVector3 hit{}, normal{};
    float distance = -1.0f;
    EXPECT_EQ(jam.getPlaneNum(), 0);
    EXPECT_FALSE(jam.chk({0, 10, -5}, {0, 10, 5}, hit, normal, &distance));
    EXPECT_FLOAT_EQ(distance, -1.0f);
}

// The actors test the line from this frame's front point back to the
// previous one; a jump starts only for the crossing the panel lets through.
TEST(JumpActionArea, CarFrontPointRule)
{
    const stJumpActionPlane planes[] = {panel(0.0f, 300.0f)};
    clJumpActionAreaManager jam({planes, 1}, 0);
    stVector3 hit{}, normal{};
    float distance = 0.0f;
    stVector3 prev = {0, 10, 5}, now = {0, 10, -5};
    ASSERT_TRUE(jam.chkCarFrontPoint(now, prev, hit, normal, &distance));
    EXPECT_TRUE(clJumpActionAreaManager::isJumpStart(normal, now, prev));
    EXPECT_FALSE(jam.chkCarFrontPoint(prev, now, hit, normal, &distance));
}

// The race service builds the stage's panels at its step 7, and the
// collision reactions last, from the race folder's scripts.
class RaceManagers : public RuleTest {};

TEST_F(RaceManagers, JumpPanelsAndReactionsOfTheStage)
{
    const int panels[] = {3, 5, 4, 7};
    for (int s = 0; s < 4; ++s) {
        start(nsKelmorGameDef::GAME_MODE_SINGLE, static_cast<nsKelmorGameDef::emStageId>(s));
        clRaceService& service = clRaceService::getInstance();
        EXPECT_EQ(service.getJumpActionAreaManager().getPlaneNum(), panels[s]) << s;
        EXPECT_EQ(service.getRaceCarCollitionReaction().getParam(CAR_COLLITION_MODE_PP_FORWARD).speed_scale_time, 20);
        EXPECT_FLOAT_EQ(service.getRaceCarOperationManager().getSearchFan(0).getOutRange(), 400.0f);
    }
}

}  // namespace
