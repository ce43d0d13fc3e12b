/*
 * Turns a model object's GL vertex and index lists into GL buffer objects, either into a new copy
 * laid out in one block or in place. The block walk (bindVertexLists, bindPrimitiveLists,
 * nnBindBufferObjectGL) copies each table and description in a fixed order, uploads the data
 * through nnBindBufferVertexDescGL and nnBindBufferPrimitiveDescGL, and leaves byte offsets where
 * client pointers stood. A walk with a null destination yields only the byte count, so
 * nnCalcBindBufferObjectSizeGL must run with the same flag before nnBindBufferObjectGL fills a
 * block of that size. nnDeleteBufferObjectGL frees the buffer names that either path made.
 */
#include "nn/nndrawobject.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nncopyblock.h"
#include "nn/nncopyobject.h"

namespace {

using Block = NnCopyBlock;

// True when the list carries blend weights or matrix indices, which is what
// NNF_BINDOBJ_SKINNED_IN_CLIENT keeps out of buffer objects.
bool skinned(const NNS_VTXLIST_GL_DESC* v)
{
    return v->Type & (NND_VTXARRAYTYPE_GL_WGT | NND_VTXARRAYTYPE_GL_MTXIDX);
}

// Bytes one array spans, stride times vertex count: stride 12 over 100 vertices gives 1200. A zero
// or negative stride or count gives 0.
size_t arrayBytes(const NNS_VTXLIST_GL_DESC* v, const NNS_VTXARRAY_GL& a)
{
    return a.Stride > 0 && v->nVertex > 0 ? size_t(a.Stride) * size_t(v->nVertex) : 0;
}

// Rounds up to a multiple of 4: 5 and 7 both give 8, and 8 stays 8.
size_t pad4(size_t n)
{
    return (n + 3) & ~size_t(3);
}

// The vertex data of a description kept in the block: the arrays one after
// another, or the vertex buffer as it is with every pointer moved along.
void keepInClient(Block& b, const NNS_VTXLIST_GL_DESC* v, NNS_VTXLIST_GL_DESC* d, NNS_VTXARRAY_GL* arrays,
                  NNF_BINDOBJ flag)
{
    if (flag & NNF_BINDOBJ_SEPARATE_ARRAYS) {
        nnCopyArraysApart(b, v, d, arrays);
        return;
    }
    // A negative buffer size copies nothing.
    auto* buf = static_cast<Uint8*>(b.copyBytes(v->pVertexBuffer, size_t(v->VertexBufferSize > 0 ? v->VertexBufferSize : 0)));
    if (d) {
        d->pVertexBuffer = buf;
        for (Sint32 a = 0; a < v->nArray; ++a) {
            // Each array keeps its offset into the buffer: an array 16 bytes into the source
            // buffer points 16 bytes into the copy.
            arrays[a].Pointer = buf + (static_cast<const Uint8*>(v->pArray[a].Pointer) -
                                       static_cast<const Uint8*>(v->pVertexBuffer));
        }
    }
}

NNS_VTXLISTPTR* bindVertexLists(Block& b, const NNS_VTXLISTPTR* src, Sint32 n, NNF_BINDOBJ flag)
{
    // The whole table is copied first, then each entry is rewritten or emptied below.
    NNS_VTXLISTPTR* table = b.copy(src, size_t(n));
    for (Sint32 i = 0; i < n; ++i) {
        const NNS_VTXLISTPTR& s = src[i];
        // Only GL descriptions of client data are carried over; an entry left
        // out is emptied, so nothing draws from it.
        if (!(s.fType & NNF_VTXTYPE_GL) || (s.fType & NNF_VTXTYPE_BUFFER_OBJECT)) {
            if (table) {
                table[i] = {0, nullptr};
            }
            continue;
        }
        const auto* v = static_cast<const NNS_VTXLIST_GL_DESC*>(s.pVtxList);
        auto* d = b.copy(v);
        auto* arrays = b.copy(v->pArray, size_t(v->nArray > 0 ? v->nArray : 0));
        // A skinned list under NNF_BINDOBJ_SKINNED_IN_CLIENT keeps its vertex data in the block as
        // client memory and gets no buffer object.
        const bool client = (flag & NNF_BINDOBJ_SKINNED_IN_CLIENT) && skinned(v);
        if (client) {
            keepInClient(b, v, d, arrays, flag);
        }
        // The matrix index table is copied either way; a list with no matrices gets a null pointer
        // instead.
        auto* matrices = b.copy(v->pMatrixIndices, size_t(v->nMatrix > 0 ? v->nMatrix : 0));
        if (d) {
            d->pArray = arrays;
            d->pMatrixIndices = v->nMatrix > 0 ? matrices : nullptr;
            if (!client) {
                nnBindBufferVertexDescGL(d, flag);
                d->pVertexBuffer = nullptr;  // the data lives in the buffer object only
                // The mark tells draw code that the description's array pointers are now offsets
                // into BufferName.
                table[i].fType |= NNF_VTXTYPE_BUFFER_OBJECT;
            }
            table[i].pVtxList = d;
        }
    }
    return table;
}

// Same walk for primitive lists, except that every GL client entry goes into an index buffer, with
// no skinned exception.
NNS_PRIMLISTPTR* bindPrimitiveLists(Block& b, const NNS_PRIMLISTPTR* src, Sint32 n)
{
    NNS_PRIMLISTPTR* table = b.copy(src, size_t(n));
    for (Sint32 i = 0; i < n; ++i) {
        const NNS_PRIMLISTPTR& s = src[i];
        if (!(s.fType & NNF_PRIMTYPE_GL) || (s.fType & NNF_PRIMTYPE_BUFFER_OBJECT)) {
            if (table) {
                table[i] = {0, nullptr};
            }
            continue;
        }
        const auto* p = static_cast<const NNS_PRIMLIST_GL_DESC*>(s.pPrimList);
        const size_t nPrim = size_t(p->nPrim > 0 ? p->nPrim : 0);
        auto* d = b.copy(p);
        auto* counts = b.copy(p->pCounts, nPrim);
        // pIndices holds one start pointer per primitive into pIndexBuffer;
        // nnBindBufferPrimitiveDescGL turns these copies into offsets.
        auto* starts = b.copy(p->pIndices, nPrim);
        if (d) {
            d->pCounts = counts;
            d->pIndices = starts;
            nnBindBufferPrimitiveDescGL(d);
            d->pIndexBuffer = nullptr;
            table[i].fType |= NNF_PRIMTYPE_BUFFER_OBJECT;
            table[i].pPrimList = d;
        }
    }
    return table;
}

// Reads glGetError once and reports any pending error against this buffer. Callers ignore the
// result, so the description still points at the buffer name.
bool madeWithoutError(const char* what, GLuint name)
{
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        std::fprintf(stderr, "object drawing: %s buffer %u was not made (GL error 0x%X)\n", what, name, err);
        return false;
    }
    return true;
}

}  // namespace

