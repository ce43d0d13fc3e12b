/*
 * Reads the breakable kinds and their stage placements from scripts, and holds each stage's tables
 * of kind files. Every reader opens a script object, then selects a function, pushes its
 * arguments, calls it and reads named slots, closing each call with finish before the next one is
 * selected. Values taken from scripts are checked before use. Counts are held to fixed maxima, and
 * a model or layout path outside the data folders is refused. Out-of-range kind values either
 * refuse the kind or are replaced, each with a message on stderr.
 */
#include "kelmor/fragile/fragile_conf.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kelmor/race/game_io.h"
#include "kernel/sq_object.h"
#include "nn/nnmotion.h"

namespace nsFragile {

// Builds a full path under the kind-file folder from a short name; each table below ends with a
// null entry, so a reader can walk it without a count.
#define FGL_NUT(name) "data-kelmor/fragile/nut/fragile/" name ".nut"

const char* const l_st00_grd_fragile_file[] = {
    FGL_NUT("g_01"), FGL_NUT("g_02"), FGL_NUT("g_03"), FGL_NUT("g_04"), FGL_NUT("g_05"), FGL_NUT("g_06"),
    FGL_NUT("g_07"), FGL_NUT("g_08"), FGL_NUT("g_09"), FGL_NUT("g_10"), FGL_NUT("g_11"), FGL_NUT("g_12"),
    FGL_NUT("g_13"), FGL_NUT("g_14"), FGL_NUT("g_15"), FGL_NUT("g_16"), FGL_NUT("g_18"), FGL_NUT("g_19"),
    FGL_NUT("g_20"), FGL_NUT("g_21"), FGL_NUT("g_22"), FGL_NUT("g_23"), FGL_NUT("g_24"), FGL_NUT("g_31"),
    FGL_NUT("g_32"), FGL_NUT("g_33"), FGL_NUT("g_34"), FGL_NUT("g_35"), FGL_NUT("g_36"), nullptr,
};
const char* const l_st00_fly_fragile_file[] = {FGL_NUT("g_51"), nullptr};
const char* const l_st01_grd_fragile_file[] = {
    FGL_NUT("c_03"), FGL_NUT("c_04"), FGL_NUT("c_05"), FGL_NUT("c_08"), FGL_NUT("c_09"),
    FGL_NUT("c_10"), FGL_NUT("c_11"), FGL_NUT("c_13"), FGL_NUT("c_14"), FGL_NUT("c_15"), nullptr,
};
const char* const l_st01_fly_fragile_file[] = {FGL_NUT("c_51"), FGL_NUT("c_52"), nullptr};
const char* const l_st02_grd_fragile_file[] = {FGL_NUT("j_01"), FGL_NUT("j_05"), FGL_NUT("j_06"), nullptr};
const char* const l_st02_fly_fragile_file[] = {FGL_NUT("j_52"), nullptr};
const char* const l_st03_grd_fragile_file[] = {
    FGL_NUT("s_01"), FGL_NUT("s_02"), FGL_NUT("s_03"), FGL_NUT("s_04"), FGL_NUT("s_05"), FGL_NUT("s_06"),
    FGL_NUT("s_07"), FGL_NUT("s_08"), FGL_NUT("s_09"), FGL_NUT("s_12"), FGL_NUT("s_15"), nullptr,
};
const char* const l_st03_fly_fragile_file[] = {FGL_NUT("s_51"), FGL_NUT("s_52"), FGL_NUT("s_53"), FGL_NUT("s_54"),
                                               nullptr};
const char* const l_st04_grd_fragile_file[] = {FGL_NUT("f_02"), FGL_NUT("f_03"), FGL_NUT("f_04"), FGL_NUT("f_07"),
                                               nullptr};
const char* const l_st04_fly_fragile_file[] = {FGL_NUT("f_51"), FGL_NUT("f_52"), FGL_NUT("f_53"), nullptr};

#undef FGL_NUT

// Both outputs are written on every path, including an unknown stage id, so the caller need not
// preset them.
void getStageFragileFiles(int hstage, const char* const** hgrd, const char* const** hfly)
{
    switch (hstage) {
    case nsKelmorGameDef::STAGE_ID_JUNGLE_MOUNTAIN:
        *hgrd = l_st02_grd_fragile_file;
        *hfly = l_st02_fly_fragile_file;
        break;
    case nsKelmorGameDef::STAGE_ID_ICE_SNOW:
        *hgrd = l_st03_grd_fragile_file;
        *hfly = l_st03_fly_fragile_file;
        break;
    case nsKelmorGameDef::STAGE_ID_FACTORY:
        *hgrd = l_st04_grd_fragile_file;
        *hfly = l_st04_fly_fragile_file;
        break;
    default:
        *hgrd = l_st01_grd_fragile_file;
        *hfly = l_st01_fly_fragile_file;
        break;
    }
}

// For 90 degrees the product is about 16383.999, which truncation makes 16383 rather than 16384.
Angle32 toAngle(float hdeg)
{
    return nnTruncateToSint32(hdeg * 182.04443f);
}

bool isDataPath(const std::string& hpath)
{
    // An absolute path cannot match either prefix, so it is refused here.
    if (hpath.compare(0, 12, "data-kelmor/") != 0 && hpath.compare(0, 12, "data-global/") != 0) {
        return false;
    }
    // Any ".." component could climb out of the data folder.
    size_t start = 0;
    // The path is split at each '/' and every whole component is compared with "..".
    // "data-kelmor/../x" fails at its second component, while "a..b" passes because only an exact
    // match counts. After the last component, start becomes size+1 and the loop ends; a trailing
    // '/' leaves an empty final component, which passes.
    while (start <= hpath.size()) {
        size_t end = hpath.find('/', start);
        if (end == std::string::npos) {
            end = hpath.size();
        }
        if (hpath.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace nsFragile

namespace {

const char* const FRAGILE_CONF_DEF = "data-kelmor/fragile/nut/fragile_conf_def.nut";
const char* const FRAGILE_DATA_FUNC = "data-kelmor/fragile/nut/fragile_data_func.nut";
const int STACK_SIZE = 1024;
// No kind has anywhere near this many; a larger count is a broken script,
// and each variation costs a string pair and a script call.
const int VARIATION_NUM_MAX = 256;
// Far beyond any kind's points, and small enough that a race's hits cannot
// overflow the score.
const int SCORE_POINT_MAX = 100000;
// A multiplier of the hit force, and turns in degrees.
const float HIT_FORCE_MAX = 100.0f;
const float DISPERSION_MAX = 360.0f;

// A variation count as the script gives it, held to what can be stored.
int variationCount(clSQObject& sq, const char* hslot, const char* hfile)
{
    // A count of -3 becomes 0 and one of 300 becomes 256, with a message naming the file and the
    // slot.
    int n = sq.get<int>(hslot);
    if (n < 0 || n > VARIATION_NUM_MAX) {
        std::fprintf(stderr, "fragile: %s: %s %d is out of range; %d taken\n", hfile, hslot, n,
                     n < 0 ? 0 : VARIATION_NUM_MAX);
        n = n < 0 ? 0 : VARIATION_NUM_MAX;
    }
    return n;
}

// A model file name from the script; a refused one is left empty, which no
// model answers to.
std::string modelPath(clSQObject& sq, const char* hslot, const char* hfile)
{
    // An empty name is kept as it is; any other name that fails isDataPath is cleared, and the
    // rest of the kind is still read.
    std::string path = sq.get<const char*>(hslot);
    if (!path.empty() && !nsFragile::isDataPath(path)) {
        std::fprintf(stderr, "fragile: %s: model \"%s\" is not under the data folders; refused\n", hfile,
                     path.c_str());
        path.clear();
    }
    return path;
}

// Fills two lists of equal length, the models and their break models, with one pair per variation
// index. The count function gets the stage, and each name call gets the stage and the index.
void readVariations(clSQObject& sq, const char* hnum_func, const char* hnum_slot, const char* hname_func, int hstage,
                    const char* hfile, std::vector<std::string>* hlist, std::vector<std::string>* hbreak_list)
{
    sq.selectFunction(hnum_func);
    sq.pushInt(hstage);
    sq.callFunction();
    const int n = variationCount(sq, hnum_slot, hfile);
    // The count is read before finish closes the call, and both lists are resized before any name
    // is read, so a name refused by modelPath stays as an empty string at its own index.
    sq.finish();
    hlist->resize(n);
    hbreak_list->resize(n);
    for (int i = 0; i < n; ++i) {
        sq.selectFunction(hname_func);
        sq.pushInt(hstage);
        sq.pushInt(i);
        sq.callFunction();
        (*hlist)[i] = modelPath(sq, "FILE_NAME", hfile);
        (*hbreak_list)[i] = modelPath(sq, "FILE_NAME_BK", hfile);
        sq.finish();
    }
}

}  // namespace

bool clSqFragileConf::copyFragileNutTostFragile(const char* filename, nsFragile::_stFragile* pFragile)
{
    using namespace nsFragile;
    const char* name = filename != nullptr ? filename : "";
    // The kind file and then the data-function script are opened onto the definition script, and
    // every slot below is read from that combined script; name, which is empty for a null
    // filename, is used only in messages.
    clSQObject sq(FRAGILE_CONF_DEF, STACK_SIZE);
    sq.addOpen(filename);
    sq.addOpen(FRAGILE_DATA_FUNC);

    // Without a live game IO, the variations are read for stage 0.
    const int stage = clGameIo::isLive() ? int(clGameIo::getInstance().getStageId()) : 0;
    auto i = [&](const char* key) { return sq.get<int>(key); };
    auto f = [&](const char* key) { return sq.get<float>(key); };

    pFragile->m_fragile_name = emFragileId(i("PROGRAM_NAME"));
    readVariations(sq, "getTextureVariationNum", "TEXTURE_VARIATION_NUM", "getModelFileNameTexVariation", stage, name,
                   &pFragile->m_filename_list, &pFragile->m_break_filename_list);
    readVariations(sq, "getShadowTextureVariationNum", "SHADOW_TEXTURE_VARIATION_NUM",
                   "getShadowModelFileNameTexVariation", stage, name, &pFragile->m_filename_shadow_list,
                   &pFragile->m_break_filename_shadow_list);

    pFragile->m_effect_type = i("EFFECT_TYPE");
    pFragile->m_effect_track_type = i("TRACK_EFFECT_TYPE");
    pFragile->m_hitAction_handle = i("HANDLE_ACTION");
    pFragile->m_slowdown = f("SLOWDOWN");
    pFragile->m_is_driver_change = sq.get<bool>("DRIVER_CHANGE");
    pFragile->m_hitAction_type = emHitActionType(i("HIT_ACTION_TYPE"));
    pFragile->m_mass = f("MASS");
    pFragile->m_air_regist = f("AIR_REGIST");
    pFragile->m_rot_power = f("ROT_POWER");
    pFragile->m_hit_force = f("HIT_FORCE");
    pFragile->m_hit_dispersion_x = f("HIT_DISPERSION_X");
    pFragile->m_hit_dispersion_y = f("HIT_DISPERSION_Y");
    pFragile->m_hit_dispersion_y_ofs = f("HIT_DISPERSION_Y_OFFSET");
    pFragile->m_hit_force2 = f("HIT_FORCE2");
    pFragile->m_hit_dispersion_x2 = f("HIT_DISPERSION_X2");
    pFragile->m_hit_dispersion_y2 = f("HIT_DISPERSION_Y2");
    pFragile->m_hit_dispersion_y2_ofs = f("HIT_DISPERSION_Y2_OFFSET");
    pFragile->m_hit_force3 = f("HIT_FORCE3");
    pFragile->m_hit_dispersion_x3 = f("HIT_DISPERSION_X3");
    pFragile->m_hit_dispersion_y3 = f("HIT_DISPERSION_Y3");
    pFragile->m_hit_dispersion_y3_ofs = f("HIT_DISPERSION_Y3_OFFSET");
    pFragile->m_low_speed_action_type = emLowSpeedActionType(i("LOW_SPEED_ACTION"));
    const float border = f("BREAK_BORDER");
    // Only the square is stored, so borders of 3 and -3 both give 9.
    pFragile->m_low_speed_border_sq = border * border;
    pFragile->m_parts_num = i("BK_PARTS_NUM");
    pFragile->m_boost_point = f("BOOST_POINT");
    pFragile->m_score_point = i("SCORE_POINT");
    pFragile->m_sound = nsRaceSound::emFragileSound(i("SOUND"));
    pFragile->m_collision_type = emCollisionType(i("COLLISION_TYPE"));
    NNS_BOX& box = pFragile->m_coll_box;
    box.p = {f("BOX_PX"), f("BOX_PY"), f("BOX_PZ")};
    box.v[0] = {f("BOX_VEC1X"), f("BOX_VEC1Y"), f("BOX_VEC1Z")};
    box.v[1] = {f("BOX_VEC2X"), f("BOX_VEC2Y"), f("BOX_VEC2Z")};
    box.v[2] = {f("BOX_VEC3X"), f("BOX_VEC3Y"), f("BOX_VEC3Z")};
    pFragile->m_coll_sphere.c = {f("SPHERE_P1X"), f("SPHERE_P1Y"), f("SPHERE_P1Z")};
    pFragile->m_coll_sphere.r = f("SPHERE_RADIUS");

    // Numbers the car, the HUD and the pieces' kick take as they are: one
    // outside its range refuses the whole kind.
    const struct {
        const char* key;
        float value, lo, hi;
    } ranges[] = {
        {"BOOST_POINT", pFragile->m_boost_point, 0.0f, 1.0f},
        {"SLOWDOWN", pFragile->m_slowdown, 0.0f, 1.0f},
        {"SCORE_POINT", float(pFragile->m_score_point), 0.0f, float(SCORE_POINT_MAX)},
        {"HIT_FORCE", pFragile->m_hit_force, -HIT_FORCE_MAX, HIT_FORCE_MAX},
        {"HIT_FORCE2", pFragile->m_hit_force2, -HIT_FORCE_MAX, HIT_FORCE_MAX},
        {"HIT_FORCE3", pFragile->m_hit_force3, -HIT_FORCE_MAX, HIT_FORCE_MAX},
        {"HIT_DISPERSION_X", pFragile->m_hit_dispersion_x, -DISPERSION_MAX, DISPERSION_MAX},
        {"HIT_DISPERSION_Y", pFragile->m_hit_dispersion_y, -DISPERSION_MAX, DISPERSION_MAX},
        {"HIT_DISPERSION_Y_OFFSET", pFragile->m_hit_dispersion_y_ofs, -DISPERSION_MAX, DISPERSION_MAX},
        {"HIT_DISPERSION_X2", pFragile->m_hit_dispersion_x2, -DISPERSION_MAX, DISPERSION_MAX},
        {"HIT_DISPERSION_Y2", pFragile->m_hit_dispersion_y2, -DISPERSION_MAX, DISPERSION_MAX},
        {"HIT_DISPERSION_Y2_OFFSET", pFragile->m_hit_dispersion_y2_ofs, -DISPERSION_MAX, DISPERSION_MAX},
        {"HIT_DISPERSION_X3", pFragile->m_hit_dispersion_x3, -DISPERSION_MAX, DISPERSION_MAX},
        {"HIT_DISPERSION_Y3", pFragile->m_hit_dispersion_y3, -DISPERSION_MAX, DISPERSION_MAX},
        {"HIT_DISPERSION_Y3_OFFSET", pFragile->m_hit_dispersion_y3_ofs, -DISPERSION_MAX, DISPERSION_MAX},
    };
    // Every entry is tested and reported before the result is returned, so a single run lists all
    // bad keys. The negated test also fails NaN, which compares false with both bounds. A SLOWDOWN
    // of 1.5, for example, refuses the kind, and SCORE_POINT is compared as a float.
    bool accepted = true;
    for (const auto& r : ranges) {
        if (!(r.value >= r.lo && r.value <= r.hi)) {
            std::fprintf(stderr, "fragile: %s: %s %g is not within %g to %g; the kind is refused\n", name, r.key,
                         double(r.value), double(r.lo), double(r.hi));
            accepted = false;
        }
    }

    // Values the sound table, the part names and the piece bodies cannot take.
    if (pFragile->m_sound < nsRaceSound::FGL_SOUND_NONE || pFragile->m_sound >= nsRaceSound::FGL_SOUND_TERMINATE) {
        std::fprintf(stderr, "fragile: %s: SOUND %d has no cue; the kind is silent\n", name, int(pFragile->m_sound));
        pFragile->m_sound = nsRaceSound::FGL_SOUND_NONE;
    }
    // A BK_PARTS_NUM of 75 is held to 60, and one of -2 is held to 0.
    if (pFragile->m_parts_num < 0 || pFragile->m_parts_num > PARTS_NUM_MAX) {
        const int held = pFragile->m_parts_num < 0 ? 0 : PARTS_NUM_MAX;
        std::fprintf(stderr, "fragile: %s: BK_PARTS_NUM %d is held to %d\n", name, pFragile->m_parts_num, held);
        pFragile->m_parts_num = held;
    }
    const float mass = pFragile->m_mass;
    const float rot = pFragile->m_rot_power;
    // This runs after the part count has been held, and only for a kind with pieces; such a kind
    // is still accepted but breaks with no pieces. The negated mass test also catches NaN.
    if (pFragile->m_parts_num > 0 && (!(mass > 0.0f) || !std::isfinite(mass) || rot == 0.0f || !std::isfinite(rot))) {
        // A body of no mass or no size divides by zero in every step.
        std::fprintf(stderr, "fragile: %s: MASS %g or ROT_POWER %g cannot move a piece; it breaks without pieces\n",
                     name, double(mass), double(rot));
        pFragile->m_parts_num = 0;
    }
    return accepted;
}

namespace nsFragile {

namespace {

const char* const STAGE_LAYOUT_FUNC = "data-kelmor/fragile/nut/stage_layout_func.nut";
const char* const GET_FRAGILE_SETTING = "data-kelmor/fragile/nut/getFragileSetting.nut";
const char* const FRAGILE_SYSTEM_CONF = "data-kelmor/fragile/nut/fragile_system_conf.nut";
const char* const CAR_FRAGILE_LIST = "data-kelmor/fragile/nut/car_fragile_list.nut";
// Far more than a stage places or the car list holds; a larger count is a
// broken script that would otherwise run for hours.
const int SET_DATA_NUM_MAX = 4096;

int heldCount(int hnum, const char* hslot, const std::string& hfile)
{
    // A count of -1 is held to 0 and one of 10000 to 4096, with a message naming the file and the
    // slot.
    if (hnum < 0 || hnum > SET_DATA_NUM_MAX) {
        const int held = hnum < 0 ? 0 : SET_DATA_NUM_MAX;
        std::fprintf(stderr, "fragile: %s: %s %d is held to %d\n", hfile.c_str(), hslot, hnum, held);
        return held;
    }
    return hnum;
}

}  // namespace

bool readStageSetFile(int hstage, int hmode_id, std::string* hpath)
{
    clSQObject sq(STAGE_LAYOUT_FUNC, STACK_SIZE);
    // Both calls go to one script: getFileNum with the stage and group, then getStageSetFile with
    // the same two and an index.
    sq.selectFunction("getFileNum");
    sq.pushInt(hstage);
    sq.pushInt(hmode_id);
    sq.callFunction();
    const int num = sq.get<int>("RET_NUM");
    sq.finish();
    // A count below one, including a negative one, ends here before the draw.
    if (num < 1) {
        // rand() modulo 0 would end the program.
        std::fprintf(stderr, "fragile: stage %d group %d has no layout file; nothing placed\n", hstage, hmode_id);
        return false;
    }
    sq.selectFunction("getStageSetFile");
    sq.pushInt(hstage);
    sq.pushInt(hmode_id);
    // With num 3, the index is 0, 1 or 2.
    sq.pushInt(std::rand() % num);
    sq.callFunction();
    *hpath = sq.get<const char*>("RET_FILE_PATH");
    sq.finish();
    if (!isDataPath(*hpath)) {
        std::fprintf(stderr, "fragile: stage %d group %d: layout \"%s\" is not under the data folders; refused\n",
                     hstage, hmode_id, hpath->c_str());
        // The path is cleared as well as false returned, so the caller is never left holding the
        // refused name.
        hpath->clear();
        return false;
    }
    return true;
}

std::vector<stFragileSetData> readSetData(const std::string& hlayout)
{
    std::vector<stFragileSetData> list;
    clSQObject sq(FRAGILE_CONF_DEF, STACK_SIZE);
    sq.addOpen(hlayout.c_str());
    sq.addOpen(GET_FRAGILE_SETTING);
    // The count comes from the layout's own slot and is read once, after the setting script has
    // been opened on top of it.
    const int count = heldCount(sq.get<int>("SET_DATA_NUM"), "SET_DATA_NUM", hlayout);
    auto f = [&](const char* key) { return sq.get<float>(key); };
    for (int i = 0; i < count; ++i) {
        sq.selectFunction("getSettingData");
        sq.pushInt(i);
        sq.callFunction();
        stFragileSetData d;
        d.m_fragile_id = emFragileId(sq.get<int>("FRAGILE_ID"));
        d.m_trs = {f("POS_X"), f("POS_Y"), f("POS_Z")};
        d.m_rot = {f("ROT_X"), f("ROT_Y"), f("ROT_Z")};
        d.m_scl = {f("SCL_X"), f("SCL_Y"), f("SCL_Z")};
        d.m_icon = sq.get<bool>("ICON");
        d.m_shadow = sq.get<bool>("SHADOW");
        // The call is finished before the checks, so a skipped entry still leaves the script ready
        // for the next index.
        sq.finish();
        const float v[9] = {d.m_trs.x, d.m_trs.y, d.m_trs.z, d.m_rot.x, d.m_rot.y,
                            d.m_rot.z, d.m_scl.x, d.m_scl.y, d.m_scl.z};
        bool finite = true;
        for (float x : v) {
            finite = finite && std::isfinite(x);
        }
        // A skipped entry shortens the result, so after it the list positions no longer match the
        // script indices; the icon and shadow flags are not checked.
        if (!finite) {
            std::fprintf(stderr, "fragile: %s: entry %d is not a finite placement; skipped\n", hlayout.c_str(), i);
            continue;
        }
        list.push_back(d);
    }
    return list;
}

bool readSystemOffsetY()
{
    clSQObject sq(FRAGILE_SYSTEM_CONF, STACK_SIZE);
    // Only this one slot is read; no function is selected or called.
    return sq.get<bool>("OFFSET_Y");
}

std::vector<emFragileId> readCarFragileList()
{
    clSQObject sq(FRAGILE_CONF_DEF, STACK_SIZE);
    sq.addOpen(CAR_FRAGILE_LIST);
    // The list is sized to the held count first, and each slot is then filled by one getFragileId
    // call with its index, so the result has exactly that many entries.
    std::vector<emFragileId> list(heldCount(sq.get<int>("FRAGILE_NUM"), "FRAGILE_NUM", CAR_FRAGILE_LIST));
    for (size_t i = 0; i < list.size(); ++i) {
        sq.selectFunction("getFragileId");
        sq.pushInt(int(i));
        sq.callFunction();
        list[i] = emFragileId(sq.get<int>("FRAGILE_ID"));
        sq.finish();
    }
    return list;
}

}  // namespace nsFragile
