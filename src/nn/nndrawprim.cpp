/*
 * Draws immediate 2D and 3D primitives through the fixed-function pipeline and the primitive
 * shaders. The setter calls only store blend, texture, alpha and depth test, material and matrix
 * values in file-scope state; none of it reaches GL until a begin call. A begin call sets the
 * whole state for one format from that stored state and records the format in sFmt2d or sFmt3d.
 * The draw calls then send vertices in the recorded format, either from client arrays or one
 * vertex at a time. The end calls do nothing, so what a begin set stays in force until the next
 * begin or until other GL code changes it.
 */
#include "nn/nndrawprim.h"

#include <initializer_list>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nnlight.h"
#include "nn/nnstdshader.h"
#include "nn/nnsystem.h"

// Loaded as the texture matrix only for the PN format with environment texture coordinates.
// glLoadMatrixf reads it column by column, so the last four values are the translation that adds 1
// to t.
const NNS_MATRIX nngEnvMtx = {{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}};

NNE_PRIM_BLEND nngDrawPrimBlend = NNE_PRIM_BLEND_BLEND;
NNE_BOOL nngDrawPrimTexture = NNE_FALSE;
GLuint nngDrawPrimTexName = 0;
GLenum nngDrawPrimTexBlend = GL_MODULATE;
NNE_PRIM_TEXCOORD nngDrawPrimTexCoord = NNE_PRIM_TEXCOORD_UV;
GLenum nngDrawPrimTexSWarp = GL_REPEAT;
GLenum nngDrawPrimTexTWarp = GL_REPEAT;
NNS_MATRIX nnsPrim3DMatrix = {};

namespace {

// Alpha and depth settings for one dimension. The defaults pass only alpha above 0, pass depth
// less than or equal, and write depth; they hold until a setter changes them, and testsAndWrites
// sends one set at each begin call.
struct DepthAlpha {
    GLenum alphaFunc = GL_GREATER;
    GLclampf alphaRef = 0.0f;
    GLenum depthFunc = GL_LEQUAL;
    GLboolean depthMask = GL_TRUE;
};
DepthAlpha s2d, s3d;

// Lighting material used by 3D begins. Diffuse 0.8 and ambient 0.2 are the fixed-function
// defaults.
NNS_RGBA sDiffuse = {0.8f, 0.8f, 0.8f, 1.0f};
NNS_RGBA sAmbient = {0.2f, 0.2f, 0.2f, 1.0f};
NNS_RGBA sSpecular = {0.0f, 0.0f, 0.0f, 1.0f};
Float sShininess = 16.0f;
NNS_RGBA sEmission = {0.0f, 0.0f, 0.0f, 1.0f};

// Format chosen by the last begin call. The draw calls read it to interpret the untyped vertex
// pointer, so a draw made before any begin reads its vertices as position-only.
NNE_PRIM2D_FMT sFmt2d = NNE_PRIM2D_FMT_P;
NNE_PRIM3D_FMT sFmt3d = NNE_PRIM3D_FMT_P;

const GLfloat kWhite[4] = {1, 1, 1, 1};
const GLfloat kBlack[4] = {0, 0, 0, 1};

// Unpacks a word with red in the top byte: 0xFF8000FF gives red 255, green 128, blue 0, alpha 255.
void colorWord(NNS_RGBA8888 c)
{
    glColor4ub(GLubyte(c >> 24), GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c));
}

// Texture unit 0's coordinate array is left as the caller has it: PNT enables it afterwards, and
// the environment path turns it off first. The wrap modes are stored in the bound texture object,
// so they stay with that texture after the batch.
void textureSetUp()
{
    for (GLenum unit = 1; unit < 4; ++unit) {
        _glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    _glActiveTexture(GL_TEXTURE0);
    _glClientActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, nngDrawPrimTexName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(nngDrawPrimTexBlend));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(nngDrawPrimTexSWarp));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(nngDrawPrimTexTWarp));
}

