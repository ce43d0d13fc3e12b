#include "emit.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <map>
#include <sstream>

namespace {

// Exact float literals.
std::string F(float v)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%af", static_cast<double>(v));
    return buf;
}

std::string V(const stVector3& v)
{
    return "{" + F(v.x) + "," + F(v.y) + "," + F(v.z) + "}";
}

std::string P(const stGroundCollPoint& p)
{
    return "{" + F(p.x) + "," + F(p.z) + "}";
}

std::string hexU(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%xu", v);
    return buf;
}

void emitPlanes(std::ostringstream& o, const char* name, const std::vector<stPlane>& walls)
{
    o << "const stPlane " << name << "[] = {\n";
    for (const stPlane& p : walls) {
        o << "{{" << V(p.m_p[0]) << "," << V(p.m_p[1]) << "," << V(p.m_p[2]) << "," << V(p.m_p[3]) << "},"
          << p.m_v_member << "},\n";
    }
    o << "{{{0,0,0},{0,0,0},{0,0,0},{0,0,0}},3},\n};\n";
}

void emitHeader(std::ostringstream& o, const std::string& name, const stGroundCollHeader& h, int sx, int sz,
                const char* cells)
{
    o << "extern const stGroundCollHeader " << name << " = {" << sx << "," << sz << "," << F(h.split_sx) << ","
      << F(h.split_sz) << "," << F(h.left) << "," << F(h.top) << "," << F(h.right) << "," << F(h.bottom) << ","
      << F(h.ofs_x) << "," << F(h.ofs_z) << "," << cells << "};\n";
}

std::string VF(const stVector3& v)
{
    return "{" + F(v.x) + "," + F(v.y) + "," + F(v.z) + ",0.0f}";
}

// The y of cross(a - h, b - h), the sign the inside tests read.
float crossY(const stVector3& a, const stVector3& b, const stVector3& h)
{
    return (a.z - h.z) * (b.x - h.x) - (a.x - h.x) * (b.z - h.z);
}

// Quads wound so that their own middle passes the inside test.
void emitWaterPlanes(std::ostringstream& o, const std::string& name, std::vector<course::WaterQuad> quads)
{
    o << "extern const stWaterPlane " << name << "_LIST[] = {\n";
    for (course::WaterQuad& q : quads) {
        stVector3 m = {0, 0, 0};
        for (const stVector3& p : q.p) {
            m.x += p.x * 0.25f;
            m.y += p.y * 0.25f;
            m.z += p.z * 0.25f;
        }
        if (crossY(q.p[0], q.p[1], m) > 0.0f) std::swap(q.p[1], q.p[3]);
        // The surface normal from the diagonals, pointing up.
        stVector3 d1 = {q.p[2].x - q.p[0].x, q.p[2].y - q.p[0].y, q.p[2].z - q.p[0].z};
        stVector3 d2 = {q.p[3].x - q.p[1].x, q.p[3].y - q.p[1].y, q.p[3].z - q.p[1].z};
        stVector3 n = {d1.y * d2.z - d1.z * d2.y, d1.z * d2.x - d1.x * d2.z, d1.x * d2.y - d1.y * d2.x};
        float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (n.y < 0.0f) l = -l;
        n = l != 0.0f ? stVector3{n.x / l, n.y / l, n.z / l} : stVector3{0, 1, 0};
        o << "{{" << VF(q.p[0]) << "," << VF(q.p[1]) << "," << VF(q.p[2]) << "," << VF(q.p[3]) << "}," << VF(n)
          << "},\n";
    }
    if (quads.empty()) o << "{},\n";
    o << "};\nextern const int " << name << "_SIZE = " << quads.size() << ";\n";
}

