#pragma once

#include "nn/nnmotion.h"
#include "nn/nnobjectmeasure.h"
#include "nn/nnsystem.h"

// Material motion: a copy of an object's header and material table in a
// caller's block, in which every animated material points to a private copy
// of its description and of the colour and texture blocks its channels
// change; everything else is shared with the source object. Each frame the
// private values are restored from the source and the channels written.

typedef NNS_OBJECT NNS_MATMOTOBJ;

// Channels (submotion fType with the low 8 bits cleared).
enum : Uint32 {
    NND_SMOTTYPE_MAT_DIFFUSE_R = 0x200,
    NND_SMOTTYPE_MAT_DIFFUSE_G = 0x400,
    NND_SMOTTYPE_MAT_DIFFUSE_B = 0x800,
    NND_SMOTTYPE_MAT_DIFFUSE_RGB = 0xE00,
    NND_SMOTTYPE_MAT_ALPHA = 0x1000,
    NND_SMOTTYPE_MAT_SPECULAR_R = 0x2000,
    NND_SMOTTYPE_MAT_SPECULAR_G = 0x4000,
    NND_SMOTTYPE_MAT_SPECULAR_B = 0x8000,
    NND_SMOTTYPE_MAT_SPECULAR_RGB = 0xE000,
    NND_SMOTTYPE_MAT_SPECULAR_LEVEL = 0x10000,
    NND_SMOTTYPE_MAT_SPECULAR_GLOSS = 0x20000,
    NND_SMOTTYPE_MAT_AMBIENT_R = 0x40000,
    NND_SMOTTYPE_MAT_AMBIENT_G = 0x80000,
    NND_SMOTTYPE_MAT_AMBIENT_B = 0x100000,
    NND_SMOTTYPE_MAT_AMBIENT_RGB = 0x1C0000,
    NND_SMOTTYPE_MAT_TEXTURE_INDEX = 0x200000,
    NND_SMOTTYPE_MAT_TEXTURE_BLEND = 0x400000,
    NND_SMOTTYPE_MAT_OFFSET_U = 0x800000,
    NND_SMOTTYPE_MAT_OFFSET_V = 0x1000000,
    NND_SMOTTYPE_MAT_OFFSET_UV = 0x1800000,
    NND_SMOTTYPE_MAT_USER = 0x2000000,
};

// Bytes of the block for obj and mmot (null: every material copied in full).
Uint32 nnCalcMaterialMotionObjectBufferSize(const NNS_OBJECT* obj, const NNS_MOTION* mmot);
void nnInitMaterialMotionObject(NNS_MATMOTOBJ* mmobj, const NNS_OBJECT* obj, const NNS_MOTION* mmot);
void nnCalcMaterialMotion(NNS_MATMOTOBJ* mmobj, const NNS_OBJECT* obj, const NNS_MOTION* mmot, Float frame);

// True when the value was written (the channel applies at frame and its keys
// are of its kind).
NNE_BOOL nnInterpolateFloat(Float* val, const NNS_SUBMOTION* submot, Float frame);
NNE_BOOL nnInterpolateFloat2(Float* val, const NNS_SUBMOTION* submot, Float frame);
NNE_BOOL nnInterpolateFloat3(Float* val, const NNS_SUBMOTION* submot, Float frame);
NNE_BOOL nnInterpolateUint32(Uint32* val, const NNS_SUBMOTION* submot, Float frame);
NNE_BOOL nnInterpolateSint32(Sint32* val, const NNS_SUBMOTION* submot, Float frame);

// Draws the copy as nnDrawObject draws a model.
void nnDrawMaterialMotionObject(const NNS_MATMOTOBJ* mmobj, NNS_MATRIX* mtxpal, const NNF_NODESTATUS* nodestatlist,
                                NNF_SUBOBJTYPE subobjtype, NNF_DRAWOBJ flag);
