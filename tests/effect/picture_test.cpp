/*
 * Renders effects into the scene's small framebuffer and checks colour or brightness at probed
 * pixels. It covers smoke and debris per ground, the boost flame, the brake light, the boost's
 * material animation, skid marks with their fading and their gaps, and water droplets. Colours are
 * compared as channel ratios against the model's colour from demodata::effectRgb, so blending or
 * alpha changes brightness without failing a check, while a wrong hue does fail. Each test builds
 * a stage's effects with createEffects, clears, draws, and checks glGetError.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "datawriter/effect_models.h"
#include "effect/effect_scene.h"
#include "kelmor/effect/car_eff_boost.h"
#include "kelmor/effect/car_eff_squeal.h"
#include "kelmor/effect/car_effector.h"
#include "kelmor/effect/car_light.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/effect/effect_water_impl.h"

using namespace nsKelmorGameDef;

namespace {

// Pictures of each effect drawn at the origin, before the camera of the
// scene (6 units back, looking down -z), probed at the middle.
class EffectPicture : public effecttest::EffectScene {
protected:
    // An identity pose for the car, so that effects sit at the origin the camera looks at.
    static clMatrix unit()
    {
        clMatrix m;
        m.identity();
        return m;
    }
    // The colour a pool writes, as fractions of its model's colour.
    static void expectHue(const std::vector<int>& px, uint32_t rgb, const char* what)
    {
        // Unpacks 0xRRGGBB: for example 0x804020 gives 128, 64 and 32.
        const int want[3] = {int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)};
        // The brightest channel of the wanted colour; with 128, 64 and 32 the ratios become 1, 0.5
        // and 0.25.
        const int big = std::max(want[0], std::max(want[1], want[2]));
        const int got = std::max(px[0], std::max(px[1], px[2]));
        // A pixel whose brightest channel is 20 or less counts as nothing drawn; ASSERT only
        // leaves this helper, and the test goes on.
        ASSERT_GT(got, 20) << what << ": nothing drawn";
        for (int c = 0; c < 3; ++c) {
            // Both colours are scaled by their brightest channel, so a pixel of (200, 100, 50)
            // matches 0x804020 whatever the alpha; each ratio may be off by up to 0.08.
            EXPECT_NEAR(float(px[c]) / float(got), float(want[c]) / float(big), 0.08f) << what << " channel " << c;
        }
    }
};

}  // namespace

TEST_F(EffectPicture, SmokeAndDebrisShowTheirPoolsColour)
{
    struct Case {
        emStageId stage;
        tdGroundAttribute ground;
        bool debris;
        const char* model;
        float rise;  // how far above the tyre the pieces start
    } cases[] = {
        {STAGE_ID_GRAND_CANYON, SOIL, false, "ef_ch_smoke3.lno", 0.0f},
        {STAGE_ID_GRAND_CANYON, MUD1, false, "ef_ch_gc_doro.lno", 0.0f},
        {STAGE_ID_FACTORY, MUD1, false, "ef_ch_fc_doro.lno", 0.0f},
        {STAGE_ID_ICE_SNOW, SNOW1, false, "ef_ch_snowsmoke.lno", 0.0f},
        {STAGE_ID_ICE_SNOW, ICE1, true, "broken_piece/ef_E/ef_b_col04.lno", 0.0f},
        // Earth clods (three shades of one colour) and each stage's mud pieces.
        {STAGE_ID_GRAND_CANYON, DART1, true, "broken_piece/ef_E/ef_b_col01.lno", 0.0f},
        {STAGE_ID_GRAND_CANYON, MUD1, true, "ef_ch_gc_dorohane_a.lno", 3.0f},
        {STAGE_ID_FACTORY, MUD1, true, "ef_ch_fc_dorohane_a.lno", 2.0f},
    };
    for (const Case& c : cases) {
        createEffects(c.stage);
        clear();
        // The tyre is lowered by the case's rise, so that pieces starting that far above it begin
        // at y = -1.5 and fall into view.
        clVector3 tyre(0.0f, -1.5f - c.rise, 0.0f);
        // Six emissions of the same kind, so that the probed pixel is well covered.
        for (int k = 0; k < 6; ++k) {
            if (c.debris) {
                clCarBrokenPieceManager::getInstance().createRunSmoke(&tyre, unit(), clVector3(0, 0, 0), 0, true,
                                                                      c.ground);
            } else {
                clCarSmokeManager::getInstance().createRunSmoke(&tyre, unit(), clVector3(0, 0, 0), 0, true, c.ground);
            }
        }
        // Both managers are drawn whichever one was fed, so the probe sees whatever is live in
        // either.
        clCarBrokenPieceManager::getInstance().draw();
        clCarSmokeManager::getInstance().draw();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.model;
        expectHue(pixel(32, 32), demodata::effectRgb(c.model), c.model);
        // Torn down so that the next case's createEffects starts afresh on its own stage.
        destroyEffects();
    }
}

TEST_F(EffectPicture, TheBoostShowsFlameAndFireAndTheBrakeGlows)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clCarEffBoost boost(CAR_ID_Q1_A, 1, PLAYER_ID_1);
    std::vector<clVector3> muffler = {clVector3(0.0f, 4.0f, 0.0f)};
    boost.setMufflerPos(muffler);
    boost.start();
    // The boost must be updated with a pose before it draws anything.
    boost.update(unit());
    clear();
    boost.draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<int> lit = pixel(32, 32);
    // The sum of the three channels must pass 100; only brightness is checked here, not hue.
    EXPECT_GT(lit[0] + lit[1] + lit[2], 100) << "flame, ring and fire at the muffler";
    clCarLight light(CAR_ID_Q1_A);
    light.setBrakeLightPos(clVector3(0.0f, 4.4f, 0.2f));
    light.update(unit());
    // A lit brake must match the brake model's colour, and an unlit one must match the half
    // model's colour.
    for (bool brake : {true, false}) {
        light.setBrake(brake);
        clear();
        light.draw();
        expectHue(pixel(32, 32), demodata::effectRgb(brake ? "ef_Q1a_brake.lno" : "ef_Q1a_brake_harf.lno"),
                  brake ? "lit" : "half");
        if (brake) {
            // A lit brake must also be bright, with red above 150.
            EXPECT_GT(pixel(32, 32)[0], 150);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The boost body's texture flows back and the ring's turns: the body's
// material motion moves once a frame whatever the muffler count, the ring's
// once a muffler.
TEST_F(EffectPicture, TheBoostBodyAndRingAreAnimated)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clCarEffModelList& list = clCarEffModelList::getInstance();
    clDrawObject* body = list.createObject("data-kelmor/effect/ef_ch_boostobj.lno");
    clDrawObject* ring = list.createObject("data-kelmor/effect/ef_ch_boostcircle.lno");
    ASSERT_TRUE(body->isLoad() && ring->isLoad());
    ASSERT_NE(body->getMaterialMotion(), nullptr);
    ASSERT_NE(ring->getMaterialMotion(), nullptr);
    clCarEffBoost boost(CAR_ID_Q1_A, 2, PLAYER_ID_1);
    std::vector<clVector3> mufflers = {clVector3(0.0f, 4.0f, 0.0f), clVector3(0.0f, 4.0f, -40.0f)};
    boost.setMufflerPos(mufflers);
    boost.start();
    // Both frames are reset to 0 so the counts below start from zero.
    body->setMaterialFrame(0.0f);
    ring->setMaterialFrame(0.0f);
    // Five frames: the body's frame rises by 1 each time, and the ring's by 1 per muffler, which
    // is 2, so 10 after five frames.
    for (int f = 1; f <= 5; ++f) {
        boost.update(unit());
        boost.draw();
    }
    EXPECT_FLOAT_EQ(body->getMaterialFrame(), 5.0f);
    EXPECT_FLOAT_EQ(ring->getMaterialFrame(), 10.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(EffectPicture, SkidMarksDarkenTheRoadAndAreGoneASecondLater)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clCarEffSqueal marks;
    // A car sliding down past the camera's middle on the plane z = 0, seen
    // from above: its side axis x, its up axis z (towards the camera), its
    // front -y.
    clMatrix p;
    p.identity();
    p.list[4] = 0.0f;
    p.list[6] = 1.0f;
    p.list[8] = 0.0f;
    p.list[9] = -1.0f;
    p.list[10] = 0.0f;
    clVector3 pos[4];
    tdGroundAttribute attr[4] = {DART1, DART1, DART1, DART1};
    bool fly[4] = {false, false, false, false};
    for (int f = 0; f < 12; ++f) {
        // All four tyres share one point at z = -2, moving down 0.5 a frame from y = 3 to y = -2.5
        // over the 12 frames.
        for (int t = 0; t < 4; ++t) pos[t].init(0.0f, 3.0f - 0.5f * float(f), -2.0f);
        marks.update(pos, p, attr, true, fly);
    }
    // A grey of 0.6 reads as 153 in each channel; the clear colour goes back to black afterwards
    // so that later clears are unaffected.
    auto road = [] {
        glClearColor(0.6f, 0.6f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
    };
    road();
    marks.draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<int> marked = pixel(32, 32);
    EXPECT_LT(marked[0], 140) << "darker than the road (153)";
    // 70 updates that pass false lay no new marks, and by their end the old marks have gone.
    for (int f = 0; f < 70; ++f) marks.update(pos, p, attr, false, fly);
    road();
    marks.draw();
    EXPECT_NEAR(pixel(32, 32)[0], 153, 2) << "gone a second later";
}

TEST_F(EffectPicture, SkidMarksStopAtMudAndUnderAJump)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clView& v = clGraphics::getInstance().getView();
    NNS_MATRIX cam;
    // The camera is 40 units back with a 60 degree view, so that tyres 16 units apart both fit in
    // the 64 pixel picture.
    nnMakeTranslateMatrix(&cam, 0.0f, 0.0f, -40.0f);
    v.setCameraMatrix(cam);
    v.setFov(60.0f);
    v.setup();
    clCarEffSqueal marks;
    // Seen from above as before: two tyres slide down the picture one unit a
    // frame; the left one crosses mud, the right one flies, both for |y| < 6.
    clMatrix p;
    p.identity();
    p.list[4] = 0.0f;
    p.list[6] = 1.0f;
    p.list[8] = 0.0f;
    p.list[9] = -1.0f;
    p.list[10] = 0.0f;
    clVector3 pos[4];
    tdGroundAttribute attr[4] = {DART1, DART1, MUD1, MUD1};
    bool fly[4] = {false, false, false, false};
    // 37 frames from y = 18 to y = -18, one unit a frame; the gap covers the frames where |y| < 6.
    for (int f = 0; f <= 36; ++f) {
        const float y = 18.0f - float(f);
        const bool gap = std::fabs(y) < 6.0f;
        // Tyre 0, at x = -8, is on mud only during the gap.
        attr[0] = gap ? MUD1 : DART1;
        // Tyre 1, at x = 8, is flagged as flying during the gap and is lifted to z = 1 there.
        fly[1] = gap;
        pos[0].init(-8.0f, y, -2.0f);
        pos[1].init(8.0f, y, gap ? 1.0f : -2.0f);
        // Tyres 2 and 3 stay at x = 0 on mud the whole way, so they must never mark; the probe
        // between the tyres checks this.
        pos[2].init(0.0f, y, -2.0f);
        pos[3].init(0.0f, y, -2.0f);
        marks.update(pos, p, attr, true, fly);
    }
    glClearColor(0.6f, 0.6f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    marks.draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // 40 units away with 60 degrees: 64 pixels span 46.2 units, so world
    // (x, y) sits near pixel (32 + 1.39 x, 32 + 1.39 y).
    struct Probe {
        int x, y;
        bool marked;
        const char* what;
    } probes[] = {
        {21, 46, true, "mud tyre before the mud"},   {21, 32, false, "over the mud"},
        {21, 18, true, "mud tyre after the mud"},    {43, 46, true, "jump tyre before the jump"},
        {43, 32, false, "under the jump"},           {43, 18, true, "jump tyre after landing"},
        {32, 32, false, "between the tyres"},
    };
    // By the mapping above, x = -8 falls near pixel 21 and x = 8 near 43, y = 10 near 46 and y =
    // -10 near 18; y = 0, inside the gap, falls at 32.
    for (const Probe& q : probes) {
        const int r = pixel(q.x, q.y)[0];
        if (q.marked) {
            EXPECT_LT(r, 140) << q.what;
        } else {
            EXPECT_NEAR(r, 153, 2) << q.what;
        }
    }
}

TEST_F(EffectPicture, DropletsShowInTheJungleRiver)
{
    createEffects(STAGE_ID_JUNGLE_MOUNTAIN);
    clEffectWater& w = clEffectWater::getInstance();
    const NNS_VECTORFAST at = {0.0f, 0.0f, 0.0f, 0.0f}, up = {0.0f, 1.0f, 0.0f, 0.0f};
    // Five droplets at the origin, so that the middle pixel is covered.
    for (int k = 0; k < 5; ++k) w.impl().setDroplet(at, up, at, 10.0f, 1.0f, 0.2f);
    clear();
    w.draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    expectHue(pixel(32, 32), demodata::effectRgb("ef_ch_shibuki_c.lno"), "droplets");
}
