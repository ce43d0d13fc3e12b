/*
 * Adds glare to a finished scene. The scene in a source frame buffer is downscaled into GLARE_X,
 * blurred vertically into GLARE_Y and horizontally back into GLARE_X. The HDR program then
 * composites scene, glare and the source's depth into the HDR buffer. That buffer is copied onto
 * whichever target was bound on entry: plain, mirrored, or mid-turn. initClass builds the two
 * shared programs once, and each clHDR copies their pointers when constructed, so an instance
 * without both falls back to copyOnly_.
 */
#include "kelmor/effect/hdr.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cmath>
#include <cstdio>

#include "kernel/draw_line.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "kernel/shaders/shader_gauss2.h"
#include "kernel/shaders/shader_hdr.h"
#include "kernel/tallowmir/glprocs_link.h"

// Shared by every clHDR, created by initClass and deleted by freeClass.
clShaderHDR* clHDR::sm_hdr_shader = nullptr;
clShaderGauss2* clHDR::sm_gauss_shader = nullptr;

namespace {

// A GL error left by a program's construction, reported with the program's name.
void reportMade(const char* what)
{
    // Reports the first pending error, then drains the rest so the next check starts clear.
    const GLenum e = glGetError();
    if (e != GL_NO_ERROR) {
        std::fprintf(stderr, "clHDR: GL error 0x%04x making the %s program\n", unsigned(e), what);
    }
    while (glGetError() != GL_NO_ERROR) {
    }
}

bool validSource(emDrawBufferId source, const char* who, bool* said)
{
    // A source must be one of the main-to-terminal buffer ids, and the frame buffer manager must
    // exist. The message prints only until *said is set.
    if (clFrameBufferObjectManager::isLive() && source >= DRAW_BUFFER_ID_MAIN1 && source < DRAW_BUFFER_ID_TERMINAL) {
        return true;
    }
    if (!*said) {
        std::fprintf(stderr, "%s: no frame buffer %d to draw from, pass skipped\n", who, int(source));
        *said = true;
    }
    return false;
}

// The full quad of a blur pass: the blur direction rides in the third and
// fourth texture coordinates.
void drawBlurQuad(GLuint texture, float dx, float dy)
{
    // Binds on the active unit, which draw_ leaves at 0. A direction of (0, 1) blurs vertically
    // and (1, 0) horizontally.
    glBindTexture(GL_TEXTURE_2D, texture);
    drawUnitQuad(dx, dy);
}

// The finished picture onto the bound target: plain, mirrored, or turning
// about its vertical centre line from plain (rate 0) to mirrored (rate 1).
void finalCopy(GLuint texture, bool mirror, float flip_rate)
{
    float xl = 0.0f, xr = 1.0f, ul = 0.0f, ur = 1.0f;
    bool clear = false;
    if (mirror) {
        // A negative rate means a plain mirror, done by swapping the u coordinates.
        if (flip_rate < 0.0f) {
            ul = 1.0f;
            ur = 0.0f;
        } else {
            // b = sin(rate * pi / 2). At rate 1/3, b = 0.5 and the quad shrinks to the centre
            // line. At 0.5, both branches give x from about 0.293 to 0.707, mirrored, so the
            // switch between them is seamless. At 1, the picture is fully mirrored.
            const float b = std::sin(flip_rate * float(M_PI) * 0.5f);
            clear = true;
            if (flip_rate < 0.5f) {
                xl = b;
                xr = 1.0f - b;
            } else {
                xl = 1.0f - b;
                xr = b;
                ul = 1.0f;
                ur = 0.0f;
            }
        }
    }
    draw_texture_2D(texture, clear, xl, 0.0f, xl, 1.0f, xr, 0.0f, xr, 1.0f, ul, 0.0f, ur, 1.0f);
}

void bindRemembered(clFrameBufferObjectManager& fbo, emDrawBufferId was)
{
    // DRAW_BUFFER_ID_TERMINAL stands for no frame buffer bound, so the default target is restored.
    if (was == DRAW_BUFFER_ID_TERMINAL) {
        fbo.unbind();
    } else {
        fbo.bind(was);
    }
}

}  // namespace

