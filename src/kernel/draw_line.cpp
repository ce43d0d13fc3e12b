/*
 * Draws debug lines through the graphics library's primitives and textured squares through the
 * fixed-function pipeline. The square drawers share one path: beginUnitSquare fixes the state and
 * pushes identity projection, texture and model-view matrices with an orthographic unit square.
 * The drawer then issues its strip, and popUnitSquareMatrices undoes the pushes. Each drawer then
 * sets alpha test or culling for the drawer after it. Frame-buffer textures come by id from the
 * frame-buffer object manager.
 */
#include "kernel/draw_line.h"

#include <GL/glu.h>

#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "nn/nndrawprim.h"
#include "kernel/tallowmir/glprocs_link.h"

void drawUnitQuad(float hr, float hq)
{
    // Corner order (0,1), (0,0), (1,1), (1,0) makes two triangles covering the square; hr and hq
    // go to every vertex unchanged.
    glBegin(GL_TRIANGLE_STRIP);
    const float corners[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    for (const auto& c : corners) {
        glTexCoord4f(c[0], c[1], hr, hq);
        glVertex2f(c[0], c[1]);
    }
    glEnd();
}

namespace {

void pushIdentity(GLenum mode)
{
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
}

// The unit-square state the texture and frame-buffer quads share; the caller
// draws its strip and then calls popUnitSquareMatrices().
void beginUnitSquare(bool blend, float hx, float hy)
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    if (blend) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    // The push ends with the model-view matrix current, so this offset moves the square by (hx,
    // hy) in unit-square coordinates.
    pushUnitSquareMatrices();
    glTranslatef(hx, hy, 0.0f);
}

void squareStrip(float s)
{
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, s);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(s, s);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(s, 0.0f);
    glEnd();
}

void cullBackFaces()
{
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

// The plain frame-buffer square of drawFBOColor and drawFBODepth.
void drawFBOTexture(GLuint texture, float hsize, float hx, float hy)
{
    // Turns off any shader program so the fixed-function texture path draws the square.
    _glUseProgram(0);
    beginUnitSquare(false, hx, hy);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    squareStrip(hsize);
    popUnitSquareMatrices();
}

// The primitive settings both lines share: a white material, alpha
// blending, and the camera of the current view.
void setLineState()
{
    const NNS_RGBA diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    const NNS_RGB ambient = {1.0f, 1.0f, 1.0f};
    nnSetPrimitive3DMaterial(&diffuse, &ambient, 1.0f);
    nnSetPrimitiveBlend(NNE_PRIM_BLEND_BLEND);
    nnSetPrimitive3DMatrix(&clGraphics::getInstance().getView().getCameraMatrix());
}

}  // namespace

void pushUnitSquareMatrices()
{
    pushIdentity(GL_PROJECTION);
    // Maps (0,0) to the viewport's bottom left and (1,1) to its top right.
    gluOrtho2D(0.0, 1.0, 0.0, 1.0);
    // Unit 0 is made active first, so the texture-matrix push below acts on it.
    _glActiveTexture(GL_TEXTURE0);
    pushIdentity(GL_TEXTURE);
    pushIdentity(GL_MODELVIEW);
}

void popUnitSquareMatrices()
{
    // Each matrix mode has its own stack, so the pop order only matters in leaving model-view
    // current.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void drawLine(float hsx, float hsy, float hsz, float hex, float hey, float hez)
{
    setLineState();
    const NNS_RGBA green = {0.0f, 1.0f, 0.0f, 1.0f};
    const NNS_PRIM3D_P line[2] = {{{hsx, hsy, hsz}}, {{hex, hey, hez}}};
    nnBeginDrawPrimitiveLine3D(&green, NNE_PRIM_ALPHABLEND_OFF);
    nnDrawPrimitiveLine3D(NNE_PRIM_LINE_LIST, line, 2);
    nnEndDrawPrimitiveLine3D();
}

void drawLine2D(float hsx, float hsy, float hex, float hey, float r, float g, float b, float a)
{
    setLineState();
    const NNS_RGBA color = {r, g, b, a};
    const NNS_PRIM2D_P line[2] = {{{hsx, hsy}}, {{hex, hey}}};
    nnBeginDrawPrimitiveLine2D(&color, NNE_PRIM_ALPHABLEND_OFF);
    nnDrawPrimitiveLine2D(NNE_PRIM_LINE_LIST, line, 2, -1.0f);
    nnEndDrawPrimitiveLine2D();
}

void drawTexture2D(GLuint texture_id, float hsize_x, float hsize_y, float hx, float hy, bool hreset_shader, float u0,
                   float v0, float u1, float v1)
{
    // With hreset_shader false, the program already bound also draws this square.
    if (hreset_shader) {
        _glUseProgram(0);
    }
    beginUnitSquare(false, hx, hy);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_id);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLE_STRIP);
    // The top-left corner takes (u0, v0) and the bottom-right (u1, v1); size (0.5, 0.25) at (0.25,
    // 0.5) covers x 0.25 to 0.75 and y 0.5 to 0.75.
    glTexCoord2f(u0, v0);
    glVertex2f(0.0f, hsize_y);
    glTexCoord2f(u0, v1);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(u1, v0);
    glVertex2f(hsize_x, hsize_y);
    glTexCoord2f(u1, v1);
    glVertex2f(hsize_x, 0.0f);
    glEnd();
    popUnitSquareMatrices();
    glEnable(GL_ALPHA_TEST);
    cullBackFaces();
}

