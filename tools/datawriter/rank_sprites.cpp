#include "datawriter/rank_sprites.h"

#include <algorithm>
#include <cstring>

#include "datawriter/dds_writer.h"
#include "datawriter/menu_sprites.h"
#include "datawriter/sprite_set.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace demodata {

namespace {

using namespace nsSpriteId;

int region(int language, int global_id) { return nsSpriteData::tables(language).m_trans_sprite[global_id]; }

struct stExtraGlyph {
    char c;
    uint8_t rows[7];
};

// Signs of the name entry's dial that the menu font does not draw.
const stExtraGlyph l_extra[] = {
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}}, {'@', {0x0E, 0x11, 0x17, 0x15, 0x17, 0x10, 0x0E}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {'&', {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'*', {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
};

bool dot(char c, int column, int row)
{
    for (const stExtraGlyph& g : l_extra) {
        if (g.c == c) {
            return (g.rows[row] >> (4 - column)) & 1;
        }
    }
    return menuFontDot(c, column, row);
}

struct stFontCell {
    int id, w, h;
};
const stFontCell l_fonts[] = {{IMAGE_ID_SEL_RANK_NAME_L, 64, 88}, {IMAGE_ID_SEL_RANK_NAME_S, 52, 60},
                              {IMAGE_ID_SEL_NAME_FONT, 64, 72}};

// A record of an image at (x, y) in a colour, its alpha scaled.
AnmRecord at(int language, int id, float x, float y, float sx = 1.0f, float sy = 1.0f, int alpha = 255)
{
    AnmRecord r = anmPlaced(region(language, id), x, y, sx, sy);
    r.factor[3] = alpha;
    return r;
}

// Alpha and slide of a board row in frame f: in over frames 0 to 29, out
// over 261 to 289, gone after; a flash brightens frames 100 to 159 in
// ten-frame beats.
struct stRowLook {
    int alpha;
    float dx;
    int flash;
};
stRowLook rowLook(int f)
{
    if (f < 30) return {(f + 1) * 255 / 30, float(29 - f) * 40.0f, 0};
    if (f >= 290) return {0, 0.0f, 0};
    if (f >= 261) return {(289 - f) * 255 / 29, float(f - 261) * 40.0f, 0};
    if (f >= 100 && f < 160) return {255, 0.0f, ((f - 100) / 10) % 2 == 0 ? 96 : 0};
    return {255, 0.0f, 0};
}

struct stRowPart {
    int id;
    float x, y, sx, sy;
};

// The parts of the four row animations, relative to the row's position. The
// attract board comes to rest with the fourth and fifth places at y 558 and
// 658, where the credit line's INSERT COIN (x 384 to 896, y 616 to 640) and its
// CREDIT count (x 904 to 1092 from y 716) lie over them: a lower place's
// words stand in a band from 18 above its row to 42 below it, a little
// smaller than the first three's.
std::vector<stRowPart> rowParts(int anime_id)
{
    const bool team = anime_id == ANIME_ID_SEL_RANK_PART_MDX_L_1 || anime_id == ANIME_ID_SEL_RANK_PART_MDX_S_1;
    const bool top = anime_id == ANIME_ID_SEL_RANK_PART_RACE_L_1 || anime_id == ANIME_ID_SEL_RANK_PART_MDX_L_1;
    std::vector<stRowPart> p;
    const float bar_y = top ? 0.0f : -18.0f;
    const float bar_h = top ? 100.0f : 64.0f;
    p.push_back({IMAGE_ID_SEL_RANK_ROW_BAR, 64.0f, bar_y, 1152.0f / 1024.0f, bar_h / 96.0f});
    const float cell = top ? 64.0f : 52.0f;
    const float name_y = top ? RANK_NAME_TOP_Y : RANK_NAME_LOW_Y;
    const int anchors_top[8] = {229, 231, 230, 233, 232, 235, 234, 236};
    const int anchors_low[8] = {1505, 1503, 1504, 1501, 1502, 1022, 1500, 1497};
    for (int k = 0; k < (team ? 8 : 4); ++k) {
        const float x = RANK_NAME_X + float(k % 4) * cell + (k >= 4 ? 5.0f * cell : 0.0f);
        p.push_back({top ? anchors_top[k] : anchors_low[k], x, name_y, 1.0f, 1.0f});
    }
    // A card's size on this row, and so the digits' pitch.
    const float sc = top ? 1.0f : RANK_LOW_SCALE;
    const float digit_w = RANK_DIGIT_W * sc;
    const float y = top ? 24.0f : -16.0f;
    if (top) {
        p.push_back({IMAGE_ID_SEL_RANK_TOP_MARK, 72.0f, y, 1.0f, 1.0f});
        // The medal between the top mark and the name, its glow under it:
        // neither reaches the name's letters nor the medal's word.
        p.push_back({1373, 142.0f, 4.0f, 0.75f, 0.75f});
        p.push_back({2291, 142.0f, 4.0f, 0.75f, 0.75f});
        p.push_back({team ? IMAGE_ID_SEL_RANK_CAR_MDX_L_Q1A : IMAGE_ID_SEL_RANK_CAR_L_Q1A, team ? 800.0f : 540.0f, y,
                     1.0f, 1.0f});
        p.push_back({IMAGE_ID_SEL_RANK_MOTION_L, MOTION_X, y, 1.0f, 1.0f});
    } else {
        // The place's two digits, a card's width apart, and its ending
        // (places 4 to 20 all end in TH).
        p.push_back({IMAGE_ID_SEL_RANK_PLACE_0, 70.0f, y, sc, sc});
        p.push_back({IMAGE_ID_SEL_RANK_PLACE_8, 70.0f + digit_w, y, sc, sc});
        p.push_back({IMAGE_ID_SEL_RANK_PLACE_TH, 70.0f + 2.0f * digit_w, y, sc, sc});
        p.push_back({IMAGE_ID_SEL_RANK_CAR_S_Q1A, team ? 780.0f : 540.0f, y + 12.0f, 1.0f, 1.0f});
        p.push_back({IMAGE_ID_SEL_RANK_MOTION_S, MOTION_X, y, sc, sc});
    }
    if (team) {
        // Right of the car, a card's width apart.
        const int places[3] = {1570, 1039, 121};
        for (int k = 0; k < 3; ++k) {
            p.push_back({places[k], 928.0f + digit_w * float(k), y, sc, sc});
        }
        // The team-work value is a percentage.
        p.push_back({IMAGE_ID_SEL_RANK_PERCENT, top ? TEAM_PERCENT_X : 928.0f + 3.0f * digit_w, y, sc, sc});
    } else {
        const int places[6] = {1569, 1570, 1039, 121, 1577, 1579};
        const float gap[6] = {0.0f, 24.0f, 24.0f, 48.0f, 48.0f, 48.0f};
        for (int k = 0; k < 6; ++k) {
            p.push_back({places[k], 700.0f + digit_w * float(k) + gap[k] * sc, y, sc, sc});
        }
        // M:SS.sss: the colon and the point in the gaps after the minutes and
        // after the seconds.
        const float colon_x = 700.0f + (RANK_COLON_X - 700.0f) * sc;
        const float point_x = 700.0f + (RANK_POINT_X - 700.0f) * sc;
        p.push_back({IMAGE_ID_SEL_TIME_COLON, colon_x, y, sc, sc});
        p.push_back({IMAGE_ID_SEL_TIME_POINT, point_x, y, sc, sc});
    }
    return p;
}

void rowFrames(int anime_id, int language, std::vector<AnmFrame>* frames)
{
    const std::vector<stRowPart> parts = rowParts(anime_id);
    frames->assign(300, AnmFrame());
    for (int f = 0; f < 300; ++f) {
        const stRowLook l = rowLook(f);
        for (const stRowPart& p : parts) {
            AnmRecord r = at(language, p.id, p.x + l.dx, p.y, p.sx, p.sy, l.alpha);
            r.offset[0] = r.offset[1] = r.offset[2] = l.flash;
            (*frames)[size_t(f)].records.push_back(r);
        }
    }
}

// The board's header, the same in every row's copy: plate, title, subtitle.
void backFrames(int language, std::vector<AnmFrame>* frames)
{
    frames->assign(220, AnmFrame());
    for (int f = 0; f < 220; ++f) {
        const float dy = f < 20 ? float(20 - f) * -8.0f : 0.0f;
        auto& r = (*frames)[size_t(f)].records;
        r.push_back(at(language, IMAGE_ID_SEL_RANK_PLATE_HIL, 64.0f, 28.0f + dy));
        r.push_back(at(language, IMAGE_ID_SEL_RANK_TITLE_TA, 360.0f, 20.0f + dy));
        r.push_back(at(language, IMAGE_ID_SEL_RANK_SUB_TA, 360.0f, 88.0f + dy));
    }
}

// The name entry's layout: one member's frame and dial on the left half,
// the second member's on the right.
constexpr float ENTRY_LEFT_X = 96.0f;
constexpr float ENTRY_RIGHT_X = 704.0f;
constexpr float SLOT_Y = 400.0f;
constexpr float DIAL_Y = 560.0f;

void frameFrames(int anime_id, int language, std::vector<AnmFrame>* frames)
{
    const bool two = anime_id == ANIME_ID_SEL_NAME_FRAME_2P;
    frames->assign(260, AnmFrame());
    const int boxes0[4] = {1508, 1507, 1506, 1513};
    const int boxes1[4] = {1512, 1511, 1510, 1517};
    for (int f = 0; f < 260; ++f) {
        const int alpha = f < 20 ? (f + 1) * 255 / 20 : f >= 241 ? (259 - f) * 255 / 19 : 255;
        auto& r = (*frames)[size_t(f)].records;
        const float x = ENTRY_LEFT_X;
        r.push_back(at(language, IMAGE_ID_SEL_NAME_PANEL, x, 200.0f, 1.0f, 1.0f, alpha));
        // The mode's name and "enter your name" side by side on the panel's
        // top line, a little narrowed so that they keep apart.
        r.push_back(at(language, IMAGE_ID_SEL_NAME_MODE_TA, x + 8.0f, 212.0f, 0.9375f, 1.0f, alpha));
        r.push_back(at(language, 2302, x + 264.0f, 212.0f, 0.9375f, 1.0f, alpha));
        r.push_back(at(language, IMAGE_ID_SEL_NAME_MEDAL_1, x + 16.0f, 280.0f, 0.75f, 0.75f, alpha));
        r.push_back(at(language, IMAGE_ID_SEL_NAME_RANK_3, x + 128.0f, 284.0f, 1.0f, 1.0f, alpha));
        r.push_back(at(language, IMAGE_ID_SEL_NAME_RANK_2, x + 192.0f, 284.0f, 1.0f, 1.0f, alpha));
        for (int image : {2287, 71, 2641, 1778, 1779}) {
            r.push_back(at(language, image, x + 300.0f, 284.0f, 1.0f, 1.0f, alpha));
        }
        for (int k = 0; k < 4; ++k) {
            r.push_back(at(language, boxes0[k], x + 64.0f + 96.0f * float(k), SLOT_Y, 1.0f, 1.0f, alpha));
            const float x1 = two ? ENTRY_RIGHT_X : x;
            r.push_back(at(language, boxes1[k], x1 + 64.0f + 96.0f * float(k), SLOT_Y, 1.0f, 1.0f, alpha));
        }
    }
}

// A letter slot's back, placed at its box: dim when cleared, blinking as the
// cursor, white when entered, green when decided.
void slotFrames(int language, std::vector<AnmFrame>* frames)
{
    frames->assign(431, AnmFrame());
    for (int f = 0; f < 431; ++f) {
        auto& r = (*frames)[size_t(f)].records;
        r.push_back(at(language, 98, -32.0f, -48.0f));
        AnmRecord s = at(language, IMAGE_ID_SEL_NAME_SLOT, -32.0f, -48.0f);
        if (f < 180) {
            s.factor[0] = s.factor[1] = s.factor[2] = 128;
        } else if (f < 271) {
            s.offset[0] = s.offset[1] = ((f - 180) / 5) % 2 == 0 ? 96 : 0;
        } else if (f < 360) {
            s.offset[0] = s.offset[1] = s.offset[2] = std::max(0, 120 - 4 * (f - 271));
        } else if (f < 401) {
            s.factor[3] = std::max(0, 255 - 26 * (f - 360));
        } else {
            s.factor[0] = s.factor[2] = 96;
        }
        r.push_back(s);
    }
}

// The dial: body, eight cell anchors in a row (steps slide them one cell),
// the window mask and gradient; the arrows beside it.
void dialFrames(int anime_id, int language, std::vector<AnmFrame>* frames)
{
    const bool right = anime_id == ANIME_ID_SEL_NAME_DIAL_R || anime_id == ANIME_ID_SEL_NAME_DIAL_R_ARROW ||
                       anime_id == ANIME_ID_SEL_NAME_DIAL_R_MASK1 || anime_id == ANIME_ID_SEL_NAME_DIAL_R_MASK2;
    const float x0 = right ? ENTRY_RIGHT_X : ENTRY_LEFT_X;
    const int cells[8] = {2133, 2132, 2135, 2134, 2129, 2128, 2131, 2130};
    frames->assign(361, AnmFrame());
    for (int f = 0; f < 361; ++f) {
        auto& r = (*frames)[size_t(f)].records;
        const int alpha = f < 20 ? (f + 1) * 255 / 20 : f >= 341 ? std::max(0, (360 - f) * 255 / 19) : 255;
        float slide = 0.0f;
        if (f >= 242 && f < 272) slide = 64.0f * float(271 - f) / 30.0f;
        if (f >= 302 && f < 332) slide = -64.0f * float(331 - f) / 30.0f;
        switch (anime_id) {
        case ANIME_ID_SEL_NAME_DIAL_L:
        case ANIME_ID_SEL_NAME_DIAL_R:
            r.push_back(at(language, IMAGE_ID_SEL_NAME_DIAL, x0, DIAL_Y, 1.0f, 1.0f, alpha));
            for (int i = 0; i < 8; ++i) {
                // The end cells wait under the mask's rim; a cell that a step
                // slides further stays there, never beside the dial.
                const float x = std::clamp(32.0f + 64.0f * float(i) + slide, 32.0f, 480.0f);
                r.push_back(at(language, cells[i], x0 + x, DIAL_Y + 64.0f, 1.0f, 1.0f, alpha));
            }
            break;
        case ANIME_ID_SEL_NAME_DIAL_L_ARROW:
        case ANIME_ID_SEL_NAME_DIAL_R_ARROW: {
            const float bob = f >= 120 && f < 240 ? float((f / 8) % 2) * 6.0f : 0.0f;
            // At three quarters, so that the right one stays on the screen
            // beside the right dial; mirrored, it reaches left of its place.
            r.push_back(at(language, IMAGE_ID_SEL_NAME_ARROW, x0 - 48.0f - bob, DIAL_Y + 40.0f, 0.75f, 0.75f, alpha));
            r.push_back(at(language, IMAGE_ID_SEL_NAME_ARROW, x0 + 560.0f + bob, DIAL_Y + 40.0f, -0.75f, 0.75f, alpha));
            break;
        }
        case ANIME_ID_SEL_NAME_DIAL_L_MASK2:
        case ANIME_ID_SEL_NAME_DIAL_R_MASK2:
            r.push_back(at(language, IMAGE_ID_SEL_NAME_DIAL_MASK, x0, DIAL_Y, 1.0f, 1.0f, alpha));
            break;
        default:
            r.push_back(at(language, IMAGE_ID_SEL_NAME_DIAL_GRA, x0, DIAL_Y, 1.0f, 1.0f, alpha));
            break;
        }
    }
}

// One image over frames frames, faded in over the first twenty and out over
// the given closing range.
void simpleFrames(int language, int image, float x, float y, int count, int close_from,
                  std::vector<AnmFrame>* frames)
{
    frames->assign(size_t(count), AnmFrame());
    for (int f = 0; f < count; ++f) {
        int alpha = f < 20 ? (f + 1) * 255 / 20 : 255;
        if (close_from > 0 && f >= close_from) {
            alpha = std::max(0, 255 - 255 * (f - close_from) / std::max(1, count - 1 - close_from));
        }
        (*frames)[size_t(f)].records.push_back(at(language, image, x, y, 1.0f, 1.0f, alpha));
    }
}

}  // namespace

bool rankAnime(int anime_id, int language, std::vector<AnmFrame>* frames)
{
    switch (anime_id) {
    case ANIME_ID_SEL_RANK_RAYOUT:
        backFrames(language, frames);
        return true;
    case ANIME_ID_SEL_RANK_PART_RACE_L_1:
    case ANIME_ID_SEL_RANK_PART_RACE_S_1:
    case ANIME_ID_SEL_RANK_PART_MDX_L_1:
    case ANIME_ID_SEL_RANK_PART_MDX_S_1:
        rowFrames(anime_id, language, frames);
        return true;
    case ANIME_ID_SEL_NAME_FRAME_1P:
    case ANIME_ID_SEL_NAME_FRAME_2P:
        frameFrames(anime_id, language, frames);
        return true;
    case ANIME_ID_SEL_NAME_PART_FRAME_1P:
        slotFrames(language, frames);
        return true;
    case ANIME_ID_SEL_NAME_DIAL_L:
    case ANIME_ID_SEL_NAME_DIAL_R:
    case ANIME_ID_SEL_NAME_DIAL_L_ARROW:
    case ANIME_ID_SEL_NAME_DIAL_R_ARROW:
    case ANIME_ID_SEL_NAME_DIAL_L_MASK1:
    case ANIME_ID_SEL_NAME_DIAL_R_MASK1:
    case ANIME_ID_SEL_NAME_DIAL_L_MASK2:
    case ANIME_ID_SEL_NAME_DIAL_R_MASK2:
        dialFrames(anime_id, language, frames);
        return true;
    case ANIME_ID_SEL_NAME_PART_DIAL:
        simpleFrames(language, IMAGE_ID_SEL_NAME_DIAL_END, -32.0f, -32.0f, 30, 0, frames);
        return true;
    case ANIME_ID_SEL_NAME_FRAME_END:
        simpleFrames(language, IMAGE_ID_SEL_NAME_FRAME_END, 40.0f, -32.0f, 30, 0, frames);
        return true;
    case ANIME_ID_SEL_COMMON_BOTTOM_SEL_CANSEL_DECIDE:
        simpleFrames(language, IMAGE_ID_SEL_NAME_ACCEL, 512.0f, 700.0f, 330, 300, frames);
        return true;
    case ANIME_ID_SEL_NAME_TITLE:
        simpleFrames(language, IMAGE_ID_SEL_NAME_TITLE, 384.0f, 60.0f, 345, 320, frames);
        for (int f = 0; f < 345; ++f) {
            (*frames)[size_t(f)].records.push_back(at(language, 1710, 1000.0f, 100.0f));
        }
        return true;
    default:
        return false;
    }
}

bool isDialWindow(int global_id)
{
    return global_id == IMAGE_ID_SEL_NAME_DIAL_MASK || global_id == IMAGE_ID_SEL_NAME_DIAL_GRA;
}

std::vector<uint8_t> dialWindowPixels(int global_id, int width, int height)
{
    const bool mask = global_id == IMAGE_ID_SEL_NAME_DIAL_MASK;
    const uint32_t rim = spriteCardColor(global_id);
    std::vector<uint8_t> px(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool window = x >= DIAL_WINDOW_LEFT && x < width - DIAL_WINDOW_LEFT && y >= DIAL_WINDOW_TOP &&
                                y < height - DIAL_WINDOW_TOP;
            uint8_t* p = &px[(size_t(y) * width + x) * 4];
            if (mask) {
                // The rim over the glyphs' surroundings; the window lets them through.
                p[0] = window ? 0 : uint8_t(rim >> 16);
                p[1] = window ? 0 : uint8_t(rim >> 8);
                p[2] = window ? 0 : uint8_t(rim);
                p[3] = window ? 0 : 255;
                continue;
            }
            // Only its alpha counts: whole keeps what is there, less fades
            // the window's two ends.
            const int from_end = std::min(x - DIAL_WINDOW_LEFT, width - DIAL_WINDOW_LEFT - 1 - x);
            const int fade = window ? std::clamp(from_end * 255 / DIAL_WINDOW_FADE, 0, 255) : 255;
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(fade);
        }
    }
    return px;
}

std::vector<uint8_t> dialWindowDds(int global_id, int width, int height)
{
    // Uncompressed: DXT1 keeps one bit of alpha, and the gradient needs more.
    const std::vector<uint8_t> px = dialWindowPixels(global_id, width, height);
    std::vector<uint8_t> bgra(px.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bottom row first, as the sprite batcher reads its images.
            const uint8_t* p = &px[(size_t(y) * width + x) * 4];
            uint8_t* q = &bgra[(size_t(height - 1 - y) * width + x) * 4];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = p[3];
        }
    }
    return writeDds(uint32_t(width), uint32_t(height), DdsFormat(), {bgra});
}

