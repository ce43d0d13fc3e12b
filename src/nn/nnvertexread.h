#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <initializer_list>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nnobject.h"

// Reading vertices of GL vertex lists on the CPU (blending, vector lines):
// arrays read tightly packed by their data type, from client memory or from
// a buffer mapped for reading.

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

inline const Uint8* nnArrayAt(const NNS_VTXARRAY_GL* a, const Uint8* base)
{
    return base + reinterpret_cast<uintptr_t>(a->Pointer);
}

// Element v of a three-component direction array: shorts and bytes map to
// -1 .. 1 around their half step.
inline NNS_VECTOR nnReadDirection(const NNS_VTXARRAY_GL* a, const Uint8* base, Sint32 v)
{
    const Uint8* p = nnArrayAt(a, base);
    NNS_VECTOR r = {0, 0, 0};
    switch (a->DataType) {
    case GL_SHORT: {
        Sint16 s[3];
        std::memcpy(s, p + 6 * v, sizeof s);
        r = {(s[0] + 0.5f) / 32767.5f, (s[1] + 0.5f) / 32767.5f, (s[2] + 0.5f) / 32767.5f};
        break;
    }
    case GL_BYTE: {
        const Sint8* b = reinterpret_cast<const Sint8*>(p + 3 * v);
        r = {(b[0] + 0.5f) / 127.5f, (b[1] + 0.5f) / 127.5f, (b[2] + 0.5f) / 127.5f};
        break;
    }
    default:
        std::memcpy(&r, p + 12 * v, sizeof r);
        break;
    }
    return r;
}

// Element v of a position array: three floats, or four shorts x, y, z, w.
inline NNS_VECTOR nnReadPosition(const NNS_VTXARRAY_GL* a, const Uint8* base, Sint32 v)
{
    const Uint8* p = nnArrayAt(a, base);
    NNS_VECTOR r = {0, 0, 0};
    if (a->DataType == GL_SHORT) {
        Sint16 s[4];
        std::memcpy(s, p + 8 * v, sizeof s);
        const Float w = s[3] != 0 ? Float(s[3]) : 1.0f;
        r = {s[0] / w, s[1] / w, s[2] / w};
    } else {
        std::memcpy(&r, p + 12 * v, sizeof r);
    }
    return r;
}

// The n blend weights of vertex v: bytes / 255 for all but the last, which
// takes the rest (one influence weighs 1).
inline void nnReadWeights(Float* w, Sint32 n, const NNS_VTXARRAY_GL* wgt, const Uint8* wgtData, Sint32 v)
{
    Float sum = 0.0f;
    for (Sint32 j = 0; j + 1 < n; ++j) {
        w[j] = wgt && j < wgt->Size ? Float(wgtData[wgt->Size * v + j]) / 255.0f : 0.0f;
        sum += w[j];
    }
    w[n - 1] = 1.0f - sum;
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
