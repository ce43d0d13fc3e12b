#pragma once

#include "nn/nnmath.h"
#include "nn/nnnode.h"

// Steps the palette walks of the node and pose modules share.

// Deepest walks are refused well before the C stack could suffer.
constexpr Sint32 NND_MAX_WALK_DEPTH = 1024;

// Stack entries a walk from node 0 pushes at most (one per level, two for an
// IK joint), counted no further than just past limit.
Sint32 nnNodeWalkDepth(const NNS_NODE* nodes, Sint32 limit);

// The evaluated channels of one node: start values, then what its submotions
// wrote, with the or-ed evaluator results (1 Euler, 2 quaternion).
struct NNS_NODE_CHANNELS {
    NNS_VECTOR tv;
    NNS_VECTOR sv;
    NNS_ROTATE_A32 rv;
    NNS_QUATERNION rq;
    Sint32 tflag, rflag, sflag;
    Sint32 hide;
};

// Evaluates the submotions of node NodeIdx from the cursor on; returns the
// cursor for the next node. clampAtEnd: a clamped motion maps a channel by the
// clamp rule at the channel's end frame. wantHide: hide channels are read.
Sint32 nnEvalNodeChannels(NNS_NODE_CHANNELS* ch, Sint32 NodeIdx, NNF_NODETYPE rtype, const NNS_MOTION* mot,
                          Sint32 cursor, Float frame, bool clampAtEnd, bool wantHide);

// base = basemtx, or the identity when null.
inline void nnSetBaseMatrix(NNS_MATRIX* base, const NNS_MATRIX* basemtx)
{
    if (basemtx) {
        *base = *basemtx;
    } else {
        nnMakeUnitMatrix(base);
    }
}

// What every palette walk keeps for one call.
struct NNS_NODE_WALK {
    const NNS_NODE* nodes;
    NNS_MATRIX* pal;
    NNF_NODESTATUS* stat;
    NNF_SETNODESTATUS flag;
    NNS_MATRIX base;
    NNS_MATRIXSTACK* mstk;
    Float* rootScale;  // the walk family's own, kept between calls
};

// Starts a walk of obj: the base on the stack's current entry, obj named in
// user-callback records. False when there is nothing to walk or the tree does
// not fit the stack (with a message).
bool nnBeginNodeWalk(NNS_NODE_WALK* w, NNS_MATRIX* mtxpal, NNF_NODESTATUS* nodestatlist, const NNS_OBJECT* obj,
                     const NNS_MATRIX* basemtx, NNS_MATRIXSTACK* mstk, NNF_SETNODESTATUS flag, const char* who);

// The clip status of node i under m (the root scale taken from node 0 when
// clipping is asked for), or of an IK chain node under the current root scale.
void nnSetWalkNodeStatus(const NNS_NODE_WALK& w, Sint32 i, const NNS_MATRIX* m, bool hidden);
void nnFinishChainNode(const NNS_NODE_WALK& w, Sint32 i, const NNS_MATRIX* m);

inline void nnRotateNodeMatrix(NNS_MATRIX* m, NNF_NODETYPE type, const NNS_ROTATE_A32& r)
{
    switch (type & 0xF00) {
    case 0x100:
        nnRotateXZYMatrixFast(m, r.x, r.y, r.z);
        break;
    case 0x400:
        nnRotateZXYMatrixFast(m, r.x, r.y, r.z);
        break;
    default:
        nnRotateXYZMatrixFast(m, r.x, r.y, r.z);
        break;
    }
}

inline void nnMakeNodeQuaternion(NNS_QUATERNION* q, NNF_NODETYPE type, const NNS_ROTATE_A32& r)
{
    nnRotXYZtoQuat(q, r.x, r.y, r.z, type & 0xF00);
}

inline void nnNormalizeNodeColumns(NNS_MATRIX* m, NNF_NODETYPE type)
{
    for (Sint32 c = 0; c < 3; ++c) {
        if (type & (0x40000u << c)) {
            nnNormalizeColumn(m, c);
        }
    }
}

// The rest-pose orientation step: the base's 3x3 part, or the normalised columns.
inline void nnOrientNodeMatrix(NNS_MATRIX* m, NNF_NODETYPE type, const NNS_MATRIX* base)
{
    if (type & 0x1000) {
        nnCopyMatrix33(m, base);
    } else {
        nnNormalizeNodeColumns(m, type);
    }
}

// A node matrix from a pose: translation, the orientation step, the pose's
// rotation and scaling (the node's own 0x1, 0x2, 0x4 flags do not apply).
inline void nnComposeTRSNodeMatrix(NNS_MATRIX* m, const NNS_NODE& n, const NNS_TRS& p, const NNS_MATRIX* base)
{
    nnTranslateMatrixFast(m, p.Translation.x, p.Translation.y, p.Translation.z);
    nnOrientNodeMatrix(m, n.fType, base);
    nnQuaternionMatrix(m, m, &p.Rotation);
    nnScaleMatrixFast(m, p.Scaling.x, p.Scaling.y, p.Scaling.z);
}

// Translation of a point-placed node: base x t written as the translation.
inline void nnPlaceNodeTranslation(NNS_MATRIX* m, const NNS_MATRIX* base, const NNS_VECTOR& t)
{
    NNS_VECTOR p;
    nnTransformVector(&p, base, &t);
    nnCopyVectorMatrixTranslation(m, &p);
}

inline void nnSetNodePalette(NNS_MATRIX* pal, const NNS_NODE& n, const NNS_MATRIX* m, bool honourNoBind)
{
    if (n.iMatrix == -1) {
        return;
    }
    if (honourNoBind && (n.fType & 0x8)) {
        pal[n.iMatrix] = *m;
    } else {
        nnMultiplyMatrix(&pal[n.iMatrix], m, &n.InvInitMtx);
    }
}

// Node i is the first joint of an IK chain whose nodes are all there.
inline bool nnIsIKChain(const NNS_NODE* nodes, Sint32 i, Uint32 bit)
{
    const NNS_NODE& n = nodes[i];
    if (!(n.fType & bit) || n.iChild == -1) {
        return false;
    }
    return bit == 0x4000 || nodes[n.iChild].iChild != -1;
}
