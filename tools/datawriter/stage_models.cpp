#include "datawriter/stage_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datawriter/course.h"
#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "datawriter/model_writer.h"
#include "datawriter/source_dirs.h"
#include "kelmor/race/stage_param.h"

namespace demodata {

namespace {

const char* const kUnits[4] = {"grd", "jun", "ice", "fac"};

// Ground of one look: what a triangle's kind draws with.
enum Look { LOOK_DIRT, LOOK_GRASS, LOOK_SNOW, LOOK_ICE, LOOK_METAL, LOOK_WATER, LOOK_COUNT };

Look lookOf(tdGroundAttribute a)
{
    if (a & (ICE1 | ICE2)) return LOOK_ICE;
    if (a & (SNOW1 | SNOWPOWDER1 | HEAVYSNOW1)) return LOOK_SNOW;
    if (a & (ASPHALT1 | IRONPLATE1 | STONE_FLOOR | OIL | WIRENETTING1)) return LOOK_METAL;
    if (a & (PUDDLE1 | RIVER1)) return LOOK_WATER;
    if (a & (GRASS1 | WOOD1)) return LOOK_GRASS;
    return LOOK_DIRT;
}

// Two shades per look, 0xAARRGGBB.
const uint32_t kLookColours[LOOK_COUNT][2] = {
    {0xffa0703cu, 0xff8a5e30u}, {0xff4f8a3cu, 0xff3f7430u}, {0xfff2f4f8u, 0xffd8dde6u},
    {0xffa8d4f0u, 0xff8cc0e4u}, {0xff7a7e86u, 0xff62666eu}, {0xff3c6ea8u, 0xff325c90u},
};
const char* const kLookTextures[LOOK_COUNT] = {"dirt.dds", "grass.dds", "snow.dds", "ice.dds", "metal.dds",
                                               "water.dds"};

// A model under construction: a root node, one standard-shader material per
// texture, and meshes added under named nodes.
class Builder {
public:
    explicit Builder(const char* hroot)
    {
        m_model.nodes.push_back(ModelNode());
        m_model.nodes[0].matrix = 0;
        m_model.nodeNames.push_back(hroot);
        m_model.colors.push_back(ModelColor());
        m_model.logics.push_back(ModelLogic());
        m_model.subobjs.push_back(ModelSubobj());
    }

    // hflag: the material's flag word (0x2 unlit, 0x4 no fog).
    int material(const std::string& htexture, uint32_t hflag = 0)
    {
        auto it = m_materials.find(htexture);
        if (it != m_materials.end()) return it->second;
        const int tex = static_cast<int>(m_model.texFiles.size());
        ModelTexFile t;
        t.name = htexture;
        t.minFilter = 5;
        m_model.texFiles.push_back(t);
        m_model.subobjs[0].texNums.push_back(tex);
        ModelMaterial mat;
        mat.flag = hflag;
        ModelTexRef ref;
        ref.texIndex = tex;
        mat.textures.push_back(ref);
        m_model.materials.push_back(mat);
        const int index = static_cast<int>(m_model.materials.size()) - 1;
        m_materials[htexture] = index;
        return index;
    }

    // A node below hparent; its palette matrix is its own.
    int node(int hparent, const std::string& hname, float hx = 0, float hy = 0, float hz = 0)
    {
        ModelNode n;
        n.parent = hparent;
        n.matrix = static_cast<int16_t>(m_model.nodes.size());
        n.translation[0] = hx, n.translation[1] = hy, n.translation[2] = hz;
        m_model.nodes.push_back(n);
        m_model.nodeNames.push_back(hname);
        return static_cast<int>(m_model.nodes.size()) - 1;
    }

    // World-space triangles under a node at the origin, in lists of at most
    // 65,535 vertices.
    void triangles(int hnode, int hmaterial, const std::vector<coursegrid::Triangle>& htris, float htile = 240.0f)
    {
        for (size_t first = 0; first < htris.size(); first += 20000) {
            ModelVertexList v;
            ModelPrimList p;  // one three-vertex strip a triangle
            for (size_t t = first; t < htris.size() && t < first + 20000; ++t) {
                const coursegrid::Triangle& tri = htris[t];
                const stVector3 &a = tri.v[0], &b = tri.v[1], &c = tri.v[2];
                float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
                float wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
                float n[3] = {uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx};
                // Wound counter-clockwise seen from above, the side the camera sees.
                const bool down = n[1] < 0;
                if (down) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
                float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                if (len > 0) n[0] /= len, n[1] /= len, n[2] /= len;
                const stVector3 order[3] = {a, down ? c : b, down ? b : c};
                std::vector<uint16_t> idx;
                for (const stVector3& q : order) {
                    idx.push_back(static_cast<uint16_t>(v.vertexCount()));
                    v.positions.insert(v.positions.end(), {q.x, q.y, q.z});
                    v.normals.insert(v.normals.end(), {n[0], n[1], n[2]});
                    v.uvs.insert(v.uvs.end(), {q.x / htile, q.z / htile});
                }
                p.prims.push_back(idx);
            }
            add(hnode, hmaterial, v, p);
        }
    }

