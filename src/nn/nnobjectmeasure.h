/*
 * Declares object measurement; NNS_OBJECT_MEASURE is a set of running totals that the calc
 * functions only add to.
 */
#pragma once

#include "nn/nnobject.h"

/* Per-node status word; nnCalcObjectMeasure treats bit 0x1 as hidden. */
typedef Uint32 NNF_NODESTATUS;
typedef Uint64 NNF_DRAWOBJ;

struct NNS_OBJECT_MEASURE {
    Sint32 nObj;
    Sint32 nSubobj;
    Sint32 nNode;
    Sint32 nMtx;
    Sint32 nVtx;
    Sint32 nPrim;
    Sint32 nMeshset;
    Sint32 nMaterial;
    Sint32 nTex;
};

void nnSetUpObjectMeasure(NNS_OBJECT_MEASURE* m);
Sint32 nnCountSubObject(const NNS_OBJECT* obj, NNF_SUBOBJTYPE mask);
void nnCalcObjectMeasure(NNS_OBJECT_MEASURE* staticobjmeasure, NNS_OBJECT_MEASURE* drawobjmeasure,
                         const NNS_OBJECT* obj, NNS_MATRIX* mtxpal,
                         const NNF_NODESTATUS* nodestatlist, NNF_SUBOBJTYPE mask, NNF_DRAWOBJ flag);
void nnCalcMeasurePrimitiveList(const NNS_PRIMLISTPTR* p, Sint32* pnPrim, Sint32* pnVtx);
