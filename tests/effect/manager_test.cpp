/*
 * Tests of the effect manager singleton: car effector slots and the handles that name them, the
 * per-type cap and view mode of break effects, and one update that steps car effectors, water,
 * boost orbs and herd dust. Each test builds the manager with create(false) on the scene the
 * fixture provides. Handles are checked for stale use after a delete, after their slot is given to
 * another effector, and after the manager is destroyed and built again. The manager is torn down
 * before the scene so that no manager outlives a test.
 */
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
        // The first test destroys the manager itself, so this call must also cope when no manager
        // is live.
        clEffectManager::destroy();
        EffectScene::TearDown();
    }
};

}  // namespace

TEST_F(EffectManager, TwentyOneCarSlotsAndHandlesChecked)
{
    clGameIo::getInstance().setStageId(STAGE_ID_JUNGLE_MOUNTAIN);
    // The model list and the smoke manager exist before the manager does; the checks below show
    // that create keeps that smoke manager instead of replacing it, and that destroy still takes
    // both down.
    clCarEffModelList::create();
    clCarSmokeManager::create();  // made before: kept
    const clCarSmokeManager* smoke = &clCarSmokeManager::getInstance();
    clEffectManager::create(false);
    clEffectManager& m = clEffectManager::getInstance();
    EXPECT_EQ(&clCarSmokeManager::getInstance(), smoke);
    // Creating the manager also brings up the boost bonus and broken piece managers.
    EXPECT_TRUE(clBoostBonusManager::isLive());
    EXPECT_TRUE(clCarBrokenPieceManager::isLive());
    clDrawObject* body = car();
    std::vector<clCarEffectorHandle> h;
    // Slots run 0 to 20, so the 21st handle names slot 20.
    for (int i = 0; i < 21; ++i) h.push_back(m.createCarEffector(body, CAR_ID_Q1_OC1, false, PLAYER_ID_NO));
    EXPECT_EQ(h[20].getHandle(), 20);
    // A 22nd request finds every slot taken and gets handle -1 with no effector.
    clCarEffectorHandle extra = m.createCarEffector(body, CAR_ID_Q1_OC1, false, PLAYER_ID_NO);
    EXPECT_EQ(extra.getHandle(), -1);
    EXPECT_EQ(extra.getCarEffector(), nullptr);
    extra.setColor(1, 1, 1, 0);  // a null effector takes calls and does nothing
    // Deleting a handle that names no slot must do nothing.
    m.deleteCarEffector(extra);
    // The copy is taken before the delete, so it still carries slot 3's old identity after h[3] is
    // deleted.
    clCarEffectorHandle kept = h[3];
    m.deleteCarEffector(h[3]);
    EXPECT_FALSE(m.checkCarEffectorHandle(3));
    m.deleteCarEffector(kept);  // already freed: nothing
    // Slot 3 is the only free one, so the new effector must land there.
    EXPECT_EQ(m.createCarEffector(body, CAR_ID_Q1_A, true, PLAYER_ID_1).getHandle(), 3);
    EXPECT_TRUE(m.checkCarEffectorHandle(3));
    // The old handle of that slot names another effector now: refused.
    m.deleteCarEffector(kept);
    EXPECT_TRUE(m.checkCarEffectorHandle(3));
    // Destroyed here rather than only in TearDown, so the checks below can see what destroy takes
    // down.
    clEffectManager::destroy();
    EXPECT_FALSE(clCarSmokeManager::isLive());
    EXPECT_FALSE(clCarEffModelList::isLive());
    EXPECT_FALSE(clBoostBonusManager::isLive());
}

