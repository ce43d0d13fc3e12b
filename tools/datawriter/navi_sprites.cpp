/*
 * Builds the navigation console's demo data: animation frames for a fixed table of console
 * animations, stage map pictures drawn from course files, and marker textures and an icon model
 * written to disk. naviLayout and naviSlotPlace both read the table through find, and naviAnime
 * combines them with a language's sprite tables to give frames that draw a tinted mask body with
 * slot pictures on it. naviMapPicturePixels draws each stage picture at most once a run and keeps
 * it in a static cache. writeNaviData turns card or colour pixels into DDS files through markerDds
 * and writes the breakable-object icon files next to them.
 */
#include "datawriter/navi_sprites.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "datawriter/card_labels.h"
#include "datawriter/course_map.h"
#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "datawriter/model_writer.h"
#include "datawriter/sprite_set.h"
#include "datawriter/source_dirs.h"
#include "sprite/sprite_data.h"

#include "sprite/sprite_id.h"

namespace demodata {

namespace {

// One console animation: its id, its frame count, its body rectangle, an RGB tint for the body,
// and the global image ids of its slots, from left to right.
struct Anime {
    int id;
    int frames;  // enough for every range the parts play
    float x, y, w, h;
    uint32_t tint;
    std::vector<int> slots;
};

// A function-local static, so the table is built on the first call and the pointers find returns
// stay valid for the rest of the run.
const std::vector<Anime>& animes()
{
    static const std::vector<Anime> a = {
        {79, 4, -16, -16, 32, 32, 0xFFFFFF, {2037, 2123}},
        {64, 202, 440, 200, 400, 80, 0xC04040, {}},
        {94, 142, 900, 100, 160, 64, 0x40A040, {709, 711}},
        {239, 252, 340, 300, 600, 120, 0x8040C0, {1382, 1385, 1383, 2041, 2032, 2035, 2378, 2374, 386, 1333, 1334, 1331}},
        {83, 60, 440, 420, 400, 80, 0xC0A040, {}},
        {12, 1094, 400, 90, 480, 120, 0x4080C0, {1465, 976}},
        {242, 1094, 400, 214, 120, 40, 0x40C0A0, {}},
        {198, 579, -32, -32, 64, 64, 0xE0E0E0, {976}},
        {4, 56, -12, -12, 24, 24, 0xFFE040, {}},
        {87, 22, -12, -12, 24, 24, 0xFF8020, {}},
        {252, 502, 200, 100, 880, 120, 0x6060C0, {2282, 2281, 2280, 739, 3, 1567, 2430, 1665}},
        {128, 202, 200, 240, 240, 48, 0x60C060, {1390, 1274, 701, 58, 2622, 2679}},
        {56, 362, -160, -160, 320, 320, 0xFFFFFF, {2496, 2494}},
        {120, 363, -160, -160, 320, 320, 0xFFFFFF, {1597}},
        {35, 362, -180, -180, 48, 48, 0xA0A0A0, {}},
        {143, 120, 0, 0, 56, 48, 0xE0C040, {}},
        {240, 190, 0, 0, 100, 48, 0xE08040, {}},
        {174, 212, 0, 0, 200, 56, 0x404080, {259, 1841, 1555, 1151, 2681}},
        {121, 104, 0, 0, 40, 24, 0x80C0FF, {1841}},
        {113, 48, 0, 0, 32, 24, 0xFFFF80, {}},
        {62, 28, 0, 0, 32, 32, 0xFF80FF, {1555, 779}},
    };
    return a;
}

// A linear search in which the first entry with a matching id wins. An id that is not in the table
// gives nullptr, and the callers turn that into false.
const Anime* find(int id)
{
    for (const Anime& a : animes()) {
        if (a.id == id) {
            return &a;
        }
    }
    return nullptr;
}

// SLOT is the side of a slot picture and PITCH the distance between slot left edges, which leaves
// 4 units between slots. The body scales the white mask by w / MASK and h / MASK, so the mask is
// taken as 64 x 64.
const float SLOT = 32.0f;
const float PITCH = 36.0f;
const float MASK = 64.0f;


}  // namespace

bool naviLayout(int anime_id, NaviLayout* layout)
{
    // The map animation has no table entry: 46 frames, with the 256 x 512 stage picture scaled by
    // NAVI_MAP_SCALE as its body, so 320 x 640.
    if (anime_id == nsSpriteId::ANIME_ID_CONS_MAP) {
        *layout = {46, NAVI_MAP_X, NAVI_MAP_Y, 256.0f * NAVI_MAP_SCALE, 512.0f * NAVI_MAP_SCALE};
        return true;
    }
    const Anime* a = find(anime_id);
    if (a == nullptr) {
        return false;
    }
    *layout = {a->frames, a->x, a->y, a->w, a->h};
    return true;
}

bool naviSlotPlace(int anime_id, int slot_image, float* x, float* y)
{
    const Anime* a = find(anime_id);
    if (a == nullptr) {
        return false;
    }
    // Only the first occurrence of slot_image counts. An image that is not among the slots gives
    // false.
    auto at = std::find(a->slots.begin(), a->slots.end(), slot_image);
    if (at == a->slots.end()) {
        return false;
    }
    *x = a->x + 4.0f + PITCH * float(at - a->slots.begin());
    *y = a->y + 4.0f;
    return true;
}

bool naviAnime(int anime_id, int language, std::vector<AnmFrame>* frames)
{
    NaviLayout l;
    if (!naviLayout(anime_id, &l)) {
        return false;
    }
    const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
    const int mask = t.m_trans_sprite[nsSpriteId::IMAGE_ID_WHITE_MASK];
    // assign drops any earlier contents. Every frame gets the same records, so the frame count
    // only sets how long the animation lasts.
    frames->assign(size_t(l.frames), AnmFrame());
    const Anime* a = find(anime_id);
    for (int f = 0; f < l.frames; ++f) {
        std::vector<AnmRecord>& out = (*frames)[size_t(f)].records;
        // Once naviLayout has succeeded, a is null only for the map animation.
        if (a == nullptr) {
            // The map: the canyon's picture, which the map replaces by its stage's.
            out.push_back(anmPlaced(t.m_trans_sprite[1882], l.x, l.y, NAVI_MAP_SCALE, NAVI_MAP_SCALE));
        } else {
            // The scale stretches the 64-unit mask over the body: for 400 x 80 it is 6.25 by 1.25.
            AnmRecord body = anmPlaced(mask, l.x, l.y, l.w / MASK, l.h / MASK);
            // The tint is split into 0..255 factors for red, green and blue: 0xC04040 gives 192,
            // 64, 64.
            body.factor[0] = int32_t(a->tint >> 16);
            body.factor[1] = int32_t((a->tint >> 8) & 0xFF);
            body.factor[2] = int32_t(a->tint & 0xFF);
            out.push_back(body);
            for (int slot : a->slots) {
                const int image = t.m_trans_sprite[slot];
                float x, y;
                if (image == 0 || !naviSlotPlace(anime_id, slot, &x, &y)) {
                    continue;  // a picture this language lacks is left out
                }
                const auto& row = t.m_image_list[image];
                // The scale makes the picture's used size fill a 32 x 32 slot, whatever its size
                // in the image list.
                out.push_back(anmPlaced(image, x, y, SLOT / row.m_use_size_x, SLOT / row.m_use_size_y));
            }
        }
    }
    return true;
}

}  // namespace demodata

