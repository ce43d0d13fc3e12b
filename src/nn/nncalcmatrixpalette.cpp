// Rest-pose and node-motion palettes, node motion evaluation and the IK chain
// steps of the motion walk.
#include <algorithm>
#include <cstdio>

#include "nn/nnnodewalk.h"

Sint32 nngSubMotIdx = 0;
// The object of the latest walk begun, handed to the user-motion callback as pObject.
const NNS_OBJECT* nngUserMotionObject = nullptr;

namespace {

// The shared walk plus the motion being sampled, the frame already mapped into the motion's range,
// and the index of the next submotion to scan.
struct WalkState : NNS_NODE_WALK {
    const NNS_MOTION* mot;
    Float frame;
    Sint32 cursor;
};

// One walk state for the file: the recursive steps read it instead of taking parameters, so only
// one walk may run at a time.
WalkState nnsWalk;
// Storage that rootScale points to: written at the root node and read for every later node's clip
// status.
Float nnsRootScale = 1.0f;

// Counts the matrix stack entries a walk from i would push, stopping early once the count passes
// limit. A node with a chain bit costs 2 because a chain step pushes an extra entry for what lies
// under it. For four plain nodes in a line with limit 3, the counts are 1 + 1 + 1 + 1 = 4, which
// exceeds 3.
Sint32 chainDepth(const NNS_NODE* nodes, Sint32 i, Sint32 limit)
{
    Sint32 deepest = 0;
    for (; i != -1 && deepest <= limit; i = nodes[i].iSibling) {
        // Either chain bit, 0x8000 or 0x4000, counts as two levels.
        Sint32 d = (nodes[i].fType & 0xC000) ? 2 : 1;
        if (nodes[i].iChild != -1 && d <= limit) {
            d += chainDepth(nodes, nodes[i].iChild, limit - d);
        }
        deepest = std::max(deepest, d);
    }
    return deepest;
}

// Rest pose: every node gets its own translation, orientation, rotation and scale, nested under
// its parent's matrix. Siblings run in the loop and children run through recursion.
void restWalk(Sint32 i)
{
    const WalkState& w = nnsWalk;
    for (; i != -1; i = w.nodes[i].iSibling) {
        const NNS_NODE& n = w.nodes[i];
        nnPushMatrix(w.mstk, nullptr);
        NNS_MATRIX* m = nnGetCurrentMatrix(w.mstk);
        // Bits 0x1, 0x2 and 0x4 skip the translation, rotation and scaling steps.
        if (!(n.fType & 0x1)) {
            // With 0x2000 set, the node's translation is placed through the base matrix instead of
            // being applied in the parent's space.
            if (n.fType & 0x2000) {
                nnPlaceNodeTranslation(m, &w.base, n.Translation);
            } else {
                nnTranslateMatrixFast(m, n.Translation.x, n.Translation.y, n.Translation.z);
            }
        }
        nnOrientNodeMatrix(m, n.fType, &w.base);
        if (!(n.fType & 0x2)) {
            nnRotateNodeMatrix(m, n.fType, n.Rotation);
        }
        if (!(n.fType & 0x4)) {
            nnScaleMatrixFast(m, n.Scaling.x, n.Scaling.y, n.Scaling.z);
        }
        // The current stack entry is used as the node's palette matrix, and the status step sees
        // it as well.
        nnSetNodePalette(w.pal, n, m, true);
        nnSetWalkNodeStatus(w, i, m, false);
        if (n.iChild != -1) {
            restWalk(n.iChild);
        }
        nnPopMatrix(w.mstk);
    }
}

void motionWalk(Sint32 i);

// The motion matrix of one chain node, built from the identity.
void chainMotion(NNS_MATRIX* m, Sint32 i)
{
    // The identity start gives the node's own motion transform, apart from its parent. The cursor
    // moves past the node's submotions, so j, its child and the effector must be sampled in index
    // order.
    nnMakeUnitMatrix(m);
    nnsWalk.cursor = nnCalcNodeMotionCore(m, nullptr, m, &nnsWalk.nodes[i], i, nnsWalk.mot, nnsWalk.cursor,
                                          nnsWalk.frame);
}

// The effector's motion translation, in base space, is the target.
void placeTarget(NNS_MATRIX* eff)
{
    NNS_VECTOR t;
    nnCopyMatrixTranslationVector(&t, eff);
    // The effector's motion translation is re-placed through the base matrix, and that position is
    // the chain's target.
    nnPlaceNodeTranslation(eff, &nnsWalk.base, t);
}

// Walks the sibling chain from i (if any) under m.
void walkUnder(Sint32 i, const NNS_MATRIX* m)
{
    if (i == -1) {
        return;
    }
    nnPushMatrix(nnsWalk.mstk, m);
    motionWalk(i);
    nnPopMatrix(nnsWalk.mstk);
}

// Chain steps: the current stack entry holds a copy of the parent's matrix.
// The first joint's siblings are left to the caller's loop.
void walk1BoneSIIK(Sint32 j)
{
    const NNS_NODE* nodes = nnsWalk.nodes;
    Sint32 e = nodes[j].iChild;
    // jnt1 starts as the copy of the parent's matrix that the caller pushed, and the solver turns
    // it into the joint's final matrix.
    NNS_MATRIX jnt1 = *nnGetCurrentMatrix(nnsWalk.mstk);
    NNS_MATRIX jmot, eff;
    chainMotion(&jmot, j);
    chainMotion(&eff, e);
    placeTarget(&eff);
    nnCalc1BoneSIIK(&jnt1, &jmot, &eff, nodes[j].SIIKBoneLength);
    // With 0x1000 set on the effector, its 3×3 part takes the base matrix's orientation after
    // solving.
    if (nodes[e].fType & 0x1000) {
        nnCopyMatrix33(&eff, &nnsWalk.base);
    }
    nnFinishChainNode(nnsWalk, j, &jnt1);
    nnFinishChainNode(nnsWalk, e, &eff);
    walkUnder(nodes[e].iChild, &eff);
    // The effector's children hang from the effector, and its siblings hang from the joint it
    // belongs to.
    walkUnder(nodes[e].iSibling, &jnt1);
}

void walk2BoneSIIK(Sint32 j1)
{
    const NNS_NODE* nodes = nnsWalk.nodes;
    Sint32 j2 = nodes[j1].iChild;
    Sint32 e = nodes[j2].iChild;
    NNS_MATRIX jnt1 = *nnGetCurrentMatrix(nnsWalk.mstk);
    NNS_MATRIX jnt2, j1mot, j2mot, eff;
    chainMotion(&j1mot, j1);
    chainMotion(&j2mot, j2);
    chainMotion(&eff, e);
    placeTarget(&eff);
    nnCalc2BoneSIIK(&jnt1, &j1mot, &jnt2, &j2mot, &eff, nodes[j1].SIIKBoneLength, nodes[j2].SIIKBoneLength,
                    (nodes[j2].fType & 0x20000) ? NNE_TRUE : NNE_FALSE);
    if (nodes[e].fType & 0x1000) {
        nnCopyMatrix33(&eff, &nnsWalk.base);
    }
    nnFinishChainNode(nnsWalk, j1, &jnt1);
    nnFinishChainNode(nnsWalk, j2, &jnt2);
    nnFinishChainNode(nnsWalk, e, &eff);
    walkUnder(nodes[e].iChild, &eff);
    walkUnder(nodes[e].iSibling, &jnt2);
    // The siblings of each chain node are walked under that node's parent joint: the effector's
    // under jnt2 and j2's under jnt1.
    walkUnder(nodes[j2].iSibling, &jnt1);
}

void motionWalk(Sint32 i)
{
    WalkState& w = nnsWalk;
    for (; i != -1; i = w.nodes[i].iSibling) {
        const NNS_NODE& n = w.nodes[i];
        // A node that starts a two-bone or a one-bone chain hands its whole chain to the matching
        // step inside a pushed entry. The walk then goes on with the node's next sibling.
        if (nnIsIKChain(w.nodes, i, 0x8000) || nnIsIKChain(w.nodes, i, 0x4000)) {
            nnPushMatrix(w.mstk, nullptr);
            if (n.fType & 0x8000) {
                walk2BoneSIIK(i);
            } else {
                walk1BoneSIIK(i);
            }
            nnPopMatrix(w.mstk);
            continue;
        }
        nnPushMatrix(w.mstk, nullptr);
        NNS_MATRIX* m = nnGetCurrentMatrix(w.mstk);
        Sint32 hide = 0;
        // Hide is sampled only when a status list exists, since nothing else reads it.
        w.cursor = nnCalcNodeMotionCore(m, w.stat ? &hide : nullptr, &w.base, &n, i, w.mot, w.cursor, w.frame);
        nnSetNodePalette(w.pal, n, m, true);
        nnSetWalkNodeStatus(w, i, m, hide != 0);
        if (n.iChild != -1) {
            motionWalk(n.iChild);
        }
        nnPopMatrix(w.mstk);
    }
}

// Reduces a submotion type to one kind, by priority: rotation, then translation, scaling, user
// data (integer or float), and node hide. A type with none of these gives 0 and falls to the
// switch's default.
Uint32 channelKind(NNF_SUBMOTION_TYPE t)
{
    if (t & NND_SMOTTYPE_ROTATION_MASK) {
        return NND_SMOTTYPE_ROTATION_MASK;
    }
    if (t & NND_SMOTTYPE_TRANSLATION_XYZ) {
        return NND_SMOTTYPE_TRANSLATION_XYZ;
    }
    if (t & NND_SMOTTYPE_SCALING_XYZ) {
        return NND_SMOTTYPE_SCALING_XYZ;
    }
    if (t & (NND_SMOTTYPE_USER_UINT32 | NND_SMOTTYPE_USER_FLOAT)) {
        return NND_SMOTTYPE_USER_UINT32;
    }
    return t & NND_SMOTTYPE_NODEHIDE;
}

}  // namespace

