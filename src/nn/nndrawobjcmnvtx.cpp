/*
 * Draws vertex lists in the common, non-GL format in immediate mode, together with their normal
 * lines. prepare collects a list's four element arrays, the clamped index-set size and, for
 * weighted lists, the palette. walkPrimitives walks strips, triangle lists, quad lists or mixed
 * lists and calls back per batch, per primitive and per index set. emitSet turns one index set
 * into GL attribute calls, and normalOfSet turns it into normal-line vertex pairs. blend applies
 * the palette to weighted positions and normals. Besides GL state, the only shared state read is
 * nngDrawCallBackVal, for the palette size and for the meshset and subobject used in strip
 * colouring.
 */
#include "nn/nndrawobjcmnvtx.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nndrawdivcolor.h"
#include "nn/nndrawnormal.h"
#include "nn/nnmath.h"
#include "nn/nnvertexread.h"

namespace {

// These are fType values. The switches match them exactly, so any other combination of bits falls
// to default and is ignored. kWeighted covers the weight bits; 0x400 marks two weights and 0x1000
// marks four.
enum : Uint32 {
    kPos = 0x1,
    kNrm = 0x2,
    kPosNrm = 0x3,
    kCol = 0x8,
    kCol2 = 0x10,
    kTex0 = 0x20,
    kTex1 = 0x40,
    kTex01 = 0x60,
    kPosW2 = 0x401,
    kPosNrmW2 = 0x403,
    kPosW4 = 0x1001,
    kPosNrmW4 = 0x1003,
    kWeighted = 0x3E00,
};

// lists[k] is the array that position k of every index set points into.
struct CommonList {
    const NNS_VTXARRAY_COMMON* lists[4];
    const NNS_MATRIX* pal = nullptr;  // null: weighted elements as stored
    Sint32 nPal = -1;                 // palette entries known to exist, -1 unknown
    // Clamped to 0..4 so that set[k] only ever selects one of the four arrays. A size of 0 emits
    // nothing.
    Sint32 setSize = 0;
};

// The list's arrays and, for a weighted list drawn with a palette, the
// palette (which includes the camera, so the model-view becomes the identity).
CommonList prepare(const NNS_VTXLISTPTR* vlistptr, const NNS_PRIMLISTPTR* plistptr, const NNS_MATRIX* mtxpal)
{
    const auto* v = static_cast<const NNS_VTXLIST_COMMON_DESC*>(vlistptr->pVtxList);
    // Aggregate initialisation fills lists; pal, nPal and setSize keep their defaults until set
    // below.
    CommonList c = {{&v->List0, &v->List1, &v->List2, &v->List3}};
    // Every common primitive record starts with its type and set size.
    const Sint32 setSize = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_LIST*>(plistptr->pPrimList)->nIndexSetSize;
    // Example: a stored size of 6 becomes 4, and -1 becomes 0.
    c.setSize = setSize < 0 ? 0 : setSize > 4 ? 4 : setSize;
    // Only List0's type decides whether the list is weighted. The model-view is set to the
    // identity so that the palette's transforms are not combined with another one.
    if ((v->List0.fType & kWeighted) && mtxpal != nullptr) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        c.pal = mtxpal;
        const NNS_DRAWCALLBACK_VAL& val = nngDrawCallBackVal;
        // The palette size is known only when the callback record was filled for this very vertex
        // list. Otherwise nPal stays at -1 and palette indices are bounded only below.
        if (val.pVtxListPtr == vlistptr && val.pObject != nullptr) {
            c.nPal = val.pObject->nMtxPal;
        }
    }
    return c;
}

// Elements are Size bytes apart. An absent array, or an index at or beyond Number, gives null, and
// callers skip it.
const Uint8* element(const NNS_VTXARRAY_COMMON* a, Uint16 i)
{
    return a->pList != nullptr && Sint32(i) < a->Number ? static_cast<const Uint8*>(a->pList) + size_t(i) * a->Size
                                                        : nullptr;
}

