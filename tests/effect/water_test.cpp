/*
 * The tests check that the water effect is only active on stages with water and that it hands
 * player cars fixed handles. They check that the river and water-collision tables pass their own
 * inside and under tests. They also check how a car's posture over the river produces splashes,
 * droplets and bow waves, and that the effect store has a cap. The fixture works out a point at
 * the mean of a river quad's corners and sets a handle's posture to a pure translation. Each water
 * update compares the new posture with the previous one, so the order in which place and update
 * are called matters.
 */
#include <gtest/gtest.h>

#include "effect/effect_scene.h"
#include "kelmor/coll/water_def.h"
#include "kelmor/effect/effect_water_impl.h"

using namespace nsKelmorGameDef;

namespace {

class EffectWater : public effecttest::EffectScene {
protected:
    // A point in the middle of the jungle's first river quad, and its
    // surface height there.
    static NNS_VECTORFAST riverMiddle()
    {
        // Uses the quad at index JUN_RIVER_SIZE / 2.
        const stWaterPlane& r = JUN_RIVER_LIST[JUN_RIVER_SIZE / 2];
        NNS_VECTORFAST m = {0, 0, 0, 0};
        // Each of r.p's points is weighted by a quarter, which gives their mean when there are
        // four of them.
        for (const NNS_VECTORFAST& p : r.p) {
            m.x += p.x * 0.25f;
            m.y += p.y * 0.25f;
            m.z += p.z * 0.25f;
        }
        return m;
    }
    static void place(int h, float x, float y, float z)
    {
        // Identity rotation, with x, y and z at elements 12 to 14 as the translation.
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        clEffectWater::getInstance().setPostureMatrix(h, m);
    }
};

}  // namespace

TEST_F(EffectWater, InactiveOnTheCanyonAndForComputerCarsNothingToHand)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    EXPECT_FALSE(clEffectWater::getInstance().isActive());
    // On the canyon, the water effect is inactive and the player car gets handle -1.
    EXPECT_EQ(clEffectWater::getInstance().getHandle(CAR_ID_Q1_A), -1);
    destroyEffects();
    for (emStageId st : {STAGE_ID_JUNGLE_MOUNTAIN, STAGE_ID_ICE_SNOW, STAGE_ID_FACTORY}) {
        createEffects(st);
        EXPECT_TRUE(clEffectWater::getInstance().isActive()) << st;
        // On the water stages, Q1_A and Q2_A get handles 0 and 1.
        EXPECT_EQ(clEffectWater::getInstance().getHandle(CAR_ID_Q1_A), 0);
        EXPECT_EQ(clEffectWater::getInstance().getHandle(CAR_ID_Q2_A), 1);
        destroyEffects();
    }
}

TEST_F(EffectWater, TheRiversHoldTheWheelsAndMidStreamCornersUnderTheirSurface)
{
    // A truck's origin rides about 5 units above the road and the water's
    // wheel points 3 below it, so 14 units of water cover both.
    for (const auto& t : {std::make_pair(JUN_RIVER_LIST, JUN_RIVER_SIZE), std::make_pair(VAL_RIVER_LIST, VAL_RIVER_SIZE)}) {
        ASSERT_GT(t.second, 0);
        for (int i = 0; i < t.second; ++i) {
            const stWaterPlane& r = t.first[i];
            NNS_VECTORFAST m = {0, 0, 0, 0};
            for (const NNS_VECTORFAST& p : r.p) {
                m.x += p.x * 0.25f;
                m.z += p.z * 0.25f;
                // Each of the four terms subtracts 3.5, so m ends up 14 below the quad's mean
                // height.
                m.y += p.y * 0.25f - 14.0f * 0.25f;
            }
            ASSERT_TRUE(r.isInside(m)) << "wound for its inside test, quad " << i;
            // A corner 6 above m is still 8 below that mean, so it must count as under the
            // surface.
            NNS_VECTORFAST corner = {m.x, m.y + 6.0f, m.z, 0};
            float d;
            EXPECT_TRUE(r.isUnder(corner, &d)) << i;
        }
    }
    for (int i = 0; i < HIL_WATER_COLL_SIZE; ++i) {
        // Each collision triangle's point c must lie inside that triangle.
        ASSERT_TRUE(HIL_WATER_COLL_LIST[i].isInside(HIL_WATER_COLL_LIST[i].c)) << "triangle " << i;
    }
    ASSERT_GT(HIL_WATER_SIZE, 0);
    ASSERT_GT(JUN_WATER_SIZE, 0);
}

