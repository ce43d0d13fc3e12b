/*
 * Wall hits of a moving point against a list of wall polygons. Each clPlaneHit stores its
 * polygon's plane, edges and x/z rectangle. The manager owns them in m_list and also indexes them
 * in 256-unit x/z squares through a hash map from square key to list indices. A query turns its
 * segment into a box, gathers the polygons of the squares it covers in list order, and returns the
 * first hit. Boxes that are too large, and a manager marked unindexed, fall back to testing every
 * polygon. clPlaneHitLayerManager is a single instance that owns one manager per layer id.
 */
#include "carcore/planehitmanager.h"

#include <algorithm>
#include <cmath>

namespace {

// Side of one index square in world units, on both x and z.
const float kCell = 256.0f;
// A movement box over more squares than this is tested against every polygon.
const int kMaxCells = 16;

int64_t cellKey(int64_t cx, int64_t cz)
{
    // cx goes in the high 32 bits and cz in the low 32. cz is cast to uint32 first, so a negative
    // cz cannot spread its sign over cx. For example, (1, -1) gives 0x00000001FFFFFFFF.
    return static_cast<int64_t>((static_cast<uint64_t>(cx) << 32) ^ static_cast<uint32_t>(cz));
}

// The squares a box covers; false when it is not finite or very large.
bool cellRange(float x0, float x1, float z0, float z1, int64_t* cx0, int64_t* cx1, int64_t* cz0, int64_t* cz1)
{
    // floor keeps negative coordinates in the right square: x = -10 is in square -1 and x = 300 in
    // square 1.
    float a = std::floor(x0 / kCell), b = std::floor(x1 / kCell);
    float c = std::floor(z0 / kCell), d = std::floor(z1 / kCell);
    // Written as !(...) so that NaN, which fails every comparison, also returns false.
    if (!(a >= -1e6f && b <= 1e6f && c >= -1e6f && d <= 1e6f)) {
        return false;
    }
    *cx0 = static_cast<int64_t>(a);
    *cx1 = static_cast<int64_t>(b);
    *cz0 = static_cast<int64_t>(c);
    *cz1 = static_cast<int64_t>(d);
    return true;
}

}  // namespace

clPlaneHitManager::clLine2::clLine2(const clVector3& hp1, const clVector3& hp2)
{
    m_p[0] = hp1;
    m_p[1] = hp2;
    // m_v is the movement from hp1 to hp2.
    m_v = hp2;
    m_v.sub(&hp1);
}

void clPlaneHitManager::clLine2::makeBox(float* hretbox) const
{
    const clVector3& a = m_p[0];
    const clVector3& b = m_p[1];
    // The box is ordered [min z, max z, min x, max x]; chk relies on this order.
    hretbox[0] = a.z < b.z ? a.z : b.z;
    hretbox[1] = a.z < b.z ? b.z : a.z;
    hretbox[2] = a.x < b.x ? a.x : b.x;
    hretbox[3] = a.x < b.x ? b.x : a.x;
}

clPlaneHitManager::clPlaneHit::clPlaneHit(const stPlane& hplane)
{
    m_plane = hplane;
    CalcPlane(*this, hplane);
    int n = hplane.m_v_member;
    // Polygon rectangle over its m_v_member vertices: m_top is the smallest z and m_bottom the
    // largest.
    m_left = m_right = hplane.m_p[0].x;
    m_top = m_bottom = hplane.m_p[0].z;
    for (int i = 1; i < n; ++i) {
        const stVector3& p = hplane.m_p[i];
        if (p.x < m_left) m_left = p.x;
        if (p.x > m_right) m_right = p.x;
        if (p.z < m_top) m_top = p.z;
        if (p.z > m_bottom) m_bottom = p.z;
    }
}

void clPlaneHitManager::clPlaneHit::CalcPlane(clPlaneHit& hinstance, const stPlane& hplane)
{
    const clVector3* p = clVector3::castClass(hplane.m_p);
    clVector3 e1 = p[1];
    e1.sub(&p[0]);
    clVector3 e2 = p[2];
    e2.sub(&p[0]);
    float l1 = e1.calcLength();
    if (l1 > 0.0f) {
        e1 = clVector3(e1.x / l1, e1.y / l1, e1.z / l1);
    } else {
        e1.zero();
    }
    float l2 = e2.calcLength();
    if (l2 > 0.0f) {
        e2 = clVector3(e2.x / l2, e2.y / l2, e2.z / l2);
    } else {
        e2.zero();
    }
    // The cross product of two unit edges has length sin(angle between them), so the normal is
    // unit length only for a right angle at p[0]. m_normal_d makes n.x = d hold on the plane.
    hinstance.m_normal.cross(&e1, &e2);
    hinstance.m_normal_d = hinstance.m_normal.dot(&p[0]);
    int n = hplane.m_v_member;
    // Edge i runs from vertex i to the next vertex, wrapping at m_v_member; the unused slots are
    // zero.
    for (int i = 0; i < 4; ++i) {
        if (i < n) {
            hinstance.m_edge[i] = p[(i + 1) % n];
            hinstance.m_edge[i].sub(&p[i]);
        } else {
            hinstance.m_edge[i].zero();
        }
    }
}

