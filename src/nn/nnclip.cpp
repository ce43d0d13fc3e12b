// Sphere and box tests against the view volume and the clip status of nodes.
#include <cmath>

#include "nn/nnmath.h"
#include "nn/nnsystem.h"

namespace {

// The lists of the last node status request, for the subtree marking.
NNF_NODESTATUS* nnsClipStatList = nullptr;
const NNS_NODE* nnsClipNodeList = nullptr;

Float dot3(const Float* a, const Float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Extents of the tested volume along the view's depth, along a perspective
// plane's normal (u, v) over (axis, z), and along an orthographic plane's axis.
struct SphereExtent {
    Float r;
    // A sphere reaches the same distance along every direction, as long as the plane normals are
    // unit length.
    explicit SphereExtent(Float radius) : r(radius) {}
    Float depth() const { return r; }
    Float plane(Float, Float, int) const { return r; }
    Float axis(int) const { return r; }
};

// A box reaches, along a view direction, the sum of |s_i| times each transformed local axis's
// component along it. m[2], m[6] and m[10] are the depth components of the three axes. With an
// identity matrix and s = (1,2,3), depth() is 3 and axis(0) is 1.
struct BoxExtent {
    const Float* m;
    Float s[3];
    BoxExtent(const NNS_MATRIX* mtx, Float sx, Float sy, Float sz) : m(mtx->M), s{sx, sy, sz} {}
    Float depth() const
    {
        return std::fabs(s[0] * m[2]) + std::fabs(s[1] * m[6]) + std::fabs(s[2] * m[10]);
    }
    Float plane(Float u, Float v, int a) const
    {
        return std::fabs(s[0] * (u * m[a] + v * m[2])) + std::fabs(s[1] * (u * m[4 + a] + v * m[6])) +
               std::fabs(s[2] * (u * m[8 + a] + v * m[10]));
    }
    Float axis(int a) const
    {
        return std::fabs(s[0] * m[a]) + std::fabs(s[1] * m[4 + a]) + std::fabs(s[2] * m[8 + a]);
    }
};

// Moves the centre into view space, where the view looks down -z. Depth is tested first against -n
// and -f, then against the four side planes. Any full separation returns outside at once.
template <class Extent>
NNF_CLIP clipVolume(const NNS_VECTOR* center, const NNS_MATRIX* mtx, const Extent& ext)
{
    NNS_VECTORFAST c = {center->x, center->y, center->z, 1.0f};
    NNS_VECTORFAST p;
    nnTransformVectorFast(&p, mtx, &c);
    const Float n = nngClip3d.n_clip;
    const Float f = nngClip3d.f_clip;
    const Float rz = ext.depth();
    // For example, with n = 1, f = 100 and reach 2, z = 1.5 is outside because 1.5 > 1. z = 0.5 is
    // not outside, but it crosses the near plane because 0.5 > -3.
    if (p.z > -n + rz || p.z < -f - rz) {
        return NNF_CLIP_OUTSIDE;
    }
    bool nearCross = p.z > -n - rz;
    bool farCross = p.z < -f + rz;
    bool crossed = nearCross || farCross;
    const NNS_CLIPPLANE& cp = nngClipPlane;
    if (nngProjectionType == NNE_PROJECTION_TYPE_ORTHO) {
        struct Side {
            const NNS_CLIPPLANE_SIDE& pl;
            Float v;
            int axis;
            bool upper;
        };
        const Side sides[4] = {{cp.Top, p.y, 1, true}, {cp.Bottom, p.y, 1, false},
                               {cp.Right, p.x, 0, true}, {cp.Left, p.x, 0, false}};
        for (const Side& sd : sides) {
            Float r = ext.axis(sd.axis);
            // In orthographic mode, a side's boundary is mul + ofs on its axis. Upper sides are
            // outside past it by more than r, lower sides short of it by more than r, and within r
            // either way they are crossed.
            Float s = sd.v - sd.pl.mul - sd.pl.ofs;
            if (sd.upper ? s > r : s < -r) {
                return NNF_CLIP_OUTSIDE;
            }
            if (sd.upper ? s > -r : s < r) {
                crossed = true;
            }
        }
    } else {
        struct Side {
            const NNS_CLIPPLANE_SIDE& pl;
            Float v;
            int axis;
        };
        const Side sides[4] = {{cp.Right, p.x, 0}, {cp.Left, p.x, 0}, {cp.Top, p.y, 1}, {cp.Bottom, p.y, 1}};
        for (const Side& sd : sides) {
            Float r = ext.plane(sd.pl.n, sd.pl.nz, sd.axis);
            // Signed distance of the centre from a side plane through the eye, with positive
            // values outside; the plane normal is (n on the side's axis, nz on z).
            Float s = sd.v * sd.pl.n + p.z * sd.pl.nz;
            if (s > r) {
                return NNF_CLIP_OUTSIDE;
            }
            if (s > -r) {
                crossed = true;
            }
        }
    }
    if (!crossed) {
        return NNF_CLIP_INSIDE;
    }
    // When only side planes were crossed, neither near nor far bit is set and the result is 0.
    return (nearCross ? NNF_CLIP_CROSS_NEAR : 0u) | (farCross ? NNF_CLIP_CROSS_FAR : 0u);
}

}  // namespace

// An upper bound on how far the 3x3 part can stretch a unit vector. It takes the largest squared
// length of M[0..2], M[4..6] and M[8..10], plus twice their largest absolute dot product, and
// returns the square root. For a uniform scale of 2: len 4, skew 0, result 2.
Float nnEstimateMatrixScaling(const NNS_MATRIX* mtx)
{
    const Float* a = &mtx->M[0];
    const Float* b = &mtx->M[4];
    const Float* c = &mtx->M[8];
    Float len = std::fmax(std::fmax(dot3(a, a), dot3(b, b)), dot3(c, c));
    Float skew = std::fmax(std::fmax(std::fabs(dot3(a, b)), std::fabs(dot3(a, c))), std::fabs(dot3(b, c)));
    return nnSqrt(len + 2.0f * skew);
}

NNF_CLIP nnCalcClipCore(const NNS_VECTOR* center, Float radius, const NNS_MATRIX* mtx)
{
    return clipVolume(center, mtx, SphereExtent(radius));
}

NNF_CLIP nnCalcClip(const NNS_VECTOR* center, Float radius, const NNS_MATRIX* mtx)
{
    // A zero radius returns 0 without any test.
    if (radius == 0.0f) {
        return 0;
    }
    return nnCalcClipCore(center, radius * nnEstimateMatrixScaling(mtx), mtx);
}

NNF_CLIP nnCalcClipUniformScale(const NNS_VECTOR* center, Float radius, const NNS_MATRIX* mtx, Float factor)
{
    if (radius == 0.0f) {
        return 0;
    }
    // The caller's factor replaces the per-matrix estimate, which saves the three dot products
    // when the scale is already known.
    return nnCalcClipCore(center, radius * factor, mtx);
}

NNF_CLIP nnCalcClipBox(const NNS_VECTOR* center, Float sx, Float sy, Float sz, const NNS_MATRIX* mtx)
{
    return clipVolume(center, mtx, BoxExtent(mtx, sx, sy, sz));
}

NNF_CLIP nnCalcClipBoxNode(const NNS_NODE* node, const NNS_MATRIX* mtx)
{
    return nnCalcClipBox(&node->Center, node->BoundingBoxX, node->BoundingBoxY, node->BoundingBoxZ, mtx);
}

// ORs flag into the node, each sibling after it, and all their descendants. It uses the lists
// stored by the last nnCalcClipSetNodeStatus, so it must follow that call. -1 ends a chain, and
// the recursion goes as deep as the tree.
void nnSetUpNodeStatusListFlag(Sint32 nodeidx, NNF_NODESTATUS flag)
{
    for (Sint32 i = nodeidx; i != -1; i = nnsClipNodeList[i].iSibling) {
        nnsClipStatList[i] |= flag;
        if (nnsClipNodeList[i].iChild != -1) {
            nnSetUpNodeStatusListFlag(nnsClipNodeList[i].iChild, flag);
        }
    }
}

void nnCalcClipSetNodeStatus(NNF_NODESTATUS* statlist, const NNS_NODE* nodelist, Sint32 nodeidx,
                             const NNS_MATRIX* nodemtx, Float rootscale, NNF_SETNODESTATUS flag)
{
    // Stored first so that the subtree marking further down reaches these lists.
    nnsClipStatList = statlist;
    nnsClipNodeList = nodelist;
    NNF_NODESTATUS& st = statlist[nodeidx];
    const NNS_NODE& node = nodelist[nodeidx];
    // Nodes already hidden or marked outside keep their status and are not tested again.
    if (st & (NNF_NODESTATUS_HIDE | NNF_NODESTATUS_OUTSIDE_MARK)) {
        return;
    }
    // 0x10 hides only this node and testing goes on. 0x20 below hides the node and its whole
    // subtree and stops.
    if (node.fType & 0x10) {
        st |= NNF_NODESTATUS_HIDE;
    }
    if (node.fType & 0x20) {
        st |= NNF_NODESTATUS_HIDE;
        if (node.iChild != -1) {
            nnSetUpNodeStatusListFlag(node.iChild, NNF_NODESTATUS_HIDE);
        }
        return;
    }
    // A zero flag tests nothing. A node without a matrix is skipped unless
    // NNF_SETNODESTATUS_NO_MATRIX is set.
    if (flag == 0 || (node.iMatrix == -1 && !(flag & NNF_SETNODESTATUS_NO_MATRIX))) {
        return;
    }
    // A box test is made only when the bits 0x600000 read exactly 0x200000 and the caller has not
    // asked to treat boxes as spheres.
    if ((node.fType & 0x600000) == 0x200000 && !(flag & NNF_SETNODESTATUS_BOX_AS_SPHERE)) {
        st |= nnCalcClipBoxNode(&node, nodemtx);
    } else if (flag & NNF_SETNODESTATUS_NODE_SCALE) {
        st |= nnCalcClip(&node.Center, node.Radius, nodemtx);
    } else {
        st |= nnCalcClipUniformScale(&node.Center, node.Radius, nodemtx, rootscale);
    }
    if (st & NNF_CLIP_OUTSIDE) {
        st |= (flag & NNF_SETNODESTATUS_MARK) ? NNF_NODESTATUS_OUTSIDE_MARK : NNF_NODESTATUS_HIDE;
        // Only with NO_MATRIX does the subtree inherit this; it receives the whole status word,
        // clip bits included.
        if ((flag & NNF_SETNODESTATUS_NO_MATRIX) && node.iChild != -1) {
            nnSetUpNodeStatusListFlag(node.iChild, st);
        }
    }
}
