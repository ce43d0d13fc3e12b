#include "datawriter/effect_models.h"

#include <string>
#include <vector>

#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "datawriter/model_writer.h"

namespace demodata {

namespace {

struct stBillboard {
    const char* name;
    uint32_t rgb;
    bool additive;
    float half;  // half size in world units
};

// Smoke pools, debris pools, the boost fire and the water kinds. Debris
// stands apart from the smoke and the ground it flies over: dark clods over
// dirt, soil and snow; red clay and pale sludge against the dark mud clouds.
const stBillboard l_billboards[] = {
    {"ef_ch_smoke2.lno", 0xD2B478, false, 3.0f},
    {"ef_ch_gravel.lno", 0x6E5A46, false, 1.0f},
    {"ef_ch_cloud_dast2.lno", 0xC8BEAA, false, 3.0f},
    {"ef_ch_gravel2.lno", 0x645032, false, 1.0f},
    {"ef_ch_smoke3.lno", 0xC86428, false, 3.0f},
    {"ef_ch_smoke4.lno", 0xA08C78, false, 3.0f},
    {"ef_ch_smoke5.lno", 0x8C8C96, false, 3.0f},
    {"ef_ch_snowsmoke.lno", 0xE6F0FF, false, 3.0f},
    {"ef_ch_gravel3.lno", 0xB4C8DC, false, 1.0f},
    {"ef_ch_icecrash_a.lno", 0xA0DCFF, false, 2.0f},
    {"ef_ch_icecrash_b.lno", 0x8CC8F0, false, 2.0f},
    {"ef_ch_gc_doro.lno", 0x64320A, false, 3.0f},
    {"ef_ch_fc_doro.lno", 0x3C3C14, false, 3.0f},
    {"broken_piece/ef_E/ef_b_col01.lno", 0x3A2A1E, false, 1.5f},
    {"broken_piece/ef_E/ef_b_col02.lno", 0x2E2218, false, 1.5f},
    {"broken_piece/ef_E/ef_b_col03.lno", 0x463224, false, 1.5f},
    {"broken_piece/ef_E/ef_b_col04.lno", 0xD2EBFF, false, 1.5f},
    {"ef_ch_gc_dorohane_a.lno", 0xB43C28, false, 2.5f},
    {"ef_ch_gc_dorohane_b.lno", 0x9C3220, false, 2.5f},
    {"ef_ch_fc_dorohane_a.lno", 0xA0A050, false, 2.5f},
    {"ef_ch_fc_dorohane_b.lno", 0x8C8C46, false, 2.5f},
    {"ef_ch_boostfire.lno", 0xFF7814, true, 2.0f},
    {"ef_ch_shibuki_c.lno", 0x8CC8FF, true, 2.0f},
    {"ef_ch_splash.lno", 0x78B4F0, true, 3.0f},
    {"ef_stg_steam.lno", 0xF0F0F0, false, 3.0f},
    {"ef_ch_tatenami.lno", 0x5AA0E6, true, 3.0f},
};

// Billboards drawn with a texture of their own (position, colour and
// texture coordinates): the sparks, whose vertices carry the same layout,
// and the boost-bonus orbs.
struct stTextured {
    const char* name;  // under data-kelmor/
    const char* texture;
    uint32_t rgb;
    float half;
};
const stTextured l_textured[] = {
    {"effect/ef_ch_hit_line.lno", "ef_ch_hit_rub.dds", 0xFFDC50, 1.0f},
    {"effect/ef_ch_hit_rub.lno", "ef_ch_hit_rub.dds", 0xFFDC50, 1.0f},
    {"effect/ef_ch_hit_rubmaru.lno", "ef_ch_hit_rub.dds", 0xFFDC50, 1.0f},
    // The orbs fly at window depth 0.4 to 0.5, some 50 units before the
    // race camera: a glow of a few dozen pixels there.
    {"console/boost_bonus/ef_hikari_red.lno", "ef_hikari_red.dds", 0xFF3C28, 2.0f},
    {"console/boost_bonus/ef_hikariato_red.lno", "ef_hikariato_red.dds", 0xFF8C50, 1.2f},
};

struct stSolid {
    const char* name;
    uint32_t rgb;
    float half;  // half size in model units
    // A material motion scrolling the texture along u (1) or v (2) once in
    // this many frames; 0: none.
    int scroll = 0;
    float period = 0.0f;
};

// Models drawn through the draw objects: the boost body (its flame flowing
// back) and ring (turning), the brake lights lit and half.
const stSolid l_models[] = {
    {"ef_ch_boostobj.lno", 0x3C8CFF, 0.25f, 2, 20.0f},
    {"ef_ch_boostcircle.lno", 0x96DCFF, 0.25f, 1, 30.0f},
    {"ef_Q1a_brake.lno", 0xFF1E1E, 0.2f},
    {"ef_Q1b_brake.lno", 0xFF1E1E, 0.2f},
    {"ef_Q2a_brake.lno", 0xFF1E1E, 0.2f},
    {"ef_Q2b_brake.lno", 0xFF1E1E, 0.2f},
    {"ef_Q3a_brake.lno", 0xFF1E1E, 0.2f},
    {"ef_Q3b_brake.lno", 0xFF1E1E, 0.2f},
    {"ef_Q1a_brake_harf.lno", 0x781010, 0.2f},
    {"ef_Q1b_brake_harf.lno", 0x781010, 0.2f},
    {"ef_Q2a_brake_harf.lno", 0x781010, 0.2f},
    {"ef_Q2b_brake_harf.lno", 0x781010, 0.2f},
    {"ef_Q3a_brake_harf.lno", 0x781010, 0.2f},
    {"ef_Q3b_brake_harf.lno", 0x781010, 0.2f},
    {"ef_Q1oc_brake_harf.lno", 0x781010, 0.2f},
    {"ef_Q2oc_brake_harf.lno", 0x781010, 0.2f},
    {"ef_Q3oc_brake_harf.lno", 0x781010, 0.2f},
};

// One camera-facing quad as a single strip of coloured vertices, with
// texture coordinates when it names a texture.
Model billboard(const stBillboard& b, const char* htexture = nullptr)
{
    Model m = boxModel(htexture != nullptr ? htexture : "none.dds", 1.0f);
    if (htexture == nullptr) {
        m.texFiles.clear();
        m.materials[0].textures.clear();
        m.subobjs[0].texNums.clear();
    }
    if (b.additive) {
        m.logics[0].dstRGB = 1;  // GL_ONE
    }
    m.logics[0].alphaRef = 0.0f;
    ModelVertexList v;
    const float xs[4] = {-b.half, b.half, -b.half, b.half}, ys[4] = {-b.half, -b.half, b.half, b.half};
    for (int k = 0; k < 4; ++k) {
        v.positions.insert(v.positions.end(), {xs[k], ys[k], 0.0f});
        v.colors.insert(v.colors.end(),
                        {uint8_t(b.rgb >> 16), uint8_t(b.rgb >> 8), uint8_t(b.rgb), uint8_t(0xFF)});
        if (htexture != nullptr) {
            v.uvs.insert(v.uvs.end(), {k % 2 == 0 ? 0.0f : 1.0f, k < 2 ? 0.0f : 1.0f});
        }
    }
    m.vtxLists = {v};
    ModelPrimList p;
    p.prims = {{0, 1, 2, 3}};
    m.primLists = {p};
    return m;
}

std::string textureOf(const std::string& model) { return model.substr(0, model.size() - 4) + ".dds"; }

uint32_t scaledRgb(uint32_t hrgb, float hk)
{
    uint32_t out = 0;
    for (int sh = 0; sh <= 16; sh += 8) out |= uint32_t(float((hrgb >> sh) & 0xFF) * hk) << sh;
    return out;
}

// A material motion moving material 0's first texture once along u (1) or
// v (2) over hperiod frames; the draw object wraps it round.
ModelMotion scrollMotion(int haxis, float hperiod)
{
    ModelMotion mo;
    mo.type = 0x20010;  // material motion
    mo.startFrame = 0.0f;
    mo.endFrame = hperiod;
    ModelSubmotion s;
    s.type = haxis == 1 ? 0x800000u : 0x1000000u;  // texture offset u or v
    s.ipType = 0x20002;                           // linear, clamped
    s.id = 0;                                     // material 0, texture 0
    s.startFrame = 0.0f;
    s.endFrame = hperiod;
    keyF1(s, 0.0f, 0.0f);
    keyF1(s, hperiod, 1.0f);
    mo.submotions.push_back(s);
    return mo;
}

}  // namespace

Model effectBillboard(uint32_t rgb, bool additive, float half) { return billboard({"", rgb, additive, half}); }

uint32_t effectRgb(const std::string& name)
{
    for (const stBillboard& b : l_billboards) {
        if (name == b.name) return b.rgb;
    }
    for (const stSolid& s : l_models) {
        if (name == s.name) return s.rgb;
    }
    for (const stTextured& t : l_textured) {
        if ("../" + name == t.name || "effect/" + name == t.name) return t.rgb;
    }
    return name == "sp_ef_tiya.dds" ? 0x808080 : 0;
}

bool writeEffectModels(const std::string& dir, std::string* error)
{
    const std::string base = dir + "/data-kelmor/effect/";
    for (const stBillboard& b : l_billboards) {
        if (!writeFile(base + b.name, writeModelFile(billboard(b)), error)) return false;
    }
    for (const stSolid& s : l_models) {
        const std::string tex = textureOf(s.name);
        Model m = boxModel(tex, s.half);
        m.logics[0].flag = 0x10;  // depth test, opaque
        // Lights and flames glow: their colour is their own, whatever the light.
        for (float& e : m.colors[0].emission) e = 1.0f;
        // An animated model's texture is striped, so that its motion shows.
        const uint32_t dim = s.scroll == 0 ? s.rgb : scaledRgb(s.rgb, 0.7f);
        if (!writeFile(base + s.name, writeModelFile(m), error) ||
            !writeFile(base + tex, checkerDds(4, 0xFF000000u | s.rgb, 0xFF000000u | dim), error) ||
            (s.scroll != 0 && !writeFile(base + std::string(s.name).replace(std::string(s.name).size() - 4, 4, ".lnv"),
                                         writeMotionFile(scrollMotion(s.scroll, s.period), "NLMA"), error))) {
            return false;
        }
    }
    for (const stTextured& t : l_textured) {
        const std::string file = dir + "/data-kelmor/" + t.name;
        const std::string folder = file.substr(0, file.rfind('/') + 1);
        const uint32_t argb = 0xFF000000u | t.rgb;
        if (!writeFile(file, writeModelFile(billboard({t.name, 0xFFFFFF, true, t.half}, t.texture)), error) ||
            !writeFile(folder + t.texture, checkerDds(4, argb, argb), error)) {
            return false;
        }
    }
    // A grey mark texture, so the subtracted marks darken the road.
    return writeFile(base + "sp_ef_tiya.dds", checkerDds(4, 0xFF808080u, 0xFF808080u), error);
}

}  // namespace demodata