// Stack entries a walk from the root would need, counted only up to about limit.
Sint32 nnNodeWalkDepth(const NNS_NODE* nodes, Sint32 limit)
{
    return chainDepth(nodes, 0, limit);
}

bool nnCheckNodeWalkDepth(const NNS_OBJECT* obj, const NNS_MATRIXSTACK* mstk, const char* who)
{
    // Entries left above the current one: nMtx 32 with StackIdx 0 gives 31. The count is capped at
    // NND_MAX_WALK_DEPTH.
    Uint32 free = mstk->nMtx > mstk->StackIdx + 1 ? mstk->nMtx - 1 - mstk->StackIdx : 0;
    Sint32 room = Sint32(std::min<Uint32>(free, NND_MAX_WALK_DEPTH));
    if (obj->nNode <= 0 || nnNodeWalkDepth(obj->pNodeList, room) <= room) {
        return true;
    }
    // Warns only when the failing object differs from the last one warned about, so a model that
    // fails every frame prints once.
    static const NNS_OBJECT* told = nullptr;
    if (told != obj) {
        told = obj;
        std::fprintf(stderr, "%s: the node tree is deeper than the %d free matrix stack entries\n", who, room);
    }
    return false;
}

bool nnBeginNodeWalk(NNS_NODE_WALK* w, NNS_MATRIX* mtxpal, NNF_NODESTATUS* nodestatlist, const NNS_OBJECT* obj,
                     const NNS_MATRIX* basemtx, NNS_MATRIXSTACK* mstk, NNF_SETNODESTATUS flag, const char* who)
{
    // An empty node list or a tree too deep for the stack leaves the walk unstarted. Callers must
    // then skip the walk and leave the palette untouched.
    if (obj->nNode <= 0 || !nnCheckNodeWalkDepth(obj, mstk, who)) {
        return false;
    }
    w->nodes = obj->pNodeList;
    w->pal = mtxpal;
    w->stat = nodestatlist;
    w->flag = flag;
    w->mstk = mstk;
    nnSetBaseMatrix(&w->base, basemtx);
    // The base becomes the current stack entry, so the root's push starts from the base. The
    // caller must have set w->rootScale first, because the status step dereferences it.
    nnSetCurrentMatrix(mstk, &w->base);
    nngUserMotionObject = obj;
    return true;
}

