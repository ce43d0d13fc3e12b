/*
 * Writes each of the four stages' course-derived files. For each stage it loads the course file,
 * builds it, and writes a mileage model of gate quads and a route model of plane quads and
 * pass-point nodes. It also writes that stage's next-plane order script and its speed tables.
 * quadModel sets up a model with a root node, and addQuad appends one strip quad per gate or plane
 * under that root. The shared next-plane function script is written last.
 */
#include "datawriter/drive_models.h"

#include <cmath>
#include <cstdio>

#include "datawriter/demo_tree.h"
#include "datawriter/source_dirs.h"

namespace demodata {

namespace {

// Stage index 0 to 3 picks the unit name, which names the course file and the stage's output
// files; kMileageModels pairs with it by index.
const char* const kUnits[4] = {"grd", "jun", "ice", "fac"};
const char* const kMileageModels[4] = {
    "data-kelmor/drive/stage_1/maileage_grd_Mileage_plane",
    "data-kelmor/drive/stage_2/Scene_jun_mileage_plane_080419",
    "data-kelmor/drive/stage_3/scenes_maileage_ice_ice_mileage_plane",
    "data-kelmor/drive/stage_4/mileage_factory_fac_mileage_plane",
};

// A model of course quads: a root node, one material, no meshes yet.
Model quadModel(const char* hroot)
{
    Model m;
    m.nodes.push_back(ModelNode());
    // Node 0 is the root, and addQuad and routeModel hang nodes from it by index 0.
    m.nodes[0].matrix = 0;
    // nodeNames runs parallel to nodes, so every node push is matched by one name push.
    m.nodeNames.push_back(hroot);
    m.colors.push_back(ModelColor());
    m.logics.push_back(ModelLogic());
    ModelMaterial mat;
    mat.kind = 1;
    m.materials.push_back(mat);
    // The single subobject collects every quad's meshset.
    m.subobjs.push_back(ModelSubobj());
    return m;
}

// One four-vertex strip under a node of its own below the root; with
// normals, each vertex carries (C - B) x (A - B).
void addQuad(Model* hm, const std::string& hname, const stVector3 (&hp)[4], bool hnormals)
{
    Model& m = *hm;
    ModelNode node;
    node.parent = 0;
    m.nodes.push_back(node);
    m.nodeNames.push_back(hname);
    ModelVertexList v;
    float n[3] = {0.0f, 0.0f, 0.0f};
    if (hnormals) {
        const stVector3 &a = hp[0], &b = hp[1], &c = hp[2];
        float ux = c.x - b.x, uy = c.y - b.y, uz = c.z - b.z;
        float vx = a.x - b.x, vy = a.y - b.y, vz = a.z - b.z;
        // The cross product of C - B and A - B. A degenerate quad has length 0 and keeps a zero
        // normal. All four vertices share it because the quad is flat.
        n[0] = uy * vz - uz * vy, n[1] = uz * vx - ux * vz, n[2] = ux * vy - uy * vx;
        float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 0.0f) n[0] /= len, n[1] /= len, n[2] /= len;
    }
    for (const stVector3& q : hp) {
        v.positions.insert(v.positions.end(), {q.x, q.y, q.z});
        if (hnormals) v.normals.insert(v.normals.end(), {n[0], n[1], n[2]});
    }
    ModelPrimList prim;
    // One strip primitive over the four vertices in the order given, so hp must already be in
    // strip order.
    prim.prims.push_back({0, 1, 2, 3});
    ModelMeshset ms;
    // The meshset takes the vertex and primitive list sizes before the push, which are the indices
    // the new lists get.
    ms.node = static_cast<int>(m.nodes.size() - 1);
    ms.vtxList = static_cast<int>(m.vtxLists.size());
    ms.primList = static_cast<int>(m.primLists.size());
    m.vtxLists.push_back(v);
    m.primLists.push_back(prim);
    m.subobjs[0].meshsets.push_back(ms);
}

}  // namespace

