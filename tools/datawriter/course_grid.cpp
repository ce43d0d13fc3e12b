/*
 * Turns a ground triangle mesh into the stage collision grid tables. Each triangle becomes a plane
 * entry whose winding is turned upward, with unit edge directions and a unit normal, and every
 * edge that only one triangle uses becomes a wall edge. The header is sized from the mesh's x/z
 * bounds, and each triangle is listed in every cell its bounding rectangle overlaps.
 * buildGroundGrid packs all cell lists into the GroundGrid's own vectors, points the cell entries
 * into them and ends them with a zero entry. checkGroundGrid rebuilds the same planes and lists
 * and compares them byte for byte.
 */
#include "datawriter/course_grid.h"

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <tuple>

namespace coursegrid {

namespace {

stVector3 sub(const stVector3& a, const stVector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// A zero or NaN length fails the test and gives the zero vector, so degenerate edges and normals
// never divide by zero.
stVector3 unit(const stVector3& v)
{
    float len = std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
    if (!(len > 0.0f)) {
        return {0.0f, 0.0f, 0.0f};
    }
    return {v.x / len, v.y / len, v.z / len};
}

// Vertices within 1/1024 unit are one vertex when edges are matched.
typedef std::tuple<long long, long long, long long> VKey;

// Each coordinate is scaled by 1024 and rounded to the nearest integer, so x = 10.0004 (10240.41)
// and x = 10.0 both key to 10240.
VKey keyOf(const stVector3& v)
{
    return VKey(std::llround(static_cast<double>(v.x) * 1024.0), std::llround(static_cast<double>(v.y) * 1024.0),
                std::llround(static_cast<double>(v.z) * 1024.0));
}

typedef std::pair<VKey, VKey> EKey;

// The two vertex keys are ordered so that an edge has one key in either direction. Two
// neighbouring triangles walk their shared edge in opposite directions and still match.
EKey edgeKey(const stVector3& a, const stVector3& b)
{
    VKey ka = keyOf(a);
    VKey kb = keyOf(b);
    return ka < kb ? EKey(ka, kb) : EKey(kb, ka);
}

struct Bounds {
    float left, top, right, bottom;
};

// The mesh must not be empty, since the start value is read from mesh[0]. Here top is the smallest
// z and bottom the largest.
Bounds meshBounds(const std::vector<Triangle>& mesh)
{
    Bounds b = {mesh[0].v[0].x, mesh[0].v[0].z, mesh[0].v[0].x, mesh[0].v[0].z};
    for (const Triangle& t : mesh) {
        for (const stVector3& v : t.v) {
            b.left = std::fmin(b.left, v.x);
            b.right = std::fmax(b.right, v.x);
            b.top = std::fmin(b.top, v.z);
            b.bottom = std::fmax(b.bottom, v.z);
        }
    }
    return b;
}

// Wall bits of every triangle in mesh order.
std::vector<tdWallAttribute> wallBits(const std::vector<stGroundCollPlane>& planes)
{
    std::map<EKey, int> uses;
    for (const stGroundCollPlane& p : planes) {
        for (int i = 0; i < 3; ++i) {
            ++uses[edgeKey(p.v[i], p.v[(i + 1) % 3])];
        }
    }
    std::vector<tdWallAttribute> bits;
    for (const stGroundCollPlane& p : planes) {
        tdWallAttribute w = 0;
        for (int i = 0; i < 3; ++i) {
            if (uses[edgeKey(p.v[i], p.v[(i + 1) % 3])] == 1) {
                w |= 1u << i;
            }
        }
        bits.push_back(w);
    }
    return bits;
}

// Adding ofs (minus the left or top bound) puts the mesh's edge at 0, and both ends are floored
// into inclusive cell indices. For example, lo 140 and hi 160 with cell 150 give cells 0 to 1, and
// a rectangle ending exactly on 150 also lands in cell 1.
void cellRange(float lo, float hi, float ofs, float cell, int* a, int* b)
{
    *a = static_cast<int>(std::floor((lo + ofs) / cell));
    *b = static_cast<int>(std::floor((hi + ofs) / cell));
}

// The wall line is kept in x-z only. rect_point is the segment's bounding box, and line_point
// keeps the edge's direction from v[i] to v[i+1].
stGroundCollWallLine wallLine(const stGroundCollPlane& p, int i)
{
    const stVector3& a = p.v[i];
    const stVector3& b = p.v[(i + 1) % 3];
    stGroundCollWallLine w;
    w.rect_point[0] = {std::fmin(a.x, b.x), std::fmin(a.z, b.z)};
    w.rect_point[1] = {std::fmax(a.x, b.x), std::fmax(a.z, b.z)};
    w.line_point[0] = {a.x, a.z};
    w.line_point[1] = {b.x, b.z};
    return w;
}

// The cells each triangle is listed in, as lists of mesh indices per cell.
std::vector<std::vector<int>> cellLists(const std::vector<stGroundCollPlane>& planes, const stGroundCollHeader& h)
{
    // Cells are stored row by row, and cell (x, z) has index x + z * split_x.
    std::vector<std::vector<int>> cells(static_cast<size_t>(h.split_x) * static_cast<size_t>(h.split_z));
    for (size_t t = 0; t < planes.size(); ++t) {
        const stGroundCollPlane& p = planes[t];
        int x0, x1, z0, z1;
        cellRange(p.rect[0].x, p.rect[1].x, h.ofs_x, h.split_sx, &x0, &x1);
        cellRange(p.rect[0].z, p.rect[1].z, h.ofs_z, h.split_sz, &z0, &z1);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                // Cells outside the header's grid are skipped, which matters when checkGroundGrid
                // passes a header that differs from the mesh's own.
                if (x >= 0 && z >= 0 && x < h.split_x && z < h.split_z) {
                    cells[static_cast<size_t>(x + z * h.split_x)].push_back(static_cast<int>(t));
                }
            }
        }
    }
    return cells;
}

// This is bytewise equality, so an entry must match what makePlane and wallBits produce bit for
// bit, not just in value.
bool samePlane(const stGroundCollPlane& a, const stGroundCollPlane& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameLine(const stGroundCollWallLine& a, const stGroundCollWallLine& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each split count is floor(extent / cell) + 1, so the far bound still has a cell. For example, an
// extent of 300 with cell 150 gives 3 cells, because x = 300 maps to index 2.
stGroundCollHeader headerFor(const std::vector<Triangle>& mesh, float cell)
{
    Bounds b = meshBounds(mesh);
    stGroundCollHeader h{};
    h.split_sx = cell;
    h.split_sz = cell;
    h.left = b.left;
    h.top = b.top;
    h.right = b.right;
    h.bottom = b.bottom;
    h.ofs_x = -b.left;
    h.ofs_z = -b.top;
    h.split_x = static_cast<int32_t>(std::floor((b.right - b.left) / cell)) + 1;
    h.split_z = static_cast<int32_t>(std::floor((b.bottom - b.top) / cell)) + 1;
    return h;
}

// Wall bits can only be set once every plane exists, because edge use is counted across the whole
// mesh.
std::vector<stGroundCollPlane> meshPlanes(const std::vector<Triangle>& mesh)
{
    std::vector<stGroundCollPlane> planes;
    planes.reserve(mesh.size());
    for (const Triangle& t : mesh) {
        planes.push_back(makePlane(t));
    }
    std::vector<tdWallAttribute> bits = wallBits(planes);
    for (size_t i = 0; i < planes.size(); ++i) {
        planes[i].wall = bits[i];
    }
    return planes;
}

}  // namespace

// A clockwise x-z winding (a negative cross product) swaps v[1] and v[2]. The normal's y component
// equals that same expression, so after the swap it is never negative and the plane faces up. d is
// chosen so that a x + b y + c z + d = 0 at v[0].
stGroundCollPlane makePlane(const Triangle& t)
{
    stGroundCollPlane p{};
    p.v[0] = t.v[0];
    p.v[1] = t.v[1];
    p.v[2] = t.v[2];
    stVector3 e1 = sub(p.v[1], p.v[0]);
    stVector3 e2 = sub(p.v[2], p.v[0]);
    if (e1.z * e2.x - e1.x * e2.z < 0.0f) {
        std::swap(p.v[1], p.v[2]);
        e1 = sub(p.v[1], p.v[0]);
        e2 = sub(p.v[2], p.v[0]);
    }
    p.rect[0] = {p.v[0].x, p.v[0].z};
    p.rect[1] = p.rect[0];
    for (int i = 0; i < 3; ++i) {
        p.rect[0].x = std::fmin(p.rect[0].x, p.v[i].x);
        p.rect[0].z = std::fmin(p.rect[0].z, p.v[i].z);
        p.rect[1].x = std::fmax(p.rect[1].x, p.v[i].x);
        p.rect[1].z = std::fmax(p.rect[1].z, p.v[i].z);
        p.h[i] = unit(sub(p.v[(i + 1) % 3], p.v[i]));
    }
    stVector3 n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    n = unit(n);
    p.a = n.x;
    p.b = n.y;
    p.c = n.z;
    p.d = -(p.a * p.v[0].x + p.b * p.v[0].y + p.c * p.v[0].z);
    p.ground_atrb = t.attr;
    return p;
}

std::unique_ptr<GroundGrid> buildGroundGrid(const std::vector<Triangle>& mesh, float cell)
{
    // An empty mesh gives a null grid.
    auto g = std::make_unique<GroundGrid>();
    if (mesh.empty()) {
        return nullptr;
    }
    g->m_header = headerFor(mesh, cell);
    std::vector<stGroundCollPlane> planes = meshPlanes(mesh);
    std::vector<std::vector<int>> lists = cellLists(planes, g->m_header);

    // Fill the storage first, then point into it.
    std::vector<std::pair<size_t, size_t>> at;
    // at records, for each cell, its start offsets in m_planes and m_lines. Pointers are taken
    // only in the next loop, because push_back may reallocate and move earlier elements.
    for (const std::vector<int>& l : lists) {
        at.emplace_back(g->m_planes.size(), g->m_lines.size());
        for (int t : l) {
            g->m_planes.push_back(planes[static_cast<size_t>(t)]);
        }
        for (int t : l) {
            for (int i = 0; i < 3; ++i) {
                // Wall lines go in triangle by triangle and edge 0 to 2 within each.
                // checkGroundGrid expects this order.
                if (planes[static_cast<size_t>(t)].wall & (1u << i)) {
                    g->m_lines.push_back(wallLine(planes[static_cast<size_t>(t)], i));
                }
            }
        }
    }
    for (size_t c = 0; c < lists.size(); ++c) {
        // A cell's line count is the next cell's start offset minus its own; the last cell runs to
        // the end of m_lines.
        size_t lineEnd = c + 1 < lists.size() ? at[c + 1].second : g->m_lines.size();
        stGroundColl e;
        e.member = static_cast<int32_t>(lists[c].size());
        // Empty cells point at the dummy entries, never null, because checkGroundGrid rejects a
        // null list even when member is 0.
        e.list = e.member > 0 ? &g->m_planes[at[c].first] : &g->m_dummy;
        e.wallline_member = static_cast<int32_t>(lineEnd - at[c].second);
        e.wallline_list = e.wallline_member > 0 ? &g->m_lines[at[c].second] : &g->m_wl_dummy;
        g->m_cells.push_back(e);
    }
    // The terminating entry follows the split_x * split_z cells and is all zero.
    g->m_cells.push_back(stGroundColl{nullptr, 0, nullptr, 0});
    // The header points into m_cells, which is why GroundGrid cannot be copied.
    g->m_header.list = g->m_cells.data();
    return g;
}

std::string checkGroundGrid(const stGroundCollHeader& g, const std::vector<Triangle>& mesh)
{
    std::ostringstream err;
    if (mesh.empty()) {
        return "empty mesh";
    }
    // The expected header is built with the grid's own cell size, and the cell size must equal
    // kCellSize exactly. Bounds and offsets are compared as exact floats, and the first failing
    // group ends the check.
    stGroundCollHeader want = headerFor(mesh, g.split_sx);
    if (g.split_sx != kCellSize || g.split_sz != kCellSize) {
        err << "cell size " << g.split_sx << " x " << g.split_sz << ", not 150";
    } else if (g.split_x != want.split_x || g.split_z != want.split_z || g.left != want.left ||
               g.top != want.top || g.right != want.right || g.bottom != want.bottom || g.ofs_x != -g.left ||
               g.ofs_z != -g.top) {
        err << "header does not match the mesh bounds";
    }
    if (!err.str().empty()) {
        return err.str();
    }
    std::vector<stGroundCollPlane> planes = meshPlanes(mesh);
    for (size_t t = 0; t < planes.size(); ++t) {
        const stGroundCollPlane& p = planes[t];
        stVector3 e1 = sub(p.v[1], p.v[0]);
        stVector3 e2 = sub(p.v[2], p.v[0]);
        if (e1.z * e2.x - e1.x * e2.z < 0.0f || p.b < 0.0f) {
            err << "triangle " << t << " is wound downward";
            return err.str();
        }
    }
    // Lists come from g's header. g.list must hold split_x * split_z cells plus the terminating
    // entry, because all of them are read.
    std::vector<std::vector<int>> lists = cellLists(planes, g);
    for (size_t c = 0; c < lists.size(); ++c) {
        const stGroundColl& e = g.list[c];
        const std::vector<int>& l = lists[c];
        if (e.list == nullptr || e.wallline_list == nullptr) {
            err << "cell " << c << " has a null list";
            return err.str();
        }
        if (e.member != static_cast<int32_t>(l.size())) {
            err << "cell " << c << " lists " << e.member << " triangles, the mesh overlaps it with " << l.size();
            return err.str();
        }
        // line walks the cell's wall lines in build order and must end exactly on wallline_member,
        // so lines that are extra or missing both fail.
        int line = 0;
        for (size_t k = 0; k < l.size(); ++k) {
            const stGroundCollPlane& p = planes[static_cast<size_t>(l[k])];
            if (!samePlane(e.list[k], p)) {
                err << "cell " << c << " entry " << k << " is not mesh triangle " << l[k];
                return err.str();
            }
            for (int i = 0; i < 3; ++i) {
                if ((p.wall & (1u << i)) == 0) {
                    continue;
                }
                if (line >= e.wallline_member || !sameLine(e.wallline_list[line], wallLine(p, i))) {
                    err << "cell " << c << " wall line " << line << " is not edge " << i << " of triangle " << l[k];
                    return err.str();
                }
                ++line;
            }
        }
        if (line != e.wallline_member) {
            err << "cell " << c << " has " << e.wallline_member << " wall lines, its triangles have " << line;
            return err.str();
        }
    }
    const stGroundColl& end = g.list[lists.size()];
    if (end.list != nullptr || end.member != 0 || end.wallline_list != nullptr || end.wallline_member != 0) {
        return "the terminating entry is not zero";
    }
    return std::string();
}

// A point is inside, or on an edge, when the three edge cross products do not take both signs, so
// either winding works. The first triangle in mesh order wins, including on shared edges.
int triangleUnder(const std::vector<Triangle>& mesh, float x, float z)
{
    for (size_t t = 0; t < mesh.size(); ++t) {
        const stVector3* v = mesh[t].v;
        float d0 = (v[1].x - v[0].x) * (z - v[0].z) - (v[1].z - v[0].z) * (x - v[0].x);
        float d1 = (v[2].x - v[1].x) * (z - v[1].z) - (v[2].z - v[1].z) * (x - v[1].x);
        float d2 = (v[0].x - v[2].x) * (z - v[2].z) - (v[0].z - v[2].z) * (x - v[2].x);
        bool neg = d0 < 0 || d1 < 0 || d2 < 0;
        bool pos = d0 > 0 || d1 > 0 || d2 > 0;
        if (!(neg && pos)) {
            return static_cast<int>(t);
        }
    }
    return -1;
}

}  // namespace coursegrid