// Needs pVertexBuffer and every array pointer to be absolute addresses. Leaves the buffer name in
// BufferName and each array pointer as a byte offset from the start of that buffer.
void nnBindBufferVertexDescGL(NNS_VTXLIST_GL_DESC* vd, NNF_BINDOBJ flag)
{
    GLuint name = 0;
    _glGenBuffers(1, &name);
    vd->BufferName = name;
    _glBindBuffer(GL_ARRAY_BUFFER, name);
    if (flag & NNF_BINDOBJ_SEPARATE_ARRAYS) {
        // Sized for the arrays as laid out, so an interleaved list copied array
        // by array never runs past the buffer.
        size_t total = 0;
        // Each array starts on a 4-byte boundary: arrays of 6 and 12 bytes give 6, then pad4(6) +
        // 12 = 20.
        for (Sint32 i = 0; i < vd->nArray; ++i) {
            total = pad4(total) + arrayBytes(vd, vd->pArray[i]);
        }
        _glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total), nullptr, GL_STATIC_DRAW);
        // An empty total maps nothing, and only the offsets below are written.
        auto* dst = static_cast<Uint8*>(total ? _glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY) : nullptr);
        size_t off = 0;
        for (Sint32 i = 0; i < vd->nArray; ++i) {
            NNS_VTXARRAY_GL& a = vd->pArray[i];
            const size_t bytes = arrayBytes(vd, a);
            off = pad4(off);
            if (dst != nullptr) {
                // Only the bytes that lie inside the source vertex buffer are copied; the rest of
                // the array's slot is zero-filled.
                const size_t have = nnBytesInVertexBuffer(a.Pointer, bytes, vd->pVertexBuffer, size_t(vd->VertexBufferSize));
                std::memcpy(dst + off, a.Pointer, have);
                std::memset(dst + off + have, 0, bytes - have);
            }
            // The pointer becomes the array's offset in the new buffer, which is how GL reads
            // vertex arrays from a bound buffer object.
            a.Pointer = reinterpret_cast<void*>(off);
            off += bytes;
        }
        if (dst != nullptr) {
            _glUnmapBuffer(GL_ARRAY_BUFFER);
        }
        // The size now describes the packed buffer, not the source buffer.
        vd->VertexBufferSize = Sint32(total);
    } else {
        // The interleaved buffer is uploaded as it is, so each array offset is just its distance
        // from pVertexBuffer.
        _glBufferData(GL_ARRAY_BUFFER, vd->VertexBufferSize, vd->pVertexBuffer, GL_STATIC_DRAW);
        for (Sint32 i = 0; i < vd->nArray; ++i) {
            NNS_VTXARRAY_GL& a = vd->pArray[i];
            a.Pointer = reinterpret_cast<void*>(static_cast<Uint8*>(a.Pointer) -
                                                static_cast<Uint8*>(vd->pVertexBuffer));
        }
    }
    madeWithoutError("vertex", name);
    _glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Uploads the whole index buffer and turns each primitive's start pointer into an offset from
