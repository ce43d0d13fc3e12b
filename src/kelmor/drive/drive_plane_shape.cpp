/*
 * Derives the geometry shared by route planes and mileage gates from four corners: a normal from
 * three of them, a horizontal base line between the extreme corners after a sort, and the centre
 * at several heights. isFinite lets callers reject degenerate input after construction.
 */
#include "kelmor/drive/drive_plane_shape.h"

#include <algorithm>
#include <cmath>

namespace {

typedef nsSystem::nsMath::clVector3f clVector3f;

// Normalised when the length is usable, unchanged otherwise.
clVector3f normalised(const clVector3f& v)
{
    float sq = v.m_x * v.m_x + v.m_y * v.m_y + v.m_z * v.m_z;
    float len = sq > 0.0f ? std::sqrt(sq) : 0.0f;
    // A zero or NaN length returns v unchanged, so a NaN stays NaN and isFinite still sees it.
    if (!(len > 0.0f)) return v;
    return clVector3f(v.m_x / len, v.m_y / len, v.m_z / len);
}

}  // namespace

stDrivePlaneShape::stDrivePlaneShape(const clVector3f hcorner[4])
{
    const clVector3f* p = hcorner;
    clVector3f a(p[2].m_x - p[1].m_x, p[2].m_y - p[1].m_y, p[2].m_z - p[1].m_z);
    clVector3f b(p[0].m_x - p[1].m_x, p[0].m_y - p[1].m_y, p[0].m_z - p[1].m_z);
    // Only A, B and C set the normal; D counts only in the sort, the centres and the heights.
    clVector3f n(a.m_y * b.m_z - a.m_z * b.m_y, a.m_z * b.m_x - a.m_x * b.m_z, a.m_x * b.m_y - a.m_y * b.m_x);
    normal3d = normalised(n);
    // A horizontal quad has a vertical normal whose x-z part is zero, and it stays zero here.
    normal2d = normalised(clVector3f(normal3d.m_x, 0.0f, normal3d.m_z));

    // Greatest first by x, or by z when p0, p1 and p2 share their x; a
    // bubble sort of strict comparisons, so equal corners keep their order.
    bool by_z = p[0].m_x == p[1].m_x && p[1].m_x == p[2].m_x;
    clVector3f q[4] = {p[0], p[1], p[2], p[3]};
    // Adjacent pairs (0,1), (1,2), (2,3), then (0,1), (1,2), then (0,1): three, two and one
    // comparisons, enough to bubble four values into descending order.
    static const int pairs[6] = {0, 1, 2, 0, 1, 0};
    for (int s : pairs) {
        float l = by_z ? q[s].m_z : q[s].m_x;
        float r = by_z ? q[s + 1].m_z : q[s + 1].m_x;
        if (l < r) std::swap(q[s], q[s + 1]);
    }
    segment_start = clVector3f(q[0].m_x, 0.0f, q[0].m_z);
    segment_end = clVector3f(q[3].m_x, 0.0f, q[3].m_z);
    segment_vector = clVector3f(segment_end.m_x - segment_start.m_x, 0.0f, segment_end.m_z - segment_start.m_z);
    float sq = segment_vector.m_x * segment_vector.m_x + segment_vector.m_z * segment_vector.m_z;
    segment_length = sq > 0.0f ? std::sqrt(sq) : 0.0f;
    center3d = clVector3f((p[0].m_x + p[1].m_x + p[2].m_x + p[3].m_x) * 0.25f,
                          (p[0].m_y + p[1].m_y + p[2].m_y + p[3].m_y) * 0.25f,
                          (p[0].m_z + p[1].m_z + p[2].m_z + p[3].m_z) * 0.25f);
    center2d = clVector3f(center3d.m_x, 0.0f, center3d.m_z);
    // q[0] and q[1] form the greater end of the sort, q[2] and q[3] the smaller; with heights 0
    // and 5 at each end, center_hi sits at 5 and center_lo at 0.
    center_hi = clVector3f(center3d.m_x, (std::max(q[2].m_y, q[3].m_y) + std::max(q[0].m_y, q[1].m_y)) * 0.5f,
                           center3d.m_z);
    center_lo = clVector3f(center3d.m_x, (std::min(q[2].m_y, q[3].m_y) + std::min(q[0].m_y, q[1].m_y)) * 0.5f,
                           center3d.m_z);
}

bool stDrivePlaneShape::isFinite() const
{
    const clVector3f* v[] = {&normal3d,   &normal2d, &segment_start, &segment_end, &segment_vector,
                             &center3d,   &center2d, &center_hi,     &center_lo};
    for (const clVector3f* p : v) {
        if (!std::isfinite(p->m_x) || !std::isfinite(p->m_y) || !std::isfinite(p->m_z)) return false;
    }
    return std::isfinite(segment_length);
}
