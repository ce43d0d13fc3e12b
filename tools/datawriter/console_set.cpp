#include "datawriter/console_set.h"

#include <algorithm>
#include <map>
#include <string>

#include "datawriter/sprite_set.h"
#include "kelmor/console/console_anime_table.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace demodata {

namespace {

using nsConsoleAnime::emRange;

struct Layout {
    int id;
    float x, y;
    std::vector<int> slots;
    bool body;
};

// Bodies sit so that each part shows apart from the others once the parts'
// own positions are added (the dial's parts are 880 pixels to the right).
const std::vector<Layout>& layouts()
{
    static const std::vector<Layout> l = {
        {206, 40, 40, {1724, 1721, 1722, 516, 927, 898, 546, 544, 1482, 1245, 1055, 817, 1164, 224}, true},
        {245, 40, 100, {2634, 2633, 2125, 2631, 2630, 2629, 2170, 2169, 2172, 2171, 2174, 2173}, true},
        {208, 56, 160, {2628, 2634, 2633, 2125, 2631, 2630, 2629, 1552, 1273, 1550, 1551, 1556, 1557, 1112, 398},
         true},
        {77, 40, 300, {634, 1629, 80, 1271, 1768, 1490, 308, 726, 2577, 1213, 2372, 2632}, true},
        {152, 400, 260, {2475, 1224, 2688, 1225, 2069, 1223, 714, 1329, 713, 2002}, true},
        {219, 400, 260, {1222, 2450, 1215, 2035, 1383, 2474, 1601, 1610, 1608, 1331, 386, 1602}, true},
        {100, 400, 260, {531, 1428, 2034, 2038, 2036, 2039, 2510, 1057, 2487, 1163, 1972, 713}, true},
        {123, 1000, 40, {967, 36, 519, 1400, 1580, 1697, 2367}, true},
        {216, 400, 200, {}, true},
        {192, -200, 600, {}, true},
        {237, -200, 660, {2049, 1749, 814, 1103, 1904, 2624}, true},
        {162, 0, 0, {}, true},
        {104, 250, 560, {}, true},
        {178, 80, 0, {}, true},
        {185, 0, 0, {}, false},
        {25, 0, 600, {1011, 1014, 1013}, true},
        {222, -300, 480, {345, 597, 1460, 805, 751, 1840, 2043, 702, 109, 540}, true},
        {204, 40, 420, {687, 1837}, true},
        {98, 1000, 120, {1605, 2088, 58, 928, 2583, 2421, 1152, 113, 2390, 2622, 2679, 1771, 2067, 677, 2431}, true},
        {88, 400, 340, {}, true},
        {75, 400, 400, {784, 476, 2493, 428, 475, 875}, true},
        {148, 320, 560, {}, true},
        {93, 640, 40, {2593, 511, 1748, 1070, 2105, 1598, 2026, 1735, 2409, 2634, 2125, 2631, 2630, 2629, 2628}, true},
    };
    return l;
}

// Ranges that draw only some of their animation's slots: the slots the
// console writes for that range.
const std::map<emRange, std::vector<int>>& rangeSlots()
{
    using namespace nsConsoleAnime;
    static const std::vector<int> one = {1605, 2088, 58, 928, 2583, 2421, 1152, 113, 2390};
    static const std::vector<int> two = {1605, 2088, 2622, 2679, 1771, 2067, 677, 2431};
    static const std::map<emRange, std::vector<int>> m = {
        {RANGE_TIME_LIMIT, {1721, 1722, 516, 927, 898, 546, 1482, 1245, 1055, 817, 1164, 224}},
        {RANGE_POINT_ROW_1, {1011}},
        {RANGE_POINT_ROW_2, {1014, 1013}},
        {RANGE_POS_START_2DIG, two},
        {RANGE_POS_RISE_2DIG, two},
        {RANGE_POS_FALL_2DIG, two},
        {RANGE_POS_START_1DIG, one},
        {RANGE_POS_RISE_FIRST, one},
        {RANGE_POS_RISE_1DIG, one},
        {RANGE_POS_FALL_1DIG, one},
        {RANGE_POS_FIRST_LOOP, one},
        {RANGE_POS_RISE_2TO1, {1605, 2088, 2622, 2679, 2067, 677, 58, 2583, 1152, 113, 2390}},
        {RANGE_POS_FALL_1TO2, {1605, 2088, 58, 2583, 2622, 2679, 2067, 677, 1152, 113, 2390}},
        {RANGE_EXTEND_CHECK, {2593, 511, 1748, 1070, 2105, 1598, 2026, 1735, 2409}},
    };
    return m;
}

const Layout* layoutOf(int anime_id)
{
    for (const Layout& l : layouts()) {
        if (l.id == anime_id) {
            return &l;
        }
    }
    return nullptr;
}

// The first range of the animation that holds frame f; -1 for none.
int rangeAt(int anime_id, int f)
{
    for (int r = 0; r < nsConsoleAnime::RANGE_TERMINAL; ++r) {
        const nsConsoleAnime::stRange& g = nsConsoleAnime::l_range[r];
        if (g.m_anime_id == anime_id && f >= g.m_first && f < g.m_end) {
            return r;
        }
    }
    return -1;
}

const std::vector<int>& slotsAt(const Layout& l, int f)
{
    int r = rangeAt(l.id, f);
    if (r < 0) {
        return l.slots;
    }
    auto own = rangeSlots().find(emRange(r));
    return own != rangeSlots().end() ? own->second : l.slots;
}

int region(int language, int global_id)
{
    return nsSpriteData::tables(language).m_trans_sprite[global_id];
}


const float SLOT = 32.0f;
const float SLOT_PITCH = 36.0f;
const float BODY_H = 40.0f;
const float MASK = 64.0f;  // the white mask's quad size

}  // namespace

