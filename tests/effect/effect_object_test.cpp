/*
 * Checks clEffectObject's life across updates, when its callback runs, its camera-facing matrix,
 * the stepping of getRandomf, and the fixed-size clEffectPool. A particle made by live is set up
 * first and then given an alpha, an alpha step and an end alpha. update steps the alpha and
 * returns false once the particle dies; after that the particle stays dead and its followed point
 * is cleared. The pool hands out idle particles in the order they were freed and can release every
 * particle that follows a point inside an address range. The callback test and record share
 * g_calls and g_seen, so that test resets g_calls first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "kelmor/effect/effect_object.h"
#include "kelmor/effect/effect_pool.h"

namespace {

// Counts calls to record. g_seen keeps only the frames seen by the first four calls, so later
// calls never write past the array.
int g_calls = 0;
int g_seen[4] = {-1, -1, -1, -1};
void record(clEffectObject& o)
{
    if (g_calls < 4) g_seen[g_calls] = o.m_Frame;
    ++g_calls;
}
// Changes the x speed from inside update, to show that the change moves the particle in that same
// update.
void speedUp(clEffectObject& o) { o.m_TransVec.x = 5.0f; }

// setup runs first because it resets the particle, for example clearing the callback and the
// frame, before the test sets its own fields.
clEffectObject live(float alpha, float alpha_vec, float end_alpha)
{
    clEffectObject o;
    o.setup();
    o.m_fAlpha = alpha;
    o.m_fAlphaVec = alpha_vec;
    o.m_fEndAlpha = end_alpha;
    return o;
}

}  // namespace

// Worked cases: 1.0 stepping by -0.5 reaches 0 on the second update, so one update returns true.
// With -0.3 the alpha goes 0.7, 0.4 and 0.1 while alive and then -0.2, which ends it after three.
// With -0.25 and end alpha 0.5, 0.75 is alive and 0.5 ends it. A NaN alpha ends on the first
// update.
TEST(Effect, ParticleLivesUntilItsAlphaReachesTheEndAlpha)
{
    struct Case {
        const char* what;
        float alpha, vec, end;
        int updates_alive;  // updates that return true before the first false
    } cases[] = {
        {"reaches the end alpha exactly", 1.0f, -0.5f, 0.0f, 1},
        {"falls below it", 1.0f, -0.3f, 0.0f, 3},
        {"end alpha above zero", 1.0f, -0.25f, 0.5f, 1},
        {"not a number ends at once", NAN, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        clEffectObject o = live(c.alpha, c.vec, c.end);
        clVector3 target(1.0f, 2.0f, 3.0f);
        // A followed point is set so the test can check that death clears m_pTargetTrans.
        o.m_pTargetTrans = &target;
        int alive = 0;
        while (o.update()) ++alive;
        EXPECT_EQ(alive, c.updates_alive) << c.what;
        EXPECT_FALSE(o.isUse()) << c.what;
        EXPECT_EQ(o.m_pTargetTrans, nullptr) << c.what;
        const int frame = o.getFrame();
        // Updating a dead particle returns false and leaves its frame unchanged.
        EXPECT_FALSE(o.update()) << c.what;
        EXPECT_EQ(o.getFrame(), frame) << "a dead particle does not step: " << c.what;
    }
}

// record sees frame 0 on the first update and 1 on the second, so the callback runs before the
// frame increments.
TEST(Effect, ParticleCallbackSeesTheFrameBeforeItsIncrementAndActsAtOnce)
{
    g_calls = 0;
    clEffectObject o = live(1.0f, -0.1f, 0.0f);
    o.m_pUpdateProc = record;
    o.update();
    o.update();
    EXPECT_EQ(g_seen[0], 0);
    EXPECT_EQ(g_seen[1], 1);
    o.m_pUpdateProc = speedUp;
    // speedUp sets the x speed to 5, and the same update moves x by it, from 0 to 5.
    o.update();
    EXPECT_EQ(o.m_Trans.x, 5.0f);  // the new speed moves it in the same update
    while (o.update()) {
    }
    const int calls = g_calls;
    o.m_pUpdateProc = record;
    o.update();
    EXPECT_EQ(g_calls, calls) << "no callback on a dead particle";
    // setup clears the callback and the frame, which makes the particle ready for reuse.
    o.setup();
    EXPECT_EQ(o.m_pUpdateProc, nullptr);
    EXPECT_EQ(o.getFrame(), 0);
}

// The view's rotation is transposed into the particle's matrix so the particle faces the camera,
// and then scale, the turn about Z and the position are applied.
TEST(Effect, ParticleMatrixFacesTheCameraThenScalesTurnsAndMoves)
{
    // A camera turned a quarter turn about Y, placed at (1, 2, 3), column order.
    const float view[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 3, -2, 1, 1};
    clEffectObject o;
    o.setup();
    o.m_fScale = 1.0f;
    o.m_Trans.init(10.0f, 20.0f, 30.0f);
    o.calcMatrix(view);
    // Transposed rotation, no scale or turn, then the position.
    const float plain[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 10, 20, 30, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(o.getMatrix().list[i], plain[i]) << i;

    // Scale 2 and a quarter turn about Z: a vertex (1, 0, 0) turns to
    // (0, 1, 0), faces the camera (unchanged in Y), doubles, then moves.
    o.m_fScale = 2.0f;
    // The turn is given in degrees: 90 is a quarter turn.
    o.m_Rot.init(0.0f, 0.0f, 90.0f);
    clVector3 target(1.0f, 1.0f, 1.0f);
    // The followed point is added to m_Trans, so (10, 20, 30) plus (1, 1, 1) puts the centre at
    // (11, 21, 31).
    o.m_pTargetTrans = &target;
    o.calcMatrix(view);
    stVector3 v;
    o.getMatrix().calcVector(&v, 1.0f, 0.0f, 0.0f);
    // (1, 0, 0) turns to (0, 1, 0), facing the camera leaves Y unchanged, doubling gives (0, 2,
    // 0), and moving to (11, 21, 31) gives (11, 23, 31).
    EXPECT_NEAR(v.x, 11.0f, 1e-5f);
    EXPECT_NEAR(v.y, 23.0f, 1e-5f);
    EXPECT_NEAR(v.z, 31.0f, 1e-5f);
    // The followed point moves the particle with it.
    target.init(5.0f, 5.0f, 5.0f);
    // The matrix reads the followed point's value on each call: (10, 20, 30) plus (5, 5, 5) puts
    // the origin at (15, 25, 35).
    o.calcMatrix(view);
    o.getMatrix().calcVector(&v, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(v.x, 15.0f);
    EXPECT_EQ(v.y, 25.0f);
    EXPECT_EQ(v.z, 35.0f);
}

// Each step is 360/65535, so dividing a draw by the step size must land within 0.02 of a whole
// number.
TEST(Effect, RandomRangeStepsByAFractionOf65535)
{
    // A fixed seed keeps the 20000 draws the same on every run.
    std::srand(7);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 20000; ++i) {
        const float r = getRandomf(0.0f, 360.0f);
        lo = std::fmin(lo, r);
        hi = std::fmax(hi, r);
        const float steps = r / (360.0f / 65535.0f);
        ASSERT_NEAR(steps, std::round(steps), 0.02f);
    }
    EXPECT_GE(lo, 0.0f);
    // The upper bound itself is never drawn.
    EXPECT_LT(hi, 360.0f);
    // Bounds the wrong way round run from the first down towards the second.
    const float r = getRandomf(0.8f, 0.15f);
    // With (0.8, 0.15) the draw is 0.8 plus a fraction of -0.65, so it stays in the range above
    // 0.15 and at most 0.8.
    EXPECT_LE(r, 0.8f);
    EXPECT_GT(r, 0.15f);
}

TEST(Effect, PoolReusesTheOldestIdleParticleFirst)
{
    // Four slots. Slots 0, 1 and 2 go to a, b and c, and slot 3 is never taken here.
    clEffectPool pool(4);
    clEffectObject* a = pool.take();
    clEffectObject* b = pool.take();
    clEffectObject* c = pool.take();
    a->m_fAlpha = 1.0f;
    a->m_fAlphaVec = -0.5f;  // dies in its second update
    b->m_fAlpha = 1.0f;
    b->m_fAlphaVec = -1.0f;  // dies in its first
    c->m_fAlpha = 1.0f;
    c->m_fAlphaVec = -0.1f;
    // b reaches alpha 0 and dies on this first update, so the idle order becomes 3 then 1. a dies
    // on the second update and joins at the back.
    pool.update();
    // Slot 3 never left the idle list, so it stays ahead of the newly freed slot 1.
    EXPECT_EQ(pool.idleOrder(), (std::vector<int>{3, 1}));
    pool.update();
    EXPECT_EQ(pool.idleOrder(), (std::vector<int>{3, 1, 0}));
    // take pops from the front of the idle list, giving 3, then 1, then 0. After that no idle slot
    // is left.
    EXPECT_EQ(pool.take(), &pool.at(3));
    EXPECT_EQ(pool.take(), &pool.at(1));
    EXPECT_EQ(pool.take(), &pool.at(0));
    EXPECT_EQ(pool.take(), nullptr) << "a full pool gives nothing";
    std::vector<const clEffectObject*> order;
    pool.forEachLive([&order](const clEffectObject& o) { order.push_back(&o); });
    // Live particles are visited in the order they were taken: c first, then the three reused
    // slots.
    EXPECT_EQ(order, (std::vector<const clEffectObject*>{c, &pool.at(3), &pool.at(1), &pool.at(0)}));
}

TEST(Effect, PoolReleasesTheParticlesFollowingAGoneOwner)
{
    clEffectPool pool(3);
    clVector3 tyres[2] = {{0, 0, 0}, {1, 1, 1}};
    clVector3 other(2, 2, 2);
    for (const clVector3* t : {&tyres[0], &other, &tyres[1]}) {
        clEffectObject* o = pool.take();
        o->m_fAlpha = 1.0f;
        o->m_pTargetTrans = t;
    }
    // Frees each particle whose followed point lies between tyres and tyres+2, which are slots 0
    // and 2. Slot 1 follows other and stays live. The freed slots join the idle list in slot
    // order, with their pointers cleared.
    pool.releaseTarget(tyres, tyres + 2);
    EXPECT_EQ(pool.liveNum(), 1);
    EXPECT_EQ(pool.idleOrder(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(pool.at(0).isUse());
    EXPECT_EQ(pool.at(0).m_pTargetTrans, nullptr);
    EXPECT_EQ(pool.at(1).m_pTargetTrans, &other);
}
