/*
 * Draws a speed effect over the finished scene: rings of the scene's own colour texture, zoomed
 * about the middle and fading inward, then an additive speed-line sprite. draw sets up a
 * unit-square orthographic view and texture state, advances the per-frame zoom and swing, draws
 * layers and lines only past their zoom thresholds, and pops the matrices it pushed. The setters
 * bound their input, so draw works with a finite fade and scaling and a layer count from 0 to
 * LayerNumMax.
 */
#include "kelmor/effect/blur.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kernel/fbo.h"
#include "kernel/shader.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

namespace {

// The inner rectangle's parameters by view type, at full fade and at none.
const float start_l_BlurParam[clBlur::BULR_TYPE_TERM][4] = {
    {0.3f, 0.0f, 0.0f, -0.3f},
    {0.3f, 0.0f, 0.0f, -0.3f},
};
const float end_l_BlurParam[clBlur::BULR_TYPE_TERM][4] = {
    {0.2f, -0.2f, 0.0f, -0.3f},
    {0.2f, -0.2f, 0.0f, -0.3f},
};

// The speed lines' scale by flicker frame: the four mirrorings.
const float UVScaleAnimTable[4][2] = {{3.0f, 3.0f}, {-3.0f, -3.0f}, {-3.0f, 3.0f}, {3.0f, -3.0f}};

}  // namespace

clBlur::clBlur() : m_spr_mgr(new clSpriteManager(4)) {}

clBlur::~clBlur() {}

void clBlur::setFeadPer(float h)
{
    // A NaN or infinite fade becomes 0; any other value is kept, and draw clamps it where used.
    m_fead = std::isfinite(h) ? h : 0.0f;
}

void clBlur::setLayerNum(int h)
{
    m_layer_num = std::clamp(h, 0, LayerNumMax);
}

void clBlur::setLayerScaling(float h)
{
    // Capped from above only; a non-finite value falls back to the default.
    m_layer_scaling = std::isfinite(h) ? std::min(h, LayerScalingMax) : LayerScalingDef;
}

void clBlur::draw(emDrawBufferId source)
{
    // The message is printed once per object; later frames without a source skip silently.
    if (!clFrameBufferObjectManager::isLive() || source < DRAW_BUFFER_ID_MAIN1 || source >= DRAW_BUFFER_ID_TERMINAL) {
        if (!m_said_no_source) {
            std::fprintf(stderr, "clBlur: no frame buffer %d to draw from, pass skipped\n", int(source));
            m_said_no_source = true;
        }
        return;
    }
    const GLuint texture = clFrameBufferObjectManager::getInstance().getColorTextureGLId(source);

    // Projection, modelview and texture matrices are all pushed here and popped below, so the
    // caller's matrices survive the pass.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    clShader::unbind();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_ALPHA_TEST);
    // The sprite pass leaves the alpha test at "greater than 1"; the layers fade.
    glAlphaFunc(GL_GREATER, 0.0f);
    _glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The picture's colour under the layer's own opacity: the scene buffer's
    // alpha is whatever the scene left there. The layers' colour is white, so
    // the texture's colour is taken as it is (the same as modulating by 1).
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // While m_state is set the scaling stays at 1; otherwise it changes by DOWN_K every frame
    // until m_state is set again.
    m_scaling = m_state ? 1.0f : m_scaling + DOWN_K;
    // The swing flips sign every frame, so the zoom alternates by 0.02 either way before scaling.
    m_swing = 0.02f * m_sign;
    m_sign = -m_sign;
    const float zoom = (m_layer_scaling + m_swing) * m_scaling;
    // d stays between 0.8 and 1, so layer opacity and line brightness never drop to zero while
    // drawn.
    const float d = std::clamp(m_fead, 0.8f, 1.0f);

    // k = zoom - 1 must be positive for each layer to crop inward, hence the zoom above 1.
    if (m_focus_line_flag && zoom > 1.0f && m_layer_num > 0) {
        drawLayers_(zoom, d);
    }

    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDisable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);

    // The lines come after the GL state is restored, through the sprite manager's own pass, and
    // only at a stronger zoom than the layers.
    if (m_focus_line_flag && zoom > 1.5f) {
        drawLines_(d);
    }
    // Cycles 0 to 3, choosing the next mirroring of the lines each frame.
    m_center_line_anim_frame = (m_center_line_anim_frame + 1) % 4;
}

