/*
 * Draws wireframe spheres and boxes around an object, its nodes and its meshsets, each coloured by
 * the clip status its bounds get under the current matrices. The drawing entry points fill a
 * BoundsWalk with the object, matrix stack, base matrix and flags, plus a motion and frame or a
 * TRS list when given. drawBounds then walks the node tree depth first, pushing one matrix per
 * node. Spheres are built from the shared point table nngCircumPoint, which nnInitCircumsphere
 * must fill before anything is drawn; colours come from three global tables that callers may
 * overwrite.
 */
#include "nn/nndrawcircumsphere.h"

#include "nn/nnmath.h"
#include "nn/nnnode.h"
#include "nn/nnnodewalk.h"

NNS_VECTOR nngCircumPoint[120];
NNS_RGBA nngObjCircumCol = {1, 1, 1, 0.3f};
NNS_RGBA nngNodeCircumCol[8] = {{0, 1, 0, 0.3f}, {1, 0, 1, 0.3f}, {1, 1, 0, 0.3f}, {1, 1, 1, 0.3f},
                                {0, 1, 1, 0.3f}, {1, 0, 0, 0.3f}, {0, 0, 0, 0.3f}, {0, 0, 0, 0}};
NNS_RGBA nnsMsstCircumCol[8] = {{0, 1, 0, 0.3f}, {1, 0, 1, 0.3f}, {1, 1, 0, 0.3f}, {1, 1, 1, 0.3f},
                                {0, 1, 1, 0.3f}, {1, 0, 0, 0.3f}, {0, 0, 0, 0.3f}, {0, 0, 0, 0}};

