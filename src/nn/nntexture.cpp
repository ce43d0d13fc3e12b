/*
 * Keeps the current texture list and binds its entries to texture units. A list lives in one
 * caller buffer of nnEstimateTexlistSize bytes: a header, then num zeroed info entries, laid out
 * by nnSetUpTexlist. The setters activate the slot's unit and bind the entry's name as a 2D
 * texture, returning 1 whatever happens.
 */
#include "nn/nntexture.h"

#include <GL/gl.h>
#include "kernel/tallowmir/glprocs_link.h"

#include <cstring>

const NNS_TEXLIST* nngCurrentTextureList = nullptr;

namespace {

PFNGLACTIVETEXTUREPROC activeTexture()
{
    return _glActiveTexture;
}

// The system module's texture unit count (max_texture_units) reads the same
// GL value; asked until a context answers.
Sint32 maxTextureUnits()
{
    // Cached only once nonzero, so a query made before a context exists is repeated later.
    static Sint32 units = 0;
    if (units == 0) {
        GLint n = 0;
        glGetIntegerv(0x8872, &n);  // GL_MAX_TEXTURE_IMAGE_UNITS_ARB
        units = Sint32(n);
    }
    return units;
}

}  // namespace

Uint32 nnEstimateTexlistSize(Sint32 num)
{
    return Uint32(sizeof(NNS_TEXLIST) + sizeof(NNS_TEXINFO) * Uint32(num));
}

void nnSetUpTexlist(NNS_TEXLIST** texlist, Sint32 num, void* buf)
{
    NNS_TEXLIST* list = static_cast<NNS_TEXLIST*>(buf);
    list->nTex = num;
    list->pTexInfoList = reinterpret_cast<NNS_TEXINFO*>(list + 1);
    std::memset(list->pTexInfoList, 0, sizeof(NNS_TEXINFO) * size_t(num));
    *texlist = list;
}

Sint32 nnSetTextureList(const NNS_TEXLIST* list)
{
    nngCurrentTextureList = list;
    return 1;
}

Sint32 nnGetTextureList(const NNS_TEXLIST** out)
{
    if (!out || !nngCurrentTextureList) {
        return -1;
    }
    *out = nngCurrentTextureList;
    return 1;
}

Sint32 nnSetTexInfo(NNE_TEXSLOT slot, const NNS_TEXINFO* info)
{
    // A slot outside the unit count changes nothing.
    if (slot < 0 || slot >= maxTextureUnits()) {
        return 1;
    }
    activeTexture()(GL_TEXTURE0 + GLenum(slot));
    if (info) {
        glBindTexture(GL_TEXTURE_2D, info->TexName);
    }
    return 1;
}

void nnSetTextureNum(NNE_TEXSLOT slot, Sint32 num)
{
    // A negative number or no current list activates the unit but binds nothing.
    if (num < 0 || !nngCurrentTextureList) {
        nnSetTexInfo(slot, nullptr);
        return;
    }
    nnSetTexInfo(slot, &nngCurrentTextureList->pTexInfoList[num]);
}

Sint32 nnSetTexture(NNE_TEXSLOT slot, const NNS_TEXLIST* list, Sint32 num)
{
    if (num < 0) {
        nnSetTexInfo(slot, nullptr);
        return 1;
    }
    // Also makes list current for later nnSetTextureNum calls.
    nnSetTextureList(list);
    nnSetTexInfo(slot, &list->pTexInfoList[num]);
    return 1;
}
