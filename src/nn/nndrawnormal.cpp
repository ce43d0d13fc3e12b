/*
 * Draws debug lines for the normals, tangents and binormals of a GL vertex list by reading its
 * vertex data on the CPU. nnDrawObjectNormal chooses which kinds to draw from flag bits 0x100 and
 * 0x200. It refuses lists it cannot read, printing a message through refuse, and transforms each
 * indexed vertex either by the skinning palette, blended by the vertex weights, or by the current
 * model-view. It then emits the lines in eye space under an identity model-view. nnPutNormalVector
 * emits one line's two vertices and relies on its caller to have opened a GL_LINES batch.
 */
#include "nn/nndrawnormal.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <vector>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nndrawdivcolor.h"
#include "nn/nnmath.h"
#include "nn/nnvertexread.h"

namespace {

// Only the last refused list is remembered, and the reason is not compared. So a list prints once
// while it is drawn repeatedly, but two refused lists drawn in turn print every time.
void refuse(const void* list, const char* why)
{
    static const void* lastList = nullptr;
    if (list != lastList) {
        lastList = list;
        std::fprintf(stderr, "normal lines: a list is not drawn: %s\n", why);
    }
}

// d is normalised so that every line has length len whatever the magnitude of the stored
// direction. The colour is set before the first vertex, so it applies to both ends. The two
// vertices must fall inside a glBegin(GL_LINES).
void line(const NNS_RGBA& col, const NNS_VECTOR& p, NNS_VECTOR d, Float len)
{
    nnNormalizeVector(&d, &d);
    glColor4fv(&col.r);
    glVertex3fv(&p.x);
    glVertex3f(p.x + d.x * len, p.y + d.y * len, p.z + d.z * len);
}

}  // namespace

