#include "datawriter/tips_sprites.h"

#include "datawriter/menu_sprites.h"

#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace demodata {

namespace {

// Turns a global image id into the region row of the language's sprite table, which is the form
// anmPlaced takes.
int region(int language, int global_id) { return nsSpriteData::tables(language).m_trans_sprite[global_id]; }

// One tips set: the animation ids of its background, middle and front layers, how many pages the
// middle layer shows, and each page's image id.
struct TipsSet {
    int back, middle, front;
    int pages;
    int pictures[3];  // 0: a coloured plate stands for the page
};

using namespace nsSpriteId;
// The set's index here also picks its background colour in TIPS_BG_RGB, so both arrays must list
// the sets in the same order.
const TipsSet kSets[5] = {
    {ANIME_ID_SEL_TIPS_BG_CUS, ANIME_ID_SEL_TIPS_A_CUS, ANIME_ID_SEL_TIPS_B_CUS, 3,
     {IMAGE_ID_SEL_TIPS_SPEED, IMAGE_ID_SEL_TIPS_JUMP, IMAGE_ID_SEL_TIPS_BOOST}},
    {ANIME_ID_SEL_TIPS2_BG_CUS, ANIME_ID_SEL_TIPS2_A_CUS, ANIME_ID_SEL_TIPS2_B_CUS, 2, {0, 0, 0}},
    {ANIME_ID_SEL_TIPS3_BG_CUS, ANIME_ID_SEL_TIPS3_A_CUS, ANIME_ID_SEL_TIPS3_B_CUS, 2,
     {IMAGE_ID_SEL_TIPS3_RANK, IMAGE_ID_SEL_TIPS3_TIME, 0}},
    {ANIME_ID_SEL_TIPS_S_BG_CUS, ANIME_ID_SEL_TIPS_S_A_CUS, ANIME_ID_SEL_TIPS_S_B_CUS, 2, {0, 0, 0}},
    {ANIME_ID_SEL_TIPS_D_BG_CUS, ANIME_ID_SEL_TIPS_D_A_CUS, ANIME_ID_SEL_TIPS_D_B_CUS, 2, {0, 0, 0}},
};

const int LOADING_FRAMES = 60;

}  // namespace

// Tries the three layers of each of the five sets in turn, then the loading animation, and fills
// frames for the first id that matches; frames is replaced, not appended to.
bool tipsAnime(int anime_id, int language, std::vector<AnmFrame>* frames)
{
    for (int s = 0; s < 5; ++s) {
        const TipsSet& t = kSets[s];
        if (anime_id == t.back) {
            // A full-screen 1280×768 plate tinted with the set's colour; the back and front layers
            // both get two identical frames.
            const AnmRecord back = plate(language, IMAGE_ID_WHITE_MASK, 0.0f, 0.0f, 1280.0f, 768.0f, TIPS_BG_RGB[s]);
            frames->assign(2, AnmFrame{{back}});
            return true;
        }
        if (anime_id == t.middle) {
            // The screen shows page k at frame 2 k + 1; the frame after it
            // holds the same page.
            frames->assign(size_t(2 * t.pages + 1), AnmFrame());
            for (int f = 1; f <= 2 * t.pages; ++f) {
                // Two frames per page: f = 5 gives (5 − 1) / 2 = page 2.
                const int page = (f - 1) / 2;
                std::vector<AnmRecord>& r = (*frames)[size_t(f)].records;
                if (t.pictures[page] != 0) {
                    r.push_back(anmPlaced(region(language, t.pictures[page]), TIPS_PAGE_X, TIPS_PAGE_Y));
                } else {
                    // A page without a picture is a grey plate moved 96 pixels right and darkened
                    // by 0x303030 per page: page 1 is drawn at x 480 in 0xB0B0B0, page 2 at x 576
                    // in 0x808080.
                    r.push_back(plate(language, IMAGE_ID_WHITE_MASK, TIPS_PAGE_X + 96.0f * float(page), TIPS_PAGE_Y,
                                      320.0f, 256.0f, 0xE0E0E0 - 0x303030u * uint32_t(page)));
                }
            }
            return true;
        }
        if (anime_id == t.front) {
            frames->assign(2, AnmFrame{{anmPlaced(region(language, IMAGE_ID_SEL_TIPS_SPARK), 64.0f, 64.0f)}});
            return true;
        }
    }
    if (anime_id == ANIME_ID_SEL_PL_MESSAGE_CUS) {
        // The seat notice, and a block that walks along under it.
        frames->assign(LOADING_FRAMES, AnmFrame());
        // The block moves 10 pixels per frame, from x 340 at frame 0 to 930 at frame 59, while the
        // notice stays put.
        for (int f = 0; f < LOADING_FRAMES; ++f) {
            std::vector<AnmRecord>& r = (*frames)[size_t(f)].records;
            r.push_back(anmPlaced(region(language, IMAGE_ID_SEL_PL_MESSAGE_SEAT), LOADING_NOTICE_X, LOADING_NOTICE_Y));
            r.push_back(
                plate(language, IMAGE_ID_WHITE_MASK, 340.0f + 10.0f * float(f), 480.0f, 32.0f, 32.0f, 0xF0C020));
        }
        return true;
    }
    // An id that matches nothing leaves frames as it was.
    return false;
}

}  // namespace demodata
