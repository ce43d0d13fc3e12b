/*
 * Counts the parts of a model object into NNS_OBJECT_MEASURE totals. nnCalcObjectMeasure fills two
 * optional measures. The static one adds every subobject, node, material, texture, palette matrix,
 * meshset, primitive and vertex the object holds. The draw one adds only what passes the subobject
 * mask and the per-node hide bits. Both only add, so a caller zeroes a measure with
 * nnSetUpObjectMeasure first and may then sum several objects into it.
 */
#include "nn/nnobjectmeasure.h"

#include <cstring>

namespace {

NNF_SUBOBJTYPE effectiveMask(NNF_SUBOBJTYPE mask)
{
    // The all-types mask is replaced by the fixed set 0x307, so selected can test it bit by bit
    // like any other mask.
    return mask == NND_SUBOBJTYPE_ALL ? 0x307 : mask;
}

bool selected(NNF_SUBOBJTYPE mask, NNF_SUBOBJTYPE type)
{
    NNF_SUBOBJTYPE m = effectiveMask(mask) & type;
    // A type is selected only when it shares a bit with the mask in both groups, the low three
    // bits and 0x300; e.g. mask 0x101 selects type 0x101 but not 0x001.
    return (m & 0x7) && (m & 0x300);
}

Sint32 materialTextures(const NNS_MATERIALPTR& m)
{
    // Texture count of a material, read from whichever description its type bits name; any other
    // type counts none.
    if (m.fType & NNF_MATTYPE_STDSHADER) {
        return static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(m.pMaterial)->nTex;
    }
    if (m.fType & NNF_MATTYPE_GL) {
        return static_cast<const NNS_MATERIAL_GL_DESC*>(m.pMaterial)->nTex;
    }
    return 0;
}

bool hidden(const NNF_NODESTATUS* status, Sint32 node)
{
    // A null status list means every node is shown; otherwise bit 0x1 of a node's word hides it.
    return status && (status[node] & 0x1);
}

}  // namespace

void nnSetUpObjectMeasure(NNS_OBJECT_MEASURE* m)
{
    std::memset(m, 0, sizeof(*m));
}

Sint32 nnCountSubObject(const NNS_OBJECT* obj, NNF_SUBOBJTYPE mask)
{
    Sint32 n = 0;
    for (Sint32 i = 0; i < obj->nSubobj; ++i) {
        n += selected(mask, obj->pSubobjList[i].fType);
    }
    return n;
}

void nnCalcMeasurePrimitiveList(const NNS_PRIMLISTPTR* p, Sint32* pnPrim, Sint32* pnVtx)
{
    Uint32 t = p->fType;
    if (t & NNF_PRIMTYPE_GL) {
        const auto* l = static_cast<const NNS_PRIMLIST_GL_DESC*>(p->pPrimList);
        *pnPrim += l->nPrim;
        // GL lists add one primitive per entry plus that entry's own vertex count; the fixed-shape
        // lists below derive vertices, e.g. 5 triangles and 2 quads add 7 primitives and 23
        // vertices.
        for (Sint32 i = 0; i < l->nPrim; ++i) {
            *pnVtx += l->pCounts[i];
        }
    } else if (t & (NNF_PRIMTYPE_COMMON_STRIP_CW | NNF_PRIMTYPE_COMMON_STRIP_CCW)) {
        const auto* l = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_STRIP_L*>(p->pPrimList);
        *pnPrim += l->nStrip;
        for (Sint32 i = 0; i < l->nStrip; ++i) {
            *pnVtx += l->pLengthList[i];
        }
    } else if (t & NNF_PRIMTYPE_COMMON_TRIANGLE_LIST) {
        const auto* l = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_LIST*>(p->pPrimList);
        *pnPrim += l->nTriangle;
        *pnVtx += 3 * l->nTriangle;
    } else if (t & NNF_PRIMTYPE_COMMON_QUAD_LIST) {
        const auto* l = static_cast<const NNS_PRIMLIST_COMMON_QUAD_LIST*>(p->pPrimList);
        *pnPrim += l->nQuad;
        *pnVtx += 4 * l->nQuad;
    } else if (t & NNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST) {
        const auto* l = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST*>(p->pPrimList);
        *pnPrim += l->nTriangle + l->nQuad;
        *pnVtx += 3 * l->nTriangle + 4 * l->nQuad;
    }
}

void nnCalcObjectMeasure(NNS_OBJECT_MEASURE* st, NNS_OBJECT_MEASURE* dr, const NNS_OBJECT* obj,
                         NNS_MATRIX* /*mtxpal*/, const NNF_NODESTATUS* nodestatlist,
                         NNF_SUBOBJTYPE mask, NNF_DRAWOBJ /*flag*/)
{
    if (st) {
        st->nObj += 1;
        st->nSubobj += obj->nSubobj;
        st->nNode += obj->nNode;
        st->nMaterial += obj->nMaterial;
        st->nTex += obj->nTex;
        st->nMtx += obj->nMtxPal;
        for (Sint32 s = 0; s < obj->nSubobj; ++s) {
            const NNS_SUBOBJ& so = obj->pSubobjList[s];
            st->nMeshset += so.nMeshset;
            for (Sint32 m = 0; m < so.nMeshset; ++m) {
                nnCalcMeasurePrimitiveList(&obj->pPrimListPtrList[so.pMeshsetList[m].iPrimList],
                                           &st->nPrim, &st->nVtx);
            }
        }
    }
    if (!dr) {
        return;
    }
    for (Sint32 n = 0; n < obj->nNode; ++n) {
        dr->nNode += !hidden(nodestatlist, n);
    }
    // The object counts as drawn only if at least one meshset passes both the mask and the hide
    // test.
    bool counted = false;
    // Material changes are tracked across all selected subobjects, so only runs count: meshset
    // materials 2, 2, 3, 2 add 3 materials and the textures of those three.
    Sint32 prevMaterial = -1;
    for (Sint32 s = 0; s < obj->nSubobj; ++s) {
        const NNS_SUBOBJ& so = obj->pSubobjList[s];
        if (!selected(mask, so.fType)) {
            continue;
        }
        dr->nSubobj += 1;
        for (Sint32 m = 0; m < so.nMeshset; ++m) {
            const NNS_MESHSET& ms = so.pMeshsetList[m];
            if (hidden(nodestatlist, ms.iNode)) {
                continue;
            }
            counted = true;
            dr->nMeshset += 1;
            if (ms.iMaterial != prevMaterial) {
                dr->nMaterial += 1;
                dr->nTex += materialTextures(obj->pMatPtrList[ms.iMaterial]);
                prevMaterial = ms.iMaterial;
            }
            // A matrix-type subobject counts one matrix per meshset; otherwise a GL vertex list
            // adds its own matrix count and other vertex lists add none.
            if (so.fType & NND_SUBOBJTYPE_MESHSET_MATRIX) {
                dr->nMtx += 1;
            } else {
                const NNS_VTXLISTPTR& v = obj->pVtxListPtrList[ms.iVtxList];
                if (v.fType & NNF_VTXTYPE_GL) {
                    dr->nMtx += static_cast<const NNS_VTXLIST_GL_DESC*>(v.pVtxList)->nMatrix;
                }
            }
            nnCalcMeasurePrimitiveList(&obj->pPrimListPtrList[ms.iPrimList], &dr->nPrim, &dr->nVtx);
        }
    }
    dr->nObj += counted;
}