void nnSetWalkNodeStatus(const NNS_NODE_WALK& w, Sint32 i, const NNS_MATRIX* m, bool hidden)
{
    if (!w.stat) {
        return;
    }
    // With a non-zero flag, the root node's matrix scale is estimated once, and every later node
    // uses that estimate.
    if (i == 0 && w.flag) {
        *w.rootScale = nnEstimateMatrixScaling(m);
    }
    // The hide bit is only ever added here, never cleared.
    if (hidden) {
        w.stat[i] |= NNF_NODESTATUS_HIDE;
    }
    nnCalcClipSetNodeStatus(w.stat, w.nodes, i, m, *w.rootScale, w.flag);
}

void nnFinishChainNode(const NNS_NODE_WALK& w, Sint32 i, const NNS_MATRIX* m)
{
    // Chain nodes get false where regular nodes pass true, and they neither estimate the root
    // scale nor set hide.
    nnSetNodePalette(w.pal, w.nodes[i], m, false);
    if (w.stat) {
        nnCalcClipSetNodeStatus(w.stat, w.nodes, i, m, *w.rootScale, w.flag);
    }
}

Sint32 nnEvalNodeChannels(NNS_NODE_CHANNELS* ch, Sint32 NodeIdx, NNF_NODETYPE rtype, const NNS_MOTION* mot,
                          Sint32 cursor, Float frame, bool clampAtEnd, bool wantHide)
{
    const bool motionClamps =
        clampAtEnd && (mot->fType & NNF_MOTIONTYPE_FRAME_MASK) == NNF_MOTIONTYPE_CLAMP;
    for (Sint32 s = cursor; s < mot->nSubmotion; ++s) {
        const NNS_SUBMOTION& sm = mot->pSubmotion[s];
        // Submotions are taken as sorted by node Id, so the first one for a later node ends the
        // scan, and its index is the next cursor.
        if (sm.Id > NodeIdx) {
            return s;
        }
        // Skips submotions for earlier nodes, empty types, and any whose frame span does not hold
        // the frame.
        if (sm.Id != NodeIdx || sm.fType == 0 || !(sm.StartFrame <= frame && frame <= sm.EndFrame)) {
            continue;
        }
        NNF_SMOTIPTYPE rule = sm.fIPType;
        // When the motion clamps and the frame sits exactly on the submotion's end, the frame mode
        // becomes clamp and the trigger bit is dropped, so the last key is held.
        if (motionClamps && frame == sm.EndFrame) {
            rule = (rule & ~(NNF_MOTIONTYPE_FRAME_MASK | NNF_MOTIONTYPE_TRIGGER)) | NNF_MOTIONTYPE_CLAMP;
        }
        Float cf;
        if (!nnCalcMotionFrame(&cf, rule, sm.StartKeyFrame, sm.EndKeyFrame, frame)) {
            continue;
        }
        switch (channelKind(sm.fType)) {
        case NND_SMOTTYPE_ROTATION_MASK:
            ch->rflag |= nnCalcMotionRotate(&sm, cf, &ch->rv, &ch->rq, rtype);
            break;
        case NND_SMOTTYPE_TRANSLATION_XYZ:
            ch->tflag |= nnCalcMotionTranslate(&sm, cf, &ch->tv);
            break;
        case NND_SMOTTYPE_SCALING_XYZ:
            ch->sflag |= nnCalcMotionScale(&sm, cf, &ch->sv);
            break;
        case NND_SMOTTYPE_USER_UINT32: {
            NNS_NODEUSRMOT_CALLBACK_VAL val = {};
            if (nnCalcMotionUserData(&val, &sm, cf)) {
                val.iNode = NodeIdx;
                val.Frame = frame;
                val.pMotion = mot;
                val.iSubmot = s;
                val.fSubmotType = sm.fType;
                val.fSubmotIPType = sm.fIPType;
                val.pObject = nngUserMotionObject;
                nngNodeUserMotionCallbackFunc(&val);
            }
            break;
        }
        case NND_SMOTTYPE_NODEHIDE:
            if (wantHide) {
                ch->hide = nnCalcMotionNodeHide(&sm, cf);
            }
            break;
        default:
            break;
        }
    }
    // Running off the end returns the starting cursor, so the next node scans again from there.
    return cursor;
}

