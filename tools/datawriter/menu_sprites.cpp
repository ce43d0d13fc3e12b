#include "datawriter/menu_sprites.h"

#include <cstring>

#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace demodata {

namespace {

struct stGlyph {
    char c;
    uint8_t rows[7];  // bit 4 the leftmost column
};

// Letters, digits and the signs the gauges write.
const stGlyph l_glyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
};

const int kDot = 6;

int region(int language, int global_id) { return nsSpriteData::tables(language).m_trans_sprite[global_id]; }

// A mask image stretched over a rectangle and tinted.
AnmRecord plate(int language, int mask_id, float x, float y, float w, float h, uint32_t rgb)
{
    AnmRecord r = anmPlaced(region(language, mask_id), x, y, w / 64.0f, h / 64.0f);
    r.factor[0] = int32_t(rgb >> 16);
    r.factor[1] = int32_t((rgb >> 8) & 0xFF);
    r.factor[2] = int32_t(rgb & 0xFF);
    return r;
}

}  // namespace

bool menuFontDot(char c, int column, int row)
{
    for (const stGlyph& g : l_glyphs) {
        if (g.c == c) {
            return (g.rows[row] >> (4 - column)) & 1;
        }
    }
    return false;
}

std::vector<uint8_t> menuFontPixels()
{
    const int w = 1024;
    const int h = 512;
    std::vector<uint8_t> px(size_t(w) * h * 4, 0);
    for (size_t i = 3; i < px.size(); i += 4) {
        px[i] = 255;
    }
    for (int cell = 0; cell < 96; ++cell) {
        const char c = char(cell + 32);
        const int x0 = (cell % 16) * MENU_FONT_CELL_W + (MENU_FONT_CELL_W - 5 * kDot) / 2;
        const int y0 = (cell / 16) * MENU_FONT_CELL_H + (MENU_FONT_CELL_H - 7 * kDot) / 2;
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (!menuFontDot(c, column, row)) {
                    continue;
                }
                for (int y = 0; y < kDot; ++y) {
                    for (int x = 0; x < kDot; ++x) {
                        uint8_t* p = &px[(size_t(y0 + row * kDot + y) * w + size_t(x0 + column * kDot + x)) * 4];
                        p[0] = p[1] = p[2] = 255;
                    }
                }
            }
        }
    }
    return px;
}