    // Triangles as given, three vertices each, wound counter-clockwise from
    // the side that shows; vertices in model space.
    struct Vertex {
        float p[3], n[3], uv[2];
    };
    void faces(int hnode, int hmaterial, const std::vector<Vertex>& hverts)
    {
        for (size_t first = 0; first < hverts.size(); first += 60000) {
            ModelVertexList v;
            ModelPrimList p;
            for (size_t i = first; i + 2 < hverts.size() && i < first + 60000; i += 3) {
                std::vector<uint16_t> idx;
                for (size_t k = i; k < i + 3; ++k) {
                    idx.push_back(static_cast<uint16_t>(v.vertexCount()));
                    v.positions.insert(v.positions.end(), hverts[k].p, hverts[k].p + 3);
                    v.normals.insert(v.normals.end(), hverts[k].n, hverts[k].n + 3);
                    v.uvs.insert(v.uvs.end(), hverts[k].uv, hverts[k].uv + 2);
                }
                p.prims.push_back(idx);
            }
            add(hnode, hmaterial, v, p);
        }
    }

    // An upright box of half sizes (hw, hh, hw) standing on its node's origin.
    // Vertices are in model space, as the node's inverse initial matrix
    // expects: the node's place is added here.
    void box(int hnode, int hmaterial, float hw, float hh)
    {
        ModelVertexList v;
        ModelPrimList p;
        static const int faces[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
        const float half[3] = {hw, hh, hw};
        const std::array<float, 3> at = placeOf(hnode);
        for (int f = 0; f < 6; ++f) {
            const float sign = f % 2 ? -1.0f : 1.0f;
            const int a = faces[f][0], b = faces[f][1], n = faces[f][2];
            std::vector<uint16_t> strip;
            for (int k = 0; k < 4; ++k) {
                float p3[3];
                p3[n] = sign * half[n];
                p3[a] = (k & 1 ? half[a] : -half[a]) * sign;
                p3[b] = k & 2 ? half[b] : -half[b];
                p3[1] += hh;
                for (int i = 0; i < 3; ++i) p3[i] += at[i];
                float n3[3] = {0, 0, 0};
                n3[n] = sign;
                strip.push_back(static_cast<uint16_t>(v.vertexCount()));
                v.positions.insert(v.positions.end(), p3, p3 + 3);
                v.normals.insert(v.normals.end(), n3, n3 + 3);
                v.uvs.insert(v.uvs.end(), {k & 1 ? 1.0f : 0.0f, k & 2 ? 1.0f : 0.0f});
            }
            p.prims.push_back(strip);
        }
        add(hnode, hmaterial, v, p);
    }

    // The model with each node's bounds around what it carries, so view
    // clipping keeps what the camera sees.
    Model& model()
    {
        for (auto& b : m_bounds) {
            ModelNode& n = m_model.nodes[b.first];
            float r2 = 0;
            for (int i = 0; i < 3; ++i) n.center[i] = 0.5f * (b.second.lo[i] + b.second.hi[i]);
            for (int i = 0; i < 3; ++i) {
                const float h = 0.5f * (b.second.hi[i] - b.second.lo[i]);
                n.box[i] = h;
                r2 += h * h;
            }
            n.radius = std::sqrt(r2);
        }
        return m_model;
    }

private:
    struct Bounds {
        float lo[3] = {1e30f, 1e30f, 1e30f};
        float hi[3] = {-1e30f, -1e30f, -1e30f};
    };

    // The node's place in the model: its translations up to the root.
    std::array<float, 3> placeOf(int hnode) const
    {
        std::array<float, 3> t = {0, 0, 0};
        for (int n = hnode; n >= 0; n = m_model.nodes[n].parent) {
            for (int i = 0; i < 3; ++i) t[i] += m_model.nodes[n].translation[i];
        }
        return t;
    }

    // Node bounds are in the node's own space: the clipping moves them by the
    // node's matrix.
    void add(int hnode, int hmaterial, const ModelVertexList& hv, const ModelPrimList& hp)
    {
        Bounds& b = m_bounds[hnode];
        const std::array<float, 3> at = placeOf(hnode);
        for (size_t i = 0; i + 2 < hv.positions.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                b.lo[k] = std::min(b.lo[k], hv.positions[i + k] - at[k]);
                b.hi[k] = std::max(b.hi[k], hv.positions[i + k] - at[k]);
            }
        }
        ModelMeshset ms;
        ms.node = hnode;
        ms.matrix = m_model.nodes[hnode].matrix;
        ms.material = hmaterial;
        ms.vtxList = static_cast<int>(m_model.vtxLists.size());
        ms.primList = static_cast<int>(m_model.primLists.size());
        m_model.vtxLists.push_back(hv);
        m_model.primLists.push_back(hp);
        m_model.subobjs[0].meshsets.push_back(ms);
    }

