/*
 * Declares the vertex layouts, the option enums and the shared texture and blend state for
 * immediate primitives, together with their begin, draw and end calls. Draw calls take untyped
 * vertex pointers that are read as whichever struct matches the format passed to the last begin.
 * Each enum value is turned into GL state only inside the begin calls, and several values share
 * one GL setting.
 */
#pragma once

#include <GL/gl.h>

#include "nn/nnobject.h"
#include "nn/nnstdshader.h"

// Immediate primitives: a begin call sets the whole GL state for a vertex
// format, draws send vertex arrays in it, the end call closes the batch. 2D
// primitives take screen pixels and a priority (an eye-space z between -far
// and -near) and land on exactly those pixels; 3D ones take model
// coordinates under the matrix set with nnSetPrimitive3DMatrix.

enum NNE_PRIM2D_FMT { NNE_PRIM2D_FMT_P = 0, NNE_PRIM2D_FMT_PC = 1, NNE_PRIM2D_FMT_PCT = 2 };
// P, PN and PNT are drawn from client arrays, while PC and PCT are sent vertex by vertex; PC is
// always untextured and unlit.
enum NNE_PRIM3D_FMT {
    NNE_PRIM3D_FMT_P = 0,
    NNE_PRIM3D_FMT_PN = 1,
    NNE_PRIM3D_FMT_PC = 2,
    NNE_PRIM3D_FMT_PNT = 3,
    NNE_PRIM3D_FMT_PCT = 4,
};
enum NNE_PRIM2D_POINT_FMT { NNE_PRIM2D_POINT_FMT_P = 0, NNE_PRIM2D_POINT_FMT_PC = 1 };
enum NNE_PRIM3D_POINT_FMT { NNE_PRIM3D_POINT_FMT_P = 0, NNE_PRIM3D_POINT_FMT_PC = 1 };
enum NNE_PRIM_ALPHABLEND { NNE_PRIM_ALPHABLEND_OFF = 0, NNE_PRIM_ALPHABLEND_ON = 1 };
// Only ADD is additive; BLEND and PS2_CUSTOM both draw as ordinary alpha blending.
enum NNE_PRIM_BLEND { NNE_PRIM_BLEND_ADD = 0, NNE_PRIM_BLEND_BLEND = 1, NNE_PRIM_BLEND_PS2_CUSTOM = 2 };
enum NNE_PRIM_LIGHT { NNE_PRIM_LIGHT_DISABLE = 0, NNE_PRIM_LIGHT_ENABLE = 1, NNE_PRIM_LIGHT_SPECULAR = 2 };
// R culls back faces and L culls front faces.
enum NNE_PRIM_CULL { NNE_PRIM_CULL_NONE = 0, NNE_PRIM_CULL_R = 1, NNE_PRIM_CULL_L = 2 };
enum NNE_PRIM_TRIANGLE { NNE_PRIM_TRIANGLE_LIST = 0, NNE_PRIM_TRIANGLE_STRIP = 1 };
enum NNE_PRIM_LINE { NNE_PRIM_LINE_LIST = 0, NNE_PRIM_LINE_STRIP = 1 };
enum NNE_PRIM_TEXBLEND { NNE_PRIM_TEXBLEND_MODULATE = 0, NNE_PRIM_TEXBLEND_REPLACE = 1 };
// The two REGION values are drawn as plain repeat.
enum NNE_PRIM_TEXWRAP {
    NNE_PRIM_TEXWRAP_REPEAT = 0,
    NNE_PRIM_TEXWRAP_CLAMP = 1,
    NNE_PRIM_TEXWRAP_REGION_REPEAT = 2,
    NNE_PRIM_TEXWRAP_REGION_CLAMP = 3,
};

struct NNS_PRIM2D_P {
    NNS_VECTOR2D Pos;
};
// Col is packed with red in the top byte and alpha in the bottom one.
struct NNS_PRIM2D_PC {
    NNS_VECTOR2D Pos;
    NNS_RGBA8888 Col;
};
struct NNS_PRIM2D_PCT {
    NNS_VECTOR2D Pos;
    NNS_RGBA8888 Col;
    NNS_TEXCOORD Tex;
};
struct NNS_PRIM3D_P {
    NNS_VECTOR Pos;
};
struct NNS_PRIM3D_PN {
    NNS_VECTOR Pos;
    NNS_VECTOR Nrm;
};
struct NNS_PRIM3D_PC {
    NNS_VECTOR Pos;
    NNS_RGBA8888 Col;
};
struct NNS_PRIM3D_PNT {
    NNS_VECTOR Pos;
    NNS_VECTOR Nrm;
    NNS_TEXCOORD Tex;
};
struct NNS_PRIM3D_PCT {
    NNS_VECTOR Pos;
    NNS_RGBA8888 Col;
    NNS_TEXCOORD Tex;
};
// The PNT size must match the stride of 32 given to glVertexPointer; the other checks pin the
// packed layouts that callers build their arrays in.
static_assert(sizeof(NNS_PRIM2D_PCT) == 20 && sizeof(NNS_PRIM3D_PNT) == 32 && sizeof(NNS_PRIM3D_PCT) == 24,
              "primitive vertex layouts");

