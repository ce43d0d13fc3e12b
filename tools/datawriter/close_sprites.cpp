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

}  // namespace

bool closeAnime(int anime_id, int language, std::vector<AnmFrame>* frames)
{
    using namespace nsSpriteId;
    switch (anime_id) {
    case ANIME_ID_SEL_CONTINUE_CUS:
        // The message card and, beside it, the two pieces the screen hides.
        frames->assign(CONTINUE_FRAMES, AnmFrame());
        for (AnmFrame& f : *frames) {
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_CONTINUE_MES_A), CLOSE_MESSAGE_X, CLOSE_MESSAGE_Y));
            f.records.push_back(anmPlaced(region(language, IMAGE_ID_SEL_CONTINUE_MES_C), CLOSE_MESSAGE_X, 80.0f));
            f.records.push_back(anmPlaced(region(language, 842), 32.0f, 80.0f));
        }
        return true;
    case ANIME_ID_SEL_CONTINUE_BG_CUS: {
        frames->assign(2, AnmFrame());
        for (AnmFrame& f : *frames) {
            AnmRecord r = anmPlaced(region(language, IMAGE_ID_WHITE_MASK), 0.0f, 0.0f, 1280.0f / 64.0f, 768.0f / 64.0f);
            r.factor[0] = int32_t(CLOSE_BG_RGB >> 16);
            r.factor[1] = int32_t((CLOSE_BG_RGB >> 8) & 0xFF);
            r.factor[2] = int32_t(CLOSE_BG_RGB & 0xFF);
            f.records.push_back(r);
        }
        return true;
    }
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
    const int size = 256, cell_w = 16, cell_h = 32, dot = 3;
    std::vector<uint8_t> px(size_t(size) * size * 4, 0);
    for (int n = 0; n < 64; ++n) {
        const char c = char(32 + n);
        const int x0 = (n % 16) * cell_w + (cell_w - 5 * dot) / 2;
        const int y0 = (n / 16) * cell_h + (cell_h - 7 * dot) / 2;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (!menuFontDot(c, col, row)) {
                    continue;
                }
                for (int dy = 0; dy < dot; ++dy) {
                    for (int dx = 0; dx < dot; ++dx) {
                        uint8_t* p = &px[(size_t(y0 + row * dot + dy) * size + size_t(x0 + col * dot + dx)) * 4];
                        p[0] = p[1] = p[2] = p[3] = 255;
                    }
                }
            }
        }
    }
    return px;
}

}  // namespace demodata