const char* rankCardLabel(int global_id)
{
    static const struct {
        int id;
        const char* label;
    } labels[] = {
        {IMAGE_ID_SEL_RANK_NUM_0, "0"},        {IMAGE_ID_SEL_RANK_NUM_1, "1"},        {IMAGE_ID_SEL_RANK_NUM_2, "2"},
        {IMAGE_ID_SEL_RANK_NUM_3, "3"},        {IMAGE_ID_SEL_RANK_NUM_4, "4"},        {IMAGE_ID_SEL_RANK_NUM_5, "5"},
        {IMAGE_ID_SEL_RANK_NUM_6, "6"},        {IMAGE_ID_SEL_RANK_NUM_7, "7"},        {IMAGE_ID_SEL_RANK_NUM_8, "8"},
        {IMAGE_ID_SEL_RANK_NUM_9, "9"},        {IMAGE_ID_SEL_RANK_PLACE_0, "0"},      {IMAGE_ID_SEL_RANK_PLACE_1, "1"},
        {IMAGE_ID_SEL_RANK_PLACE_2, "2"},      {IMAGE_ID_SEL_RANK_PLACE_3, "3"},      {IMAGE_ID_SEL_RANK_PLACE_4, "4"},
        {IMAGE_ID_SEL_RANK_PLACE_5, "5"},      {IMAGE_ID_SEL_RANK_PLACE_6, "6"},      {IMAGE_ID_SEL_RANK_PLACE_7, "7"},
        {IMAGE_ID_SEL_RANK_PLACE_8, "8"},      {IMAGE_ID_SEL_RANK_PLACE_9, "9"},      {IMAGE_ID_SEL_RANK_CAR_L_Q1A, "Q1A"},
        {IMAGE_ID_SEL_RANK_CAR_L_Q1B, "Q1B"},  {IMAGE_ID_SEL_RANK_CAR_L_Q2A, "Q2A"},  {IMAGE_ID_SEL_RANK_CAR_L_Q2B, "Q2B"},
        {IMAGE_ID_SEL_RANK_CAR_L_Q3A, "Q3A"},  {IMAGE_ID_SEL_RANK_CAR_L_Q3B, "Q3B"},
        {IMAGE_ID_SEL_RANK_CAR_MDX_L_Q1A, "Q1A"}, {IMAGE_ID_SEL_RANK_CAR_MDX_L_Q1B, "Q1B"},
        {IMAGE_ID_SEL_RANK_CAR_MDX_L_Q2A, "Q2A"}, {IMAGE_ID_SEL_RANK_CAR_MDX_L_Q2B, "Q2B"},
        {IMAGE_ID_SEL_RANK_CAR_MDX_L_Q3A, "Q3A"}, {IMAGE_ID_SEL_RANK_CAR_MDX_L_Q3B, "Q3B"},
        {IMAGE_ID_SEL_RANK_CAR_S_Q1A, "Q1A"},  {IMAGE_ID_SEL_RANK_CAR_S_Q1B, "Q1B"},  {IMAGE_ID_SEL_RANK_CAR_S_Q2A, "Q2A"},
        {IMAGE_ID_SEL_RANK_CAR_S_Q2B, "Q2B"},  {IMAGE_ID_SEL_RANK_CAR_S_Q3A, "Q3A"},  {IMAGE_ID_SEL_RANK_CAR_S_Q3B, "Q3B"},
        {IMAGE_ID_SEL_RANK_PLATE_CAN, "STAGE 1"}, {IMAGE_ID_SEL_RANK_PLATE_JUN, "STAGE 2"},
        {IMAGE_ID_SEL_RANK_PLATE_VAL, "STAGE 3"},  {IMAGE_ID_SEL_RANK_PLATE_HIL, "STAGE 4"},
        {IMAGE_ID_SEL_RANK_MOTION_L, "STOP"},  {IMAGE_ID_SEL_RANK_MOTION_S, "STOP"},
        {IMAGE_ID_SEL_RANK_MOTION_L_OFF, "-"}, {IMAGE_ID_SEL_RANK_MOTION_S_OFF, "-"},
        {IMAGE_ID_SEL_RANK_TOP_MARK, "TOP"},   {IMAGE_ID_SEL_RANK_TITLE_TA, "TIME ATTACK"},
        {IMAGE_ID_SEL_RANK_TITLE_MDX, "TEAM WORK"}, {IMAGE_ID_SEL_RANK_SUB_TA, "BEST TIMES"},
        {IMAGE_ID_SEL_RANK_SUB_MDX, "BEST TEAMS"}, {IMAGE_ID_SEL_NAME_MODE_RACE, "RACE"},
        {IMAGE_ID_SEL_NAME_MODE_TA, "TIME ATTACK"}, {IMAGE_ID_SEL_NAME_MODE_UNISON, "UNISON"},
        {IMAGE_ID_SEL_NAME_ENTER, "ENTER NAME"}, {IMAGE_ID_SEL_NAME_MEDAL_1, "1ST"},
        {IMAGE_ID_SEL_NAME_MEDAL_2, "2ND"},    {IMAGE_ID_SEL_NAME_MEDAL_3, "3RD"},
        {IMAGE_ID_SEL_NAME_MEDAL_OTHER, "TH"}, {IMAGE_ID_SEL_NAME_RANK_0, "0"},       {IMAGE_ID_SEL_NAME_RANK_1, "1"},
        {IMAGE_ID_SEL_NAME_RANK_2, "2"},       {IMAGE_ID_SEL_NAME_RANK_3, "3"},       {IMAGE_ID_SEL_NAME_RANK_4, "4"},
        {IMAGE_ID_SEL_NAME_RANK_5, "5"},       {IMAGE_ID_SEL_NAME_RANK_6, "6"},       {IMAGE_ID_SEL_NAME_RANK_7, "7"},
        {IMAGE_ID_SEL_NAME_RANK_8, "8"},       {IMAGE_ID_SEL_NAME_RANK_9, "9"},       {IMAGE_ID_SEL_NAME_ACCEL, "ACCEL"},
        {IMAGE_ID_SEL_NAME_TITLE, "NAME ENTRY"}, {IMAGE_ID_SEL_NAME_DIAL_END, "END"},
        {IMAGE_ID_SEL_RANK_PERCENT, "%"},      {IMAGE_ID_SEL_RANK_PLACE_TH, "TH"},
    };
    for (const auto& l : labels) {
        if (l.id == global_id) {
            return l.label;
        }
    }
    return nullptr;
}

