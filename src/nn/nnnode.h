#pragma once

#include "nn/nnmotion.h"
#include "nn/nnsystem.h"

// Node matrix palettes, node motion, node status and names, bone IK and TRS
// poses. The walks keep their state in module variables for one call: one
// walk at a time, on the drawing thread; the user callback must not start
// another. A walk refuses (with a message) an object deeper than the room
// left on its matrix stack.

struct NNS_TRS {
    NNS_VECTORFAST Translation;
    NNS_QUATERNION Rotation;
    NNS_VECTORFAST Scaling;
};
static_assert(sizeof(NNS_TRS) == 48, "pose layout");

enum NNE_MOTIONBLEND {
    NNE_MOTIONBLEND_REPLACE_ALL = 0,
    NNE_MOTIONBLEND_ADD_TRANSLATION = 1,
    NNE_MOTIONBLEND_ADD_ALL = 2,
};

// The submotion cursor of the object clip test.
extern Sint32 nngSubMotIdx;
// The object named in user-callback records by node motion evaluation.
extern const NNS_OBJECT* nngUserMotionObject;

// Palettes.
void nnCalcMatrixPalette(NNS_MATRIX* mtxpal, NNF_NODESTATUS* nodestatlist, const NNS_OBJECT* obj,
                         const NNS_MATRIX* basemtx, NNS_MATRIXSTACK* mstk, NNF_SETNODESTATUS flag);
void nnCalcMatrixPaletteMotion(NNS_MATRIX* mtxpal, NNF_NODESTATUS* nodestatlist, const NNS_OBJECT* obj,
                               const NNS_MOTION* mot, Float frame, const NNS_MATRIX* basemtx,
                               NNS_MATRIXSTACK* mstk, NNF_SETNODESTATUS flag);
void nnCalcMatrixPaletteMultiplyMatrix(NNS_MATRIX* dstpal, const NNS_MATRIX* src, const NNS_MATRIX* srcpal,
                                       Sint32 num);
void nnCalcMultiplyMatrices(NNS_MATRIX* dstlist, const NNS_MATRIX* src, const NNS_MATRIX* srclist, Sint32 num);

// Evaluates one node's channels at a mapped frame onto pNodeMtx (a copy of
// the parent's matrix); returns the submotion cursor for the next node.
Sint32 nnCalcNodeMotionCore(NNS_MATRIX* pNodeMtx, Sint32* pHideFlag, const NNS_MATRIX* pBaseMtx,
                            const NNS_NODE* pNode, Sint32 NodeIdx, const NNS_MOTION* pMot, Sint32 SubMotIdx,
                            Float frame);

// Node status. The hide motion sets bits only for nodes below num.
void nnCalcNodeHideMotion(NNF_NODESTATUS* nodestatlist, Sint32 num, const NNS_MOTION* mot, Float frame);
void nnSetUpNodeStatusList(NNF_NODESTATUS* nodestatlist, Sint32 num, NNF_NODESTATUS flag);
void nnCalcNodeStatusListMatrixPalette(NNF_NODESTATUS* nodestatlist, const NNS_MATRIX* mtxpal,
                                       const NNS_OBJECT* obj, NNF_SETNODESTATUS flag);

// Names.
const char* nnGetNodeName(const NNS_NODENAMELIST* pNodeNameList, Sint32 NodeIndex);
Sint32 nnGetNodeIndex(const NNS_NODENAMELIST* pNodeNameList, const char* NodeName);

// User motion.
void nnSetNodeUserMotionCallback(NNS_NODEUSRMOT_CALLBACK_FUNC func);
NNS_NODEUSRMOT_CALLBACK_FUNC nnGetNodeUserMotionCallback();
void nnSetNodeUserMotionTriggerTime(Float t);

// Bone IK.
void nnCalc1BoneSIIK(NNS_MATRIX* jnt1mtx, NNS_MATRIX* jnt1motmtx, NNS_MATRIX* effmtx, Float lbone1);
void nnCalc2BoneSIIK(NNS_MATRIX* jnt1mtx, NNS_MATRIX* jnt1motmtx, NNS_MATRIX* jnt2mtx, NNS_MATRIX* jnt2motmtx,
                     NNS_MATRIX* effmtx, Float lbone1, Float lbone2, NNE_BOOL zpref);
void nnCalcCosineTheorem(Float* sin, Float* cos, Float a, Float b, Float c);
void nnCalcCosineTheorem2(Float* sin0, Float* cos0, Float* sin1, Float* cos1, Float a, Float b, Float c);
void nnAdjustMatrixXaxis(NNS_MATRIX* mtx, const NNS_VECTORFAST* pos);

// TRS poses.
void nnCalcTRSList(NNS_TRS* trslist, const NNS_OBJECT* obj);
void nnCalcTRS(NNS_TRS* trs, const NNS_OBJECT* obj, Sint32 nodeidx);
void nnCalcTRSListMotion(NNS_TRS* trslist, const NNS_OBJECT* obj, const NNS_MOTION* mot, Float frame);
void nnCalcTRSMotion(NNS_TRS* trs, const NNS_OBJECT* obj, Sint32 nodeidx, const NNS_MOTION* mot, Float frame);
void nnBlendMotion(NNS_TRS* dstpose, const NNS_TRS* srcpose, const NNS_OBJECT* obj, const NNS_MOTION* mot,
                   Float frame, NNE_MOTIONBLEND blendmode);
void nnBlendMotionNode(NNS_TRS* dsttrs, const NNS_TRS* srctrs, const NNS_OBJECT* obj, Sint32 inode,
                       const NNS_MOTION* mot, Float frame, NNE_MOTIONBLEND blendmode);
void nnLinkMotion(NNS_TRS* dstpose, const NNS_TRS* pose0, const NNS_TRS* pose1, Sint32 nnode, Float ratio);
void nnCalcMatrixPaletteTRSList(NNS_MATRIX* mtxpal, NNF_NODESTATUS* nodestatlist, const NNS_OBJECT* obj,
                                const NNS_TRS* trslist, const NNS_MATRIX* basemtx, NNS_MATRIXSTACK* mstk,
                                NNF_SETNODESTATUS flag);
void nnCalcMatrixTRSList1BoneSIIK(NNS_MATRIX* jnt1mtx, NNS_MATRIX* effmtx, const NNS_OBJECT* obj,
                                  const NNS_TRS* trslist, const NNS_MATRIX* basemtx, Sint32 jnt1idx);
void nnCalcMatrixTRSList2BoneSIIK(NNS_MATRIX* jnt1mtx, NNS_MATRIX* jnt2mtx, NNS_MATRIX* effmtx,
                                  const NNS_OBJECT* obj, const NNS_TRS* trslist, const NNS_MATRIX* basemtx,
                                  Sint32 jnt1idx);
void nnCalcMatrixPaletteLinkMotion(NNS_MATRIX* mtxpal, NNF_NODESTATUS* nodestatlist, const NNS_OBJECT* obj,
                                   const NNS_MOTION* mot0, Float frame0, const NNS_MOTION* mot1, Float frame1,
                                   Float ratio, const NNS_MATRIX* basemtx, NNS_MATRIXSTACK* mstk,
                                   NNF_SETNODESTATUS flag);

// For the walks of this library: whether the stack has room to walk obj
// (message when not), counting one level per node and two per IK joint.
bool nnCheckNodeWalkDepth(const NNS_OBJECT* obj, const NNS_MATRIXSTACK* mstk, const char* who);