namespace {

// The twelve edges of the cube from -1 to 1 on each axis, stored as 24 line endpoints;
// nnDrawClipBoxCore scales them so the box spans the centre plus or minus sx, sy and sz.
const NNS_PRIM3D_P kBoxEdges[24] = {
    {{-1, 1, 1}},   {{1, 1, 1}},   {{1, 1, 1}},   {{1, -1, 1}},   {{1, -1, 1}},   {{-1, -1, 1}},
    {{-1, -1, 1}},  {{-1, 1, 1}},  {{-1, 1, 1}},  {{-1, 1, -1}},  {{-1, 1, -1}},  {{1, 1, -1}},
    {{1, 1, -1}},   {{1, -1, -1}}, {{1, -1, -1}}, {{-1, -1, -1}}, {{-1, -1, -1}}, {{-1, 1, -1}},
    {{-1, -1, 1}},  {{-1, -1, -1}}, {{1, 1, 1}},  {{1, 1, -1}},   {{1, -1, 1}},   {{1, -1, -1}},
};

// Converts degrees to Angle32, where 65536 is a full turn: 18 degrees gives 3276, truncated from
// 3276.8.
Angle32 degrees(Sint32 deg)
{
    return deg * 65536 / 360;
}

// Sets the primitive matrix, then draws the n endpoints as n/2 separate segments.
void drawLines(const NNS_MATRIX& m, const void* pts, Sint32 n, const NNS_RGBA* col, NNE_PRIM_ALPHABLEND trans)
{
    nnSetPrimitive3DMatrix(&m);
    nnBeginDrawPrimitiveLine3D(col, trans);
    nnDrawPrimitiveLine3D(NNE_PRIM_LINE_LIST, pts, n);
    nnEndDrawPrimitiveLine3D();
}

// Object, node or meshset matrix: the node matrix times its inverse bind
// matrix unless the node is unbound (type 0x8).
void boundMatrix(NNS_MATRIX* dst, const NNS_MATRIX* m, const NNS_NODE& n)
{
    if (n.fType & 0x8) {
        *dst = *m;
    } else {
        nnMultiplyMatrix(dst, m, &n.InvInitMtx);
    }
}

// The rest transform of node n on top of m.
void restNodeMatrix(NNS_MATRIX* m, const NNS_NODE& n, const NNS_MATRIX* base)
{
    // Bits 0x1, 0x2 and 0x4 of the node type skip translation, rotation and scaling; the steps
    // apply on m in the order translate, orient, rotate, scale.
    if (!(n.fType & 0x1)) {
        nnTranslateMatrixFast(m, n.Translation.x, n.Translation.y, n.Translation.z);
    }
    nnOrientNodeMatrix(m, n.fType, base);
    if (!(n.fType & 0x2)) {
        nnRotateNodeMatrix(m, n.fType, n.Rotation);
    }
    if (!(n.fType & 0x4)) {
        nnScaleMatrixFast(m, n.Scaling.x, n.Scaling.y, n.Scaling.z);
    }
}

// One bounds walk: the rest pose, a node motion at a mapped frame (with its
// submotion cursor), or a TRS list.
struct BoundsWalk {
    const NNS_OBJECT* obj;
    NNS_MATRIXSTACK* mstk;
    NNS_MATRIX base;
    Uint32 flag;
    const NNS_MOTION* mot = nullptr;
    Float frame = 0;
    // The motion key position, handed from node to node. nnCalcNodeMotionCore returns the next
    // one, so nodes must be evaluated in walk order with this struct passed by reference.
    Sint32 cursor = 0;
    const NNS_TRS* trs = nullptr;
};

// Node i's matrix on m (a copy of its parent's).
void nodeMatrix(BoundsWalk& w, NNS_MATRIX* m, Sint32 i)
{
    const NNS_NODE& n = w.obj->pNodeList[i];
    // A TRS list takes priority over a motion, and a motion takes priority over the rest pose.
    if (w.trs != nullptr) {
        nnComposeTRSNodeMatrix(m, n, w.trs[i], &w.base);
    } else if (w.mot != nullptr) {
        w.cursor = nnCalcNodeMotionCore(m, nullptr, &w.base, &n, i, w.mot, w.cursor, w.frame);
    } else {
        restNodeMatrix(m, n, &w.base);
    }
}

void drawNode(const BoundsWalk& w, Sint32 i, const NNS_MATRIX* m, bool ancestorHidden, bool* hideSubtree)
{
    const NNS_NODE& n = w.obj->pNodeList[i];
    // Box bounds are used when the node type selects them and flag 0x8000 is not set.
    const bool useBox = (n.fType & 0x600000) == 0x200000 && !(w.flag & 0x8000);
    NNF_CLIP status;
    // Nodes that are hidden themselves or sit under a hidden ancestor get status 1 without
    // clipping. Type bit 0x20 also hides the whole subtree by setting hideSubtree, which walk
    // passes to the children.
    if ((n.fType & 0x10) || ancestorHidden) {
        status = 1;
    } else if (n.fType & 0x20) {
        status = 1;
        *hideSubtree = true;
    } else {
        status = useBox ? nnCalcClipBoxNode(&n, m) : nnCalcClip(&n.Center, n.Radius, m);
        // Bit 0x10 in a clip result also sets bit 0x1, so such a node is drawn only with flag
        // 0x10000; e.g. 0x10 becomes 0x11 and picks colour 2.
        if (status & 0x10) {
            status |= 0x1;
        }
    }
    if ((w.flag & 0x10000) || !(status & 0x1)) {
        const NNS_RGBA* col = &nngNodeCircumCol[nnEstCircumColNum(status)];
        if (useBox) {
            nnDrawClipBoxCore(&n.Center, n.BoundingBoxX, n.BoundingBoxY, n.BoundingBoxZ, m, col,
                              NNE_PRIM_ALPHABLEND_ON);
        } else {
            nnDrawCircumsphereCore(&n.Center, n.Radius, m, col, NNE_PRIM_ALPHABLEND_ON);
        }
    }
}

void drawMeshsets(const BoundsWalk& w, Sint32 i, const NNS_MATRIX* m)
{
    NNS_MATRIX mm;
    // Meshsets always use the inverse bind matrix, even for nodes with type bit 0x8, unlike
    // boundMatrix.
    nnMultiplyMatrix(&mm, m, &w.obj->pNodeList[i].InvInitMtx);
    // Every meshset of every subobject is scanned for each node, and only those bound to node i
    // are kept.
    for (Sint32 s = 0; s < w.obj->nSubobj; ++s) {
        const NNS_SUBOBJ& sub = w.obj->pSubobjList[s];
        for (Sint32 k = 0; k < sub.nMeshset; ++k) {
            const NNS_MESHSET& ms = sub.pMeshsetList[k];
            if (ms.iNode != i) {
                continue;
            }
            NNF_CLIP status = nnCalcClip(&ms.Center, ms.Radius, &mm);
            // Without flag 0x10000, meshsets whose status has bit 0x10 are skipped. A drawn status
            // of exactly 0x10 is raised to 0x11, so it gets colour 2.
            if ((w.flag & 0x10000) || !(status & 0x10)) {
                if (status == 0x10) {
                    status = 0x11;
                }
                nnDrawCircumsphereCore(&ms.Center, ms.Radius, &mm, &nnsMsstCircumCol[nnEstCircumColNum(status)],
                                       NNE_PRIM_ALPHABLEND_ON);
            }
        }
    }
}

void walk(BoundsWalk& w, Sint32 i, bool ancestorHidden)
{
    // Siblings are handled in this loop and children by recursion, so the recursion depth follows
    // the tree depth, which drawBounds checks against the stack first.
    for (; i != -1; i = w.obj->pNodeList[i].iSibling) {
        const NNS_NODE& n = w.obj->pNodeList[i];
        // Each node pushes a new top that nodeMatrix builds on, and pops it after its children, so
        // every sibling starts from the parent's matrix.
        nnPushMatrix(w.mstk, nullptr);
        NNS_MATRIX* m = nnGetCurrentMatrix(w.mstk);
        nodeMatrix(w, m, i);
        // The object sphere is drawn once, at root node 0, and only with flag 0x100.
        if (i == 0 && (w.flag & 0x100)) {
            NNS_MATRIX om;
            boundMatrix(&om, m, n);
            nnDrawCircumsphereCore(&w.obj->Center, w.obj->Radius, &om, &nngObjCircumCol, NNE_PRIM_ALPHABLEND_ON);
        }
        // Hiding passes down only through drawNode, so without flag 0x200 no subtree is hidden.
        bool hideSubtree = ancestorHidden;
        if (w.flag & 0x200) {
            drawNode(w, i, m, ancestorHidden, &hideSubtree);
        }
        if ((w.flag & 0x400) && n.iMatrix != -1) {
            drawMeshsets(w, i, m);
        }
        if (n.iChild != -1) {
            walk(w, n.iChild, hideSubtree);
        }
        nnPopMatrix(w.mstk);
    }
}

}  // namespace