// pIndexBuffer. The caller clears pIndexBuffer afterwards.
void nnBindBufferPrimitiveDescGL(NNS_PRIMLIST_GL_DESC* pd)
{
    GLuint name = 0;
    _glGenBuffers(1, &name);
    pd->BufferName = name;
    _glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    _glBufferData(GL_ELEMENT_ARRAY_BUFFER, pd->IndexBufferSize, pd->pIndexBuffer, GL_STATIC_DRAW);
    for (Sint32 k = 0; k < pd->nPrim; ++k) {
        pd->pIndices[k] = reinterpret_cast<void*>(static_cast<Uint8*>(pd->pIndices[k]) -
                                                  static_cast<Uint8*>(pd->pIndexBuffer));
    }
    madeWithoutError("index", name);
    _glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

Uint32 nnBindBufferVertexListGL(NNS_VTXLISTPTR* dst, const NNS_VTXLISTPTR* src, Sint32 nVtxList, NNF_BINDOBJ flag)
{
    // The block writes from dst onward, and b.used is the byte count the copy took.
    Block b{reinterpret_cast<uint8_t*>(dst)};
    bindVertexLists(b, src, nVtxList, flag);
    return Uint32(b.used);
}

Uint32 nnBindBufferPrimitiveListGL(NNS_PRIMLISTPTR* dst, const NNS_PRIMLISTPTR* src, Sint32 nPrimList)
{
    Block b{reinterpret_cast<uint8_t*>(dst)};
    bindPrimitiveLists(b, src, nPrimList);
    return Uint32(b.used);
}

// Lays out, in order: the object, materials, vertex table and descriptions, primitive table and
// descriptions, nodes, then sub-objects. It returns the total bytes used, and the layout must
// match the sizing call's.
Uint32 nnBindBufferObjectGL(NNS_OBJECT* dstobj, const NNS_OBJECT* srcobj, NNF_BINDOBJ flag)
{
    // An object kept out of buffer objects, or already in them (its
    // descriptions hold offsets), is copied as it is.
    if (srcobj->fType & (NNF_OBJECTTYPE_NO_BUFFER_OBJECT | NNF_OBJECTTYPE_BUFFER_OBJECT)) {
        return nnCopyObject(dstobj, srcobj, 0);
    }
    // An object marked as having separate arrays forces the packed array layout whatever the
    // caller's flag says.
    if ((srcobj->fType & NNF_OBJECTTYPE_ARRAYS_MASK) == NNF_OBJECTTYPE_SEPARATE_ARRAYS) {
        flag |= NNF_BINDOBJ_SEPARATE_ARRAYS;
    }
    Block b{reinterpret_cast<uint8_t*>(dstobj)};
    NNS_OBJECT* o = b.copy(srcobj);
    auto* mats = static_cast<NNS_MATERIALPTR*>(b.at());
    // The material and sub-object copiers write at the block's current position and return their
    // size, which advances the block by hand.
    b.used += nnCopyMaterialList(mats, srcobj->pMatPtrList, srcobj->nMaterial, 0);
    auto* vtx = bindVertexLists(b, srcobj->pVtxListPtrList, srcobj->nVtxList, flag);
    auto* prim = bindPrimitiveLists(b, srcobj->pPrimListPtrList, srcobj->nPrimList);
    auto* nodes = b.copy(srcobj->pNodeList, size_t(srcobj->nNode > 0 ? srcobj->nNode : 0));
    auto* subs = static_cast<NNS_SUBOBJ*>(b.at());
    b.used += nnCopySubobjList(subs, srcobj->pSubobjList, srcobj->nSubobj, 0);
    if (o) {
        // The copy is marked as living in buffer objects, so a later bind copies it as it is.
        o->fType |= NNF_OBJECTTYPE_BUFFER_OBJECT | NNF_OBJECTTYPE_COPIED;
        o->pMatPtrList = mats;
        o->pVtxListPtrList = vtx;
        o->pPrimListPtrList = prim;
        o->pNodeList = nodes;
        o->pSubobjList = subs;
    }
    return Uint32(b.used);
}

// Same walk with no destination, so no GL buffer is made and only the size needed for
// nnBindBufferObjectGL with this flag comes back.
Uint32 nnCalcBindBufferObjectSizeGL(const NNS_OBJECT* obj, NNF_BINDOBJ flag)
{
    return nnBindBufferObjectGL(nullptr, obj, flag);
}

// Binds in place, with no copy. Client pointers in the descriptions are overwritten with offsets,
// while pVertexBuffer and pIndexBuffer keep their addresses.
NNS_OBJECT* nnBindBufferObjectDirectGL(NNS_OBJECT* obj, NNF_BINDOBJ flag)
{
    if (obj->fType & NNF_OBJECTTYPE_NO_BUFFER_OBJECT) {
        return obj;
    }
    if ((obj->fType & NNF_OBJECTTYPE_ARRAYS_MASK) == NNF_OBJECTTYPE_SEPARATE_ARRAYS) {
        flag |= NNF_BINDOBJ_SEPARATE_ARRAYS;
    }
    // Entries already marked as buffer objects are skipped, so a second call makes no new buffers.
    // Skinned lists are bound too, since no client option is checked here.
    for (Sint32 i = 0; i < obj->nVtxList; ++i) {
        NNS_VTXLISTPTR& e = obj->pVtxListPtrList[i];
        if ((e.fType & NNF_VTXTYPE_GL) && !(e.fType & NNF_VTXTYPE_BUFFER_OBJECT)) {
            nnBindBufferVertexDescGL(static_cast<NNS_VTXLIST_GL_DESC*>(e.pVtxList), flag);
            e.fType |= NNF_VTXTYPE_BUFFER_OBJECT;
        }
    }
    for (Sint32 i = 0; i < obj->nPrimList; ++i) {
        NNS_PRIMLISTPTR& e = obj->pPrimListPtrList[i];
        if ((e.fType & NNF_PRIMTYPE_GL) && !(e.fType & NNF_PRIMTYPE_BUFFER_OBJECT)) {
            nnBindBufferPrimitiveDescGL(static_cast<NNS_PRIMLIST_GL_DESC*>(e.pPrimList));
            e.fType |= NNF_PRIMTYPE_BUFFER_OBJECT;
        }
    }
    obj->fType |= NNF_OBJECTTYPE_BUFFER_OBJECT;
    return obj;
}

// Frees the name of every entry marked as a buffer object. The marks and BufferName values stay,
// so calling it twice deletes the same names again.
void nnDeleteBufferObjectGL(const NNS_OBJECT* obj)
{
    for (Sint32 i = 0; i < obj->nVtxList; ++i) {
        const NNS_VTXLISTPTR& e = obj->pVtxListPtrList[i];
        if (e.fType & NNF_VTXTYPE_BUFFER_OBJECT) {
            GLuint name = static_cast<const NNS_VTXLIST_GL_DESC*>(e.pVtxList)->BufferName;
            _glDeleteBuffers(1, &name);
        }
    }
    for (Sint32 i = 0; i < obj->nPrimList; ++i) {
        const NNS_PRIMLISTPTR& e = obj->pPrimListPtrList[i];
        if (e.fType & NNF_PRIMTYPE_BUFFER_OBJECT) {
            GLuint name = static_cast<const NNS_PRIMLIST_GL_DESC*>(e.pPrimList)->BufferName;
            _glDeleteBuffers(1, &name);
        }
    }
}
