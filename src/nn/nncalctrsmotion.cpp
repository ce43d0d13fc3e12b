// Poses as per-node translation, quaternion and scaling: rest poses, poses
// under a motion, blending, cross-fades and the palettes built from them.
#include "nn/nnnodewalk.h"

namespace {

// Node-walk state extended with the pose list read by trsWalk and the two motions read by
// linkWalk. One file-scope instance holds it, so each palette call overwrites what the previous
// call set.
struct TRSWalk : NNS_NODE_WALK {
    // Poses indexed by node index, one per node; set by nnCalcMatrixPaletteTRSList before trsWalk
    // reads them.
    const NNS_TRS* trs;
    // Cross-fade of two motions.
    const NNS_MOTION* mot[2];
    // Frames already mapped by mapFrame.
    Float frame[2];
    // Per-motion key cursors; evalPose threads each one from node to node in walk order.
    Sint32 cursor[2];
    // Weight of motion 1: 0 gives motion 0, 1 gives motion 1, applied through mix and slerp.
    Float ratio;
};

TRSWalk nnsTRSWalk;
// Target of rootScale for both walks in this file; nothing here changes it from 1.0f.
Float nnsTRSRootScale = 1.0f;

// The node's rest angles as a pose starts them: none with 0x2, X only on IK nodes.
NNS_ROTATE_A32 restAngles(const NNS_NODE& n)
{
    if (n.fType & 0x2) {
        return {0, 0, 0};
    }
    if (n.fType & 0x1C000) {
        return {n.Rotation.x, 0, 0};
    }
    return n.Rotation;
}

// With fType bit 0x2 the rest rotation is the unit quaternion; otherwise it is built from
// restAngles using the node's fType.
void restQuaternion(NNS_QUATERNION* q, const NNS_NODE& n)
{
    if (n.fType & 0x2) {
        nnMakeUnitQuaternion(q);
    } else {
        nnMakeNodeQuaternion(q, n.fType, restAngles(n));
    }
}

void setTRS(NNS_TRS* trs, const NNS_VECTOR& t, const NNS_QUATERNION& q, const NNS_VECTOR& s)
{
    trs->Translation.x = t.x;
    trs->Translation.y = t.y;
    trs->Translation.z = t.z;
    trs->Rotation = q;
    trs->Scaling.x = s.x;
    trs->Scaling.y = s.y;
    trs->Scaling.z = s.z;
}

// The pose of node i under a motion at a mapped frame; returns the next cursor.
Sint32 evalPose(NNS_NODE_CHANNELS* ch, const NNS_NODE& n, Sint32 i, const NNS_MOTION* mot, Sint32 cursor,
                Float frame)
{
    // Channels start at the rest pose, so anything the motion does not drive keeps its rest value.
    // The flags are cleared so callers can tell which parts the motion wrote.
    ch->tv = n.Translation;
    ch->sv = n.Scaling;
    ch->rv = restAngles(n);
    restQuaternion(&ch->rq, n);
    ch->tflag = ch->rflag = ch->sflag = 0;
    ch->hide = 0;
    Sint32 next = nnEvalNodeChannels(ch, i, n.fType & 0xF00, mot, cursor, frame, false, false);
    // With rflag 1 the quaternion is rebuilt from rv. Any other value leaves rq as evaluated, or
    // at rest.
    if (ch->rflag == 1) {
        nnMakeNodeQuaternion(&ch->rq, n.fType, ch->rv);
    }
    return next;
}

bool mapFrame(Float* f, const NNS_MOTION* mot, Float frame)
{
    // Callers treat false as "no motion at this frame" and fall back to rest or source poses.
    return nnCalcMotionFrame(f, mot->fType, mot->StartFrame, mot->EndFrame, frame) != 0;
}

void copyTRS(NNS_TRS* dst, const NNS_TRS* src)
{
    dst->Translation.x = src->Translation.x;
    dst->Translation.y = src->Translation.y;
    dst->Translation.z = src->Translation.z;
    dst->Rotation = src->Rotation;
    dst->Scaling.x = src->Scaling.x;
    dst->Scaling.y = src->Scaling.y;
    dst->Scaling.z = src->Scaling.z;
}

// Blends the evaluated pose of node n into dst from src.
void blendNode(NNS_TRS* dst, const NNS_TRS* src, const NNS_NODE& n, const NNS_NODE_CHANNELS& ch,
               NNE_MOTIONBLEND mode)
{
    // True if the motion drove any of translation, rotation or scaling.
    const bool acted = ch.tflag || ch.rflag || ch.sflag;
    const NNS_VECTOR& t0 = n.Translation;
    switch (mode) {
    // If anything was driven, all three parts come from the channels, with rest values for the
    // undriven ones; otherwise the source pose is copied.
    case NNE_MOTIONBLEND_REPLACE_ALL:
        if (acted) {
            setTRS(dst, ch.tv, ch.rq, ch.sv);
        } else {
            copyTRS(dst, src);
        }
        return;
    // The motion's offset from the rest translation is added to the source translation, while
    // rotation and scaling are replaced.
    case NNE_MOTIONBLEND_ADD_TRANSLATION:
        if (acted) {
            NNS_VECTOR t = {src->Translation.x + (ch.tv.x - t0.x), src->Translation.y + (ch.tv.y - t0.y),
                            src->Translation.z + (ch.tv.z - t0.z)};
            setTRS(dst, t, ch.rq, ch.sv);
        } else {
            copyTRS(dst, src);
        }
        return;
    // Each driven part is applied relative to rest. Translation adds the motion's offset from
    // rest. Rotation becomes src·rest⁻¹·motion. Scaling is multiplied by motion/rest; for example,
    // source 2, rest 1 and motion 1.5 give 3.
    case NNE_MOTIONBLEND_ADD_ALL: {
        // The result is built in a local and copied last, so dst may be the same record as src.
        NNS_TRS out;
        copyTRS(&out, src);
        if (ch.tflag) {
            out.Translation.x = src->Translation.x + (ch.tv.x - t0.x);
            out.Translation.y = src->Translation.y + (ch.tv.y - t0.y);
            out.Translation.z = src->Translation.z + (ch.tv.z - t0.z);
        }
        if (ch.rflag) {
            NNS_QUATERNION rest, inv, q;
            restQuaternion(&rest, n);
            nnInvertQuaternion(&inv, &rest);
            nnMultiplyQuaternion(&q, &src->Rotation, &inv);
            nnMultiplyQuaternion(&out.Rotation, &q, &ch.rq);
        }
        if (ch.sflag) {
            out.Scaling.x = src->Scaling.x * ch.sv.x / n.Scaling.x;
            out.Scaling.y = src->Scaling.y * ch.sv.y / n.Scaling.y;
            out.Scaling.z = src->Scaling.z * ch.sv.z / n.Scaling.z;
        }
        copyTRS(dst, &out);
        return;
    }
    // Other blend modes leave dst unchanged.
    default:
        return;
    }
}

void quaternionMatrix(NNS_MATRIX* m, const NNS_QUATERNION& q)
{
    nnMakeQuaternionMatrix(m, &q);
}

// Chain matrices from a pose: each joint its quaternion and X stretch, the
// effector its quaternion and scaling at the target base x its translation.
void jointMotion(NNS_MATRIX* m, const NNS_TRS& p)
{
    // A joint keeps only its X stretch, which the solver reads back from element 0 and divides
    // out.
    quaternionMatrix(m, p.Rotation);
    nnScaleMatrixFast(m, p.Scaling.x, 1.0f, 1.0f);
}

// The effector gets full scaling, and its translation is placed against base.
void effectorMotion(NNS_MATRIX* m, const NNS_TRS& p, const NNS_MATRIX* base)
{
    quaternionMatrix(m, p.Rotation);
    nnScaleMatrixFast(m, p.Scaling.x, p.Scaling.y, p.Scaling.z);
    nnPlaceNodeTranslation(m, base, {p.Translation.x, p.Translation.y, p.Translation.z});
}

// The effector is the joint's child. jnt1 comes in as the parent frame and leaves as the solved
// joint matrix; eff receives the effector matrix.
void solve1Bone(NNS_MATRIX* jnt1, NNS_MATRIX* eff, const NNS_NODE* nodes, const NNS_TRS* trs,
                const NNS_MATRIX* base, Sint32 j)
{
    Sint32 e = nodes[j].iChild;
    NNS_MATRIX jmot;
    jointMotion(&jmot, trs[j]);
    effectorMotion(eff, trs[e], base);
    nnCalc1BoneSIIK(jnt1, &jmot, eff, nodes[j].SIIKBoneLength);
    // An effector with fType bit 0x1000 takes its 3x3 part from base instead of from the chain.
    if (nodes[e].fType & 0x1000) {
        nnCopyMatrix33(eff, base);
    }
}

// The chain runs j1 → child j2 → child e. The bend side, zpref, is fType bit 0x20000 of j2.
void solve2Bone(NNS_MATRIX* jnt1, NNS_MATRIX* jnt2, NNS_MATRIX* eff, const NNS_NODE* nodes, const NNS_TRS* trs,
                const NNS_MATRIX* base, Sint32 j1)
{
    Sint32 j2 = nodes[j1].iChild;
    Sint32 e = nodes[j2].iChild;
    NNS_MATRIX m1, m2;
    jointMotion(&m1, trs[j1]);
    jointMotion(&m2, trs[j2]);
    effectorMotion(eff, trs[e], base);
    nnCalc2BoneSIIK(jnt1, &m1, jnt2, &m2, eff, nodes[j1].SIIKBoneLength, nodes[j2].SIIKBoneLength,
                    (nodes[j2].fType & 0x20000) ? NNE_TRUE : NNE_FALSE);
    if (nodes[e].fType & 0x1000) {
        nnCopyMatrix33(eff, base);
    }
}

void trsWalk(Sint32 i);

// -1 means no node. Otherwise the subtree is walked with m pushed and popped around it.
void walkUnder(Sint32 i, const NNS_MATRIX* m)
{
    if (i == -1) {
        return;
    }
    nnPushMatrix(nnsTRSWalk.mstk, m);
    trsWalk(i);
    nnPopMatrix(nnsTRSWalk.mstk);
}

// The chain steps; the first joint's siblings are left to the caller's loop.
void walk1Bone(Sint32 j)
{
    TRSWalk& w = nnsTRSWalk;
    Sint32 e = w.nodes[j].iChild;
    // jnt1 starts from the current matrix, which the solver treats as the parent frame.
    NNS_MATRIX jnt1 = *nnGetCurrentMatrix(w.mstk);
    NNS_MATRIX eff;
    solve1Bone(&jnt1, &eff, w.nodes, w.trs, &w.base, j);
    nnFinishChainNode(w, j, &jnt1);
    nnFinishChainNode(w, e, &eff);
    // The effector's children hang under eff, and its siblings (other children of the joint) hang
    // under jnt1.
    walkUnder(w.nodes[e].iChild, &eff);
    walkUnder(w.nodes[e].iSibling, &jnt1);
}

void walk2Bone(Sint32 j1)
{
    TRSWalk& w = nnsTRSWalk;
    Sint32 j2 = w.nodes[j1].iChild;
    Sint32 e = w.nodes[j2].iChild;
    NNS_MATRIX jnt1 = *nnGetCurrentMatrix(w.mstk);
    NNS_MATRIX jnt2, eff;
    solve2Bone(&jnt1, &jnt2, &eff, w.nodes, w.trs, &w.base, j1);
    nnFinishChainNode(w, j1, &jnt1);
    nnFinishChainNode(w, j2, &jnt2);
    nnFinishChainNode(w, e, &eff);
    // Children of e go under eff, siblings of e under jnt2, and siblings of j2 under jnt1. The
    // siblings of j1 are left to trsWalk's loop.
    walkUnder(w.nodes[e].iChild, &eff);
    walkUnder(w.nodes[e].iSibling, &jnt2);
    walkUnder(w.nodes[j2].iSibling, &jnt1);
}

void trsWalk(Sint32 i)
{
    TRSWalk& w = nnsTRSWalk;
    // Each sibling pushes one matrix and pops it before the next one starts.
    for (; i != -1; i = w.nodes[i].iSibling) {
        const NNS_NODE& n = w.nodes[i];
        nnPushMatrix(w.mstk, nullptr);
        // At an IK chain root, a node with fType bit 0x4000 takes the one-bone path and any other
        // takes the two-bone path. The chain and its subtrees are walked inside, so the loop moves
        // on to the next sibling.
        if (nnIsIKChain(w.nodes, i, 0x4000) || nnIsIKChain(w.nodes, i, 0x8000)) {
            if (n.fType & 0x4000) {
                walk1Bone(i);
            } else {
                walk2Bone(i);
            }
            nnPopMatrix(w.mstk);
            continue;
        }
        NNS_MATRIX* m = nnGetCurrentMatrix(w.mstk);
        // A plain node composes its matrix from its pose and base, stores it in the palette and
        // status, then walks its children under it.
        nnComposeTRSNodeMatrix(m, n, w.trs[i], &w.base);
        nnSetNodePalette(w.pal, n, m, true);
        nnSetWalkNodeStatus(w, i, m, false);
        if (n.iChild != -1) {
            trsWalk(n.iChild);
        }
        nnPopMatrix(w.mstk);
    }
}

// mix(2, 4, 0.25) = 0.75·2 + 0.25·4 = 2.5.
Float mix(Float a, Float b, Float r)
{
    return (1.0f - r) * a + r * b;
}

void linkWalk(Sint32 i)
{
    TRSWalk& w = nnsTRSWalk;
    for (; i != -1; i = w.nodes[i].iSibling) {
        const NNS_NODE& n = w.nodes[i];
        NNS_NODE_CHANNELS c0, c1;
        // Both motions are evaluated for every node in walk order so that each cursor keeps
        // advancing.
        w.cursor[0] = evalPose(&c0, n, i, w.mot[0], w.cursor[0], w.frame[0]);
        w.cursor[1] = evalPose(&c1, n, i, w.mot[1], w.cursor[1], w.frame[1]);
        const Float r = w.ratio;
        nnPushMatrix(w.mstk, nullptr);
        NNS_MATRIX* m = nnGetCurrentMatrix(w.mstk);
        // A part is blended when either motion drove it. Otherwise motion 0's channels are used,
        // which hold rest values.
        if (c0.tflag || c1.tflag) {
            nnTranslateMatrixFast(m, mix(c0.tv.x, c1.tv.x, r), mix(c0.tv.y, c1.tv.y, r), mix(c0.tv.z, c1.tv.z, r));
        } else {
            nnTranslateMatrixFast(m, c0.tv.x, c0.tv.y, c0.tv.z);
        }
        nnOrientNodeMatrix(m, n.fType, &w.base);
        NNS_QUATERNION q = c0.rq;
        // The rotation is a slerp between the two quaternions at ratio r.
        if (c0.rflag || c1.rflag) {
            nnSlerpQuaternion(&q, &c0.rq, &c1.rq, r);
        }
        nnQuaternionMatrix(m, m, &q);
        if (c0.sflag || c1.sflag) {
            nnScaleMatrixFast(m, mix(c0.sv.x, c1.sv.x, r), mix(c0.sv.y, c1.sv.y, r), mix(c0.sv.z, c1.sv.z, r));
        } else {
            nnScaleMatrixFast(m, c0.sv.x, c0.sv.y, c0.sv.z);
        }
        nnSetNodePalette(w.pal, n, m, true);
        nnSetWalkNodeStatus(w, i, m, false);
        if (n.iChild != -1) {
            linkWalk(n.iChild);
        }
        nnPopMatrix(w.mstk);
    }
}

}  // namespace