TEST_F(EffectWater, StandingStillNothingDroppingInSplashesBelowTheWetPoints)
{
    createEffects(STAGE_ID_JUNGLE_MOUNTAIN);
    clEffectWater& w = clEffectWater::getInstance();
    const int h = w.getHandle(CAR_ID_Q1_A);
    const NNS_VECTORFAST m = riverMiddle();
    // The first posture is also the previous one: no motion from the origin.
    place(h, m.x, m.y - 5.0f, m.z);
    // Two updates at the same spot give no motion between postures, so nothing spawns.
    w.update(0);
    w.update(0);
    EXPECT_EQ(w.liveNum(), 0);
    // Lowering the origin from 5 to 7 below the surface point makes the wheel points wet.
    place(h, m.x, m.y - 7.0f, m.z);
    w.update(0);
    EXPECT_EQ(w.liveNum(1), 8) << "four wet corners and four midpoints";
    EXPECT_EQ(w.liveNum(0), 8);
    for (const stEffect* e : w.impl().eff_use[1]) {
        // Each splash sits within 0.5 of 3 below the surface point.
        EXPECT_NEAR(e->splash.pos_y, m.y - 3.0f, 0.5f) << "3 below the surface point";
    }
}

TEST_F(EffectWater, DropletsAndBowWavesAlternateAndTheStoreHoldsTwoHundred)
{
    createEffects(STAGE_ID_JUNGLE_MOUNTAIN);
    clEffectWater& w = clEffectWater::getInstance();
    const int h = w.getHandle(CAR_ID_Q1_A);
    const NNS_VECTORFAST m = riverMiddle();
    const stWaterPlane& r = JUN_RIVER_LIST[JUN_RIVER_SIZE / 2];
    // Along the river quad's first edge, 6 units a frame.
    float dx = r.p[1].x - r.p[0].x, dz = r.p[1].z - r.p[0].z;
    const float l = std::sqrt(dx * dx + dz * dz);
    dx *= 6.0f / l;
    dz *= 6.0f / l;
    // The car starts two steps back, so the four steps carry it across the middle.
    float x = m.x - 2.0f * dx, z = m.z - 2.0f * dz;
    place(h, x, m.y - 5.0f, z);
    w.update(0);
    int drops = w.liveNum(0), waves = w.liveNum(3);
    std::vector<char> kinds;
    for (int f = 0; f < 4; ++f) {
        x += dx;
        z += dz;
        place(h, x, m.y - 5.0f, z);
        w.update(0);
        const bool more_drops = w.liveNum(0) > drops, more_waves = w.liveNum(3) > waves;
        // A frame is marked 'd' when only the kind-0 count rose, 'w' when only the kind-3 count
        // rose, and '?' otherwise.
        kinds.push_back(more_drops && !more_waves ? 'd' : (more_waves && !more_drops ? 'w' : '?'));
        drops = w.liveNum(0);
        waves = w.liveNum(3);
    }
    EXPECT_EQ(std::string(kinds.begin(), kinds.end()), "dwdw");
    // Splashes are added until 200 effects are live, with at most 200 tries.
    for (int f = 0; f < 200 && w.liveNum() < 200; ++f) {
        w.impl().setSplash(m, m, m, 1.0f);
    }
    EXPECT_EQ(w.liveNum(), 200);
    // A droplet added to a full store is dropped, so the live count stays at 200.
    w.impl().setDroplet(m, m, m, 1.0f, 1.0f, 0.2f);
    EXPECT_EQ(w.liveNum(), 200);
}