// Unlike textureSetUp, this turns off the coordinate arrays on all four units, and it disables
// texturing on unit 0 only.
void noTexture()
{
    for (GLenum unit = 0; unit < 4; ++unit) {
        _glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    _glClientActiveTexture(GL_TEXTURE0);
    _glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
}

// A null matrix loads identity; either way the matrix mode is back at modelview on return.
void textureMatrix(const NNS_MATRIX* m)
{
    glMatrixMode(GL_TEXTURE);
    if (m != nullptr) {
        glLoadMatrixf(m->M);
    } else {
        glLoadIdentity();
    }
    glMatrixMode(GL_MODELVIEW);
}

// Only NNE_PRIM_BLEND_ADD makes the destination factor GL_ONE (additive); BLEND and PS2_CUSTOM
// both give ordinary alpha-over. The mode is read here, so nnSetPrimitiveBlend takes effect at the
// next begin.
void blend(NNE_PRIM_ALPHABLEND on)
{
    if (on == NNE_PRIM_ALPHABLEND_ON) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, nngDrawPrimBlend == NNE_PRIM_BLEND_ADD ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        _glBlendEquation(GL_FUNC_ADD);
    } else {
        glDisable(GL_BLEND);
    }
}

// Buffer bindings are cleared because the draw calls pass plain memory pointers to glVertexPointer
// and its kin. With a buffer still bound to GL_ARRAY_BUFFER, those pointers would be read as
// offsets into that buffer.
void testsAndWrites(const DepthAlpha& d)
{
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(d.alphaFunc, d.alphaRef);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(d.depthFunc);
    glDepthMask(d.depthMask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    _glBindBuffer(GL_ARRAY_BUFFER, 0);
    _glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void twoSidedOff()
{
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glDisable(GL_VERTEX_PROGRAM_TWO_SIDE);
}

// The eye-space point that the projection puts on screen pixel (x, y) at
// eye depth pri.
void vertex2D(const NNS_VECTOR2D& p, Float pri)
{
    const Float* P = nngProjectionMatrix.M;
    // Pixel to normalized device coordinates, with y flipped. On a 640-wide screen centred at 320,
    // pixel x 480 gives X = 0.5.
    const Float X = 2.0f * (p.x - nngScreen.cx) / nngScreen.w;
    const Float Y = 2.0f * (nngScreen.cy - p.y) / nngScreen.h;
    // c is the clip w of a point at eye depth pri. Solving X = x_clip / c for x uses only P[0],
    // P[8] and P[12] (and the matching y entries), so the other x, y and w terms are taken as
    // zero. With P[11] = -1, P[15] = 0, pri = -10, P[0] = 1 and P[8] = P[12] = 0, c is 10 and X =
    // 0.5 gives x = 5.
    const Float c = pri * P[11] + P[15];
    glVertex3f((X * c - pri * P[8] - P[12]) / P[0], (Y * c - pri * P[9] - P[13]) / P[5], pri);
}

// Any value but STRIP gives separate triangles; lineMode likewise gives separate lines.
GLenum triangleMode(NNE_PRIM_TRIANGLE t)
{
    return t == NNE_PRIM_TRIANGLE_STRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
}

GLenum lineMode(NNE_PRIM_LINE t)
{
    return t == NNE_PRIM_LINE_STRIP ? GL_LINE_STRIP : GL_LINES;
}

}  // namespace

void nnSetPrimitiveBlend(NNE_PRIM_BLEND b)
{
    nngDrawPrimBlend = b;
}

// A null list, or an index outside 0..nTex-1, turns texturing off rather than failing. The texture
// name is only picked up by textureSetUp at the next begin.
void nnSetPrimitiveTexNum(const NNS_TEXLIST* texlist, Sint32 num)
{
    if (texlist == nullptr || num < 0 || num >= texlist->nTex) {
        nngDrawPrimTexture = NNE_FALSE;
        nngDrawPrimTexName = 0;
        return;
    }
    nngDrawPrimTexture = NNE_TRUE;
    nngDrawPrimTexName = texlist->pTexInfoList[num].TexName;
}

// Only REPLACE and CLAMP are mapped. MODULATE becomes GL_MODULATE, and REPEAT and both REGION wrap
// values become GL_REPEAT.
void nnSetPrimitiveTexState(NNE_PRIM_TEXBLEND b, NNE_PRIM_TEXCOORD coord, NNE_PRIM_TEXWRAP uwrap,
                            NNE_PRIM_TEXWRAP vwrap)
{
    nngDrawPrimTexBlend = b == NNE_PRIM_TEXBLEND_REPLACE ? GL_REPLACE : GL_MODULATE;
    nngDrawPrimTexCoord = coord;
    nngDrawPrimTexSWarp = uwrap == NNE_PRIM_TEXWRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    nngDrawPrimTexTWarp = vwrap == NNE_PRIM_TEXWRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

// The six alpha and depth setters only store values. They reach GL at the next begin call of the
// same dimension, not in the middle of a batch.
void nnSetPrimitive2DAlphaFuncGL(GLenum func, GLclampf ref)
{
    s2d.alphaFunc = func;
    s2d.alphaRef = ref;
}

void nnSetPrimitive2DDepthFuncGL(GLenum func)
{
    s2d.depthFunc = func;
}

void nnSetPrimitive2DDepthMaskGL(GLboolean flag)
{
    s2d.depthMask = flag;
}

void nnSetPrimitive3DAlphaFuncGL(GLenum func, GLclampf ref)
{
    s3d.alphaFunc = func;
    s3d.alphaRef = ref;
}

void nnSetPrimitive3DDepthFuncGL(GLenum func)
{
    s3d.depthFunc = func;
}

void nnSetPrimitive3DDepthMaskGL(GLboolean flag)
{
    s3d.depthMask = flag;
}

// Ambient alpha is fixed at 1, and the single specular value becomes a grey. Only
// NNE_PRIM_LIGHT_SPECULAR begins use it, and they also read the shininess and emission, which this
// call leaves unchanged.
void nnSetPrimitive3DMaterial(const NNS_RGBA* diffuse, const NNS_RGB* ambient, Float specular)
{
    sDiffuse = *diffuse;
    sAmbient = {ambient->r, ambient->g, ambient->b, 1.0f};
    sSpecular = {specular, specular, specular, 1.0f};
}

void nnSetPrimitive3DMaterialGL(const NNS_RGBA* diffuse, const NNS_RGBA* ambient, const NNS_RGBA* specular,
                                Float shininess, const NNS_RGBA* emission)
{
    sDiffuse = *diffuse;
    sAmbient = *ambient;
    sSpecular = *specular;
    sShininess = shininess;
    sEmission = *emission;
}

// Stored only; each 3D begin loads it into the modelview matrix.
void nnSetPrimitive3DMatrix(const NNS_MATRIX* mtx)
{
    nnsPrim3DMatrix = *mtx;
}

// Loads the matrix straight into GL and leaves nnsPrim3DMatrix alone, so it moves only the current
// batch; the next 3D begin goes back to the stored matrix.
void nnChangePrimitive3DMatrix(const NNS_MATRIX* mtx)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(mtx->M);
}

// 2D.

void nnBeginDrawPrimitive2DCore(NNE_PRIM2D_FMT fmt, NNE_PRIM_ALPHABLEND alpha)
{
    // With flat shading, each primitive takes the color of its last vertex.
    glShadeModel(GL_FLAT);
    glDisable(GL_CULL_FACE);
    twoSidedOff();
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    testsAndWrites(s2d);
    blend(alpha);
    nnPutFogSwitchGL(nngFogSwitch);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kWhite);
    sFmt2d = fmt;
    // Texturing needs both the PCT format and a texture chosen with nnSetPrimitiveTexNum. The PC
    // and P formats, and PCT without a texture, draw untextured; PCT coordinates are still sent
    // but go unused.
    if (fmt == NNE_PRIM2D_FMT_PCT && nngDrawPrimTexture) {
        textureSetUp();
        textureMatrix(nullptr);
        nnBindPrimitive2DShaderGL(NNE_TRUE);
    } else {
        noTexture();
        nnBindPrimitive2DShaderGL(NNE_FALSE);
    }
    // The modelview is identity because vertex2D already produces eye-space points; the projection
    // is left as it is.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void nnDrawPrimitive2DCore(GLenum mode, const void* vtx, Sint32 count, Float pri)
{
    // pri must lie in [-f_clip, -n_clip], otherwise the whole call draws nothing. With near 1 and
    // far 1000, pri -1 and -1000 draw, while -0.5 and -1001 do not.
    if (pri > -nngClip2d.n_clip || pri < -nngClip2d.f_clip) {
        return;
    }
    glBegin(mode);
    for (Sint32 i = 0; i < count; ++i) {
        // The format comes from the last 2D begin; any value other than PC or PCT is read as plain
        // positions.
        switch (sFmt2d) {
        case NNE_PRIM2D_FMT_PC: {
            const NNS_PRIM2D_PC& v = static_cast<const NNS_PRIM2D_PC*>(vtx)[i];
            colorWord(v.Col);
            vertex2D(v.Pos, pri);
            break;
        }
        case NNE_PRIM2D_FMT_PCT: {
            const NNS_PRIM2D_PCT& v = static_cast<const NNS_PRIM2D_PCT*>(vtx)[i];
            colorWord(v.Col);
            glTexCoord2f(v.Tex.u, v.Tex.v);
            vertex2D(v.Pos, pri);
            break;
        }
        default:
            vertex2D(static_cast<const NNS_PRIM2D_P*>(vtx)[i].Pos, pri);
            break;
        }
    }
    glEnd();
}

// Nothing is restored at the end; the next begin resets what it needs.
void nnEndDrawPrimitive2DCore() {}

void nnBeginDrawPrimitive2D(NNE_PRIM2D_FMT fmt, NNE_PRIM_ALPHABLEND alpha)
{
    nnBeginDrawPrimitive2DCore(fmt, alpha);
}

void nnDrawPrimitive2D(NNE_PRIM_TRIANGLE type, const void* vtx, Sint32 count, Float pri)
{
    nnDrawPrimitive2DCore(triangleMode(type), vtx, count, pri);
}

void nnEndDrawPrimitive2D() {}

void nnBeginDrawPrimitiveLine2D(const NNS_RGBA* col, NNE_PRIM_ALPHABLEND alpha)
{
    // The color is set after the core begin and holds for every vertex, since the P format sends
    // no per-vertex color.
    nnBeginDrawPrimitive2DCore(NNE_PRIM2D_FMT_P, alpha);
    glColor4f(col->r, col->g, col->b, col->a);
}

void nnDrawPrimitiveLine2D(NNE_PRIM_LINE type, const void* vtx, Sint32 count, Float pri)
{
    nnDrawPrimitive2DCore(lineMode(type), vtx, count, pri);
}

void nnEndDrawPrimitiveLine2D() {}

void nnBeginDrawPrimitivePoint2D(NNE_PRIM2D_POINT_FMT fmt, const NNS_RGBA* col, NNE_PRIM_ALPHABLEND alpha)
{
    // With the PC format, each vertex's own color replaces col; a null col keeps whatever GL color
    // is current.
    nnBeginDrawPrimitive2DCore(fmt == NNE_PRIM2D_POINT_FMT_PC ? NNE_PRIM2D_FMT_PC : NNE_PRIM2D_FMT_P, alpha);
    if (col != nullptr) {
        glColor4f(col->r, col->g, col->b, col->a);
    }
}

void nnDrawPrimitivePoint2D(const void* vtx, Sint32 count, Float pri)
{
    nnDrawPrimitive2DCore(GL_POINTS, vtx, count, pri);
}

void nnEndDrawPrimitivePoint2D() {}

// 3D.

void nnBeginDrawPrimitive3DCore(NNE_PRIM3D_FMT fmt, NNE_PRIM_ALPHABLEND alpha, NNE_PRIM_LIGHT light)
{
    glShadeModel(GL_SMOOTH);
    twoSidedOff();
    testsAndWrites(s3d);
    // Generic attribute arrays are switched off here because glDrawArrays would also fetch from
    // any enabled one.
    for (GLuint attr : {6u, 7u, 1u, 5u}) {
        _glDisableVertexAttribArrayARB(attr);
    }
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    blend(alpha);
    nnPutFogSwitchGL(nngFogSwitch);
    // ENABLE lights with ambient and diffuse only (black specular and emission, shininess 0).
    // SPECULAR adds the stored specular, shininess and emission. Any other value turns lighting
    // off and draws in the stored diffuse color.
    switch (light) {
    case NNE_PRIM_LIGHT_ENABLE:
        glEnable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &sAmbient.r);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &sDiffuse.r);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kBlack);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kBlack);
        glColor4fv(kWhite);
        _glSecondaryColor3f(0, 0, 0);
        break;
    case NNE_PRIM_LIGHT_SPECULAR:
        glEnable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &sAmbient.r);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &sDiffuse.r);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &sSpecular.r);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, sShininess);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &sEmission.r);
        glColor4fv(kWhite);
        _glSecondaryColor3f(0, 0, 0);
        break;
    default:
        glDisable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kWhite);
        glColor4fv(&sDiffuse.r);
        break;
    }
    // Any light value other than DISABLE counts as lit for the shader, but the PCT and P formats
    // always bind the unlit shader.
    const NNE_BOOL lit = light != NNE_PRIM_LIGHT_DISABLE ? NNE_TRUE : NNE_FALSE;
    sFmt3d = fmt;
    switch (fmt) {
    case NNE_PRIM3D_FMT_PN:
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        // The environment path turns off the unit 0 coordinate array because PN vertices carry no
        // texture coordinates.
        if (nngDrawPrimTexCoord == NNE_PRIM_TEXCOORD_ENVIRONMENT) {
            _glClientActiveTexture(GL_TEXTURE0);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            textureSetUp();
            textureMatrix(&nngEnvMtx);
            nnBindPrimitive3DShaderGL(lit, NNE_TRUE, NNE_PRIM_TEXCOORD_ENVIRONMENT);
        } else {
            noTexture();
            nnBindPrimitive3DShaderGL(lit, NNE_FALSE, NNE_PRIM_TEXCOORD_UV);
        }
        break;
    case NNE_PRIM3D_FMT_PNT:
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        textureSetUp();
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        textureMatrix(nullptr);
        nnBindPrimitive3DShaderGL(lit, NNE_TRUE, NNE_PRIM_TEXCOORD_UV);
        break;
    // PCT is drawn vertex by vertex, so no client array is set up. It is textured whether or not a
    // texture was chosen, and binds name 0 when none was.
    case NNE_PRIM3D_FMT_PCT:
        textureSetUp();
        textureMatrix(nullptr);
        nnBindPrimitive3DShaderGL(NNE_FALSE, NNE_TRUE, NNE_PRIM_TEXCOORD_UV);
        break;
    case NNE_PRIM3D_FMT_P:
        glEnableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        noTexture();
        nnBindPrimitive3DShaderGL(NNE_FALSE, NNE_FALSE, NNE_PRIM_TEXCOORD_UV);
        break;
    // PC lands here: untextured and unlit, with colors sent per vertex by the draw call.
    default:
        noTexture();
        nnBindPrimitive3DShaderGL(NNE_FALSE, NNE_FALSE, NNE_PRIM_TEXCOORD_UV);
        break;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(nnsPrim3DMatrix.M);
}