// Rest pose of one node: its stored translation and scaling, with the rotation from
// restQuaternion.
void nnCalcTRS(NNS_TRS* trs, const NNS_OBJECT* obj, Sint32 nodeidx)
{
    const NNS_NODE& n = obj->pNodeList[nodeidx];
    NNS_QUATERNION q;
    restQuaternion(&q, n);
    setTRS(trs, n.Translation, q, n.Scaling);
}

void nnCalcTRSList(NNS_TRS* trslist, const NNS_OBJECT* obj)
{
    // trslist needs nNode entries.
    for (Sint32 i = 0; i < obj->nNode; ++i) {
        nnCalcTRS(&trslist[i], obj, i);
    }
}

void nnCalcTRSListMotion(NNS_TRS* trslist, const NNS_OBJECT* obj, const NNS_MOTION* mot, Float frame)
{
    // A motion without NNF_MOTIONTYPE_NODE leaves trslist untouched.
    if (!(mot->fType & NNF_MOTIONTYPE_NODE)) {
        return;
    }
    Float f;
    // If the frame cannot be mapped, every node gets its rest pose.
    if (!mapFrame(&f, mot, frame)) {
        nnCalcTRSList(trslist, obj);
        return;
    }
    // Set to obj before any channel is evaluated.
    nngUserMotionObject = obj;
    // The cursor is threaded through the nodes in index order.
    Sint32 cursor = 0;
    for (Sint32 i = 0; i < obj->nNode; ++i) {
        NNS_NODE_CHANNELS ch;
        cursor = evalPose(&ch, obj->pNodeList[i], i, mot, cursor, f);
        setTRS(&trslist[i], ch.tv, ch.rq, ch.sv);
    }
}

