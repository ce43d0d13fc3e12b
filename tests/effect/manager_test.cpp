#include <gtest/gtest.h>

#include "effect/effect_scene.h"
#include "kelmor/effect/boost_bonus_manager.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/effect/car_light.h"
#include "kelmor/effect/effect_water_impl.h"
#include "kelmor/effect/fgl_effector.h"

using namespace nsKelmorGameDef;
using namespace nsFglEffName;

namespace {

class EffectManager : public effecttest::EffectScene {
protected:
    void TearDown() override
    {
        clEffectManager::destroy();
        EffectScene::TearDown();
    }
};

}  // namespace

TEST_F(EffectManager, TwentyOneCarSlotsAndHandlesChecked)
{
    clGameIo::getInstance().setStageId(STAGE_ID_JUNGLE_MOUNTAIN);
    clCarEffModelList::create();
    clCarSmokeManager::create();  // made before: kept
    const clCarSmokeManager* smoke = &clCarSmokeManager::getInstance();
    clEffectManager::create(false);
    clEffectManager& m = clEffectManager::getInstance();
    EXPECT_EQ(&clCarSmokeManager::getInstance(), smoke);
    EXPECT_TRUE(clBoostBonusManager::isLive());
    EXPECT_TRUE(clCarBrokenPieceManager::isLive());
    clDrawObject* body = car();
    std::vector<clCarEffectorHandle> h;
    for (int i = 0; i < 21; ++i) h.push_back(m.createCarEffector(body, CAR_ID_Q1_OC1, false, PLAYER_ID_NO));
    EXPECT_EQ(h[20].getHandle(), 20);
    clCarEffectorHandle extra = m.createCarEffector(body, CAR_ID_Q1_OC1, false, PLAYER_ID_NO);
    EXPECT_EQ(extra.getHandle(), -1);
    EXPECT_EQ(extra.getCarEffector(), nullptr);
    extra.setColor(1, 1, 1, 0);  // a null effector takes calls and does nothing
    m.deleteCarEffector(extra);
    m.deleteCarEffector(h[3]);
    EXPECT_FALSE(m.checkCarEffectorHandle(3));
    m.deleteCarEffector(h[3]);  // already freed: nothing
    EXPECT_EQ(m.createCarEffector(body, CAR_ID_Q1_A, true, PLAYER_ID_1).getHandle(), 3);
    EXPECT_TRUE(m.checkCarEffectorHandle(3));
    // The old handle of that slot names another effector now: refused.
    m.deleteCarEffector(h[3]);
    EXPECT_TRUE(m.checkCarEffectorHandle(3));
    clEffectManager::destroy();
    EXPECT_FALSE(clCarSmokeManager::isLive());
    EXPECT_FALSE(clCarEffModelList::isLive());
    EXPECT_FALSE(clBoostBonusManager::isLive());
}

TEST_F(EffectManager, BreakEffectCapsViewsAndStaleHandles)
{
    clEffectManager::create(false);
    clEffectManager& m = clEffectManager::getInstance();
    const NNS_VECTOR at = {0, 0, 0};
    const clVector3 f(0, 0, 0);
    struct Case {
        _emFglEffType type;
        int cap;
    } cases[] = {{FGLEFF_TYPE_SMOKE, 24}, {FGLEFF_TYPE_EXPLOSION, 16}, {FGLEFF_TYPE_FIRE, 16},
                 {FGLEFF_TYPE_SNOW, 8},   {FGLEFF_TYPE_ICE, 4},        {FGLEFF_TYPE_GLASS, 0}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.cap; ++i) EXPECT_GE(m.createFglEffector(c.type, at, f, false), 0) << c.type;
        EXPECT_EQ(m.createFglEffector(c.type, at, f, false), -1) << c.type;
        for (int i = 0; i < 200; ++i) m.update(0);  // every effect has burnt out by then
    }
    const int first = m.createFglEffector(FGLEFF_TYPE_FIRE, at, f, true);
    EXPECT_EQ(m.getFglEffector(first).getViewMode(), 1) << "the player's break in the chase view";
    EXPECT_EQ(m.getFglEffector(m.createFglEffector(FGLEFF_TYPE_FIRE, at, f, false)).getViewMode(), 0);
    for (int i = 0; i < 200; ++i) m.update(2);
    EXPECT_FALSE(m.checkFglEffectorHandle(first));
    const int next = m.createFglEffector(FGLEFF_TYPE_FIRE, at, f, true);
    EXPECT_EQ(next % clEffectManager::FGL_EFFECTOR_NUM, first % clEffectManager::FGL_EFFECTOR_NUM) << "same slot";
    EXPECT_EQ(m.getFglEffector(next).getViewMode(), 2) << "in the driver's view";
    EXPECT_FALSE(m.checkFglEffectorHandle(first)) << "the old handle does not reach the new effect";
    EXPECT_TRUE(m.checkFglEffectorHandle(next));
    EXPECT_FALSE(m.checkFglEffectorHandle(-1));
}

TEST_F(EffectManager, UpdateStepsCarsThenWaterOrbsAndHerd)
{
    // The ice stage has water and the herd.
    clGameIo::getInstance().setStageId(STAGE_ID_ICE_SNOW);
    clEffectManager::create(false);
    clEffectManager& m = clEffectManager::getInstance();
    m.createAnimalEffector(STAGE_ID_ICE_SNOW, herdModel());
    clCarEffectorHandle h = m.createCarEffector(car(), CAR_ID_Q1_A, true, PLAYER_ID_1);
    clBoostBonusManager& orbs = clBoostBonusManager::getInstance();
    orbs.createBonus(clVector3(0, 0, 0), 0.1f);
    const clVector3 orb_at = orbs.object(0).getPos(0);
    clEffectWater& water = clEffectWater::getInstance();
    const NNS_VECTORFAST at = {0.0f, 0.0f, 0.0f, 0.0f}, up = {0.0f, 1.0f, 0.0f, 0.0f};
    water.impl().setDroplet(at, up, at, 10.0f, 1.0f, 0.2f);
    ASSERT_EQ(water.liveNum(0), 1);
    const float droplet_time = water.impl().eff_use[0].front()->droplet.time;
    clMatrix p;
    p.identity();
    h.setMatrix(p);
    h.setCameraLength2(10.0f);
    h.setCameraVecDot(-1.0f);
    m.update(1);
    EXPECT_EQ(m.getCameraMode(), 1);
    EXPECT_TRUE(h.getCarEffector()->getLight().isInit()) << "the car effector stepped";
    ASSERT_EQ(water.liveNum(0), 1);
    EXPECT_GT(water.impl().eff_use[0].front()->droplet.time, droplet_time) << "the water stepped";
    ASSERT_TRUE(orbs.object(0).isUse());
    const clVector3 orb_now = orbs.object(0).getPos(0);
    EXPECT_TRUE(orb_now.x != orb_at.x || orb_now.y != orb_at.y || orb_now.z != orb_at.z) << "the orb moved";
    EXPECT_EQ(clCarSmokeManager::getInstance().pool(13).liveNum(), 44) << "the herd raised its dust";
    m.draw(clEffectManager::emTypeId(0));
    m.break_light_draw();
    m.draw(clEffectManager::TYPE_ID_NOT_BONUS);
    m.draw(clEffectManager::TYPE_ID_ALL);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    m.deleteCarEffector(h);
}
