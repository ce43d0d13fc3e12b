#pragma once

#include "nn/nnobject.h"

// Deep copies of an object into one caller block. Each returns the bytes it
// used; with a null destination, the bytes it would use. Records keep their
// native sizes and every piece starts 8-byte aligned.
typedef Uint32 NNF_COPYOBJ;

Uint32 nnCopyObject(NNS_OBJECT* dstobj, const NNS_OBJECT* srcobj, NNF_COPYOBJ flag);
Uint32 nnCalcObjectSize(const NNS_OBJECT* obj);
Uint32 nnCopyMaterialList(NNS_MATERIALPTR* dst, const NNS_MATERIALPTR* src, Sint32 nMaterial,
                          NNF_COPYOBJ flag);
Uint32 nnCopyVertexList(NNS_VTXLISTPTR* dst, const NNS_VTXLISTPTR* src, Sint32 nVtxList,
                        NNF_COPYOBJ flag);
Uint32 nnCopyPrimitiveList(NNS_PRIMLISTPTR* dst, const NNS_PRIMLISTPTR* src, Sint32 nPrimList,
                           NNF_COPYOBJ flag);
Uint32 nnCopySubobjList(NNS_SUBOBJ* dst, const NNS_SUBOBJ* src, Sint32 nSubobj, NNF_COPYOBJ flag);
