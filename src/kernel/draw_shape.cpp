/*
 * Draws position-and-normal vertices in one call. It sets the camera matrix, the material and
 * blend mode, begins a primitive pass, draws, and ends the pass immediately, so no state from this
 * pass is left open.
 */
#include "kernel/draw_shape.h"

#include "kernel/graphics.h"

void DrawShapeTriangles(const NNS_PRIM3D_PN* vtx, int count, NNE_PRIM_TRIANGLE type, const NNS_RGBA& col,
                        float specular, NNE_PRIM_LIGHT light, NNE_PRIM_CULL cull)
{
    nnSetPrimitive3DMatrix(&clGraphics::getInstance().getView().getCameraMatrix());
    const NNS_RGB ambient = {0.2f, 0.2f, 0.2f};
    nnSetPrimitive3DMaterial(&col, &ambient, specular);
    nnSetPrimitiveBlend(NNE_PRIM_BLEND_BLEND);
    // Alpha blending is turned on only when the colour's alpha is below 1. For example, a = 1
    // draws opaque and a = 0.5 draws blended.
    nnBeginDrawPrimitive3D(NNE_PRIM3D_FMT_PN, col.a < 1.0f ? NNE_PRIM_ALPHABLEND_ON : NNE_PRIM_ALPHABLEND_OFF, light,
                           cull);
    nnDrawPrimitive3D(type, vtx, count);
    nnEndDrawPrimitive3D();
}