// Two triangles a quad, wound for their inside test, with the centroid and
// the largest squared distance to a corner.
void emitWaterTriangles(std::ostringstream& o, const std::string& name, const std::vector<course::WaterQuad>& quads)
{
    o << "extern const stCollisionData " << name << "_LIST[] = {\n";
    size_t count = 0;
    for (const course::WaterQuad& q : quads) {
        const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& t : tri) {
            stVector3 p[3] = {q.p[t[0]], q.p[t[1]], q.p[t[2]]};
            stVector3 c = {(p[0].x + p[1].x + p[2].x) / 3.0f, (p[0].y + p[1].y + p[2].y) / 3.0f,
                           (p[0].z + p[1].z + p[2].z) / 3.0f};
            if (crossY(p[0], p[1], c) < 0.0f) std::swap(p[1], p[2]);
            float r = 0.0f;
            for (const stVector3& k : p) {
                const float d = (k.x - c.x) * (k.x - c.x) + (k.y - c.y) * (k.y - c.y) + (k.z - c.z) * (k.z - c.z);
                r = d > r ? d : r;
            }
            o << "{" << VF(c) << "," << F(r) << "," << VF(p[0]) << "," << VF(p[1]) << "," << VF(p[2]) << "},\n";
            ++count;
        }
    }
    if (count == 0) o << "{},\n";
    o << "};\nextern const int " << name << "_SIZE = " << count << ";\n";
}

// The herd's motions on the ice stage, six tracks an area (rotation x, y,
// z, then translation), keyed every frame from 0 to 1200.
void emitHerd(std::ostringstream& o, const course::Built& b)
{
    static const char* const names[course::kHerdAreas] = {"fr_area3_a1", "fr_area3_b1", "fr_area3_c1", "fr_area4_a5",
                                                          "fr_area4_a6", "fr_area4_a7", "fr_area4_a8", "fr_area4_b5",
                                                          "fr_area4_b6", "fr_area4_b7", "fr_area4_b8"};
    for (int a = 0; a < course::kHerdAreas; ++a) {
        o << "extern const tdHerdMotion " << names[a] << " = {\n";
        std::vector<course::HerdPlace> at;
        for (int f = 0; f < 600; ++f) at.push_back(course::herdPlace(b, a, f));
        for (int t = 0; t < 6; ++t) {
            o << "{";
            for (int f = 0; f <= 1200; ++f) {
                const course::HerdPlace& p = at[static_cast<size_t>(f % 600)];
                const float v = t == 1 ? p.rot_y : t == 3 ? p.x : t == 4 ? p.y : t == 5 ? p.z : 0.0f;
                // Nine digits give the float back exactly and keep the unit small.
                char num[32];
                std::snprintf(num, sizeof num, v == 0.0f ? "0" : "%.9g", static_cast<double>(v));
                o << "{" << f << "," << num << "},";
                if (f % 8 == 7) o << "\n";
            }
            o << "},\n";
        }
        o << "};\n";
    }
    o << "extern const tdHerdMotion* const fr_date_list[HERD_AREA_NUM] = {";
    for (int a = 0; a < course::kHerdAreas; ++a) o << "&" << names[a] << ",";
    o << "};\n";
}

// The water tables under the names the water effects read, by stage.
void emitWater(std::ostringstream& o, const course::Course& c, const course::Built& b)
{
    if (c.st == "jun") {
        emitWaterPlanes(o, "JUN_RIVER", course::waterQuads(c, b, course::WATER_RIVER));
        emitWaterPlanes(o, "JUN_WATER", course::waterQuads(c, b, course::WATER_SHALLOW));
    } else if (c.st == "ice") {
        emitWaterPlanes(o, "VAL_RIVER", course::waterQuads(c, b, course::WATER_RIVER));
        emitHerd(o, b);
    } else if (c.st == "fac") {
        emitWaterPlanes(o, "HIL_WATER", course::waterQuads(c, b, course::WATER_SHALLOW));
        emitWaterTriangles(o, "HIL_WATER_COLL", course::waterQuads(c, b, course::WATER_TRIANGLES));
    }
}

}  // namespace

