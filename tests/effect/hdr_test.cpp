#include "effect/glow_fixture.h"

#include <GL/glext.h>

#include "kelmor/effect/hdr.h"
#include "kernel/tallowmir/glprocs_link.h"

using effecttest::Glow;

namespace {

const clHDR::sHDRParam l_after_goal = {0.3f, 0.4f, 0.0f, 0.2f, 1.0f, 0.0f};

GLint boundFramebuffer()
{
    GLint id = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &id);
    return id;
}

}  // namespace

// The scene: red left half, blue right half, depth near.
TEST_F(Glow, HDRFinalCopyMirrorsAndTurnsByTheFlipRate)
{
    struct Case {
        bool mirror;
        float rate;
        bool left_red;     // the left quarter shows the red half
        bool edges_black;  // the outer tenth is cleared black
        bool all_black;    // zero width
    } cases[] = {
        {false, -1.0f, true, false, false}, {false, 0.7f, true, false, false}, {true, -1.0f, false, false, false},
        {true, 0.0f, true, false, false},   {true, 1.0f, false, false, false}, {true, 1.0f / 3.0f, false, true, true},
        {true, 0.2f, true, true, false},    {true, 0.8f, false, true, false},
    };
    clHDR hdr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mirror " << c.mirror << " rate " << c.rate);
        fill(DRAW_BUFFER_ID_MAIN1, 0, 0, 0.5f, 1, 0.8f, 0, 0);
        fill(DRAW_BUFFER_ID_MAIN1, 0.5f, 0, 1, 1, 0, 0, 0.8f);
        bindTarget(0, 1, 0);
        hdr.draw(DRAW_BUFFER_ID_MAIN1, c.mirror, c.rate);
        // The copy lands in the buffer bound before, which stays bound.
        ASSERT_EQ(fbo().getBind(), DRAW_BUFFER_ID_CONSOLE_LAYER);
        uint32_t l = probe(0.45f, 0.5f), r = probe(0.55f, 0.5f), edge = probe(0.02f, 0.5f);
        if (c.all_black) {
            EXPECT_EQ(l | r | edge, 0u);
            continue;
        }
        EXPECT_NEAR(red(l), c.left_red ? 204 : 0, 3);
        EXPECT_NEAR(blue(l), c.left_red ? 0 : 204, 3);
        EXPECT_NEAR(red(r), c.left_red ? 0 : 204, 3);
        if (c.edges_black) {
            EXPECT_EQ(edge, 0u);
        } else {
            EXPECT_NE(edge, 0u);
            EXPECT_EQ(green(edge), 0);
        }
    }
    fbo().unbind();
}

TEST_F(Glow, HDRCopyGoesToTheBoundBufferOfGLAndBackToTheWindow)
{
    clHDR hdr;
    fill(DRAW_BUFFER_ID_MAIN2, 0, 0, 1, 1, 0.2f, 0.4f, 0.6f);
    bindTarget();
    const GLint target = boundFramebuffer();
    hdr.draw_(DRAW_BUFFER_ID_MAIN2, false, -1.0f);
    EXPECT_EQ(boundFramebuffer(), target);
    EXPECT_NEAR(blue(probe(0.5f, 0.5f)), 153, 3);
    fbo().unbind();
    hdr.draw_(DRAW_BUFFER_ID_MAIN2, false, -1.0f);
    EXPECT_EQ(fbo().getBind(), DRAW_BUFFER_ID_TERMINAL);
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A dim scene with a white square in the middle.
TEST_F(Glow, HDRGlareKeepsTheSceneAtDefaultsAndBloomsAfterTheGoal)
{
    auto scene = [] {
        fill(DRAW_BUFFER_ID_MAIN1, 0, 0, 1, 1, 0.25f, 0.25f, 0.25f);
        fill(DRAW_BUFFER_ID_MAIN1, 0.4f, 0.35f, 0.6f, 0.65f, 1, 1, 1);
    };
    clHDR hdr;
    scene();
    bindTarget();
    hdr.draw_(DRAW_BUFFER_ID_MAIN1, false, -1.0f);
    const uint32_t near_default = probe(0.35f, 0.5f), far_default = probe(0.1f, 0.1f);
    EXPECT_NEAR(green(far_default), 64, 3);
    EXPECT_NEAR(green(near_default), 64, 6);
    EXPECT_EQ(green(probe(0.5f, 0.5f)), 255);

    // The glare buffer holds a blurred copy: the square's edge spreads.
    fbo().bind(DRAW_BUFFER_ID_GLARE_X);
    const int edge = green(probe(0.385f, 0.5f, 128, 128));
    EXPECT_GT(edge, 70);
    EXPECT_LT(edge, 250);
    EXPECT_GT(green(probe(0.5f, 0.5f, 128, 128)), 200);

    // A parameter change shows on the very next draw.
    hdr.setParam(l_after_goal);
    scene();
    bindTarget();
    hdr.draw_(DRAW_BUFFER_ID_MAIN1, false, -1.0f);
    const int near = green(probe(0.35f, 0.5f)), wide = green(probe(0.3f, 0.5f)), far = green(probe(0.05f, 0.1f));
    // The bloom reaches far from the square and fades with the distance.
    EXPECT_GT(near, green(near_default) + 40);
    EXPECT_GT(near, wide + 10);
    EXPECT_GT(wide, far + 3);
    fbo().unbind();
}

// The scene leaves its alpha as it pleases; the bloom follows its light only.
TEST_F(Glow, HDRBloomFollowsTheScenesLightWhateverItsAlpha)
{
    clHDR hdr;
    hdr.setParam(l_after_goal);
    const float probes[][2] = {{0.5f, 0.5f}, {0.35f, 0.5f}, {0.3f, 0.5f}, {0.05f, 0.1f}};
    uint32_t seen[2][4];
    for (int k = 0; k < 2; ++k) {
        const float alpha = k == 0 ? 1.0f : 0.0f;
        fill(DRAW_BUFFER_ID_MAIN1, 0, 0, 1, 1, 0.25f, 0.25f, 0.25f, alpha);
        fill(DRAW_BUFFER_ID_MAIN1, 0.4f, 0.35f, 0.6f, 0.65f, 1, 1, 1, alpha);
        bindTarget();
        hdr.draw_(DRAW_BUFFER_ID_MAIN1, false, -1.0f);
        for (int i = 0; i < 4; ++i) {
            seen[k][i] = probe(probes[i][0], probes[i][1]);
        }
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "at " << probes[i][0] << ", " << probes[i][1]);
        EXPECT_NEAR(green(seen[1][i]), green(seen[0][i]), 1);
    }
    // The halo still reaches beyond the near glow.
    EXPECT_GT(green(seen[1][2]), green(seen[1][3]) + 3);
    fbo().unbind();
}

