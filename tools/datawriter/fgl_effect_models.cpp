#include "datawriter/fgl_effect_models.h"

#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "datawriter/effect_models.h"
#include "datawriter/model_writer.h"

namespace demodata {

namespace {

struct stAnimated {
    const char* name;
    uint32_t rgb;
    float half;      // half size in world units at scale 1
    float frames;    // the effect's life, over which the motion runs
};

const stAnimated l_animated[] = {
    {"ef_exp01.lno", 0xFFA01E, 5.0f, 50.0f},
    {"ef_smoke01.lno", 0x968C82, 6.0f, 60.0f},
    {"fgl_snow/ef_snow_smoke01.lno", 0xF0F5FF, 8.0f, 60.0f},
    {"fgl_ice/ef_ice_smoke01.lno", 0x96E6FF, 6.0f, 20.0f},
};

struct stFglBillboard {
    const char* name;
    uint32_t rgb;
    bool additive;
    float half;
};

const stFglBillboard l_billboards[] = {
    {"ef_exp_fire210.lno", 0xFF6414, true, 3.0f},   {"ef_smk_black.lno", 0x1E1E1E, false, 3.0f},
    {"ef_smk_gray.lno", 0x8C8C8C, false, 3.0f},     {"ef_exp_fire200.lno", 0xFF5000, true, 4.0f},
    {"ef_exp_flare300.lno", 0xFFF0C8, true, 5.0f},  {"ef_smk_red.lno", 0x8C2814, false, 3.0f},
};

// The node grows to one and a half times its size and turns half a turn
// over the effect's life.
ModelMotion growAndTurn(float hframes)
{
    ModelMotion m;
    m.endFrame = hframes;
    ModelSubmotion scale;
    scale.type = 0x38000;  // scaling x, y, z of node 0
    scale.ipType = 0x2;
    scale.endFrame = hframes;
    keyF3(scale, 0, 1.0f, 1.0f, 1.0f);
    keyF3(scale, hframes, 1.5f, 1.5f, 1.5f);
    m.submotions.push_back(scale);
    ModelSubmotion turn;
    turn.type = 0x2000;  // rotation z of node 0
    turn.ipType = 0x2;
    turn.endFrame = hframes;
    keyA32(turn, 0, 0);
    keyA32(turn, hframes, 0x8000);
    m.submotions.push_back(turn);
    return m;
}

// The material fades in the last third of the life.
ModelMotion fadeOut(float hframes)
{
    ModelMotion m;
    m.type = 0x20010;  // material motion
    m.endFrame = hframes;
    ModelSubmotion alpha;
    alpha.type = 0x1000;  // alpha of material 0
    alpha.ipType = 0x20002;
    alpha.endFrame = hframes;
    keyF1(alpha, 0, 1.0f);
    keyF1(alpha, hframes * 2.0f / 3.0f, 1.0f);
    keyF1(alpha, hframes, 0.3f);
    m.submotions.push_back(alpha);
    return m;
}

std::string withExtension(const std::string& hmodel, const char* hext)
{
    return hmodel.substr(0, hmodel.size() - 4) + hext;
}

}  // namespace

uint32_t fglEffectRgb(const std::string& name)
{
    for (const stAnimated& a : l_animated) {
        if (name == a.name) return a.rgb;
    }
    for (const stFglBillboard& b : l_billboards) {
        if (name == b.name) return b.rgb;
    }
    return 0;
}

bool writeFglEffectModels(const std::string& dir, std::string* error)
{
    const std::string base = dir + "/data-kelmor/effect/";
    for (const stAnimated& a : l_animated) {
        const std::string file = base + a.name;
        const std::string texture = withExtension(file, ".dds");
        Model m = boxModel(texture.substr(texture.rfind('/') + 1), a.half);
        // Fire and clouds glow in their own colour, whatever the light.
        for (float& e : m.colors[0].emission) e = 1.0f;
        const uint32_t argb = 0xFF000000u | a.rgb;
        if (!writeFile(file, writeModelFile(m), error) || !writeFile(texture, checkerDds(4, argb, argb), error) ||
            !writeFile(withExtension(file, ".lnm"), writeMotionFile(growAndTurn(a.frames)), error) ||
            !writeFile(withExtension(file, ".lnv"), writeMotionFile(fadeOut(a.frames), "NLMA"), error)) {
            return false;
        }
    }
    for (const stFglBillboard& b : l_billboards) {
        if (!writeFile(base + b.name, writeModelFile(effectBillboard(b.rgb, b.additive, b.half)), error)) {
            return false;
        }
    }
    return true;
}

}  // namespace demodata