bool menuAnime(int anime_id, int language, std::vector<AnmFrame>* frames)
{
    using namespace nsSpriteId;
    switch (anime_id) {
    case ANIME_ID_SEL_TIPS_LOADING_A:
        // The bar that the black sheet uncovers.
        frames->assign(1, AnmFrame());
        (*frames)[0].records.push_back(plate(language, IMAGE_ID_WHITE_MASK, MENU_LOADING_X, MENU_LOADING_Y,
                                             MENU_LOADING_W, MENU_LOADING_H, MENU_LOADING_RGB));
        return true;
    case ANIME_ID_SEL_TIPS_LOADING_BLACK:
        frames->assign(1, AnmFrame());
        (*frames)[0].records.push_back(plate(language, IMAGE_ID_BLACK_MASK, MENU_LOADING_X, MENU_LOADING_Y,
                                             MENU_LOADING_W, MENU_LOADING_H, 0xFFFFFF));
        return true;
    case ANIME_ID_SEL_TIPS_LOADING_B: {
        // A grey frame round the bar, over the sheet.
        frames->assign(1, AnmFrame());
        std::vector<AnmRecord>& r = (*frames)[0].records;
        const float x = MENU_LOADING_X - 4.0f;
        const float y = MENU_LOADING_Y - 4.0f;
        const float w = MENU_LOADING_W + 8.0f;
        const float h = MENU_LOADING_H + 8.0f;
        r.push_back(plate(language, IMAGE_ID_WHITE_MASK, x, y, w, 4.0f, 0x909090));
        r.push_back(plate(language, IMAGE_ID_WHITE_MASK, x, y + h - 4.0f, w, 4.0f, 0x909090));
        r.push_back(plate(language, IMAGE_ID_WHITE_MASK, x, y, 4.0f, h, 0x909090));
        r.push_back(plate(language, IMAGE_ID_WHITE_MASK, x + w - 4.0f, y, 4.0f, h, 0x909090));
        return true;
    }
    case ANIME_ID_SEL_COMMON_BOTTOM_DECIDE:
        frames->assign(1, AnmFrame());
        (*frames)[0].records.push_back(plate(language, IMAGE_ID_WHITE_MASK, 560.0f, 700.0f, 160.0f, 48.0f, 0x40A0F0));
        return true;
    case ANIME_ID_SEL_COMMON_PART_TIME: {
        // Each frame holds the ten digit slots: the tens at the left, the
        // units at the right; the new digits of a roll drop in from above
        // over frames 50 to 60.
        frames->assign(110, AnmFrame());
        for (int f = 0; f < 110; ++f) {
            std::vector<AnmRecord>& r = (*frames)[size_t(f)].records;
            const float drop = f >= 50 && f <= 60 ? float(60 - f) * -4.0f : 0.0f;
            for (int id : {IMAGE_ID_SEL_COMMON_TIME_0, IMAGE_ID_SEL_COMMON_TIME_6, IMAGE_ID_SEL_COMMON_TIME_1}) {
                r.push_back(anmPlaced(region(language, id), 0.0f, 0.0f));
            }
            for (int id : {IMAGE_ID_SEL_COMMON_TIME_4, IMAGE_ID_SEL_COMMON_TIME_3}) {
                r.push_back(anmPlaced(region(language, id), 64.0f, 0.0f));
            }
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_COMMON_TIME_2), 0.0f, drop));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_COMMON_TIME_5), 64.0f, drop));
            for (int id : {IMAGE_ID_SEL_COMMON_TIME_7, IMAGE_ID_SEL_COMMON_TIME_8, IMAGE_ID_SEL_COMMON_TIME_9}) {
                r.push_back(anmPlaced(region(language, id), 128.0f, 0.0f));
            }
        }
        return true;
    }
    case ANIME_ID_SEL_WAIT_TIME:
    case ANIME_ID_SEL_CONTINUE_TIME: {
        // Tens and units placeholders; the out range (from frame 220) shows
        // its units in a placeholder of its own.
        frames->assign(240, AnmFrame());
        for (int f = 0; f < 240; ++f) {
            std::vector<AnmRecord>& r = (*frames)[size_t(f)].records;
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_TIME_0), 576.0f, 40.0f));
            r.push_back(anmPlaced(
                region(language, f >= 220 ? IMAGE_ID_SEL_WAIT_TIME_4 : IMAGE_ID_SEL_WAIT_TIME_5), 640.0f, 40.0f));
        }
        return true;
    }
    case ANIME_ID_SEL_WAIT_CUS:
        frames->assign(490, AnmFrame());
        for (AnmFrame& f : *frames) {
            f.records.push_back(plate(language, IMAGE_ID_WHITE_MASK, 40.0f, 120.0f, 1200.0f, 520.0f, 0x304060));
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_WINDOW2), 900.0f, 200.0f));
        }
        return true;
    case ANIME_ID_SEL_WAIT_CREDIT:
        // The text, then the tens and units placeholders of the credits.
        frames->assign(540, AnmFrame());
        for (AnmFrame& f : *frames) {
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_CREDIT_CREDIT), 400.0f, 600.0f));
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_CREDIT_9), 660.0f, 600.0f));
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_CREDIT_0), 724.0f, 600.0f));
        }
        return true;
    case ANIME_ID_SEL_CAR_PART_CAR:
        // A panel that brightens over the range; the car select puts the
        // car's name on it.
        frames->assign(460, AnmFrame());
        for (size_t f = 0; f < frames->size(); ++f) {
            const uint32_t v = 0x40 + uint32_t(f % 40) * 4;
            (*frames)[f].records.push_back(
                plate(language, IMAGE_ID_WHITE_MASK, 80.0f, 560.0f, 320.0f, 120.0f, (v << 16) | (v << 8) | 0xC0));
        }
        return true;
    case ANIME_ID_SEL_WAIT_CANCEL:
        frames->assign(76, AnmFrame());
        for (AnmFrame& f : *frames) {
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_MESS_C), 384.0f, 360.0f));
        }
        return true;
    case ANIME_ID_SEL_CAR_SELECT_MES_WAIT:
        frames->assign(76, AnmFrame());
        for (AnmFrame& f : *frames) {
            f.records.push_back(plate(language, IMAGE_ID_WHITE_MASK, 340.0f, 340.0f, 600.0f, 80.0f, 0xE0E0E0));
        }
        return true;
    case ANIME_ID_SEL_STAGE_SELECT_VS_DECIDE:
        frames->assign(76, AnmFrame());
        for (AnmFrame& f : *frames) {
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_NAME_L_CAN), 384.0f, 320.0f));
        }
        return true;
    case ANIME_ID_SEL_WAIT_P_CUS: {
        // A player panel: shape, colour overlay, the grey windows, labels,
        // own-panel marks, the entry and playing marks and the wins number,
        // each a placeholder the panel widgets show or replace.
        const int shapes[] = {IMAGE_ID_SEL_WAIT_1P_SHAPE, IMAGE_ID_SEL_WAIT_GLAY_W_1, IMAGE_ID_SEL_WAIT_GLAY_W_2,
                              IMAGE_ID_SEL_WAIT_GLAY_W_3, IMAGE_ID_SEL_WAIT_2P_SHAPE, IMAGE_ID_SEL_WAIT_1P_SHAPE_ADD};
        const int texts[] = {IMAGE_ID_SEL_WAIT_2P_CUS,    IMAGE_ID_SEL_WAIT_GLAY_YOU,  IMAGE_ID_SEL_WAIT_YOU_CUS,
                             IMAGE_ID_SEL_WAIT_YOU_W1_CUS, IMAGE_ID_SEL_WAIT_YOU_W2_CUS, IMAGE_ID_SEL_WAIT_YOU_W3_CUS,
                             IMAGE_ID_SEL_WAIT_ENTRY,     IMAGE_ID_SEL_WAIT_2P_NAME,   IMAGE_ID_SEL_WAIT_PLAY,
                             IMAGE_ID_SEL_CONTINUE_WIN_8_CUS, IMAGE_ID_SEL_CONTINUE_WIN_0_CUS, IMAGE_ID_SEL_CONTINUE_WIN};
        frames->assign(190, AnmFrame());
        for (AnmFrame& f : *frames) {
            for (int id : shapes) {
                f.records.push_back(anmPlaced(region(language, id), 0.0f, 0.0f));
            }
            float x = 0.0f;
            for (int id : texts) {
                f.records.push_back(anmPlaced(region(language, id), x, 140.0f));
                x += 20.0f;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace demodata