namespace demodata {

namespace {

// An entry's index also picks the course unit at the same index in naviMapPicturePixels.
const int l_map_pictures[4] = {1882, 90, 1756, 1174};  // canyon, jungle, ice, factory

}  // namespace

bool isNaviMapPicture(int global_id)
{
    return std::find(std::begin(l_map_pictures), std::end(l_map_pictures), global_id) != std::end(l_map_pictures);
}

bool naviMapPicturePixels(int global_id, std::vector<uint8_t>* px, std::string* error)
{
    static const char* const units[4] = {"grd", "jun", "ice", "fac"};
    // Building a course is the slow part of the demo tree: each picture is drawn once a run.
    static std::map<int, std::vector<uint8_t>> made;
    auto at = made.find(global_id);
    if (at != made.end()) {
        *px = at->second;
        return true;
    }
    // An id not in the list makes find return the end, so st becomes 4 and the next check rejects
    // it.
    const int st = int(std::find(std::begin(l_map_pictures), std::end(l_map_pictures), global_id) -
                       std::begin(l_map_pictures));
    if (st >= 4) {
        *error = "no map picture for image " + std::to_string(global_id);
        return false;
    }
    course::Course c;
    // The path is courseDir() followed by "/grd.course", "/jun.course" and so on. A failed load is
    // not cached, so a later call tries again.
    if (!course::loadCourse(std::string(courseDir()) + "/" + units[st] + ".course", &c, error)) {
        return false;
    }
    // Each stage's centre line as the map projects it.
    *px = made[global_id] = course::mapPicturePixels(c, course::buildCourse(c));
    return true;
}

namespace {

// A 64 x 64 marker texture, 32-bit BGRA with its whole mip chain: the
// picture fills half the rows, the rest is clear. The arrow's quad and the
// plate's are turned opposite ways: an arrow in the rows of v below 0.5 and
// a plate in those above stand below and above the marker's middle. The
// plate's quad is turned over, so its picture is stored upside down and
// reads upright over the car.
std::vector<uint8_t> markerDds(const std::vector<uint8_t>& half_rgba, bool hlow_v)
{
    const uint32_t size = 64;
    // The whole level starts at zero, so the half the picture does not fill stays clear (alpha 0).
    std::vector<uint8_t> level(size * size * 4, 0);
    const uint32_t first = hlow_v ? 0 : size / 2;
    for (uint32_t y = 0; y < size / 2; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            // With hlow_v the rows are copied as they are into rows 0 to 31. Otherwise they go
            // into rows 32 to 63 in reverse, so source row 31 becomes row 32. half_rgba must hold
            // at least 64 x 32 RGBA pixels.
            const uint32_t sy = hlow_v ? y : size / 2 - 1 - y;
            const uint8_t* s = &half_rgba[(sy * size + x) * 4];
            uint8_t* d = &level[((first + y) * size + x) * 4];
            // RGB is stored as B, G, R with alpha forced to 255, whatever the source alpha.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = 255;
        }
    }
    std::vector<std::vector<uint8_t>> levels{level};
    // Halves each time down to 1 x 1 (32, 16, 8, 4, 2, 1), which makes seven levels with the 64 x
    // 64 one. The loop ends once w / 2 reaches 0.
    for (uint32_t w = size / 2; w >= 1; w /= 2) {
        const std::vector<uint8_t>& up = levels.back();
        std::vector<uint8_t> down(w * w * 4);
        for (uint32_t y = 0; y < w; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                for (int c = 0; c < 4; ++c) {
                    const uint32_t W = w * 2;
                    const int sum = up[((2 * y) * W + 2 * x) * 4 + c] + up[((2 * y) * W + 2 * x + 1) * 4 + c] +
                                    up[((2 * y + 1) * W + 2 * x) * 4 + c] + up[((2 * y + 1) * W + 2 * x + 1) * 4 + c];
                    // A 2 x 2 box average per channel, rounded down by the integer division.
                    down[(y * w + x) * 4 + c] = uint8_t(sum / 4);
                }
            }
        }
        levels.push_back(down);
    }
    // Read as a little-endian 32-bit word, the B, G, R, A bytes written above put alpha in the top
    // byte and blue in the lowest, which matches these masks.
    return writeDds(size, size, ddsMasks(32, 0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu), levels);
}

}  // namespace

