/*
 * Answers ground and wall queries against a grid of triangles. A point maps to a cell, the cell's
 * triangles are tested for cover in x-z, and the covering plane's equation gives height, normal
 * and attribute. setGround stores the headers shared by every query, and only the first is read
 * here. A clGroundColl keeps two results in res, swapped by flick, so setPosition turns the last
 * position into the start of a move. chkWall then looks for a wall crossed on that move and stop
 * backs the point off it, and chk2Point chains these after trying the plane-hit layer.
 */
#include "carcore/grdcoll.h"

#include <cmath>

#include "carcore/planehitmanager.h"

const stGroundCollPlane cgrd_dummy = {};
const stGroundCollWallLine cgrd_wl_dummy = {};

// Both are null until setGround; queries then return false.
const stGroundCollHeader* clGroundColl::headlist[2] = {nullptr, nullptr};

namespace {

// The height left in *hret when selectLayer finds no surface.
const float kNoGround = -100000.0f;

// The cell of (x, z). Non-finite or far-off coordinates are outside: the
// float is range-checked before it is truncated.
const stGroundColl* cellOf(const stGroundCollHeader* g, float x, float z)
{
    // Cell coordinates: for example, ofs_x 500 with cell size 100 maps x = -450 to fx = 0.5, which
    // is column 0.
    float fx = (x + g->ofs_x) / g->split_sx;
    float fz = (z + g->ofs_z) / g->split_sz;
    // The negated range test rejects NaN, and checking before the cast keeps the cast defined for
    // huge values.
    if (!(fx > -1.0f && fx < static_cast<float>(g->split_x) && fz > -1.0f &&
          fz < static_cast<float>(g->split_z))) {
        return nullptr;
    }
    int cx = static_cast<int>(fx);
    int cz = static_cast<int>(fz);
    if (cx < 0 || cz < 0 || cx >= g->split_x || cz >= g->split_z) {
        return nullptr;
    }
    // Cells are stored row by row, split_x to a row.
    return &g->list[cx + cz * g->split_x];
}

// An edge's side test measured from its end that comes first in x, then z.
// Two triangles sharing the edge run it in opposite directions, so they
// compute the same value with opposite signs: a point on the edge is covered
// by at least one of them, whatever the rounding.
inline const stVector3& edgeOrigin(const stGroundCollPlane& p, int i)
{
    const stVector3& s = p.v[i];
    const stVector3& e = p.v[i == 2 ? 0 : i + 1];
    // For example, edge (5,0)->(2,3) is measured from (2,3), the same origin its neighbour uses
    // when running (2,3)->(5,0).
    return (e.x < s.x || (e.x == s.x && e.z < s.z)) ? e : s;
}

// A wall edge has no neighbour to take a point on it that rounding puts a
// hair outside: there, outside starts a few float steps of (x, z) away.
inline bool beyondWallEdge(float side, float x, float z)
{
    // 0x1p-21f is 2^-21, so the tolerance grows with the coordinates: at x = z = 1000 it is about
    // 0.00095.
    return side > (std::fabs(x) + std::fabs(z)) * 0x1p-21f;
}

inline bool covers(const stGroundCollPlane& p, float x, float z)
{
    // A cheap bounding-rectangle reject comes first; it is also written so that NaN fails.
    if (!(x >= p.rect[0].x && x <= p.rect[1].x && z >= p.rect[0].z && z <= p.rect[1].z)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        const stVector3& o = edgeOrigin(p, i);
        // A positive side value puts the point outside edge i.
        float side = (o.x - x) * p.h[i].z + (z - o.z) * p.h[i].x;
        // An ordinary edge rejects any positive side, since the neighbour covers it. An edge
        // flagged in bit i of wall rejects only beyond the tolerance.
        if (side > 0.0f && (!(p.wall & (1u << i)) || beyondWallEdge(side, x, z))) {
            return false;
        }
    }
    return true;
}

inline float planeK(const stGroundCollPlane& p)
{
    // A vertical plane (b = 0) gives 0, so surfaceHeight returns y unchanged instead of dividing
    // by zero.
    return p.b != 0.0f ? 1.0f / p.b : p.b;
}

inline float surfaceHeight(const stGroundCollPlane& p, float x, float y, float z)
{
    // Solves a x + b y + c z + d = 0 for y. When b is not 0, the input y cancels out and only x
    // and z matter.
    return y - (p.a * x + p.b * y + p.c * z + p.d) * planeK(p);
}

const stGroundCollPlane* firstCovering(const stGroundColl* cell, float x, float z)
{
    // The first covering triangle in list order wins, so the cell's order decides where triangles
    // overlap.
    for (int i = 0; i < cell->member; ++i) {
        if (covers(cell->list[i], x, z)) {
            return &cell->list[i];
        }
    }
    return nullptr;
}

// The layer choice of chkPointHeightDifference from step 2 on.
bool selectLayer(const stGroundCollHeader* g, const stVector3* htns, float hofsy, float* hret, stVector3* hnormal,
                 tdGroundAttribute* hattr)
{
    *hret = kNoGround;
    // Outside the grid, *hret stays at kNoGround and the normal and attribute are untouched.
    const stGroundColl* cell = cellOf(g, htns->x, htns->z);
    if (cell == nullptr) {
        return false;
    }
    float x = htns->x;
    float z = htns->z;
    float Y = htns->y + hofsy;
    float best = kNoGround;
    bool found = false;
    tdGroundAttribute bestAttr = 0;
    float nearDist = 1e12f;
    bool nearFound = false;
    float nearH = 0.0f;
    const stGroundCollPlane* nearPlane = nullptr;
    for (int i = 0; i < cell->member; ++i) {
        const stGroundCollPlane& p = cell->list[i];
        if (!covers(p, x, z)) {
            continue;
        }
        // C is the vertical offset from the raised point Y down to the plane, and h is the plane's
        // height under (x, z).
        float C = (p.a * x + p.b * Y + p.c * z + p.d) * planeK(p);
        float h = Y - C;
        // Keeps the highest plane that Y lies on the normal side of; on a tie, the later plane
        // wins.
        if ((Y - p.v[0].y) * p.b + (x - p.v[0].x) * p.a + (z - p.v[0].z) * p.c >= 0.0f && h >= best) {
            best = h;
            bestAttr = p.ground_atrb;
            if (hnormal != nullptr) {
                hnormal->x = p.a;
                hnormal->y = p.b;
                hnormal->z = p.c;
            }
            found = true;
        } else if (!found) {
            float ac = std::fabs(C);
            if (ac <= nearDist) {
                nearH = h;
                nearPlane = &p;
                nearDist = ac;
                nearFound = true;
            }
        }
    }
    if (found) {
        *hret = best;
        if (hattr != nullptr) *hattr = bestAttr;
        return true;
    }
    // For example, with Y = 5 and only planes at heights 7 and 12 above it, the plane at 7 is
    // returned.
    if (nearFound) {
        *hret = nearH;
        if (hnormal != nullptr) {
            hnormal->x = nearPlane->a;
            hnormal->y = nearPlane->b;
            hnormal->z = nearPlane->c;
        }
        if (hattr != nullptr) *hattr = nearPlane->ground_atrb;
        return true;
    }
    // With no covering plane, the attribute is 0, *hret stays at kNoGround and the normal is
    // untouched.
    if (hattr != nullptr) *hattr = 0;
    return false;
}

// Height of the lowest surface under (x, z), as the wall hit reports it.
void lowestSurfaceHeight(stVector3* hret)
{
    // Starting at kNoGround, no plane lies beneath the point, so the nearest-plane fallback picks
    // the lowest surface. Callers must have checked that headlist[0] is non-null.
    stVector3 q = {hret->x, kNoGround, hret->z};
    float h;
    selectLayer(clGroundColl::headlist[0], &q, 0.0f, &h, nullptr, nullptr);
    hret->y = h;
}

// Crossing of movement A->B with wall P->Q; writes the crossing point.
bool lineCross(float ax, float az, float bx, float bz, float px, float pz, float qx, float qz, float* rx, float* rz)
{
    // A zero-length move or wall cannot cross anything.
    if ((ax == bx && az == bz) || (px == qx && pz == qz)) {
        return false;
    }
    // del is the cross product of the two directions. Near-parallel lines, below float epsilon,
    // are treated as not crossing.
    float del = (bx - ax) * (qz - pz) - (bz - az) * (qx - px);
    if (std::fabs(del) < 1.1920929e-7f) {
        return false;
    }
    // t and u are the two segment parameters scaled by del. Comparing them with 0 and del on del's
    // sign avoids a division, and endpoints count as crossings.
    float t = (az - pz) * (qx - px) + (qz - pz) * (px - ax);
    float u = (bx - ax) * (az - pz) + (bz - az) * (px - ax);
    if (del > 0.0f) {
        if (!(t >= 0.0f && t <= del && u >= 0.0f && u <= del)) return false;
    } else {
        if (!(t <= 0.0f && t >= del && u <= 0.0f && u >= del)) return false;
    }
    // s is the fraction of the way from A to B.
    float s = t / del;
    *rx = ax + (bx - ax) * s;
    *rz = az + (bz - az) * s;
    return true;
}

}  // namespace