bool isConsoleAnime(int anime_id)
{
    return layoutOf(anime_id) != nullptr;
}

int consoleAnimeFrames(int anime_id)
{
    int end = 0;
    for (const nsConsoleAnime::stRange& r : nsConsoleAnime::l_range) {
        if (r.m_anime_id == anime_id) {
            end = std::max(end, r.m_end);
        }
    }
    // Two frames past the last range; files played whole get 60.
    return end > 0 ? end + 2 : 60;
}

ConsoleLayout consoleLayout(int anime_id)
{
    const Layout* l = layoutOf(anime_id);
    if (l == nullptr) {
        return {0, 0, 0, 0};
    }
    float w = std::max(MASK, 4.0f + SLOT_PITCH * float(l->slots.size()));
    return {l->x, l->y, w, BODY_H};
}

void consoleFrameMarker(int anime_id, int frame, float* x, float* y)
{
    ConsoleLayout b = consoleLayout(anime_id);
    *x = b.x + 4.0f * float(frame % 64);
    *y = b.y + b.h + 2.0f + 4.0f * float((frame / 64) % 16);
}

uint32_t consoleBodyTint(int anime_id, int frame)
{
    int r = rangeAt(anime_id, frame);
    if (r < 0) {
        return 0x282828;
    }
    // A dim colour of its own for each range, so that a probe tells them apart.
    uint32_t h = uint32_t(r + 1) * 2654435761u;
    return ((40 + (h >> 8) % 90) << 16) | ((40 + (h >> 16) % 90) << 8) | (40 + (h >> 24) % 90);
}

bool consoleSlotPlace(int anime_id, int frame, int slot_image, float* x, float* y)
{
    const Layout* l = layoutOf(anime_id);
    if (l == nullptr) {
        return false;
    }
    const std::vector<int>& slots = slotsAt(*l, frame);
    // Slots keep their place in the animation's full list, whichever are drawn.
    if (std::find(slots.begin(), slots.end(), slot_image) == slots.end()) {
        return false;
    }
    auto at = std::find(l->slots.begin(), l->slots.end(), slot_image);
    *x = l->x + 4.0f + SLOT_PITCH * float(at - l->slots.begin());
    *y = l->y + 4.0f;
    return true;
}

