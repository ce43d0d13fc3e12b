/*
 * Tests a zone's band in the ground plane, using only x and z: whether a point lies strictly
 * inside the quadrilateral I1, I2, O2, O1, and how far across it the point sits as a weight from
 * the inner to the outer edge. The unnamed helpers model lines as a*x + b*z + c = 0, intersect
 * them and measure flat distances, and calcWeight chains them.
 */
#include "kelmor/race/race_event_area.h"

#include <cmath>

namespace {

const float EPS = 1.1920929e-7f;

struct sLine {
    float a, b, c;
};

// Both points satisfy the resulting equation; equal points give a = b = 0, which calcWeight
// rejects for the inner edge.
sLine lineThrough(const stVector3& ha, const stVector3& hb)
{
    sLine l;
    l.a = hb.z - ha.z;
    l.b = ha.x - hb.x;
    l.c = -(l.a * ha.x + l.b * ha.z);
    return l;
}

// Solves the two equations by Cramer's rule, so a returned point always has y = 0. Identical
// coefficients or a near-zero determinant (parallel lines) return false and leave hout untouched.
bool crossLines(const sLine& l1, const sLine& l2, stVector3* hout)
{
    if (std::fabs(l1.a - l2.a) < EPS && std::fabs(l1.b - l2.b) < EPS && std::fabs(l1.c - l2.c) < EPS) {
        return false;
    }
    float det = l1.b * l2.a - l1.a * l2.b;
    if (std::fabs(det) < EPS) {
        return false;
    }
    hout->x = (l2.b * l1.c - l1.b * l2.c) / det;
    hout->y = 0.0f;
    hout->z = (l1.a * l2.c - l2.a * l1.c) / det;
    return true;
}

float groundDistance(const stVector3& ha, const stVector3& hb)
{
    float dx = ha.x - hb.x;
    float dz = ha.z - hb.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

bool clEventAreaBase::chkArea(const clVector3& hp) const
{
    const stVector3* path[5] = {&m_in_p[0], &m_in_p[1], &m_out_p[1], &m_out_p[0], &m_in_p[0]};
    for (int i = 0; i < 4; ++i) {
        const stVector3& a = *path[i];
        const stVector3& b = *path[i + 1];
        // Cross product of edge a->b with a->hp; a NaN result also fails the test, so such a point
        // counts as outside.
        float side = (b.x - a.x) * (hp.z - a.z) - (b.z - a.z) * (hp.x - a.x);
        if (!(side < 0.0f)) {
            return false;
        }
    }
    return true;
}

bool clEventAreaBase::calcWeight(const clVector3& hp, float* ht) const
{
    const stVector3& i1 = m_in_p[0];
    const stVector3& i2 = m_in_p[1];
    const stVector3& o1 = m_out_p[0];
    const stVector3& o2 = m_out_p[1];

    // Worked case in x,z: inner edge (0,0)-(10,0), outer edge (0,10)-(10,10), hp at (5,5). Both
    // side crossings are equally far from hp, so s = 0.5, inner = (5,0), outer = (5,10) and t = 5
    // / (5 + 5) = 0.5.
    sLine l1 = lineThrough(i1, i2);
    if (std::fabs(l1.a) < EPS && std::fabs(l1.b) < EPS) {
        return false;
    }
    float d = std::fabs(l1.a * hp.x + l1.b * hp.z + l1.c) / std::sqrt(l1.a * l1.a + l1.b * l1.b);
    sLine l1d = {l1.a, l1.b, l1.c + d};

    stVector3 left, right;
    if (!crossLines(l1d, lineThrough(i1, o1), &left) || !crossLines(l1d, lineThrough(i2, o2), &right)) {
        return false;
    }
    float pl = groundDistance(hp, left);
    float pr = groundDistance(hp, right);
    float s = pl / (pl + pr);
    stVector3 inner = {i1.x + (i2.x - i1.x) * s, i1.y + (i2.y - i1.y) * s, i1.z + (i2.z - i1.z) * s};

    stVector3 outer;
    if (!crossLines(lineThrough(o1, o2), lineThrough(inner, hp), &outer)) {
        return false;
    }
    float pi = groundDistance(hp, inner);
    float t = pi / (pi + groundDistance(hp, outer));
    if (!std::isfinite(t)) {
        return false;
    }
    *ht = t;
    return true;
}