// Only the pointers are stored, so the headers must outlive every query.
void clGroundColl::setGround(const stGroundCollHeader* hhead0, const stGroundCollHeader* hhead1)
{
    headlist[0] = hhead0;
    headlist[1] = hhead1;
}

// Uses the first covering plane, not the one nearest in height; selectLayer does the layer choice.
bool clGroundColl::chkPoint(const stVector3* htns, float* hret, stVector3* hnormal, tdGroundAttribute* hattr)
{
    const stGroundCollHeader* g = headlist[0];
    if (g == nullptr) {
        return false;
    }
    const stGroundColl* cell = cellOf(g, htns->x, htns->z);
    if (cell == nullptr) {
        return false;
    }
    const stGroundCollPlane* p = firstCovering(cell, htns->x, htns->z);
    if (p == nullptr) {
        return false;
    }
    *hret = surfaceHeight(*p, htns->x, htns->y, htns->z);
    if (hnormal != nullptr) {
        hnormal->x = p->a;
        hnormal->y = p->b;
        hnormal->z = p->c;
    }
    if (hattr != nullptr) {
        *hattr = p->ground_atrb;
    }
    return true;
}

bool clGroundColl::chkPointHeightDifference(const stVector3* htns, float hofsy, float* hret, stVector3* hnormal,
                                            tdGroundAttribute* hattr)
{
    if (headlist[0] == nullptr) {
        return false;
    }
    return selectLayer(headlist[0], htns, hofsy, hret, hnormal, hattr);
}