    Model m_model;
    std::map<std::string, int> m_materials;
    std::map<int, Bounds> m_bounds;
};

bool writeModel(const std::string& hdir, const char* hpath, Builder& hb, std::string* error)
{
    std::string path = hdir + "/" + hpath;
    std::string base = path.substr(0, path.size() - 4);  // without ".lno"
    return writeFile(path, writeModelFile(hb.model()), error) &&
           writeFile(base + ".lna", writeNodeNameFile(hb.model()), error);
}

// The first area row of a table that names hname, or null.
const stAreaData* areaNaming(const stStageModelParam& hp, const std::string& hname)
{
    for (int r = 0; r < hp.m_area_member; ++r) {
        for (int k = 0; hp.m_area[r].m_node_names[k] != nullptr; ++k) {
            if (hname == hp.m_area[r].m_node_names[k]) return &hp.m_area[r];
        }
    }
    return nullptr;
}

// Every name of a model kind: its area tables and both hidden lists.
std::vector<std::string> namesOf(const stStageModelParam& hp)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    auto add = [&](const char* n) {
        if (seen.insert(n).second) names.push_back(n);
    };
    for (int r = 0; r < hp.m_area_member; ++r) {
        for (int k = 0; hp.m_area[r].m_node_names[k] != nullptr; ++k) add(hp.m_area[r].m_node_names[k]);
    }
    for (int i = 0; i < hp.m_hide_num; ++i) add(hp.m_hide[i]);
    for (int i = 0; i < hp.m_hide_mirror_num; ++i) add(hp.m_hide_mirror[i]);
    return names;
}

// Where scenery of a name stands: beside the course, inside the first area
// that lists it, on the ground there.
stVector3 placeFor(const course::Built& hb, const stAreaData* harea, size_t hsalt)
{
    float cx = 0, cz = 0;
    if (harea != nullptr) {
        cx = 0.5f * (harea->m_x0 + harea->m_x1);
        cz = 0.5f * (harea->m_z0 + harea->m_z1);
    }
    // The course station nearest the area's centre, pushed off the road to a side.
    int st = course::nearestStation(hb, cx, cz, -1);
    if (st < 0) return stVector3{cx, 0, cz};
    st = static_cast<int>((st + hsalt * 7) % hb.stations.size());
    const course::Station& s = hb.stations[st];
    const float side = (hsalt % 2 ? 1.0f : -1.0f) * (course::reach(s) + 120.0f + 40.0f * static_cast<float>(hsalt % 3));
    stVector3 p{s.x - s.tz * side, s.y, s.z + s.tx * side};
    if (harea != nullptr) {
        p.x = std::min(std::max(p.x, harea->m_x0), harea->m_x1);
        p.z = std::min(std::max(p.z, harea->m_z0), harea->m_z1);
    }
    return p;
}

// The herd's nodes on the ice stage's background: per area its node, herd
// node A, smoke node A, herd node B and smoke node B, where the herd dust
// reads them. Each herd node carries an animal (a box); a 1201-frame motion
// runs the area nodes along the herd's path, so that the model's object
// frame runs the herd beside its dust.
const char* const kHerdNodes[55] = {
    "c_area3_a1", "c_21b14", "smoke_1",  "c_21a14", "smoke_2",  "c_area3_b1", "c_21a15", "smoke_3",  "c_21b15",
    "smoke_4",    "c_area3_c1", "c_21a16", "smoke_5",  "c_21b16", "smoke_6",  "c_area4_a5", "c_21a17", "smoke_7",
    "c_21b17",    "smoke_8",  "c_area4_a6", "c_21a18", "smoke_9",  "c_21b18", "smoke_10", "c_area4_a7", "c_21a21",
    "smoke_11",   "c_21b21",  "smoke_12", "c_area4_a8", "c_21a22", "smoke_13", "c_21b22", "smoke_14", "c_area4_b5",
    "c_21a19",    "smoke_15", "c_21b19",  "smoke_16", "c_area4_b6", "c_21a20", "smoke_17", "c_21b20", "smoke_18",
    "c_area4_b7", "c_21a23",  "smoke_19", "c_21b23",  "smoke_20", "c_area4_b8", "c_21a24", "smoke_21", "c_21b24",
    "smoke_22",
};

// The areas' node indices, in area order.
std::vector<int> addHerd(Builder& hb)
{
    std::vector<int> areas;
    const int hide = hb.material(kLookTextures[LOOK_DIRT]);
    for (int a = 0; a < course::kHerdAreas; ++a) {
        const int area = hb.node(0, kHerdNodes[5 * a]);
        areas.push_back(area);
        const float side = a % 2 == 0 ? 8.0f : -8.0f;
        const int herd_a = hb.node(area, kHerdNodes[5 * a + 1], side, 0.0f, 6.0f);
        hb.node(area, kHerdNodes[5 * a + 2], 0.0f, 0.0f, -4.0f);
        const int herd_b = hb.node(area, kHerdNodes[5 * a + 3], -side, 0.0f, -6.0f);
        hb.node(area, kHerdNodes[5 * a + 4], 0.0f, 0.0f, -4.0f);
        hb.box(herd_a, hide, 12.0f, 14.0f);
        hb.box(herd_b, hide, 12.0f, 14.0f);
    }
    return areas;
}

// Node 0 held at rest over frames 0 to 1200; each area node along the
// herd's path, keyed every 10 frames, turned to its heading (unwrapped, so
// no key turns the long way round).
ModelMotion herdMotion(const course::Built& hb, const std::vector<int>& hareas)
{
    ModelMotion m;
    m.startFrame = 0;
    m.endFrame = 1200;
    ModelSubmotion y;
    y.type = 0x200;  // translation y of node 0, held at rest
    y.ipType = 0x2 | 0x20000;
    y.startFrame = 0;
    y.endFrame = 1200;
    keyF1(y, 0, 0.0f);
    keyF1(y, 1200, 0.0f);
    m.submotions.push_back(y);
    for (size_t a = 0; a < hareas.size(); ++a) {
        ModelSubmotion move, turn;
        move.type = 0x700;   // translation x, y, z
        turn.type = 0x1000;  // rotation about y
        for (ModelSubmotion* sm : {&move, &turn}) {
            sm->ipType = 0x2 | 0x20000;
            sm->id = hareas[a];
            sm->startFrame = 0;
            sm->endFrame = 1200;
        }
        float last = 0.0f;
        for (int f = 0; f <= 1200; f += 10) {
            const course::HerdPlace p = course::herdPlace(hb, int(a), f);
            float deg = p.rot_y;
            if (f > 0) {
                while (deg - last > 180.0f) deg -= 360.0f;
                while (deg - last < -180.0f) deg += 360.0f;
            }
            last = deg;
            keyF3(move, float(f), p.x, p.y, p.z);
            keyA32(turn, float(f), int32_t(std::lround(deg / 360.0f * 65536.0f)));
        }
        m.submotions.push_back(move);
        m.submotions.push_back(turn);
    }
    return m;
}

void addLand(Builder& hb, const course::Built& hc, int hstage);

// Scenery model of a kind: every name a node placed where an area lists it
// (names of whole areas are groups of three), each a box of a look.
bool writeScenery(const std::string& hdir, const course::Built& hb, const stStageModelParam& hp, const char* hroot,
                  Look hlook, float hsize, std::string* error, bool hherd = false, int hland_stage = -1)
{
    Builder b(hroot);
    std::vector<int> herd_areas;
    if (hherd) {
        herd_areas = addHerd(b);
    }
    const int mat = b.material(kLookTextures[hlook]);
    const std::vector<std::string> names = namesOf(hp);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        const stVector3 at = placeFor(hb, areaNaming(hp, n), i);
        const bool group = n.rfind("area", 0) == 0 || n.rfind("bkg_", 0) == 0 || n.rfind("grid_", 0) == 0 ||
                           n.rfind("sky_", 0) == 0;
        const int node = b.node(0, n, at.x, at.y, at.z);
        if (group) {
            for (int k = 0; k < 3; ++k) {
                const int part = b.node(node, n + "_part" + std::to_string(k), 60.0f * (k - 1), 0, 45.0f * (k % 2));
                b.box(part, mat, hsize * (0.6f + 0.2f * k), hsize * (1.0f + 0.5f * k));
            }
        } else {
            b.box(node, mat, hsize, hsize * 1.5f);
        }
    }
    if (hland_stage >= 0) {
        addLand(b, hb, hland_stage);
    }
    if (hherd) {
        const std::string path = hdir + "/" + hp.m_path;
        if (!writeFile(path.substr(0, path.size() - 4) + ".lnm", writeMotionFile(herdMotion(hb, herd_areas)), error)) {
            return false;
        }
    }
    return writeModel(hdir, hp.m_path, b, error);
}


