#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <initializer_list>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nnobject.h"

// Reading vertices of GL vertex lists on the CPU (blending, vector lines):
// each array by its own stride, component count and data type, from client
// memory or from a buffer mapped for reading.

// A read-only view of a bound buffer (or the null base of client memory).
// The buffer is unbound while mapped: GL refuses to draw while a mapped
// buffer is bound as the index buffer.
class NnMappedBuffer {
public:
    NnMappedBuffer(GLenum target, Uint32 name, bool bound) : m_target(target), m_name(name)
    {
        if (bound) {
            _glBindBuffer(target, name);
            base = static_cast<const Uint8*>(_glMapBuffer(target, GL_READ_ONLY));
            m_mapped = base != nullptr;
            _glBindBuffer(target, 0);
        }
    }
    ~NnMappedBuffer()
    {
        if (m_mapped) {
            _glBindBuffer(m_target, m_name);
            _glUnmapBuffer(m_target);
            _glBindBuffer(m_target, 0);
        }
    }
    NnMappedBuffer(const NnMappedBuffer&) = delete;
    NnMappedBuffer& operator=(const NnMappedBuffer&) = delete;
    const Uint8* base = nullptr;

private:
    GLenum m_target;
    Uint32 m_name;
    bool m_mapped = false;
};

// The arrays a CPU reader needs, by kind (the last of a kind wins).
struct NnVertexArrays {
    const NNS_VTXARRAY_GL *pos = nullptr, *wgt = nullptr, *idx = nullptr, *nrm = nullptr, *tan = nullptr,
                          *bin = nullptr;
};

inline NnVertexArrays nnFindVertexArrays(const NNS_VTXLIST_GL_DESC* d)
{
    NnVertexArrays r;
    for (Sint32 i = 0; i < d->nArray; ++i) {
        const NNS_VTXARRAY_GL* a = &d->pArray[i];
        switch (a->Type) {
        case NND_VTXARRAYTYPE_GL_POS:
            r.pos = a;
            break;
        case NND_VTXARRAYTYPE_GL_WGT:
            r.wgt = a;
            break;
        case NND_VTXARRAYTYPE_GL_MTXIDX:
            r.idx = a;
            break;
        case NND_VTXARRAYTYPE_GL_NRM:
            r.nrm = a;
            break;
        case NND_VTXARRAYTYPE_GL_TAN:
            r.tan = a;
            break;
        case NND_VTXARRAYTYPE_GL_BNRM:
            r.bin = a;
            break;
        default:
            break;
        }
    }
    return r;
}

// An array's data: its pointer in client memory (null base), an offset into
// a mapped buffer otherwise.
inline const Uint8* nnArrayAt(const NNS_VTXARRAY_GL* a, const Uint8* base)
{
    const Uint8* p = static_cast<const Uint8*>(a->Pointer);
    return base ? base + reinterpret_cast<uintptr_t>(p) : p;
}

// A primitive's 16-bit indices, the same way.
inline const Uint16* nnIndicesAt(const void* start, const Uint8* base)
{
    const Uint8* p = static_cast<const Uint8*>(start);
    return reinterpret_cast<const Uint16*>(base ? base + reinterpret_cast<uintptr_t>(p) : p);
}

inline size_t nnGLTypeBytes(GLenum t)
{
    switch (t) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
        return 2;
    case GL_DOUBLE:
        return 8;
    default:
        return 4;
    }
}

// Element v of an array, its own stride apart (0: tightly packed, as GL
// reads it), so interleaved lists read the same as separate ones.
inline const Uint8* nnElementAt(const NNS_VTXARRAY_GL* a, const Uint8* base, Sint32 v)
{
    const size_t stride = a->Stride > 0 ? size_t(a->Stride) : size_t(a->Size) * nnGLTypeBytes(a->DataType);
    return nnArrayAt(a, base) + stride * size_t(v);
}

