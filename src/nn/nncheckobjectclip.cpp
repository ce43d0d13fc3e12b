// Whole-object clipping at the root node's pose, at rest or in a motion.
#include "nn/nnnodewalk.h"

namespace {

NNF_OBJECTSTATUS objectStatus(const NNS_OBJECT* obj, const NNS_MATRIX* mtx)
{
    // Any outside bit makes the object outside. An exact NNF_CLIP_INSIDE makes it inside, and any
    // other result is partial.
    NNF_CLIP r = nnCalcClip(&obj->Center, obj->Radius, mtx);
    if (r & NNF_CLIP_OUTSIDE) {
        return NNF_OBJECTSTATUS_OUTSIDE;
    }
    return r == NNF_CLIP_INSIDE ? NNF_OBJECTSTATUS_INSIDE : NNF_OBJECTSTATUS_PARTIAL;
}

// The root node's matrix is placed by InvInitMtx unless it is a bind-free node.
void applyInvInit(NNS_MATRIX* m, const NNS_NODE* root)
{
    if (!(root->fType & 0x8)) {
        nnMultiplyMatrix(m, m, &root->InvInitMtx);
    }
}

}  // namespace

// Poses only the root node, in its rest transform, over the base matrix; the children are not
// looked at. An object with no nodes is clipped with the base matrix alone.
NNF_OBJECTSTATUS nnCheckObjectClip(const NNS_OBJECT* obj, const NNS_MATRIX* basemtx)
{
    NNS_MATRIX m;
    nnSetBaseMatrix(&m, basemtx);
    if (obj->nNode > 0) {
        const NNS_NODE* root = obj->pNodeList;
        // Bit 0x1 skips the root's translation, and bit 0x2 below skips its rotation.
        if (!(root->fType & 0x1)) {
            nnTranslateMatrix(&m, &m, root->Translation.x, root->Translation.y, root->Translation.z);
        }
        if (!(root->fType & 0x2)) {
            const NNS_ROTATE_A32& r = root->Rotation;
            // 0x100 selects XZY and 0x400 selects ZXY; every other value in these bits, zero
            // included, uses XYZ.
            switch (root->fType & 0xF00) {
            case 0x100:
                nnRotateXZYMatrix(&m, &m, r.x, r.y, r.z);
                break;
            case 0x400:
                nnRotateZXYMatrix(&m, &m, r.x, r.y, r.z);
                break;
            default:
                nnRotateXYZMatrix(&m, &m, r.x, r.y, r.z);
                break;
            }
        }
        applyInvInit(&m, root);
    }
    return objectStatus(obj, &m);
}

// The root's pose for this frame comes from nnCalcNodeMotionCore with node index 0. The object is
// stored in nngUserMotionObject before that call, and the returned index is stored in
// nngSubMotIdx.
NNF_OBJECTSTATUS nnCheckObjectClipMotionCore(const NNS_OBJECT* obj, const NNS_MOTION* mot, Float frame,
                                             const NNS_MATRIX* basemtx)
{
    NNS_MATRIX base;
    nnSetBaseMatrix(&base, basemtx);
    if (obj->nNode <= 0) {
        return objectStatus(obj, &base);
    }
    NNS_MATRIX m = base;
    const NNS_NODE* root = obj->pNodeList;
    nngUserMotionObject = obj;
    nngSubMotIdx = nnCalcNodeMotionCore(&m, nullptr, &base, root, 0, mot, 0, frame);
    applyInvInit(&m, root);
    return objectStatus(obj, &m);
}

// A null motion clips the rest pose. A motion without node data returns
// NNF_OBJECTSTATUS_NOT_NODE_MOTION. Otherwise, nngSubMotIdx is reset before the frame is mapped
// into the motion's range.
NNF_OBJECTSTATUS nnCheckObjectClipMotion(const NNS_OBJECT* obj, const NNS_MOTION* mot, Float frame,
                                         const NNS_MATRIX* basemtx)
{
    if (!mot) {
        return nnCheckObjectClip(obj, basemtx);
    }
    if (!(mot->fType & NNF_MOTIONTYPE_NODE)) {
        return NNF_OBJECTSTATUS_NOT_NODE_MOTION;
    }
    nngSubMotIdx = 0;
    Float f;
    if (!nnCalcMotionFrame(&f, mot->fType, mot->StartFrame, mot->EndFrame, frame)) {
        // When nnCalcMotionFrame reports failure, the rest pose is used instead of a motion pose.
        return nnCheckObjectClip(obj, basemtx);
    }
    return nnCheckObjectClipMotionCore(obj, mot, f, basemtx);
}