Sint32 nnCalcNodeMotionCore(NNS_MATRIX* pNodeMtx, Sint32* pHideFlag, const NNS_MATRIX* pBaseMtx,
                            const NNS_NODE* pNode, Sint32 NodeIdx, const NNS_MOTION* pMot, Sint32 SubMotIdx,
                            Float frame)
{
    const NNF_NODETYPE type = pNode->fType;
    NNS_NODE_CHANNELS ch;
    ch.tv = pNode->Translation;
    ch.sv = pNode->Scaling;
    // Any of the bits 0x4000, 0x8000 or 0x10000 starts the rotation at zero instead of the node's
    // own rotation.
    if (type & 0x1C000) {
        ch.rv = {0, 0, 0};
    } else {
        ch.rv = pNode->Rotation;
    }
    nnMakeUnitQuaternion(&ch.rq);
    // Each flag starts at 1 when the node's static value applies and 0 when its skip bit is set.
    // Motion channels OR their results in.
    ch.tflag = (type & 0x1) ? 0 : 1;
    ch.rflag = (type & 0x2) ? 0 : 1;
    ch.sflag = (type & 0x4) ? 0 : 1;
    ch.hide = 0;
    // Bits 0xF00 of the node type are passed as the rotation type.
    Sint32 next = nnEvalNodeChannels(&ch, NodeIdx, type & 0xF00, pMot, SubMotIdx, frame, true, pHideFlag != nullptr);

    if (ch.tflag == 1) {
        if (type & 0x2000) {
            nnPlaceNodeTranslation(pNodeMtx, pBaseMtx, ch.tv);
        } else {
            nnTranslateMatrixFast(pNodeMtx, ch.tv.x, ch.tv.y, ch.tv.z);
        }
    }
    // 0x1000 replaces the node's 3×3 part with the base's orientation after translation and before
    // rotation.
    if (type & 0x1000) {
        nnCopyMatrix33(pNodeMtx, pBaseMtx);
    }
    nnNormalizeNodeColumns(pNodeMtx, type);
    // An rflag of exactly 1 applies Euler angles, and one with bit 2 set applies the quaternion: a
    // static 1 ORed with 2 gives 3, which takes the quaternion path.
    if (ch.rflag == 1) {
        nnRotateNodeMatrix(pNodeMtx, type, ch.rv);
    } else if (ch.rflag & 2) {
        nnQuaternionMatrix(pNodeMtx, pNodeMtx, &ch.rq);
    }
    if (ch.sflag == 1) {
        nnScaleMatrixFast(pNodeMtx, ch.sv.x, ch.sv.y, ch.sv.z);
    }
    if (pHideFlag) {
        *pHideFlag = ch.hide;
    }
    return next;
}

