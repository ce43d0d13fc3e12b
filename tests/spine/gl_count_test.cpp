/*
 * Checks the GL call counter. With counting on, each call through the GL functions or the loaded
 * `_gl` pointers adds to one set of totals: calls, draws, primitives, binds, uploads, state
 * changes, and objects made and deleted by kind. The totals are read back with orvaglTotalCounts,
 * orvaglFrameCounts and orvaglLastFrameCounts. Each test opens a small window, switches counting
 * on, resets the totals, builds a scene whose exact cost is known and compares the totals field by
 * field. A buffer swap moves the running frame into the last-frame totals. With counting off, the
 * loaded pointers are the driver's own functions, so nothing is counted.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdint>
#include <cstring>

#include "kernel/tallowmir/glprocs_link.h"
#include "kernel/tallowmir/smpglxh/smpglxsys.h"
#include "support/gl_window.h"

namespace {

class SpineGlCount : public ::testing::Test {
protected:
    // Mesa keeps a small allocation of the programs it makes for drawing past
    // the context's end; it is the driver's, not ours.
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    // The order matters here. Counting goes off before the totals are reset, so nothing after the
    // reset is counted. The resolver is cleared before the entry points are fetched again, so the
    // next test does not inherit driverBindBuffer or a counting wrapper.
    void TearDown() override
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        orvaglSetCounting(false);
        orvaglResetCounts();
        orvaglSetResolver(nullptr);
        orvaglInitProcAddress(0);
    }
};

// Makes a 2x2 texture of one colour with nearest filtering, so every sampled texel is that colour.
// Under counting, each call yields one texture made, one bind, two parameter changes and one
// upload of 2*2*4 = 16 bytes.
GLuint solidTexture(uint32_t rgba)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const uint32_t pixels[4] = {rgba, rgba, rgba, rgba};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return name;
}

// These arrays cover x from 0 to 1, the right half of clip space. The immediate quad in
// drawTwoQuads covers -1 to 0, so on a 16-pixel-wide window x=4 falls on the left quad and x=12 on
// the right one.
const GLfloat l_right_quad[] = {0, -1, 1, -1, 1, 1, 0, 1};
const GLfloat l_quad_uv[] = {0, 0, 1, 0, 1, 1, 0, 1};

// Two textured quads, one bind each: the left one immediate, the right one
// from client arrays set up beforehand.
void drawTwoQuads(GLuint left, GLuint right)
{
    glBindTexture(GL_TEXTURE_2D, left);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(0, -1);
    glTexCoord2f(1, 1);
    glVertex2f(0, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, right);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

// A driver of one entry point, to see every call that reaches it.
int l_driver_binds = 0;
// Counts every call that reaches the fake driver, so a test can tell whether a counting wrapper
// adds or drops calls.
void APIENTRY driverBindBuffer(GLenum, GLuint)
{
    ++l_driver_binds;
}
// Gives an address only for glBindBuffer. Every other loaded pointer stays null, which lets the
// test check that a missing entry point is not filled in.
void* bindBufferOnlyResolver(const char* name)
{
    return std::strcmp(name, "glBindBuffer") == 0 ? reinterpret_cast<void*>(driverBindBuffer) : nullptr;
}

}  // namespace

TEST_F(SpineGlCount, AKnownSceneCountsExactlyItsCallsAndDrawsIt)
{
    testsupport::GlWindow win;
    ASSERT_TRUE(win.open(16, 16));
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, l_right_quad);
    glTexCoordPointer(2, GL_FLOAT, 0, l_quad_uv);

    // Counting starts only after the client-array setup above, so that setup is not part of any
    // total.
    orvaglSetCounting(true);
    orvaglResetCounts();
    GLuint red = solidTexture(0xff0000ffu);
    GLuint green = solidTexture(0xff00ff00u);
    OrvaglCounts made = orvaglTotalCounts();
    EXPECT_EQ(made.made[ORVAGL_TEXTURE], 2u);
    EXPECT_EQ(made.uploads, 2u);
    // The expected value is 2 textures × 2×2 pixels × 4 bytes = 32 bytes.
    EXPECT_EQ(made.uploadBytes, 2u * 2 * 2 * 4);
    EXPECT_EQ(made.textureBinds, 2u);
    // The expected value is 2 textures × 2 glTexParameteri calls = 4. The glTexImage2D calls count
    // as uploads, not as state changes.
    EXPECT_EQ(made.stateChanges, 4u);
    EXPECT_EQ(made.draws, 0u);

    orvaglResetCounts();
    drawTwoQuads(red, green);
    OrvaglCounts scene = orvaglTotalCounts();
    EXPECT_EQ(scene.draws, 2u);
    EXPECT_EQ(scene.primitives, 1u + 2u);  // one quad, a fan of two triangles
    EXPECT_EQ(scene.textureBinds, 2u);
    // The expected value is 2 binds + glBegin + 8 texcoord/vertex calls + glEnd + glDrawArrays =
    // 13.
    EXPECT_EQ(scene.calls, 2u + 1 + 8 + 1 + 1);
    EXPECT_EQ(scene.stateChanges, 0u);
    EXPECT_EQ(scene.colourSets, 0u);
    EXPECT_EQ(scene.uploads, 0u);
    EXPECT_EQ(scene.bufferBinds + scene.programChanges + scene.framebufferBinds + scene.clears, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(testsupport::GlWindow::readPixel(4, 8) >> 8, 0xff0000u);
    EXPECT_EQ(testsupport::GlWindow::readPixel(12, 8) >> 8, 0x00ff00u);

    // Off: the same scene counts nothing and draws the same.
    orvaglSetCounting(false);
    orvaglResetCounts();
    glClear(GL_COLOR_BUFFER_BIT);
    // The textures are swapped against the counted pass, so the pixel checks below prove the
    // uncounted path really draws.
    drawTwoQuads(green, red);
    glColor4f(1, 1, 1, 1);
    OrvaglCounts off = orvaglTotalCounts();
    EXPECT_EQ(off.calls + off.draws + off.textureBinds + off.clears + off.stateChanges, 0u);
    EXPECT_EQ(testsupport::GlWindow::readPixel(4, 8) >> 8, 0x00ff00u);
    EXPECT_EQ(testsupport::GlWindow::readPixel(12, 8) >> 8, 0xff0000u);

    orvaglSetCounting(true);
    // The 0 name in the middle is skipped, so only 2 deletions are counted. The totals are still
    // zero from the uncounted pass, so no reset is needed.
    GLuint names[] = {red, 0, green};
    glDeleteTextures(3, names);
    EXPECT_EQ(orvaglTotalCounts().deleted[ORVAGL_TEXTURE], 2u);
}

TEST_F(SpineGlCount, ObjectsOfEveryKindAreCountedMadeAndDeleted)
{
    testsupport::GlWindow win;
    ASSERT_TRUE(win.open(16, 16));
    orvaglSetCounting(true);
    orvaglResetCounts();

    GLuint buffer = 0;
    // The underscored names are the loaded entry points, so these calls go through whatever the
    // loader put in place.
    _glGenBuffers(1, &buffer);
    _glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const float data[16] = {};
    _glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
    _glBufferSubData(GL_ARRAY_BUFFER, 0, 8, data);
    // Binding 0 still counts as a buffer bind, which gives 2.
    _glBindBuffer(GL_ARRAY_BUFFER, 0);
    _glDeleteBuffers(1, &buffer);

    GLuint framebuffer = 0;
    _glGenFramebuffersEXT(1, &framebuffer);
    _glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    _glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    _glDeleteFramebuffersEXT(1, &framebuffer);

    // A shader object is a piece of a program, not one.
    GLhandleARB program = _glCreateProgramObjectARB();
    GLhandleARB shader = _glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    // Binding program 0 counts as one program change even though it unbinds.
    _glUseProgramObjectARB(0);
    _glDeleteObjectARB(shader);
    _glDeleteObjectARB(program);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    OrvaglCounts c = orvaglTotalCounts();
    EXPECT_EQ(c.bufferBinds, 2u);
    EXPECT_EQ(c.uploads, 2u);
    // The expected value is 16 floats = 64 bytes from glBufferData plus 8 from glBufferSubData =
    // 72.
    EXPECT_EQ(c.uploadBytes, sizeof data + 8);
    EXPECT_EQ(c.framebufferBinds, 2u);
    EXPECT_EQ(c.programChanges, 1u);
    for (int kind : {ORVAGL_BUFFER, ORVAGL_PROGRAM, ORVAGL_FRAMEBUFFER}) {
        EXPECT_EQ(c.made[kind], 1u) << kind;
        EXPECT_EQ(c.deleted[kind], 1u) << kind;
    }
    EXPECT_EQ(c.made[ORVAGL_TEXTURE], 0u);
}

TEST_F(SpineGlCount, TheBufferSwapEndsAFrame)
{
    testsupport::GlWindow win;
    ASSERT_TRUE(win.open(16, 16));
    orvaglSetCounting(true);
    orvaglResetCounts();
    glClear(GL_COLOR_BUFFER_BIT);
    // A draw of 0 vertices still counts as a draw, though it adds no primitives.
    glDrawArrays(GL_TRIANGLES, 0, 0);
    smpGlxSwapBuffers();
    // After the swap, the clear and the draw belong to the last frame, and the running frame
    // starts again at zero calls.
    EXPECT_EQ(orvaglLastFrameCounts().clears, 1u);
    EXPECT_EQ(orvaglLastFrameCounts().draws, 1u);
    EXPECT_EQ(orvaglFrameCounts().calls, 0u);

    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDrawArrays(GL_LINES, 0, 6);
    EXPECT_EQ(orvaglFrameCounts().draws, 2u);
    smpGlxSwapBuffers();
    OrvaglCounts last = orvaglLastFrameCounts();
    EXPECT_EQ(last.draws, 2u);
    // Six vertices make 2 triangles as GL_TRIANGLES and 3 segments as GL_LINES.
    EXPECT_EQ(last.primitives, 2u + 3u);
    EXPECT_EQ(last.clears, 0u);
    // The totals span frames: 1 draw before the first swap plus 2 after it.
    EXPECT_EQ(orvaglTotalCounts().draws, 3u);
}

TEST_F(SpineGlCount, CountingOffLeavesTheDriversOwnEntryPointsAndAddsNoCall)
{
    orvaglSetResolver(bindBufferOnlyResolver);
    orvaglInitProcAddress(0);
    l_driver_binds = 0;
    orvaglResetCounts();
    // With counting off, the loaded pointer is the driver function itself, with no wrapper in
    // between.
    EXPECT_EQ(reinterpret_cast<void*>(_glBindBuffer), reinterpret_cast<void*>(driverBindBuffer));
    _glBindBuffer(GL_ARRAY_BUFFER, 1);
    _glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(l_driver_binds, 2);
    EXPECT_EQ(orvaglTotalCounts().calls, 0u);

    // On: every call still reaches the driver once, and is counted once; a
    // missing entry point stays missing.
    orvaglSetCounting(true);
    EXPECT_EQ(_glUseProgram, nullptr);
    _glBindBuffer(GL_ARRAY_BUFFER, 1);
    EXPECT_EQ(l_driver_binds, 3);
    EXPECT_EQ(orvaglTotalCounts().bufferBinds, 1u);

    // Fetching again while on keeps counting, through the new driver.
    orvaglInitProcAddress(0);
    _glBindBuffer(GL_ARRAY_BUFFER, 1);
    EXPECT_EQ(l_driver_binds, 4);
    EXPECT_EQ(orvaglTotalCounts().bufferBinds, 2u);

    orvaglSetCounting(false);
    // Turning counting off puts the driver's own pointer back.
    EXPECT_EQ(reinterpret_cast<void*>(_glBindBuffer), reinterpret_cast<void*>(driverBindBuffer));
    _glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(l_driver_binds, 5);
    EXPECT_EQ(orvaglTotalCounts().bufferBinds, 2u);
}
