/*
 * Collects debug text as screen-space quads and draws them in one batch. nnInitPrint points the
 * module at a caller's vertex buffer and either takes a font texture or creates the built-in one.
 * nnCharacter, nnPrintC and nnPrint append four vertices per character until the buffer's capacity
 * is reached. nnFlushPrint sets the GL state, draws all pending quads and empties the buffer, and
 * nnExitPrint deletes a texture only when this module made it. All state lives in the nns globals,
 * so printing must come between init and exit.
 */
#include "nn/nnprint.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <initializer_list>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nnlight.h"
#include "nn/nnstdshader.h"
#include "nn/nnsystem.h"

NNS_PRINT_VERTEX* nnsPrintBuf = nullptr;
Sint32 nnsDebugMax = 0;
Sint32 nnsDebugNum = 0;
Float nnsCharSizeX = 16.0f;
Float nnsCharSizeY = 16.0f;
Uint8 nnsCharColor[4] = {192, 192, 192, 255};
Uint32 nnsPrintTexName = 0;
NNE_BOOL nnsLoadDefaultFont = NNE_FALSE;

namespace {

constexpr int kLineMax = 255;
// One font cell is 1/16 of the texture in each direction, the font being a 16 by 16 grid of cells.
constexpr Float kCell = 0.0625f;

void loadDefaultFont()
{
    GLushort rgb[4], a[4];
    for (int i = 0; i < 4; ++i) {
        rgb[i] = nngPrintTableRGB[i];
        a[i] = nngPrintTableA[i];
    }
    // Colour-index pixels go through these maps on upload, so the texture holds the RGBA from the
    // two tables rather than raw indices.
    glPixelMapusv(GL_PIXEL_MAP_I_TO_R, 4, rgb);
    glPixelMapusv(GL_PIXEL_MAP_I_TO_G, 4, rgb);
    glPixelMapusv(GL_PIXEL_MAP_I_TO_B, 4, rgb);
    glPixelMapusv(GL_PIXEL_MAP_I_TO_A, 4, a);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPixelTransferi(GL_MAP_COLOR, GL_TRUE);
    // Rows of one-byte indices are not padded; the alignment is set back to 4, the GL default,
    // afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, NND_PRINT_TEX_SIZE, NND_PRINT_TEX_SIZE, 0, GL_COLOR_INDEX,
                 GL_UNSIGNED_BYTE, nngPrintTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPopAttrib();
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        // An error is only reported; the name is stored and used regardless.
        std::fprintf(stderr, "print: font texture %u: GL error 0x%x\n", name, err);
    }
    nnsPrintTexName = name;
}

}  // namespace

unsigned nnGetPrintBufferSize(int n)
{
    // Four vertices per character, so 100 characters need 100 * 4 * 24 = 9600 bytes.
    return unsigned(n) * 4u * sizeof(NNS_PRINT_VERTEX);
}

void nnInitPrint(void* buf, int n, const void* font)
{
    nnsPrintBuf = static_cast<NNS_PRINT_VERTEX*>(buf);
    nnsDebugMax = n;
    nnsCharSizeX = nnsCharSizeY = 16.0f;
    nnsCharColor[0] = nnsCharColor[1] = nnsCharColor[2] = 192;
    nnsCharColor[3] = 255;
    if (font != nullptr) {
        nnsPrintTexName = *static_cast<const Uint32*>(font);
        nnsLoadDefaultFont = NNE_FALSE;
    } else {
        loadDefaultFont();
        nnsLoadDefaultFont = NNE_TRUE;
    }
    nnsDebugNum = 0;
}

void nnExitPrint()
{
    if (nnsLoadDefaultFont) {
        GLuint name = nnsPrintTexName;
        glDeleteTextures(1, &name);
        nnsLoadDefaultFont = NNE_FALSE;
    }
    nnsPrintTexName = 0;
    // The buffer is the caller's and goes with it: printing before the next
    // set-up must neither write into it nor draw from it.
    nnsPrintBuf = nullptr;
    nnsDebugMax = 0;
    nnsDebugNum = 0;
}

void nnSetPrintSize(float sizex, float sizey)
{
    nnsCharSizeX = sizex;
    nnsCharSizeY = sizey;
}

