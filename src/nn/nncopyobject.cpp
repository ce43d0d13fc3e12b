/*
 * Deep-copies a model object and everything it points to into one caller-supplied block, and
 * repoints each pointer at its copy. nnCopyObject lays out the object record first, then
 * materials, vertex lists, primitive lists, nodes and subobjects in that order, all through one
 * NnCopyBlock whose used count becomes the return value. The same walk also serves as a sizing
 * pass: nnCalcObjectSize passes a null destination, and every write is guarded by a null check on
 * the copied record, so only the byte count advances. Buffer-object geometry is duplicated on the
 * GL side rather than in the block.
 */
#include "nn/nncopyobject.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nncopyblock.h"

namespace {

using Block = NnCopyBlock;

// A new buffer object holding a copy of another's bytes.
Uint32 copyBufferObject(Uint32 srcName, Sint32 size)
{
    auto gen = _glGenBuffers;
    auto bind = _glBindBuffer;
    auto data = _glBufferData;
    auto map = _glMapBuffer;
    auto unmap = _glUnmapBuffer;
    const GLenum readTarget = 0x8892, writeTarget = 0x8893;  // array, element array
    GLuint dst = 0;
    gen(1, &dst);
    // The source and the new buffer sit on two different binding targets so that both can be
    // mapped at once; binding both to one target would unbind the first.
    bind(readTarget, srcName);
    const void* from = map(readTarget, 0x88B8);  // GL_READ_ONLY
    bind(writeTarget, dst);
    // Storage for the copy is allocated with no initial data, and its bytes arrive through the
    // mapped pointer below.
    data(writeTarget, size, nullptr, 0x88E4);  // GL_STATIC_DRAW
    void* to = map(writeTarget, 0x88B9);  // GL_WRITE_ONLY
    // If either mapping fails, nothing is copied, but the new buffer name is still returned, so
    // the copy keeps its size and has undefined contents.
    if (from && to) {
        std::memcpy(to, from, size_t(size));
    }
    // Each buffer is unmapped only if it was mapped, and both targets are unbound afterwards so
    // that later buffer calls do not act on these two buffers.
    if (to) {
        unmap(writeTarget);
    }
    if (from) {
        unmap(readTarget);
    }
    bind(writeTarget, 0);
    bind(readTarget, 0);
    // A copy that could not be mapped would draw garbage without a word.
    const GLenum err = glGetError();
    if (!from || !to || err != GL_NO_ERROR) {
        std::fprintf(stderr, "object copy: buffer %u copied from buffer %u is incomplete (GL error 0x%X)\n", dst,
                     srcName, err);
    }
    return dst;
}

// Blocks several materials point to are copied once and shared by the copies.
struct Shared {
    // Pairs of a source block address and its copy; each lookup scans the whole list.
    std::vector<std::pair<const void*, void*>> seen;
    // Returns the existing copy when src was seen before, so two materials that point to one
    // colour block still share one block afterwards. A null src stays null and records nothing.
    void* get(Block& b, const void* src, size_t bytes)
    {
        if (!src) {
            return nullptr;
        }
        for (const auto& s : seen) {
            if (s.first == src) {
                return s.second;
            }
        }
        void* d = b.copyBytes(src, bytes);
        seen.push_back({src, d});
        return d;
    }
};

// Copies a single optional record and leaves a null pointer null.
template <class T>
T* copyOptional(Block& b, const T* src)
{
    return src ? b.copy(src) : nullptr;
}

// Copies the pointer table first, then each material's description and its sub-records, and
// patches the table entry to the copy. The colors instance serves both front and back colours, so
// a back colour that aliases any front colour in the list is copied only once.
NNS_MATERIALPTR* copyMaterials(Block& b, const NNS_MATERIALPTR* src, Sint32 n)
{
    NNS_MATERIALPTR* table = b.copy(src, size_t(n));
    Shared colors, logics;
    for (Sint32 i = 0; i < n; ++i) {
        const NNS_MATERIALPTR& s = src[i];
        if (s.fType & NNF_MATTYPE_STDSHADER) {
            const auto* m = static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(s.pMaterial);
            auto* d = b.copy(m);
            auto* color = static_cast<NNS_MATERIAL_STDSHADER_COLOR*>(colors.get(b, m->pColor, sizeof(*m->pColor)));
            auto* logic = static_cast<NNS_MATERIAL_LOGIC*>(logics.get(b, m->pLogic, sizeof(*m->pLogic)));
            // Texture descriptors are copied as one array, and their optional pointers are copied
            // per element; when tex is null, the optional records are still counted but not
            // linked.
            auto* tex = b.copy(m->pTexDesc, size_t(m->nTex));
            for (Sint32 t = 0; t < m->nTex; ++t) {
                const NNS_MATERIAL_STDSHADER_TEXTURE& st = m->pTexDesc[t];
                auto* border = copyOptional(b, st.pBorderColor);
                auto* filter = copyOptional(b, st.pFilterMode);
                auto* lod = copyOptional(b, st.pLODParam);
                if (tex) {
                    tex[t].pBorderColor = border;
                    tex[t].pFilterMode = filter;
                    tex[t].pLODParam = lod;
                }
            }
            if (d) {
                // The copied entry's type is rewritten to a fixed value chosen by whether the
                // user-profile bit is set, so any other bits of the source type are dropped.
                // UserProfile is zeroed when that bit is clear.
                bool profile = (s.fType & NNF_MATTYPE_USERPROFILE) != 0;
                d->UserProfile = profile ? m->UserProfile : 0;
                d->pColor = color;
                d->pLogic = logic;
                d->pTexDesc = tex;
                table[i].fType = profile ? 6 : 2;
                table[i].pMaterial = d;
            }
        } else if (s.fType & NNF_MATTYPE_GL) {
            const auto* m = static_cast<const NNS_MATERIAL_GL_DESC*>(s.pMaterial);
            auto* d = b.copy(m);
            auto* color = static_cast<NNS_MATERIAL_GL_COLOR*>(colors.get(b, m->pColor, sizeof(*m->pColor)));
            auto* back = static_cast<NNS_MATERIAL_GL_COLOR*>(colors.get(b, m->pBackColor, sizeof(*m->pColor)));
            auto* logic = static_cast<NNS_MATERIAL_LOGIC*>(logics.get(b, m->pLogic, sizeof(*m->pLogic)));
            auto* tex = b.copy(m->pTexDesc, size_t(m->nTex));
            for (Sint32 t = 0; t < m->nTex; ++t) {
                const NNS_MATERIAL_GL_TEXMAP& st = m->pTexDesc[t];
                auto* combine = copyOptional(b, st.pCombine);
                auto* border = copyOptional(b, st.pBorderColor);
                auto* filter = copyOptional(b, st.pFilterMode);
                auto* lod = copyOptional(b, st.pLODParam);
                if (tex) {
                    tex[t].pCombine = combine;
                    tex[t].pBorderColor = border;
                    tex[t].pFilterMode = filter;
                    tex[t].pLODParam = lod;
                }
            }
            if (d) {
                d->pColor = color;
                d->pBackColor = back;
                d->pLogic = logic;
                d->pTexDesc = tex;
                table[i].fType = 1;
                table[i].pMaterial = d;
            }
        } else if (table) {
            table[i].pMaterial = nullptr;
        }
    }
    return table;
}

// Follows the same pattern for vertex lists; an entry whose type matches neither branch ends up
// with a null vertex-list pointer in the copy.
NNS_VTXLISTPTR* copyVertexLists(Block& b, const NNS_VTXLISTPTR* src, Sint32 n)
{
    NNS_VTXLISTPTR* table = b.copy(src, size_t(n));
    for (Sint32 i = 0; i < n; ++i) {
        const NNS_VTXLISTPTR& s = src[i];
        void* copy = nullptr;
        if (s.fType & NNF_VTXTYPE_GL) {
            const auto* v = static_cast<const NNS_VTXLIST_GL_DESC*>(s.pVtxList);
            auto* d = b.copy(v);
            auto* arrays = b.copy(v->pArray, size_t(v->nArray));
            // Buffer-object lists get a fresh GL buffer holding the same bytes. The call sits
            // under the d check, so the sizing pass creates no GL buffers.
            if (s.fType & NNF_VTXTYPE_BUFFER_OBJECT) {
                // Array pointers are offsets into the buffer object and stay valid.
                if (d) {
                    d->BufferName = copyBufferObject(v->BufferName, v->VertexBufferSize);
                }
            } else {
                // Client-side arrays are handed to nnCopyArraysApart together with the source, the
                // copied description and the copied array table.
                nnCopyArraysApart(b, v, d, arrays);
            }
            auto* matrices = b.copy(v->pMatrixIndices, size_t(v->nMatrix));
            if (d) {
                d->pArray = arrays;
                // With nMatrix of 0, the matrix index pointer is left null in the copy.
                d->pMatrixIndices = v->nMatrix ? matrices : nullptr;
            }
            copy = d;
        } else if (s.fType & NNF_VTXTYPE_COMMON_MASK) {
            const auto* v = static_cast<const NNS_VTXLIST_COMMON_DESC*>(s.pVtxList);
            auto* d = b.copy(v);
            // The four fixed lists are reached through parallel from/to tables; to stays all null
            // when d is null, so the loop only counts bytes.
            const NNS_VTXARRAY_COMMON* from[4] = {&v->List0, &v->List1, &v->List2, &v->List3};
            NNS_VTXARRAY_COMMON* to[4] = {};
            if (d) {
                to[0] = &d->List0;
                to[1] = &d->List1;
                to[2] = &d->List2;
                to[3] = &d->List3;
            }
            for (int k = 0; k < 4; ++k) {
                if (from[k]->pList) {
                    // Each list holds Number elements of Size bytes, e.g. 100 vertices of 32 bytes
                    // copy 3200 bytes. A list with a null pointer keeps the null it got from the
                    // description copy.
                    void* data = b.copyBytes(from[k]->pList, size_t(from[k]->Number) * from[k]->Size);
                    if (d) {
                        to[k]->pList = data;
                    }
                }
            }
            copy = d;
        }
        if (table) {
            table[i].pVtxList = copy;
        }
    }
    return table;
}

// Copies sets groups of setSize Uint16 values, e.g. 30 sets of 2 copy 60 values.
Uint16* copyIndexSets(Block& b, const Uint16* src, size_t sets, Sint32 setSize)
{
    return b.copy(src, sets * size_t(setSize));
}

NNS_PRIMLISTPTR* copyPrimitiveLists(Block& b, const NNS_PRIMLISTPTR* src, Sint32 n)
{
    NNS_PRIMLISTPTR* table = b.copy(src, size_t(n));
    for (Sint32 i = 0; i < n; ++i) {
        const NNS_PRIMLISTPTR& s = src[i];
        void* copy = nullptr;
        if (s.fType & NNF_PRIMTYPE_GL) {
            const auto* p = static_cast<const NNS_PRIMLIST_GL_DESC*>(s.pPrimList);
            auto* d = b.copy(p);
            auto* counts = b.copy(p->pCounts, size_t(p->nPrim));
            auto* starts = b.copy(p->pIndices, size_t(p->nPrim));
            // For buffer objects, the start entries stay as copied from the source, while the
            // index bytes are duplicated into a new GL buffer.
            if (s.fType & NNF_PRIMTYPE_BUFFER_OBJECT) {
                if (d) {
                    d->BufferName = copyBufferObject(p->BufferName, p->IndexBufferSize);
                }
            } else {
                // Client-side index data is copied whole, then each primitive's start pointer is
                // rebased: a start 24 bytes into the source buffer becomes buf plus 24.
                auto* buf = static_cast<uint8_t*>(b.copyBytes(p->pIndexBuffer, size_t(p->IndexBufferSize)));
                if (d) {
                    d->pIndexBuffer = buf;
                    for (Sint32 k = 0; k < p->nPrim; ++k) {
                        starts[k] = buf + (static_cast<const uint8_t*>(p->pIndices[k]) -
                                           static_cast<const uint8_t*>(p->pIndexBuffer));
                    }
                }
            }
            if (d) {
                d->pCounts = counts;
                d->pIndices = starts;
            }
            copy = d;
        } else if (s.fType & (NNF_PRIMTYPE_COMMON_STRIP_CW | NNF_PRIMTYPE_COMMON_STRIP_CCW)) {
            const auto* p = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_STRIP_L*>(s.pPrimList);
            auto* d = b.copy(p);
            // The strip lengths are summed to size the index copy: strips of 4 and 6 with a set
            // size of 3 copy 30 Uint16 values.
            size_t total = 0;
            for (Sint32 k = 0; k < p->nStrip; ++k) {
                total += p->pLengthList[k];
            }
            auto* lengths = b.copy(p->pLengthList, size_t(p->nStrip));
            auto* strips = copyIndexSets(b, p->pStripList, total, p->nIndexSetSize);
            if (d) {
                d->pLengthList = lengths;
                d->pStripList = strips;
            }
            copy = d;
        } else if (s.fType & (NNF_PRIMTYPE_COMMON_TRIANGLE_LIST | NNF_PRIMTYPE_COMMON_QUAD_LIST)) {
            const auto* p = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_LIST*>(s.pPrimList);
            // Triangles take 3 index sets each and quads take 4; if both bits are set, the
            // triangle count wins.
            size_t per = (s.fType & NNF_PRIMTYPE_COMMON_TRIANGLE_LIST) ? 3 : 4;
            auto* d = b.copy(p);
            auto* sets = copyIndexSets(b, p->pTriangleList, per * size_t(p->nTriangle), p->nIndexSetSize);
            if (d) {
                d->pTriangleList = sets;
            }
            copy = d;
        } else if (s.fType & NNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST) {
            const auto* p = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST*>(s.pPrimList);
            auto* d = b.copy(p);
            auto* tris = copyIndexSets(b, p->pTriangleList, 3 * size_t(p->nTriangle), p->nIndexSetSize);
            auto* quads = copyIndexSets(b, p->pQuadList, 4 * size_t(p->nQuad), p->nIndexSetSize);
            if (d) {
                d->pTriangleList = tris;
                d->pQuadList = quads;
            }
            copy = d;
        }
        if (table) {
            table[i].pPrimList = copy;
        }
    }
    return table;
}

// Copies the subobject array and, for each subobject, its meshset and texture number arrays; the
// meshset records themselves are copied flat.
NNS_SUBOBJ* copySubobjs(Block& b, const NNS_SUBOBJ* src, Sint32 n)
{
    NNS_SUBOBJ* list = b.copy(src, size_t(n));
    for (Sint32 i = 0; i < n; ++i) {
        auto* meshsets = b.copy(src[i].pMeshsetList, size_t(src[i].nMeshset));
        auto* tex = b.copy(src[i].pTexNumList, size_t(src[i].nTex));
        if (list) {
            list[i].pMeshsetList = meshsets;
            list[i].pTexNumList = tex;
        }
    }
    return list;
}

}  // namespace

