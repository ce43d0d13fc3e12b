/*
 * Checks the boost flame emitter, the brake light and the skid-mark strip in a scene set up by
 * EffectScene. Each boost case builds its own clCarEffBoost, calls start, and then drives it with
 * identity postures through run. run counts the updates in which some particle sits on frame 1,
 * which marks a burst raised in that update. The light must get a posture from update before draw
 * can tint it, and the test checks that the material callback is cleared after the draw. The
 * squeal test moves four tyres 3 units a step and reads each tyre's vertex band to see begin,
 * plain and end pieces and the fade.
 */
#include <gtest/gtest.h>

#include "effect/effect_scene.h"
#include "kelmor/effect/car_eff_boost.h"
#include "kelmor/effect/car_eff_squeal.h"
#include "kelmor/effect/car_light.h"
#include "nn/nnmaterial.h"

using namespace nsKelmorGameDef;

namespace {

// Adds nothing to EffectScene, so each test calls createEffects itself before it builds an effect.
class EffectBoost : public effecttest::EffectScene {};

// An identity posture, so the emitter is updated at the origin with no turn.
clMatrix unit()
{
    clMatrix m;
    m.identity();
    return m;
}

// Updates between bursts and the flame rate of a boost with no race behind
// it (power 1 for every car).
struct Bursts {
    std::vector<int> frames;
    float rate;
};
// Runs hupdates updates and records each update, counted from 1, in which at least one particle is
// on frame 1. The rate is read once, after the last update.
Bursts run(clCarEffBoost& b, int hupdates)
{
    Bursts r;
    int live = 0;
    for (int u = 1; u <= hupdates; ++u) {
        b.update(unit());
        int now = 0;
        // A particle raised in this update has frame 1, while older live particles have higher
        // frames, so only new bursts are counted.
        for (const clEffectObject& o : b.getEffects()) now += o.isUse() && o.getFrame() == 1 ? 1 : 0;
        if (now > 0) r.frames.push_back(u);
        live = now;
    }
    (void)live;
    r.rate = b.getBoostEffectRate();
    return r;
}

}  // namespace

// Over six updates, a burst every n updates starting at 1 gives 1, 1+n and so on up to 6. Every 2
// gives 1, 3, 5, every 4 gives 1, 5, every 5 gives 1, 6, and every 7 gives only 1.
TEST_F(EffectBoost, BurstsAndRatesByCarAndMufflers)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    struct Case {
        const char* what;
        emPlayerId player;
        int mufflers;
        std::vector<int> frames;
        float rate;
    } cases[] = {
        {"own car, one muffler: every 2", PLAYER_ID_1, 1, {1, 3, 5}, 0.4f},
        {"own car, four mufflers: every 4", PLAYER_ID_1, 4, {1, 5}, 0.2f},
        {"computer car, one muffler: every 4", PLAYER_ID_NO, 1, {1, 5}, 0.4f},
        {"computer car, four mufflers: every 7", PLAYER_ID_NO, 4, {1}, 0.2f},
        {"computer car, two mufflers: every 5", PLAYER_ID_NO, 2, {1, 6}, 0.4f},
    };
    // A fresh emitter for each case, so every burst timer starts from the same point.
    for (const Case& c : cases) {
        clCarEffBoost b(CAR_ID_Q1_A, c.mufflers, c.player);
        b.start();
        const Bursts r = run(b, 6);
        EXPECT_EQ(r.frames, c.frames) << c.what;
        EXPECT_EQ(r.rate, c.rate) << c.what;
        int made = 0;
        for (const clEffectObject& o : b.getEffects()) made += o.isUse() ? 1 : 0;
        // Each burst raises one particle per muffler, so the live count is a multiple of the
        // muffler count however many bursts are still alive.
        EXPECT_EQ(made % c.mufflers, 0) << "one particle a muffler: " << c.what;
    }
}

// Calling end before start must raise nothing. Calling end after a running boost raises exactly
// one final burst, larger than normal and with end alpha 0.8.
TEST_F(EffectBoost, TheLastBurstIsLargerAndEndWhileOffMakesNone)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clCarEffBoost b(CAR_ID_Q1_OC1, 1, PLAYER_ID_NO);
    b.end();
    b.update(unit());
    for (const clEffectObject& o : b.getEffects()) EXPECT_FALSE(o.isUse()) << "end while off";
    b.start();
    b.update(unit());  // a burst of scale 1.0 (two mufflers would be 1.0 too)
    b.end();
    b.update(unit());
    int large = 0;
    for (const clEffectObject& o : b.getEffects()) {
        if (o.isUse() && o.getFrame() == 1) {
            // The particle has already stepped once, so the scale step is taken off to get back
            // the start scale: 1.2 times 3.5 gives 4.2.
            EXPECT_FLOAT_EQ(o.m_fScale - o.m_fScaleVec, 1.2f * 3.5f) << "3.5 times the size, stepped once";
            EXPECT_EQ(o.m_fEndAlpha, 0.8f);
            ++large;
        }
    }
    EXPECT_EQ(large, 1);
    // A car without mufflers makes no particles.
    clCarEffBoost none(CAR_ID_Q1_A, 0, PLAYER_ID_1);
    none.start();
    none.update(unit());
    for (const clEffectObject& o : none.getEffects()) EXPECT_FALSE(o.isUse());
}

