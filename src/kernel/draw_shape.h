#pragma once

#include "nn/nndrawprim.h"

// Draws position-and-normal vertices as 3D primitives in the camera of the
// current view, with a diffuse colour (blended only when its alpha is below
// 1), ambient 0.2 and the given specular level.
void DrawShapeTriangles(const NNS_PRIM3D_PN* vtx, int count, NNE_PRIM_TRIANGLE type, const NNS_RGBA& col,
                        float specular, NNE_PRIM_LIGHT light, NNE_PRIM_CULL cull);