void clHDR::initClass()
{
    // A race without a picture (tests, the headless drive) draws no glare.
    if (glXGetCurrentContext() == nullptr) {
        return;
    }
    // A repeated call keeps programs already built.
    if (sm_hdr_shader == nullptr) {
        sm_hdr_shader = new clShaderHDR();
        reportMade("HDR (hdr.vert, hdr.frag)");
    }
    if (sm_gauss_shader == nullptr) {
        sm_gauss_shader = new clShaderGauss2(clShaderGauss2::MODE_COLOR_TO_COLOR);
        reportMade("glare blur (gauss2.vert, gauss2.frag)");
    }
    // Programs that did not build (their sources missing) are not kept: the
    // race copies its picture without glare, and the next race builds again.
    if (!sm_hdr_shader->getShader()->isLinked() || !sm_gauss_shader->getShader()->isLinked()) {
        // Both are freed even if only one failed, since draw_ needs both.
        freeClass();
    }
}

void clHDR::freeClass()
{
    delete sm_hdr_shader;
    sm_hdr_shader = nullptr;
    delete sm_gauss_shader;
    sm_gauss_shader = nullptr;
}

void clHDR::initParam(sHDRParam& hparam)
{
    // Resets every field, discarding any tuning made before.
    hparam = sHDRParam{1.0f, 0.0f, 0.99985f, 0.92f, 0.92f, 0.05f};
}

// The pointers are copied now. An instance made before initClass stays without programs, and no
// instance may draw after freeClass deletes what these point at.
clHDR::clHDR() : m_hdr_shader(sm_hdr_shader), m_gauss_c_shader(sm_gauss_shader)
{
    initParam(_Param);
    if (m_hdr_shader == nullptr || m_gauss_c_shader == nullptr) {
        return;
    }
    // Sampler units: 0 for the image being drawn, 1 for glare and 2 for depth, matching the units
    // draw2D binds.
    m_gauss_c_shader->bind();
    m_gauss_c_shader->setBaseTexture(0);
    m_hdr_shader->bind();
    m_hdr_shader->setBaseTexture(0);
    m_hdr_shader->setGlareTexture(1);
    m_hdr_shader->setDepthTexture(2);
    m_hdr_shader->setGammaThreshold(_Param.m_gamma_threshold);
    m_hdr_shader->setLuminanceThreshold(_Param.m_luminance_threshold);
    m_hdr_shader->setDepthOffset(_Param.m_depth_offset);
    m_hdr_shader->setDepthMax(_Param.m_depth_max);
    m_hdr_shader->setDepthScale(_Param.m_depth_scale);
    m_hdr_shader->setColorOffset(_Param.m_color_offset);
    clShader::unbind();
}

void clHDR::copyOnly_(emDrawBufferId source, bool mirror, float flip_rate)
{
    // Printed once per instance.
    if (!m_said_no_program) {
        std::fprintf(stderr, "clHDR: no glare programs (made before initClass, or they did not build), so the "
                             "picture is copied without glare\n");
        m_said_no_program = true;
    }
    clShader::unbind();
    // Copies the source straight onto the bound target, without the glare passes.
    finalCopy(clFrameBufferObjectManager::getInstance().getColorTextureGLId(source), mirror, flip_rate);
}