// Component k of an element as GL converts it. Normalised, signed types map
// to -1 .. 1 around their half step and unsigned ones to 0 .. 1.
inline Float nnReadComponent(const Uint8* e, GLenum type, Sint32 k, bool normalised)
{
    switch (type) {
    case GL_BYTE: {
        const Sint8 b = Sint8(e[k]);
        return normalised ? (b + 0.5f) / 127.5f : Float(b);
    }
    case GL_UNSIGNED_BYTE:
        return normalised ? e[k] / 255.0f : Float(e[k]);
    case GL_SHORT: {
        Sint16 s;
        std::memcpy(&s, e + 2 * k, 2);
        return normalised ? (s + 0.5f) / 32767.5f : Float(s);
    }
    case GL_UNSIGNED_SHORT: {
        Uint16 s;
        std::memcpy(&s, e + 2 * k, 2);
        return normalised ? s / 65535.0f : Float(s);
    }
    case GL_INT: {
        Sint32 i;
        std::memcpy(&i, e + 4 * k, 4);
        return normalised ? Float((double(i) + 0.5) / 2147483647.5) : Float(i);
    }
    case GL_UNSIGNED_INT: {
        Uint32 u;
        std::memcpy(&u, e + 4 * k, 4);
        return normalised ? Float(double(u) / 4294967295.0) : Float(u);
    }
    case GL_DOUBLE: {
        double d;
        std::memcpy(&d, e + 8 * k, 8);
        return Float(d);
    }
    default: {
        Float f;
        std::memcpy(&f, e + 4 * k, 4);
        return f;
    }
    }
}

// Element v of a direction array (normal, tangent, binormal).
inline NNS_VECTOR nnReadDirection(const NNS_VTXARRAY_GL* a, const Uint8* base, Sint32 v)
{
    const Uint8* e = nnElementAt(a, base, v);
    Float c[3] = {0, 0, 0};
    for (Sint32 k = 0; k < a->Size && k < 3; ++k) {
        c[k] = nnReadComponent(e, a->DataType, k, true);
    }
    return {c[0], c[1], c[2]};
}

// Element v of a position array: two to four values x, y, z, w, with
// (x/w, y/w, z/w) where w is given and not 0.
inline NNS_VECTOR nnReadPosition(const NNS_VTXARRAY_GL* a, const Uint8* base, Sint32 v)
{
    const Uint8* e = nnElementAt(a, base, v);
    Float c[4] = {0, 0, 0, 1};
    for (Sint32 k = 0; k < a->Size && k < 4; ++k) {
        c[k] = nnReadComponent(e, a->DataType, k, false);
    }
    const Float w = c[3] != 0.0f ? c[3] : 1.0f;
    return {c[0] / w, c[1] / w, c[2] / w};
}

// The n blend weights of vertex v: bytes / 255 for all but the last, which
// takes the rest (one influence weighs 1).
inline void nnReadWeights(Float* w, Sint32 n, const NNS_VTXARRAY_GL* wgt, const Uint8* base, Sint32 v)
{
    const Uint8* e = wgt ? nnElementAt(wgt, base, v) : nullptr;
    Float sum = 0.0f;
    for (Sint32 j = 0; j + 1 < n; ++j) {
        w[j] = e && j < wgt->Size ? nnReadComponent(e, wgt->DataType, j, true) : 0.0f;
        sum += w[j];
    }
    w[n - 1] = 1.0f - sum;
}

// Local matrix number j of vertex v.
inline Sint32 nnReadMatrixIndex(const NNS_VTXARRAY_GL* idx, const Uint8* base, Sint32 v, Sint32 j)
{
    return Sint32(nnReadComponent(nnElementAt(idx, base, v), idx->DataType, j, false));
}

inline void nnAddScaled(NNS_VECTOR& acc, Float w, const NNS_VECTOR& v)
{
    acc.x += w * v.x;
    acc.y += w * v.y;
    acc.z += w * v.z;
}

// The upper 3 x 3 of m applied to v.
inline void nnRotateVector33(NNS_VECTOR* dst, const NNS_MATRIX& m, const NNS_VECTOR& v)
{
    dst->x = m.M[0] * v.x + m.M[4] * v.y + m.M[8] * v.z;
    dst->y = m.M[1] * v.x + m.M[5] * v.y + m.M[9] * v.z;
    dst->z = m.M[2] * v.x + m.M[6] * v.y + m.M[10] * v.z;
}

// Every client array the drawing sets up off: vertex, normal, both colours,
// attributes 6, 7, 1 and 5, and the coordinates of units 0 to 3.
inline void nnDisableClientArrays()
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    for (GLuint a : {6u, 7u, 1u, 5u}) {
        _glDisableVertexAttribArrayARB(a);
    }
    for (GLenum unit = 0; unit < 4; ++unit) {
        _glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    _glClientActiveTexture(GL_TEXTURE0);
}
