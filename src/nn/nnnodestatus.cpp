// Node status lists: the hide motion and the clip status recovered from a
// finished palette.
#include <cstdio>

#include "nn/nnnodewalk.h"

namespace {

// Holds the inputs that stay fixed for one status call, passed by reference down the recursion so
// that each level carries only a node index.
struct StatusWalk {
    NNF_NODESTATUS* stat;
    const NNS_MATRIX* pal;
    const NNS_NODE* nodes;
    NNF_SETNODESTATUS flag;
};

// Handles a sibling chain in a loop and recurses only into children, so the C stack grows with
// tree depth, not node count. That depth is bounded by the check in
// nnCalcNodeStatusListMatrixPalette.
void statusWalk(const StatusWalk& w, Sint32 i)
{
    for (; i != -1; i = w.nodes[i].iSibling) {
        const NNS_NODE& n = w.nodes[i];
        if (n.iMatrix != -1) {
            NNS_MATRIX m;
            // With flag 0x8 the palette entry is already the node matrix. Otherwise the entry is
            // the node matrix times InvInitMtx, so multiplying by the inverse of InvInitMtx
            // recovers the node matrix. Flag 0x80 selects the orthonormal inverse.
            if (n.fType & 0x8) {
                m = w.pal[n.iMatrix];
            } else {
                NNS_MATRIX inv;
                if (n.fType & 0x80) {
                    nnInvertOrthoMatrix(&inv, &n.InvInitMtx);
                } else {
                    nnInvertMatrix(&inv, &n.InvInitMtx);
                }
                nnMultiplyMatrix(&m, &w.pal[n.iMatrix], &inv);
            }
            // The scale is fixed at 1.0f here because the status is recovered from a finished
            // palette, not taken during a walk.
            nnCalcClipSetNodeStatus(w.stat, w.nodes, i, &m, 1.0f, w.flag);
        }
        if (n.iChild != -1) {
            statusWalk(w, n.iChild);
        }
    }
}

}  // namespace

void nnSetUpNodeStatusList(NNF_NODESTATUS* nodestatlist, Sint32 num, NNF_NODESTATUS flag)
{
    for (Sint32 i = 0; i < num; ++i) {
        nodestatlist[i] = flag;
    }
}

// This only ORs the hide bit in and never clears it. A bit left from an earlier frame stays set
// unless nnSetUpNodeStatusList resets the list first.
void nnCalcNodeHideMotion(NNF_NODESTATUS* nodestatlist, Sint32 num, const NNS_MOTION* mot, Float frame)
{
    if (!(mot->fType & NNF_MOTIONTYPE_NODE)) {
        return;
    }
    Float f;
    // When the frame does not map into the motion's range, no node is hidden.
    if (!nnCalcMotionFrame(&f, mot->fType, mot->StartFrame, mot->EndFrame, frame)) {
        return;
    }
    const bool motionClamps = (mot->fType & NNF_MOTIONTYPE_FRAME_MASK) == NNF_MOTIONTYPE_CLAMP;
    for (Sint32 s = 0; s < mot->nSubmotion; ++s) {
        const NNS_SUBMOTION& sm = mot->pSubmotion[s];
        // A hide channel is one without the bits of any other channel kind.
        if ((sm.fType & 0x1FFF00) != NND_SMOTTYPE_NODEHIDE || sm.Id < 0 || sm.Id >= num ||
            !(sm.StartFrame <= f && f <= sm.EndFrame)) {
            continue;
        }
        NNF_SMOTIPTYPE rule = sm.fIPType;
        // Only at a clamped motion's exact channel end frame are the channel's frame-mode and
        // trigger bits replaced by clamp. For example, with sm.EndFrame 30, f 30 maps by clamp,
        // while f 29.5 uses the channel's own fIPType.
        if (motionClamps && f == sm.EndFrame) {
            rule = (rule & ~(NNF_MOTIONTYPE_FRAME_MASK | NNF_MOTIONTYPE_TRIGGER)) | NNF_MOTIONTYPE_CLAMP;
        }
        Float cf;
        if (nnCalcMotionFrame(&cf, rule, sm.StartKeyFrame, sm.EndKeyFrame, f) && nnCalcMotionNodeHide(&sm, cf)) {
            nodestatlist[sm.Id] |= NNF_NODESTATUS_HIDE;
        }
    }
}

void nnCalcNodeStatusListMatrixPalette(NNF_NODESTATUS* nodestatlist, const NNS_MATRIX* mtxpal,
                                       const NNS_OBJECT* obj, NNF_SETNODESTATUS flag)
{
    // An empty object leaves the list untouched.
    if (obj->nNode <= 0) {
        return;
    }
    // The recursion in statusWalk takes one C stack frame per level, so a tree deeper than
    // NND_MAX_WALK_DEPTH is refused before walking.
    if (nnNodeWalkDepth(obj->pNodeList, NND_MAX_WALK_DEPTH) > NND_MAX_WALK_DEPTH) {
        std::fprintf(stderr, "nnCalcNodeStatusListMatrixPalette: the node tree is deeper than %d levels\n",
                     NND_MAX_WALK_DEPTH);
        return;
    }
    statusWalk({nodestatlist, mtxpal, obj->pNodeList, flag}, 0);
}
