#include "datawriter/close_sprites.h"

#include "datawriter/menu_sprites.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace demodata {

namespace {

int region(int language, int global_id) { return nsSpriteData::tables(language).m_trans_sprite[global_id]; }

// Frames of the continue message: every row of its state table lies inside.
const int CONTINUE_FRAMES = 884;
const int GAME_OVER_FRAMES = 120;

// Where the ending's race picture lands: the corners of its tilted quad on the
// screen, left edge nearer the eye and so taller.
const float ENDING_LEFT_X = 13.2f, ENDING_RIGHT_X = 598.3f;
const float ENDING_LEFT_TOP = 231.5f, ENDING_LEFT_BOTTOM = 635.2f;
const float ENDING_RIGHT_TOP = 272.3f, ENDING_RIGHT_BOTTOM = 568.0f;
const float ENDING_RIM = 6.0f;

AnmRecord tinted(AnmRecord r, uint32_t rgb)
{
    r.factor[0] = int32_t(rgb >> 16);
    r.factor[1] = int32_t((rgb >> 8) & 0xFF);
    r.factor[2] = int32_t(rgb & 0xFF);
    return r;
}

// The ending's frame: a rim of the white mask just outside the race picture,
// its top and bottom bars sheared along the quad's slanted edges, so the
// frame never covers the picture whatever is drawn first.
std::vector<AnmRecord> endingFrame(int language)
{
    const int white = region(language, nsSpriteId::IMAGE_ID_WHITE_MASK);
    const float rim = ENDING_RIM, side = 64.0f;
    const float width = ENDING_RIGHT_X - ENDING_LEFT_X + 2.0f * rim;
    std::vector<AnmRecord> bars;
    bars.push_back(anmPlaced(white, ENDING_LEFT_X - rim, ENDING_LEFT_TOP - rim, rim / side,
                             (ENDING_LEFT_BOTTOM - ENDING_LEFT_TOP + 2.0f * rim) / side));
    bars.push_back(anmPlaced(white, ENDING_RIGHT_X, ENDING_RIGHT_TOP - rim, rim / side,
                             (ENDING_RIGHT_BOTTOM - ENDING_RIGHT_TOP + 2.0f * rim) / side));
    // Slopes of the top and bottom edges, in screen pixels down per pixel right.
    const float top = (ENDING_RIGHT_TOP - ENDING_LEFT_TOP) / (ENDING_RIGHT_X - ENDING_LEFT_X);
    const float bottom = (ENDING_RIGHT_BOTTOM - ENDING_LEFT_BOTTOM) / (ENDING_RIGHT_X - ENDING_LEFT_X);
    AnmRecord t = anmPlaced(white, ENDING_LEFT_X - rim, ENDING_LEFT_TOP - rim * top - rim, width / side, rim / side);
    t.a01 = width * top / side;
    bars.push_back(t);
    AnmRecord b = anmPlaced(white, ENDING_LEFT_X - rim, ENDING_LEFT_BOTTOM - rim * bottom, width / side, rim / side);
    b.a01 = width * bottom / side;
    bars.push_back(b);
    for (AnmRecord& r : bars) {
        r = tinted(r, CLOSE_ENDING_FRAME_RGB);
    }
    return bars;
}

}  // namespace

bool closeAnime(int anime_id, int language, std::vector<AnmFrame>* frames)
{
    using namespace nsSpriteId;
    switch (anime_id) {
    case ANIME_ID_SEL_CONTINUE_CUS:
        // The message card; above it the versus heading, between the
        // countdown and the card, and the window round the versus panels
        // (placed at y 623): the single continue hides both.
        frames->assign(CONTINUE_FRAMES, AnmFrame());
        for (AnmFrame& f : *frames) {
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_CONTINUE_MES_A), CLOSE_MESSAGE_X, CLOSE_MESSAGE_Y));
            f.records.push_back(
                anmPlaced(region(language, IMAGE_ID_SEL_CONTINUE_MES_C), CLOSE_MESSAGE_X, 120.0f, 1.0f, 0.75f));
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_WAIT_WINDOW2), MENU_PANEL_WINDOW_X,
                                          623.0f - MENU_PANEL_HALF_H - 8.0f, MENU_PANEL_WINDOW_SCALE_X,
                                          MENU_PANEL_WINDOW_SCALE_Y));
        }
        return true;
    case ANIME_ID_SEL_CONTINUE_BG_CUS:
        frames->assign(2, AnmFrame());
        for (AnmFrame& f : *frames) {
            f.records.push_back(tinted(
                anmPlaced(region(language, IMAGE_ID_WHITE_MASK), 0.0f, 0.0f, 1280.0f / 64.0f, 768.0f / 64.0f),
                CLOSE_BG_RGB));
        }
        return true;
    case ANIME_ID_SEL_ED:
        // The ending updates its frame once and so shows row 0 only.
        frames->assign(1, AnmFrame());
        (*frames)[0].records = endingFrame(language);
        return true;
    case ANIME_ID_SEL_GO_GAMEOVER:
        frames->assign(GAME_OVER_FRAMES, AnmFrame());
        for (AnmFrame& f : *frames) {
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_GO_BELT), CLOSE_BELT_X, CLOSE_BELT_Y));
        }
        return true;
    default: return false;
    }
}

std::vector<uint8_t> boardIdFontPixels()
{
    const int size = 256, cell_w = 16, cell_h = 32, dot = 3, dot_h = 2;
    std::vector<uint8_t> px(size_t(size) * size * 4, 0);
    for (int n = 0; n < 64; ++n) {
        const char c = char(32 + n);
        const int x0 = (n % 16) * cell_w + (cell_w - 5 * dot) / 2;
        const int y0 = (n / 16) * cell_h;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (!menuFontDot(c, col, row)) {
                    continue;
                }
                for (int dy = 0; dy < dot_h; ++dy) {
                    for (int dx = 0; dx < dot; ++dx) {
                        uint8_t* p = &px[(size_t(y0 + row * dot_h + dy) * size + size_t(x0 + col * dot + dx)) * 4];
                        p[0] = p[1] = p[2] = p[3] = 255;
                    }
                }
            }
        }
    }
    return px;
}

}  // namespace demodata