bool clGroundColl::chk2Point(const stVector3* hsrc, const stVector3* hdes, stVector3* hret, stVector3* hnormal)
{
    // The plane-hit layer is tried first, with both ends raised by 1. On a hit, hret's height is
    // replaced by the lowest surface below when a grid is set.
    if (clPlaneHitLayerManager::isLive() && clPlaneHitLayerManager::getInstance().hasLayer(PLANE_LAYER_ID_GROUND)) {
        clVector3 a(hsrc->x, hsrc->y + 1.0f, hsrc->z);
        clVector3 b(hdes->x, hdes->y + 1.0f, hdes->z);
        if (clPlaneHitLayerManager::getInstance().getLayer(PLANE_LAYER_ID_GROUND).chkLoop(a, b, *hret, *hnormal)) {
            if (headlist[0] == nullptr) {
                return true;
            }
            lowestSurfaceHeight(hret);
            return true;
        }
    }
    if (headlist[0] == nullptr) {
        return false;
    }
    // After setPosition, flick is 1, so res[0] holds the source and res[1] the destination.
    clGroundColl gc(hsrc->x, hsrc->y, hsrc->z);
    gc.setPosition(hdes->x, hdes->y, hdes->z);
    // A destination that lands on covered ground reports no hit; walls are searched only when the
    // move ends off the ground.
    if (gc.res[1].flag) {
        return false;
    }
    if (!gc.chkWall()) {
        return false;
    }
    if (!gc.stop()) {
        return false;
    }
    // The height is filled in afterwards by lowestSurfaceHeight.
    hret->x = gc.wall_hit_pos.x;
    hret->z = gc.wall_hit_pos.z;
    *hnormal = gc.hit_normal;
    lowestSurfaceHeight(hret);
    return true;
}

