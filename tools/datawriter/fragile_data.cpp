/*
 * Generates the breakable-object data: shared definition scripts, then one script plus checker
 * textures and models per kind, then the models start-up preloads, then each stage's layout
 * scripts built from its course file. writeFragileData runs these steps in that order and stops at
 * the first failed write. The kind table l_kinds drives all of it. kindText turns a kind into
 * script values, standingModel and brokenModel turn it into geometry, and writeLayouts checks each
 * course placement against it. The file names the scripts build (MODEL, the variation functions,
 * the layout paths) follow the same patterns as the paths the writers use, so both sides must
 * change together.
 */
#include "datawriter/fragile_data.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "datawriter/course.h"
#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "datawriter/model_writer.h"
#include "datawriter/source_dirs.h"
#include "startup_objects.h"

namespace demodata {

namespace {

// Script folder, relative to the output dir. It is also embedded in the layout function script, so
// the scripts refer to the same relative paths.
const char* const NUT = "data-kelmor/fragile/nut/";
// Model folder, relative to the output dir. kindText embeds it in MODEL, so the variation
// functions rebuild the same file names writeKind writes.
const char* const MODEL_DIR = "data-kelmor/fragile/model/";
// Course file stems, indexed by stage number 0 to 3 in the same order as the STAGE_ID_ values of
// confDefText.
const char* const kUnits[4] = {"grd", "jun", "ice", "fac"};
// The kind letter belonging to each stage index. A stage accepts kinds starting with this letter
// or with 'g'.
const char* const kStageLetters = "cjsf";

// Effect bits and sound kinds by name, as the common definitions give them.
enum { SMOKE = 2, EXPL = 8, FIRE = 16, SPARK = 64, SNOW = 256, ICE = 2048 };
// Sound numbers follow kSoundNames index for index, so S_NONE (-1) maps to FGL_SOUND_NONE and
// every other value to the FGL_SOUND_ constant confDefText gives it.
enum {
    S_NONE = -1, S_BOM, S_WOOD, S_PLATE, S_PYLON, S_TIRE, S_CAMPINGCAR, S_CESSNA, S_CAR, S_ELEPOLE, S_BIGBOM,
    S_SIGNAL, S_BIGSCREEN, S_IRONTOWER, S_CONIFER, S_KANOO, S_ICEBROCK, S_WATERTANK, S_CONTAINER, S_BIGTREE,
    S_LODGE, S_ICE, S_YAGURA, S_SNOWBALL, S_CRANE, S_HUGE_PIPE, S_MINI_CAR, S_TANK, S_REBAR, S_STEAM_PIPE, S_BLOCK,
};
// Must keep the enum's order: entry s is emitted as FGL_SOUND_<name> <- s.
const char* const kSoundNames[30] = {
    "BOM",    "WOOD",      "PLATE",     "PYLON",   "TIRE",      "CAMPINGCAR", "CESSNA", "CAR",
    "ELEPOLE", "BIGBOM",   "SIGNAL",    "BIGSCREEN", "IRONTOWER", "CONIFER", "KANOO",  "ICEBROCK",
    "WATERTANK", "CONTAINER", "BIGTREE", "LODGE",   "ICE",       "YAGURA",     "SNOWBALL", "CRANE",
    "HUGE_PIPE", "MINI_CAR", "TANK",     "REBAR",   "STEAM_PIPE", "BLOCK",
};

// name, sphere, w, h, d, parts, tip, effect, track, sound, textures, shadows, colour, mass
const std::vector<FragileKind> l_kinds = {
    {"g_01", false, 6, 10, 6, 3, false, 0, 0, S_PYLON, 2, 1, 0xff6a00, 4},
    {"g_02", false, 6, 12, 6, 3, false, 0, 0, S_PYLON, 2, 0, 0xff3000, 4},
    {"g_03", true, 10, 10, 10, 4, false, SMOKE, 0, S_TIRE, 1, 1, 0x202020, 6},
    {"g_04", false, 10, 24, 10, 5, false, SMOKE, 0, S_TIRE, 1, 0, 0x303030, 6},
    {"g_05", false, 8, 12, 8, 4, false, EXPL | FIRE, FIRE, S_BOM, 2, 1, 0xc02020, 6},
    {"g_06", false, 12, 16, 12, 5, false, EXPL | FIRE, SMOKE, S_BIGBOM, 1, 0, 0xd0a000, 8},
    {"g_07", false, 12, 12, 12, 6, false, SMOKE, 0, S_WOOD, 2, 1, 0xa0703c, 5},
    {"g_08", false, 8, 8, 8, 4, false, SMOKE, 0, S_WOOD, 1, 0, 0xb08040, 4},
    {"g_09", false, 30, 10, 3, 5, false, 0, 0, S_WOOD, 2, 0, 0xe0e0e0, 4},
    {"g_10", false, 45, 10, 3, 6, false, SPARK, 0, S_PLATE, 1, 0, 0x909090, 5},
    {"g_11", false, 16, 24, 2, 3, true, SPARK, 0, S_PLATE, 2, 1, 0x2060d0, 5},
    {"g_12", false, 20, 16, 2, 3, true, SPARK, 0, S_PLATE, 1, 0, 0xe0c000, 5},
    {"g_13", false, 4, 40, 4, 4, true, SPARK, 0, S_SIGNAL, 1, 1, 0x40a040, 6},
    {"g_14", false, 4, 60, 4, 5, true, SPARK, 0, S_ELEPOLE, 1, 0, 0x806040, 8},
    {"g_15", false, 16, 12, 30, 6, false, EXPL | FIRE | SPARK, FIRE, S_CAR, 2, 1, 0x5080a0, 10},
    {"g_16", false, 20, 14, 20, 0, true, SMOKE, 0, S_BLOCK, 1, 0, 0x8a7a6a, 12},
    {"g_18", false, 24, 24, 50, 0, true, SPARK, 0, S_CONTAINER, 2, 1, 0x2080c0, 20},
    {"g_19", true, 16, 16, 16, 5, false, SMOKE, 0, S_WATERTANK, 1, 0, 0x4090a0, 8},
    {"g_20", false, 30, 30, 4, 6, true, SPARK | SMOKE, 0, S_BIGSCREEN, 1, 0, 0x303040, 10},
    {"g_21", false, 10, 50, 10, 6, true, SPARK, 0, S_IRONTOWER, 1, 1, 0xa04020, 10},
    {"g_22", false, 30, 24, 30, 8, false, SMOKE, SMOKE, S_LODGE, 2, 0, 0x907050, 10},
    {"g_23", false, 12, 10, 20, 5, false, EXPL | SPARK, 0, S_MINI_CAR, 2, 1, 0xe05080, 8},
    {"g_24", false, 16, 18, 36, 6, false, EXPL | FIRE, FIRE, S_CAMPINGCAR, 1, 0, 0xf0f0d0, 12},
    {"g_31", false, 12, 24, 12, 6, false, SMOKE, 0, S_WOOD, 1, 0, 0x9a6a38, 6},
    {"g_32", false, 4, 6, 4, 0, false, 0, 0, S_PYLON, 1, 0, 0xff8000, 3},
    {"g_33", true, 8, 8, 8, 3, false, SMOKE, 0, S_TIRE, 1, 0, 0x282828, 5},
    {"g_34", false, 8, 12, 8, 0, false, EXPL, 0, S_BOM, 1, 0, 0x30a030, 6},
    {"g_35", false, 14, 20, 2, 0, true, 0, 0, S_NONE, 1, 0, 0xf0f0f0, 4},
    {"g_36", false, 16, 8, 8, 4, false, SMOKE, 0, S_BLOCK, 2, 0, 0xb0b0a0, 8},
    {"g_51", true, 20, 20, 20, 4, false, EXPL, 0, S_BIGBOM, 1, 0, 0xe02020, 4},
    {"c_03", false, 6, 30, 6, 4, true, SMOKE, 0, S_WOOD, 2, 1, 0x3a8a3a, 6},
    {"c_04", true, 24, 24, 24, 0, true, SMOKE, 0, S_BLOCK, 1, 0, 0x9a5a3a, 15},
    {"c_05", false, 16, 50, 16, 6, true, SMOKE, 0, S_YAGURA, 1, 0, 0x7a5030, 10},
    {"c_08", false, 16, 18, 36, 6, false, EXPL | FIRE, FIRE, S_CAMPINGCAR, 2, 0, 0xe0d0b0, 12},
    {"c_09", false, 8, 12, 8, 4, false, EXPL | FIRE, FIRE, S_BOM, 1, 1, 0xd04010, 6},
    {"c_10", false, 40, 30, 30, 0, true, SMOKE, 0, S_LODGE, 1, 0, 0x8a6040, 20},
    {"c_11", false, 16, 24, 2, 3, true, SPARK, 0, S_PLATE, 1, 1, 0xd0a020, 5},
    {"c_13", false, 16, 12, 30, 6, false, EXPL | FIRE | SPARK, SMOKE, S_CAR, 2, 0, 0x8090a0, 10},
    {"c_14", false, 30, 10, 3, 5, false, 0, 0, S_WOOD, 1, 0, 0xc0a080, 4},
    {"c_15", false, 10, 50, 10, 6, true, SPARK, 0, S_IRONTOWER, 1, 0, 0x707070, 10},
    {"c_51", false, 40, 12, 30, 6, false, EXPL | FIRE, FIRE, S_CESSNA, 1, 0, 0xf0f0f0, 10},
    {"c_52", true, 20, 20, 20, 4, false, EXPL, 0, S_BIGBOM, 1, 0, 0x2040e0, 4},
    {"j_01", false, 14, 70, 14, 5, true, SMOKE, 0, S_BIGTREE, 2, 1, 0x2a6a2a, 12},
    {"j_05", false, 8, 6, 30, 3, false, SMOKE, 0, S_KANOO, 2, 0, 0xc06020, 5},
    {"j_06", false, 4, 60, 4, 5, true, SPARK, 0, S_ELEPOLE, 1, 0, 0x705030, 8},
    {"j_52", false, 24, 20, 24, 6, false, SMOKE, SMOKE, S_LODGE, 1, 0, 0x8a7040, 8},
    {"s_01", true, 16, 16, 16, 4, false, SNOW, 0, S_SNOWBALL, 2, 0, 0xf8f8ff, 6},
    {"s_02", false, 16, 16, 16, 6, false, ICE, 0, S_ICEBROCK, 2, 1, 0xa0d8f0, 8},
    {"s_03", false, 14, 60, 14, 5, true, SNOW, 0, S_CONIFER, 2, 1, 0x1a5a3a, 10},
    {"s_04", false, 24, 24, 24, 8, false, ICE, ICE, S_ICE, 1, 0, 0x90c8f0, 12},
    {"s_05", true, 12, 12, 12, 3, false, SNOW, 0, S_SNOWBALL, 1, 0, 0xf0f0f8, 5},
    {"s_06", false, 16, 24, 2, 3, true, SPARK | SNOW, 0, S_PLATE, 1, 0, 0x2050c0, 5},
    {"s_07", false, 6, 10, 6, 3, false, SNOW, 0, S_PYLON, 1, 0, 0xff6000, 4},
    {"s_08", false, 30, 24, 30, 8, false, SNOW | SMOKE, 0, S_LODGE, 1, 0, 0x7a5a3a, 10},
    {"s_09", false, 30, 10, 3, 5, false, SNOW, 0, S_WOOD, 1, 0, 0x8a6a4a, 4},
    {"s_12", false, 24, 24, 50, 0, true, SPARK, 0, S_CONTAINER, 1, 0, 0xc03030, 20},
    {"s_15", true, 20, 20, 20, 6, false, EXPL | FIRE, FIRE, S_TANK, 1, 0, 0x506050, 10},
    {"s_51", false, 6, 30, 6, 3, false, ICE, 0, S_ICE, 1, 0, 0xc0e8ff, 4},
    {"s_52", false, 10, 40, 10, 4, false, ICE, 0, S_ICE, 1, 0, 0xb0e0ff, 8},
    {"s_53", false, 30, 30, 8, 6, false, ICE | SNOW, 0, S_ICEBROCK, 1, 0, 0xa8d8f8, 10},
    {"s_54", false, 14, 50, 14, 5, true, ICE, ICE, S_ICE, 1, 0, 0x98d0f8, 10},
    {"f_02", false, 14, 14, 50, 4, false, SPARK | SMOKE, 0, S_HUGE_PIPE, 2, 1, 0x808890, 12},
    {"f_03", false, 8, 8, 40, 4, false, SPARK | SMOKE, SMOKE, S_STEAM_PIPE, 1, 0, 0xa0a0a8, 8},
    {"f_04", true, 20, 20, 20, 6, false, EXPL | FIRE, FIRE, S_TANK, 1, 1, 0x607060, 10},
    {"f_07", false, 20, 6, 30, 5, false, SPARK, 0, S_REBAR, 1, 0, 0x8a4a2a, 8},
    {"f_51", false, 16, 80, 16, 6, true, SPARK, 0, S_CRANE, 1, 0, 0xf0c000, 14},
    {"f_52", false, 24, 24, 50, 0, true, SPARK, 0, S_CONTAINER, 2, 0, 0x30a060, 20},
    {"f_53", false, 12, 16, 12, 5, false, EXPL | FIRE, FIRE, S_BIGBOM, 1, 0, 0xd02020, 8},
};

// Upper-cases the first letter by its offset from 'a' and drops the separator at index 1, so
// "g_05" becomes "FRAGILE_ID_G05". This expects a lowercase first letter.
std::string idName(const std::string& hkind)
{
    std::string s = "FRAGILE_ID_";
    s += char(hkind[0] - 'a' + 'A');
    return s + hkind.substr(2);
}

// Fixed four decimals, so 1.6f prints as "1.6000" and 0.0f as "0.0000".
std::string num(float v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", double(v));
    return b;
}

// The names the kind and layout files use.
std::string confDefText()
{
    // Builds the shared script constants the kind and layout files refer to by name.
    std::ostringstream o;
    o << "// Common names of the breakable-object scripts.\n";
    o << "FRAGILE_ID_NONE <- 0\nFRAGILE_ID_GXX <- 999\n";
    const char letters[5] = {'G', 'C', 'J', 'S', 'F'};
    // Emits 80 IDs per letter as letter index * 100 + n, so FRAGILE_ID_S03 <- 303. The letter
    // order GCJSF matches "gcjsf" in fragileKindId, so both agree on each kind's number.
    for (int l = 0; l < 5; ++l) {
        for (int n = 1; n <= 80; ++n) {
            char b[48];
            std::snprintf(b, sizeof b, "FRAGILE_ID_%c%02d <- %d\n", letters[l], n, l * 100 + n);
            o << b;
        }
    }
    // The FGLEFF_TYPE_ bit values include the SMOKE, EXPL, FIRE, SPARK, SNOW and ICE values of the
    // enum above, so kind effect numbers read as these flags.
    o << "HITACTION_TYPE_NORMAL <- 0\nHITACTION_TYPE_SPLIT <- 1\n"
         "LOWSPEEDACTION_TYPE_PUSH <- 0\nLOWSPEEDACTION_TYPE_TIP <- 1\n"
         "COLLISION_TYPE_BOX <- 0\nCOLLISION_TYPE_SPHERE <- 1\nCOLLISION_TYPE_NONE <- 2\n"
         "FGLEFF_TYPE_HITMARK <- 1\nFGLEFF_TYPE_SMOKE <- 2\nFGLEFF_TYPE_GLASS <- 4\nFGLEFF_TYPE_EXPLOSION <- 8\n"
         "FGLEFF_TYPE_FIRE <- 16\nFGLEFF_TYPE_SPARK_R <- 32\nFGLEFF_TYPE_SPARK_S <- 64\nFGLEFF_TYPE_STEAM <- 128\n"
         "FGLEFF_TYPE_SNOW <- 256\nFGLEFF_TYPE_SPRAY <- 512\nFGLEFF_TYPE_WATER <- 1024\nFGLEFF_TYPE_ICE <- 2048\n"
         "FGL_SOUND_NONE <- -1\n";
    // One constant per sound name, valued by its index.
    for (int s = 0; s < 30; ++s) {
        o << "FGL_SOUND_" << kSoundNames[s] << " <- " << s << "\n";
    }
    // Stage IDs in the same order as kUnits and kStageLetters.
    o << "STAGE_ID_GRAND_CANYON <- 0\nSTAGE_ID_JUNGLE_MOUNTAIN <- 1\nSTAGE_ID_ICE_SNOW <- 2\n"
         "STAGE_ID_FACTORY <- 3\n";
    return o.str();
}

// A kind file names its model stem, its variation counts and whether it has
// broken models; these answer the variation calls from them.
const char* const DATA_FUNC_TEXT =
    "function getTextureVariationNum(stage) { TEXTURE_VARIATION_NUM <- TEXTURE_NUM; }\n"
    "function getModelFileNameTexVariation(stage, i) {\n"
    "    FILE_NAME <- MODEL + \"_\" + i + \".lno\";\n"
    "    FILE_NAME_BK <- BREAK_MODEL ? MODEL + \"_\" + i + \"_bk.lno\" : \"\";\n"
    "}\n"
    "function getShadowTextureVariationNum(stage) { SHADOW_TEXTURE_VARIATION_NUM <- SHADOW_NUM; }\n"
    "function getShadowModelFileNameTexVariation(stage, i) {\n"
    "    FILE_NAME <- MODEL + \"_s\" + i + \".lno\";\n"
    "    FILE_NAME_BK <- BREAK_MODEL ? MODEL + \"_s\" + i + \"_bk.lno\" : \"\";\n"
    "}\n";

// Each SET_DATA entry has twelve fields in this order; writeLayouts writes its rows to match.
const char* const SETTING_TEXT =
    "// One placement: kind, position, turn in degrees, scale, marker, shadow variation.\n"
    "function getSettingData(i) {\n"
    "    local e = SET_DATA[i];\n"
    "    FRAGILE_ID <- e[0];\n"
    "    POS_X <- e[1]; POS_Y <- e[2]; POS_Z <- e[3];\n"
    "    ROT_X <- e[4]; ROT_Y <- e[5]; ROT_Z <- e[6];\n"
    "    SCL_X <- e[7]; SCL_Y <- e[8]; SCL_Z <- e[9];\n"
    "    ICON <- e[10];\n"
    "    SHADOW <- e[11];\n"
    "}\n";

// Derives every script value from the kind's sizes, part count, flags and mass; only the hit force
// and dispersion lines are the same for every kind.
std::string kindText(const FragileKind& k)
{
    // A kind with parts breaks into pieces and also gets _bk models from writeKind.
    const bool split = k.parts > 0;
    // The largest dimension feeds ROT_POWER below.
    const float big = std::max(k.w, std::max(k.h, k.d));
    std::ostringstream o;
    o << "// " << k.name << "\n";
    o << "PROGRAM_NAME <- " << idName(k.name) << "\n";
    // A path relative to the data root, with no variation suffix; the script functions append _<i>
    // or _s<i> and .lno.
    o << "MODEL <- \"" << MODEL_DIR << k.name << "/" << k.name << "\"\n";
    o << "TEXTURE_NUM <- " << k.textures << "\nSHADOW_NUM <- " << k.shadows << "\n";
    o << "BREAK_MODEL <- " << (split ? "true" : "false") << "\n";
    o << "HIT_ACTION_TYPE <- " << (split ? "HITACTION_TYPE_SPLIT" : "HITACTION_TYPE_NORMAL") << "\n";
    o << "BK_PARTS_NUM <- " << k.parts << "\n";
    o << "LOW_SPEED_ACTION <- " << (k.tip ? "LOWSPEEDACTION_TYPE_TIP" : "LOWSPEEDACTION_TYPE_PUSH") << "\n";
    // Movement per frame at or below which a tipping kind is passed.
    o << "BREAK_BORDER <- " << num(k.tip ? 1.0f + k.mass * 0.1f : 0.0f) << "\n";
    // Effect values are bit sums of the enum flags, e.g. EXPL | FIRE = 24.
    o << "EFFECT_TYPE <- " << k.effect << "\nTRACK_EFFECT_TYPE <- " << k.track << "\n";
    o << "SOUND <- " << (k.sound < 0 ? "FGL_SOUND_NONE" : std::string("FGL_SOUND_") + kSoundNames[k.sound]) << "\n";
    // Score grows with mass: mass 6 scores 120 and mass 20 scores 400.
    o << "SCORE_POINT <- " << int(k.mass * 20.0f) << "\n";
    // Mass 10 gives 0.02 + 0.04 = 0.0600.
    o << "BOOST_POINT <- " << num(0.02f + k.mass * 0.004f) << "\n";
    // Heavier kinds slow the truck more: mass 20 gives 1 - 0.16 = 0.8400.
    o << "SLOWDOWN <- " << num(1.0f - k.mass * 0.008f) << "\n";
    // The two thresholds split the kinds: mass 12 and up sets DRIVER_CHANGE, and mass 15 and up
    // also sets HANDLE_ACTION.
    o << "DRIVER_CHANGE <- " << (k.mass >= 12.0f ? "true" : "false") << "\n";
    o << "HANDLE_ACTION <- " << (k.mass >= 15.0f ? 1 : 0) << "\n";
    // Pieces fly for about half a second and settle: the mass keeps their
    // momentum above the stop border while they fly, the rotation power
    // keeps their spin to a few turns a second.
    o << "MASS <- " << num(k.mass) << "\nAIR_REGIST <- 1.5\n";
    // For example, g_14 with largest side 60 gives 60 + 120 = 180.0000.
    o << "ROT_POWER <- " << num(60.0f + big * 2.0f) << "\n";
    // These three hit-force and dispersion sets are the same for every kind.
    o << "HIT_FORCE <- 0.8\nHIT_DISPERSION_X <- 25.0\nHIT_DISPERSION_Y <- 40.0\nHIT_DISPERSION_Y_OFFSET <- 10.0\n";
    o << "HIT_FORCE2 <- 0.9\nHIT_DISPERSION_X2 <- 15.0\nHIT_DISPERSION_Y2 <- 30.0\nHIT_DISPERSION_Y2_OFFSET <- 5.0\n";
    o << "HIT_FORCE3 <- 0.6\nHIT_DISPERSION_X3 <- 30.0\nHIT_DISPERSION_Y3 <- 45.0\nHIT_DISPERSION_Y3_OFFSET <- 15.0\n";
    // The sphere is centred at half height with radius half the width, so g_03 (10 wide, 10 high)
    // gets centre y 5.0000 and radius 5.0000.
    if (k.sphere) {
        o << "COLLISION_TYPE <- COLLISION_TYPE_SPHERE\n";
        o << "SPHERE_P1X <- 0.0\nSPHERE_P1Y <- " << num(k.h * 0.5f) << "\nSPHERE_P1Z <- 0.0\n";
        o << "SPHERE_RADIUS <- " << num(k.w * 0.5f) << "\n";
    } else {
        // Standing on its base; the first edge is upright, so the marker
        // floats above the object.
        o << "COLLISION_TYPE <- COLLISION_TYPE_BOX\n";
        // The corner sits at (-w/2, 0, -d/2), and the three edges run h up, w along x and d along
        // z. The box therefore spans the footprint centred on the origin, from the ground to
        // height h, the same volume standingModel draws.
        o << "BOX_PX <- " << num(-k.w * 0.5f) << "\nBOX_PY <- 0.0\nBOX_PZ <- " << num(-k.d * 0.5f) << "\n";
        o << "BOX_VEC1X <- 0.0\nBOX_VEC1Y <- " << num(k.h) << "\nBOX_VEC1Z <- 0.0\n";
        o << "BOX_VEC2X <- " << num(k.w) << "\nBOX_VEC2Y <- 0.0\nBOX_VEC2Z <- 0.0\n";
        o << "BOX_VEC3X <- 0.0\nBOX_VEC3Y <- 0.0\nBOX_VEC3Z <- " << num(k.d) << "\n";
    }
    return o.str();
}

// Scales the blue, green and red bytes by f, clamps each to 255 and always sets alpha to 0xFF. For
// example, 0xff6a00 at 0.85 gives 216, 90, 0, that is 0xFFD85A00.
uint32_t shade(uint32_t rgb, float f)
{
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
        const float c = float((rgb >> s) & 0xFF) * f;
        out |= uint32_t(std::min(255.0f, c)) << s;
    }
    return out;
}

// The shell shared by standing and broken models: one root node at matrix 0, one grey-lit colour,
// one material and one subobject using texture 0, which is htexture.
Model kindModel(const std::string& htexture)
{
    Model m;
    m.nodes.push_back(ModelNode());
    m.nodes[0].matrix = 0;
    m.nodeNames.push_back("root");
    ModelColor c;
    c.ambient[0] = c.ambient[1] = c.ambient[2] = 0.5f;
    c.diffuse[0] = c.diffuse[1] = c.diffuse[2] = 0.7f;
    m.colors.push_back(c);
    m.logics.push_back(ModelLogic());
    m.subobjs.push_back(ModelSubobj());
    ModelTexFile t;
    t.name = htexture;
    m.texFiles.push_back(t);
    m.subobjs[0].texNums.push_back(0);
    ModelMaterial mat;
    mat.textures.push_back(ModelTexRef());
    m.materials.push_back(mat);
    return m;
}

// The standing object: one block on its base.
Model standingModel(const FragileKind& k, const std::string& htexture)
{
    // The block is centred at half height with half extents of half each size, so its base rests
    // at y = 0.
    Model m = kindModel(htexture);
    const float c[3] = {0.0f, k.h * 0.5f, 0.0f}, h[3] = {k.w * 0.5f, k.h * 0.5f, k.d * 0.5f};
    addBoxMesh(m, 0, 0, c, h);
    return m;
}

// The broken object: the block cut into its pieces, each on a part node of
// its own placed at the piece's centre, in rows from the base up (two
// columns from four pieces on), and the effect node above the middle.
Model brokenModel(const FragileKind& k, const std::string& htexture)
{
    // Two columns from four parts up, one below that.
    Model m = kindModel(htexture);
    const int cols = k.parts >= 4 ? 2 : 1;
    // Rows round up: 5 parts in 2 columns give 3 rows, pieces 0 to 1, 2 to 3, then 4 alone.
    const int rows = (k.parts + cols - 1) / cols;
    // Ties go to x: a square footprint such as g_07 (12 by 12) splits along x.
    const bool wide = k.w >= k.d;  // columns split the longer side
    for (int p = 0; p < k.parts; ++p) {
        const int row = p / cols;
        // The last row of an odd count is one piece across.
        const int in_row = (row == rows - 1 && k.parts % cols != 0) ? 1 : cols;
        const int col = p % cols;
        const float ph = k.h / float(rows);
        float cx = 0.0f, cz = 0.0f, hx = k.w * 0.5f, hz = k.d * 0.5f;
        if (in_row > 1) {
            if (wide) {
                // Each half is a quarter of the side from the centre, e.g. width 12 gives pieces
                // centred at x = -3 and x = 3 with half width 3.
                hx = k.w * 0.25f;
                cx = (col == 0 ? -1.0f : 1.0f) * hx;
            } else {
                hz = k.d * 0.25f;
                cz = (col == 0 ? -1.0f : 1.0f) * hz;
            }
        }
        char name[24];
        std::snprintf(name, sizeof name, "parts_%02d", p + 1);
        // Each piece is centred in its row's height band: row 1 of 3 for height 12 gives y = 6.
        const float cy = ph * (float(row) + 0.5f);
        const int node = addNamedNode(m, 0, name, cx, cy, cz);
        // Matrix 0 is the root's, so parts take 1 to parts.
        m.nodes[node].matrix = int16_t(p + 1);
        const float c[3] = {cx, cy, cz}, h[3] = {hx, ph * 0.5f, hz};
        addBoxMesh(m, node, 0, c, h);
    }
    // Placed at 60% of the height, on the root rather than on any piece.
    addNamedNode(m, 0, "eff_01", 0.0f, k.h * 0.6f, 0.0f);
    return m;
}

// Each model is written as the .lno model plus the .lna node-name file; the second write is
// skipped if the first fails.
bool writeModel(const std::string& hbase, const Model& m, std::string* error)
{
    return writeFile(hbase + ".lno", writeModelFile(m), error) && writeFile(hbase + ".lna", writeNodeNameFile(m), error);
}

// Writes the kind script, then for each texture variation and each shadow variation a checker
// texture, the standing model and, for kinds with parts, the broken model. The file names
// <stem>_<v> and <stem>_s<s> (plus _bk) are the ones DATA_FUNC_TEXT builds.
bool writeKind(const std::string& dir, const FragileKind& k, std::string* error)
{
    const std::string folder = dir + "/" + MODEL_DIR + k.name + "/";
    const std::string stem = folder + k.name;
    if (!writeFile(dir + "/" + NUT + "fragile/" + k.name + ".nut", kindText(k), error)) {
        return false;
    }
    // Variation v in its own shade of the kind's colour; shadow variations dark.
    auto variation = [&](const std::string& hsuffix, const std::string& htex, uint32_t hargb) {
        // The checker alternates the variation's colour with an 85% shade of it.
        if (!writeFile(folder + htex, checkerDds(4, hargb, shade(hargb & 0xFFFFFF, 0.85f)), error) ||
            !writeModel(stem + hsuffix, standingModel(k, htex), error)) {
            return false;
        }
        // Kinds with no parts stop at the standing model.
        return k.parts == 0 || writeModel(stem + hsuffix + "_bk", brokenModel(k, htex), error);
    };
    for (int v = 0; v < k.textures; ++v) {
        const std::string sv = std::to_string(v);
        // Each texture variation is darker than the last: v = 0 full colour, v = 1 at 70%. A kind
        // with more than four variations would reach zero or below.
        if (!variation("_" + sv, std::string(k.name) + "_" + sv + ".dds", shade(k.colour, 1.0f - 0.3f * float(v)))) {
            return false;
        }
    }
    for (int s = 0; s < k.shadows; ++s) {
        const std::string ss = std::to_string(s);
        // Every shadow variation uses one 40% shade.
        if (!variation("_s" + ss, std::string(k.name) + "_s" + ss + ".dds", shade(k.colour, 0.4f))) {
            return false;
        }
    }
    return true;
}

// For example, stage 0, group 1, file 2 gives "data-kelmor/fragile/nut/stage/st01_1_2.nut", the
// same pattern getStageSetFile builds.
std::string layoutPath(int hstage, int hgroup, int hfile)
{
    return std::string(NUT) + "stage/st0" + std::to_string(hstage + 1) + "_" + std::to_string(hgroup) + "_" +
           std::to_string(hfile) + ".nut";
}

// Every layout file of one stage, from its course's placements. A stage
// places only kinds it loads: the common ones and those of its own letter.
bool writeLayouts(const std::string& dir, int hstage, std::vector<int>* hfile_num, std::string* error)
{
    // The course file is named by kUnits, e.g. stage 1 reads jun.course from the course folder.
    course::Course c;
    if (!course::loadCourse(std::string(courseDir()) + "/" + kUnits[hstage] + ".course", &c, error)) {
        return false;
    }
    // The built course supplies the world positions fragilePosition derives from each placement.
    const course::Built b = course::buildCourse(c);
    std::map<std::string, const FragileKind*> known;
    for (const FragileKind& k : l_kinds) {
        known[k.name] = &k;
    }
    // Ordered by (group, file); each file's entries keep their order in the course.
    std::map<std::pair<int, int>, std::vector<std::string>> files;
    for (const course::FragilePlace& p : c.fragiles) {
        // For example, j_01 placed on stage 2 (letter 's') fails here, as does any name missing
        // from l_kinds.
        if (known.count(p.kind) == 0 || (p.kind[0] != 'g' && p.kind[0] != kStageLetters[hstage])) {
            *error = c.source + ": fragile " + p.kind + " is not a kind of this stage";
            return false;
        }
        // A shadow placement needs a kind with at least one shadow variation.
        if (p.shadow && known[p.kind]->shadows == 0) {
            *error = c.source + ": fragile " + p.kind + " has no shadow variation";
            return false;
        }
        const course::FragilePosition at = course::fragilePosition(b, p);
        std::ostringstream e;
        // Writes the twelve fields getSettingData reads. Rotation is around y only, and one scale
        // is used on all three axes.
        e << "    [" << idName(p.kind) << ", " << num(at.x) << ", " << num(at.y) << ", " << num(at.z) << ", 0.0, "
          << num(at.rot_y) << ", 0.0, " << num(p.scale) << ", " << num(p.scale) << ", " << num(p.scale) << ", "
          << (p.icon ? "true" : "false") << ", " << (p.shadow ? "true" : "false") << "],\n";
        files[{p.group, p.file}].push_back(e.str());
    }
    // A group's file count is its highest used file index plus one; groups with no placements
    // count 0.
    hfile_num->assign(3, 0);
    for (const auto& f : files) {
        (*hfile_num)[f.first.first] = std::max((*hfile_num)[f.first.first], f.first.second + 1);
    }
    // Every index below the count must have placements: a group using files 0 and 2 fails at file
    // 1.
    for (int g = 0; g < 3; ++g) {
        for (int f = 0; f < (*hfile_num)[g]; ++f) {
            auto it = files.find({g, f});
            if (it == files.end()) {
                *error = c.source + ": fragile group " + std::to_string(g) + " has no file " + std::to_string(f);
                return false;
            }
            // SET_DATA_NUM is the entry count of this file alone.
            std::string text = "SET_DATA_NUM <- " + std::to_string(it->second.size()) + "\nSET_DATA <- [\n";
            for (const std::string& e : it->second) {
                text += e;
            }
            text += "]\n";
            if (!writeFile(dir + "/" + layoutPath(hstage, g, f), text, error)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// Exposes the kind table in its fixed order.
const std::vector<FragileKind>& fragileKinds() { return l_kinds; }

// Uses the same numbering as confDefText: "c_13" gives 1 * 100 + 13 = 113.
int fragileKindId(const std::string& hname)
{
    const std::string letters = "gcjsf";
    return int(letters.find(hname[0])) * 100 + std::stoi(hname.substr(2));
}

// The breakable models start-up preloads ("g_NN/g_NN_colMM_root[_bk].lno"):
// each the standing or broken model of the kind of the same name.
bool writePreloadModels(const std::string& dir, std::string* error)
{
    // Only start-up list entries under this prefix are handled; other paths are skipped.
    const std::string prefix = "./data-kelmor/fragile/";
    for (const std::string& path : StartupObjectList()) {
        if (path.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // The four characters after the prefix name the kind, e.g. "g_05".
        const std::string group = path.substr(prefix.size(), 4);
        // A group matching no kind takes the first kind's shape and colour.
        const FragileKind* k = &l_kinds[0];
        for (const FragileKind& c : l_kinds) {
            if (group == c.name) {
                k = &c;
            }
        }
        const std::string folder = dir + "/" + prefix + group + "/";
        const std::string tex = group + ".dds";
        // An existing texture is kept, so all preload models of one group share the texture first
        // written for it.
        if (!std::filesystem::exists(folder + tex) &&
            !writeFile(folder + tex, checkerDds(4, shade(k->colour, 1.0f), shade(k->colour, 0.85f)), error)) {
            return false;
        }
        // Drops the four-character extension ".lno"; writeModel puts back .lno and adds .lna.
        const std::string stem = dir + "/" + path.substr(0, path.size() - 4);
        // Only a path ending in _bk, for a kind with parts, gets the broken model; otherwise the
        // standing model is written, even under a _bk name.
        const bool broken = stem.size() > 3 && stem.compare(stem.size() - 3, 3, "_bk") == 0 && k->parts > 0;
        if (!writeModel(stem, broken ? brokenModel(*k, tex) : standingModel(*k, tex), error)) {
            return false;
        }
    }
    return true;
}

bool writeFragileData(const std::string& dir, std::string* error)
{
    // The shared scripts come first; any failure returns before kinds or layouts are written.
    const std::string nut = dir + "/" + NUT;
    if (!writeFile(nut + "fragile_conf_def.nut", confDefText(), error) ||
        !writeFile(nut + "fragile_data_func.nut", DATA_FUNC_TEXT, error) ||
        !writeFile(nut + "getFragileSetting.nut", SETTING_TEXT, error) ||
        !writeFile(nut + "fragile_system_conf.nut", "// Every placed object stands on the ground.\nOFFSET_Y <- true\n",
                   error) ||
        !writeFile(nut + "car_fragile_list.nut",
                   "CAR_FRAGILE <- [FRAGILE_ID_G15, FRAGILE_ID_G23, FRAGILE_ID_G24, FRAGILE_ID_C08, FRAGILE_ID_C13]\n"
                   "FRAGILE_NUM <- CAR_FRAGILE.len()\n"
                   "function getFragileId(i) { FRAGILE_ID <- CAR_FRAGILE[i]; }\n",
                   error)) {
        return false;
    }
    // Each kind in table order; one failure stops the rest.
    for (const FragileKind& k : l_kinds) {
        if (!writeKind(dir, k, error)) {
            return false;
        }
    }
    // Runs after the kinds, so the shared textures and models are all written before the preload
    // copies.
    if (!writePreloadModels(dir, error)) {
        return false;
    }
    // Collects each stage's three group counts, e.g. "[2, 1, 0], [1, 1, 1]".
    std::string counts;
    for (int s = 0; s < 4; ++s) {
        std::vector<int> n;
        // Any layout error stops the run before stage_layout_func.nut is written.
        if (!writeLayouts(dir, s, &n, error)) {
            return false;
        }
        counts += std::string(s == 0 ? "" : ", ") + "[" + std::to_string(n[0]) + ", " + std::to_string(n[1]) + ", " +
                  std::to_string(n[2]) + "]";
    }
    // The counts and path pattern must match writeLayouts and layoutPath; the scripts' mode is the
    // group index.
    const std::string layout_func =
        "// Layout files per stage and group: " + std::string(NUT) + "stage/st0<stage + 1>_<group>_<file>.nut\n"
        "LAYOUT_FILE_NUM <- [" + counts + "]\n"
        "function getFileNum(stage, mode) { RET_NUM <- LAYOUT_FILE_NUM[stage][mode]; }\n"
        "function getStageSetFile(stage, mode, i) {\n"
        "    RET_FILE_PATH <- \"" + NUT + "stage/st0\" + (stage + 1) + \"_\" + mode + \"_\" + i + \".nut\";\n"
        "}\n";
    // Written last, only after every stage's layouts succeeded.
    return writeFile(nut + "stage_layout_func.nut", layout_func, error);
}

}  // namespace demodata
