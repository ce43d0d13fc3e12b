#pragma once

#include "nn/nnmaterial.h"

// Object drawing: subobjects and meshsets in file order, each placed by its
// palette matrix, its material applied, its vertex list set up (only when it
// changes) and its primitive list drawn with one multi-draw; skinned
// meshsets blended by the shader or on the CPU.

typedef Uint32 NNF_BINDOBJ;
enum : Uint32 {
    NNF_BINDOBJ_SKINNED_IN_CLIENT = 0x1,
    NNF_BINDOBJ_SEPARATE_ARRAYS = 0x2,
};

// CPU blending limits.
constexpr Sint32 NND_CPU_BLEND_MAX_INFLUENCE = 16;
constexpr Sint32 NND_CPU_BLEND_MAX_MATRIX = 16;

void nnDrawObject(const NNS_OBJECT* obj, NNS_MATRIX* mtxpal, const NNF_NODESTATUS* nodestatlist,
                  NNF_SUBOBJTYPE subobjtype, NNF_DRAWOBJ flag);

// A run of draws: between begin and end the caller draws nothing but objects
// through nnDrawObject (CPU work in between is fine, GL calls are not), so
// the vertex arrays and the material one draw leaves set up are still in
// force at the next. A draw in the run sets them up again only when it asks
// for other ones (another vertex list or material, other flags); a material
// under an installed callback or a debug view, and a material-motion
// object's materials, are always applied. Outside a run every draw sets up
// its own, whatever ran before it.
void nnBeginDrawObjectRun();
void nnEndDrawObjectRun();
// The run's record of the material in force is dropped: the next draw
// applies its first material whatever it is.
void nnForgetDrawObjectRunMaterial();

void nnDrawObjectVertexList(const NNS_VTXLIST_GL_DESC* vd, NNF_DRAWOBJ flag);
void nnDrawObjectPrimitiveList(const NNS_PRIMLISTPTR* plistptr, NNF_DRAWOBJ flag);
// False (with a message) when the lists cannot be blended on the CPU: indices
// other than 16-bit, too many influences or local matrices.
bool nnDrawObjectVertexBlend(const NNS_VTXLISTPTR* vlistptr, const NNS_PRIMLISTPTR* plistptr,
                             const NNS_MATRIX* mtxpal, NNF_DRAWOBJ flag);

// A bound copy of srcobj built in the block at dstobj: the object, its
// materials, descriptions, nodes and subobjects, with vertex and index data
// moved into buffer objects (skinned lists kept in the block with flag 0x1).
// Returns the bytes used; with a null dstobj, the bytes it would use (and no
// GL work). Common-format lists are not carried over: their entries are empty.
Uint32 nnBindBufferObjectGL(NNS_OBJECT* dstobj, const NNS_OBJECT* srcobj, NNF_BINDOBJ flag);
Uint32 nnCalcBindBufferObjectSizeGL(const NNS_OBJECT* obj, NNF_BINDOBJ flag);
// One table copied and bound the same way; a null destination measures.
Uint32 nnBindBufferVertexListGL(NNS_VTXLISTPTR* dst, const NNS_VTXLISTPTR* src, Sint32 nVtxList, NNF_BINDOBJ flag);
Uint32 nnBindBufferPrimitiveListGL(NNS_PRIMLISTPTR* dst, const NNS_PRIMLISTPTR* src, Sint32 nPrimList);

// In place: generate a buffer, upload, and turn the pointers into offsets.
void nnBindBufferVertexDescGL(NNS_VTXLIST_GL_DESC* vd, NNF_BINDOBJ flag);
void nnBindBufferPrimitiveDescGL(NNS_PRIMLIST_GL_DESC* pd);
NNS_OBJECT* nnBindBufferObjectDirectGL(NNS_OBJECT* obj, NNF_BINDOBJ flag);
void nnDeleteBufferObjectGL(const NNS_OBJECT* obj);