bool isRankFont(int global_id)
{
    for (const stFontCell& f : l_fonts) {
        if (f.id == global_id) {
            return true;
        }
    }
    return false;
}

std::vector<uint8_t> rankFontPixels(int global_id, int width, int height)
{
    stFontCell cell = l_fonts[0];
    for (const stFontCell& f : l_fonts) {
        if (f.id == global_id) {
            cell = f;
        }
    }
    std::vector<uint8_t> px(size_t(width) * height * 4, 0);
    for (size_t i = 3; i < px.size(); i += 4) {
        px[i] = 255;
    }
    const int d = std::max(1, std::min(cell.w / 7, cell.h / 9));
    for (int g = 0; g < 64; ++g) {
        const char c = char(g + 0x20);
        const int x0 = (g % 16) * cell.w + (cell.w - 5 * d) / 2;
        const int y0 = (g / 16) * cell.h + (cell.h - 7 * d) / 2;
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (!dot(c, column, row)) {
                    continue;
                }
                for (int y = 0; y < d; ++y) {
                    for (int x = 0; x < d; ++x) {
                        const int px_x = x0 + column * d + x, px_y = y0 + row * d + y;
                        if (px_x < width && px_y < height) {
                            uint8_t* p = &px[(size_t(px_y) * width + size_t(px_x)) * 4];
                            p[0] = p[1] = p[2] = 255;
                        }
                    }
                }
            }
        }
    }
    return px;
}

}  // namespace demodata