void clBlur::drawLayers_(float zoom, float d)
{
    // Any view type other than objective uses the subjective row.
    const int view = m_view_type == BLUR_TYPE_OBJECTIVE ? BLUR_TYPE_OBJECTIVE : BLUR_TYPE_SUBJECTIVE;
    float p[4];
    for (int j = 0; j < 4; ++j) {
        const float s = start_l_BlurParam[view][j];
        // The fade blends the two rows: fade 1 gives the start row, fade 0 the end row.
        p[j] = s + (end_l_BlurParam[view][j] - s) * (1.0f - m_fead);
    }
    // With fade 1 the inner rectangle runs from 0.7 to 0.3 in x and from 0.7 to -0.3 in y.
    const float x0 = 1.0f - p[0] + p[2], x1 = p[0] + p[2];
    const float y0 = 1.0f - p[1] + p[3], y1 = p[1] + p[3];
    const float a = d * Alpha;
    const float k = zoom - 1.0f;
    const float s = 0.1f * m_swing;
    const float outer[5][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}};
    const float inner[5][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    for (int i = 1; i <= m_layer_num; ++i) {
        const float t = float(i) / float(m_layer_num);
        // Layer i crops the texture to the middle fraction m, inset by w on each side. With zoom
        // 1.5 and two layers, layer 1 has m about 0.889 and w about 0.056, layer 2 has m about
        // 0.667 and w about 0.167.
        const float m = 1.0f / (t * t * k + 1.0f);
        const float w = 0.5f - 0.5f * m;
        // Five vertex pairs close the strip on its first corner, making a frame between the screen
        // edge and the inner rectangle.
        glBegin(GL_TRIANGLE_STRIP);
        for (int v = 0; v < 5; ++v) {
            glColor4f(1.0f, 1.0f, 1.0f, a);
            // Outer vertices sample the cropped border, shifted by a tenth of the swing; inner
            // vertices sample the same crop scaled toward the inner rectangle and carry alpha 0,
            // so each layer fades out inward.
            glTexCoord2f(outer[v][0] == 0.0f ? w + s : 1.0f - w + s, outer[v][1] == 0.0f ? w + s : 1.0f - w + s);
            glVertex2f(outer[v][0], outer[v][1]);
            glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
            glTexCoord2f(w + inner[v][0] * m, w + inner[v][1] * m);
            glVertex2f(inner[v][0], inner[v][1]);
        }
        glEnd();
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void clBlur::drawLines_(float d)
{
    // With d from 0.8 to 1, q lies from 0.6 to 0.8, so the lines' alpha is 0.3 to 0.4.
    const float q = std::clamp(d - 0.2f, 0.0f, 1.0f);
    clSpriteEntry lines(nsSpriteId::IMAGE_ID_EF_LINE_B, true);
    lines.setPosition(640.0f, 384.0f, 0.0f);
    lines.setCenter(0.5f, 0.5f);
    // Each frame takes the next mirroring from the table, so the lines flicker.
    lines.setScale(UVScaleAnimTable[m_center_line_anim_frame][0], UVScaleAnimTable[m_center_line_anim_frame][1]);
    lines.m_rot = 0.0f;
    lines.setModulateColor(1.0f, 1.0f, 1.0f, 0.5f * q);
    lines.setBlendMode(nsSprite::BLEND_MODE_ADD);
    // A fresh entry is queued and drawn on each call; nothing is kept between frames.
    m_spr_mgr->begin();
    m_spr_mgr->entry(lines);
    m_spr_mgr->end();
    m_spr_mgr->draw();
}