void nnSetPrintColor(NNS_RGBA8888 c)
{
    nnsCharColor[0] = Uint8(c >> 24);
    nnsCharColor[1] = Uint8(c >> 16);
    nnsCharColor[2] = Uint8(c >> 8);
    nnsCharColor[3] = Uint8(c);
}

void nnCharacter(int x, int y, char ch)
{
    if (nnsPrintBuf == nullptr || nnsDebugNum >= nnsDebugMax) {
        return;
    }
    const Uint8 c = Uint8(ch);
    // The low nibble of the code picks the column and the high nibble the row: code 0x41 starts at
    // s = 1/16, t = 4/16.
    const Float s0 = Float(c & 0xF) * kCell, t0 = Float((c >> 4) & 0xF) * kCell;
    const Float w = nnsCharSizeX, h = nnsCharSizeY;
    // x and y are character cells; with 16-pixel cells, column 3 starts at pixel 48.
    const Float x0 = Float(x) * w, y0 = Float(y) * h;
    const Float pos[4][4] = {
        {x0, y0, s0, t0},
        {x0 + w, y0, s0 + kCell, t0},
        {x0 + w, y0 + h, s0 + kCell, t0 + kCell},
        {x0, y0 + h, s0, t0 + kCell},
    };
    NNS_PRINT_VERTEX* v = nnsPrintBuf + 4 * nnsDebugNum;
    for (int i = 0; i < 4; ++i) {
        v[i].s = pos[i][2];
        v[i].t = pos[i][3];
        v[i].r = nnsCharColor[0];
        v[i].g = nnsCharColor[1];
        v[i].b = nnsCharColor[2];
        v[i].a = nnsCharColor[3];
        v[i].x = pos[i][0];
        v[i].y = pos[i][1];
        v[i].z = 0.0f;
    }
    ++nnsDebugNum;
}

void nnPrintC(int x, int y, const char* s)
{
    if (y < 0 || s == nullptr) {
        return;
    }
    // Columns left of the screen are skipped but still count towards the 255-character cap.
    for (int i = 0; s[i] != '\0' && i < kLineMax; ++i) {
        if (x + i >= 0) {
            nnCharacter(x + i, y, s[i]);
        }
    }
}

void nnPrint(int x, int y, const char* fmt, ...)
{
    if (y < 0) {
        return;
    }
    char line[kLineMax + 1];
    va_list ap;
    va_start(ap, fmt);
    // Longer output is truncated to 255 characters by vsnprintf.
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    nnPrintC(x, y, line);
}

void nnFlushPrint()
{
    if (nnsDebugNum == 0) {
        return;
    }
    glShadeModel(GL_FLAT);
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glDisable(GL_VERTEX_PROGRAM_TWO_SIDE);
    glDisable(GL_LIGHTING);
    nnPutFogSwitchGL(NNE_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _glBlendEquation(GL_FUNC_ADD);
    // The alpha test drops fully transparent font texels.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_DEPTH_TEST);
    // The depth test always passes, so text lands over the scene while depth writes stay on.
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_COLOR_MATERIAL);

    // Generic arrays 6, 7, 1 and 5, the indices nnBindVertexAttributeGL binds, are turned off so
    // only the interleaved arrays feed the draw.
    for (GLuint attr : {6u, 7u, 1u, 5u}) {
        _glDisableVertexAttribArrayARB(attr);
    }
    _glBindBuffer(GL_ARRAY_BUFFER, 0);
    _glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    nnBindPrintShaderGL();
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);

    // Coordinate arrays on units 1 to 3 are off, so only unit 0 takes the font coordinates.
    for (GLenum unit = 1; unit < 4; ++unit) {
        _glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    _glActiveTexture(GL_TEXTURE0);
    _glClientActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, nnsPrintTexName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Pixel projection with the origin at the top left and y growing downward, matching the cell
    // positions from nnCharacter.
    glOrtho(0.0, nngScreen.w, nngScreen.h, 0.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glInterleavedArrays(GL_T2F_C4UB_V3F, 0, nnsPrintBuf);
    // All pending characters go in one draw; the count is cleared afterwards, so the next frame
    // starts empty.
    glDrawArrays(GL_QUADS, 0, 4 * nnsDebugNum);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    nnsDebugNum = 0;
}
