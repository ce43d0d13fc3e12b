/*
 * Writes the entry menus' files. It makes six one-colour 4 x 4 textures and builds one model with
 * one root node, one subobject and six materials. Material k uses texture k, so a colour index
 * picks both. Box meshes are then added: the ground, a pad for each `CAR_DATA` entry and four
 * stage landmarks. Last come the model file and the two settings scripts. The first failing write
 * returns false, and nothing after it is written.
 */
#include "datawriter/menu_data.h"

#include <cstdint>

#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "datawriter/model_writer.h"
#include "kelmor/menu/select_layout.h"

namespace demodata {

namespace {

// Colour index 0 of the model.
const uint32_t kGroundRgb = 0xB08850;
const uint32_t kPadRgb = 0xE0E0E0;
// Indexed by stage, giving colour indices 2 to 5.
const uint32_t kLandmarkRgb[4] = {0xD05020, 0x20A040, 0xA0D0FF, 0x707080};

// Light from above, a little from the cameras' side; a mild glare.
const char* const kConfig =
    "BGM_VOLUME <- 0.8\n"
    "LIGHT_DIRECTION <- 0.35\n"
    "LIGHT_COLOR_R <- 1.0\n"
    "LIGHT_COLOR_G <- 0.96\n"
    "LIGHT_COLOR_B <- 0.9\n"
    "LIGHT_COLOR_A <- 1.0\n"
    "LIGHT_INTENSITY <- 1.0\n"
    "LIGHT_SPECULAR_R <- 0.3\n"
    "LIGHT_SPECULAR_G <- 0.3\n"
    "LIGHT_SPECULAR_B <- 0.3\n"
    "LIGHT_AMBIENT_R <- 0.35\n"
    "LIGHT_AMBIENT_G <- 0.35\n"
    "LIGHT_AMBIENT_B <- 0.4\n"
    "HDR_GAMMA_THRESHOLD <- 1.0\n"
    "HDR_LUMINANCE_THRESHOLD <- 0.0\n"
    "HDR_DEPTH_OFFSET <- 0.99985\n"
    "HDR_DEPTH_MAX <- 0.92\n"
    "HDR_DEPTH_SCALE <- 0.92\n"
    "HDR_COLOR_OFFSET <- 0.05\n";

// For example, index 3 gives `selectmap2_3.dds`.
std::string textureName(int hindex) { return "selectmap2_" + std::to_string(hindex) + ".dds"; }

}  // namespace

// A stage outside 0 to 3 gets 0.
uint32_t selectMapLandmarkRgb(int hstage) { return hstage >= 0 && hstage < 4 ? kLandmarkRgb[hstage] : 0; }

bool writeMenuData(const std::string& dir, std::string* error)
{
    const std::string base = dir + "/data-kelmor/menu/";
    // This order fixes the colour indices that `addBoxMesh` takes below: 0 is the ground, 1 a pad,
    // and 2 + s the landmark of stage s.
    const uint32_t colours[6] = {kGroundRgb, kPadRgb, kLandmarkRgb[0], kLandmarkRgb[1], kLandmarkRgb[2], kLandmarkRgb[3]};

    Model m;
    m.nodes.push_back(ModelNode());
    m.nodes[0].matrix = 0;
    m.nodeNames = {"root"};
    m.colors.push_back(ModelColor());
    m.logics.push_back(ModelLogic());
    m.subobjs.push_back(ModelSubobj());
    // Each pass appends exactly one material, one texture file and one subobject texture number,
    // so index k means the same texture in every list.
    for (int k = 0; k < 6; ++k) {
        ModelMaterial mat;
        ModelTexRef t;
        t.texIndex = k;
        mat.textures.push_back(t);
        m.materials.push_back(mat);
        ModelTexFile f;
        f.name = textureName(k);
        f.minFilter = 5;
        m.texFiles.push_back(f);
        m.subobjs[0].texNums.push_back(k);
        // Adds a full alpha byte, so the ground colour 0xB08850 becomes 0xFFB08850.
        const uint32_t argb = 0xFF000000u | colours[k];
        if (!writeFile(base + "map/" + textureName(k), checkerDds(4, argb, argb), error)) {
            return false;
        }
    }

    const float* c = SELECT_MAP_CENTER;
    // The ground box's centre sits 2 below this height and its half-height is 2, so its top face
    // is exactly at -106. It spans 1600 x 1600 around the map centre.
    const float ground_top = -106.0f;
    const float ground[3] = {c[0], ground_top - 2.0f, c[2]};
    const float ground_half[3] = {800.0f, 2.0f, 800.0f};
    addBoxMesh(m, 0, 0, ground, ground_half);
    for (const stCarData& car : CAR_DATA) {
        // The centre is 0.5 above the ground and the half-height is 0.5, so each 32 x 32 pad runs
        // from -106 to -105.
        const float pad[3] = {car.pos_x, ground_top + 0.5f, car.pos_z};
        const float pad_half[3] = {16.0f, 0.5f, 16.0f};
        addBoxMesh(m, 0, 1, pad, pad_half);
    }
    for (int s = 0; s < 4; ++s) {
        const float* l = STAGE_LANDMARK[s];
        // The centre is 40 above the ground and the half-height is 40, so each landmark stands on
        // the ground, 80 tall and 50 wide.
        const float mark[3] = {l[0], ground_top + 40.0f, l[2]};
        const float mark_half[3] = {25.0f, 40.0f, 25.0f};
        addBoxMesh(m, 0, 2 + s, mark, mark_half);
    }
    // The attract screens' settings: the ranking screen's music level.
    return writeFile(base + "map/selectmap2.lno", writeModelFile(m), error) &&
           writeFile(base + "config.nut", std::string(kConfig), error) &&
           writeFile(dir + "/data-kelmor/attract/config.nut", "BGM_VOLUME <- 0.8\n", error);
}

}  // namespace demodata
