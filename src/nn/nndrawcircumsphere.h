#pragma once

#include "nn/nndrawprim.h"
#include "nn/nnnode.h"
#include "nn/nnsystem.h"

// Debug drawing of bounding spheres and boxes of an object, its nodes and its
// meshsets, coloured by their clip status.

// 60 line segments of three unit circles (x-y, y-z and x-z planes).
extern NNS_VECTOR nngCircumPoint[120];
extern NNS_RGBA nngObjCircumCol;
extern NNS_RGBA nngNodeCircumCol[8];
extern NNS_RGBA nnsMsstCircumCol[8];

void nnInitCircumsphere();

// Colour index of a clip status.
Sint32 nnEstCircumColNum(NNF_CLIP status);
// dstflag 0x100 the object colour, 0x200 node colour colnum, 0x400 meshset colour colnum.
void nnSetCircumsphereColor(Uint32 dstflag, Uint32 colnum, const NNS_RGBA* col);
void nnSetClipBoundColor(Uint32 dstflag, Uint32 colnum, const NNS_RGBA* col);

void nnDrawCircumsphereCore(const NNS_VECTOR* center, Float radius, const NNS_MATRIX* mtx, const NNS_RGBA* col,
                            NNE_PRIM_ALPHABLEND trans);
void nnDrawClipBoxCore(const NNS_VECTOR* center, Float sx, Float sy, Float sz, const NNS_MATRIX* mtx,
                       const NNS_RGBA* col, NNE_PRIM_ALPHABLEND trans);
void nnDrawClipSphere(const NNS_VECTOR* center, Float radius, const NNS_MATRIX* mtx);
void nnDrawClipBox(const NNS_VECTOR* center, Float sx, Float sy, Float sz, const NNS_MATRIX* mtx);

// Bounds of obj in its rest pose. flag: 0x100 object sphere, 0x200 nodes,
// 0x400 meshsets, 0x8000 spheres for box nodes too, 0x10000 also hidden and
// outside ones.
void nnDrawCircumsphere(const NNS_OBJECT* obj, const NNS_MATRIX* basemtx, NNS_MATRIXSTACK* mstk, Uint32 flag);
void nnDrawClipBound(const NNS_OBJECT* obj, const NNS_MATRIX* basemtx, NNS_MATRIXSTACK* mstk, Uint32 flag);
// The same under a node motion at a frame (the rest pose when the frame maps
// outside it; nothing for a motion that is not a node motion), or under a
// TRS list.
void nnDrawCircumsphereMotion(const NNS_OBJECT* obj, const NNS_MOTION* mot, Float frame, const NNS_MATRIX* basemtx,
                              NNS_MATRIXSTACK* mstk, Uint32 flag);
void nnDrawClipBoundMotion(const NNS_OBJECT* obj, const NNS_MOTION* mot, Float frame, const NNS_MATRIX* basemtx,
                           NNS_MATRIXSTACK* mstk, Uint32 flag);
void nnDrawCircumsphereTRSList(const NNS_OBJECT* obj, const NNS_TRS* trslist, const NNS_MATRIX* basemtx,
                               NNS_MATRIXSTACK* mstk, Uint32 flag);
void nnDrawClipBoundTRSList(const NNS_OBJECT* obj, const NNS_TRS* trslist, const NNS_MATRIX* basemtx,
                            NNS_MATRIXSTACK* mstk, Uint32 flag);