std::vector<AnmFrame> consoleAnime(int anime_id, int language)
{
    const Layout* l = layoutOf(anime_id);
    std::vector<AnmFrame> frames;
    if (l == nullptr) {
        return frames;
    }
    const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
    const int mask = region(language, nsSpriteId::IMAGE_ID_WHITE_MASK);
    const ConsoleLayout b = consoleLayout(anime_id);
    const int n = consoleAnimeFrames(anime_id);
    frames.resize(size_t(n));
    for (int f = 0; f < n; ++f) {
        std::vector<AnmRecord>& out = frames[size_t(f)].records;
        if (l->body) {
            AnmRecord body = anmPlaced(mask, b.x, b.y, b.w / MASK, b.h / MASK);
            uint32_t tint = consoleBodyTint(anime_id, f);
            body.factor[0] = int32_t(tint >> 16);
            body.factor[1] = int32_t((tint >> 8) & 0xFF);
            body.factor[2] = int32_t(tint & 0xFF);
            out.push_back(body);
        }
        for (int slot : l->slots) {
            float x, y;
            const int image = region(language, slot);
            if (image == 0 || !consoleSlotPlace(anime_id, f, slot, &x, &y)) {
                continue;
            }
            const clImageResourceManager::stFileData& row = t.m_image_list[image];
            out.push_back(anmPlaced(image, x, y, SLOT / row.m_use_size_x, SLOT / row.m_use_size_y));
        }
        float mx, my;
        consoleFrameMarker(anime_id, f, &mx, &my);
        out.push_back(anmPlaced(mask, mx, my, 4.0f / MASK, 4.0f / MASK));
    }
    return frames;
}

bool isConsoleUvSheet(int global_id)
{
    return global_id == nsSpriteId::IMAGE_ID_CONS_PACK_2 || global_id == nsSpriteId::IMAGE_ID_CONS_PACK_4 ||
           global_id == nsSpriteId::IMAGE_ID_CONS_PACK_5;
}

uint32_t consoleUvCardColor(int uv_id)
{
    return spriteCardColor(10000 + uv_id);
}

std::vector<uint8_t> consoleUvSheetPixels(int global_id, int language, int width, int height)
{
    std::vector<uint8_t> px(size_t(width) * height * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = px[i + 1] = px[i + 2] = 24;
        px[i + 3] = 255;
    }
    const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
    const int sheet = region(language, global_id);
    for (int rec = 2; rec < nsSpriteData::UV_MAX; ++rec) {
        const clImageResourceManager::stUVData& u = t.m_uv[rec];
        if (u.m_image_id != sheet) {
            continue;
        }
        const int x0 = int(u.m_uv.m_lt.x * float(width)), y0 = int(u.m_uv.m_lt.y * float(height));
        const int x1 = int(u.m_uv.m_rb.x * float(width)), y1 = int(u.m_uv.m_rb.y * float(height));
        if (x1 <= x0 || y1 <= y0) {
            continue;
        }
        // The card of the record number, coloured as the record.
        std::vector<uint8_t> card = spriteCardPixels(rec, x1 - x0, y1 - y0);
        const uint32_t c = consoleUvCardColor(rec);
        for (int y = y0; y < y1 && y < height; ++y) {
            for (int x = x0; x < x1 && x < width; ++x) {
                const uint8_t* s = &card[(size_t(y - y0) * (x1 - x0) + (x - x0)) * 4];
                uint8_t* d = &px[(size_t(y) * width + x) * 4];
                const bool ink = s[0] == 0 && s[1] == 0 && s[2] == 0;
                d[0] = ink ? 0 : uint8_t(c >> 16);
                d[1] = ink ? 0 : uint8_t(c >> 8);
                d[2] = ink ? 0 : uint8_t(c);
                d[3] = 255;
            }
        }
    }
    return px;
}

}  // namespace demodata