// How a stage looks beyond its road: the land's two shades and how high it
// climbs away from the road, the sky from its top to the horizon, and the
// landmarks standing on the land (0 buttes, 1 trees, 2 ice blocks, 3 works).
struct StageScenery {
    uint32_t ground[2];
    float rise;
    uint32_t skyTop, skyHorizon;
    uint32_t landmark[2];
    int landmarks;
};
const StageScenery kStageScenery[4] = {
    {{0xffb87c4cu, 0xffa86e42u}, 700.0f, 0xff3a70c4u, 0xffdcccb4u, {0xffa4522eu, 0xff8a4426u}, 0},
    {{0xff407e34u, 0xff36702cu}, 450.0f, 0xff4a82c8u, 0xffcadcd0u, {0xff2a5e24u, 0xff5c4228u}, 1},
    // Ice: dark slate under an overcast sky, so the herd's and the tyres'
    // bluish-white snow dust shows against everything beyond the road.
    {{0xff4c5462u, 0xff444c58u}, 120.0f, 0xffa0a6b0u, 0xffd8dce2u, {0xffc4c8ccu, 0xff9ca0a4u}, 2},
    {{0xff88888cu, 0xff78787cu}, 0.0f, 0xff7888a2u, 0xffc6c2b8u, {0xff6c645eu, 0xff8c4c3cu}, 3},
};