void nnDrawPrimitive3DCore(GLenum mode, const void* vtx, Sint32 count)
{
    // The strides equal the vertex struct sizes (12, 24 and 32 bytes). PC and PCT go through
    // glBegin, and a format outside the enum draws nothing.
    switch (sFmt3d) {
    case NNE_PRIM3D_FMT_P:
        glVertexPointer(3, GL_FLOAT, 12, vtx);
        glDrawArrays(mode, 0, count);
        break;
    case NNE_PRIM3D_FMT_PN: {
        const NNS_PRIM3D_PN* v = static_cast<const NNS_PRIM3D_PN*>(vtx);
        glVertexPointer(3, GL_FLOAT, 24, &v->Pos);
        glNormalPointer(GL_FLOAT, 24, &v->Nrm);
        glDrawArrays(mode, 0, count);
        break;
    }
    case NNE_PRIM3D_FMT_PNT: {
        const NNS_PRIM3D_PNT* v = static_cast<const NNS_PRIM3D_PNT*>(vtx);
        glVertexPointer(3, GL_FLOAT, 32, &v->Pos);
        glNormalPointer(GL_FLOAT, 32, &v->Nrm);
        _glClientActiveTexture(GL_TEXTURE0);
        glTexCoordPointer(2, GL_FLOAT, 32, &v->Tex);
        glDrawArrays(mode, 0, count);
        break;
    }
    case NNE_PRIM3D_FMT_PC:
        glBegin(mode);
        for (Sint32 i = 0; i < count; ++i) {
            const NNS_PRIM3D_PC& p = static_cast<const NNS_PRIM3D_PC*>(vtx)[i];
            colorWord(p.Col);
            glVertex3fv(&p.Pos.x);
        }
        glEnd();
        break;
    case NNE_PRIM3D_FMT_PCT:
        glBegin(mode);
        for (Sint32 i = 0; i < count; ++i) {
            const NNS_PRIM3D_PCT& p = static_cast<const NNS_PRIM3D_PCT*>(vtx)[i];
            colorWord(p.Col);
            glTexCoord2fv(&p.Tex.u);
            glVertex3fv(&p.Pos.x);
        }
        glEnd();
        break;
    }
}