namespace {

// Every call a car actor makes through its handle, each with a value no new
// effector holds.
void driveEveryCall(clCarEffectorHandle& h)
{
    // A local status type handed to setupStatus; its ground ids and skid flag differ from a new
    // effector's.
    struct TyreState {
        tdGroundAttribute m_left_grdid = 3, m_right_grdid = 3;
        bool m_grd[4] = {false, false, false, false};
        bool getSkidFlag() const { return true; }
    } status;
    clMatrix at;
    at.identity();
    // A translation of 50 in x; expectUntouched checks that list[12] of a new effector is still 0.
    at.setTrans(50.0f, 0.0f, 0.0f);
    clVector3 pos(1.0f, 2.0f, 3.0f), force(0.0f, 0.0f, 40.0f);
    h.setupStatus(status);
    h.endBoost();
    // A boost count of 7 here, against the 0 that expectUntouched expects and the 3 the live
    // handle sets later.
    h.startBoost(7);
    h.setBrake(true);
    h.setMatrix(at);
    h.setForce(force);
    // 5 and -0.5 differ from the defaults 1e30 and 1 that expectUntouched checks.
    h.setCameraLength2(5.0f);
    h.setCameraVecDot(-0.5f);
    h.CreateSpark(clOBB::OBB_ID_L);
    h.CreateObjectSpark(&pos, &force);
    h.setColor(0.5f, 0.5f, 0.5f, 0.0f);
    // A handle that reaches no effector reports a flame scale of 0.
    EXPECT_EQ(h.getBoostFlameScale(), 0.0f);
}

// A new effector that no stale handle has touched.
void expectUntouched(clCarEffector& e)
{
    // Each default checked here is one that driveEveryCall would change if a stale handle reached
    // this effector.
    EXPECT_EQ(e.getBoostCount(), 0);
    EXPECT_FALSE(e.getLight().isBrake());
    EXPECT_EQ(e.getMatrix().list[12], 0.0f);
    EXPECT_EQ(e.getCameraLength2(), 1.0e30f);
    EXPECT_EQ(e.getCameraVecDot(), 1.0f);
    EXPECT_EQ(e.getGenerationCount(clOBB::OBB_ID_L), 0);
    EXPECT_EQ(e.getObjectGenerationCount(0), 0);
}

}  // namespace

// Under ASan a call that reached a freed effector fails the run.
TEST_F(EffectManager, HandlesAfterDeleteOrFromAnEarlierManagerReachNothing)
{
    clEffectManager::create(false);
    clCarEffectorHandle deleted = clEffectManager::getInstance().createCarEffector(car(), CAR_ID_Q1_A, true, PLAYER_ID_1);
    // This copy never passes through deleteCarEffector, yet it too must resolve to null.
    clCarEffectorHandle kept = deleted;
    clEffectManager::getInstance().deleteCarEffector(deleted);
    EXPECT_EQ(deleted.getHandle(), -1) << "deleting clears the handle";
    EXPECT_EQ(deleted.getCarEffector(), nullptr);
    EXPECT_EQ(kept.getCarEffector(), nullptr) << "a copy kept of it";
    driveEveryCall(deleted);
    driveEveryCall(kept);

    // A car of the last race still holding its handle when the next race's
    // manager gives the same slot to another car.
    clCarEffectorHandle earlier = clEffectManager::getInstance().createCarEffector(car(), CAR_ID_Q1_A, true, PLAYER_ID_1);
    // Slot 0 is free again after the delete; the later checks rely on the new manager giving out
    // this same slot.
    ASSERT_EQ(earlier.getHandle(), 0);
    clEffectManager::destroy();
    // With the manager destroyed, the handle resolves to null and every call made through it must
    // reach nothing.
    EXPECT_EQ(earlier.getCarEffector(), nullptr);
    driveEveryCall(earlier);  // no manager
    clEffectManager::create(false);
    clEffectManager& m = clEffectManager::getInstance();
    clCarEffectorHandle live = m.createCarEffector(car(), CAR_ID_Q1_B, false, PLAYER_ID_NO);
    // Both handles now carry slot 0, so only something beyond the slot number can tell them apart.
    ASSERT_EQ(live.getHandle(), 0) << "the same slot";
    EXPECT_EQ(earlier.getCarEffector(), nullptr);
    driveEveryCall(earlier);
    // Deleting through the stale handle must not free the other car's effector.
    m.deleteCarEffector(earlier);
    ASSERT_TRUE(m.checkCarEffectorHandle(0)) << "the other car's effector lives on";
    ASSERT_EQ(live.getCarEffector(), &m.getCarEffector(0));
    // None of the stale calls made just before reached the new effector.
    expectUntouched(*live.getCarEffector());
    // The live handle still reaches it.
    live.startBoost(3);
    EXPECT_EQ(m.getCarEffector(0).getBoostCount(), 3);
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
    // The last argument marks the player's break; after update(0) its view mode is 1, while a
    // break without that flag gets 0.
    const int first = m.createFglEffector(FGLEFF_TYPE_FIRE, at, f, true);
    EXPECT_EQ(m.getFglEffector(first).getViewMode(), 1) << "the player's break in the chase view";
    EXPECT_EQ(m.getFglEffector(m.createFglEffector(FGLEFF_TYPE_FIRE, at, f, false)).getViewMode(), 0);
    // Stepped with camera mode 2 until the first fire has burnt out and its slot is free.
    for (int i = 0; i < 200; ++i) m.update(2);
    EXPECT_FALSE(m.checkFglEffectorHandle(first));
    const int next = m.createFglEffector(FGLEFF_TYPE_FIRE, at, f, true);
    // The new handle shares the old one's slot modulo FGL_EFFECTOR_NUM but is a different number,
    // so the old handle stays invalid.
    EXPECT_EQ(next % clEffectManager::FGL_EFFECTOR_NUM, first % clEffectManager::FGL_EFFECTOR_NUM) << "same slot";
    // After update(2), a player's break gets view mode 2.
    EXPECT_EQ(m.getFglEffector(next).getViewMode(), 2) << "in the driver's view";
    EXPECT_FALSE(m.checkFglEffectorHandle(first)) << "the old handle does not reach the new effect";
    EXPECT_TRUE(m.checkFglEffectorHandle(next));
    // -1, which is returned when a type is full, is never a valid handle.
    EXPECT_FALSE(m.checkFglEffectorHandle(-1));
}

