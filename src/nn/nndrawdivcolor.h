#pragma once

#include "nn/nnobject.h"

// Debug colours and the fixed debug material of the debug views: seeded
// colours (the C library generator, reseeded on every call, so a number gives
// the same colour in every run), colours by texture and weight count, the
// wire colour, the vector-line settings and the normal matrices.

extern Float nngNormalLength, nngTangentLength, nngBinormalLength;
extern NNS_RGBA nngNormalColor, nngTangentColor, nngBinormalColor, nngWireColor;

void nnSetDivColorRandom(Sint32 i);
void nnSetDivColorRandomA(Sint32 nSeed, const Uint32* seeds);
void nnPutColorMaterial(Sint32 iMaterial);
void nnPutColorMeshset(Sint32 iMeshset, Sint32 iSubobj);
void nnPutColorStrip(Sint32 iStrip, Sint32 iMeshset, Sint32 iSubobj);
void nnPutColorNTexture(Sint32 nTexture);
void nnPutColorNWeight(const NNS_VTXLISTPTR* vlistptr);
void nnSetDivColor(Float r, Float g, Float b, Float a);
void nnPutWireColor();

void nnSetNormalLength(Float len);
void nnSetTangentLength(Float len);
void nnSetBinormalLength(Float len);
void nnSetNormalColor(Float r, Float g, Float b, Float a);
void nnSetTangentColor(Float r, Float g, Float b, Float a);
void nnSetBinormalColor(Float r, Float g, Float b, Float a);
void nnSetWireColor(Float r, Float g, Float b, Float a);

void nnPutDisableTexturesGL();
void nnPutFixedMaterialGL();

// The inverse transpose of src's upper-left 3 x 3 into dst's (all zero for a
// singular one); dst's other elements are left alone.
void nnInvertTransposeMatrix33(NNS_MATRIX* dst, const NNS_MATRIX* src);
// The same without the division by the determinant.
void nnInvertTransposeMatrix33NotNormalized(NNS_MATRIX* dst, const NNS_MATRIX* src);