int clGroundColl::createWall()
{
    const stGroundCollHeader* g = headlist[0];
    if (g == nullptr || !clPlaneHitLayerManager::isLive() ||
        !clPlaneHitLayerManager::getInstance().hasLayer(PLANE_LAYER_ID_GROUND)) {
        return 0;
    }
    clPlaneHitManager& layer = clPlaneHitLayerManager::getInstance().getLayer(PLANE_LAYER_ID_GROUND);
    int added = 0;
    // The walk stops at the first cell whose list is null, so the cell array must end with such a
    // cell. Each wall-attributed triangle becomes a three-point plane, and the count is returned.
    for (const stGroundColl* cell = g->list; cell->list != nullptr; ++cell) {
        for (int i = 0; i < cell->member; ++i) {
            const stGroundCollPlane& p = cell->list[i];
            if ((p.ground_atrb & GROUND_ATTRIBUTE_WALL) == 0) {
                continue;
            }
            stPlane w = {};
            for (int k = 0; k < 3; ++k) w.m_p[k] = p.v[k];
            w.m_v_member = 3;
            layer.addPlane(w);
            ++added;
        }
    }
    return added;
}

clGroundColl::clGroundColl(float hx, float hy, float hz)
    : res{}, hit_normal{0.0f, 0.0f, 0.0f}, wall_hit_pos{0.0f, 0.0f, 0.0f}, flick(0), reflect_power(0.0f),
      return_vector{0.0f, 0.0f, 0.0f}
{
    chkGround_(hx, hy, hz);
}

void clGroundColl::setPosition(float hx, float hy, float hz)
{
    // The previous result stays in the other slot as the start of the move.
    flick ^= 1;
    chkGround_(hx, hy, hz);
}

void clGroundColl::chkGround_(float tx, float ty, float tz)
{
    // The slot is reset first, so a failed lookup leaves flag false and both pointers null, with
    // pos at the raw input.
    _st_result_& r = res[flick];
    r.pos = {tx, ty, tz};
    r.block = nullptr;
    r.hit_grd = nullptr;
    r.flag = false;
    const stGroundCollHeader* g = headlist[0];
    if (g == nullptr) {
        return;
    }
    r.block = cellOf(g, tx, tz);
    if (r.block == nullptr) {
        return;
    }
    r.hit_grd = firstCovering(r.block, tx, tz);
    if (r.hit_grd != nullptr) {
        r.pos.y = surfaceHeight(*r.hit_grd, tx, ty, tz);
        r.flag = true;
    }
}

void clGroundColl::setWallHit(float hx, float hz, float px, float pz, float qx, float qz)
{
    wall_hit_pos.x = hx;
    wall_hit_pos.z = hz;
    // A normal at right angles to the wall in x-z: for P (0,0) and Q (10,0), n = (0,0,10),
    // normalized to (0,0,1).
    clVector3 n(pz - qz, 0.0f, qx - px);
    n.normalize();
    hit_normal = n;
}