Uint32 nnCopyObject(NNS_OBJECT* dstobj, const NNS_OBJECT* srcobj, NNF_COPYOBJ)
{
    // The block starts at the destination object, so the object record lands first, at dstobj
    // itself.
    Block b{reinterpret_cast<uint8_t*>(dstobj)};
    NNS_OBJECT* o = b.copy(srcobj);
    // These calls run in a fixed order that decides the layout, and the sizing pass runs the same
    // sequence, so reordering them changes both the size and the copy together.
    auto* mats = copyMaterials(b, srcobj->pMatPtrList, srcobj->nMaterial);
    auto* vtx = copyVertexLists(b, srcobj->pVtxListPtrList, srcobj->nVtxList);
    auto* prim = copyPrimitiveLists(b, srcobj->pPrimListPtrList, srcobj->nPrimList);
    auto* nodes = b.copy(srcobj->pNodeList, size_t(srcobj->nNode));
    auto* subs = copySubobjs(b, srcobj->pSubobjList, srcobj->nSubobj);
    if (o) {
        o->fType |= NNF_OBJECTTYPE_COPIED;
        o->pMatPtrList = mats;
        o->pVtxListPtrList = vtx;
        o->pPrimListPtrList = prim;
        o->pNodeList = nodes;
        o->pSubobjList = subs;
    }
    return Uint32(b.used);
}

