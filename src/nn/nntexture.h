#pragma once

#include "nn/nnobject.h"

typedef Sint32 NNE_TEXSLOT;

// The list texture numbers in materials refer to; null until one is set.
extern const NNS_TEXLIST* nngCurrentTextureList;

Uint32 nnEstimateTexlistSize(Sint32 num);
void nnSetUpTexlist(NNS_TEXLIST** texlist, Sint32 num, void* buf);
Sint32 nnSetTextureList(const NNS_TEXLIST* list);
Sint32 nnGetTextureList(const NNS_TEXLIST** out);
Sint32 nnSetTexInfo(NNE_TEXSLOT slot, const NNS_TEXINFO* info);
void nnSetTextureNum(NNE_TEXSLOT slot, Sint32 num);
Sint32 nnSetTexture(NNE_TEXSLOT slot, const NNS_TEXLIST* list, Sint32 num);
