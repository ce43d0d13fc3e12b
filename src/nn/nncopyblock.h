#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "nn/nnobject.h"

// Lays pieces out one after another in a caller's block, every piece 8-byte
// aligned, or only counts them when there is no block: the measuring and the
// building pass take the same steps, so they agree to the byte.
struct NnCopyBlock {
    uint8_t* base;
    size_t used = 0;

    void* at() const { return base ? base + used : nullptr; }
    void* take(size_t bytes)
    {
        void* p = at();
        used += (bytes + 7) & ~size_t(7);
        return p;
    }
    template <class T>
    T* copy(const T* src, size_t n = 1)
    {
        T* d = static_cast<T*>(take(sizeof(T) * n));
        if (d && n) {
            std::memcpy(d, src, sizeof(T) * n);
        }
        return d;
    }
    void* copyBytes(const void* src, size_t bytes) { return copyBytes(src, bytes, bytes); }
    // `bytes` laid out, the first `have` of them copied, the rest zeroed.
    void* copyBytes(const void* src, size_t bytes, size_t have)
    {
        void* d = take(bytes);
        if (d && bytes) {
            if (have) {
                std::memcpy(d, src, have);
            }
            std::memset(static_cast<uint8_t*>(d) + have, 0, bytes - have);
        }
        return d;
    }
};

// Of the `bytes` an array copy takes from `from`, how many lie inside the
// vertex buffer [buf, buf + size): an interleaved array ends before its last
// full stride. Pointers outside the buffer are taken whole.
inline size_t nnBytesInVertexBuffer(const void* from, size_t bytes, const void* buf, size_t size)
{
    const auto* f = static_cast<const uint8_t*>(from);
    const auto* b = static_cast<const uint8_t*>(buf);
    if (b && f >= b && f < b + size) {
        const size_t left = size_t(b + size - f);
        return left < bytes ? left : bytes;
    }
    return bytes;
}

// The arrays of GL vertex list v copied one after another into the block; the
// copy's array pointers (arrays) and its vertex buffer (d) name them. Either
// may be null while measuring.
inline void nnCopyArraysApart(NnCopyBlock& b, const NNS_VTXLIST_GL_DESC* v, NNS_VTXLIST_GL_DESC* d,
                              NNS_VTXARRAY_GL* arrays)
{
    const size_t start = b.used;
    void* first = nullptr;
    for (Sint32 a = 0; a < v->nArray; ++a) {
        const NNS_VTXARRAY_GL& sa = v->pArray[a];
        const size_t bytes = sa.Stride > 0 && v->nVertex > 0 ? size_t(sa.Stride) * size_t(v->nVertex) : 0;
        const size_t have = nnBytesInVertexBuffer(sa.Pointer, bytes, v->pVertexBuffer, size_t(v->VertexBufferSize));
        void* data = b.copyBytes(sa.Pointer, bytes, have);
        if (arrays) {
            arrays[a].Pointer = data;
        }
        first = a == 0 ? data : first;
    }
    if (d) {
        d->pVertexBuffer = first;
        d->VertexBufferSize = Sint32(b.used - start);
    }
}
