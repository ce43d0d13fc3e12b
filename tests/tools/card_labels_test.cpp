#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "datawriter/card_labels.h"
#include "datawriter/result_sprites.h"
#include "datawriter/sprite_set.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace {

bool black(const std::vector<uint8_t>& px, int width, int x, int y)
{
    const uint8_t* p = &px[(size_t(y) * width + x) * 4];
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// Rows of the band [top, bottom) that hold ink away from the card's rim.
std::vector<int> inkRows(const std::vector<uint8_t>& px, int width, int top, int bottom)
{
    std::vector<int> rows;
    for (int y = top; y < bottom; ++y) {
        for (int x = 4; x < width - 4; ++x) {
            if (black(px, width, x, y)) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

// Runs of consecutive rows: the lines of text.
int lines(const std::vector<int>& rows)
{
    int n = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        n += i == 0 || rows[i] > rows[i - 1] + 1;
    }
    return n;
}

}  // namespace

TEST(CardLabels, TheCatalogueNameSaysWhatTheCardIs)
{
    struct Case {
        const char* name;
        const char* label;
    } cases[] = {
        {"atr_insert_coin", "INSERT COIN"},      // the words of the picture
        {"sel_wait_1p_shape", "1P"},             // a placeholder's words only
        {"sel_common_time_3", "3"},              // a glyph of a set of digits
        {"sel_wait_credit_9", "9"},
        {"sel_wait_credit_credit", "CREDIT"},
        {"sel_result_rank_st", "ST"},
        {"sel_stage_name_l_val", "ICE SNOW"},    // a stage's name
        {"sel_car_name_2_q2b_cus", "Q2B"},       // a car's name
        {"sel_car_arrow_l_3", "<"},
        {"sel_stage_data_lap_4", "LAP 4"},       // not a glyph set: a word and its number
        {"sel_continue_win_7_cus", "7"},
        {"cons_time_part_1245", "TIME"},         // the sheet's numbering of its parts says nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(demodata::labelFromName(c.name), c.label) << c.name;
    }
}

// Every image a screen of the flow draws, in every language: what the code
// names and what the screens' animations place. Each card either says in
// words what it stands for or is a plain shape; none shows only its id.
TEST(CardLabels, EveryCardOfTheFlowSaysWhatItIsOrIsPlain)
{
    // The flow's screens: the images the code names, the animations it plays.
    std::set<int> named, played;
#define KELMOR_NAMED(sym, id, ...) named.insert(id);
#define KELMOR_PLAYED(sym, id, ...) played.insert(id);
    KELMOR_SPRITE_IMAGES(KELMOR_NAMED)
    KELMOR_SPRITE_ANIMES(KELMOR_PLAYED)
#undef KELMOR_NAMED
#undef KELMOR_PLAYED
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
        std::vector<int> global(size_t(t.m_image_member), 0);
        for (int g = 2; g < nsSpriteData::IMAGE_GLOBAL_MAX; ++g) {
            global[size_t(t.m_trans_sprite[g])] = g;
        }
        std::set<int> shown = named;
        for (int a : played) {
            for (const demodata::AnmFrame& f : demodata::registeredAnime(a, language)) {
                for (const demodata::AnmRecord& r : f.records) {
                    if (r.image > 1 && r.image < t.m_image_member) {
                        shown.insert(global[size_t(r.image)]);
                    }
                }
            }
        }
        int plain = 0, worded = 0;
        for (int id : shown) {
            const int r = t.m_trans_sprite[id];
            if (r == 0 || !demodata::isSpriteCard(id)) {
                continue;
            }
            const int w = int(t.m_image_list[r].m_use_size_x), h = int(t.m_image_list[r].m_use_size_y);
            const std::vector<uint8_t> px = demodata::spriteCardPixels(id, w, h);
            bool uniform = true;
            for (size_t i = 4; i < px.size() && uniform; ++i) {
                uniform = px[i] == px[i % 4];
            }
            // Words stand under the small id, in the card's lower three quarters.
            const bool words = !inkRows(px, w, h / 4, h - std::max(1, std::min(w, h) / 32)).empty();
            EXPECT_TRUE(uniform || words) << "image " << id << " shows only its id";
            EXPECT_EQ(uniform, demodata::isPlainCard(id)) << "image " << id;
            plain += uniform;
            worded += words;
        }
        // Both kinds occur: the frames and plates, and the worded cards.
        EXPECT_GT(plain, 0);
        EXPECT_GT(worded, 0);
    }
}

TEST(CardLabels, ErrorCardShowsKindNumberAndMessage)
{
    struct Case {
        int image;
        const char* label;
    } cases[] = {
        {nsSpriteId::IMAGE_ID_SEL_ERROR_1201, "ERROR 1201\nUNABLE TO RECOGNIZE STEERING MOTOR DRIVE BD."},
        {nsSpriteId::IMAGE_ID_SEL_CAUTION_1021, "CAUTION 1021\nTHE CABINET MOTION SETTING IS SET TO OFF."},
        {nsSpriteId::IMAGE_ID_SEL_LINK_LOST, "ERROR 1306\nA CABINET HAS LOST CONNECTION. "},
    };
    for (const Case& c : cases) {
        ASSERT_NE(demodata::cardLabel(c.image), nullptr) << c.image;
        EXPECT_EQ(std::string(demodata::cardLabel(c.image)), c.label);
    }
    // Drawn at the overlay's 512 x 128: the kind and number on their own
    // line, the message broken at blanks under it, none cut at the edge.
    const int w = 512, h = 128;
    const std::vector<uint8_t> px = demodata::spriteCardPixels(nsSpriteId::IMAGE_ID_SEL_ERROR_1012, w, h);
    EXPECT_GE(lines(inkRows(px, w, h / 4, h - 4)), 3) << "\"ERROR 1012\" and a message of 66 letters";
    for (int y = h / 4; y < h - 4; ++y) {
        for (int x : {4, 5, w - 6, w - 5}) {
            EXPECT_FALSE(black(px, w, x, y)) << x << ", " << y;
        }
    }
}

TEST(CardLabels, TextBreaksIntoLinesThatFit)
{
    struct Case {
        const char* text;
        int width, height, lines;
    } cases[] = {
        {"INSERT COIN", 512, 64, 1},           // fits on one line: stays one line
        {"A\nB", 256, 128, 2},                  // a new line always breaks
        {"ONE TWO THREE FOUR", 64, 128, 3},     // narrow: broken where the next word does not fit
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> px(size_t(c.width) * c.height * 4, 200);
        demodata::drawCardText(px, c.width, c.height, 0, c.text);
        EXPECT_EQ(lines(inkRows(px, c.width, 0, c.height)), c.lines) << c.text;
    }
}
