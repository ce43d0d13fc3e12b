#include <gtest/gtest.h>

#include <cmath>

#include "effect/effect_scene.h"
#include "kelmor/effect/boost_bonus_manager.h"

using namespace nsKelmorGameDef;

namespace {

class EffectOrb : public effecttest::EffectScene {
protected:
    void SetUp() override
    {
        EffectScene::SetUp();
        createEffects(STAGE_ID_GRAND_CANYON);
        clBoostBonusManager::create();
    }
    void TearDown() override
    {
        clBoostBonusManager::destroy();
        EffectScene::TearDown();
    }
};

}  // namespace

TEST_F(EffectOrb, BoostFractionsChooseTheSizeAndTail)
{
    struct Case {
        float per, scale;
        int tail;
    } cases[] = {{0.4f, 1.4f, 15}, {0.39f, 0.9f, 11}, {0.03f, 0.3f, 6}, {0.029f, 0.2f, 3}, {0.0f, 0.2f, 3}};
    for (const Case& c : cases) {
        clBoostBonusManager::clObject o;
        o.setup(clVector3(0, 0, 0), c.per, 0);
        EXPECT_EQ(o.getScale(0), c.scale) << c.per;
        EXPECT_EQ(o.getNum(), c.tail) << c.per;
    }
}

TEST_F(EffectOrb, TheNeedleTipIsTheTarget)
{
    float tx, ty;
    clBoostBonusManager::clObject::target(0.875f, &tx, &ty);
    const float r = 130.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(tx, 1060.0f + 150.0f * std::cos(r), 1e-3f);
    EXPECT_NEAR(ty, 65.0f + 150.0f * std::sin(r) + 10.0f, 1e-3f) << "capped at 130, raised past 90";
    clBoostBonusManager::clObject::target(1.0f, &tx, &ty);
    EXPECT_NEAR(tx, 1060.0f + 150.0f * std::cos(r), 1e-3f);
    clBoostBonusManager::clObject::target(0.0f, &tx, &ty);
    const float r0 = -10.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(tx, 1060.0f + 150.0f * std::cos(r0), 1e-3f);
    EXPECT_NEAR(ty, 65.0f + 150.0f * std::sin(r0), 1e-3f);
    clGameIo::getInstance().setMirrorMode(true);
    float mx, my;
    clBoostBonusManager::clObject::target(0.0f, &mx, &my);
    EXPECT_NEAR(mx, 1280.0f - tx, 1e-3f) << "mirrored across the screen";
    EXPECT_EQ(my, ty);
}

TEST_F(EffectOrb, ArrivalsEnterTheFinishListInSlotOrderAndAFullGaugeDriftsOff)
{
    clBoostBonusManager& m = clBoostBonusManager::getInstance();
    m.setBoostPer(0.5f, false);
    m.createBonus(clVector3(0, 0, 0), 0.2f);
    m.createBonus(clVector3(0, 0, 0), 0.05f);
    int arrived = 0;
    for (int u = 1; u <= 40 && arrived == 0; ++u) {
        m.update(0);
        if (m.getFinishList()[0] != 0.0f) {
            arrived = u;
            EXPECT_EQ(m.getFinishList()[0], 0.2f);
            EXPECT_EQ(m.getFinishList()[1], 0.05f);
            EXPECT_EQ(m.getFinishList()[2], 0.0f);
        }
    }
    EXPECT_EQ(arrived, 33);
    m.update(0);
    EXPECT_EQ(m.getFinishList()[0], 0.0f) << "reported once";
    m.setBoostPer(1.0f, false);
    m.createBonus(clVector3(0, 0, 0), 0.2f);
    bool reported = false;
    for (int u = 1; u <= 40; ++u) {
        m.update(0);
        reported = reported || m.getFinishList()[0] != 0.0f;
        if (u == 30) {
            EXPECT_EQ(m.object(0).getState(), 4);
        }
    }
    EXPECT_FALSE(reported);
    EXPECT_FALSE(m.object(0).isUse());
}

TEST_F(EffectOrb, TheFirstDrawSetsTheStartByView)
{
    // A camera over the whole screen that projects the launch point to
    // window (20, 20).
    const int viewport[4] = {0, 0, 1280, 768};
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float proj[16] = {2.0f / 1280, 0, 0, 0, 0, 2.0f / 768, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    for (int mode : {1, 0}) {
        clBoostBonusManager::clObject o;
        o.setup(clVector3(20.0f, 20.0f, 0.0f), 0.2f, mode);
        o.setupDrawMatrix(view, proj, viewport);
        EXPECT_NEAR(o.getStart().x, mode ? 100.0f : 20.0f, 1e-3f) << mode;
        EXPECT_NEAR(o.getStart().y, mode ? 300.0f : 120.0f, 1e-3f) << mode;
        EXPECT_FLOAT_EQ(o.getScale(0), mode ? 0.9f * 0.35f : 0.9f) << mode;
    }
}

// The race draws its scene at 960 x 576 and scales it to the 1280 x 768
// screen: the flight keeps to the screen's places (where the gauge is), and
// each point lands in the scene where the scaled-up picture shows it there.
TEST_F(EffectOrb, ASmallerSceneShowsTheFlightAtTheScreensPlaces)
{
    const int viewport[4] = {0, 0, 960, 576};
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float proj[16] = {2.0f / 960, 0, 0, 0, 0, 2.0f / 576, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    clBoostBonusManager::clObject o;
    // The scene's middle is the screen's middle; the chase view raises the
    // start by 100 screen pixels, 75 of the scene's.
    o.setup(clVector3(480.0f, 288.0f, 0.0f), 0.2f, 0);
    o.setupDrawMatrix(view, proj, viewport);
    EXPECT_NEAR(o.getStart().x, 640.0f, 1e-3f);
    EXPECT_NEAR(o.getStart().y, 484.0f, 1e-3f);
    EXPECT_NEAR(o.getMatrix(0)[12], 480.0f, 1e-2f);
    EXPECT_NEAR(o.getMatrix(0)[13], 363.0f, 1e-2f);
    // Near the end of the flight the head is by the needle's tip, in the
    // scene at three quarters of its screen place: inside the picture.
    for (int u = 0; u < 32; ++u) o.update(0.5f, false);
    float tx = 0, ty = 0;
    clBoostBonusManager::clObject::target(0.5f, &tx, &ty);
    EXPECT_LT(std::hypot(o.getPos(0).x - tx, o.getPos(0).y - ty), 20.0f);
    o.setupDrawMatrix(view, proj, viewport);
    EXPECT_NEAR(o.getMatrix(0)[12], o.getPos(0).x * 0.75f, 1e-2f);
    EXPECT_NEAR(o.getMatrix(0)[13], o.getPos(0).y * 0.75f, 1e-2f);
    EXPECT_LT(o.getMatrix(0)[12], 960.0f);
}
