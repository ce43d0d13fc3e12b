#pragma once

#include "nn/nnobject.h"
#include "nn/nnobjectmeasure.h"
#include "nn/nnsystem.h"

// The draw state of the meshset being drawn and the material controls the
// shader binding reads. Object drawing fills the state; the material layer
// sets the controls.

struct NNS_DRAWCALLBACK_VAL {
    Sint32 iMaterial;
    Sint32 iPrevMaterial;
    Sint32 iVtxList;
    Sint32 iPrevVtxList;
    Sint32 iNode;
    Sint32 iMeshset;
    Sint32 iSubobject;
    NNS_MATERIALPTR* pMaterial;
    NNS_VTXLISTPTR* pVtxListPtr;
    NNS_OBJECT* pObject;
    NNS_MATRIX* pMatrixPalette;
    NNF_NODESTATUS* pNodeStatusList;
    NNF_SUBOBJTYPE DrawSubobjType;
    NNF_DRAWOBJ DrawFlag;
    NNE_BOOL bModified;
    NNE_BOOL bReDraw;
};

enum { NNE_SHADOWMAP_1 = 0, NNE_SHADOWMAP_2 = 1 };

struct NNS_MATCTRL_SHADOWMAP {
    Uint32 TexName;
    NNS_MATRIX44 TexMtx;
    Float r, g, b;
};

extern NNS_MATCTRL_SHADOWMAP nngMatCtrlShadowMap[2];
// Elements 0, 1, 2, 4, 5, 6, 8, 9, 10 of a rotation, and one spare value.
extern Float nngDualParaboloidMatrix33[10];