uint32_t naviArrowColor(int index)
{
    static const uint32_t c[4] = {0xFFFF6010u, 0xFF2060FFu, 0xFFFFE020u, 0xFF20C040u};
    // Indices 10 to 13 map to the four colours in order: for example, 11 gives 0xFF2060FF. Any
    // other index gives opaque white.
    return index >= 10 && index < 14 ? c[index - 10] : 0xFFFFFFFFu;
}

bool naviSpritePixels(int global_id, int width, int height, std::vector<uint8_t>* px)
{
    static const int plates[10] = {2337, 486, 314, 836, 1691, 2316, 2702, 617, 1322, 1008};
    static const int arrows[4] = {376, 449, 2682, 2637};
    const bool plate = std::find(std::begin(plates), std::end(plates), global_id) != std::end(plates);
    if (!plate && std::find(std::begin(arrows), std::end(arrows), global_id) == std::end(arrows)) {
        return false;
    }
    const int half = height / 2;
    const std::vector<uint8_t> card = spriteCardPixels(global_id, width, half);
    px->assign(size_t(width) * height * 4, 0);
    // A plate's card goes at row 0, an arrow's at row height - half. For an odd height such as 33,
    // half is 16 and an arrow starts at row 17.
    std::copy(card.begin(), card.end(), px->begin() + (plate ? 0 : long(height - half) * width * 4));
    return true;
}