bool clPlaneHitManager::clPlaneHit::chk(float* hbox, const clLine2& hline, stVector3& hret,
                                         stVector3& hnormal) const
{
    // Rejects when the segment box and the polygon rectangle do not overlap in z or in x.
    if (hbox[0] > m_bottom || hbox[1] < m_top || hbox[3] < m_left || hbox[2] > m_right) {
        return false;
    }
    const clVector3& v = hline.m_v;
    const clVector3& n = m_normal;
    float nv = n.dot(&v);
    // Only movement against the normal can hit. Movement parallel to the plane (nv == 0) is not
    // rejected here.
    if (nv > 0.0f) {
        return false;
    }
    const clVector3* p = clVector3::castClass(m_plane.m_p);
    clVector3 d0 = hline.m_p[0];
    d0.sub(&p[0]);
    clVector3 d1 = hline.m_p[1];
    d1.sub(&p[0]);
    float s0 = d0.dot(&n);
    float s1 = d1.dot(&n);
    // Signed sides of the two ends. It rejects only when both ends lie strictly on one side, so an
    // end lying on the plane still counts.
    if ((s0 > 0.0f && s1 > 0.0f) || (s0 < 0.0f && s1 < 0.0f)) {
        return false;
    }
    // Any edge for which the line passes on its outer side rejects; this needs the polygon wound
    // as CalcPlane saw it.
    for (int i = m_plane.m_v_member - 1; i >= 0; --i) {
        clVector3 c = v.cross(&m_edge[i]);
        clVector3 w = hline.m_p[0];
        w.sub(&p[i]);
        if (c.dot(&w) > 0.0f) {
            return false;
        }
    }
    // With nv == 0, k is 0 and so t is 0, which makes the hit point the segment start.
    float k = nv != 0.0f ? 1.0f / nv : nv;
    // t is the fraction of the movement at which the line meets the plane.
    float t = (m_normal_d - n.dot(&hline.m_p[0])) * k;
    clVector3 tv = v;
    tv *= t;
    clVector3 x = hline.m_p[0];
    x.add(&tv);
    float len = tv.calcLength();
    if (len > 0.0f) {
        // Backs off 2 units from the crossing, back toward the start. For example, start (0,0,0),
        // v = (10,0,0) and t = 0.5 give a crossing at (5,0,0), |tv| = 5 and hret = (3,0,0).
        hret.x = x.x - 2.0f * tv.x / len;
        hret.y = x.y - 2.0f * tv.y / len;
        hret.z = x.z - 2.0f * tv.z / len;
    } else {
        hret = x;
    }
    // The returned normal is the polygon normal reversed, pointing along the movement.
    hnormal.x = -n.x;
    hnormal.y = -n.y;
    hnormal.z = -n.z;
    return true;
}

clPlaneHitManager::clPlaneHitManager(const stPlaneHeader& hhead, int hremain)
{
    // Room for the header's polygons plus hremain more, so that that many later addPlane calls do
    // not reallocate; a negative hremain counts as 0.
    size_t room = static_cast<size_t>(hhead.m_member) + static_cast<size_t>(hremain > 0 ? hremain : 0);
    m_list.reserve(room);
    for (int i = 0; i < hhead.m_member; ++i) {
        addPlane(hhead.m_list[i]);
    }
}

clPlaneHitManager::clPlaneHitManager(int hremain)
{
    m_list.reserve(static_cast<size_t>(hremain > 0 ? hremain : 0));
}

clPlaneHitManager::~clPlaneHitManager()
{
    // The manager owns every clPlaneHit it created.
    for (clPlaneHit* p : m_list) {
        delete p;
    }
}

void clPlaneHitManager::addPlane(const stPlane& hplane)
{
    clPlaneHit* p = new clPlaneHit(hplane);
    // The index equals the position the polygon takes in m_list.
    uint32_t index = static_cast<uint32_t>(m_list.size());
    m_list.push_back(p);
    int64_t cx0, cx1, cz0, cz1;
    // A polygon covering more than 4096 squares is kept in m_list but left out of the squares.
    if (!cellRange(p->m_left, p->m_right, p->m_top, p->m_bottom, &cx0, &cx1, &cz0, &cz1) ||
        (cx1 - cx0 + 1) * (cz1 - cz0 + 1) > 4096) {
        // Out of reach of the squares: from now on every query scans the
        // whole list.
        m_unindexed = true;
        return;
    }
    for (int64_t cz = cz0; cz <= cz1; ++cz) {
        for (int64_t cx = cx0; cx <= cx1; ++cx) {
            m_cells[cellKey(cx, cz)].push_back(index);
        }
    }
}