void nnInitCircumsphere()
{
    Float s2, c2;
    // The third circle uses the sine and cosine of angle 0x7FFF as a fixed tilt, so its points are
    // (c·c2, s2, s·c2).
    nnSinCos(0x7FFF, &s2, &c2);
    // Each circle is 20 segments of 18 degrees, stored as two endpoints each; the circles start at
    // points 0, 40 and 80, which fills all 120.
    for (Sint32 j = 0; j < 20; ++j) {
        for (Sint32 end = 0; end < 2; ++end) {
            Float s, c;
            nnSinCos(degrees((j + end) * 18), &s, &c);
            nngCircumPoint[2 * j + end] = {c, s, 0.0f};
            nngCircumPoint[40 + 2 * j + end] = {0.0f, s, c};
            nngCircumPoint[80 + 2 * j + end] = {c * c2, s2, s * c2};
        }
    }
}

Sint32 nnEstCircumColNum(NNF_CLIP status)
{
    // Status values not listed, including combined bits such as 0x13, map to colour 6; colour 7 is
    // never chosen here.
    switch (status) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
    case 0x22:
        return 3;
    case 4:
        return 5;
    case 0x11:
        return 2;
    case 0x20:
        return 4;
    default:
        return 6;
    }
}

void nnSetCircumsphereColor(Uint32 dstflag, Uint32 colnum, const NNS_RGBA* col)
{
    // dstflag must be exactly one of the three flags; a combination of flags, or a colnum of 8 or
    // more, changes nothing.
    if (dstflag == 0x100) {
        nngObjCircumCol = *col;
    } else if (dstflag == 0x200 && colnum < 8) {
        nngNodeCircumCol[colnum] = *col;
    } else if (dstflag == 0x400 && colnum < 8) {
        nnsMsstCircumCol[colnum] = *col;
    }
}