void nnEndDrawPrimitive3DCore() {}

void nnBeginDrawPrimitive3D(NNE_PRIM3D_FMT fmt, NNE_PRIM_ALPHABLEND alpha, NNE_PRIM_LIGHT light, NNE_PRIM_CULL cull)
{
    nnBeginDrawPrimitive3DCore(fmt, alpha, light);
    // Cull R removes back faces and L removes front faces. Only this begin touches culling, so the
    // state set here outlasts the batch.
    if (cull == NNE_PRIM_CULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(cull == NNE_PRIM_CULL_R ? GL_BACK : GL_FRONT);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void nnDrawPrimitive3D(NNE_PRIM_TRIANGLE type, const void* vtx, Sint32 count)
{
    nnDrawPrimitive3DCore(triangleMode(type), vtx, count);
}

void nnEndDrawPrimitive3D() {}

void nnBeginDrawPrimitiveLine3D(const NNS_RGBA* col, NNE_PRIM_ALPHABLEND alpha)
{
    nnBeginDrawPrimitive3DCore(NNE_PRIM3D_FMT_P, alpha, NNE_PRIM_LIGHT_DISABLE);
    // The color must be set after the core begin, whose unlit branch sets the current color to the
    // stored diffuse.
    glDisable(GL_LIGHTING);
    glColor4f(col->r, col->g, col->b, col->a);
}

void nnDrawPrimitiveLine3D(NNE_PRIM_LINE type, const void* vtx, Sint32 count)
{
    nnDrawPrimitive3DCore(lineMode(type), vtx, count);
}

void nnEndDrawPrimitiveLine3D() {}

void nnBeginDrawPrimitivePoint3D(NNE_PRIM3D_POINT_FMT fmt, const NNS_RGBA* col, NNE_PRIM_ALPHABLEND alpha)
{
    nnBeginDrawPrimitive3DCore(fmt == NNE_PRIM3D_POINT_FMT_PC ? NNE_PRIM3D_FMT_PC : NNE_PRIM3D_FMT_P, alpha,
                               NNE_PRIM_LIGHT_DISABLE);
    glDisable(GL_LIGHTING);
    // A null col keeps the stored diffuse color that the core begin set.
    if (col != nullptr) {
        glColor4f(col->r, col->g, col->b, col->a);
    }
}

void nnDrawPrimitivePoint3D(const void* vtx, Sint32 count)
{
    nnDrawPrimitive3DCore(GL_POINTS, vtx, count);
}

void nnEndDrawPrimitivePoint3D() {}