// Runs nnCopyObject with no destination, giving the byte count a later copy of the same object
// will need.
Uint32 nnCalcObjectSize(const NNS_OBJECT* obj)
{
    return nnCopyObject(nullptr, obj, 0);
}

// Each list copier here starts a fresh block at dst, so the table lands at dst and its sub-records
// follow it. The return is the total number of bytes used, and a null dst gives only the size.
Uint32 nnCopyMaterialList(NNS_MATERIALPTR* dst, const NNS_MATERIALPTR* src, Sint32 nMaterial, NNF_COPYOBJ)
{
    Block b{reinterpret_cast<uint8_t*>(dst)};
    copyMaterials(b, src, nMaterial);
    return Uint32(b.used);
}

Uint32 nnCopyVertexList(NNS_VTXLISTPTR* dst, const NNS_VTXLISTPTR* src, Sint32 nVtxList, NNF_COPYOBJ)
{
    Block b{reinterpret_cast<uint8_t*>(dst)};
    copyVertexLists(b, src, nVtxList);
    return Uint32(b.used);
}

Uint32 nnCopyPrimitiveList(NNS_PRIMLISTPTR* dst, const NNS_PRIMLISTPTR* src, Sint32 nPrimList, NNF_COPYOBJ)
{
    Block b{reinterpret_cast<uint8_t*>(dst)};
    copyPrimitiveLists(b, src, nPrimList);
    return Uint32(b.used);
}

Uint32 nnCopySubobjList(NNS_SUBOBJ* dst, const NNS_SUBOBJ* src, Sint32 nSubobj, NNF_COPYOBJ)
{
    Block b{reinterpret_cast<uint8_t*>(dst)};
    copySubobjs(b, src, nSubobj);
    return Uint32(b.used);
}
