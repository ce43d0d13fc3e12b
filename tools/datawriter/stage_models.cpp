#include "datawriter/stage_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "datawriter/course.h"
#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "datawriter/model_writer.h"
#include "kelmor/race/stage_param.h"

#ifndef KELMOR_COURSE_DIR
#define KELMOR_COURSE_DIR "courses"
#endif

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

    int material(const std::string& htexture)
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
    void triangles(int hnode, int hmaterial, const std::vector<coursegrid::Triangle>& htris)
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
                    v.uvs.insert(v.uvs.end(), {q.x / 240.0f, q.z / 240.0f});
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
    const float side = (hsalt % 2 ? 1.0f : -1.0f) * (0.5f * s.width + 120.0f + 40.0f * static_cast<float>(hsalt % 3));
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

// Scenery model of a kind: every name a node placed where an area lists it
// (names of whole areas are groups of three), each a box of a look.
bool writeScenery(const std::string& hdir, const course::Built& hb, const stStageModelParam& hp, const char* hroot,
                  Look hlook, float hsize, std::string* error, bool hherd = false)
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
    if (hherd) {
        const std::string path = hdir + "/" + hp.m_path;
        if (!writeFile(path.substr(0, path.size() - 4) + ".lnm", writeMotionFile(herdMotion(hb, herd_areas)), error)) {
            return false;
        }
    }
    return writeModel(hdir, hp.m_path, b, error);
}

bool writeStage(const std::string& hdir, int hstage, std::string* error)
{
    course::Course c;
    if (!course::loadCourse(std::string(KELMOR_COURSE_DIR) + "/" + kUnits[hstage] + ".course", &c, error)) {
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
    if (!writeFile(folder + "sky.dds", checkerDds(64, 0xff78a8e0u, 0xff88b8ecu), error)) {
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

    // The sky: a dome of boxes far out, with the sky table's parts.
    const stStageModelParam sky = getStageModelParam(sp, STAGE_MODEL_SKY);
    Builder sb("sky");
    const int sky_mat = sb.material("sky.dds");
    // Its floor lies well below every road, so the dome never hides one.
    const int dome = sb.node(0, "sky_dome", 0.0f, -3000.0f, 0.0f);
    sb.box(dome, sky_mat, 20000.0f, 6000.0f);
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
                        hstage == 2) &&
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
    std::vector<std::vector<uint8_t>> levels(1);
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
            const uint8_t red = uint8_t(96.0f + 159.0f * k), other = uint8_t(16.0f + 16.0f * k);
            levels[0].insert(levels[0].end(), {other, other, red, uint8_t((core + rim) * 255 / 16)});
        }
    }
    for (int s = size / 2; s >= 1; s /= 2) {
        const std::vector<uint8_t>& up = levels.back();
        std::vector<uint8_t> level(size_t(s) * s * 4);
        for (int y = 0; y < s; ++y) {
            for (int x = 0; x < s; ++x) {
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int k = 0; k < 4; ++k) {
                        sum += up[(size_t(2 * y + k / 2) * 2 * s + 2 * x + k % 2) * 4 + c];
                    }
                    level[(size_t(y) * s + x) * 4 + c] = uint8_t((sum + 2) / 4);
                }
            }
        }
        levels.push_back(level);
    }
    return writeDds(size, size, DdsFormat(), levels);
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
