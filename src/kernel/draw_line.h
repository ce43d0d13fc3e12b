#pragma once

#include <GL/gl.h>

#include "kernel/fbo_id.h"

// One thing each, drawn with a fully stated fixed-function state: debug
// lines, a texture as a screen quad, and a frame buffer's colour or depth texture as
// a quad. The 2D ones work in the unit square of the viewport,
// origin bottom left. Each restores the matrices it pushed and leaves the
// switches its comment names for the next drawer. Main thread only.

// A green 3D line under the camera of the current view.
void drawLine(float hsx, float hsy, float hsz, float hex, float hey, float hez);
// A 2D line in screen pixels, in the given colour.
void drawLine2D(float hsx, float hsy, float hex, float hey, float r, float g, float b, float a);

// The matrices of a 2D drawer: the projection onto the unit square, the
// texture matrix of unit 0 (made the active unit) and the model-view matrix,
// each pushed as identity. The pop restores all three and leaves the
// model-view matrix current.
void pushUnitSquareMatrices();
void popUnitSquareMatrices();

// The unit square as one counter-clockwise triangle strip, texture
// coordinates (s, t, hr, hq) with s, t the corner; the caller sets the state.
void drawUnitQuad(float hr = 0.0f, float hq = 1.0f);

// Leaves alpha test on and back faces culled.
void drawTexture2D(GLuint texture_id, float hsize_x, float hsize_y, float hx, float hy, bool hreset_shader,
                   float u0, float v0, float u1, float v1);
// The texture on a quadrilateral, corners in strip order; bClearBuf first
// clears the whole buffer to opaque black. Leaves alpha test on and back faces culled.
void draw_texture_2D(GLuint texture_id, bool bClearBuf, float x0, float y0, float x1, float y1, float x2, float y2,
                     float x3, float y3, float u0, float v0, float u1, float v1);

// A frame buffer's colour texture as a square; leaves the alpha test off.
void drawFBOColor(emDrawBufferId draw_buffer_id, float hsize, float hx, float hy);
// Its depth texture; leaves the alpha test on.
void drawFBODepth(emDrawBufferId draw_buffer_id, float hsize, float hx, float hy);
// The colour texture blended with (glsrc, gldst), or with color false an
// untextured black square. Leaves alpha test on, blending on with those
// factors and 2D texturing as it set it.
void drawFBOColorBlend(emDrawBufferId draw_buffer_id, float hsize, float hx, float hy, GLenum glsrc, GLenum gldst,
                       bool color);
// The colour texture on a tilted card seen in perspective; mul false draws
// the card untextured in white. Leaves depth test and alpha test on.
void drawFBOEnding(emDrawBufferId draw_buffer_id, float hsize, float hx, float hy, bool mul, float u0, float v0,
                   float u1, float v1);