bool clGroundColl::chkPlaneWall_(const stGroundCollPlane* hplane, const stLine* hline)
{
    if (hplane == nullptr) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        // Only edges whose bit is set in wall are tested; edge i runs from v[i] to v[i + 1].
        if ((hplane->wall & (1u << i)) == 0) {
            continue;
        }
        const stVector3& P = hplane->v[i];
        const stVector3& Q = hplane->v[(i + 1) % 3];
        float cx, cz;
        // stLine holds z in its y member.
        if (lineCross(hline->p[0].x, hline->p[0].y, hline->p[1].x, hline->p[1].y, P.x, P.z, Q.x, Q.z, &cx, &cz)) {
            setWallHit(cx, cz, P.x, P.z, Q.x, Q.z);
            return true;
        }
    }
    return false;
}

bool clGroundColl::chkBlockWall_(const stGroundColl* hblock, const stLine* hline)
{
    if (hblock == nullptr) {
        return false;
    }
    // Wall lines whose bounding rectangle misses the move's bounding box are skipped before the
    // exact test.
    float minx = hline->p[0].x < hline->p[1].x ? hline->p[0].x : hline->p[1].x;
    float maxx = hline->p[0].x < hline->p[1].x ? hline->p[1].x : hline->p[0].x;
    float minz = hline->p[0].y < hline->p[1].y ? hline->p[0].y : hline->p[1].y;
    float maxz = hline->p[0].y < hline->p[1].y ? hline->p[1].y : hline->p[0].y;
    for (int i = 0; i < hblock->wallline_member; ++i) {
        const stGroundCollWallLine& w = hblock->wallline_list[i];
        if (minz > w.rect_point[1].z || maxz < w.rect_point[0].z || minx > w.rect_point[1].x ||
            maxx < w.rect_point[0].x) {
            continue;
        }
        float cx, cz;
        if (lineCross(hline->p[0].x, hline->p[0].y, hline->p[1].x, hline->p[1].y, w.line_point[0].x,
                      w.line_point[0].z, w.line_point[1].x, w.line_point[1].z, &cx, &cz)) {
            setWallHit(cx, cz, w.line_point[0].x, w.line_point[0].z, w.line_point[1].x, w.line_point[1].z);
            return true;
        }
    }
    return false;
}

bool clGroundColl::chkWall()
{
    const _st_result_& src = res[flick ^ 1];
    const _st_result_& des = res[flick];
    stLine line;
    line.p[0].x = src.pos.x;
    line.p[0].y = src.pos.z;
    line.p[1].x = des.pos.x;
    line.p[1].y = des.pos.z;
    // The source's triangle and cell are tested before the destination's. The first hit sets
    // wall_hit_pos and hit_normal, and the rest are not tested.
    return chkPlaneWall_(src.hit_grd, &line) || chkBlockWall_(src.block, &line) ||
           chkPlaneWall_(des.hit_grd, &line) || chkBlockWall_(des.block, &line);
}

bool clGroundColl::stop()
{
    // These are copies because chkGround_ overwrites res[flick] below.
    const _st_result_ src = res[flick ^ 1];
    const _st_result_ des = res[flick];
    float dx = src.pos.x - des.pos.x;
    float dz = src.pos.z - des.pos.z;
    float d2 = dx * dx + dz * dz;
    // A zero-length or NaN move cannot be backed off.
    if (!(d2 > 0.0f)) {
        return false;
    }
    float dl = std::sqrt(d2);
    // Pushes the hit point 2 units back toward the source. For a source at (0,0) and destination
    // (10,0), a hit at x = 5 moves to x = 3.
    wall_hit_pos.x += 2.0f * dx / dl;
    wall_hit_pos.z += 2.0f * dz / dl;
    return_vector = {wall_hit_pos.x - des.pos.x, 0.0f, wall_hit_pos.z - des.pos.z};
    // Replaces the destination slot with the backed-off point, keeping the destination's height as
    // the input y.
    chkGround_(wall_hit_pos.x, des.pos.y, wall_hit_pos.z);
    if (res[flick].flag) {
        return true;
    }
    // If the backed-off point has no ground, the move is undone to the source, and the result
    // reports whether the source had ground.
    return_vector = {0.0f, 0.0f, 0.0f};
    chkGround_(src.pos.x, src.pos.y, src.pos.z);
    return res[flick].flag;
}