void draw_texture_2D(GLuint texture_id, bool bClearBuf, float x0, float y0, float x1, float y1, float x2, float y2,
                     float x3, float y3, float u0, float v0, float u1, float v1)
{
    // The corners are read in unit-square coordinates, since no offset is added.
    beginUnitSquare(false, 0.0f, 0.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_id);
    if (bClearBuf) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        // The clear empties colour and depth whatever the pushed matrices are.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Under a white quad the texture alone is the colour: replacing gives the
    // same pixels as modulating without a multiply per pixel, and does not
    // depend on the mode an earlier drawer left, which is put back.
    GLint env_mode = GL_MODULATE;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env_mode);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_CULL_FACE);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(u0, v0);
    glVertex2f(x0, y0);
    glTexCoord2f(u0, v1);
    glVertex2f(x1, y1);
    glTexCoord2f(u1, v0);
    glVertex2f(x2, y2);
    glTexCoord2f(u1, v1);
    glVertex2f(x3, y3);
    glEnd();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, env_mode);
    popUnitSquareMatrices();
    glEnable(GL_ALPHA_TEST);
    cullBackFaces();
}

void drawFBOColor(emDrawBufferId draw_buffer_id, float hsize, float hx, float hy)
{
    drawFBOTexture(clFrameBufferObjectManager::getInstance().getColorTextureGLId(draw_buffer_id), hsize, hx, hy);
}

void drawFBODepth(emDrawBufferId draw_buffer_id, float hsize, float hx, float hy)
{
    drawFBOTexture(clFrameBufferObjectManager::getInstance().getDepthTextureGLId(draw_buffer_id), hsize, hx, hy);
    // Only this variant turns the alpha test back on after the square.
    glEnable(GL_ALPHA_TEST);
}

void drawFBOColorBlend(emDrawBufferId draw_buffer_id, float hsize, float hx, float hy, GLenum glsrc, GLenum gldst,
                       bool color)
{
    const GLuint texture = clFrameBufferObjectManager::getInstance().getColorTextureGLId(draw_buffer_id);
    _glUseProgram(0);
    beginUnitSquare(true, hx, hy);
    // Blending stays on with these factors after the call; the equation is set to add.
    glBlendFunc(glsrc, gldst);
    _glBlendEquation(GL_FUNC_ADD);
    if (color) {
        glEnable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        // Without texturing the square is solid black at alpha 1, so the blend factors alone
        // decide its effect; the texture is still bound below.
        glDisable(GL_TEXTURE_2D);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    squareStrip(hsize);
    popUnitSquareMatrices();
    glEnable(GL_ALPHA_TEST);
}

void drawFBOEnding(emDrawBufferId draw_buffer_id, float hsize, float hx, float hy, bool mul, float u0, float v0,
                   float u1, float v1)
{
    const GLuint texture = clFrameBufferObjectManager::getInstance().getColorTextureGLId(draw_buffer_id);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    _glUseProgram(0);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    pushIdentity(GL_PROJECTION);
    // The eye sits at z 0.3 looking at the origin, so the card plane is 0.3 away, inside the 0.1
    // to 2 depth range. At that distance the frustum spans -3 to 3 in x and y.
    glFrustum(-1.0, 1.0, -1.0, 1.0, 0.1, 2.0);
    gluLookAt(0.0, 0.0, 0.3, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    _glActiveTexture(GL_TEXTURE0);
    pushIdentity(GL_TEXTURE);
    pushIdentity(GL_MODELVIEW);
    // These apply to each vertex in reverse order: shifted by (hx - 0.505, hy - 0.48), turned 10
    // degrees about y, then scaled. With hx 0 and hsize 1, x runs from -0.505 to 0.495 before the
    // turn, about -2.17 to 2.13 after scaling, turn ignored.
    glScalef(4.3f, 5.0f, 1.0f);
    glRotatef(10.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(hx - 0.505f, hy - 0.48f, 0.0f);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    if (mul) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2d(u0, v0);
    glVertex2f(0.0f, hsize);
    glTexCoord2d(u0, v1);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2d(u1, v0);
    glVertex2f(hsize, hsize);
    glTexCoord2d(u1, v1);
    glVertex2f(hsize, 0.0f);
    glEnd();
    glEnable(GL_ALPHA_TEST);
    // Pops the same three stacks pushed above, restoring the projection this card replaced.
    popUnitSquareMatrices();
}