bool clPlaneHitManager::chkLoop(const clVector3& hp1, const clVector3& hp2, stVector3& hret,
                                stVector3& hnormal) const
{
    clLine2 line(hp1, hp2);
    float box[4];
    line.makeBox(box);
    int64_t cx0, cx1, cz0, cz1;
    // A box covering more than kMaxCells squares is tested against the whole list. For example, x
    // from 0 to 1000 within one z square covers squares 0..3, which is 4 squares, and stays
    // indexed.
    if (m_unindexed || !cellRange(box[2], box[3], box[0], box[1], &cx0, &cx1, &cz0, &cz1) ||
        (cx1 - cx0 + 1) * (cz1 - cz0 + 1) > kMaxCells) {
        return chkAll(box, line, hret, hnormal);
    }
    // A single square is tested straight from its own list, with no copying.
    if (cx0 == cx1 && cz0 == cz1) {
        auto it = m_cells.find(cellKey(cx0, cz0));
        return it != m_cells.end() && chkRange(it->second.data(), it->second.size(), box, line, hret, hnormal);
    }
    // Several squares: their lists merged into list order, without
    // allocating; a crowded neighbourhood falls back to the whole list.
    uint32_t merged[512];
    size_t count = 0;
    for (int64_t cz = cz0; cz <= cz1; ++cz) {
        for (int64_t cx = cx0; cx <= cx1; ++cx) {
            auto it = m_cells.find(cellKey(cx, cz));
            if (it == m_cells.end()) continue;
            // If more than 512 entries would be collected, the whole list is tested instead.
            if (count + it->second.size() > sizeof merged / sizeof merged[0]) {
                return chkAll(box, line, hret, hnormal);
            }
            for (uint32_t i : it->second) merged[count++] = i;
        }
    }
    // A polygon listed in several squares is tested once. Sorting by index keeps list order, so
    // the first hit is the one a full scan would find: any polygon whose rectangle meets the box
    // shares a square with it.
    std::sort(merged, merged + count);
    count = static_cast<size_t>(std::unique(merged, merged + count) - merged);
    return chkRange(merged, count, box, line, hret, hnormal);
}

bool clPlaneHitManager::chkRange(const uint32_t* hindex, size_t hcount, float* hbox, const clLine2& hline,
                                 stVector3& hret, stVector3& hnormal) const
{
    for (size_t k = 0; k < hcount; ++k) {
        const clPlaneHit* p = m_list[hindex[k]];
        // Null entries are skipped.
        if (p != nullptr && p->chk(hbox, hline, hret, hnormal)) {
            return true;
        }
    }
    return false;
}

bool clPlaneHitManager::chkAll(float* hbox, const clLine2& hline, stVector3& hret, stVector3& hnormal) const
{
    for (const clPlaneHit* p : m_list) {
        if (p != nullptr && p->chk(hbox, hline, hret, hnormal)) {
            return true;
        }
    }
    return false;
}

bool clPlaneHitManager::chk(const stVector3& hp1, const stVector3& hp2, stVector3& hret, stVector3& hnormal) const
{
    // Copies both points into clVector3 values for the segment.
    return chkLoop(clVector3(&hp1), clVector3(&hp2), hret, hnormal);
}

clPlaneHitLayerManager* clPlaneHitLayerManager::create()
{
    // Builds the instance on the first call; every later call returns that same one.
    if (sm_instance == nullptr) {
        sm_instance = new clPlaneHitLayerManager();
    }
    return sm_instance;
}

clPlaneHitLayerManager::~clPlaneHitLayerManager()
{
    // Deletes every layer's manager and clears its slot.
    for (auto& m : m_plane_hit_managers) {
        delete m;
        m = nullptr;
    }
}

void clPlaneHitLayerManager::createLayer(emPlaneLayerId hid, const stPlaneHeader& hhead, int hremain)
{
    // Only the first call for an id builds a manager; later calls with the same id are ignored,
    // even with a different header.
    if (m_plane_hit_managers[hid] == nullptr) {
        m_plane_hit_managers[hid] = new clPlaneHitManager(hhead, hremain);
    }
}

void clPlaneHitLayerManager::createLayer(emPlaneLayerId hid, int hremain)
{
    // Builds an empty layer whose polygons are added later with addPlane; the same first-call rule
    // applies.
    if (m_plane_hit_managers[hid] == nullptr) {
        m_plane_hit_managers[hid] = new clPlaneHitManager(hremain);
    }
}