TEST_F(EffectManager, UpdateStepsCarsThenWaterOrbsAndHerd)
{
    // The ice stage has water and the herd.
    clGameIo::getInstance().setStageId(STAGE_ID_ICE_SNOW);
    clEffectManager::create(false);
    clEffectManager& m = clEffectManager::getInstance();
    // Herd dust is only added on the ice stage.
    m.createAnimalEffector(STAGE_ID_ICE_SNOW, herdModel());
    clCarEffectorHandle h = m.createCarEffector(car(), CAR_ID_Q1_A, true, PLAYER_ID_1);
    clBoostBonusManager& orbs = clBoostBonusManager::getInstance();
    // One orb is made and its first position is saved, so that the update can be seen to move it.
    orbs.createBonus(clVector3(0, 0, 0), 0.1f);
    const clVector3 orb_at = orbs.object(0).getPos(0);
    clEffectWater& water = clEffectWater::getInstance();
    const NNS_VECTORFAST at = {0.0f, 0.0f, 0.0f, 0.0f}, up = {0.0f, 1.0f, 0.0f, 0.0f};
    // One droplet is made and its time is recorded, to show that the water is stepped.
    water.impl().setDroplet(at, up, at, 10.0f, 1.0f, 0.2f);
    ASSERT_EQ(water.liveNum(0), 1);
    const float droplet_time = water.impl().eff_use[0].front()->droplet.time;
    clMatrix p;
    p.identity();
    // The car's pose and camera values are set before the single update that is checked.
    h.setMatrix(p);
    h.setCameraLength2(10.0f);
    h.setCameraVecDot(-1.0f);
    m.update(1);
    // The manager keeps the camera mode that was passed to update.
    EXPECT_EQ(m.getCameraMode(), 1);
    EXPECT_TRUE(h.getCarEffector()->getLight().isInit()) << "the car effector stepped";
    ASSERT_EQ(water.liveNum(0), 1);
    EXPECT_GT(water.impl().eff_use[0].front()->droplet.time, droplet_time) << "the water stepped";
    ASSERT_TRUE(orbs.object(0).isUse());
    const clVector3 orb_now = orbs.object(0).getPos(0);
    EXPECT_TRUE(orb_now.x != orb_at.x || orb_now.y != orb_at.y || orb_now.z != orb_at.z) << "the orb moved";
    // After one update, the herd has filled pool 13 with 44 dust particles.
    EXPECT_EQ(clCarSmokeManager::getInstance().pool(13).liveNum(), 44) << "the herd raised its dust";
    // Every draw entry point is called in turn; only the absence of a GL error is checked.
    m.draw(clEffectManager::emTypeId(0));
    m.break_light_draw();
    m.draw(clEffectManager::TYPE_ID_NOT_BONUS);
    m.draw(clEffectManager::TYPE_ID_ALL);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Freed before TearDown destroys the manager.
    m.deleteCarEffector(h);
}
