/*
 * Checks clFglEffector, which builds one kind of object effect (explosion, smoke, snow, ice or
 * fire) from a position, a blow vector and a view number, and clFglEffModelList, which holds the
 * models and billboards these effects use. The fixture starts with no ground, lays a flat SOIL
 * grid when a test needs one, and in TearDown clears the ground and destroys the effect manager
 * and the model list before the base scene. model picks the particle that carries the effect's
 * model, so one set of checks covers each kind. Views 0 and 1 are compared with view 2, view 3
 * raises no particle, and the last test draws into the scene and reads pixel colours.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "carcore/grdcoll.h"
#include "datawriter/course_grid.h"
#include "datawriter/fgl_effect_models.h"
#include "effect/effect_scene.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/effect/fgl_eff_explosion.h"
#include "kelmor/effect/fgl_eff_fire.h"
#include "kelmor/effect/fgl_eff_ice.h"
#include "kelmor/effect/fgl_eff_smoke.h"
#include "kelmor/effect/fgl_eff_snow.h"
#include "kelmor/effect/fgl_effector.h"
#include "kernel/draw_object.h"
#include "kernel/draw_primitive.h"
#include "kernel/graphics.h"
#include "nn/nnmath.h"

using namespace nsFglEffName;

namespace {

// The effect models of the demo tree in the test's folder, no ground unless
// a test lays one, and rand seeded.
class FglEffect : public effecttest::EffectScene {
protected:
    void SetUp() override
    {
        EffectScene::SetUp();
        // No ground by default, so a throw is lifted only when a test lays one.
        clGroundColl::setGround(nullptr, nullptr);
    }
    void TearDown() override
    {
        // The ground is cleared before the fixture's m_ground is destroyed, so the collider is not
        // left pointing at a freed grid.
        clGroundColl::setGround(nullptr, nullptr);
        clEffectManager::destroy();
        // Also destroyed on its own, for tests that create the list without a manager.
        clFglEffModelList::destroy();
        EffectScene::TearDown();
    }

    // A flat ground at height hy under the origin.
    void layGround(float hy)
    {
        // Two triangles that cover x and z from -500 to 500.
        const float e = 500.0f;
        std::vector<coursegrid::Triangle> mesh = {
            {{{-e, hy, -e}, {e, hy, e}, {e, hy, -e}}, SOIL},
            {{{-e, hy, -e}, {-e, hy, e}, {e, hy, e}}, SOIL},
        };
        m_ground = coursegrid::buildGroundGrid(mesh);
        // The grid must outlive this setting, so it is kept in m_ground.
        clGroundColl::setGround(m_ground->header(), nullptr);
    }

    // The one particle that carries the effect's model (explosion or puff).
    static const clEffectObject& model(const clFglEffector& he)
    {
        // The order is explosion, smoke, snow, and then ice with no null check, so a fire or glass
        // effector must not be passed here.
        if (he.getExplosion() != nullptr) return he.getExplosion()->getExplosion();
        if (he.getSmoke() != nullptr) return he.getSmoke()->getObject();
        if (he.getSnow() != nullptr) return he.getSnow()->getObject();
        return he.getIce()->getObject();
    }

    std::unique_ptr<coursegrid::GroundGrid> m_ground;
};

// The effect position used by most tests.
const NNS_VECTOR kAt = {10.0f, 5.0f, -20.0f};

void expectVec(const clVector3& hgot, float hx, float hy, float hz, const std::string& hwhat)
{
    EXPECT_NEAR(hgot.x, hx, 1e-5f) << hwhat;
    EXPECT_NEAR(hgot.y, hy, 1e-5f) << hwhat;
    EXPECT_NEAR(hgot.z, hz, 1e-5f) << hwhat;
}

}  // namespace

TEST_F(FglEffect, ModelListLoadsEveryModelAndBillboardWithEachManager)
{
    // The two rounds show that a second manager builds the list again after the first manager's
    // destroy removed it.
    for (int round = 0; round < 2; ++round) {
        clEffectManager::create(false);
        ASSERT_TRUE(clFglEffModelList::isLive());
        clFglEffModelList& list = clFglEffModelList::getInstance();
        for (int i = 0; i < OBJ_NAME_TERMINATE; ++i) {
            EXPECT_TRUE(list.getDrawObject(emObjectName(i)).isLoad()) << "model " << i;
            EXPECT_NE(list.getDrawObject(emObjectName(i)).getObjectMotion(), nullptr) << "model " << i;
        }
        for (int i = 0; i < PRIM_NAME_TERMINATE; ++i) {
            EXPECT_TRUE(list.getDrawPrimitive(emPrimitiveName(i)).isLoad()) << "billboard " << i;
        }
        clEffectManager::destroy();
        EXPECT_FALSE(clFglEffModelList::isLive());
    }
}

TEST_F(FglEffect, ThrowSpeedsByKindViewAndBlow)
{
    // A blow of length 5 along (0.6, 0, 0.8), straight up and straight down.
    const clVector3 along(3.0f, 0.0f, 4.0f), up(0.0f, 5.0f, 0.0f), down(0.0f, -5.0f, 0.0f);
    // The blow (3, 0, 4) has length 5 along (0.6, 0, 0.8). An explosion in view 0 throws 12 along
    // it, giving (7.2, 0, 9.6), while view 2 keeps the blow as it is. Smoke throws 24 in view 0
    // and 18 in view 2. A downward blow gives no speed, except for ice, which goes down at 1.
    struct Case {
        emFglEffType type;
        int view;
        clVector3 force;
        clVector3 speed;
        float height;  // start above the position
    } cases[] = {
        {FGLEFF_TYPE_EXPLOSION, 0, along, {7.2f, 0.0f, 9.6f}, 0.0f},
        {FGLEFF_TYPE_EXPLOSION, 2, along, {3.0f, 0.0f, 4.0f}, 0.0f},
        {FGLEFF_TYPE_EXPLOSION, 1, up, {0.0f, 10.0f, 0.0f}, 0.0f},
        {FGLEFF_TYPE_EXPLOSION, 2, up, {0.0f, 5.0f, 0.0f}, 0.0f},
        {FGLEFF_TYPE_EXPLOSION, 0, down, {0.0f, 0.0f, 0.0f}, 0.0f},
        {FGLEFF_TYPE_EXPLOSION, 2, down, {0.0f, 0.0f, 0.0f}, 0.0f},
        {FGLEFF_TYPE_SMOKE, 0, along, {14.4f, 0.0f, 19.2f}, 10.0f},
        {FGLEFF_TYPE_SMOKE, 2, along, {10.8f, 0.0f, 14.4f}, 10.0f},
        {FGLEFF_TYPE_SMOKE, 1, up, {0.0f, 10.0f, 0.0f}, 10.0f},
        {FGLEFF_TYPE_SMOKE, 0, down, {0.0f, 0.0f, 0.0f}, 10.0f},
        {FGLEFF_TYPE_SNOW, 1, along, {14.4f, 0.0f, 19.2f}, 20.0f},
        {FGLEFF_TYPE_SNOW, 2, along, {10.8f, 0.0f, 14.4f}, 20.0f},
        {FGLEFF_TYPE_ICE, 0, along, {12.0f, 0.0f, 16.0f}, 20.0f},
        {FGLEFF_TYPE_ICE, 2, along, {10.8f, 0.0f, 14.4f}, 20.0f},
        {FGLEFF_TYPE_ICE, 0, up, {0.0f, 1.0f, 0.0f}, 20.0f},
        {FGLEFF_TYPE_ICE, 0, down, {0.0f, -1.0f, 0.0f}, 20.0f},
        {FGLEFF_TYPE_ICE, 2, clVector3(0, 0, 0), {0.0f, 0.0f, 0.0f}, 20.0f},
    };
    for (const Case& c : cases) {
        const std::string what = "kind " + std::to_string(c.type) + " view " + std::to_string(c.view) + " force y " +
                                 std::to_string(c.force.y);
        clFglEffector e(c.type, kAt, c.force, c.view);
        const clEffectObject& o = model(e);
        ASSERT_TRUE(o.isUse()) << what;
        expectVec(o.m_TransVec, c.speed.x, c.speed.y, c.speed.z, what);
        // Smoke starts 10 above the position, and snow and ice start 20 above it.
        expectVec(o.m_Trans, kAt.x, kAt.y + c.height, kAt.z, what);
        // Every model starts turned 180 degrees about Y.
        EXPECT_EQ(o.m_Rot.y, 180.0f) << what;
        // The objective throws die away; the subjective ones keep their speed.
        e.update();
        // Views 0 and 1 keep 92 percent of their horizontal speed per update, view 2 keeps all of
        // it, and the vertical speed is unchanged in both.
        const float keep = c.view < 2 ? 0.92f : 1.0f;
        EXPECT_NEAR(model(e).m_TransVec.x, c.speed.x * keep, 1e-5f) << what;
        EXPECT_EQ(model(e).m_TransVec.y, c.speed.y) << what;
    }
}

TEST_F(FglEffect, SizesByKindAndView)
{
    struct Case {
        emFglEffType type;
        int view;
        float scale_lo, scale_hi, grow_lo, grow_hi;
    } cases[] = {
        {FGLEFF_TYPE_EXPLOSION, 0, 1.1f, 1.2f, 0.02f, 0.04f}, {FGLEFF_TYPE_EXPLOSION, 2, 1.0f, 1.1f, 0.01f, 0.03f},
        {FGLEFF_TYPE_SMOKE, 1, 0.3f, 0.6f, 0.01f, 0.03f},     {FGLEFF_TYPE_SMOKE, 2, 0.3f, 0.6f, 0.01f, 0.04f},
        {FGLEFF_TYPE_SNOW, 0, 1.0f, 1.0f, 0.01f, 0.03f},      {FGLEFF_TYPE_SNOW, 2, 1.0f, 1.0f, 0.01f, 0.04f},
        {FGLEFF_TYPE_ICE, 0, 1.0f, 1.0f, 0.0f, 0.0f},         {FGLEFF_TYPE_ICE, 2, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Sizes are drawn at random, so twenty effectors per case test the bounds.
        for (int k = 0; k < 20; ++k) {
            clFglEffector e(c.type, kAt, clVector3(1, 0, 0), c.view);
            const clEffectObject& o = model(e);
            EXPECT_GE(o.m_fScale, c.scale_lo) << c.type << " view " << c.view;
            EXPECT_LE(o.m_fScale, c.scale_hi) << c.type << " view " << c.view;
            EXPECT_GE(o.m_fScaleVec, c.grow_lo) << c.type << " view " << c.view;
            EXPECT_LE(o.m_fScaleVec, c.grow_hi) << c.type << " view " << c.view;
            EXPECT_EQ(o.m_fAlpha, 1.0f);
            EXPECT_EQ(o.m_fAlphaVec, 0.0f) << "the model stays opaque to its end";
        }
    }
}

TEST_F(FglEffect, ExplosionSmokeRisesAheadOfTheBlowOrWithTheCar)
{
    // d is the blow's direction, and side is at right angles to it in the ground plane.
    const clVector3 d(0.6f, 0.0f, 0.8f), side(-0.8f, 0.0f, 0.6f);
    struct Case {
        int view;
        clVector3 force;
        float ahead_lo, ahead_hi, spread, rise_lo, rise_hi;
    } cases[] = {
        {0, clVector3(3, 0, 4), 25.0f, 30.0f, 2.0f, 0.4f, 1.4f},
        {2, clVector3(3, 0, 4), 0.0f, 5.0f, 1.0f, 1.0f, 1.4f},
        {1, clVector3(0, 0, 0), 0.0f, 0.0f, 0.0f, 0.4f, 1.4f},
        {0, clVector3(0, 7, 0), 0.0f, 0.0f, 0.0f, 0.4f, 1.4f},
    };
    // Eight puffs each. A level blow puts them 25 to 30 ahead in view 0 and 0 to 5 ahead in view
    // 2, and without one they sit on the position.
    for (const Case& c : cases) {
        clFglEffExplosion x(kAt, c.force, c.view);
        ASSERT_EQ(x.getSmoke().size(), 8u);
        for (const clEffectObject& s : x.getSmoke()) {
            ASSERT_TRUE(s.isUse());
            clVector3 off = s.m_Trans;
            const clVector3 at(kAt.x, kAt.y, kAt.z);
            off.sub(&at);
            // Without an x blow the offset's length is used, which must be within 0.5 of zero.
            const float ahead = c.force.x != 0.0f ? off.dot(&d) : off.calcLength();
            EXPECT_GE(ahead, c.ahead_lo - 0.5f) << "view " << c.view;
            EXPECT_LE(ahead, c.ahead_hi + 0.5f) << "view " << c.view;
            // Sideways: the spread, and the two forward draws' difference.
            EXPECT_LE(std::fabs(off.dot(&side)), c.spread + 0.5f * (c.ahead_hi - c.ahead_lo) + 1e-4f);
            EXPECT_EQ(off.y, 0.0f);
            EXPECT_GE(s.m_TransVec.y, c.rise_lo) << "view " << c.view;
            EXPECT_LE(s.m_TransVec.y, c.rise_hi) << "view " << c.view;
            EXPECT_EQ(s.m_fScale, 1.7f);
            EXPECT_LE(s.m_fAlphaVec, -0.006f);
            EXPECT_GE(s.m_fAlphaVec, -0.024f);
        }
    }
    // The smoke climbs 0.2 more each update and slows to 70 % in its 31st.
    clFglEffExplosion x(kAt, clVector3(3, 0, 4), 0);
    // A copy taken before any update, to compare the later state against.
    const clEffectObject first = x.getSmoke()[0];
    for (int i = 0; i < 30; ++i) x.update();
    const clEffectObject& s = x.getSmoke()[0];
    // Each of the 30 updates moves y by the starting rise plus 0.2, so the speed's own y is not
    // growing.
    EXPECT_NEAR(s.m_Trans.y, first.m_Trans.y + 30.0f * (first.m_TransVec.y + 0.2f), 1e-3f);
    EXPECT_NEAR(s.m_TransVec.x, first.m_TransVec.x, 1e-6f);
    x.update();
    EXPECT_NEAR(x.getSmoke()[0].m_TransVec.x, first.m_TransVec.x * 0.7f, 1e-6f);
}

TEST_F(FglEffect, TheGroundUnderTheBlowLiftsTheThrow)
{
    struct Case {
        emFglEffType type;
        float ground;  // none below -1000
        float y;       // the effect's height
        clVector3 force;
        clVector3 speed;
    } cases[] = {
        // A blow into the ground is lifted onto it: level instead of down.
        {FGLEFF_TYPE_SMOKE, 0.0f, 0.0f, clVector3(3, -4, 0), {24.0f, 0.0f, 0.0f}},
        {FGLEFF_TYPE_SMOKE, -2000.0f, 0.0f, clVector3(3, -4, 0), {14.4f, 0.0f, 0.0f}},
        {FGLEFF_TYPE_ICE, 0.0f, 0.0f, clVector3(3, -4, 0), {20.0f, 0.0f, 0.0f}},
        // Above the ground the ice follows the blow down.
        {FGLEFF_TYPE_ICE, 0.0f, 5.0f, clVector3(3, -4, 0), {12.0f, -0.8f, 0.0f}},
        // No blow, the ground above: straight up.
        {FGLEFF_TYPE_SMOKE, 0.0f, -5.0f, clVector3(0, 0, 0), {0.0f, 10.0f, 0.0f}},
        {FGLEFF_TYPE_SNOW, 0.0f, -5.0f, clVector3(0, 0, 0), {0.0f, 10.0f, 0.0f}},
        {FGLEFF_TYPE_ICE, 0.0f, -5.0f, clVector3(0, 0, 0), {0.0f, 1.0f, 0.0f}},
        {FGLEFF_TYPE_SMOKE, -2000.0f, -5.0f, clVector3(0, 0, 0), {0.0f, 0.0f, 0.0f}},
    };
    // With a ground, the blow (3, -4, 0) is turned level with its length 5 kept, so smoke gets 4.8
    // times 5, which is 24. Without a ground only the x part 3 is kept, giving 14.4.
    for (const Case& c : cases) {
        if (c.ground > -1000.0f) {
            layGround(c.ground);
        } else {
            clGroundColl::setGround(nullptr, nullptr);
        }
        const NNS_VECTOR at = {0.0f, c.y, 0.0f};
        // Every case uses view 0.
        clFglEffector e(c.type, at, c.force, 0);
        const std::string what = "kind " + std::to_string(c.type) + " at y " + std::to_string(c.y);
        expectVec(model(e).m_TransVec, c.speed.x, c.speed.y, c.speed.z, what);
    }
}

TEST_F(FglEffect, EachKindEndsOnItsUpdate)
{
    struct Case {
        emFglEffType type;
        int view;
        int last;  // the update that ends the model's particle
    } cases[] = {
        {FGLEFF_TYPE_EXPLOSION, 0, 51}, {FGLEFF_TYPE_EXPLOSION, 2, 51}, {FGLEFF_TYPE_SMOKE, 1, 61},
        {FGLEFF_TYPE_SMOKE, 2, 61},     {FGLEFF_TYPE_SNOW, 0, 61},      {FGLEFF_TYPE_SNOW, 2, 61},
        {FGLEFF_TYPE_ICE, 0, 21},       {FGLEFF_TYPE_ICE, 2, 21},
        // No particle starts above view 2: finished after one update.
        {FGLEFF_TYPE_EXPLOSION, 3, 1},  {FGLEFF_TYPE_SMOKE, 3, 1},      {FGLEFF_TYPE_SNOW, 3, 1},
        {FGLEFF_TYPE_ICE, 3, 1},
    };
    for (const Case& c : cases) {
        const std::string what = "kind " + std::to_string(c.type) + " view " + std::to_string(c.view);
        clFglEffector e(c.type, kAt, clVector3(3, 0, 4), c.view);
        EXPECT_TRUE(e.isDisp()) << what;
        // Updates 1 to last less 1 keep the model live and opaque, and update last ends it.
        for (int i = 1; i < c.last; ++i) {
            e.update();
            ASSERT_TRUE(model(e).isUse()) << what << " update " << i;
            ASSERT_EQ(model(e).m_fAlpha, 1.0f) << what;
        }
        e.update();
        EXPECT_FALSE(model(e).isUse()) << what;
        // Only an explosion in a view up to 2 can outlast its model, which it does through its
        // smoke.
        if (c.type != FGLEFF_TYPE_EXPLOSION || c.view > 2) {
            EXPECT_FALSE(e.isDisp()) << what;
            continue;
        }
        // The explosion stays while its smoke lives, and only so long.
        int updates = c.last;
        // 400 only bounds the loop; the effect must be finished by update 168.
        while (e.isDisp() && updates < 400) {
            bool smoke = false;
            for (const clEffectObject& s : e.getExplosion()->getSmoke()) smoke = smoke || s.isUse();
            EXPECT_TRUE(smoke) << what;
            e.update();
            ++updates;
        }
        EXPECT_LE(updates, 168) << what;
    }
    // A kind without an effect holds nothing and is finished at once.
    clFglEffector glass(FGLEFF_TYPE_GLASS, kAt, clVector3(3, 0, 4), 0);
    // Glass builds no effect here: it is not displayed and has no explosion.
    EXPECT_FALSE(glass.isDisp());
    EXPECT_EQ(glass.getExplosion(), nullptr);
    // update and draw on an empty effector must return without doing anything.
    glass.update();
    glass.draw();
}

TEST_F(FglEffect, AFireLeftAloneBurnsOneFlameOut)
{
    for (int view : {0, 2, 3}) {
        // A fire given no setMatrix or setTrans never moves, so it raises no smoke.
        clFglEffector e(FGLEFF_TYPE_FIRE, kAt, clVector3(3, 0, 4), view);
        const clFglEffFire& f = *e.getFire();
        int updates = 0;
        while (e.isDisp() && updates < 100) {
            e.update();
            ++updates;
            int flames = 0;
            for (const clEffectObject& o : f.getFire()) flames += o.isUse() ? 1 : 0;
            EXPECT_LE(flames, 1) << "view " << view;
            for (size_t i = 0; i < f.getSmokeBlack().size(); ++i) {
                EXPECT_FALSE(f.getSmokeBlack()[i].isUse() || f.getSmokeGray()[i].isUse()) << "no smoke without a move";
            }
            if (updates == 1) {
                const clEffectObject& o = f.getFire()[0];
                ASSERT_TRUE(o.isUse()) << "view " << view;
                // The first update restarts the flame, so it is on frame 1.
                EXPECT_EQ(o.getFrame(), 1) << "restarted by the first update";
                expectVec(o.m_Trans, kAt.x, kAt.y, kAt.z, "the flame stands where the object stood");
                EXPECT_EQ(o.m_fScale, 1.95f);
            }
        }
        // A single flame burns out in 17 to 21 updates, depending on the random draws.
        EXPECT_GE(updates, 17) << "view " << view;
        EXPECT_LE(updates, 21) << "view " << view;
    }
}

TEST_F(FglEffect, AFireOnAFlyingPieceFollowsItForThirtyFrames)
{
    clFglEffector e(FGLEFF_TYPE_FIRE, kAt, clVector3(0, 0, 0), 0);
    const clFglEffFire& f = *e.getFire();
    int flame_starts = 0, black_starts = 0, gray_starts = 0, most_flames = 0;
    for (int frame = 0; frame < 40; ++frame) {
        // The piece flies along x; its "eff_01" node sits 2 above its centre.
        NNS_MATRIX posture;
        // The piece moves 3 units along x each frame.
        nnMakeTranslateMatrix(&posture, 100.0f + 3.0f * float(frame), 0.0f, 0.0f);
        e.setMatrix(posture.M);
        const NNS_VECTOR node = {0.0f, 2.0f, 0.0f};
        // The node (0, 2, 0) under this posture puts each new flame at (100 + 3 times frame, 2,
        // 0).
        e.setTrans(node);
        e.update();
        int flames = 0;
        for (const clEffectObject& o : f.getFire()) {
            flames += o.isUse() ? 1 : 0;
            if (o.isUse() && o.getFrame() == 1) {
                ++flame_starts;
                expectVec(o.m_Trans, 100.0f + 3.0f * float(frame), 2.0f, 0.0f, "the new flame at the node");
            }
        }
        most_flames = std::max(most_flames, flames);
        for (size_t i = 0; i < f.getSmokeBlack().size(); ++i) {
            black_starts += f.getSmokeBlack()[i].isUse() && f.getSmokeBlack()[i].getFrame() == 1 ? 1 : 0;
            gray_starts += f.getSmokeGray()[i].isUse() && f.getSmokeGray()[i].getFrame() == 1 ? 1 : 0;
            if (i % 2 == 0) {
                EXPECT_FALSE(f.getSmokeBlack()[i].isUse()) << "even smoke slots stay unused";
            }
        }
    }
    // A new flame in each of the first 30 of 40 frames, with 15 black and 15 gray smoke starts
    // that use only the odd black slots. At most four flames burn at once.
    EXPECT_EQ(flame_starts, 30);
    EXPECT_EQ(black_starts, 15);
    EXPECT_EQ(gray_starts, 15);
    EXPECT_EQ(most_flames, 4);
    EXPECT_TRUE(e.isDisp()) << "the last flames and smoke still burn";
    // Forty more updates without a move let the remaining flames and smoke burn out.
    for (int i = 0; i < 40; ++i) e.update();
    EXPECT_FALSE(e.isDisp());
}

TEST_F(FglEffect, OnlyTheFireFollowsAMove)
{
    NNS_MATRIX far;
    nnMakeTranslateMatrix(&far, 500.0f, 0.0f, 0.0f);
    const NNS_VECTOR moved = {50.0f, 0.0f, 0.0f};
    for (emFglEffType t : {FGLEFF_TYPE_EXPLOSION, FGLEFF_TYPE_SMOKE, FGLEFF_TYPE_SNOW, FGLEFF_TYPE_ICE}) {
        // Reseeding before each build makes both effectors draw the same random values.
        std::srand(7);
        clFglEffector b(t, kAt, clVector3(3, 0, 4), 1);
        std::srand(7);
        clFglEffector c(t, kAt, clVector3(3, 0, 4), 1);
        c.setMatrix(far.M);
        // c is moved far away and given a node, yet after five updates its model must sit where
        // b's does.
        c.setTrans(moved);
        for (int i = 0; i < 5; ++i) {
            b.update();
            c.update();
        }
        expectVec(model(c).m_Trans, model(b).m_Trans.x, model(b).m_Trans.y, model(b).m_Trans.z,
                  "kind " + std::to_string(t));
    }
}

TEST_F(FglEffect, PicturesOfAnExplosionAndAFire)
{
    // The camera 40 units back sees about 16 units either side.
    clView& v = clGraphics::getInstance().getView();
    NNS_MATRIX cam;
    nnMakeTranslateMatrix(&cam, 0.0f, 0.0f, -40.0f);
    v.setCameraMatrix(cam);
    v.setup();
    // The model list is made without a manager here, and TearDown destroys it.
    clFglEffModelList::create();
    const NNS_VECTOR origin = {0.0f, 0.0f, 0.0f};
    // The fireball (orange) faces the camera over its smoke; the flame adds
    // its orange to the dark.
    struct Case {
        emFglEffType type;
        int view;
        int min_red;
    } cases[] = {{FGLEFF_TYPE_EXPLOSION, 0, 200}, {FGLEFF_TYPE_EXPLOSION, 2, 200}, {FGLEFF_TYPE_FIRE, 1, 150}};
    for (const Case& c : cases) {
        clFglEffector e(c.type, origin, clVector3(0, 0, 0), c.view);
        // One update first, so the fire's first flame exists before the draw.
        e.update();
        clear();
        e.draw();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.type;
        // The centre pixel, looking at the origin where the effect stands; it must be orange, with
        // red above min_red, red ahead of green by 40, and green above blue.
        const std::vector<int> mid = pixel(32, 32);
        EXPECT_GT(mid[0], c.min_red) << c.type;
        EXPECT_GT(mid[0], mid[1] + 40) << c.type << ": orange, not white or yellow";
        EXPECT_GT(mid[1], mid[2]) << c.type;
        EXPECT_EQ(pixel(2, 2), (std::vector<int>{0, 0, 0})) << c.type << ": nothing in the corner";
        // Burnt out, it draws nothing.
        while (e.isDisp()) e.update();
        clear();
        e.draw();
        EXPECT_EQ(pixel(32, 32), (std::vector<int>{0, 0, 0})) << c.type;
    }
}