void nnSetClipBoundColor(Uint32 dstflag, Uint32 colnum, const NNS_RGBA* col)
{
    nnSetCircumsphereColor(dstflag, colnum, col);
}

void nnDrawCircumsphereCore(const NNS_VECTOR* center, Float radius, const NNS_MATRIX* mtx, const NNS_RGBA* col,
                            NNE_PRIM_ALPHABLEND trans)
{
    NNS_MATRIX unit;
    nnMakeUnitMatrix(&unit);
    if (mtx == nullptr) {
        mtx = &unit;
    }
    // The circles stay parallel to the eye axes: only the scale is taken.
    const Float r = radius * nnEstimateMatrixScaling(mtx);
    NNS_VECTOR at;
    nnTransformVector(&at, mtx, center);
    // The circles are placed with a matrix holding only scale r on the diagonal and the
    // transformed centre as its translation, e.g. radius 2 under a uniform scale of 3 draws
    // circles of radius 6.
    NNS_MATRIX m = {};
    m.M[0] = m.M[5] = m.M[10] = r;
    m.M[12] = at.x;
    m.M[13] = at.y;
    m.M[14] = at.z;
    m.M[15] = 1.0f;
    drawLines(m, nngCircumPoint, 120, col, trans);
}

void nnDrawClipBoxCore(const NNS_VECTOR* center, Float sx, Float sy, Float sz, const NNS_MATRIX* mtx,
                       const NNS_RGBA* col, NNE_PRIM_ALPHABLEND trans)
{
    NNS_MATRIX m;
    if (mtx != nullptr) {
        m = *mtx;
    } else {
        nnMakeUnitMatrix(&m);
    }
    // The box follows the full matrix, rotation included, unlike the sphere. Translation comes
    // before scale, so the centre is not multiplied by sx, sy and sz.
    nnTranslateMatrixFast(&m, center->x, center->y, center->z);
    nnScaleMatrixFast(&m, sx, sy, sz);
    drawLines(m, kBoxEdges, 24, col, trans);
}

void nnDrawClipSphere(const NNS_VECTOR* center, Float radius, const NNS_MATRIX* mtx)
{
    NNS_MATRIX unit;
    nnMakeUnitMatrix(&unit);
    // Bit 0x10 of the status is copied into bit 0x1 before the colour lookup: 0x10 becomes 0x11,
    // which picks colour 2.
    const NNF_CLIP status = nnCalcClip(center, radius, mtx ? mtx : &unit);
    nnDrawCircumsphereCore(center, radius, mtx, &nngNodeCircumCol[nnEstCircumColNum(status | ((status >> 4) & 1))],
                           NNE_PRIM_ALPHABLEND_ON);
}

void nnDrawClipBox(const NNS_VECTOR* center, Float sx, Float sy, Float sz, const NNS_MATRIX* mtx)
{
    NNS_MATRIX unit;
    nnMakeUnitMatrix(&unit);
    const NNF_CLIP status = nnCalcClipBox(center, sx, sy, sz, mtx ? mtx : &unit);
    nnDrawClipBoxCore(center, sx, sy, sz, mtx, &nngNodeCircumCol[nnEstCircumColNum(status | ((status >> 4) & 1))],
                      NNE_PRIM_ALPHABLEND_ON);
}

