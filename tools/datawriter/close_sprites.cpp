#include "datawriter/close_sprites.h"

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

}  // namespace demodata