// memcpy reads the three floats without assuming any alignment of the element data.
NNS_VECTOR vec(const Uint8* p)
{
    NNS_VECTOR v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Position and normal of a weighted element, blended by the palette.
void blend(const CommonList& c, Uint32 type, const Uint8* e, NNS_VECTOR* pos, NNS_VECTOR* nrm)
{
    const bool hasNormal = type & kNrm;
    *pos = vec(e);
    *nrm = hasNormal ? vec(e + 12) : NNS_VECTOR{0, 0, 1};
    // Without a palette, the stored position and normal are returned unchanged.
    if (c.pal == nullptr) {
        return;
    }
    const Uint8* w = e + (hasNormal ? 24 : 12);
    Sint32 index[4];
    Float ratio[4];
    Sint32 n;
    if (type & 0x400) {
        std::memcpy(index, w, 8);
        std::memcpy(&ratio[0], w + 8, 4);
        ratio[1] = 1.0f - ratio[0];
        n = 2;
    } else {
        for (int i = 0; i < 4; ++i) {
            std::memcpy(&index[i], w + 8 * i, 4);
            std::memcpy(&ratio[i], w + 8 * i + 4, 4);
        }
        n = 4;
    }
    NNS_VECTOR P = {0, 0, 0}, N = {0, 0, 0};
    for (Sint32 i = 0; i < n; ++i) {
        // A skipped influence's share is simply left out of both sums.
        if (index[i] < 0 || (c.nPal >= 0 && index[i] >= c.nPal)) {
            continue;  // names no palette entry
        }
        const NNS_MATRIX& m = c.pal[index[i]];
        NNS_VECTOR r;
        nnTransformVector(&r, &m, pos);
        nnAddScaled(P, ratio[i], r);
        // The normal is rotated by the palette matrix's own upper 3 x 3.
        nnRotateVector33(&r, m, *nrm);
        nnAddScaled(N, ratio[i], r);
    }
    *pos = P;
    *nrm = N;
}

// One vertex: its index set from the last value to the first, so the
// position (List0) comes after what goes with it.
void emitSet(const CommonList& c, const Uint16* set, bool debug)
{
    // The loop runs from the last index to the first because glVertex emits a vertex with whatever
    // normal, colour and texture coordinates are current. The other arrays must therefore be
    // applied before List0's position.
    for (Sint32 k = c.setSize - 1; k >= 0; --k) {
        const NNS_VTXARRAY_COMMON* a = c.lists[k];
        const Uint8* e = element(a, set[k]);
        if (e == nullptr) {
            continue;
        }
        const auto* f = reinterpret_cast<const GLfloat*>(e);
        NNS_VECTOR p, n;
        switch (a->fType) {
        case kPos:
            glVertex3fv(f);
            break;
        case kNrm:
            glNormal3fv(f);
            break;
        case kPosNrm:
            glNormal3fv(f + 3);
            glVertex3fv(f);
            break;
        case kCol:
            // In the debug views per-vertex colours are skipped, so the colour the caller set
            // stays in force.
            if (!debug) {
                glColor4fv(f);
            }
            break;
        case kCol2:
            if (!debug) {
                _glSecondaryColor3fv(f);
            }
            break;
        case kTex0:
            _glMultiTexCoord2fv(GL_TEXTURE0, f);
            break;
        case kTex1:
            _glMultiTexCoord2fv(GL_TEXTURE1, f);
            break;
        case kTex01:
            _glMultiTexCoord2fv(GL_TEXTURE0, f);
            _glMultiTexCoord2fv(GL_TEXTURE1, f + 2);
            break;
        case kPosW2:
        case kPosW4:
            blend(c, a->fType, e, &p, &n);
            glVertex3fv(&p.x);
            break;
        case kPosNrmW2:
        case kPosNrmW4:
            blend(c, a->fType, e, &p, &n);
            glNormal3fv(&n.x);
            glVertex3fv(&p.x);
            break;
        default:
            break;
        }
    }
}

// The normal line of one vertex: a normal array supplies the pending
// normal, a position array draws it.
void normalOfSet(const CommonList& c, const Uint16* set)
{
    // A normal array met earlier in this descending loop supplies the normal for a plain position.
    // A position with no normal before it draws nothing.
    bool pending = false;
    NNS_VECTOR normal = {0, 0, 1};
    for (Sint32 k = c.setSize - 1; k >= 0; --k) {
        const NNS_VTXARRAY_COMMON* a = c.lists[k];
        const Uint8* e = element(a, set[k]);
        if (e == nullptr) {
            continue;
        }
        NNS_VECTOR p, n;
        switch (a->fType) {
        case kNrm:
            normal = vec(e);
            pending = true;
            break;
        case kPos:
            p = vec(e);
            if (pending) {
                nnPutNormalVector(&p, &normal);
            }
            break;
        case kPosNrm:
            p = vec(e);
            n = vec(e + 12);
            nnPutNormalVector(&p, &n);
            break;
        case kPosW2:
        case kPosW4:
            // For weighted positions without their own normal, the blended n is ignored, and the
            // pending normal is used as read, without blending.
            blend(c, a->fType, e, &p, &n);
            if (pending) {
                nnPutNormalVector(&p, &normal);
            }
            break;
        case kPosNrmW2:
        case kPosNrmW4:
            blend(c, a->fType, e, &p, &n);
            nnPutNormalVector(&p, &n);
            break;
        default:
            break;
        }
    }
}

// Calls begin(mode, k) before primitive k (strips, triangles, quads),
// vertex(set) for each of its index sets and end() after a GL batch.
template <class Begin, class Vertex, class End>
void walkPrimitives(const NNS_PRIMLISTPTR* plistptr, Sint32 setSize, Begin begin, Vertex vertex, End end)
{
    // begin(mode, -1) opens a GL batch, and begin(mode, k) is called before each primitive so that
    // a caller can colour it. Only the first matching primitive type is drawn, tested in the order
    // strips, triangles, quads, mixed.
    const Uint32 t = plistptr->fType;
    auto batch = [&](GLenum mode, const Uint16* list, Sint32 n, Sint32 per) {
        begin(mode, -1);
        for (Sint32 k = 0; k < n; ++k) {
            begin(mode, k);
            for (Sint32 i = 0; i < per; ++i) {
                // Index sets are packed contiguously. Example: k = 2, per = 3, setSize = 2
                // addresses list + (6 + i) * 2.
                vertex(list + size_t(k * per + i) * size_t(setSize));
            }
        }
        end();
    };
    if (t & (NNF_PRIMTYPE_COMMON_STRIP_CW | NNF_PRIMTYPE_COMMON_STRIP_CCW)) {
        const auto* p = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_STRIP_L*>(plistptr->pPrimList);
        const Uint16* sets = p->pStripList;
        // Each strip gets its own batch, and sets advances through every strip's index sets in
        // order.
        for (Sint32 s = 0; s < p->nStrip; ++s) {
            begin(GL_TRIANGLE_STRIP, -1);
            begin(GL_TRIANGLE_STRIP, s);
            for (Sint32 i = 0; i < p->pLengthList[s]; ++i) {
                vertex(sets);
                sets += setSize;
            }
            end();
        }
    } else if (t & NNF_PRIMTYPE_COMMON_TRIANGLE_LIST) {
        const auto* p = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_LIST*>(plistptr->pPrimList);
        batch(GL_TRIANGLES, p->pTriangleList, p->nTriangle, 3);
    } else if (t & NNF_PRIMTYPE_COMMON_QUAD_LIST) {
        const auto* p = static_cast<const NNS_PRIMLIST_COMMON_QUAD_LIST*>(plistptr->pPrimList);
        batch(GL_QUADS, p->pQuadList, p->nQuad, 4);
    } else if (t & NNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST) {
        const auto* p = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST*>(plistptr->pPrimList);
        // A mixed list is drawn as two batches: triangles first, then quads.
        batch(GL_TRIANGLES, p->pTriangleList, p->nTriangle, 3);
        batch(GL_QUADS, p->pQuadList, p->nQuad, 4);
    }
}

}  // namespace

