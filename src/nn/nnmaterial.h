/*
 * Declares the state that object drawing and material application share. That is the per-draw
 * record handed to nnPutMaterial or a user callback, the cache of the last flag word and blocks
 * put, and the global material controls. Each control is a record of an NNE_MATCTRLMODE plus
 * values; its setter writes it and the material core reads it.
 */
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

// TexName is bound, and TexMtx loaded as the texture matrix, on the unit that takes this map.
struct NNS_MATCTRL_SHADOWMAP {
    Uint32 TexName;
    NNS_MATRIX44 TexMtx;
    Float r, g, b;
};

extern NNS_MATCTRL_SHADOWMAP nngMatCtrlShadowMap[2];
// Elements 0, 1, 2, 4, 5, 6, 8, 9, 10 of a rotation, and one spare value.
extern Float nngDualParaboloidMatrix33[10];

// Material application: the cache of the last blocks applied, the global
// controls (each acting while its draw-flag bit is set) and the callback.

enum NNE_MATCTRLMODE {
    NNE_MATCTRLMODE_NONE = 0,
    NNE_MATCTRLMODE_REPLACE = 1,
    NNE_MATCTRLMODE_ADD = 2,
    NNE_MATCTRLMODE_MODULATE = 3,
};
enum NNE_MATCTRL_TEXCOORDSRC { NNE_MATCTRL_TEXCOORDSRC_POSITION = 0, NNE_MATCTRL_TEXCOORDSRC_NORMAL = 1 };
enum NNE_MATCTRL_BLEND { NNE_MATCTRL_BLEND_ALPHA = 0, NNE_MATCTRL_BLEND_ADD = 1, NNE_MATCTRL_BLEND_SUBTRACT = 2 };
enum NNE_USER_SAMPLER {
    NNE_USER_SAMPLER_2D_1 = 0,
    NNE_USER_SAMPLER_2D_2,
    NNE_USER_SAMPLER_3D_1,
    NNE_USER_SAMPLER_3D_2,
    NNE_USER_SAMPLER_CUBE_1,
    NNE_USER_SAMPLER_CUBE_2,
    NNE_USER_SAMPLER_NUM,
};
// NND_TEXTURETYPE_NUM matches the twenty kind bits that the material core maps to a type index.
// NND_TEXSLOT_NUM sizes the per-slot offset controls.
constexpr int NND_TEXTURETYPE_NUM = 20;
constexpr int NND_TEXSLOT_NUM = 8;

struct NNS_MATCTRL_COLOR {
    Sint32 mode;
    Float r, g, b;
};
struct NNS_MATCTRL_ALPHA {
    Sint32 mode;
    Float alpha;
};
struct NNS_MATCTRL_ENVTEXMTX {
    Sint32 texcoordsrc;
    NNS_MATRIX mtx;
};
struct NNS_MATCTRL_TEXOFFSET {
    Sint32 mode;
    Float u, v;
};
struct NNS_MATCTRL_LODBIAS {
    Sint32 mode;
    Float bias;
};

// Once set, nnPutMaterial calls it in place of nnPutMaterialCore and returns its result.
typedef NNE_BOOL (*NNS_MATERIALCALLBACK_FUNC)(NNS_DRAWCALLBACK_VAL* val);

extern NNS_DRAWCALLBACK_VAL nngDrawCallBackVal;
// nnInitPreviousMaterialValueGL sets the flag to all ones and the pointers to null. The next
// material then puts each block afresh, unless its flag word is itself all ones.
extern Uint32 nngPreMatFlag;
extern const void* nngpPreMatColor;
extern const void* nngpPreMatLogic;
extern NNS_MATCTRL_COLOR nngMatCtrlDiffuse, nngMatCtrlAmbient, nngMatCtrlSpecular;
extern NNS_MATCTRL_ALPHA nngMatCtrlAlpha;
extern NNS_MATCTRL_ENVTEXMTX nngMatCtrlEnvTexMtx;
extern Sint32 nngMatCtrlBlendMode;
extern NNS_MATCTRL_LODBIAS nngMatCtrlTexLodBias[NND_TEXTURETYPE_NUM];
extern NNS_MATCTRL_TEXOFFSET nngMatCtrlTexOffset[NND_TEXSLOT_NUM];
extern NNS_MATCTRL_TEXOFFSET nngMatCtrlTexOffsetGL[NND_TEXTURETYPE_NUM];
extern Uint32 nngMatCtrlUserSamplerTexName[NNE_USER_SAMPLER_NUM];

void nnSetMaterialCallback(NNS_MATERIALCALLBACK_FUNC func);
NNS_MATERIALCALLBACK_FUNC nnGetMaterialCallback();
NNE_BOOL nnPutMaterial(NNS_DRAWCALLBACK_VAL* val);
NNE_BOOL nnPutMaterialCore(const NNS_DRAWCALLBACK_VAL* val);
void nnInitPreviousMaterialValueGL();

// Controls. Slots, texture types, maps and samplers outside their
// enumerations are ignored with a message.
void nnSetMaterialControlDiffuse(Sint32 mode, Float r, Float g, Float b);
void nnSetMaterialControlAmbient(Sint32 mode, Float r, Float g, Float b);
void nnSetMaterialControlSpecularGL(Sint32 mode, Float r, Float g, Float b);
void nnSetMaterialControlAlpha(Sint32 mode, Float alpha);
void nnSetMaterialControlBlendMode(Sint32 blend);
void nnSetMaterialControlTextureOffset(Sint32 slot, Sint32 mode, Float u, Float v);
void nnSetMaterialControlTextureOffsetGL(Sint32 textype, Sint32 mode, Float u, Float v);
void nnSetMaterialControlTextureLodBiasGL(Sint32 textype, Sint32 mode, Float bias);
void nnSetMaterialControlEnvTexMatrix(Sint32 texcoordsrc, const NNS_MATRIX* mtx);
void nnSetMaterialControlShadowMapGL(Sint32 map, Uint32 texname, const NNS_MATRIX44* mtx, Float r, Float g, Float b);
void nnSetMaterialControlUserSamplerGL(Sint32 sampler, Uint32 texname);
void nnSetDualParaboloidMatrixGL(const NNS_MATRIX* mtx);
