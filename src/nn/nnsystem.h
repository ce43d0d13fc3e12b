#pragma once

#include "nn/nnobject.h"

// System set-up, projection and view clipping. The projection, clip records
// and planes are global: a clip test answers for the view applied last. All
// matrices handed to the tests are model-to-view (the view looks down -z).

struct NNS_SCREEN {
    Float xad, yad, cx, cy, ooxad, ooyad, dist, ax, ay, aspect, w, h;
};

// far, near, right, left, bottom, top
struct NNS_CLIP {
    Float f_clip, n_clip, x1, x0, y1, y0;
};

// A side plane: a unit normal over (x or y, z) for a perspective projection,
// (mul, ofs) whose sum is the plane's coordinate for an orthographic one.
union NNS_CLIPPLANE_SIDE {
    struct {
        Float n;
        Float nz;
    };
    struct {
        Float mul;
        Float ofs;
    };
};

struct NNS_CLIPPLANE {
    NNS_CLIPPLANE_SIDE Top, Bottom, Right, Left;
};

enum NNE_PROJECTION_TYPE {
    NNE_PROJECTION_TYPE_PERSPECTIVE = 0,
    NNE_PROJECTION_TYPE_ORTHO = 1,
};

struct NNS_GLEXTENSIONS {
    Sint32 max_texture_units;
    bool light_max_exponent;
    Float max_shininess;
    bool half_float;
    bool NV_vertex_program3;
    bool NV_fragment_program2;
};

struct NNS_CONFIG_GL {
    Sint32 WindowWidth;
    Sint32 WindowHeight;
};

typedef Uint32 NNF_CLIP;
typedef Uint32 NNF_OBJECTSTATUS;
typedef Uint32 NNF_NODESTATUS;
typedef Uint32 NNF_SETNODESTATUS;

enum : Uint32 {
    NNF_CLIP_CROSS_SIDE = 0x0,
    NNF_CLIP_INSIDE = 0x2,
    NNF_CLIP_CROSS_NEAR = 0x4,
    NNF_CLIP_CROSS_FAR = 0x8,
    NNF_CLIP_OUTSIDE = 0x10,

    NNF_OBJECTSTATUS_OUTSIDE = 1,
    NNF_OBJECTSTATUS_INSIDE = 2,
    NNF_OBJECTSTATUS_PARTIAL = 0,
    NNF_OBJECTSTATUS_NOT_NODE_MOTION = 0xFFFFFFFF,

    NNF_NODESTATUS_HIDE = 0x1,
    NNF_NODESTATUS_OUTSIDE_MARK = 0x400,

    NNF_SETNODESTATUS_MARK = 0x2,
    NNF_SETNODESTATUS_NO_MATRIX = 0x8,
    NNF_SETNODESTATUS_NODE_SCALE = 0x10,
    NNF_SETNODESTATUS_BOX_AS_SPHERE = 0x20,
};

extern NNS_SCREEN nngScreen;
extern NNS_CLIP nngClip2d;
extern NNS_CLIP nngClip3d;
extern NNS_CLIPPLANE nngClipPlane;
extern NNS_MATRIX44 nngProjectionMatrix;
extern NNE_PROJECTION_TYPE nngProjectionType;
extern NNS_GLEXTENSIONS nngGLExtensions;

void nnConfigureSystemGL(const NNS_CONFIG_GL* config);
bool nnIsExtensionSupported(const char* extensions, const char* name);

void nnSetProjection(const NNS_MATRIX44* mtx, NNE_PROJECTION_TYPE type);
void nnLoadProjectionMatrixGL(const NNS_MATRIX44* mtx);
void nnSetClipZ(Float znear, Float zfar);
// pos: (left, top), (right, bottom) in screen pixels.
void nnSetClipScreenCoordinates(const NNS_VECTOR2D* pos);
void nnSetClipPlane();

Float nnEstimateMatrixScaling(const NNS_MATRIX* mtx);
NNF_CLIP nnCalcClip(const NNS_VECTOR* center, Float radius, const NNS_MATRIX* mtx);
NNF_CLIP nnCalcClipUniformScale(const NNS_VECTOR* center, Float radius, const NNS_MATRIX* mtx, Float factor);
NNF_CLIP nnCalcClipCore(const NNS_VECTOR* center, Float radius, const NNS_MATRIX* mtx);
NNF_CLIP nnCalcClipBox(const NNS_VECTOR* center, Float sx, Float sy, Float sz, const NNS_MATRIX* mtx);
NNF_CLIP nnCalcClipBoxNode(const NNS_NODE* node, const NNS_MATRIX* mtx);

NNF_OBJECTSTATUS nnCheckObjectClip(const NNS_OBJECT* obj, const NNS_MATRIX* basemtx);
NNF_OBJECTSTATUS nnCheckObjectClipMotion(const NNS_OBJECT* obj, const NNS_MOTION* mot, Float frame,
                                         const NNS_MATRIX* basemtx);
NNF_OBJECTSTATUS nnCheckObjectClipMotionCore(const NNS_OBJECT* obj, const NNS_MOTION* mot, Float frame,
                                             const NNS_MATRIX* basemtx);

// Clip test of node nodeidx under nodemtx into statlist[nodeidx].
void nnCalcClipSetNodeStatus(NNF_NODESTATUS* statlist, const NNS_NODE* nodelist, Sint32 nodeidx,
                             const NNS_MATRIX* nodemtx, Float rootscale, NNF_SETNODESTATUS flag);
// Ors flag into node nodeidx, its following siblings and all their
// descendants, in the lists of the last nnCalcClipSetNodeStatus.
void nnSetUpNodeStatusListFlag(Sint32 nodeidx, NNF_NODESTATUS flag);