// The land's flat border reaches this far beyond the road's edge (cars run
// wide, breakable objects and cameras stand there); it lies this far below
// the road's lowest edge, and rises over the next stretch.
const float kFlatBorder = 600.0f;
const float kBelowRoad = 40.0f;
const float kRiseRun = 1500.0f;
// The sky's radius and how far the land reaches around the course's middle.
const float kSkyRadius = 30000.0f;
const float kLandReach = 26000.0f;

// A small repeatable generator, so the demo tree is the same on every run.
struct Lcg {
    uint32_t x;
    float next()
    {
        x = x * 1664525u + 1013904223u;
        return float(x >> 8) / float(1u << 24);
    }
};

// Two shades scattered texel by texel: close up a grain, far away their mean.
std::vector<uint8_t> speckleDds(uint32_t ha, uint32_t hb, uint32_t hseed)
{
    Lcg r{hseed};
    std::vector<uint32_t> texels;
    for (int i = 0; i < 64 * 64; ++i) {
        texels.push_back(r.next() < 0.5f ? ha : hb);
    }
    return mippedDds(64, texels);
}

// The sky from its top (row 0) to the horizon (the last row).
std::vector<uint8_t> skyDds(uint32_t htop, uint32_t hhorizon)
{
    std::vector<uint32_t> texels;
    for (int y = 0; y < 64; ++y) {
        const float t = std::sqrt((float(y) + 0.5f) / 64.0f);
        uint32_t c = 0xff000000u;
        for (int k = 0; k < 3; ++k) {
            const float a = float(htop >> (8 * k) & 0xff), b = float(hhorizon >> (8 * k) & 0xff);
            c |= uint32_t(std::lround(a + (b - a) * t)) << (8 * k);
        }
        texels.insert(texels.end(), 64, c);
    }
    return mippedDds(64, texels);
}

// Heights of the land around a course: below the lowest road within reach of
// a point, so it never covers a road (nor the lower road under a bridge),
// and rising away from every road; never above the herd's path.
class Land {
public:
    Land(const course::Built& hb, float hrise, std::vector<stVector3> hkeep_below)
        : m_b(hb), m_rise(hrise), m_keep_below(std::move(hkeep_below))
    {
    }

    // Distance on the ground to the nearest centre-line station, less half
    // the road's width there.
    float beyondRoad(float hx, float hz) const
    {
        float best = 1e30f;
        for (const course::Station& s : m_b.stations) {
            best = std::min(best, std::hypot(s.x - hx, s.z - hz) - course::reach(s));
        }
        return best;
    }

    float height(float hx, float hz) const
    {
        float nearest = 1e30f, low = 1e30f, near_y = 0.0f;
        for (const course::Station& s : m_b.stations) {
            const float d = std::hypot(s.x - hx, s.z - hz) - course::reach(s);
            if (d < nearest) {
                nearest = d;
                near_y = s.y;
            }
            if (d < kFlatBorder) {
                const float edge = s.y - 0.5f * s.width * std::fabs(std::sin(s.bank * 0.017453292f));
                low = std::min(low, edge - kBelowRoad);
            }
        }
        const float base = low < 1e29f ? low : near_y - kBelowRoad;
        float t = std::min(1.0f, std::max(0.0f, (nearest - kFlatBorder) / kRiseRun));
        t = t * t * (3.0f - 2.0f * t);
        const float swell = 0.65f + 0.35f * std::sin(hx * 0.0011f + hz * 0.0007f) * std::cos(hz * 0.0013f - hx * 0.0005f);
        float h = base + m_rise * t * swell;
        for (const stVector3& k : m_keep_below) {
            if (std::hypot(k.x - hx, k.z - hz) < 400.0f) {
                h = std::min(h, k.y - 10.0f);
            }
        }
        return h;
    }

private:
    const course::Built& m_b;
    float m_rise;
    std::vector<stVector3> m_keep_below;
};