// wasTinted stays false until the light has a posture and a colour has been set. A white colour
// with alpha 0.5 still counts as a tint here.
TEST_F(EffectBoost, AWhiteTintInstallsNoCallback)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clCarLight l(CAR_ID_Q2_B);
    l.draw();
    EXPECT_FALSE(l.wasTinted()) << "nothing before a posture";
    l.setBrakeLightPos(clVector3(0.0f, 10.0f, 0.0f));
    l.update(unit());
    l.draw();
    EXPECT_FALSE(l.wasTinted());
    // The draw position is the given brake height less 4.1, with z set to -0.2 even though z was
    // given as 0.
    EXPECT_EQ(l.getDrawPos().y, 10.0f - 4.1f);
    EXPECT_EQ(l.getDrawPos().z, -0.2f);
    l.setColor(1.0f, 1.0f, 1.0f, 0.5f);
    l.draw();
    EXPECT_TRUE(l.wasTinted());
    // The material callback is global state, so it must not stay installed after the light's draw.
    EXPECT_EQ(nnGetMaterialCallback(), nullptr) << "removed after the draw";
}

// Tyre 2 stands on MUD1 and its band must stay empty. Every other tyre lays pieces while it moves
// and skids.
TEST_F(EffectBoost, SkidMarksLayBeginPiecesEndPiecesAndFade)
{
    clCarEffSqueal sq;
    EXPECT_TRUE(sq.isTextureLoaded());
    clVector3 pos[4] = {{0, 0, 0}, {10, 0, 0}, {0, 0, 20}, {10, 0, 20}};
    tdGroundAttribute attr[4] = {DART1, DART1, MUD1, DART1};
    bool fly[4] = {false, false, false, false};
    // Each step moves every tyre 3 units along z before the update, so the squeal always sees
    // motion unless it is called directly, as it is further down.
    auto step = [&](bool skid) {
        for (clVector3& p : pos) p.z += 3.0f;
        sq.update(pos, unit(), attr, skid, fly);
    };
    // The low byte of a vertex's packed colour, read as an integer from 0 to 255.
    auto alphaByte = [&](int t, int i) { return int(sq.band(t)[size_t(i)].Col & 0xFF); };
    step(true);
    // The first skid step lays one piece of two vertices per tyre, and a u of 0.5 on the second
    // vertex marks it as a begin piece.
    ASSERT_EQ(sq.band(0).size(), 2u);
    EXPECT_EQ(sq.band(0)[1].Tex.u, 0.5f) << "begin piece";
    EXPECT_EQ(alphaByte(0, 0), 153);
    EXPECT_TRUE(sq.band(2).empty()) << "mud leaves no mark";
    step(true);
    EXPECT_EQ(sq.band(0)[3].Tex.u, 0.0f) << "then plain pieces";
    // Tyre 1 leaves the ground: one end piece; landing mid-skid begins anew.
    fly[1] = true;
    // With tyre 1 in the air, one end piece with alpha 0 brings its band to 6 vertices. The band
    // then stays at 6 while the tyre flies.
    step(true);
    EXPECT_EQ(sq.band(1).size(), 6u);
    EXPECT_EQ(sq.data(1)[4].m_alpha, 0.0f);
    step(true);
    EXPECT_EQ(sq.band(1).size(), 6u);
    fly[1] = false;
    step(true);
    // Landing adds a begin piece, whose second vertex is index 7.
    EXPECT_EQ(sq.band(1)[7].Tex.u, 0.5f) << "landing while skidding begins a piece";
    // The skid flag drops: exactly one end piece for each laying tyre.
    step(false);
    const size_t n0 = sq.band(0).size();
    EXPECT_EQ(sq.data(0)[n0 - 1].m_alpha, 0.0f);
    step(false);
    EXPECT_EQ(sq.band(0).size(), n0);
    // Standing still lays nothing even while skidding.
    sq.update(pos, unit(), attr, true, fly);
    EXPECT_EQ(sq.band(0).size(), n0);
    // Pieces fade by 0.01 and leave two vertices at a time, oldest first;
    // about a second later all are gone.
    for (int k = 0; k < 65; ++k) sq.update(pos, unit(), attr, false, fly);
    EXPECT_TRUE(sq.band(0).empty());
    EXPECT_TRUE(sq.band(1).empty());
}
