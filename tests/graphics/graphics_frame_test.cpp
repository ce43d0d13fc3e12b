/*
 * Exercises the graphics singleton and its parts through one held 64 x 64 window. It covers the
 * logged construction order, when a view rebuilds its projection and how it keeps its last good
 * one for bad settings, and the view stack and its limits. It also covers a view set up off the GL
 * thread and applied at the next begin, per-frame measures, and the fader's stepping and mask
 * sprite. Other tests check the order in which scene, sprites, callback sprites, fader and debug
 * text stack, and the fixed GL state. Frames run as clearGraphicBuffer, begin, draw, end, and
 * TearDown resets fader, view stack and the first sprite manager between tests.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "graphics/held_window.h"
#include "kernel/debug_font.h"
#include "kernel/draw_line.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "kernel/nn_system.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "kernel/view.h"
#include "nn/nnlight.h"
#include "nn/nnmath.h"
#include "nn/nnprint.h"
#include "nn/nnsystem.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"
#include "support/gl_window.h"

namespace {

class GraphicsFrame : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(graphicstest::holdWindow()); }
    void TearDown() override
    {
        clGraphics& g = clGraphics::getInstance();
        // Level 1 with no time leaves the fader clear and idle, so a test that darkened the screen
        // does not carry it over.
        g.getFader().setFade(1, 1, 0, true);
        while (g.getViewStackIndex() > 0) {
            g.popView();
        }
        // Ending and beginning the sprite manager empties the packets a test entered but never
        // drew.
        g.getSpriteManager(clGraphics::SPRITE_PRW_0)->end();
        g.getSpriteManager(clGraphics::SPRITE_PRW_0)->begin();
    }
};

}  // namespace

TEST_F(GraphicsFrame, ConstructionRunsItsStepsInOrder)
{
    // The constructor logs each step as it runs, view 0 last.
    EXPECT_EQ(graphicstest::constructLog(),
              (std::vector<std::string>{"window", "entry points", "system set-up", "nn system", "path prefixes",
                                        "clear state", "lights", "shader build", "sprite manager", "fader",
                                        "view 0"}));
    clGraphics& g = clGraphics::getInstance();
    EXPECT_NE(g.getNNSystem(), nullptr);
    EXPECT_EQ(g.getFader().getFade(), 1.0f);
    EXPECT_FALSE(g.getFader().isAction());
    EXPECT_EQ(g.getViewStackIndex(), 0);
    int l, t, w, h;
    g.getView().getDrawRect(&l, &t, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(g.getNNSystem()->getMatrixPalette()->nMtx, 512u);
    // An existing frame is kept.
    EXPECT_TRUE(clGraphics::create(clGraphicParam(32, 32, 60, true)));
    EXPECT_EQ(clGraphics::getInstance().getWidth(), 64);
}

TEST_F(GraphicsFrame, ViewsRebuildTheirProjectionOnlyWhenAProjectionSettingChanged)
{
    clView v;
    EXPECT_TRUE(v.isMake());
    NNS_MATRIX44 want;
    // A new view is already built, matching the perspective for aspect 1280/768 and clips 1 to
    // 1,000,000 exactly.
    nnMakePerspectiveMatrix(&want, 0x1FFF, 1280.0f / 768.0f, 1.0f, 1000000.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(v.getProjectionMatrix().M[i], want.M[i]) << i;
    }
    // A new draw rect leaves the projection built; each of fov, aspect, clip and centre clears
    // isMake until setup rebuilds it.
    v.setDrawRect(1, 2, 30, 40);
    EXPECT_TRUE(v.isMake());

    struct Case {
        const char* what;
        void (*change)(clView&);
    } cases[] = {
        {"fov", [](clView& x) { x.setFov(60.0f); }},
        {"aspect", [](clView& x) { x.setAspect(2.0f); }},
        {"clip", [](clView& x) { x.setClip(2.0f, 500.0f); }},
        {"centre", [](clView& x) { x.setCenter(0.25f, -0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clView x;
        NNS_MATRIX44 before = x.getProjectionMatrix();
        c.change(x);
        EXPECT_FALSE(x.isMake());
        x.setup();
        EXPECT_TRUE(x.isMake());
        bool changed = false;
        for (int i = 0; i < 16; ++i) {
            changed |= x.getProjectionMatrix().M[i] != before.M[i];
        }
        EXPECT_TRUE(changed);
    }

    // Settings that divide by zero keep the last projection and say so, once
    // however many frames set them.
    struct Zero {
        const char* what;
        void (*change)(clView&);
    } zeros[] = {
        {"fov under an angle unit", [](clView& x) { x.setFov(0.001f); }},
        {"clip 0 to 0", [](clView& x) { x.setClip(0.0f, 0.0f); }},
        {"clip 5 to 5", [](clView& x) { x.setClip(5.0f, 5.0f); }},
    };
    for (const Zero& z : zeros) {
        SCOPED_TRACE(z.what);
        clView x;
        const NNS_MATRIX44 before = x.getProjectionMatrix();
        ::testing::internal::CaptureStderr();
        for (int frame = 0; frame < 3; ++frame) {
            z.change(x);
            x.make();
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("give no projection"), std::string::npos) << said;
        EXPECT_EQ(said.find("give no projection"), said.rfind("give no projection")) << said;
        for (int i = 0; i < 16; ++i) {
            EXPECT_TRUE(std::isfinite(x.getProjectionMatrix().M[i])) << i;
            EXPECT_EQ(x.getProjectionMatrix().M[i], before.M[i]) << i;
        }
    }
}

// A field of view outside (0, 180) degrees would turn the picture over or
// shrink it to a point: the view keeps its last good angle and says so once
// a cause, however often a good one comes between.
TEST_F(GraphicsFrame, ViewsKeepTheirLastGoodAngleForAFieldOfViewOutsideAHalfTurn)
{
    // cot(30 degrees), from 60 degrees truncated to 10922 angle units.
    const float cot30 = 1.0f / std::tan(10922.0f / 65536.0f * 3.14159265f);
    // An ASSERT inside this lambda returns only from the lambda, so the calls after upright still
    // run.
    auto upright = [&](const clView& v, float a = 1280.0f / 768.0f) {
        const NNS_MATRIX44& p = v.getProjectionMatrix();
        for (float e : p.M) {
            ASSERT_TRUE(std::isfinite(e));
        }
        // Neither turned over (a negative scale) nor squeezed to a point or
        // spread to a line (a scale far from cot 30 degrees).
        EXPECT_NEAR(p.M[5], cot30, 1e-3f);
        EXPECT_NEAR(p.M[0], cot30 / a, 1e-3f);
    };
    const float nan = std::nanf("");
    // Both ends are bad, 0 and 180, along with negatives, huge values, NaN and infinity.
    const float bad[] = {0.0f, -5.0f, 180.0f, 187.0f, 240.0f, 360.0f, 1e30f, -1e30f, nan, INFINITY};
    for (float fov : bad) {
        SCOPED_TRACE(fov);
        clView v;
        v.setFov(60.0f);
        v.make();
        upright(v);
        ::testing::internal::CaptureStderr();
        // Five frames of the same bad angle give one message; the first and last matches sit at
        // the same position.
        for (int frame = 0; frame < 5; ++frame) {
            v.setFov(fov);
            v.make();
            upright(v);
        }
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("field of view"), std::string::npos) << said;
        EXPECT_EQ(said.find("field of view"), said.rfind("field of view")) << said;
        // The aspect still applies with the kept angle.
        v.setAspect(2.0f);
        v.make();
        upright(v, v.getAspect());
        // A bad and a good angle in turn, frame after frame: nothing more.
        ::testing::internal::CaptureStderr();
        // Alternating good and bad 600 times prints nothing more: a good angle in between does not
        // re-arm the once-only message.
        for (int frame = 0; frame < 600; ++frame) {
            v.setFov(frame % 2 == 0 ? 60.0f : fov);
            v.make();
            upright(v, v.getAspect());
        }
        said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "");
    }
    // A view that never said it still does: the cause is each view's own.
    clView fresh;
    ::testing::internal::CaptureStderr();
    // Another view already reported -5, yet this fresh view reports it, so the once-only record
    // lives in each view.
    fresh.setFov(-5.0f);
    fresh.make();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("field of view"), std::string::npos);
    // The edges inside stay: an angle just under a half turn is no fault.
    clView wide;
    ::testing::internal::CaptureStderr();
    wide.setFov(179.0f);
    wide.make();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_GT(wide.getProjectionMatrix().M[5], 0.0f);
    // At 179 degrees the half angle is 89.5, so M[5] = cot 89.5 = tan 0.5 degrees, small but
    // positive.
    EXPECT_NEAR(wide.getProjectionMatrix().M[5], std::tan(0.5f * 3.14159265f / 180.0f), 1e-3f);
}

TEST_F(GraphicsFrame, ViewsShiftAndScaleTheirProjection)
{
    // The centre shifts the projected picture in device units.
    clView c;
    c.setCenter(0.25f, -0.5f);
    c.make();
    NNS_MATRIX44 plain = clView().getProjectionMatrix();
    // The centre enters through M[11]: x adds 0.25 x M[11] to M[8], y adds -0.5 x M[11] to M[9].
    EXPECT_FLOAT_EQ(c.getProjectionMatrix().M[8], plain.M[8] + 0.25f * plain.M[11]);
    EXPECT_FLOAT_EQ(c.getProjectionMatrix().M[9], plain.M[9] - 0.5f * plain.M[11]);

    // The global aspect scale applies to setAspect, not to the constructor.
    clView::setGlobalAspectScale(0.5f);
    clView s;
    EXPECT_FLOAT_EQ(s.getAspect(), 1280.0f / 768.0f);
    s.setAspect(2.0f);
    EXPECT_FLOAT_EQ(s.getAspect(), 1.0f);
    clView::setGlobalAspectScale(1.0f);
}

// A field of view past any angle saturates; one that is not a number keeps
// the angle of the last projection made, with the aspect of now.
TEST_F(GraphicsFrame, FieldsOfViewNoAngleHoldsStayDefined)
{
    clView v;
    v.setFov(60.0f);
    v.make();
    // A NaN angle makes make() reuse the last built angle, 10922 units, while still taking the new
    // aspect 2.
    v.setFov(NAN);
    v.setAspect(2.0f);
    v.make();
    NNS_MATRIX44 want;
    nnMakePerspectiveMatrix(&want, 10922, 2.0f, 1.0f, 1000000.0f);  // 60 x 182.04443, truncated
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(v.getProjectionMatrix().M[i], want.M[i]) << i;
    }
    // Infinite and huge angles only need a finite matrix; any message is captured and discarded.
    for (float fov : {INFINITY, -INFINITY, 1e30f, -1e30f, 3e7f}) {
        SCOPED_TRACE(fov);
        clView x;
        x.setFov(fov);
        ::testing::internal::CaptureStderr();
        x.make();
        ::testing::internal::GetCapturedStderr();
        for (float e : x.getProjectionMatrix().M) {
            EXPECT_TRUE(std::isfinite(e));
        }
    }
}

TEST_F(GraphicsFrame, SetupAppliesViewportProjectionAndClipAndPopRestoresTheOuterView)
{
    clGraphics& g = clGraphics::getInstance();
    clView& outer = g.getView();
    outer.setDrawRect(0, 0, 64, 64);
    outer.setup();
    GLfloat outer_gl[16];
    glGetFloatv(GL_PROJECTION_MATRIX, outer_gl);

    // Index 1 becomes the current view, configured from scratch below.
    g.pushView(false);
    EXPECT_EQ(g.getViewStackIndex(), 1);
    clView& inner = g.getView();
    inner.setDrawRect(8, 4, 32, 16);
    inner.setFov(90.0f);
    inner.setAspect(2.0f);
    inner.setClip(0.5f, 100.0f);
    NNS_MATRIX cam;
    nnMakeTranslateMatrix(&cam, 1.0f, 2.0f, 3.0f);
    inner.setCameraMatrix(cam);
    // The inverse of a translation by (1, 2, 3) translates by (-1, -2, -3), so M[12] is -1.
    EXPECT_FLOAT_EQ(inner.getInvertCameraMatrix().M[12], -1.0f);
    // setup applies the viewport, GL projection, global projection and clip, and a light matrix
    // whose z translation matches the camera's 3.
    inner.setup();

    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(std::vector<GLint>(vp, vp + 4), (std::vector<GLint>{8, 4, 32, 16}));
    GLfloat proj[16];
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    EXPECT_NE(std::vector<GLfloat>(proj, proj + 16), std::vector<GLfloat>(outer_gl, outer_gl + 16));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(nngProjectionMatrix.M[i], inner.getProjectionMatrix().M[i]) << i;
    }
    EXPECT_FLOAT_EQ(nngClip3d.n_clip, 0.5f);
    EXPECT_FLOAT_EQ(nngClip3d.f_clip, 100.0f);
    EXPECT_FLOAT_EQ(nngLightMtx.M[14], 3.0f);

    // Popping re-applies view 0: viewport, both projections, far clip and light matrix all return
    // to its values.
    g.popView();
    EXPECT_EQ(g.getViewStackIndex(), 0);
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(std::vector<GLint>(vp, vp + 4), (std::vector<GLint>{0, 0, 64, 64}));
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    EXPECT_EQ(std::vector<GLfloat>(proj, proj + 16), std::vector<GLfloat>(outer_gl, outer_gl + 16));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(nngProjectionMatrix.M[i], outer.getProjectionMatrix().M[i]) << i;
    }
    EXPECT_FLOAT_EQ(nngClip3d.f_clip, 1000000.0f);
    EXPECT_FLOAT_EQ(nngLightMtx.M[14], 0.0f);
}

TEST_F(GraphicsFrame, APushPastTheLastViewOrAPopBelowTheFirstIsRefused)
{
    clGraphics& g = clGraphics::getInstance();
    // VIEW_STACK_MAX - 1 pushes fill the stack; index 15 is the last slot.
    for (int i = 1; i < clGraphics::VIEW_STACK_MAX; ++i) {
        g.pushView(false);
    }
    EXPECT_EQ(g.getViewStackIndex(), 15);
    testing::internal::CaptureStderr();
    // The extra push prints a message naming pushView and leaves the index; a pop below 0 likewise
    // names popView and stays at 0.
    g.pushView(false);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("pushView"), std::string::npos);
    EXPECT_EQ(g.getViewStackIndex(), 15);
    while (g.getViewStackIndex() > 0) {
        g.popView();
    }
    testing::internal::CaptureStderr();
    g.popView();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("popView"), std::string::npos);
    EXPECT_EQ(g.getViewStackIndex(), 0);
}

TEST_F(GraphicsFrame, AViewSetUpOnAFiberIsAppliedByTheMainThreadAtTheFramesBegin)
{
    clGraphics& g = clGraphics::getInstance();
    glViewport(0, 0, 64, 64);
    clView& v = g.getView();
    v.setDrawRect(2, 3, 20, 10);
    // setup on a thread without GL cannot touch the viewport, so the view is marked pending; begin
    // on the GL thread applies it and clears the mark.
    std::thread fiber([&] { v.setup(); });  // no GL on this thread
    fiber.join();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 64);
    EXPECT_TRUE(v.isSetupPending());
    g.begin();
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(std::vector<GLint>(vp, vp + 4), (std::vector<GLint>{2, 3, 20, 10}));
    EXPECT_FALSE(v.isSetupPending());
    g.end();
    v.setDrawRect(0, 0, 64, 64);
    v.setup();
}

TEST_F(GraphicsFrame, MeasuresReportThePreviousFrame)
{
    clGraphics& g = clGraphics::getInstance();
    clNNSystem& nn = *g.getNNSystem();
    // getObjectMeasure reports the last finished frame and getNowObjectMeasure the current one;
    // end copies now into the report and zeroes now. Three objects set in frame two read 0 until
    // its end, then 3, then 0 after an empty frame.
    g.begin();
    g.end();
    g.begin();
    EXPECT_EQ(nn.getObjectMeasure().nObj, 0);
    nn.getNowObjectMeasure()->nObj = 3;
    nn.getNowObjectMeasure()->nTex = 7;
    EXPECT_EQ(nn.getObjectMeasure().nObj, 0);
    g.end();
    EXPECT_EQ(nn.getObjectMeasure().nObj, 3);
    EXPECT_EQ(nn.getObjectMeasure().nTex, 7);
    EXPECT_EQ(nn.getNowObjectMeasure()->nObj, 0);
    g.begin();
    g.end();
    EXPECT_EQ(nn.getObjectMeasure().nObj, 0);
}

TEST_F(GraphicsFrame, FaderLevelsStepToTheirTargetAndDrawOneMaskSprite)
{
    graphicstest::DemoSprites demo;
    ASSERT_TRUE(demo.ok());
    clGraphics& g = clGraphics::getInstance();
    clSpriteManager& sprites = *g.getSpriteManager(clGraphics::SPRITE_PRW_0);
    clFader fader(&sprites);

    // Half a second to black: covered in exactly 30 frames.
    fader.setFade(1.0f, 0.0f, 0.5f, true);
    int frames = 0;
    while (fader.isAction()) {
        fader.update();
        ++frames;
        ASSERT_LE(frames, 40);
    }
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(fader.getFade(), 0.0f);

    // Times that cannot be stepped land at once; a plain time steps as
    // 1 / (time x 60) a frame.
    struct TimeCase {
        float time;
        int frames;
    } times[] = {{-0.5f, 0}, {0.0f, 0}, {NAN, 0}, {INFINITY, 0}, {-INFINITY, 0}, {0.5f, 30}};
    for (const TimeCase& c : times) {
        SCOPED_TRACE(c.time);
        fader.setFade(1.0f, 0.0f, c.time, true);
        int n = 0;
        while (fader.isAction() && n < 100) {
            fader.update();
            ++n;
        }
        EXPECT_EQ(n, c.frames);
        EXPECT_EQ(fader.getFade(), 0.0f);
    }

    // No time: clear at once, and a clear fader enters nothing.
    fader.setFade(0.0f, 1.0f, 0.0f, true);
    EXPECT_EQ(fader.getFade(), 1.0f);
    EXPECT_FALSE(fader.isAction());
    const int before = sprites.getPacketCount();
    fader.draw();
    EXPECT_EQ(sprites.getPacketCount(), before);

    struct Case {
        float level;
        float alpha;
    } cases[] = {{-0.5f, 1.0f}, {0.0f, 1.0f}, {0.25f, 0.75f}};
    for (const Case& c : cases) {
        fader.setFade(c.level, c.level, 0.0f, false);
        fader.draw();
        ASSERT_EQ(sprites.getPacketCount(), before + 1);
        const clSpriteManager::clPacket_& p = sprites.getPacket(before);
        EXPECT_FLOAT_EQ(p.m_modulate_color.a, c.alpha) << c.level;
        EXPECT_EQ(p.m_blend_mode, nsSprite::BLEND_MODE_SRC_ALPHA_DES_INVERTSRC_ALPHA);
        // Restarting the manager empties its packets, so each case's mask lands at index before.
        sprites.end();
        sprites.begin();
    }
}

namespace {

// Enters the whole texture of the given image at the origin, scaled by sx and sy, into the first
// sprite manager.
void enterMask(int image, float sx, float sy)
{
    clSpriteEntry e(image, true);
    e.setUV(clRect2f{{0.0f, 0.0f}, {1.0f, 1.0f}});
    e.setModulateColor(1, 1, 1, 1);
    e.setPosition(0, 0, 0);
    e.setScale(sx, sy);
    e.setCenter(0, 0);
    clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0)->entry(e);
}

class RedScene : public clGraphics::clCallback {
public:
    void draw() override
    {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

// The scene is red; the callback's end lays the black mask over the top half.
class LayerScene : public RedScene {
public:
    void end() override { enterMask(nsSpriteId::IMAGE_ID_BLACK_MASK, 20.0f, 6.0f); }
};

// One whole frame with the mask entered between the frame's draw and end.
void frameWithMask(int image, float sx, float sy)
{
    clGraphics& g = clGraphics::getInstance();
    g.clearGraphicBuffer();
    g.begin();
    g.draw();
    enterMask(image, sx, sy);
    g.end();
}

// Packs an opaque colour as 0xRRGGBBFF for comparison with window reads.
uint32_t rgb(int r, int g, int b) { return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | 0xFF; }


}  // namespace

TEST_F(GraphicsFrame, LayersStackSceneSpritesCallbackSpritesThenFader)
{
    graphicstest::DemoSprites demo;
    ASSERT_TRUE(demo.ok());
    clGraphics& g = clGraphics::getInstance();
    LayerScene scene;
    clGraphics::clCallback* old = g.setCallback(&scene);
    // Level 0.5 lays the mask at alpha 0.5; white at half over the red scene gives 255, 128, 128.
    g.getFader().setFade(0.5f, 0.5f, 0.0f, false);  // half white over everything

    // Rows count from the bottom, so 16 is the lower half and 48 the upper. The white sprite stays
    // white under half white, while the callback's black mask over the top half becomes 128 grey.
    // That confirms the order scene, frame sprites, callback sprites, fader.
    frameWithMask(nsSpriteId::IMAGE_ID_WHITE_MASK, 10.0f, 12.0f);  // the left half, entered during the frame
    using testsupport::GlWindow;
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(48, 16), rgb(255, 128, 128), 3));  // scene
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(16, 16), rgb(255, 255, 255), 3));  // sprite over the scene
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(16, 48), rgb(128, 128, 128), 3));  // the callback's sprite over it
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(48, 48), rgb(128, 128, 128), 3));

    // A fader fading to black covers the whole picture once it gets there.
    g.getFader().setFade(1.0f, 0.0f, 0.05f, true);
    for (int frame = 0; frame < 3; ++frame) {
        g.clearGraphicBuffer();
        g.begin();
        g.draw();
        g.end();
    }
    EXPECT_FALSE(g.getFader().isAction());
    for (int x : {8, 56}) {
        for (int y : {8, 56}) {
            EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(x, y), rgb(0, 0, 0), 3)) << x << "," << y;
        }
    }
    g.setCallback(old);
}

// A sprite stretched so one texel covers 8 x 8 pixels (as the fader's mask
// covers 20 x 12 on the cabinet's screen) shows its own edge texels up to
// the screen's edge, with nothing of the scene or the border mixed in.
TEST_F(GraphicsFrame, AStretchedSpriteKeepsItsEdgeTexelsAtTheScreenEdge)
{
    graphicstest::DemoSprites demo;
    ASSERT_TRUE(demo.ok());
    clGraphics& g = clGraphics::getInstance();
    RedScene scene;
    clGraphics::clCallback* old = g.setCallback(&scene);
    // Pixel 0 and 63 are the window's first column and top row; both corners must read pure white,
    // with no red and no border colour blended in.
    frameWithMask(nsSpriteId::IMAGE_ID_WHITE_MASK, 160.0f, 96.0f);
    using testsupport::GlWindow;
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(0, 63), rgb(255, 255, 255), 3));  // the sprite's corner
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(1, 62), rgb(255, 255, 255), 3));
    g.setCallback(old);
}

namespace {

// The characters entered since the last flush, as text.
std::string printed()
{
    // Each character takes four vertices, and the first one's s and t sit on a 1/16 grid: the
    // column is the low four bits of the code, the row the high four. 'A' (0x41) is at s = 1/16, t
    // = 4/16; adding 0.5 rounds before truncating.
    std::string s;
    for (int i = 0; i < nnsDebugNum; ++i) {
        const NNS_PRINT_VERTEX& v = nnsPrintBuf[i * 4];
        s += char(int(v.s / 0.0625f + 0.5f) | (int(v.t / 0.0625f + 0.5f) << 4));
    }
    return s;
}

class DebugText : public GraphicsFrame {
protected:
    void SetUp() override
    {
        // A 16 x 16 font shown for id 0, flushed so printed() starts empty.
        GraphicsFrame::SetUp();
        ASSERT_TRUE(clDebugFont::create(16, 16));
        clDebugFont::getInstance().setDisp(true);
        clDebugFont::getInstance().setId(0);
        nnFlushPrint();
    }
};

}  // namespace

TEST_F(DebugText, ShowsByIdAndDisplayFlagAndPrintsTheFormattedTextAsItStands)
{
    clDebugFont& font = clDebugFont::getInstance();
    struct Case {
        int font_id;
        bool disp;
        int call_id;  // -1: the call without an id
        bool shown;
    } cases[] = {
        {0, true, -1, true}, {3, true, -1, false}, {0, false, -1, false},
        {3, true, 3, true},  {0, true, 3, false},  {3, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.font_id) + " " + std::to_string(c.disp) + " " + std::to_string(c.call_id));
        nnFlushPrint();
        font.setId(c.font_id);
        font.setDisp(c.disp);
        if (c.call_id < 0) {
            DebugString(1, 2, "AB%d", 7);
        } else {
            DebugString(c.call_id, 1, 2, "AB%d", 7);
        }
        EXPECT_EQ(printed(), c.shown ? "AB7" : "");
    }
    font.setId(0);
    font.setDisp(true);
    nnFlushPrint();
    // Only the format is expanded: %% gives one %, and the argument "a%db" is printed as it
    // stands.
    DebugString(0, 0, "%d%% %s", 50, "a%db");
    EXPECT_EQ(printed(), "50% a%db");
    nnFlushPrint();
    font.setDisp(false);
    // setStringForce prints even with display off.
    font.setStringForce(0, 0, "W");
    EXPECT_EQ(printed(), "W");
    nnFlushPrint();
    font.setDisp(true);

    // A long line is printed whole, column after column.
    const std::string line(600, 'x');
    DebugString(0, 0, "%s", line.c_str());
    // All 600 characters are kept, each 16 pixels right of the last, so the last starts at 599 x
    // 16 = 9584.
    EXPECT_EQ(nnsDebugNum, 600);
    EXPECT_FLOAT_EQ(nnsPrintBuf[599 * 4].x, 599 * 16.0f);
    nnFlushPrint();
}

TEST_F(DebugText, IsDrawnAboveTheFader)
{
    clGraphics& g = clGraphics::getInstance();
    g.getFader().setFade(0.0f, 0.0f, 0.0f, true);  // covered in black
    DebugString(0, 0, "MMMM");
    g.clearGraphicBuffer();
    g.begin();
    g.draw();
    g.end();
    // After the frame only the blank left for the next frame remains.
    EXPECT_EQ(printed(), " ");  // the frame's blank that leads the next one
    int lit = 0;
    for (int y = 48; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Scans the top 16 window rows, where the first text line lies; shifting out alpha
            // counts any coloured pixel, and more than 20 shows the text was drawn over the black
            // fader.
            lit += (testsupport::GlWindow::readPixel(x, y) >> 8) != 0;
        }
    }
    EXPECT_GT(lit, 20);
    nnFlushPrint();
}

TEST_F(GraphicsFrame, DebugLinesLandOnTheirPixelsUnderTheCurrentView)
{
    clGraphics& g = clGraphics::getInstance();
    clView& v = g.getView();
    v.setDrawRect(0, 0, 64, 64);
    v.setAspect(1.0f);
    v.setFov(90.0f);
    NNS_MATRIX cam;
    nnMakeUnitMatrix(&cam);
    v.setCameraMatrix(cam);
    v.setup();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A 2D line in screen pixels, top-left origin: row 10 from the top.
    drawLine2D(0.0f, 10.5f, 64.0f, 10.5f, 1.0f, 0.0f, 0.0f, 1.0f);
    // A 3D line down the middle, ten units in front of the camera.
    drawLine(0.0f, -5.0f, -10.0f, 0.0f, 5.0f, -10.0f);
    using testsupport::GlWindow;
    // Row 10 from the top is window row 63 - 10 = 53; row 63 - 20 stays black.
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(20, 63 - 10), rgb(255, 0, 0), 3));
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(20, 63 - 20), rgb(0, 0, 0), 3));
    bool green = false;
    for (int x = 30; x <= 33; ++x) {
        green |= graphicstest::near(GlWindow::readPixel(x, 16), rgb(0, 255, 0), 3);
    }
    EXPECT_TRUE(green);
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(10, 16), rgb(0, 0, 0), 3));
    v.setAspect(1.0f);
    v.setFov(45.0f);
}

TEST_F(GraphicsFrame, TheNNSystemPutsGLIntoItsFixedStateAndACopyingPushKeepsTheView)
{
    clGraphics& g = clGraphics::getInstance();
    // initGLState sets alpha test GREATER, blending into 1 - source alpha, depth LESS, lighting
    // and colour material on, culling and fog off, and modelview matrix mode.
    g.getNNSystem()->initGLState();
    GLint v = 0;
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &v);
    EXPECT_EQ(v, GL_GREATER);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glGetIntegerv(GL_BLEND_DST, &v);
    EXPECT_EQ(v, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_DEPTH_FUNC, &v);
    EXPECT_EQ(v, GL_LESS);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    glGetIntegerv(GL_MATRIX_MODE, &v);
    EXPECT_EQ(v, GL_MODELVIEW);
    // initGLTextureState leaves the last unit active with 2D texturing off, so the test returns
    // both unit selections to 0 and turns lighting and blending off for later tests.
    g.getNNSystem()->initGLTextureState();
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &v);
    EXPECT_EQ(v, GL_TEXTURE0 + units - 1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    _glActiveTexture(GL_TEXTURE0);
    _glClientActiveTexture(GL_TEXTURE0);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);

    g.getView().setDrawRect(1, 2, 3, 4);
    // pushView(true) copies the current view, so the new top keeps the rect 1, 2, 3, 4.
    g.pushView(true);
    int l, t, w, h;
    g.getView().getDrawRect(&l, &t, &w, &h);
    EXPECT_EQ(std::vector<int>({l, t, w, h}), std::vector<int>({1, 2, 3, 4}));
    g.popView();
    // Puts view 0 back to the full window and applies it.
    g.getView().setDrawRect(0, 0, 64, 64);
    g.getView().setup();
}