void nnCalcTRSMotion(NNS_TRS* trs, const NNS_OBJECT* obj, Sint32 nodeidx, const NNS_MOTION* mot, Float frame)
{
    if (!(mot->fType & NNF_MOTIONTYPE_NODE)) {
        return;
    }
    Float f;
    if (!mapFrame(&f, mot, frame)) {
        nnCalcTRS(trs, obj, nodeidx);
        return;
    }
    nngUserMotionObject = obj;
    NNS_NODE_CHANNELS ch;
    // A single node evaluates from cursor 0, and the returned cursor is dropped.
    evalPose(&ch, obj->pNodeList[nodeidx], nodeidx, mot, 0, f);
    setTRS(trs, ch.tv, ch.rq, ch.sv);
}

void nnBlendMotion(NNS_TRS* dstpose, const NNS_TRS* srcpose, const NNS_OBJECT* obj, const NNS_MOTION* mot,
                   Float frame, NNE_MOTIONBLEND blendmode)
{
    if (!(mot->fType & NNF_MOTIONTYPE_NODE)) {
        return;
    }
    Float f;
    if (!mapFrame(&f, mot, frame)) {
        // If the frame cannot be mapped, the source pose is copied through unchanged.
        for (Sint32 i = 0; i < obj->nNode; ++i) {
            copyTRS(&dstpose[i], &srcpose[i]);
        }
        return;
    }
    nngUserMotionObject = obj;
    Sint32 cursor = 0;
    for (Sint32 i = 0; i < obj->nNode; ++i) {
        NNS_NODE_CHANNELS ch;
        cursor = evalPose(&ch, obj->pNodeList[i], i, mot, cursor, f);
        blendNode(&dstpose[i], &srcpose[i], obj->pNodeList[i], ch, blendmode);
    }
}