namespace {

void drawBounds(BoundsWalk& w)
{
    const NNS_OBJECT* obj = w.obj;
    // Nothing is drawn when there are no flags, the object is null or the object has no nodes.
    if (w.flag == 0 || obj == nullptr || obj->nNode < 1) {
        return;
    }
    // With only the object flag, just the root matrix is needed, so this path uses no matrix stack
    // and no depth check.
    if (w.flag == 0x100) {
        NNS_MATRIX m = w.base, om;
        nodeMatrix(w, &m, 0);
        boundMatrix(&om, &m, obj->pNodeList[0]);
        nnDrawCircumsphereCore(&obj->Center, obj->Radius, &om, &nngObjCircumCol, NNE_PRIM_ALPHABLEND_ON);
        return;
    }
    // The walk needs a stack deep enough for the node tree; otherwise nothing is drawn.
    if (w.mstk == nullptr || !nnCheckNodeWalkDepth(obj, w.mstk, "bounds drawing")) {
        return;
    }
    nnSetCurrentMatrix(w.mstk, &w.base);
    walk(w, 0, false);
}

}  // namespace

void nnDrawCircumsphere(const NNS_OBJECT* obj, const NNS_MATRIX* basemtx, NNS_MATRIXSTACK* mstk, Uint32 flag)
{
    BoundsWalk w = {obj, mstk, {}, flag};
    nnSetBaseMatrix(&w.base, basemtx);
    drawBounds(w);
}

void nnDrawClipBound(const NNS_OBJECT* obj, const NNS_MATRIX* basemtx, NNS_MATRIXSTACK* mstk, Uint32 flag)
{
    nnDrawCircumsphere(obj, basemtx, mstk, flag);
}

void nnDrawCircumsphereMotion(const NNS_OBJECT* obj, const NNS_MOTION* mot, Float frame, const NNS_MATRIX* basemtx,
                              NNS_MATRIXSTACK* mstk, Uint32 flag)
{
    if (!(mot->fType & NNF_MOTIONTYPE_NODE)) {
        return;
    }
    BoundsWalk w = {obj, mstk, {}, flag};
    // If the frame does not map into the motion, the rest pose is drawn instead.
    if (!nnCalcMotionFrame(&w.frame, mot->fType, mot->StartFrame, mot->EndFrame, frame)) {
        nnDrawCircumsphere(obj, basemtx, mstk, flag);
        return;
    }
    nnSetBaseMatrix(&w.base, basemtx);
    w.mot = mot;
    // The object is stored in nngUserMotionObject before the walk evaluates the motion.
    nngUserMotionObject = obj;
    drawBounds(w);
}

void nnDrawClipBoundMotion(const NNS_OBJECT* obj, const NNS_MOTION* mot, Float frame, const NNS_MATRIX* basemtx,
                           NNS_MATRIXSTACK* mstk, Uint32 flag)
{
    nnDrawCircumsphereMotion(obj, mot, frame, basemtx, mstk, flag);
}

void nnDrawCircumsphereTRSList(const NNS_OBJECT* obj, const NNS_TRS* trslist, const NNS_MATRIX* basemtx,
                               NNS_MATRIXSTACK* mstk, Uint32 flag)
{
    BoundsWalk w = {obj, mstk, {}, flag};
    nnSetBaseMatrix(&w.base, basemtx);
    w.trs = trslist;
    drawBounds(w);
}

void nnDrawClipBoundTRSList(const NNS_OBJECT* obj, const NNS_TRS* trslist, const NNS_MATRIX* basemtx,
                            NNS_MATRIXSTACK* mstk, Uint32 flag)
{
    nnDrawCircumsphereTRSList(obj, trslist, basemtx, mstk, flag);
}
