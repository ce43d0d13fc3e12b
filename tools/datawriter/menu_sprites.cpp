#include "datawriter/menu_sprites.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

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

// Frames of a select screen's animation: each frame gets what hfill adds.
template <class F>
void selectFrames(std::vector<AnmFrame>* frames, int count, F&& fill)
{
    frames->assign(size_t(count), AnmFrame());
    for (int f = 0; f < count; ++f) {
        fill(f, (*frames)[size_t(f)].records);
    }
}

bool inAny(int f, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto& r : ranges) {
        if (f >= r.first && f < r.first + r.second) {
            return true;
        }
    }
    return false;
}

// The slot (0 to 3) whose range of the stage selection animations holds f.
int stageSlotOf(int f) { return f < 121 ? 0 : std::min(3, (f - 121) / 200); }

}  // namespace

AnmRecord plate(int language, int mask_id, float x, float y, float w, float h, uint32_t rgb)
{
    AnmRecord r = anmPlaced(region(language, mask_id), x, y, w / 64.0f, h / 64.0f);
    r.factor[0] = int32_t(rgb >> 16);
    r.factor[1] = int32_t((rgb >> 8) & 0xFF);
    r.factor[2] = int32_t(rgb & 0xFF);
    return r;
}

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
        // A grey frame round the bar, over the sheet; its right side covers
        // the sheet from the bar's end to the window's edge.
        frames->assign(1, AnmFrame());
        std::vector<AnmRecord>& r = (*frames)[0].records;
        const float x = MENU_LOADING_X - 4.0f;
        const float y = MENU_LOADING_Y - 4.0f;
        const float w = MENU_LOADING_W + 8.0f;
        const float h = MENU_LOADING_H + 8.0f;
        r.push_back(plate(language, IMAGE_ID_WHITE_MASK, x, y, w, 4.0f, MENU_LOADING_FRAME_RGB));
        r.push_back(plate(language, IMAGE_ID_WHITE_MASK, x, y + h - 4.0f, w, 4.0f, MENU_LOADING_FRAME_RGB));
        r.push_back(plate(language, IMAGE_ID_WHITE_MASK, x, y, 4.0f, h, MENU_LOADING_FRAME_RGB));
        r.push_back(plate(language, IMAGE_ID_WHITE_MASK, x + w - 4.0f, y, 4.0f, h, MENU_LOADING_FRAME_RGB));
        return true;
    }
    case ANIME_ID_SEL_COMMON_BOTTOM_DECIDE:
        frames->assign(1, AnmFrame());
        (*frames)[0].records.push_back(plate(language, IMAGE_ID_WHITE_MASK, 560.0f, 700.0f, 160.0f, 48.0f, 0x40A0F0));
        return true;
    case ANIME_ID_SEL_COMMON_PART_TIME: {
        // Each frame holds the ten digit slots: the tens at the left, the
        // units at the right; the new digits of a roll drop in from above
        // over frames 50 to 60, while the slots of a changed tens digit and
        // of the units stay empty so that no digit shows twice (the red tens
        // slot stays: the display leaves it empty while the tens roll).
        frames->assign(110, AnmFrame());
        for (int f = 0; f < 110; ++f) {
            std::vector<AnmRecord>& r = (*frames)[size_t(f)].records;
            // At frame 60 the new digits have come to rest where the
            // resting slots show them.
            const bool rolling = f >= 50 && f < 60;
            const float drop = f >= 50 && f <= 60 ? float(60 - f) * -4.0f : 0.0f;
            for (int id : {IMAGE_ID_SEL_COMMON_TIME_6, IMAGE_ID_SEL_COMMON_TIME_1}) {
                r.push_back(anmPlaced(region(language, id), 0.0f, 0.0f));
            }
            if (!rolling) {
                r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_COMMON_TIME_0), 0.0f, 0.0f));
                for (int id : {IMAGE_ID_SEL_COMMON_TIME_4, IMAGE_ID_SEL_COMMON_TIME_3}) {
                    r.push_back(anmPlaced(region(language, id), 64.0f, 0.0f));
                }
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
        // The other players' window round the panels, which the wait entry
        // places at y 603.
        frames->assign(490, AnmFrame());
        for (AnmFrame& f : *frames) {
            f.records.push_back(plate(language, IMAGE_ID_WHITE_MASK, 40.0f, 120.0f, 1200.0f, 576.0f, 0x304060));
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_WINDOW2), MENU_PANEL_WINDOW_X,
                                          603.0f - MENU_PANEL_HALF_H - 8.0f, MENU_PANEL_WINDOW_SCALE_X,
                                          MENU_PANEL_WINDOW_SCALE_Y));
        }
        return true;
    case ANIME_ID_SEL_WAIT_CREDIT:
        // Each request's parts say what it asks (insert coin to frame 299,
        // insert more coins to 439, then press start); under it the credits
        // a play needs, tens and units placeholders, and their words.
        frames->assign(540, AnmFrame());
        for (size_t f = 0; f < frames->size(); ++f) {
            std::vector<AnmRecord>& r = (*frames)[f].records;
            const int request = f < 300 ? IMAGE_ID_INSERT_COIN : f < 440 ? IMAGE_ID_INSERT_MORE : IMAGE_ID_INSERT_PART_B;
            const float row = MENU_CREDIT_ROW_Y;
            r.push_back(anmPlaced(region(language, request), 384.0f, MENU_CREDIT_REQUEST_Y));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_CREDIT_8), 424.0f, row, 0.75f, 0.75f));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_CREDIT_0), 472.0f, row, 0.75f, 0.75f));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_CREDIT_CREDIT), 536.0f, row, 0.75f, 0.75f));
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
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_MESS_C), 384.0f, 372.0f));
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
        // A player panel round the point the screen places it at: the grey
        // windows under the shape, the colour overlay on it; on the shape the
        // player's label and, on one's own panel, YOU (shining in turn until
        // the entry rows from frame 101, then grey); in the middle the entry
        // mark (entry rows) or the playing mark (loop rows, when the widget
        // shows it); at the bottom the wins number and its word. The widgets
        // show, hide or replace each placeholder.
        const float hw = MENU_PANEL_HALF_W, hh = MENU_PANEL_HALF_H, text = 44.0f / 64.0f;
        const int you[] = {IMAGE_ID_SEL_WAIT_YOU_CUS, IMAGE_ID_SEL_WAIT_YOU_W1_CUS, IMAGE_ID_SEL_WAIT_YOU_W2_CUS,
                           IMAGE_ID_SEL_WAIT_YOU_W3_CUS};
        selectFrames(frames, 190, [&](int f, std::vector<AnmRecord>& r) {
            for (int id : {IMAGE_ID_SEL_WAIT_GLAY_W_1, IMAGE_ID_SEL_WAIT_GLAY_W_2, IMAGE_ID_SEL_WAIT_GLAY_W_3}) {
                r.push_back(anmPlaced(region(language, id), -hw - 4.0f, -hh - 4.0f, (2.0f * hw + 8.0f) / 256.0f,
                                      (2.0f * hh + 8.0f) / 128.0f));
            }
            for (int id : {IMAGE_ID_SEL_WAIT_1P_SHAPE, IMAGE_ID_SEL_WAIT_2P_SHAPE, IMAGE_ID_SEL_WAIT_1P_SHAPE_ADD}) {
                r.push_back(anmPlaced(region(language, id), -hw, -hh, 2.0f * hw / 256.0f, 2.0f * hh / 128.0f));
            }
            const float top = -hh + 6.0f;
            for (int id : {IMAGE_ID_SEL_WAIT_2P_CUS, IMAGE_ID_SEL_WAIT_2P_NAME}) {
                r.push_back(anmPlaced(region(language, id), -hw + 4.0f, top, text, text));
            }
            const int own = f >= 101 ? IMAGE_ID_SEL_WAIT_GLAY_YOU : you[(f / 8) % 4];
            r.push_back(anmPlaced(region(language, own), hw - 92.0f, top, text, text));
            if (f >= 101) {
                r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_ENTRY), -64.0f, -22.0f, 1.0f, text));
            } else if (f >= 41) {
                r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_PLAY), -64.0f, -22.0f, 1.0f, text));
            }
            const float bottom = hh - 50.0f;
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_CONTINUE_WIN_8_CUS), -hw + 8.0f, bottom, text, text));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_CONTINUE_WIN_0_CUS), -hw + 52.0f, bottom, text, text));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_CONTINUE_WIN), 0.0f, bottom, text, text));
        });
        return true;
    }
    case ANIME_ID_ATR_TITLE_PRESS_START_CUS:
        // The title: a dark sky, the logo plate rising in over the first second.
        selectFrames(frames, 294, [&](int f, std::vector<AnmRecord>& r) {
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 0.0f, 0.0f, 1280.0f, 768.0f, 0x102040));
            const float y = f < 60 ? 140.0f + float(60 - f) * 3.0f : 140.0f;
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 240.0f, y, 800.0f, 200.0f, 0xE0A020));
            r.push_back(anmPlaced(region(language, IMAGE_ID_ATR_LOGO_KELMOR), 240.0f, y, 800.0f / 1280.0f,
                                  200.0f / 720.0f));
            if ((f / 30) % 2 == 0) {
                r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 440.0f, 560.0f, 400.0f, 60.0f, 0xF0F0F0));
            }
        });
        return true;
    case ANIME_ID_SEL_2SEL_NUMBER_SELECT_A_CUS:
        // Players select: two option boxes, the lit one where the clip's cursor is.
        selectFrames(frames, 1250, [&](int f, std::vector<AnmRecord>& r) {
            const bool one = inAny(f, {{41, 190}, {521, 190}, {991, 20}, {1211, 39}});
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 200.0f, 220.0f, 380.0f, 300.0f, one ? 0x40C040 : 0x305030));
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 700.0f, 220.0f, 380.0f, 300.0f, one ? 0x305030 : 0x40C040));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_2SEL_NUMBER_1P_DUMMY), 262.0f, 330.0f));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_2P_CUS), 762.0f, 330.0f, 2.0f, 1.0f));
        });
        return true;
    case ANIME_ID_SEL_2SEL_NUMBER_SELECT_GASPEDAL_CUS:
        selectFrames(frames, 80, [&](int f, std::vector<AnmRecord>& r) {
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 560.0f, 560.0f, 160.0f, 40.0f, f < 41 ? 0x808080 : 0xF0F040));
        });
        return true;
    case ANIME_ID_SEL_2SEL_MODE_SELECT_A:
    case ANIME_ID_SEL_2SEL_MODE_SELECT_A_CUS:
        // Two options; the cursor's box lit in the left or the right clips.
        selectFrames(frames, 540, [&](int f, std::vector<AnmRecord>& r) {
            const bool left = inAny(f, {{121, 170}, {481, 38}});
            const bool right = inAny(f, {{291, 190}, {520, 19}});
            const uint32_t lit = anime_id == ANIME_ID_SEL_2SEL_MODE_SELECT_A ? 0x4080E0 : 0xE08040;
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 200.0f, 220.0f, 380.0f, 300.0f, left ? lit : 0x404040));
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 700.0f, 220.0f, 380.0f, 300.0f, right ? lit : 0x404040));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_MODE_SELECT_DUMMY), 608.0f, 160.0f));
            // The two choices: single race or time attack; for two players
            // unison or driver change.
            const bool two = anime_id == ANIME_ID_SEL_2SEL_MODE_SELECT_A_CUS;
            r.push_back(anmPlaced(region(language, two ? IMAGE_ID_SEL_NAME_MODE_UNISON : IMAGE_ID_SEL_NAME_MODE_RACE),
                                  262.0f, 338.0f));
            r.push_back(two ? anmPlaced(region(language, IMAGE_ID_COS_DRIVERCHANGE_MESS1_CUS), 762.0f, 342.0f,
                                        256.0f / 504.0f, 1.0f)
                            : anmPlaced(region(language, IMAGE_ID_SEL_NAME_MODE_TA), 762.0f, 338.0f));
        });
        return true;
    case ANIME_ID_SEL_2SEL_MODE_SELECT_MASK:
        selectFrames(frames, 540, [&](int, std::vector<AnmRecord>& r) {
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 200.0f, 540.0f, 880.0f, 24.0f, 0xC0C0C0));
        });
        return true;
    case ANIME_ID_SEL_2SEL_MODE_SELECT_FLASH:
        selectFrames(frames, 540, [&](int, std::vector<AnmRecord>& r) {
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 200.0f, 200.0f, 880.0f, 16.0f, 0xFFFFFF));
        });
        return true;
    case ANIME_ID_SEL_CAR_SELECT_A_CUS: {
        // The big panel: the current car's name, words and effect; during a
        // slide the outgoing car's too; the six icons in their strip; arrows.
        const int out[] = {IMAGE_ID_SEL_CAR_NAME_2_Q1A_CUS, IMAGE_ID_SEL_CAR_WORD_Q1_CUS, IMAGE_ID_SEL_CAR_WORD2_Q1_CUS,
                           IMAGE_ID_SEL_CAR_WORD2_Q1A_CUS, IMAGE_ID_SEL_CAR_EFF_Q1_CUS};
        const int in[] = {IMAGE_ID_SEL_CAR_NAME_2_Q1B_CUS, IMAGE_ID_SEL_CAR_WORD_Q2_CUS, IMAGE_ID_SEL_CAR_WORD2_Q2_CUS,
                          IMAGE_ID_SEL_CAR_WORD2_Q1B_CUS, IMAGE_ID_SEL_CAR_EFF_Q2_CUS};
        const int icons[] = {IMAGE_ID_SEL_CAR_DUMMY_Q1A_CUS, IMAGE_ID_SEL_CAR_DUMMY_Q1B_CUS, IMAGE_ID_SEL_CAR_DUMMY_Q2A_CUS,
                             IMAGE_ID_SEL_CAR_DUMMY_Q2B_CUS, IMAGE_ID_SEL_CAR_DUMMY_Q3A_CUS, IMAGE_ID_SEL_CAR_DUMMY_Q3B_CUS};
        const int left[] = {IMAGE_ID_SEL_CAR_ARROW_L_0, IMAGE_ID_SEL_CAR_ARROW_L_1, IMAGE_ID_SEL_CAR_ARROW_L_2,
                            IMAGE_ID_SEL_CAR_ARROW_L_3, IMAGE_ID_SEL_CAR_ARROW_L_4, IMAGE_ID_SEL_CAR_ARROW_L_5};
        const int right[] = {IMAGE_ID_SEL_CAR_ARROW_R_0, IMAGE_ID_SEL_CAR_ARROW_R_1, IMAGE_ID_SEL_CAR_ARROW_R_2,
                             IMAGE_ID_SEL_CAR_ARROW_R_3, IMAGE_ID_SEL_CAR_ARROW_R_4, IMAGE_ID_SEL_CAR_ARROW_R_5};
        selectFrames(frames, 340, [&](int f, std::vector<AnmRecord>& r) {
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 40.0f, 120.0f, 420.0f, 400.0f, f >= 301 ? 0x80A0E0 : 0x203040));
            for (int k = 0; k < 5; ++k) {
                r.push_back(anmPlaced(region(language, in[k]), 60.0f, 140.0f + 72.0f * float(k)));
            }
            if (inAny(f, {{241, 50}})) {
                for (int k = 0; k < 5; ++k) {
                    r.push_back(anmPlaced(region(language, out[k]), 340.0f, 140.0f + 72.0f * float(k)));
                }
            }
            for (int k = 0; k < 6; ++k) {
                r.push_back(anmPlaced(region(language, icons[k]), 576.0f + 110.0f * float(k), 20.0f, 0.8f, 0.8f));
            }
            // Each side's arrow is one of its six pictures a frame, stepping
            // down; the screen shows or hides all six together.
            const int k = (f / 8) % 6;
            r.push_back(anmPlaced(region(language, left[k]), 470.0f, 40.0f + 6.0f * float(k)));
            r.push_back(anmPlaced(region(language, right[k]), 1250.0f, 40.0f + 6.0f * float(k)));
        });
        return true;
    }
    case ANIME_ID_SEL_CAR_ICON_CAR_CUS:
        // Off (1-10), switching on (11-14), on (15-20), off again (21-24), decided (41-80).
        selectFrames(frames, 80, [&](int f, std::vector<AnmRecord>& r) {
            const uint32_t c = f >= 41 ? 0xF0D040 : (f >= 11 && f < 21 ? 0x60C0F0 : 0x506070);
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 0.0f, 0.0f, 102.0f, 51.0f, c));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_CAR_ICON_DUMMY), 0.0f, 0.0f, 0.8f, 0.8f));
        });
        return true;
    case ANIME_ID_SEL_CAR_SELECT_CURSOR_CUS:
        selectFrames(frames, 200, [&](int f, std::vector<AnmRecord>& r) {
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, -50.0f, -8.0f, 100.0f, 8.0f, f >= 161 ? 0xFF4040 : 0xFFFFFF));
        });
        return true;
    case ANIME_ID_SEL_STAGE_SELECT_FLASH:
        // A bright bar over the slot whose range holds the frame.
        selectFrames(frames, 880, [&](int f, std::vector<AnmRecord>& r) {
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 40.0f + 300.0f * float(stageSlotOf(f)), 40.0f, 300.0f, 24.0f,
                              0xF0F0A0));
        });
        return true;
    case ANIME_ID_SEL_STAGE_SELECT_FLASH_MASK:
    case ANIME_ID_SEL_STAGE_SELECT_IMAGE_MASK:
        selectFrames(frames, 880, [&](int, std::vector<AnmRecord>& r) {
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 0.0f, 740.0f, 1280.0f, 28.0f, 0xFFFFFF));
        });
        return true;
    case ANIME_ID_SEL_STAGE_SELECT_A:
        selectFrames(frames, 880, [&](int f, std::vector<AnmRecord>& r) {
            r.push_back(plate(language, IMAGE_ID_WHITE_MASK, 40.0f + 300.0f * float(stageSlotOf(f)), 70.0f, 300.0f, 8.0f,
                              0x60A0F0));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_SELECT_A_DUMMY), 1200.0f, 80.0f));
        });
        return true;
    case ANIME_ID_SEL_STAGE_SELECT_IMAGE_B:
        // The three pictures of a stage. The screen plays this for the
        // incoming stage and the outgoing one at once: while the incoming
        // slides (frames 271-290) the outgoing rests in the column, so the
        // incoming comes in beside it, clear of the outgoing data at x 700.
        selectFrames(frames, 880, [&](int f, std::vector<AnmRecord>& r) {
            const float x = inAny(f, {{271, 20}}) ? 340.0f + 5.0f * float(290 - f) : 60.0f;
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_IMAGE_JUN_1), x, 120.0f));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_IMAGE_JUN_2), x, 260.0f));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_IMAGE_JUN_3), x, 400.0f));
        });
        return true;
    case ANIME_ID_SEL_STAGE_SELECT_IMAGE_CUS:
        // The stage's data: map, picture, length, difficulty, laps; the
        // outgoing stage's beside it while it slides (frames 271-290).
        selectFrames(frames, 880, [&](int f, std::vector<AnmRecord>& r) {
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_MAP_CAN), 960.0f, 120.0f));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_IMAGE_CAN_1), 960.0f, 400.0f, 0.5f, 0.5f));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_DATA_CAN), 1120.0f, 400.0f));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_DATA_EASY), 1120.0f, 440.0f));
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_DATA_LAP_4), 1120.0f, 480.0f));
            if (inAny(f, {{271, 20}})) {
                r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_MAP_JUN), 700.0f, 120.0f));
                r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_DATA_JUN), 700.0f, 400.0f));
                r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_DATA_NORMAL), 700.0f, 440.0f));
                r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_STAGE_DATA_LAP_3), 700.0f, 480.0f));
            }
        });
        return true;
    default:
        return false;
    }
}

}  // namespace demodata
