#include "datawriter/car_models.h"

#include <set>
#include <vector>

#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "datawriter/model_writer.h"
#include "kelmor/race/game_io.h"

namespace demodata {

namespace {

constexpr int PLAYER_CARS = 6;
// The colour codes 01-04 of the texture names, by cabinet colour.
const char* const l_colour_codes[4] = {"03", "04", "01", "02"};

// Body sources per player car, as the replacement tables list them.
const std::vector<std::vector<const char*>> l_body_sources = {
    {"Q1_A_col_00", "Q1_A_nor", "Q1_A_ref", "Q1_A_parts_alfa", "Q1_A_parts_alfa_nor", "Q1_A_parts_alfa_ref",
     "Q1_A_parts01_col", "Q1_A_parts01_nor", "Q1_A_parts01_ref"},
    {"Q1_B_col_00", "Q1_B_nor", "Q1_B_ref"},
    {"Q2_A_col_00", "Q2_A_nor", "Q2_A_ref"},
    {"Q2_B_col_00", "Q2_B_nor", "Q2_B_ref", "Q2_B_parts_col", "Q2_B_parts_nor", "Q2_B_parts_ref"},
    {"Q3_A_col_00", "Q3_A_nor", "Q3_A_ref", "Q3_A_parts_col", "Q3_A_parts_nor", "Q3_A_parts_ref"},
    {"Q3_B_col_00", "Q3_B_decal", "Q3_B_nor", "Q3_B_ref", "Q3_B_majolla", "Q3_B_parts_col", "Q3_B_parts_decal",
     "Q3_B_parts_nor", "Q3_B_parts_ref"},
};

uint32_t argb(uint32_t rgb) { return 0xFF000000u | rgb; }

std::vector<uint8_t> solidDds(uint32_t rgb) { return checkerDds(4, argb(rgb), argb(rgb)); }

std::string withoutExt(const std::string& s) { return s.substr(0, s.rfind('.')); }
std::string folderOf(const std::string& s) { return s.substr(0, s.rfind('/')); }
std::string nameOf(const std::string& s) { return s.substr(s.rfind('/') + 1); }

bool endsWith(const std::string& s, const std::string& t)
{
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// One box on a node.
void addBox(Model& m, int node, int material, const float c[3], const float h[3])
{
    addBoxMesh(m, node, material, c, h);
}

Model baseModel(const char* root)
{
    Model m;
    m.nodes.push_back(ModelNode());
    m.nodes[0].matrix = 0;
    m.nodeNames.push_back(root);
    ModelColor white;
    white.ambient[0] = white.ambient[1] = white.ambient[2] = 0.5f;
    white.diffuse[0] = white.diffuse[1] = white.diffuse[2] = 0.7f;
    m.colors.push_back(white);
    ModelLogic logic;
    logic.flag = 0x10 | 0x1;  // depth test, blending: the tint's alpha shows
    m.logics.push_back(logic);
    m.subobjs.push_back(ModelSubobj());
    return m;
}

int addTexture(Model& m, const std::string& name)
{
    ModelTexFile t;
    t.name = name;
    t.minFilter = 1;
    m.texFiles.push_back(t);
    m.subobjs[0].texNums.push_back(int32_t(m.texFiles.size() - 1));
    return int(m.texFiles.size() - 1);
}

// A standard shader material (its type carries the value-2 flag) on the
// given textures.
int addMaterial(Model& m, std::vector<int> textures)
{
    ModelMaterial mat;
    mat.kind = 2;
    for (int t : textures) {
        ModelTexRef r;
        r.texIndex = t;
        mat.textures.push_back(r);
    }
    m.materials.push_back(mat);
    return int(m.materials.size() - 1);
}

// A body: the sides on the first texture, the roof on the second. Player
// bodies also carry the environment texture slot, which no material samples
// until the glare buffer exists.
Model bodyModel(const std::string& sides, const std::string& roof, const std::vector<std::string>& more, bool env)
{
    Model m = baseModel("body");
    const int ts = addTexture(m, sides);
    const int tr = addTexture(m, roof);
    for (const std::string& n : more) {
        addTexture(m, n);
    }
    if (env) {
        addTexture(m, "tormek_env.dds");
    }
    const int ms = addMaterial(m, {ts});
    const int mr = addMaterial(m, {tr});
    // The body sits on the wheels, whose centres are about 0.4 up.
    const float body_c[3] = {0.0f, 0.95f, 0.0f}, body_h[3] = {1.0f, 0.45f, 2.0f};
    const float roof_c[3] = {0.0f, 1.6f, -0.3f}, roof_h[3] = {0.8f, 0.2f, 0.9f};
    addBox(m, 0, ms, body_c, body_h);
    addBox(m, 0, mr, roof_c, roof_h);
    return m;
}

// The places the car effects read, as null nodes under the root: each tyre
// node sits 10 units (1.25 model units) above its tyre's contact point,
// the brake light and the mufflers at the tail.
void addEffectNodes(Model& m, int hmufflers)
{
    auto add = [&m](const char* name, float x, float y, float z) { addNamedNode(m, 0, name, x, y, z); };
    add("NULL_TIRE_FL", 1.05f, 0.4f, 1.4f);
    add("NULL_TIRE_FR", -1.05f, 0.4f, 1.4f);
    add("NULL_TIRE_RL", 1.05f, 0.4f, -1.4f);
    add("NULL_TIRE_RR", -1.05f, 0.4f, -1.4f);
    add("NULL_BRAKE_00", 0.0f, 0.3f, -2.0f);
    static const float xs[3][4] = {{0.5f}, {0.5f, -0.5f}, {0.6f, 0.2f, -0.2f, -0.6f}};
    const int row = hmufflers == 4 ? 2 : (hmufflers == 2 ? 1 : 0);
    static const char* const names[4] = {"NULL_MAFF_00", "NULL_MAFF_01", "NULL_MAFF_02", "NULL_MAFF_03"};
    for (int k = 0; k < hmufflers && k < 4; ++k) {
        add(names[k], xs[row][k], 0.2f, -2.05f);
    }
}

// Mufflers by car: two on Q3 A, four on Q2 B and Q3 B, one on the others.
int mufflerCount(int hcar)
{
    using namespace nsKelmorGameDef;
    return hcar == CAR_ID_Q3_A ? 2 : (hcar == CAR_ID_Q2_B || hcar == CAR_ID_Q3_B ? 4 : 1);
}

const char* const l_tire_nodes[4] = {"TIRE_MESH_FR", "TIRE_MESH_FL", "TIRE_MESH_RR", "TIRE_MESH_RL"};

Model tireModel(const std::string& texture)
{
    Model m = baseModel("tire_root");
    const int t = addTexture(m, texture);
    const int mat = addMaterial(m, {t});
    // The display sets each node's height from the suspension (about 0.4)
    // and turns the wheel about it. Vertices are in model space, as the
    // node palettes expect.
    static const float at[4][3] = {{-1.05f, 0.4f, 1.4f}, {1.05f, 0.4f, 1.4f}, {-1.05f, 0.4f, -1.4f},
                                   {1.05f, 0.4f, -1.4f}};
    for (int k = 0; k < 4; ++k) {
        ModelNode n;
        n.parent = 0;
        n.matrix = int16_t(k + 1);
        for (int i = 0; i < 3; ++i) n.translation[i] = at[k][i];
        m.nodes.push_back(n);
        m.nodeNames.push_back(l_tire_nodes[k]);
    }
    const float h[3] = {0.2f, 0.4f, 0.4f};
    for (int k = 0; k < 4; ++k) {
        addBox(m, k + 1, mat, at[k], h);
    }
    return m;
}

Model shadowModel()
{
    Model m = baseModel("shadow");
    const int t = addTexture(m, "car_shadow.dds");
    const int mat = addMaterial(m, {t});
    // A drop shadow wider and longer than the body, so that it shows
    // beside the car.
    const float c[3] = {0.0f, 0.0f, 0.0f}, h[3] = {1.6f, 0.02f, 2.7f};
    addBox(m, 0, mat, c, h);
    return m;
}

bool writeModel(const std::string& base, const Model& m, std::string* error)
{
    return writeFile(base + ".lno", writeModelFile(m), error) &&
           writeFile(base + ".lna", writeNodeNameFile(m), error);
}

bool writeTexture(const std::string& folder, const std::string& name, uint32_t rgb, std::string* error)
{
    return writeFile(folder + "/" + name, solidDds(rgb), error);
}

// Every replacement of a body source, as the tables name them, and its colour.
bool writeBodyTextures(const std::string& folder, const char* stem_c, std::string* error)
{
    const std::string stem(stem_c);
    if (!writeTexture(folder, stem + ".dds", carSourceRgb(), error)) {
        return false;
    }
    const bool sides = endsWith(stem, "_col_00");
    for (int s = 0; s < 4; ++s) {
        const std::string sd = std::to_string(s);
        // A roof source and every part keep the stage colour.
        const uint32_t stage_rgb = carStageRgb(s);
        if (sides) {
            const std::string cut = stem.substr(0, stem.size() - 2);
            for (int c = 0; c < 4; ++c) {
                if (!writeTexture(folder, cut + l_colour_codes[c] + "_" + sd + ".dds", carCabinetRgb(c), error)) {
                    return false;
                }
            }
            if (!writeTexture(folder, stem + "_" + sd + ".dds", carCabinetRgb(-1), error)) {
                return false;
            }
            continue;
        }
        if (!writeTexture(folder, stem + "_" + sd + ".dds", stage_rgb, error)) {
            return false;
        }
        if (stem == "Q3_B_decal" || stem == "Q2_B_parts_col" || stem == "Q3_B_parts_col" ||
            stem == "Q3_B_parts_decal") {
            for (int c = 0; c < 4; ++c) {
                if (!writeTexture(folder, stem + "_" + l_colour_codes[c] + "_" + sd + ".dds", stage_rgb, error)) {
                    return false;
                }
            }
        }
    }
    if (stem == "Q3_B_majolla") {
        for (int c = 0; c < 4; ++c) {
            if (!writeTexture(folder, std::string("Q3_B_majolla_color_") + l_colour_codes[c] + ".dds",
                              carCabinetRgb(c), error)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

uint32_t carCabinetRgb(int hcolor)
{
    switch (hcolor) {
    case 0: return 0xF07814;  // orange
    case 1: return 0x1E46DC;  // blue
    case 2: return 0xE6D214;  // yellow
    case 3: return 0x1EAA28;  // green
    default: return 0x969696;
    }
}

uint32_t carStageRgb(int hstage)
{
    static const uint32_t rgb[4] = {0xA04628, 0x146440, 0xC8E6FA, 0x783C96};
    return hstage >= 0 && hstage < 4 ? rgb[hstage] : 0x000000;
}

uint32_t carTireStageRgb(int hstage)
{
    static const uint32_t rgb[4] = {0x503020, 0x183020, 0x607080, 0x302040};
    return hstage >= 0 && hstage < 4 ? rgb[hstage] : 0x000000;
}

uint32_t carSourceRgb() { return 0xFF00FF; }

uint32_t carEnemyRgb(int hcar_id)
{
    // Spread over the hue circle, bright enough to tell from the road.
    static const uint32_t rgb[21] = {0xE03030, 0x30C0E0, 0xE0E0E0, 0x9050E0, 0x50E090, 0xE09050, 0x3050A0,
                                     0xA0A030, 0xE050A0, 0x30A070, 0xC07030, 0x7070F0, 0x90D040, 0xD04060,
                                     0x40D0D0, 0xB0B0F0, 0xF0B060, 0x609030, 0xF06040, 0x5080C0, 0xC0C060};
    return hcar_id >= 6 && hcar_id < 27 ? rgb[hcar_id - 6] : 0x000000;
}

bool writeCarModels(const std::string& dir, std::string* error)
{
    using namespace nsKelmorGameDef;
    std::set<std::string> done;
    for (int car = 0; car < CAR_ID_TERMINAL; ++car) {
        const emCarId id = emCarId(car);
        const bool player = car < PLAYER_CARS;
        const std::string body_name = withoutExt(clGameIo::getCarBodyFileName(id));
        if (!done.insert(body_name).second) {
            continue;  // the last computer cars share one model
        }
        const std::string folder = dir + "/" + folderOf(body_name);
        Model body;
        if (player) {
            const std::vector<const char*>& src = l_body_sources[car];
            std::vector<std::string> more;
            for (size_t k = 2; k < src.size(); ++k) more.push_back(std::string(src[k]) + ".dds");
            // The sides take the colour texture, the roof the second source.
            body = bodyModel(std::string(src[0]) + ".dds", std::string(src[1]) + ".dds", more, true);
            for (const char* s : src) {
                if (!writeBodyTextures(folder, s, error)) return false;
            }
            if (!writeTexture(folder, "tormek_env.dds", 0x808080, error)) return false;
        } else {
            const std::string name = nameOf(body_name) + "_col.dds";
            body = bodyModel(name, name, {}, false);
            if (!writeTexture(folder, name, carEnemyRgb(car), error)) return false;
        }
        addEffectNodes(body, mufflerCount(car));
        if (!writeModel(dir + "/" + body_name, body, error) ||
            !writeModel(dir + "/" + withoutExt(clGameIo::getCarFileName(id)), body, error)) {
            return false;
        }
        for (int level = 0; level < TIRE_DETAIL_TERMINAL; ++level) {
            const char* tire = clGameIo::getCarTireFileName(id, emTireDetail(level));
            if (tire == nullptr || !done.insert(tire).second) {
                continue;
            }
            const std::string base = withoutExt(tire);
            const std::string tf = dir + "/" + folderOf(base);
            const std::string stem = nameOf(base).substr(0, nameOf(base).find("_tire_")) + "_tire_";
            if (!writeModel(dir + "/" + base, tireModel(stem + "col.dds"), error)) return false;
            if (!player) {
                if (!writeTexture(tf, stem + "col.dds", 0x202020, error)) return false;
                continue;
            }
            if (!writeTexture(tf, stem + "col.dds", carSourceRgb(), error)) return false;
            for (int s = 0; s < 4; ++s) {
                const std::string sd = std::to_string(s);
                if (!writeTexture(tf, stem + "col_" + sd + ".dds", carTireStageRgb(s), error) ||
                    !writeTexture(tf, stem + "nor_" + sd + ".dds", carTireStageRgb(s), error)) {
                    return false;
                }
            }
        }
        const std::string shadow = withoutExt(clGameIo::getShadowCarFileName(id));
        if (done.insert(shadow).second) {
            if (!writeModel(dir + "/" + shadow, shadowModel(), error) ||
                !writeTexture(dir + "/" + folderOf(shadow), "car_shadow.dds", 0x000000, error)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace demodata