// Maps (s, t) to (s, 1 - t).
extern const NNS_MATRIX nngEnvMtx;

// These are read at every begin call, not when set, so a change takes effect from the next begin.
extern NNE_PRIM_BLEND nngDrawPrimBlend;
extern NNE_BOOL nngDrawPrimTexture;
extern GLuint nngDrawPrimTexName;
extern GLenum nngDrawPrimTexBlend;
extern NNE_PRIM_TEXCOORD nngDrawPrimTexCoord;
extern GLenum nngDrawPrimTexSWarp;
extern GLenum nngDrawPrimTexTWarp;
extern NNS_MATRIX nnsPrim3DMatrix;

void nnSetPrimitiveBlend(NNE_PRIM_BLEND blend);
void nnSetPrimitiveTexNum(const NNS_TEXLIST* texlist, Sint32 num);
void nnSetPrimitiveTexState(NNE_PRIM_TEXBLEND blend, NNE_PRIM_TEXCOORD coord, NNE_PRIM_TEXWRAP uwrap,
                            NNE_PRIM_TEXWRAP vwrap);
void nnSetPrimitive2DAlphaFuncGL(GLenum func, GLclampf ref);
void nnSetPrimitive2DDepthFuncGL(GLenum func);
void nnSetPrimitive2DDepthMaskGL(GLboolean flag);
void nnSetPrimitive3DAlphaFuncGL(GLenum func, GLclampf ref);
void nnSetPrimitive3DDepthFuncGL(GLenum func);
void nnSetPrimitive3DDepthMaskGL(GLboolean flag);
void nnSetPrimitive3DMaterial(const NNS_RGBA* diffuse, const NNS_RGB* ambient, Float specular);
void nnSetPrimitive3DMaterialGL(const NNS_RGBA* diffuse, const NNS_RGBA* ambient, const NNS_RGBA* specular,
                                Float shininess, const NNS_RGBA* emission);
void nnSetPrimitive3DMatrix(const NNS_MATRIX* mtx);
void nnChangePrimitive3DMatrix(const NNS_MATRIX* mtx);

void nnBeginDrawPrimitive2DCore(NNE_PRIM2D_FMT fmt, NNE_PRIM_ALPHABLEND blend);
// pri is an eye-space z; when it lies outside the 2D clip range, the whole call is dropped.
void nnDrawPrimitive2DCore(GLenum mode, const void* vtx, Sint32 count, Float pri);
void nnEndDrawPrimitive2DCore();
void nnBeginDrawPrimitive2D(NNE_PRIM2D_FMT fmt, NNE_PRIM_ALPHABLEND blend);
void nnDrawPrimitive2D(NNE_PRIM_TRIANGLE type, const void* vtx, Sint32 count, Float pri);
void nnEndDrawPrimitive2D();
void nnBeginDrawPrimitiveLine2D(const NNS_RGBA* col, NNE_PRIM_ALPHABLEND blend);
void nnDrawPrimitiveLine2D(NNE_PRIM_LINE type, const void* vtx, Sint32 count, Float pri);
void nnEndDrawPrimitiveLine2D();
void nnBeginDrawPrimitivePoint2D(NNE_PRIM2D_POINT_FMT fmt, const NNS_RGBA* col, NNE_PRIM_ALPHABLEND blend);
void nnDrawPrimitivePoint2D(const void* vtx, Sint32 count, Float pri);
void nnEndDrawPrimitivePoint2D();

void nnBeginDrawPrimitive3DCore(NNE_PRIM3D_FMT fmt, NNE_PRIM_ALPHABLEND blend, NNE_PRIM_LIGHT light);
// Reads vtx in the format of the last 3D begin; count is a number of vertices, not of primitives.
void nnDrawPrimitive3DCore(GLenum mode, const void* vtx, Sint32 count);
void nnEndDrawPrimitive3DCore();
void nnBeginDrawPrimitive3D(NNE_PRIM3D_FMT fmt, NNE_PRIM_ALPHABLEND blend, NNE_PRIM_LIGHT light, NNE_PRIM_CULL cull);
void nnDrawPrimitive3D(NNE_PRIM_TRIANGLE type, const void* vtx, Sint32 count);
void nnEndDrawPrimitive3D();
void nnBeginDrawPrimitiveLine3D(const NNS_RGBA* col, NNE_PRIM_ALPHABLEND blend);
void nnDrawPrimitiveLine3D(NNE_PRIM_LINE type, const void* vtx, Sint32 count);
void nnEndDrawPrimitiveLine3D();
// With the PC format, each point carries its own color; otherwise col, when not null, colors every
// point.
void nnBeginDrawPrimitivePoint3D(NNE_PRIM3D_POINT_FMT fmt, const NNS_RGBA* col, NNE_PRIM_ALPHABLEND blend);
void nnDrawPrimitivePoint3D(const void* vtx, Sint32 count);
void nnEndDrawPrimitivePoint3D();