// Where the herd runs on the ice stage: the land stays under it.
std::vector<stVector3> herdPath(const course::Built& hb)
{
    std::vector<stVector3> path;
    for (int a = 0; a < course::kHerdAreas; ++a) {
        for (int f = 0; f <= 1200; f += 20) {
            const course::HerdPlace p = course::herdPlace(hb, a, f);
            path.push_back(stVector3{p.x, p.y, p.z});
        }
    }
    return path;
}

// Ground reaching the horizon around the road, and a few landmarks on it, as
// nodes of the background model. Drawing only: the collision is the road's.
void addLand(Builder& hb, const course::Built& hc, int hstage)
{
    const StageScenery& look = kStageScenery[hstage];
    const Land land(hc, look.rise, hstage == 2 ? herdPath(hc) : std::vector<stVector3>());
    float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f, ysum = 0.0f;
    for (const course::Station& s : hc.stations) {
        x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), z0 = std::min(z0, s.z), z1 = std::max(z1, s.z);
        ysum += s.y;
    }
    const float cx = 0.5f * (x0 + x1), cz = 0.5f * (z0 + z1);
    const float far_y = ysum / float(hc.stations.size()) - kBelowRoad;
    // A grid over the course and a margin, then two rings out to the horizon.
    const float step = 250.0f, margin = 3000.0f;
    const int nx = int(std::ceil((x1 - x0 + 2.0f * margin) / step)), nz = int(std::ceil((z1 - z0 + 2.0f * margin) / step));
    const float gx = cx - 0.5f * step * float(nx), gz = cz - 0.5f * step * float(nz);
    std::vector<stVector3> grid;
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const float x = gx + step * float(i), z = gz + step * float(j);
            grid.push_back(stVector3{x, land.height(x, z), z});
        }
    }
    auto at = [&](int i, int j) { return grid[size_t(j) * size_t(nx + 1) + size_t(i)]; };
    std::vector<coursegrid::Triangle> tris;
    auto quad = [&](const stVector3& a, const stVector3& b, const stVector3& c, const stVector3& d) {
        tris.push_back(coursegrid::Triangle{{a, b, c}, 0});
        tris.push_back(coursegrid::Triangle{{a, c, d}, 0});
    };
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < nx; ++i) {
            quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    // The grid's edge, once round, then the rings: hills on the horizon.
    std::vector<stVector3> edge;
    for (int i = 0; i < nx; ++i) edge.push_back(at(i, 0));
    for (int j = 0; j < nz; ++j) edge.push_back(at(nx, j));
    for (int i = nx; i > 0; --i) edge.push_back(at(i, nz));
    for (int j = nz; j > 0; --j) edge.push_back(at(0, j));
    std::vector<stVector3> hills, horizon;
    for (const stVector3& e : edge) {
        const float dx = e.x - cx, dz = e.z - cz, r = std::hypot(dx, dz);
        const float angle = std::atan2(dz, dx);
        const float crest = 0.5f + 0.5f * std::sin(5.0f * angle + float(hstage));
        hills.push_back(stVector3{cx + dx / r * (r + 4000.0f), far_y + look.rise * (0.6f + 1.2f * crest), cz + dz / r * (r + 4000.0f)});
        horizon.push_back(stVector3{cx + dx / r * kLandReach, far_y + 0.3f * look.rise, cz + dz / r * kLandReach});
    }
    for (size_t k = 0; k < edge.size(); ++k) {
        const size_t n = (k + 1) % edge.size();
        quad(edge[k], edge[n], hills[n], hills[k]);
        quad(hills[k], hills[n], horizon[n], horizon[k]);
    }
    const int ground = hb.node(0, "ground");
    const int ground_mat = hb.material("ground.dds");
    // The land's texture repeats every 900 units, not the road's 240.
    hb.triangles(ground, ground_mat, tris, 900.0f);

    // Landmarks on the risen land, clear of every road and of the herd.
    const int mat_a = hb.material("landmark_a.dds"), mat_b = hb.material("landmark_b.dds");
    Lcg r{uint32_t(0x5eed + hstage)};
    int placed = 0;
    for (int tries = 0; tries < 4000 && placed < 28; ++tries) {
        const float x = gx + r.next() * step * float(nx), z = gz + r.next() * step * float(nz);
        if (land.beyondRoad(x, z) < kFlatBorder + 500.0f) continue;
        const float y = land.height(x, z) - 20.0f, size = r.next();
        const std::string name = "landmark_" + std::to_string(placed++);
        const int node = hb.node(0, name, x, y, z);
        switch (look.landmarks) {
        case 0:  // buttes of layered rock
            hb.box(node, mat_a, 180.0f + 200.0f * size, 250.0f + 300.0f * size);
            break;
        case 1: {  // trees: a trunk under a wide crown
            hb.box(node, mat_b, 25.0f, 80.0f);
            const int crown = hb.node(node, name + "_crown", 0.0f, 150.0f, 0.0f);
            hb.box(crown, mat_a, 110.0f + 60.0f * size, 70.0f + 40.0f * size);
            break;
        }
        case 2:  // blocks of ice
            hb.box(node, placed % 2 ? mat_a : mat_b, 120.0f + 140.0f * size, 40.0f + 80.0f * size);
            break;
        default: {  // works and their chimneys
            hb.box(node, mat_a, 250.0f + 150.0f * size, 150.0f + 200.0f * size);
            if (placed % 3 == 0) {
                const int chimney = hb.node(node, name + "_chimney", 320.0f, 0.0f, 0.0f);
                hb.box(chimney, mat_b, 45.0f, 550.0f);
            }
            break;
        }
        }
    }
}