void nnCalcMatrixPalette(NNS_MATRIX* mtxpal, NNF_NODESTATUS* nodestatlist, const NNS_OBJECT* obj,
                         const NNS_MATRIX* basemtx, NNS_MATRIXSTACK* mstk, NNF_SETNODESTATUS flag)
{
    nnsWalk.rootScale = &nnsRootScale;
    if (nnBeginNodeWalk(&nnsWalk, mtxpal, nodestatlist, obj, basemtx, mstk, flag, "nnCalcMatrixPalette")) {
        restWalk(0);
    }
}

void nnCalcMatrixPaletteMotion(NNS_MATRIX* mtxpal, NNF_NODESTATUS* nodestatlist, const NNS_OBJECT* obj,
                               const NNS_MOTION* mot, Float frame, const NNS_MATRIX* basemtx,
                               NNS_MATRIXSTACK* mstk, NNF_SETNODESTATUS flag)
{
    // Motions without node channels leave the palette untouched.
    if (!(mot->fType & NNF_MOTIONTYPE_NODE)) {
        return;
    }
    Float f;
    // A frame that the motion's frame mode rejects falls back to the rest pose.
    if (!nnCalcMotionFrame(&f, mot->fType, mot->StartFrame, mot->EndFrame, frame)) {
        nnCalcMatrixPalette(mtxpal, nodestatlist, obj, basemtx, mstk, flag);
        return;
    }
    nnsWalk.rootScale = &nnsRootScale;
    if (!nnBeginNodeWalk(&nnsWalk, mtxpal, nodestatlist, obj, basemtx, mstk, flag, "nnCalcMatrixPaletteMotion")) {
        return;
    }
    nnsWalk.mot = mot;
    nnsWalk.frame = f;
    // Each walk restarts the submotion scan from the first entry.
    nnsWalk.cursor = 0;
    motionWalk(0);
}

void nnCalcMatrixPaletteMultiplyMatrix(NNS_MATRIX* dstpal, const NNS_MATRIX* src, const NNS_MATRIX* srcpal,
                                       Sint32 num)
{
    for (Sint32 i = 0; i < num; ++i) {
        // A null source palette fills every entry with src itself.
        if (srcpal) {
            nnMultiplyMatrix(&dstpal[i], src, &srcpal[i]);
        } else {
            dstpal[i] = *src;
        }
    }
}

void nnCalcMultiplyMatrices(NNS_MATRIX* dstlist, const NNS_MATRIX* src, const NNS_MATRIX* srclist, Sint32 num)
{
    nnCalcMatrixPaletteMultiplyMatrix(dstlist, src, srclist, num);
}
