/*
 * Answers yes or no to three overlap questions: box against box, box against capsule, and sphere
 * against capsule. Box against box is a separating-axis test over the boxes' unit axes and their
 * nine cross products. Box against capsule expresses the capsule's segment in box coordinates and
 * compares the squared distance from segment to box with the squared radius. Sphere against
 * capsule clamps the sphere centre's projection onto the segment. All helpers work on values, and
 * there is no shared state.
 */
#include <algorithm>
#include <cmath>

#include "nn/nncollision.h"
#include "nn/nnmath.h"

namespace {

Float dot(const NNS_VECTOR& a, const NNS_VECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

NNS_VECTOR sub(const NNS_VECTOR& a, const NNS_VECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

NNS_VECTOR cross(const NNS_VECTOR& a, const NNS_VECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

NNS_VECTOR unit(const NNS_VECTOR& v)
{
    Float len = nnSqrt(dot(v, v));
    return {v.x / len, v.y / len, v.z / len};
}

// The box's unit axes and edge lengths. A flat or degenerate box (an edge of
// length zero) gets axes that complete the others, so nothing divides by zero.
struct BoxFrame {
    NNS_VECTOR axis[3];
    Float len[3];
};

// `someEdge` ends as the last edge that has nonzero length; it is only read when exactly one edge
// has length.
BoxFrame frameOf(const NNS_BOX& b)
{
    BoxFrame f;
    int zero[3];
    int nZero = 0;
    int someEdge = -1;
    for (int i = 0; i < 3; ++i) {
        f.len[i] = nnSqrt(dot(b.v[i], b.v[i]));
        if (f.len[i] > 0.0f) {
            f.axis[i] = unit(b.v[i]);
            someEdge = i;
        } else {
            zero[nZero++] = i;
        }
    }
    if (nZero == 1) {
        int i = zero[0];
        // Taken in cyclic order, so a missing third edge gets axis0 × axis1 and keeps the frame
        // right-handed.
        f.axis[i] = unit(cross(f.axis[(i + 1) % 3], f.axis[(i + 2) % 3]));
    } else if (nZero == 2) {
        const NNS_VECTOR& a = f.axis[someEdge];
        // The helper is chosen so it is never close to parallel with a. For a = (1,0,0), |a.x| >=
        // 0.5 selects (0,1,0), the first missing axis becomes (0,0,1), and the second becomes
        // (0,-1,0).
        NNS_VECTOR e = std::fabs(a.x) < 0.5f ? NNS_VECTOR{1, 0, 0} : NNS_VECTOR{0, 1, 0};
        f.axis[zero[0]] = unit(cross(a, e));
        // a and the first missing axis are unit length and perpendicular, so their cross product
        // needs no normalising.
        f.axis[zero[1]] = cross(a, f.axis[zero[0]]);
    } else if (nZero == 3) {
        f.axis[0] = {1, 0, 0};
        f.axis[1] = {0, 1, 0};
        f.axis[2] = {0, 0, 1};
    }
    return f;
}

NNS_VECTOR centreOf(const NNS_BOX& b)
{
    // The corner p plus half the sum of the three edges.
    return {b.p.x + (b.v[0].x + b.v[1].x + b.v[2].x) * 0.5f, b.p.y + (b.v[0].y + b.v[1].y + b.v[2].y) * 0.5f,
            b.p.z + (b.v[0].z + b.v[1].z + b.v[2].z) * 0.5f};
}

// Squared distance from the segment q + t d (t in [0, 1]) to the box [0, len]
// in box coordinates: the sum over the axes of the squared excess is convex
// and piecewise quadratic in t, so each piece between the points where a
// coordinate crosses a face is minimised in closed form.
Float segmentBoxDistanceSq(const Float q[3], const Float d[3], const Float len[3])
{
    // The two ends plus at most two face crossings per axis come to at most 8 entries, so the
    // array cannot overflow.
    Float cuts[8] = {0.0f, 1.0f};  // kept sorted
    int n = 2;
    for (int a = 0; a < 3; ++a) {
        if (d[a] != 0.0f) {
            for (Float face : {0.0f, len[a]}) {
                Float t = (face - q[a]) / d[a];
                // Only crossings strictly inside the segment are added; an axis with d zero runs
                // parallel to its faces and never crosses them.
                if (t > 0.0f && t < 1.0f) {
                    int at = n++;
                    // An insertion step keeps `cuts` ascending, so consecutive entries bound
                    // pieces on which no coordinate changes region.
                    for (; at > 0 && cuts[at - 1] > t; --at) {
                        cuts[at] = cuts[at - 1];
                    }
                    cuts[at] = t;
                }
            }
        }
    }
    auto excess = [&](int a, Float t) {
        Float x = q[a] + d[a] * t;
        // Signed distance past the nearer face, and zero while the coordinate lies within [0,
        // len].
        return x < 0.0f ? x : (x > len[a] ? x - len[a] : 0.0f);
    };
    auto distSq = [&](Float t) {
        Float s = 0.0f;
        for (int a = 0; a < 3; ++a) {
            Float e = excess(a, t);
            s += e * e;
        }
        return s;
    };
    Float best = distSq(0.0f);
    for (int i = 0; i + 1 < n; ++i) {
        Float lo = cuts[i];
        Float hi = cuts[i + 1];
        Float mid = 0.5f * (lo + hi);
        // On this piece each axis is below, inside or above its faces.
        Float num = 0.0f;
        Float den = 0.0f;
        for (int a = 0; a < 3; ++a) {
            // No cut lies inside the piece, so the region of each axis at its midpoint holds over
            // the whole piece.
            Float x = q[a] + d[a] * mid;
            Float face = x < 0.0f ? 0.0f : (x > len[a] ? len[a] : x);
            if (face != x) {
                // On the piece, the squared distance is the sum of (q + d t - face)^2 over the
                // outside axes. Its minimum is at t = -num/den. For example, q = -2, d = 4 and
                // face 0 give num -8, den 16 and t = 0.5, where x reaches 0.
                num += (q[a] - face) * d[a];
                den += d[a] * d[a];
            }
        }
        // A zero den means the distance is constant on the piece, so lo serves. Otherwise the
        // minimiser is clamped to the piece.
        Float t = den > 0.0f ? std::min(std::max(-num / den, lo), hi) : lo;
        best = std::min(best, distSq(t));
    }
    // t = 0 was tested before the loop and t = 1 is tested here, so both ends always count.
    return std::min(best, distSq(1.0f));
}

}  // namespace

// Uses half-lengths and the centres' offset. c[i][j] is the cosine between axis i of box1 and axis
// j of box2. The first axis on which the projections fail to meet returns false.
NNE_BOOL nnCheckCollisionBB(const NNS_BOX* box1, const NNS_BOX* box2)
{
    const BoxFrame fa = frameOf(*box1);
    const BoxFrame fb = frameOf(*box2);
    const NNS_VECTOR* a = fa.axis;
    const NNS_VECTOR* b = fb.axis;
    Float ha[3], hb[3], c[3][3], ac[3][3], da[3], db[3];
    for (int i = 0; i < 3; ++i) {
        ha[i] = fa.len[i] * 0.5f;
        hb[i] = fb.len[i] * 0.5f;
    }
    NNS_VECTOR dv = sub(centreOf(*box2), centreOf(*box1));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            c[i][j] = dot(a[i], b[j]);
            ac[i][j] = std::fabs(c[i][j]);
        }
        da[i] = dot(dv, a[i]);
        db[i] = dot(dv, b[i]);
    }
    for (int i = 0; i < 3; ++i) {
        // The offset's projection on a[i] is compared with box1's half-length plus box2's
        // half-lengths projected onto a[i].
        if (std::fabs(da[i]) > ha[i] + hb[0] * ac[i][0] + hb[1] * ac[i][1] + hb[2] * ac[i][2]) {
            return NNE_FALSE;
        }
    }
    for (int j = 0; j < 3; ++j) {
        if (std::fabs(db[j]) > hb[j] + ha[0] * ac[0][j] + ha[1] * ac[1][j] + ha[2] * ac[2][j]) {
            return NNE_FALSE;
        }
    }
    for (int i = 0; i < 3; ++i) {
        int k = (i + 1) % 3;
        int l = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int m = (j + 1) % 3;
            int n = (j + 2) % 3;
            // For the axis a[i] × b[j], both the offset's projection and the boxes' reaches reduce
            // to products of the da components and the cosines. This avoids forming the cross
            // product itself, which could be near zero for parallel edges.
            Float dist = std::fabs(da[l] * c[k][j] - da[k] * c[l][j]);
            Float reach = ha[k] * ac[l][j] + ha[l] * ac[k][j] + hb[m] * ac[i][n] + hb[n] * ac[i][m];
            if (dist > reach) {
                return NNE_FALSE;
            }
        }
    }
    // Every comparison is strict, so boxes that only touch count as colliding.
    return NNE_TRUE;
}