void nnDrawObjectCommonVertex(const NNS_VTXLISTPTR* vlistptr, const NNS_PRIMLISTPTR* plistptr, NNS_MATRIX* mtxpal,
                              NNF_DRAWOBJ flag)
{
    const Uint32 F = Uint32(flag);
    // Any view bit in 0x7000 counts as debug. Only the exact value 0x3000 is the strip view.
    const bool debug = (F & 0x7000) != 0;
    const bool strips = (F & 0x7000) == 0x3000;
    nnDisableClientArrays();
    // Clockwise strips switch the front face for this draw, and it is set back to GL_CCW
    // afterwards.
    const bool cw = plistptr->fType & NNF_PRIMTYPE_COMMON_STRIP_CW;
    if (cw) {
        glFrontFace(GL_CW);
    }
    const CommonList c = prepare(vlistptr, plistptr, mtxpal);
    const NNS_DRAWCALLBACK_VAL& val = nngDrawCallBackVal;
    walkPrimitives(
        plistptr, c.setSize,
        [&](GLenum mode, Sint32 k) {
            // The negative call opens the batch. A primitive call only does something in the strip
            // view, where it asks nnPutColorStrip for a colour from the callback record's meshset
            // and subobject.
            if (k < 0) {
                glBegin(mode);
            } else if (strips) {
                nnPutColorStrip(k, val.iMeshset, val.iSubobject);
            }
        },
        [&](const Uint16* set) { emitSet(c, set, debug); }, [] { glEnd(); });
    if (cw) {
        glFrontFace(GL_CCW);
    }
}

void nnDrawObjectCommonVertexNormal(const NNS_VTXLISTPTR* vlistptr, const NNS_PRIMLISTPTR* plistptr,
                                    NNS_MATRIX* mtxpal)
{
    nnDisableClientArrays();
    const CommonList c = prepare(vlistptr, plistptr, mtxpal);
    // A single GL_LINES batch covers every primitive. The walker's begin and end callbacks do
    // nothing, and each index set adds whole line pairs.
    glBegin(GL_LINES);
    walkPrimitives(
        plistptr, c.setSize, [](GLenum, Sint32) {}, [&](const Uint16* set) { normalOfSet(c, set); }, [] {});
    glEnd();
}