void nnBlendMotionNode(NNS_TRS* dsttrs, const NNS_TRS* srctrs, const NNS_OBJECT* obj, Sint32 inode,
                       const NNS_MOTION* mot, Float frame, NNE_MOTIONBLEND blendmode)
{
    if (!(mot->fType & NNF_MOTIONTYPE_NODE)) {
        return;
    }
    Float f;
    if (!mapFrame(&f, mot, frame)) {
        copyTRS(dsttrs, srctrs);
        return;
    }
    nngUserMotionObject = obj;
    NNS_NODE_CHANNELS ch;
    evalPose(&ch, obj->pNodeList[inode], inode, mot, 0, f);
    blendNode(dsttrs, srctrs, obj->pNodeList[inode], ch, blendmode);
}

// Translation and scaling are interpolated linearly and rotation by slerp, per node; ratio 0 gives
// pose0 and 1 gives pose1.
void nnLinkMotion(NNS_TRS* dstpose, const NNS_TRS* pose0, const NNS_TRS* pose1, Sint32 nnode, Float ratio)
{
    for (Sint32 i = 0; i < nnode; ++i) {
        const NNS_TRS& a = pose0[i];
        const NNS_TRS& b = pose1[i];
        NNS_TRS& d = dstpose[i];
        d.Translation.x = a.Translation.x + (b.Translation.x - a.Translation.x) * ratio;
        d.Translation.y = a.Translation.y + (b.Translation.y - a.Translation.y) * ratio;
        d.Translation.z = a.Translation.z + (b.Translation.z - a.Translation.z) * ratio;
        d.Scaling.x = a.Scaling.x + (b.Scaling.x - a.Scaling.x) * ratio;
        d.Scaling.y = a.Scaling.y + (b.Scaling.y - a.Scaling.y) * ratio;
        d.Scaling.z = a.Scaling.z + (b.Scaling.z - a.Scaling.z) * ratio;
        NNS_QUATERNION q;
        nnSlerpQuaternion(&q, &a.Rotation, &b.Rotation, ratio);
        d.Rotation = q;
    }
}

