#pragma once

#include "nn/nnmaterial.h"

// Immediate-mode drawing of common-format vertex lists with their common
// primitive lists (debug data), and their normal lines. Weighted arrays are
// blended by the palette when one is given; weights naming no palette entry
// and indices naming no element are skipped.
void nnDrawObjectCommonVertex(const NNS_VTXLISTPTR* vlistptr, const NNS_PRIMLISTPTR* plistptr, NNS_MATRIX* mtxpal,
                              NNF_DRAWOBJ flag);
void nnDrawObjectCommonVertexNormal(const NNS_VTXLISTPTR* vlistptr, const NNS_PRIMLISTPTR* plistptr,
                                    NNS_MATRIX* mtxpal);
