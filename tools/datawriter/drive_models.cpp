#include "datawriter/drive_models.h"

#include <cstdio>

#include "datawriter/demo_tree.h"

namespace demodata {

namespace {

const char* const kUnits[4] = {"grd", "jun", "ice", "fac"};
const char* const kMileageModels[4] = {
    "data-kelmor/drive/stage_1/maileage_grd_Mileage_plane",
    "data-kelmor/drive/stage_2/Scene_jun_mileage_plane_080419",
    "data-kelmor/drive/stage_3/scenes_maileage_ice_ice_mileage_plane",
    "data-kelmor/drive/stage_4/mileage_factory_fac_mileage_plane",
};

}  // namespace

Model mileageModel(const std::vector<course::MileageGate>& gates)
{
    Model m;
    m.nodes.push_back(ModelNode());
    m.nodes[0].matrix = 0;
    m.nodeNames.push_back("mileage_plane");
    m.colors.push_back(ModelColor());
    m.logics.push_back(ModelLogic());
    ModelMaterial mat;
    mat.kind = 1;
    m.materials.push_back(mat);
    ModelSubobj sub;
    for (size_t k = 0; k < gates.size(); ++k) {
        ModelNode node;
        node.parent = 0;
        m.nodes.push_back(node);
        char name[32];
        std::snprintf(name, sizeof name, "mileage_%03zu", k);
        m.nodeNames.push_back(name);
        ModelVertexList v;
        for (const stVector3& p : gates[k].p) v.positions.insert(v.positions.end(), {p.x, p.y, p.z});
        m.vtxLists.push_back(v);
        ModelPrimList prim;
        prim.prims.push_back({0, 1, 2, 3});
        m.primLists.push_back(prim);
        ModelMeshset ms;
        ms.node = static_cast<int>(k + 1);
        ms.vtxList = static_cast<int>(k);
        ms.primList = static_cast<int>(k);
        sub.meshsets.push_back(ms);
    }
    m.subobjs.push_back(sub);
    return m;
}

bool writeDriveModels(const std::string& dir, std::string* error)
{
    for (int st = 0; st < 4; ++st) {
        course::Course c;
        if (!course::loadCourse(std::string(KELMOR_COURSE_DIR) + "/" + kUnits[st] + ".course", &c, error)) return false;
        course::Built b = course::buildCourse(c);
        Model m = mileageModel(course::mileageGates(c, b));
        std::string base = dir + "/" + kMileageModels[st];
        if (!writeFile(base + ".lno", writeModelFile(m), error) ||
            !writeFile(base + ".lna", writeNodeNameFile(m), error)) {
            return false;
        }
    }
    return true;
}

}  // namespace demodata
