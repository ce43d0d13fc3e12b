/*
 * Checks which smoke and debris pools the two car particle managers fill for each ground on each
 * stage. It also covers how a computer car's emissions differ from a player's, how long mud lasts,
 * how broken pieces slow down, and the limit on the herd dust pool. Live counts are read through
 * pool(i).liveNum(), and live particles are walked with forEachLive. Each case builds its stage's
 * effects with createEffects and removes them with destroyEffects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "effect/effect_scene.h"

using namespace nsKelmorGameDef;
class EffectPools : public effecttest::EffectScene {};

namespace {

// The pools that hold live particles.
template <class M>
std::set<int> livePools(const M& m, int n)
{
    // The indices in 0 to n-1 whose pool holds at least one live particle; a set, so the order in
    // which pools fill does not matter.
    std::set<int> r;
    for (int i = 0; i < n; ++i) {
        if (m.pool(i).liveNum() > 0) r.insert(i);
    }
    return r;
}

clMatrix unit()
{
    clMatrix m;
    m.identity();
    return m;
}

}  // namespace

TEST_F(EffectPools, GroundChoosesTheSmokeAndDebrisPools)
{
    struct Case {
        const char* what;
        emStageId stage;
        tdGroundAttribute ground;
        std::set<int> smoke, debris;
    } cases[] = {
        {"soil wins over dirt", STAGE_ID_JUNGLE_MOUNTAIN, SOIL | DART1, {4}, {0, 1, 2, 3, 4, 5}},
        {"ice alone raises no smoke", STAGE_ID_ICE_SNOW, ICE1, {}, {6, 7}},
        {"soil wins over snow", STAGE_ID_ICE_SNOW, SOIL | SNOW1, {4}, {0, 1, 2, 3, 4, 5}},
        {"rock alone: smoke, no debris", STAGE_ID_GRAND_CANYON, ROCK, {6}, {}},
        {"mud on the canyon", STAGE_ID_GRAND_CANYON, MUD1, {14}, {8, 9}},
        {"mud in the factory", STAGE_ID_FACTORY, MUD1, {15}, {10, 11}},
        {"mud in the jungle throws nothing", STAGE_ID_JUNGLE_MOUNTAIN, MUD1, {}, {}},
        {"snow", STAGE_ID_ICE_SNOW, SNOW1, {7}, {6, 7}},
        {"asphalt throws nothing", STAGE_ID_FACTORY, ASPHALT1, {}, {}},
    };
    // Grounds can be combined with |, as in SOIL | DART1, to test which attribute wins.
    for (const Case& c : cases) {
        createEffects(c.stage);
        clCarSmokeManager& smoke = clCarSmokeManager::getInstance();
        clCarBrokenPieceManager& debris = clCarBrokenPieceManager::getInstance();
        clVector3 tyre(5.0f, 6.0f, 7.0f);
        const clVector3 force(0.0f, 0.0f, 30.0f);
        // Forty emissions of each kind from one tyre pose.
        for (int k = 0; k < 40; ++k) {
            smoke.createRunSmoke(&tyre, unit(), force, 0, true, c.ground);
            debris.createRunSmoke(&tyre, unit(), force, 0, true, c.ground);
        }
        EXPECT_EQ(livePools(smoke, clCarSmokeManager::POOL_NUM), c.smoke) << c.what;
        EXPECT_EQ(livePools(debris, clCarBrokenPieceManager::POOL_NUM), c.debris) << c.what;
        // Ice raises no smoke, yet the smoke manager must still record the tyre's x of 5.
        if (c.ground == ICE1) {
            EXPECT_EQ(smoke.getPos().x, 5.0f) << "ice still stores the position";
        }
        destroyEffects();
    }
}

TEST_F(EffectPools, ComputerCarsRaiseFromTheirFrontTyresOnly)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clCarSmokeManager& smoke = clCarSmokeManager::getInstance();
    clCarBrokenPieceManager& debris = clCarBrokenPieceManager::getInstance();
    clVector3 tyre(0.0f, 0.0f, 0.0f);
    const clVector3 force(0.0f, 0.0f, 0.0f);
    // Tyres 0 to 3 of a computer car, passed as false; only the front pair, 0 and 1, emit.
    for (int t = 0; t < 4; ++t) {
        smoke.createRunSmoke(&tyre, unit(), force, t, false, DART1);
        debris.createRunSmoke(&tyre, unit(), force, t, false, DART1);
    }
    // One puff from each front tyre gives 2 puffs in pool 0.
    EXPECT_EQ(smoke.pool(0).liveNum(), 2);
    int pieces = 0;
    for (int i = 0; i < clCarBrokenPieceManager::POOL_NUM; ++i) pieces += debris.pool(i).liveNum();
    // Summed over all debris pools, since the pieces may land in several.
    EXPECT_EQ(pieces, 6);
    // A computer car's puff sits 3 units to the tyre's side, scattered by up
    // to 3 in x and z. The car here is turned a quarter about y, so its side
    // (x axis) is world +z for the left tyre and -z for the right one.
    clMatrix turned = unit();
    // A quarter turn about y: the car's x axis becomes world (0, 0, 1) and its z axis becomes (-1,
    // 0, 0).
    turned.list[0] = 0.0f;
    turned.list[2] = 1.0f;
    turned.list[8] = -1.0f;
    turned.list[10] = 0.0f;
    for (int t : {0, 1}) {
        // Rebuilt for each tyre so that pool 0 holds only that tyre's puffs.
        destroyEffects();
        createEffects(STAGE_ID_GRAND_CANYON);
        clVector3 at(10.0f, 4.0f, 20.0f);
        for (int k = 0; k < 80; ++k) {
            clCarSmokeManager::getInstance().createRunSmoke(&at, turned, force, t, false, DART1);
        }
        const float side = t == 0 ? 1.0f : -1.0f;
        float sum_x = 0.0f, sum_z = 0.0f;
        int n = 0;
        clCarSmokeManager::getInstance().pool(0).forEachLive([&](const clEffectObject& o) {
            // A null target means the puff does not follow a tracked transform.
            EXPECT_EQ(o.m_pTargetTrans, nullptr) << "placed in the world";
            EXPECT_LE(std::fabs(o.m_Trans.x - 10.0f), 3.0f);
            // z must lie within 3 of 20 + 3·side: 23 for the left tyre and 17 for the right one.
            EXPECT_LE(std::fabs(o.m_Trans.z - 20.0f - 3.0f * side), 3.0f);
            // Puffs start 1 to 2 units above the tyre's y of 4.
            EXPECT_GE(o.m_Trans.y, 5.0f);
            EXPECT_LE(o.m_Trans.y, 6.0f);
            sum_x += o.m_Trans.x - 10.0f;
            sum_z += o.m_Trans.z - 20.0f;
            ++n;
        });
        ASSERT_EQ(n, 80);
        // The scatter averages out: the mean sits at the side offset.
        EXPECT_NEAR(sum_x / float(n), 0.0f, 0.75f) << "tyre " << t;
        EXPECT_NEAR(sum_z / float(n), 3.0f * side, 0.75f) << "tyre " << t;
    }
}

TEST_F(EffectPools, MudDiesOnItsDayAndPiecesSlowGeometrically)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clCarSmokeManager& smoke = clCarSmokeManager::getInstance();
    clCarBrokenPieceManager& debris = clCarBrokenPieceManager::getInstance();
    clVector3 tyre(0.0f, 0.0f, 0.0f);
    smoke.createRunSmoke(&tyre, unit(), clVector3(0.0f, 0.0f, 30.0f), 0, true, MUD1);
    debris.createRunSmoke(&tyre, unit(), clVector3(0.0f, 0.0f, 30.0f), 0, true, MUD1);
    int smoke_died = 0, mud_died = 0;
    for (int u = 1; u <= 30; ++u) {
        smoke.update();
        debris.update();
        // Records the first update after which the pool is empty.
        if (smoke_died == 0 && smoke.pool(14).liveNum() == 0) smoke_died = u;
        if (mud_died == 0 && debris.pool(8).liveNum() + debris.pool(9).liveNum() == 0) mud_died = u;
    }
    // The mud smoke pool, 14, empties in update 14; the mud debris pools, 8 and 9, empty in update
    // 21.
    EXPECT_EQ(smoke_died, 14) << "a mud puff dies during its 14th update";
    EXPECT_EQ(mud_died, 21) << "a mud splash dies during its 21st update";

    clEffectObject o;
    o.setup();
    o.m_fAlpha = 1.0f;
    o.m_TransVec.init(10.0f, -4.0f, 2.0f);
    // A single piece driven by UpdateBrokenPiece alone, with x velocity 10.
    o.m_pUpdateProc = UpdateBrokenPiece;
    float expect = 10.0f;
    for (int n = 1; n <= 6; ++n) {
        o.update();
        // Each update scales the velocity by 0.9 twice: 10, then 8.1, then 6.561, and so on.
        expect *= 0.9f * 0.9f;
        EXPECT_EQ(o.m_TransVec.x, expect) << n;
    }
}

TEST_F(EffectPools, HerdDustTakesWhatThePoolHasAndIgnoresTheNoSmokeFlag)
{
    createEffects(STAGE_ID_ICE_SNOW);
    clCarSmokeManager& smoke = clCarSmokeManager::getInstance();
    // The no-smoke flag blocks run smoke, as the empty pool 0 at the end shows, but not herd dust.
    smoke.setNoSmokeFlg(true);
    clVector3 p(1.0f, 2.0f, 3.0f);
    // Each herd call adds 2 particles: 199 calls give 398.
    for (int k = 0; k < 199; ++k) smoke.createCaribouSmoke(&p);
    EXPECT_EQ(smoke.pool(13).liveNum(), 398);
    // The first extra call fills the pool to 400; the second finds it full and adds nothing.
    smoke.createCaribouSmoke(&p);
    smoke.createCaribouSmoke(&p);
    EXPECT_EQ(smoke.pool(13).liveNum(), 400);
    smoke.createRunSmoke(&p, unit(), clVector3(0, 0, 30), 0, true, DART1);
    EXPECT_EQ(smoke.pool(0).liveNum(), 0);
}