// The sky: a sphere round the course seen from inside, its top the sky's,
// the horizon's colour from the horizon down, so every view has its sky.
void addSkyDome(Builder& hb, const course::Built& hc, int hmaterial)
{
    float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f, ysum = 0.0f;
    for (const course::Station& s : hc.stations) {
        x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), z0 = std::min(z0, s.z), z1 = std::max(z1, s.z);
        ysum += s.y;
    }
    const float c[3] = {0.5f * (x0 + x1), ysum / float(hc.stations.size()), 0.5f * (z0 + z1)};
    const int lons = 32, lats = 16;
    auto vertex = [&](int lon, int lat) {
        const float a = 6.2831853f * float(lon) / float(lons), e = 3.1415927f * (float(lat) / float(lats) - 0.5f);
        Builder::Vertex v;
        v.p[0] = c[0] + kSkyRadius * std::cos(e) * std::cos(a);
        v.p[1] = c[1] + kSkyRadius * std::sin(e);
        v.p[2] = c[2] + kSkyRadius * std::cos(e) * std::sin(a);
        // Unlit: the normal only needs to be one.
        v.n[0] = 0.0f, v.n[1] = 1.0f, v.n[2] = 0.0f;
        v.uv[0] = 4.0f * float(lon) / float(lons);
        // Top row at the zenith, the last rows from the horizon down.
        v.uv[1] = std::min(0.98f, std::max(0.02f, 1.0f - std::sin(std::max(e, 0.0f))));
        return v;
    };
    std::vector<Builder::Vertex> verts;
    auto inward = [&](Builder::Vertex a, Builder::Vertex b, Builder::Vertex d) {
        // Counter-clockwise seen from the middle.
        const float u[3] = {b.p[0] - a.p[0], b.p[1] - a.p[1], b.p[2] - a.p[2]};
        const float w[3] = {d.p[0] - a.p[0], d.p[1] - a.p[1], d.p[2] - a.p[2]};
        const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const float toward = n[0] * (c[0] - a.p[0]) + n[1] * (c[1] - a.p[1]) + n[2] * (c[2] - a.p[2]);
        if (toward < 0.0f) std::swap(b, d);
        verts.insert(verts.end(), {a, b, d});
    };
    for (int lat = 0; lat < lats; ++lat) {
        for (int lon = 0; lon < lons; ++lon) {
            const Builder::Vertex a = vertex(lon, lat), b = vertex(lon + 1, lat), d = vertex(lon + 1, lat + 1),
                                  e = vertex(lon, lat + 1);
            if (lat > 0) inward(a, b, d);
            if (lat + 1 < lats) inward(a, d, e);
        }
    }
    hb.faces(hb.node(0, "sky_dome"), hmaterial, verts);
}