NNE_BOOL nnCheckCollisionBC(const NNS_BOX* box, const NNS_CAPSULE* capsule)
{
    const BoxFrame f = frameOf(*box);
    // The segment starts at c2 and runs toward c1, measured from the corner p, so the box spans
    // [0, len] on each axis.
    NNS_VECTOR rel = sub(capsule->c2, box->p);
    NNS_VECTOR dir = sub(capsule->c1, capsule->c2);
    Float q[3], d[3];
    for (int a = 0; a < 3; ++a) {
        // Dotting with the unit axes gives box coordinates; this holds only for an orthonormal
        // frame, which is why the box edges are taken to be perpendicular.
        q[a] = dot(rel, f.axis[a]);
        d[a] = dot(dir, f.axis[a]);
    }
    // Touching counts as colliding, since the test is >=.
    return capsule->r * capsule->r >= segmentBoxDistanceSq(q, d, f.len) ? NNE_TRUE : NNE_FALSE;
}

NNE_BOOL nnCheckCollisionSC(const NNS_SPHERE* sphere, const NNS_CAPSULE* capsule)
{
    NNS_VECTOR d = sub(capsule->c2, capsule->c1);
    NNS_VECTOR w = sub(sphere->c, capsule->c1);
    Float dd = dot(d, d);
    Float distSq;
    // A capsule whose ends coincide is a sphere about them.
    Float t = dd > 0.0f ? dot(w, d) / dd : 0.0f;
    if (t < 0.0f || dd == 0.0f) {
        distSq = dot(w, w);
    } else if (t > 1.0f) {
        NNS_VECTOR e = sub(sphere->c, capsule->c2);
        distSq = dot(e, e);
    } else {
        // This is c1 + t d minus the sphere centre, written with w = centre - c1.
        NNS_VECTOR e = {d.x * t - w.x, d.y * t - w.y, d.z * t - w.z};
        distSq = dot(e, e);
    }
    Float reach = sphere->r + capsule->r;
    // The sphere collides when the distance is within the sum of the radii, touching included.
    return distSq <= reach * reach ? NNE_TRUE : NNE_FALSE;
}