std::string emitCollisionUnit(const course::Course& c, const course::Built& b, const coursegrid::GroundGrid& g)
{
    std::ostringstream o;
    o << "// Generated by coursec from " << c.st << ".course; do not edit.\n"
      << "#include \"kelmor/coll/collision_head.h\"\n#include \"kelmor/coll/herd_def.h\"\n#include \"kelmor/coll/water_def.h\"\n\nnamespace {\n\n";

    // Each triangle once, then the cells' copies by index: the source stays
    // small and compiles quickly.
    o << "constexpr stGroundCollPlane T[] = {\n";
    std::vector<int> index;
    {
        // A cell's entry is a byte-for-byte copy of its mesh triangle.
        std::map<std::string, int> at;
        for (const stGroundCollPlane& p : g.m_planes) {
            std::string key(reinterpret_cast<const char*>(&p), sizeof p);
            auto it = at.find(key);
            if (it == at.end()) {
                int k = static_cast<int>(at.size());
                at.emplace(key, k);
                index.push_back(k);
                o << "{{" << P(p.rect[0]) << "," << P(p.rect[1]) << "},{" << V(p.v[0]) << "," << V(p.v[1]) << ","
                  << V(p.v[2]) << "},{" << V(p.h[0]) << "," << V(p.h[1]) << "," << V(p.h[2]) << "},"
                  << p.wall << "," << hexU(p.ground_atrb) << "," << F(p.a) << "," << F(p.b) << "," << F(p.c)
                  << "," << F(p.d) << "},\n";
            } else {
                index.push_back(it->second);
            }
        }
    }
    o << "};\n\nconst stGroundCollPlane plane_list[] = {\n";
    for (size_t i = 0; i < index.size(); ++i) {
        o << "T[" << index[i] << "],";
        if (i % 16 == 15) o << "\n";
    }
    if (index.empty()) o << "{}";
    o << "\n};\n\nconst stGroundCollWallLine wall_line_list[] = {\n";
    for (const stGroundCollWallLine& w : g.m_lines) {
        o << "{{" << P(w.rect_point[0]) << "," << P(w.rect_point[1]) << "},{" << P(w.line_point[0]) << ","
          << P(w.line_point[1]) << "}},\n";
    }
    if (g.m_lines.empty()) o << "{}";
    o << "};\n\nconst stGroundColl cell_list[] = {\n";
    for (const stGroundColl& e : g.m_cells) {
        if (e.list == nullptr) {
            o << "{nullptr,0,nullptr,0},\n";
            continue;
        }
        std::string pl = e.member > 0 ? "&plane_list[" + std::to_string(e.list - g.m_planes.data()) + "]"
                                      : std::string("&cgrd_dummy");
        std::string wl = e.wallline_member > 0
                             ? "&wall_line_list[" + std::to_string(e.wallline_list - g.m_lines.data()) + "]"
                             : std::string("&cgrd_wl_dummy");
        o << "{" << pl << "," << e.member << "," << wl << "," << e.wallline_member << "},\n";
    }
    o << "};\n\n";
    emitPlanes(o, "wall_list", b.walls);
    if (!b.panels.empty()) {
        o << "\nconst stJumpActionPlane jap_list[] = {\n";
        for (const stJumpActionPlane& p : b.panels) {
            o << "{{" << V(p.m_p[0]) << "," << V(p.m_p[1]) << "," << V(p.m_p[2]) << "," << V(p.m_p[3]) << "},"
              << F(p.m_distance) << "},\n";
        }
        o << "};\n";
    }
    o << "\n}  // namespace\n\n";
    emitWater(o, c, b);
    const stGroundCollHeader& h = g.m_header;
    emitHeader(o, "cgrd_" + c.st + "_data", h, h.split_x, h.split_z, "cell_list");
    o << "extern const stPlaneHeader cgrdw_" << c.st << "_data = {wall_list," << b.walls.size() << "};\n";
    o << "extern const stJumpActionPlaneHeader jap_" << c.st << "_data = {"
      << (b.panels.empty() ? std::string("nullptr") : std::string("jap_list")) << "," << b.panels.size() << "};\n";
    return o.str();
}

std::string emitCameraUnit(const course::Course& c, const course::Built& b, const coursegrid::GroundGrid& g)
{
    std::ostringstream o;
    o << "// Generated by coursec from " << c.st << ".course; do not edit.\n"
      << "#include \"kelmor/camera_coll/camera_collision_head.h\"\n\nnamespace {\n\n"
      << "const stGroundColl cell_list[] = {{nullptr,0,nullptr,0}};\n\n";
    emitPlanes(o, "wall_list", b.camwalls);
    o << "\n}  // namespace\n\n";
    emitHeader(o, "cgrd_" + c.st + "_camera_data", g.m_header, 0, 0, "cell_list");
    o << "extern const stPlaneHeader cgrdw_" << c.st << "_camera_data = {wall_list," << b.camwalls.size()
      << "};\n";
    return o.str();
}