TEST_F(Glow, HDRBeforeInitClassCopiesPlainlyAndSaysSoOnce)
{
    clHDR::freeClass();
    clHDR hdr;
    fill(DRAW_BUFFER_ID_MAIN1, 0, 0, 1, 1, 0.3f, 0.6f, 0.9f);
    bindTarget();
    testing::internal::CaptureStderr();
    hdr.draw_(DRAW_BUFFER_ID_MAIN1, true, -1.0f);
    hdr.draw_(DRAW_BUFFER_ID_MAIN1, true, -1.0f);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NEAR(green(probe(0.5f, 0.5f)), 153, 3);
    EXPECT_EQ(said.find("initClass"), said.rfind("initClass"));
    EXPECT_NE(said.find("initClass"), std::string::npos);
    fbo().unbind();
}

TEST_F(Glow, HDRSkipsABufferOutsideTheTableAndDrainsEarlierErrors)
{
    clHDR hdr;
    bindTarget(0, 0, 1);
    testing::internal::CaptureStderr();
    hdr.draw_(DRAW_BUFFER_ID_TERMINAL, false, -1.0f);
    hdr.draw_(static_cast<emDrawBufferId>(-3), false, -1.0f);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no frame buffer 12"), std::string::npos) << said;
    EXPECT_EQ(blue(probe(0.5f, 0.5f)), 255);

    // An error an earlier drawer left behind is not reported as the glare's.
    glEnable(GLenum(0x7FFF));
    testing::internal::CaptureStderr();
    hdr.draw_(DRAW_BUFFER_ID_MAIN1, false, -1.0f);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("GL error"), std::string::npos) << said;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    fbo().unbind();
}

// The composite only magnifies the glare: no mipmaps are built, and the
// texture stays complete through its linear minification filter.
TEST_F(Glow, HDRGlareBuildsNoMipmapsAndUploadsNothing)
{
    clHDR hdr;
    fill(DRAW_BUFFER_ID_MAIN1, 0, 0, 1, 1, 0.25f, 0.25f, 0.25f);
    bindTarget();
    orvaglSetCounting(true);
    orvaglResetCounts();
    hdr.draw_(DRAW_BUFFER_ID_MAIN1, false, -1.0f);
    const OrvaglCounts c = orvaglTotalCounts();
    orvaglSetCounting(false);
    EXPECT_EQ(c.mipmapBuilds, 0u);
    EXPECT_EQ(c.uploads, 0u);
    EXPECT_EQ(c.made[ORVAGL_TEXTURE] + c.made[ORVAGL_FRAMEBUFFER], 0u);
    EXPECT_GE(c.draws, 4u);  // downscale, two blurs, composite

    glBindTexture(GL_TEXTURE_2D, fbo().getColorTextureGLId(DRAW_BUFFER_ID_GLARE_X));
    GLint min_filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    EXPECT_EQ(min_filter, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    fbo().unbind();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