void nnDrawObjectNormal(const NNS_VTXLISTPTR* vlistptr, const NNS_PRIMLISTPTR* plistptr, NNS_MATRIX* mtxpal,
                        NNF_DRAWOBJ flag)
{
    // A working copy, so that kinds with nothing to draw can be cleared below without changing
    // flag.
    Uint32 F = Uint32(flag);
    nnDisableClientArrays();
    const auto* d = static_cast<const NNS_VTXLIST_GL_DESC*>(vlistptr->pVtxList);
    const auto* p = static_cast<const NNS_PRIMLIST_GL_DESC*>(plistptr->pPrimList);
    NnVertexArrays arrays = nnFindVertexArrays(d);
    const NNS_VTXARRAY_GL *pos = arrays.pos, *wgt = arrays.wgt, *idx = arrays.idx;
    const NNS_VTXARRAY_GL* nrm = (F & 0x100) ? arrays.nrm : nullptr;
    const NNS_VTXARRAY_GL* tan = (F & 0x200) ? arrays.tan : nullptr;
    const NNS_VTXARRAY_GL* bin = (F & 0x200) ? arrays.bin : nullptr;
    // For an object-space-normal list the requested kinds stay on even without arrays, and the
    // defaults below ((0,0,1), tanDefault, (0,1,0)) are drawn. Otherwise a kind with no array is
    // dropped. If nothing remains, the check after this returns.
    if (!(d->Type & NND_VTXARRAYTYPE_OBJECT_SPACE_NORMAL)) {
        if (nrm == nullptr) {
            F &= ~0x100u;
        }
        if (tan == nullptr && bin == nullptr) {
            F &= ~0x200u;
        }
    }
    if (!(F & 0x300) || pos == nullptr) {
        return;
    }
    if (p->DataType != GL_UNSIGNED_SHORT) {
        refuse(p, "its indices are not 16-bit");
        return;
    }
    // The palette path needs local matrices, a caller palette and a matrix-index array. G is the
    // number of influences per vertex. A value above 16 would overrun w[16] below. More than one
    // influence needs a weight array.
    const bool palette = d->nMatrix >= 1 && mtxpal != nullptr && idx != nullptr;
    const Sint32 G = palette ? idx->Size : 0;
    if (palette && (G < 1 || (G > 1 && wgt == nullptr) || G > 16)) {
        refuse(d, "it has more than 16 influences a vertex, or no weights");
        return;
    }

    NnMappedBuffer vtx(GL_ARRAY_BUFFER, d->BufferName, vlistptr->fType & NNF_VTXTYPE_BUFFER_OBJECT);
    NnMappedBuffer ind(GL_ELEMENT_ARRAY_BUFFER, p->BufferName, plistptr->fType & NNF_PRIMTYPE_BUFFER_OBJECT);
    const Uint8* base = vtx.base;
    NNS_MATRIX M, N;
    // The current model-view is captured before identity is loaded. Positions and directions are
    // moved into eye space here on the CPU, so the camera is not applied a second time;
    // glPopMatrix restores it. N starts as a unit matrix because
    // nnInvertTransposeMatrix33NotNormalized leaves the elements outside the 3 x 3 untouched. The
    // missing division by the determinant only scales the directions, and line() normalises them
    // anyway.
    glGetFloatv(GL_MODELVIEW_MATRIX, M.M);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    nnMakeUnitMatrix(&N);
    nnInvertTransposeMatrix33NotNormalized(&N, &M);
    // Each entry of pal maps a local matrix number through pMatrixIndices into the caller's
    // palette. nrmPal holds the matching inverse transposes for directions; a singular matrix
    // gives zero, which yields zero direction contributions.
    std::vector<NNS_MATRIX> pal, nrmPal;
    if (palette) {
        pal.resize(size_t(d->nMatrix));
        nrmPal.resize(size_t(d->nMatrix));
        for (Sint32 j = 0; j < d->nMatrix; ++j) {
            pal[size_t(j)] = mtxpal[d->pMatrixIndices[j]];
            nnInvertTransposeMatrix33(&nrmPal[size_t(j)], &pal[size_t(j)]);
        }
    }
    const NNS_VECTOR tanDefault = {(d->Type & NND_VTXARRAYTYPE_REVERSE_TANGENT) ? -1.0f : 1.0f, 0, 0};
    for (Sint32 k = 0; k < p->nPrim; ++k) {
        // Each primitive's indices are resolved against the mapped index data, and each primitive
        // gets its own GL_LINES batch.
        const auto* ix = nnIndicesAt(p->pIndices[k], ind.base);
        glBegin(GL_LINES);
        for (Sint32 i = 0; i < p->pCounts[k]; ++i) {
            const Sint32 v = ix[i];
            // Indices come from 16-bit data and so are never negative; only the upper bound needs
            // checking.
            if (v >= d->nVertex) {
                continue;  // names no vertex of the list
            }
            const NNS_VECTOR n0 = nrm ? nnReadDirection(nrm, base, v) : NNS_VECTOR{0, 0, 1};
            const NNS_VECTOR t0 = tan ? nnReadDirection(tan, base, v) : tanDefault;
            const NNS_VECTOR b0 = bin ? nnReadDirection(bin, base, v) : NNS_VECTOR{0, 1, 0};
            const NNS_VECTOR p0 = nnReadPosition(pos, base, v);
            NNS_VECTOR P = {0, 0, 0}, Nn = {0, 0, 0}, Tt = {0, 0, 0}, Bb = {0, 0, 0};
            if (palette) {
                Float w[16];
                nnReadWeights(w, G, wgt, base, v);
                for (Sint32 j = 0; j < G; ++j) {
                    const Sint32 m = nnReadMatrixIndex(idx, base, v, j);
                    if (m >= d->nMatrix) {
                        continue;  // names no local matrix
                    }
                    NNS_VECTOR r;
                    nnTransformVector(&r, &pal[size_t(m)], &p0);
                    // The blended results are weighted sums of the per-matrix results. Example:
                    // weights 0.25 and 0.75, with the two matrices translating x by 0 and by 4,
                    // give P.x = 0.25x + 0.75(x + 4) = x + 3.
                    nnAddScaled(P, w[j], r);
                    nnRotateVector33(&r, nrmPal[size_t(m)], n0);
                    nnAddScaled(Nn, w[j], r);
                    nnRotateVector33(&r, nrmPal[size_t(m)], t0);
                    nnAddScaled(Tt, w[j], r);
                    nnRotateVector33(&r, nrmPal[size_t(m)], b0);
                    nnAddScaled(Bb, w[j], r);
                }
            } else {
                // Without a palette, the position goes through the full model-view and the
                // directions through its inverse transpose.
                nnTransformVector(&P, &M, &p0);
                nnRotateVector33(&Nn, N, n0);
                nnRotateVector33(&Tt, N, t0);
                nnRotateVector33(&Bb, N, b0);
            }
            // F still reflects the bits that were cleared above.
            if (F & 0x100) {
                line(nngNormalColor, P, Nn, nngNormalLength);
            }
            if (F & 0x200) {
                line(nngTangentColor, P, Tt, nngTangentLength);
                line(nngBinormalColor, P, Bb, nngBinormalLength);
            }
        }
        glEnd();
    }
    glPopMatrix();
}

// nnPutNormalVector sets no colour, so the caller's current colour applies. It emits exactly two
// vertices, as nnDrawObjectCommonVertexNormal expects inside its single GL_LINES batch.
void nnPutNormalVector(const NNS_VECTOR* pos, const NNS_VECTOR* nrm)
{
    NNS_VECTOR d;
    nnNormalizeVector(&d, nrm);
    glVertex3f(pos->x + d.x * nngNormalLength, pos->y + d.y * nngNormalLength, pos->z + d.z * nngNormalLength);
    glVertex3fv(&pos->x);
}