void clHDR::draw_(emDrawBufferId source, bool mirror, float flip_rate)
{
    // The flag is shared with copyOnly_, so after either message neither is printed again by this
    // instance.
    if (!validSource(source, "clHDR", &m_said_no_program)) {
        return;
    }
    if (m_hdr_shader == nullptr || m_gauss_c_shader == nullptr) {
        copyOnly_(source, mirror, flip_rate);
        return;
    }
    clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
    // An error left by an earlier drawer is not the glare's.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Remembered so that the target bound on entry can be restored before the final copy.
    const emDrawBufferId was = fbo.getBind();

    // A flat, unlit, unblended 2D state with a 0..1 orthographic view, so a unit quad fills each
    // viewport. The three matrices pushed here are popped in reverse order after the composite.
    glPolygonMode(GL_FRONT, GL_FILL);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    _glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    clShader::unbind();

    // Downscale the scene into the glare buffer, then blur it along each axis.
    glViewport(0, 0, fbo.getWidth(DRAW_BUFFER_ID_GLARE_X), fbo.getHeight(DRAW_BUFFER_ID_GLARE_X));
    fbo.bind(DRAW_BUFFER_ID_GLARE_X);
    // Ids of -1 leave units 1 and 2 unused.
    nsHDR::draw2D(int(fbo.getColorTextureGLId(source)), -1, -1);
    // draw2D leaves culling on, so it is turned off before the blur quads.
    glDisable(GL_CULL_FACE);
    m_gauss_c_shader->bind();
    fbo.bind(DRAW_BUFFER_ID_GLARE_Y);
    // The second pass writes back into GLARE_X, which the composite reads as the blurred glare.
    drawBlurQuad(fbo.getColorTextureGLId(DRAW_BUFFER_ID_GLARE_X), 0.0f, 1.0f);
    fbo.bind(DRAW_BUFFER_ID_GLARE_X);
    drawBlurQuad(fbo.getColorTextureGLId(DRAW_BUFFER_ID_GLARE_Y), 1.0f, 0.0f);
    clShader::unbind();
    // The error is only reported; the composite still runs.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "clHDR: GL error 0x%04x after the blur of GLARE-X\n", unsigned(error));
    }

    // Composite scene, glare and depth into the HDR buffer.
    glViewport(0, 0, fbo.getWidth(DRAW_BUFFER_ID_HDR), fbo.getHeight(DRAW_BUFFER_ID_HDR));
    fbo.bind(DRAW_BUFFER_ID_HDR);
    m_hdr_shader->bind();
    // The uniforms are sent again every frame, so changes to _Param take effect on the next draw.
    m_hdr_shader->setGammaThreshold(_Param.m_gamma_threshold);
    m_hdr_shader->setLuminanceThreshold(_Param.m_luminance_threshold);
    m_hdr_shader->setDepthOffset(_Param.m_depth_offset);
    m_hdr_shader->setDepthMax(_Param.m_depth_max);
    m_hdr_shader->setDepthScale(_Param.m_depth_scale);
    m_hdr_shader->setColorOffset(_Param.m_color_offset);
    nsHDR::draw2D(int(fbo.getColorTextureGLId(source)), int(fbo.getColorTextureGLId(DRAW_BUFFER_ID_GLARE_X)),
                  int(fbo.getDepthTextureGLId(source)));

    clShader::unbind();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Leaves a fixed state for later drawing (blending off, depth writes and alpha test on), not
    // the state found on entry.
    glDisable(GL_COLOR_MATERIAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_ALPHA_TEST);
    bindRemembered(fbo, was);
    // The view's setup is rerun, when graphics exist, after the glare viewports changed it.
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getView().setup();
    }
    finalCopy(fbo.getColorTextureGLId(DRAW_BUFFER_ID_HDR), mirror, flip_rate);
}

// Draws a unit quad with tex0 on unit 0 and, for ids of zero or more, tex1 on unit 1 and tex2 on
// unit 2. Afterwards units 1 and 2 are disabled and unbound, unit 0 is active and culling stays
// enabled.
void nsHDR::draw2D(int tex0, int tex1, int tex2)
{
    // Binds on whichever unit is active; every caller leaves unit 0 active.
    glBindTexture(GL_TEXTURE_2D, GLuint(tex0));
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (tex1 >= 0) {
        _glActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, GLuint(tex1));
    }
    if (tex2 >= 0) {
        _glActiveTexture(GL_TEXTURE2);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, GLuint(tex2));
    }
    _glActiveTexture(GL_TEXTURE0);
    // Counter-clockwise from the first triangle, so back-face culling keeps it.
    drawUnitQuad();
    if (tex2 >= 0) {
        _glActiveTexture(GL_TEXTURE2);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (tex1 >= 0) {
        _glActiveTexture(GL_TEXTURE1);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    _glActiveTexture(GL_TEXTURE0);
}
