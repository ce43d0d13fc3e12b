#pragma once

#include "nn/nnmaterial.h"

// Debug lines of vertex normals (draw flag 0x100) and of tangents and
// binormals (0x200) of a GL vertex list, drawn in eye space.
void nnDrawObjectNormal(const NNS_VTXLISTPTR* vlistptr, const NNS_PRIMLISTPTR* plistptr, NNS_MATRIX* mtxpal,
                        NNF_DRAWOBJ flag);

// One normal line: first pos + normalise(nrm) x the normal length, then pos.
void nnPutNormalVector(const NNS_VECTOR* pos, const NNS_VECTOR* nrm);