bool writeStage(const std::string& hdir, int hstage, std::string* error)
{
    course::Course c;
    if (!course::loadCourse(std::string(courseDir()) + "/" + kUnits[hstage] + ".course", &c, error)) {
        return false;
    }
    const course::Built built = course::buildCourse(c);
    const stStageParam& sp = l_stage_params[hstage];
    const std::string folder = hdir + "/data-kelmor/stage_" + std::to_string(hstage + 1) + "/";
    for (int l = 0; l < LOOK_COUNT; ++l) {
        if (!writeFile(folder + kLookTextures[l], checkerDds(64, kLookColours[l][0], kLookColours[l][1]), error)) {
            return false;
        }
    }
    const StageScenery& look = kStageScenery[hstage];
    if (!writeFile(folder + "sky.dds", skyDds(look.skyTop, look.skyHorizon), error) ||
        !writeFile(folder + "cloud.dds", checkerDds(64, 0xfff4f6f8u, 0xffe4e8eeu), error) ||
        !writeFile(folder + "ground.dds", speckleDds(look.ground[0], look.ground[1], 11u + hstage), error) ||
        !writeFile(folder + "landmark_a.dds", speckleDds(look.landmark[0], look.landmark[0] - 0x00101010u, 21u + hstage), error) ||
        !writeFile(folder + "landmark_b.dds", speckleDds(look.landmark[1], look.landmark[1] - 0x00101010u, 31u + hstage), error)) {
        return false;
    }

    // The road: the collision mesh, split by the road part under each
    // triangle and by look.
    const stStageModelParam road = getStageModelParam(sp, STAGE_MODEL_ROAD);
    Builder rb("road");
    std::map<std::string, std::map<int, std::vector<coursegrid::Triangle>>> parts;
    int station = -1;
    for (const coursegrid::Triangle& t : built.mesh) {
        const float cx = (t.v[0].x + t.v[1].x + t.v[2].x) / 3.0f;
        const float cz = (t.v[0].z + t.v[1].z + t.v[2].z) / 3.0f;
        station = course::nearestStation(built, cx, cz, station);
        const float u = station >= 0 ? built.stations[station].u : 0.0f;
        std::string part;
        for (const course::RoadPart& rp : c.roadparts) {
            if (course::inRun(u, rp.from, rp.to)) part = rp.node;
        }
        if (part.empty() && !c.roadparts.empty()) part = c.roadparts.front().node;
        parts[part][lookOf(t.attr)].push_back(t);
    }
    for (const std::string& n : namesOf(road)) {
        const int node = rb.node(0, n);
        for (const auto& look : parts[n]) {
            rb.triangles(node, rb.material(kLookTextures[look.first]), look.second);
        }
    }
    if (!writeModel(hdir, road.m_path, rb, error)) {
        return false;
    }

    // The sky: a closed dome, unlit and clear of fog, with the sky table's
    // parts as clouds.
    const stStageModelParam sky = getStageModelParam(sp, STAGE_MODEL_SKY);
    Builder sb("sky");
    addSkyDome(sb, built, sb.material("sky.dds", 0x2 | 0x4));
    const int sky_mat = sb.material("cloud.dds");
    const std::vector<std::string> sky_names = namesOf(sky);
    for (size_t i = 0; i < sky_names.size(); ++i) {
        const stVector3 at = placeFor(built, areaNaming(sky, sky_names[i]), i);
        const int node = sb.node(0, sky_names[i], at.x, at.y + 1500.0f, at.z);
        sb.box(node, sky_mat, 300.0f, 80.0f);
    }
    if (!writeModel(hdir, sky.m_path, sb, error)) {
        return false;
    }

    const Look scenery[4] = {LOOK_DIRT, LOOK_GRASS, LOOK_SNOW, LOOK_METAL};
    return writeScenery(hdir, built, getStageModelParam(sp, STAGE_MODEL_BKG), "bkg", scenery[hstage], 50.0f, error,
                        hstage == 2, hstage) &&
           writeScenery(hdir, built, getStageModelParam(sp, STAGE_MODEL_DROP_SHADOW), "drop_shadow", LOOK_METAL,
                        30.0f, error);
}

}  // namespace

namespace {

// The lock-on marker: a red ring crossed by four ticks, edged in dark red so
// it reads on snow as on shadow, clear elsewhere; 4 x 4 samples a pixel.
std::vector<uint8_t> lockOnMarkerDds()
{
    const int size = 64;
    auto inside = [](float x, float y, float grow) {
        const float dx = std::fabs(x - 32.0f), dy = std::fabs(y - 32.0f);
        const float r = std::sqrt(dx * dx + dy * dy);
        const bool ring = r >= 20.0f - grow && r <= 25.0f + grow;
        const bool tick_v = dx <= 2.0f + grow && dy >= 10.0f - grow && dy <= 30.0f + grow;
        const bool tick_h = dy <= 2.0f + grow && dx >= 10.0f - grow && dx <= 30.0f + grow;
        return ring || tick_v || tick_h;
    };
    std::vector<uint32_t> texels;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int core = 0, rim = 0;
            for (int s = 0; s < 16; ++s) {
                const float fx = float(x) + (float(s % 4) + 0.5f) / 4.0f, fy = float(y) + (float(s / 4) + 0.5f) / 4.0f;
                if (inside(fx, fy, 0.0f)) {
                    ++core;
                } else if (inside(fx, fy, 1.5f)) {
                    ++rim;
                }
            }
            // Clear texels keep the rim's colour, so filtering brings in no black.
            const float k = core + rim > 0 ? float(core) / float(core + rim) : 0.0f;
            const uint32_t red = uint32_t(96.0f + 159.0f * k), other = uint32_t(16.0f + 16.0f * k);
            texels.push_back(uint32_t((core + rim) * 255 / 16) << 24 | red << 16 | other << 8 | other);
        }
    }
    return mippedDds(size, texels);
}

}  // namespace

bool writeRaceTextures(const std::string& dir, std::string* error)
{
    return writeFile(dir + "/data-kelmor/console/navi/target_maker.dds", lockOnMarkerDds(), error);
}

bool writeStageModels(const std::string& dir, std::string* error)
{
    for (int s = 0; s < 4; ++s) {
        if (!writeStage(dir, s, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace demodata