Model mileageModel(const std::vector<course::MileageGate>& gates)
{
    Model m = quadModel("mileage_plane");
    for (size_t k = 0; k < gates.size(); ++k) {
        char name[32];
        // Gates are named by index, zero-padded: gate 7 gives mileage_007.
        std::snprintf(name, sizeof name, "mileage_%03zu", k);
        // Mileage quads carry no normals.
        addQuad(&m, name, gates[k].p, false);
    }
    return m;
}

Model routeModel(const course::RouteData& routes)
{
    Model m = quadModel("route_planes");
    // Plane nodes take the plane names that the next-plane order script also uses.
    for (const course::RoutePlane& p : routes.planes) addQuad(&m, p.name, p.p, true);
    for (size_t r = 0; r < routes.points.size(); ++r) {
        const stVector3& o = routes.origins[r];
        ModelNode origin;
        origin.parent = 0;
        origin.translation[0] = o.x, origin.translation[1] = o.y, origin.translation[2] = o.z;
        int parent = static_cast<int>(m.nodes.size());
        m.nodes.push_back(origin);
        std::string name = "ROOT_A_point";
        // Index 5 holds the letter, so route 1 gives ROOT_B_point.
        name[5] = static_cast<char>('A' + r);
        m.nodeNames.push_back(name);
        for (const course::RoutePoint& pt : routes.points[r]) {
            ModelNode node;
            node.parent = parent;
            // Points are stored relative to their route's origin node.
            node.translation[0] = pt.at.x - o.x, node.translation[1] = pt.at.y - o.y, node.translation[2] = pt.at.z - o.z;
            m.nodes.push_back(node);
            m.nodeNames.push_back(pt.name);
        }
    }
    return m;
}

bool writeDriveModels(const std::string& dir, std::string* error)
{
    for (int st = 0; st < 4; ++st) {
        course::Course c;
        if (!course::loadCourse(std::string(courseDir()) + "/" + kUnits[st] + ".course", &c, error)) return false;
        course::Built b = course::buildCourse(c);
        Model m = mileageModel(course::mileageGates(c, b));
        std::string base = dir + "/" + kMileageModels[st];
        if (!writeFile(base + ".lno", writeModelFile(m), error) ||
            !writeFile(base + ".lna", writeNodeNameFile(m), error)) {
            return false;
        }
        course::RouteData routes = course::buildRoutes(c, b);
        Model rm = routeModel(routes);
        std::string rbase = dir + "/data-kelmor/drive/stage_" + std::to_string(st + 1) + "/root_" + kUnits[st];
        std::string nut = dir + "/data-kelmor/drive/nut/drive_" + kUnits[st] + "_next_plane_order.nut";
        std::string csv = dir + "/data-kelmor/config/ecar_point_param/ecar_point_param_" + kUnits[st];
        // Tables for bits 1, 2 and 4 go to the single_1p, single_2p and versus files.
        if (!writeFile(rbase + ".lno", writeModelFile(rm), error) ||
            !writeFile(rbase + ".lna", writeNodeNameFile(rm), error) ||
            !writeFile(nut, course::nextPlaneOrderNutText(routes), error) ||
            !writeFile(csv + "_single_1p.csv", course::pointParamCsvText(c, routes, 1), error) ||
            // The factory's two-member single play reads the one-member table.
            (st != 3 && !writeFile(csv + "_single_2p.csv", course::pointParamCsvText(c, routes, 2), error)) ||
            !writeFile(csv + "_versus.csv", course::pointParamCsvText(c, routes, 4), error)) {
            return false;
        }
    }
    // One function script serves all four stages and is written only after they all succeed.
    return writeFile(dir + "/data-kelmor/drive/nut/drive_next_plane_order_function.nut",
                     course::nextPlaneFunctionNutText(), error);
}

}  // namespace demodata
