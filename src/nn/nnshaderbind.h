#pragma once

#include "nn/nnstdshader.h"

// The fixed binds of the standard shader used by primitives, the print and
// the debug views. Until the shader binding is in, weak fallbacks unbind
// every program (what the binding itself does while no profile is built).

void nnBindFixedShaderGL();
void nnBindPrintShaderGL();
void nnBindPrimitive2DShaderGL(NNE_BOOL bTexture);
void nnBindPrimitive3DShaderGL(NNE_BOOL bLighting, NNE_BOOL bTexture, NNE_PRIM_TEXCOORD texcoord);