void nnCalcMatrixPaletteTRSList(NNS_MATRIX* mtxpal, NNF_NODESTATUS* nodestatlist, const NNS_OBJECT* obj,
                                const NNS_TRS* trslist, const NNS_MATRIX* basemtx, NNS_MATRIXSTACK* mstk,
                                NNF_SETNODESTATUS flag)
{
    // Set before nnBeginNodeWalk; if the walk cannot begin, nothing is written.
    nnsTRSWalk.rootScale = &nnsTRSRootScale;
    if (!nnBeginNodeWalk(&nnsTRSWalk, mtxpal, nodestatlist, obj, basemtx, mstk, flag, "nnCalcMatrixPaletteTRSList")) {
        return;
    }
    nnsTRSWalk.trs = trslist;
    // The walk starts at node 0 and reaches node 0's siblings through trsWalk's loop.
    trsWalk(0);
}

void nnCalcMatrixTRSList1BoneSIIK(NNS_MATRIX* jnt1mtx, NNS_MATRIX* effmtx, const NNS_OBJECT* obj,
                                  const NNS_TRS* trslist, const NNS_MATRIX* basemtx, Sint32 jnt1idx)
{
    // Unless jnt1idx starts a one-bone chain, the outputs are left untouched.
    if (!nnIsIKChain(obj->pNodeList, jnt1idx, 0x4000)) {
        return;
    }
    NNS_MATRIX base;
    // The base is prepared through nnSetBaseMatrix rather than used raw.
    nnSetBaseMatrix(&base, basemtx);
    solve1Bone(jnt1mtx, effmtx, obj->pNodeList, trslist, &base, jnt1idx);
}

