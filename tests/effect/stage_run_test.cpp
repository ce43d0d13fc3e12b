/*
 * The test drives one lap of each stage with a player truck and the harness's computer trucks.
 * Every step, it feeds each truck's car effector, then updates the effect manager, the
 * broken-piece manager and the smoke manager in that order. It records which smoke and debris
 * pools ever had live entries and the highest water effect count. It then checks those pools
 * against the stage's ground. At the end, the effectors are deleted before one more update and
 * draw.
 */
#include <gtest/gtest.h>

#include <set>

#include "effect/effect_scene.h"
#include "kelmor/effect/effect_manager.h"
#include "support/drive_harness.h"

using namespace nsKelmorGameDef;

namespace {

// A lap of each stage: the player truck behind the centre-line driver and
// nineteen computer trucks, each with a real effector fed as the car
// actors feed it, the pools stepped in the race frame's order.
class EffectStageRun : public effecttest::EffectScene, public ::testing::WithParamInterface<int> {
protected:
    // The test body creates the effect manager, so it is destroyed here before the base scene
    // tears down.
    void TearDown() override
    {
        clEffectManager::destroy();
        EffectScene::TearDown();
    }
};

template <class T>
void feed(clCarEffectorHandle& h, const T& car)
{
    // Hands the effector the car's status, draw posture and force, plus a fixed camera distance
    // squared of 100 and a view dot of -1.
    h.setupStatus(car);
    h.setMatrix(car.m_draw_posture);
    h.setForce(car.m_force);
    h.setCameraLength2(100.0f);
    h.setCameraVecDot(-1.0f);
}

}  // namespace

TEST_P(EffectStageRun, ALapFillsOnlyThePoolsOfTheStagesGround)
{
    const emStageId stage = emStageId(GetParam());
    clGameIo::getInstance().setStageId(stage);
    clEffectManager::create(false);
    clEffectManager& m = clEffectManager::getInstance();
    // The harness drives this stage with 19 computer trucks behind the centre-line driver.
    driveharness::DriveHarness drive(GetParam(), 19);
    // Every effector shares this one draw object.
    clDrawObject* body = car();
    std::vector<clCarEffectorHandle> fx;
    fx.push_back(m.createCarEffector(body, CAR_ID_Q1_A, true, PLAYER_ID_1));
    for (int i = 0; i < drive.enemies(); ++i) {
        // Computer trucks take car ids counting up from CAR_ID_Q1_OC1 and player ids counting up
        // from 4.
        fx.push_back(m.createCarEffector(body, emCarId(CAR_ID_Q1_OC1 + i), false, emPlayerId(4 + i)));
    }
    std::set<int> smoke_pools, debris_pools;
    int water_seen = 0;
    // The loop is capped at 60 × 150 = 9000 steps so that a lap that never ends stops the loop.
    const int limit = 60 * 150;
    // The lap is finished once lap_step becomes non-negative.
    while (drive.report().lap_step < 0 && drive.report().steps < limit) {
        drive.drive(1);
        feed(fx[0], drive.player());
        for (int i = 0; i < drive.enemies(); ++i) feed(fx[size_t(i) + 1], drive.enemy(i));
        m.update(0);
        clCarBrokenPieceManager::getInstance().update();
        clCarSmokeManager::getInstance().update();
        for (int p = 0; p < clCarSmokeManager::POOL_NUM; ++p) {
            if (clCarSmokeManager::getInstance().pool(p).liveNum() > 0) smoke_pools.insert(p);
        }
        for (int p = 0; p < clCarBrokenPieceManager::POOL_NUM; ++p) {
            if (clCarBrokenPieceManager::getInstance().pool(p).liveNum() > 0) debris_pools.insert(p);
        }
        water_seen = std::max(water_seen, clEffectWater::getInstance().liveNum());
    }
    // If the cap is reached before the lap completes, this check fails.
    EXPECT_GE(drive.report().lap_step, 0);
    EXPECT_EQ(drive.report().nan_hits, 0);
    const bool canyon = stage == STAGE_ID_GRAND_CANYON, factory = stage == STAGE_ID_FACTORY;
    EXPECT_FALSE(smoke_pools.empty());
    EXPECT_EQ(smoke_pools.count(9), 0u) << "ice raises no smoke";
    EXPECT_TRUE(canyon || smoke_pools.count(14) == 0) << "canyon mud only on the canyon";
    EXPECT_TRUE(factory || smoke_pools.count(15) == 0) << "factory mud only there";
    if (canyon || factory) {
        EXPECT_EQ(smoke_pools.count(canyon ? 14 : 15), 1u) << "the stage's mud patch is crossed";
    }
    for (int p : {8, 9}) EXPECT_TRUE(canyon || debris_pools.count(p) == 0) << "canyon mud only on the canyon";
    for (int p : {10, 11}) EXPECT_TRUE(factory || debris_pools.count(p) == 0) << "factory mud only there";
    if (stage == STAGE_ID_ICE_SNOW) {
        EXPECT_EQ(smoke_pools.count(7), 1u) << "snow spray";
        EXPECT_TRUE(debris_pools.count(6) + debris_pools.count(7) > 0) << "snow and ice clods";
    }
    if (stage == STAGE_ID_JUNGLE_MOUNTAIN) {
        EXPECT_GT(water_seen, 0) << "the river splashes";
    }
    if (canyon) {
        EXPECT_EQ(water_seen, 0);
    }
    // Effectors going while their puffs still ride their tyres.
    for (clCarEffectorHandle& h : fx) m.deleteCarEffector(h);
    clCarBrokenPieceManager::getInstance().update();
    clCarSmokeManager::getInstance().update();
    clCarSmokeManager::getInstance().draw();
    clCarBrokenPieceManager::getInstance().draw();
    m.draw(clEffectManager::TYPE_ID_ALL);
}

// One case runs for each stage index, and each case is named after its stage.
INSTANTIATE_TEST_SUITE_P(Stages, EffectStageRun, ::testing::Range(0, driveharness::STAGE_COUNT),
                         [](const ::testing::TestParamInfo<int>& i) { return driveharness::stageName(i.param); });