bool writeNaviData(const std::string& dir, std::string* error)
{
    static const char* const names[14] = {
        "cons_kel_1p",     "cons_kel_2p",     "cons_kel_3p",     "cons_kel_4p",  "cons_kel_cp_1st",
        "cons_kel_cp_2nd", "cons_kel_cp_3rd", "cons_kel_cp_4th", "cons_kel_cp_5th", "cons_kel_ghost",
        "cons_kel_red",    "cons_kel_blue",   "cons_kel_yellow", "cons_kel_green"};
    // The same ids as the plates in naviSpritePixels. Index i here pairs with names[i].
    static const int cards[10] = {2337, 486, 314, 836, 1691, 2316, 2702, 617, 1322, 1008};
    Model icon = boxModel("destroy.dds", 0.5f);
    ModelMotion lift;
    lift.startFrame = 0;
    lift.endFrame = 60;
    ModelSubmotion y;
    y.type = 0x200;  // translation y of node 0
    y.ipType = 0x2 | 0x20000;
    y.startFrame = 0;
    y.endFrame = 60;
    // Node 0 rises from 0 to 2 over frames 0 to 60.
    keyF1(y, 0, 0.0f);
    keyF1(y, 60, 2.0f);
    lift.submotions.push_back(y);
    for (const char* folder : {"navi", "CN_navi"}) {
        const std::string base = dir + "/data-kelmor/console/" + folder + "/";
        for (int i = 0; i < 14; ++i) {
            // Plates are cards that say whose marker they are; arrows are plain colours.
            std::vector<uint8_t> top;
            if (i < 10) {
                // Plates 0 to 9 are labelled 64 x 32 cards. Arrows 10 to 13 are 64 x 32 pixels of
                // naviArrowColor's RGB with alpha 255.
                top = spriteCardPixels(cards[i], 64, 32, cardLabel(cards[i]));
            } else {
                const uint32_t c = naviArrowColor(i);
                for (int p = 0; p < 64 * 32; ++p) {
                    top.insert(top.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
                }
            }
            // Arrows go upright into rows 0 to 31, and plates go flipped into rows 32 to 63.
            const std::vector<uint8_t> dds = markerDds(top, i >= 10);
            // The first failed write stops everything, and files already written stay on disk.
            if (!writeFile(base + names[i] + ".dds", dds, error)) {
                return false;
            }
        }
    }
    for (const char* folder : {"fragile", "CN_fragile"}) {
        const std::string base = dir + "/data-kelmor/console/" + folder + "/";
        // The short-circuit stops at the first failed file of a folder.
        if (!writeFile(base + "destroy.lno", writeModelFile(icon), error) ||
            !writeFile(base + "destroy.lnm", writeMotionFile(lift), error) ||
            !writeFile(base + "destroy.dds", checkerDds(32, 0xFFFF8000u, 0xFFFFFFFFu), error)) {
            return false;
        }
    }
    return true;
}

}  // namespace demodata