void nnCalcMatrixTRSList2BoneSIIK(NNS_MATRIX* jnt1mtx, NNS_MATRIX* jnt2mtx, NNS_MATRIX* effmtx,
                                  const NNS_OBJECT* obj, const NNS_TRS* trslist, const NNS_MATRIX* basemtx,
                                  Sint32 jnt1idx)
{
    if (!nnIsIKChain(obj->pNodeList, jnt1idx, 0x8000)) {
        return;
    }
    NNS_MATRIX base;
    nnSetBaseMatrix(&base, basemtx);
    solve2Bone(jnt1mtx, jnt2mtx, effmtx, obj->pNodeList, trslist, &base, jnt1idx);
}

void nnCalcMatrixPaletteLinkMotion(NNS_MATRIX* mtxpal, NNF_NODESTATUS* nodestatlist, const NNS_OBJECT* obj,
                                   const NNS_MOTION* mot0, Float frame0, const NNS_MOTION* mot1, Float frame1,
                                   Float ratio, const NNS_MATRIX* basemtx, NNS_MATRIXSTACK* mstk,
                                   NNF_SETNODESTATUS flag)
{
    const bool node0 = mot0->fType & NNF_MOTIONTYPE_NODE;
    const bool node1 = mot1->fType & NNF_MOTIONTYPE_NODE;
    // If only one motion is a node motion, it is used alone; if neither is, nothing is written.
    if (!node0 || !node1) {
        if (node0) {
            nnCalcMatrixPaletteMotion(mtxpal, nodestatlist, obj, mot0, frame0, basemtx, mstk, flag);
        } else if (node1) {
            nnCalcMatrixPaletteMotion(mtxpal, nodestatlist, obj, mot1, frame1, basemtx, mstk, flag);
        }
        return;
    }
    Float f0, f1;
    if (!mapFrame(&f0, mot0, frame0)) {
        // motion 1 is used alone, given frame1 as passed.
        nnCalcMatrixPaletteMotion(mtxpal, nodestatlist, obj, mot1, frame1, basemtx, mstk, flag);
        return;
    }
    if (!mapFrame(&f1, mot1, frame1)) {
        // motion 0 is used alone, given f0, the mapped frame.
        nnCalcMatrixPaletteMotion(mtxpal, nodestatlist, obj, mot0, f0, basemtx, mstk, flag);
        return;
    }
    nnsTRSWalk.rootScale = &nnsTRSRootScale;
    if (!nnBeginNodeWalk(&nnsTRSWalk, mtxpal, nodestatlist, obj, basemtx, mstk, flag,
                         "nnCalcMatrixPaletteLinkMotion")) {
        return;
    }
    TRSWalk& w = nnsTRSWalk;
    w.mot[0] = mot0;
    w.mot[1] = mot1;
    w.frame[0] = f0;
    w.frame[1] = f1;
    // Cursors restart at 0 because evalPose threads them across nodes.
    w.cursor[0] = w.cursor[1] = 0;
    w.ratio = ratio;
    // The cross-fade walk starts at node 0, reading the motions, mapped frames and ratio stored
    // above.
    linkWalk(0);
}
