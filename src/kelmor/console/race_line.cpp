/*
 * Draws a flat-coloured band as one triangle strip under a 1280 x 768 orthographic projection with
 * lighting, depth test, textures and shaders off.
 */
#include "kelmor/console/race_line.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "kernel/tallowmir/glprocs_link.h"

clRaceLine::clRaceLine(float start_x, float start_y, float end_x, float end_y)
    : m_start_pos_x(start_x), m_start_pos_y(start_y), m_end_pos_x(end_x), m_end_pos_y(end_y)
{
}

void clRaceLine::DrawLine()
{
    if (!m_draw_flg) {
        return;
    }
    // Both matrices are pushed and reset so that the scene's transforms neither bend the band nor
    // are lost; the pops at the end restore them.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    _glUseProgram(0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // The scene pass before it leaves culling on; the band faces either way.
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    gluOrtho2D(0.0, 1280.0, 0.0, 768.0);
    glColor4f(float(m_color_r) / 255.0f, float(m_color_g) / 255.0f, float(m_color_b) / 255.0f, 1.0f);
    // The band thickens with its vertical span. From y 100 to 400 with the default dist_end of
    // 150, the factor is 300 / 150 + 1 = 3, so a width of 10 gives a band 30 px thick. A dist_end
    // of 0 keeps the factor at 1.
    m_width_dist = m_dist_end != 0.0f ? std::fabs(m_end_pos_y - m_start_pos_y) / m_dist_end + 1.0f : 1.0f;
    const float h = 0.5f * m_width * m_width_dist;
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(m_start_pos_x, m_start_pos_y + h);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(m_start_pos_x, m_start_pos_y - h);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(m_end_pos_x, m_end_pos_y + h);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(m_end_pos_x, m_end_pos_y - h);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
