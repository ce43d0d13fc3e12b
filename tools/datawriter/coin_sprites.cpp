#include "datawriter/coin_sprites.h"

#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace demodata {

namespace {

int region(int language, int global_id)
{
    return nsSpriteData::tables(language).m_trans_sprite[global_id];
}

// A run of frames that all show the same records.
void fill(std::vector<AnmFrame>* frames, int from, int count, const std::vector<AnmRecord>& records)
{
    for (int f = from; f < from + count; ++f) {
        (*frames)[size_t(f)].records = records;
    }
}

}  // namespace

bool coinAnime(int anime_id, int language, std::vector<AnmFrame>* frames)
{
    using namespace nsSpriteId;
    auto at = [language](int image, float x, float y) { return anmPlaced(region(language, image), x, y); };
    // The credit line is drawn shifted left by 994 (1064 for the free-play
    // mark): its places sit that far right of the screen's lower right.
    const float lx = 994.0f + 1040.0f, ly = 716.0f;
    // The prompts stand under the maker's logo's board ids (rows from y 580
    // and 600, their glyphs 14 high) and above the lowest row of the attract
    // ranking (its words from y 640), 24 high.
    auto prompt = [language](int image) {
        return anmPlaced(region(language, image), PROMPT_X, PROMPT_Y, PROMPT_W / 512.0f, PROMPT_H / 32.0f);
    };
    switch (anime_id) {
    case ANIME_ID_SEL_COMMON_CREDIT: {
        // Frame 0: credits, then remainder / base in two digits each;
        // frame 1: one digit each; frame 2: the credits only. Every frame
        // says what the count is, left of the credits' tens.
        const std::vector<AnmRecord> credits = {at(IMAGE_ID_CREDIT_WORD, lx - 136.0f, ly),
                                                at(IMAGE_ID_CREDIT_DIGIT_4, lx, ly),
                                                at(IMAGE_ID_CREDIT_DIGIT_5, lx + 24.0f, ly)};
        std::vector<AnmRecord> f0 = credits, f1 = credits;
        for (const AnmRecord& r : {at(IMAGE_ID_CREDIT_DIGIT_0, lx + 64.0f, ly), at(IMAGE_ID_CREDIT_DIGIT_1, lx + 88.0f, ly),
                                   at(IMAGE_ID_CREDIT_SLASH, lx + 112.0f, ly), at(IMAGE_ID_CREDIT_DIGIT_2, lx + 136.0f, ly),
                                   at(IMAGE_ID_CREDIT_DIGIT_3, lx + 160.0f, ly)}) {
            f0.push_back(r);
        }
        for (const AnmRecord& r : {at(IMAGE_ID_CREDIT_DIGIT_1, lx + 64.0f, ly), at(IMAGE_ID_CREDIT_SLASH, lx + 88.0f, ly),
                                   at(IMAGE_ID_CREDIT_DIGIT_3, lx + 112.0f, ly)}) {
            f1.push_back(r);
        }
        *frames = {AnmFrame{f0}, AnmFrame{f1}, AnmFrame{credits}};
        return true;
    }
    case ANIME_ID_ATR_TITLE_INSERT:
        // Frames 600 to 699: insert coin; 800 to 899: the cost's notice.
        frames->assign(900, AnmFrame());
        // The demo set has one language line: no second line under it.
        fill(frames, 600, 100,
             {at(IMAGE_ID_INSERT_PART_A, 384.0f, 560.0f), prompt(IMAGE_ID_INSERT_PART_B), prompt(IMAGE_ID_INSERT_COIN)});
        fill(frames, 800, 100,
             {at(IMAGE_ID_INSERT_PART_A, 384.0f, 560.0f), prompt(IMAGE_ID_INSERT_PART_B), prompt(IMAGE_ID_INSERT_MORE)});
        return true;
    case ANIME_ID_ATR_TITLE_PRESS_START:
        frames->assign(360, AnmFrame());
        fill(frames, 200, 160, {prompt(IMAGE_ID_INSERT_PART_B)});
        return true;
    case ANIME_ID_ATR_TITLE_FREE_PLAY:
        // Its right edge where the credit line's ends.
        *frames = {AnmFrame{{at(IMAGE_ID_FREE_PLAY, 1064.0f + 1032.0f, ly)}}};
        return true;
    case ANIME_ID_ATR_VS_OK:
    case ANIME_ID_ATR_VS_OK_S:
        *frames = {AnmFrame{{at(IMAGE_ID_LINK_AD_4, 384.0f, 360.0f), at(IMAGE_ID_LINK_AD_4_SUB, 384.0f, 400.0f)}}};
        return true;
    default:
        return false;
    }
}

}  // namespace demodata
