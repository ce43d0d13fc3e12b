/*
 * Checks the frame-buffer manager against live GL. Creating it from the shared parameter list must
 * build each listed buffer complete and at its configured size. bind must record the current id,
 * return the one it replaced and skip GL for the id already recorded, and ids outside the table
 * must throw. A buffer GL refuses must make create fail by name and leave nothing live. The draw
 * helpers must copy MAIN1 into the 64 x 64 window and leave the GL switches they promise. Each
 * test holds the window first and destroys the manager afterwards, so each test's create starts
 * with no manager left over.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <stdexcept>
#include <string>

#include "fbo_param_list.h"
#include "kernel/draw_line.h"
#include "kernel/fbo.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "graphics/held_window.h"
#include "support/gl_window.h"

namespace {

class FrameBuffer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(graphicstest::holdWindow()); }
    void TearDown() override { clFrameBufferObjectManager::destroy(); }

    // Reads the driver's binding rather than the manager's record, so a test can see when the two
    // differ.
    static GLint boundFramebuffer()
    {
        GLint id = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &id);
        return id;
    }

};

// Packs 8-bit channels as 0xRRGGBBAA to compare with window reads; rgba(0, 255, 0, 128) gives
// 0x00FF0080.
uint32_t rgba(int r, int g, int b, int a) { return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a; }


}  // namespace

TEST_F(FrameBuffer, TheTwelveBuffersAreMadeCompleteAtTheConfiguredSizes)
{
    // The expected table below puts the screen-sized buffers at 800 x 480 and the console layers
    // at 1024 x 600, while the shadow, glare and effect buffers keep fixed sizes whatever is set
    // here.
    fboParamListSetSize(800, 480, 1024, 600);
    ASSERT_TRUE(clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL));
    clFrameBufferObjectManager& m = clFrameBufferObjectManager::getInstance();
    // Right after create nothing is bound, so the record holds the terminal id that create was
    // given.
    EXPECT_EQ(m.getBind(), DRAW_BUFFER_ID_TERMINAL);
    // One row per buffer: its expected size, and whether it has a depth texture (only the two main
    // buffers do).
    struct Case {
        emDrawBufferId id;
        int w, h;
        bool depth;
    } cases[] = {
        {DRAW_BUFFER_ID_MAIN1, 800, 480, true},          {DRAW_BUFFER_ID_MAIN2, 800, 480, true},
        {DRAW_BUFFER_ID_SHADOW, 512, 512, false},        {DRAW_BUFFER_ID_SHADOW_STAGE, 512, 512, false},
        {DRAW_BUFFER_ID_SHADOW2, 512, 512, false},       {DRAW_BUFFER_ID_HDR, 800, 480, false},
        {DRAW_BUFFER_ID_GLARE_X, 128, 128, false},       {DRAW_BUFFER_ID_GLARE_Y, 128, 128, false},
        {DRAW_BUFFER_ID_EFFECT, 512, 512, false},        {DRAW_BUFFER_ID_CONSOLE_LAYER, 1024, 600, false},
        {DRAW_BUFFER_ID_CONSOLE_LAYER_2, 1024, 600, false}, {DRAW_BUFFER_ID_CONSOLE_LAYER_3, 1024, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(l_fbo_param_list[c.id].m_buffer_name);
        EXPECT_EQ(m.getWidth(c.id), c.w);
        EXPECT_EQ(m.getHeight(c.id), c.h);
        EXPECT_NE(m.getColorTextureGLId(c.id), 0u);
        EXPECT_EQ(m.getDepthTextureGLId(c.id) != 0, c.depth);
        m.bind(c.id);
        // Completeness is checked with each buffer bound, so a rejected attachment fails under
        // that buffer's name from the trace.
        EXPECT_EQ(_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
        GLint w = 0;
        glBindTexture(GL_TEXTURE_2D, m.getColorTextureGLId(c.id));
        // Reading level 0's width from GL confirms that the texture itself has the size, not only
        // the manager's stored value.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        EXPECT_EQ(w, c.w);
    }
    m.unbind();
    // The shadow texture must clamp to its border; its four border channels sum to 4 with each at
    // most 1, so each is 1.
    glBindTexture(GL_TEXTURE_2D, m.getColorTextureGLId(DRAW_BUFFER_ID_SHADOW));
    GLint wrap = 0;
    GLfloat border[4] = {};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_EQ(wrap, GL_CLAMP_TO_BORDER);
    EXPECT_EQ(border[0] + border[1] + border[2] + border[3], 4.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Sets the shared list to 960 x 576 and 1280 x 768 so later tests do not inherit this test's
    // sizes.
    fboParamListSetSize(960, 576, 1280, 768);
}

TEST_F(FrameBuffer, BindingKeepsTrackAndIssuesNoCallForTheBoundId)
{
    ASSERT_TRUE(clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL));
    clFrameBufferObjectManager& m = clFrameBufferObjectManager::getInstance();
    // bind returns the id it replaced: first the terminal id, then HDR.
    EXPECT_EQ(m.bind(DRAW_BUFFER_ID_HDR), DRAW_BUFFER_ID_TERMINAL);
    EXPECT_NE(boundFramebuffer(), 0);
    EXPECT_EQ(m.bind(DRAW_BUFFER_ID_EFFECT), DRAW_BUFFER_ID_HDR);
    // Someone binds behind the manager's back: binding the recorded id again
    // must not touch GL, so the window stays bound.
    _glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    EXPECT_EQ(m.bind(DRAW_BUFFER_ID_EFFECT), DRAW_BUFFER_ID_EFFECT);
    EXPECT_EQ(boundFramebuffer(), 0);
    // Unbinding returns GL to the window framebuffer and resets the record to the terminal id.
    m.bind(DRAW_BUFFER_ID_MAIN1);
    m.unbind();
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(m.getBind(), DRAW_BUFFER_ID_TERMINAL);

    // The terminal id and 40 fall outside the buffer table, so bind and each getter throw; the
    // refused bind leaves the record unchanged, as the last check shows.
    EXPECT_THROW(m.bind(DRAW_BUFFER_ID_TERMINAL), std::out_of_range);
    EXPECT_THROW(m.getColorTextureGLId(emDrawBufferId(40)), std::out_of_range);
    EXPECT_THROW(m.getWidth(DRAW_BUFFER_ID_TERMINAL), std::out_of_range);
    EXPECT_THROW(m.generateMipmap(DRAW_BUFFER_ID_TERMINAL), std::out_of_range);
    EXPECT_EQ(m.getBind(), DRAW_BUFFER_ID_TERMINAL);
}

TEST_F(FrameBuffer, ABufferGLCannotMakeOrDrawIntoFailsCreateByName)
{
    // A negative width makes texture creation raise a GL error; the float-16 colour type gives an
    // attachment GL reports as incomplete.
    struct Case {
        const char* what;
        int width;
        emColorBufferType type;
    } cases[] = {
        {"a GL error", -4, COLOR_BUFFER_TYPE_RGBA8},
        {"incomplete", 64, COLOR_BUFFER_TYPE_FLOAT_16},  // a depth format as the colour attachment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two real entries are copied so the first builds normally and only the renamed second
        // fails; create is given the list and its length, 2.
        stDrawBufferParam list[2] = {l_fbo_param_list[DRAW_BUFFER_ID_EFFECT], l_fbo_param_list[DRAW_BUFFER_ID_GLARE_Y]};
        list[1].m_buffer_name = "BROKEN";
        list[1].m_width = c.width;
        list[1].m_param_list[PARAM_ID_COLOR].m_create_type = c.type;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(clFrameBufferObjectManager::create(list, 2));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("\"BROKEN\""), std::string::npos) << err;
        // After a failed create no manager is live and the GL error flag is clear, so an error
        // raised inside create does not reach later calls.
        EXPECT_FALSE(clFrameBufferObjectManager::isLive());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

namespace {

// MAIN 1 holds a scene: a red left half, a green right half with half alpha,
// and a near quad over the bottom half at depth 0.5.
void drawSceneIntoMain1()
{
    clFrameBufferObjectManager& m = clFrameBufferObjectManager::getInstance();
    // The previous binding is kept so it can be restored at the end; the viewport takes MAIN1's
    // own size, which differs from the window's.
    emDrawBufferId kept = m.bind(DRAW_BUFFER_ID_MAIN1);
    const int w = m.getWidth(DRAW_BUFFER_ID_MAIN1), h = m.getHeight(DRAW_BUFFER_ID_MAIN1);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Everything a previous test may have left on is switched off, so the quads write their
    // colours unchanged; with identity matrices, x from -1 to 0 is the left half.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    _glUseProgram(0);
    glBegin(GL_QUADS);
    glColor4f(1, 0, 0, 1);
    glVertex2f(-1, -1);
    glVertex2f(0, -1);
    glVertex2f(0, 1);
    glVertex2f(-1, 1);
    glColor4f(0, 1, 0, 0.5f);
    glVertex2f(0, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(0, 1);
    glEnd();
    glEnable(GL_DEPTH_TEST);
    // The second quad writes depth only: colour is masked, and GL_ALWAYS forces the write; z = 0
    // maps to window depth (0 + 1) / 2 = 0.5 over the bottom half.
    glDepthFunc(GL_ALWAYS);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 0, 0);
    glVertex3f(-1, 0, 0);
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LESS);
    // The terminal id means nothing was bound before, so unbind, not bind, restores that.
    if (kept == DRAW_BUFFER_ID_TERMINAL) {
        m.unbind();
    } else {
        m.bind(kept);
    }
    // Puts back the 64 x 64 window viewport that the callers' pixel reads assume.
    glViewport(0, 0, 64, 64);
}

}  // namespace

TEST_F(FrameBuffer, ASceneInMain1CompositesBackAndLeavesTheStatedSwitches)
{
    ASSERT_TRUE(clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL));
    drawSceneIntoMain1();
    const uint32_t red = rgba(255, 0, 0, 255), green = rgba(0, 255, 0, 128), black = rgba(0, 0, 0, 255);
    const uint32_t blue = rgba(0, 0, 255, 255);
    auto clear = [&] {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    };
    using testsupport::GlWindow;

    clear();
    // At GEQUAL 1 the alpha test would reject the half-alpha green if it stayed on; the green read
    // at 44 shows drawFBOColor turns it off.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 1.0f);  // what the frame leaves on; the composite must not drop the green half
    // The copy covers the middle: x 20 and 44 on row 32 land in its red and green halves, while 8
    // and 56 stay the clear blue.
    drawFBOColor(DRAW_BUFFER_ID_MAIN1, 0.5f, 0.25f, 0.25f);
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(20, 32), red));
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(44, 32), green));
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(8, 8), blue));
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(56, 56), blue));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // The depth texture shows as luminance: far (1) white, the quad at 0.5 grey.
    clear();
    // Window rows count from the bottom: row 48 keeps the cleared depth 1 (white) and row 16 the
    // 0.5 quad (128 grey). Unlike the colour copy, this leaves the alpha test on.
    drawFBODepth(DRAW_BUFFER_ID_MAIN1, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(32, 48), rgba(255, 255, 255, 255)));
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(32, 16), rgba(128, 128, 128, 255), 3));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));

    // Blended with source alpha: the half-alpha green mixes with the blue below.
    clear();
    // Half-alpha green over blue gives green 255 x 0.5 = 128, blue 255 x 0.5 = 127, and alpha 0.5
    // x 0.5 + 1 x 0.5 = 0.75, about 192; the opaque red half stays red.
    drawFBOColorBlend(DRAW_BUFFER_ID_MAIN1, 1.0f, 0.0f, 0.0f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true);
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(16, 32), red));
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(48, 32), rgba(0, 128, 127, 192), 3));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint src = 0, dst = 0, eq = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_BLEND_EQUATION, &eq);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(eq, GL_FUNC_ADD);

    // Without colour: an opaque black square of the given size, texturing left off.
    clear();
    // With the colour flag false the square is opaque black and texturing ends off; the test turns
    // blending off itself.
    drawFBOColorBlend(DRAW_BUFFER_ID_MAIN1, 0.5f, 0.5f, 0.5f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false);
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(48, 48), black));
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(16, 16), blue));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glDisable(GL_BLEND);
}

TEST_F(FrameBuffer, TextureQuadsMirrorClearAndLeaveBackFacesCulled)
{
    ASSERT_TRUE(clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL));
    drawSceneIntoMain1();
    const GLuint tex = clFrameBufferObjectManager::getInstance().getColorTextureGLId(DRAW_BUFFER_ID_MAIN1);
    const uint32_t red = rgba(255, 0, 0, 255), green = rgba(0, 255, 0, 128), black = rgba(0, 0, 0, 255);
    using testsupport::GlWindow;

    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // u0 = 1 and u1 = 0 flip the texture left to right, so green reads at x 16 and red at 48; the
    // helper leaves alpha test and back-face culling on.
    drawTexture2D(tex, 1.0f, 1.0f, 0.0f, 0.0f, true, 1.0f, 1.0f, 0.0f, 0.0f);  // u0 > u1: mirrored
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(16, 32), green));
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(48, 32), red));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_BACK);

    // Clearing first blacks out the whole buffer, whatever the quad covers.
    // The copy is exact whatever texture mode an earlier drawer left, and
    // that mode is left as it was.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    // The clear flag blacks the buffer despite the blue clear colour; the quad's red and green
    // read at x 40 and 60.
    draw_texture_2D(tex, true, 0.5f, 1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(16, 32), black));
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(40, 32), red));
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(60, 32), green));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint env_mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env_mode);
    EXPECT_EQ(env_mode, GL_BLEND);
    // Restores the default modulate mode so later draws are not tinted.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // The ending card: textured in perspective, or plain white without mul.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With mul false the card is plain white: x 19 lands on it and x 56 stays blue. Both matrix
    // stacks end at depth 1, so every matrix it pushed was popped.
    drawFBOEnding(DRAW_BUFFER_ID_MAIN1, 0.45f, 0.01f, 0.2f, false, 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(19, 32), rgba(255, 255, 255, 255)));
    EXPECT_TRUE(graphicstest::near(GlWindow::readPixel(56, 32), rgba(0, 0, 255, 255)));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}
