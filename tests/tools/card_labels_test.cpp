#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datawriter/card_labels.h"
#include "datawriter/console_set.h"
#include "datawriter/course.h"
#include "datawriter/result_sprites.h"
#include "datawriter/source_dirs.h"
#include "datawriter/sprite_set.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"
#include "support/card_check.h"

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

// The cards that frame f of the animation places in the US language, where
// the replacement of one placeholder by another does not move it.
std::vector<testsupport::PlacedCard> cardsOf(int anime, int f)
{
    const int language = 1;
    const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
    static const std::vector<int> global = [&t] {
        std::vector<int> g(size_t(t.m_image_member), 0);
        for (int id = 2; id < nsSpriteData::IMAGE_GLOBAL_MAX; ++id) {
            g[size_t(t.m_trans_sprite[id])] = id;
        }
        return g;
    }();
    std::vector<testsupport::PlacedCard> out;
    static std::map<int, std::vector<demodata::AnmFrame>> written;
    auto at = written.find(anime);
    if (at == written.end()) {
        at = written.emplace(anime, demodata::registeredAnime(anime, language)).first;
    }
    const std::vector<demodata::AnmFrame>& frames = at->second;
    if (f < 0 || size_t(f) >= frames.size()) {
        return out;
    }
    for (const demodata::AnmRecord& r : frames[size_t(f)].records) {
        if (r.image <= 1 || r.image >= t.m_image_member) {
            continue;
        }
        const float w = t.m_image_list[r.image].m_use_size_x * r.a00, h = t.m_image_list[r.image].m_use_size_y * r.a11;
        out.push_back({global[size_t(r.image)], r.a20, r.a21, r.a20 + w, r.a21 + h});
    }
    return out;
}

// The screens of one coined play and of the attract loop, each with the
// animations it plays and the frames of them it shows (the ranges the
// screens start), as the game's tables give them.
struct Range {
    int anime, first, last;
};
struct Shown {
    const char* screen;
    std::vector<Range> ranges;
    bool message;  // a message: every card of it is words
    std::vector<int> hidden = {};  // placeholders the screen always hides
    std::map<int, int> filled = {};  // placeholders the screen fills, and with what
};

using namespace nsSpriteId;

const std::vector<int> l_landing_dummies = {931, 1959, 549, 264, 746, 1863, 2092, 1003, 1900, 1631, 2227, 89};

// The car select's big panel on a car: its name, class words, handling
// words, the variant's words and the effect.
struct CarPanel {
    int name, words, words2, variant, effect;
};
const CarPanel l_car_q1a = {IMAGE_ID_SEL_CAR_NAME_2_Q1A_CUS, IMAGE_ID_SEL_CAR_WORD_Q1_CUS, IMAGE_ID_SEL_CAR_WORD2_Q1_CUS,
                            IMAGE_ID_SEL_CAR_WORD2_Q1A_CUS, IMAGE_ID_SEL_CAR_EFF_Q1_CUS};
const CarPanel l_car_q1b = {IMAGE_ID_SEL_CAR_NAME_2_Q1B_CUS, IMAGE_ID_SEL_CAR_WORD_Q1_CUS, IMAGE_ID_SEL_CAR_WORD2_Q1_CUS,
                            IMAGE_ID_SEL_CAR_WORD2_Q1B_CUS, IMAGE_ID_SEL_CAR_EFF_Q1_CUS};
const CarPanel l_car_q2a = {IMAGE_ID_SEL_CAR_NAME_2_Q2A_CUS, IMAGE_ID_SEL_CAR_WORD_Q2_CUS, IMAGE_ID_SEL_CAR_WORD2_Q2_CUS,
                            IMAGE_ID_SEL_CAR_WORD2_Q2A_CUS, IMAGE_ID_SEL_CAR_EFF_Q2_CUS};
// The outgoing panel's placeholders are car 0's images, the incoming one's
// car 1's and the Q2 class's.
std::map<int, int> carPanels(const CarPanel& out, const CarPanel& in)
{
    return {{IMAGE_ID_SEL_CAR_NAME_2_Q1A_CUS, out.name}, {IMAGE_ID_SEL_CAR_WORD_Q1_CUS, out.words},
            {IMAGE_ID_SEL_CAR_WORD2_Q1_CUS, out.words2}, {IMAGE_ID_SEL_CAR_WORD2_Q1A_CUS, out.variant},
            {IMAGE_ID_SEL_CAR_EFF_Q1_CUS, out.effect},   {IMAGE_ID_SEL_CAR_NAME_2_Q1B_CUS, in.name},
            {IMAGE_ID_SEL_CAR_WORD_Q2_CUS, in.words},    {IMAGE_ID_SEL_CAR_WORD2_Q2_CUS, in.words2},
            {IMAGE_ID_SEL_CAR_WORD2_Q1B_CUS, in.variant}, {IMAGE_ID_SEL_CAR_EFF_Q2_CUS, in.effect}};
}
// The icons' own animations take the dummies' places; on the first car
// nothing lies to the left, so the left arrows are hidden.
const std::vector<int> l_car_hidden = {
    IMAGE_ID_SEL_CAR_DUMMY_Q1A_CUS, IMAGE_ID_SEL_CAR_DUMMY_Q1B_CUS, IMAGE_ID_SEL_CAR_DUMMY_Q2A_CUS,
    IMAGE_ID_SEL_CAR_DUMMY_Q2B_CUS, IMAGE_ID_SEL_CAR_DUMMY_Q3A_CUS, IMAGE_ID_SEL_CAR_DUMMY_Q3B_CUS,
    IMAGE_ID_SEL_CAR_ARROW_L_0,     IMAGE_ID_SEL_CAR_ARROW_L_1,     IMAGE_ID_SEL_CAR_ARROW_L_2,
    IMAGE_ID_SEL_CAR_ARROW_L_3,     IMAGE_ID_SEL_CAR_ARROW_L_4,     IMAGE_ID_SEL_CAR_ARROW_L_5};

// The select screens' countdown: the display hides its ten slots and puts
// digits in some (slot -> digit).
Shown countdown(int first, int last, const std::map<int, int>& digits)
{
    const int slots[10] = {IMAGE_ID_SEL_COMMON_TIME_0, IMAGE_ID_SEL_COMMON_TIME_1, IMAGE_ID_SEL_COMMON_TIME_2,
                           IMAGE_ID_SEL_COMMON_TIME_3, IMAGE_ID_SEL_COMMON_TIME_4, IMAGE_ID_SEL_COMMON_TIME_5,
                           IMAGE_ID_SEL_COMMON_TIME_6, IMAGE_ID_SEL_COMMON_TIME_7, IMAGE_ID_SEL_COMMON_TIME_8,
                           IMAGE_ID_SEL_COMMON_TIME_9};
    Shown s{"countdown", {{ANIME_ID_SEL_COMMON_PART_TIME, first, last}}, false};
    for (int slot : slots) {
        auto at = digits.find(slot);
        if (at == digits.end()) {
            s.hidden.push_back(slot);
        } else {
            s.filled[slot] = slots[at->second];
        }
    }
    return s;
}

const Shown l_shown[] = {
    // The coin display hides the prompt's first two lines.
    {"title", {{ANIME_ID_ATR_TITLE_INSERT, 600, 699}, {ANIME_ID_ATR_TITLE_INSERT, 800, 899}}, true, {78, 2046}},
    {"title", {{ANIME_ID_ATR_TITLE_PRESS_START, 200, 259}}, true},
    {"credit line", {{ANIME_ID_SEL_COMMON_CREDIT, 0, 2}}, false},
    {"wait entry",
     {{ANIME_ID_SEL_WAIT_CREDIT, 21, 119}, {ANIME_ID_SEL_WAIT_CREDIT, 301, 399}, {ANIME_ID_SEL_WAIT_CREDIT, 441, 539}},
     true},
    // The car select on the first car, coming in, waiting and decided; and
    // sliding from a car of one class to one of another.
    {"car select",
     {{ANIME_ID_SEL_CAR_SELECT_A_CUS, 1, 239}, {ANIME_ID_SEL_CAR_SELECT_A_CUS, 301, 339}},
     false,
     l_car_hidden,
     carPanels(l_car_q1a, l_car_q1a)},
    {"car select", {{ANIME_ID_SEL_CAR_SELECT_A_CUS, 241, 290}}, false, l_car_hidden, carPanels(l_car_q2a, l_car_q1b)},
    // 15 at rest; 20 -> 19 as the tens roll; 10 -> 9 as the digits turn red.
    countdown(70, 70, {{IMAGE_ID_SEL_COMMON_TIME_6, 1}, {IMAGE_ID_SEL_COMMON_TIME_4, 5}}),
    countdown(50, 59,
              {{IMAGE_ID_SEL_COMMON_TIME_0, 1},
               {IMAGE_ID_SEL_COMMON_TIME_4, 9},
               {IMAGE_ID_SEL_COMMON_TIME_5, 9},
               {IMAGE_ID_SEL_COMMON_TIME_2, 1}}),
    countdown(50, 59, {{IMAGE_ID_SEL_COMMON_TIME_3, 9}, {IMAGE_ID_SEL_COMMON_TIME_5, 9}, {IMAGE_ID_SEL_COMMON_TIME_2, 0}}),
    {"race", {{ANIME_ID_CONS_321_GO, 1, 269}, {ANIME_ID_CONS_TIME_UP, 1, 249}, {ANIME_ID_CONS_GOAL, 30, 399}}, true},
    // The boost warning: the console puts its own pictures in both slots.
    {"race",
     {{ANIME_ID_CONS_BOOST_WARNING_CUS, 0, 59}},
     true,
     {},
     {{IMAGE_ID_CONS_WARNING_BOOST_01_CUS, IMAGE_ID_ATR_ROCK},
      {IMAGE_ID_CONS_WARNING_BOOST_02_CUS, IMAGE_ID_CONS_WARNING_BOOST_02_MDX_CUS}}},
    // The time, the lap line, the map, the position's every range and the
    // speed with the gauge's word.
    {"race",
     {{ANIME_ID_CONS_TIME, 1, 459},
      {ANIME_ID_CONS_TA_TIME_CUS, 0, 159},
      {ANIME_ID_CONS_MAP, 0, 59},
      {ANIME_ID_CONS_POS_CUS, 0, demodata::consoleAnimeFrames(ANIME_ID_CONS_POS_CUS) - 1},
      {ANIME_ID_CONS_BOOST_GAGE_CUS, 0, demodata::consoleAnimeFrames(ANIME_ID_CONS_BOOST_GAGE_CUS) - 1}},
     false},
    // The result panels blank their landing dummies; an icon takes a dummy's place.
    {"result",
     {{ANIME_ID_SEL_RESULT_RACE_RANKING_CUS, 1, 389}, {ANIME_ID_SEL_RESULT_TA_RANKING_CUS, 1, 469}},
     false,
     l_landing_dummies},
    {"continue", {{ANIME_ID_SEL_CONTINUE_CUS, 0, 0}}, true},
    {"tips", {{ANIME_ID_SEL_TIPS_A_CUS, 0, 99}}, false},
    {"ranking", {{ANIME_ID_SEL_RANK_RAYOUT, 0, 99}}, false},
    // A board's rows as they stand, flash and leave, digits and all; the
    // names' anchors only place the glyphs, and a top row's cup covers its
    // glow whole (the glow drawn first, on the cup's own box).
    {"ranking rows",
     {{ANIME_ID_SEL_RANK_PART_RACE_L_1, 0, 299},
      {ANIME_ID_SEL_RANK_PART_RACE_S_1, 0, 299},
      {ANIME_ID_SEL_RANK_PART_MDX_L_1, 0, 299},
      {ANIME_ID_SEL_RANK_PART_MDX_S_1, 0, 299}},
     false,
     {229, 231, 230, 233, 232, 235, 234, 236, 1505, 1503, 1504, 1501, 1502, 1022, 1500, 1497, 1373}},
    // The stage select on the ice, coming from the jungle: pictures, map,
    // length, difficulty and laps of both; the screen hides the stage
    // dummy.
    {"stage select",
     {{ANIME_ID_SEL_STAGE_SELECT_A, 1, 879},
      {ANIME_ID_SEL_STAGE_SELECT_IMAGE_B, 1, 879},
      {ANIME_ID_SEL_STAGE_SELECT_IMAGE_CUS, 1, 879}},
     false,
     {IMAGE_ID_SEL_STAGE_SELECT_A_DUMMY},
     {{IMAGE_ID_SEL_STAGE_IMAGE_JUN_1, IMAGE_ID_SEL_STAGE_IMAGE_VAL_1},
      {IMAGE_ID_SEL_STAGE_IMAGE_JUN_2, IMAGE_ID_SEL_STAGE_IMAGE_VAL_2},
      {IMAGE_ID_SEL_STAGE_IMAGE_JUN_3, IMAGE_ID_SEL_STAGE_IMAGE_VAL_3},
      {IMAGE_ID_SEL_STAGE_IMAGE_CAN_1, IMAGE_ID_SEL_STAGE_IMAGE_VAL_1},
      {IMAGE_ID_SEL_STAGE_MAP_CAN, IMAGE_ID_SEL_STAGE_MAP_VAL},
      {IMAGE_ID_SEL_STAGE_DATA_CAN, IMAGE_ID_SEL_STAGE_DATA_VAL},
      {IMAGE_ID_SEL_STAGE_DATA_EASY, IMAGE_ID_SEL_STAGE_DATA_HARD},
      {IMAGE_ID_SEL_STAGE_DATA_LAP_4, IMAGE_ID_SEL_STAGE_DATA_LAP_2}}},
    {"ending", {{ANIME_ID_SEL_ED, 0, 99}}, false},
};

}  // namespace

namespace {

// Checks frame f of an animation as screen s shows it; the cards it placed.
int checkShownFrame(const Shown& s, int anime, int f)
{
    std::vector<testsupport::PlacedCard> cards = cardsOf(anime, f);
    cards.erase(std::remove_if(cards.begin(), cards.end(),
                               [&s](const testsupport::PlacedCard& p) {
                                   return std::count(s.hidden.begin(), s.hidden.end(), p.id) > 0;
                               }),
                cards.end());
    // A filled slot shows its picture at that picture's own size, scaled as
    // the record scales the placeholder.
    const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(1);
    for (testsupport::PlacedCard& p : cards) {
        auto at = s.filled.find(p.id);
        if (at == s.filled.end()) {
            continue;
        }
        const auto& was = t.m_image_list[t.m_trans_sprite[p.id]];
        const auto& now = t.m_image_list[t.m_trans_sprite[at->second]];
        p.x1 = p.x0 + (p.x1 - p.x0) * now.m_use_size_x / was.m_use_size_x;
        p.y1 = p.y0 + (p.y1 - p.y0) * now.m_use_size_y / was.m_use_size_y;
        p.id = at->second;
    }
    return testsupport::expectCardsReadRight(
        cards, s.message, std::string(s.screen) + ", animation " + std::to_string(anime) + " frame " + std::to_string(f));
}

}  // namespace

// What the screens show says what it means: a message is words, never a
// plain shape; no card's words are only its file name's; no two worded cards
// of a frame lie over each other, and no frame draws the same picture twice.
TEST(CardLabels, WhatTheScreensShowSaysWhatItMeans)
{
    int seen = 0;
    for (const Shown& s : l_shown) {
        for (const auto& [anime, first, last] : s.ranges) {
            for (int f = first; f <= last; ++f) {
                seen += checkShownFrame(s, anime, f);
            }
        }
    }
    EXPECT_GT(seen, 0);
}

// Each request of the credit prompt and each race message says its words in
// the frames that show it.
TEST(CardLabels, MessagesSayTheirWords)
{
    struct Case {
        int anime, frame;
        const char* words;
    } cases[] = {
        {nsSpriteId::ANIME_ID_SEL_WAIT_CREDIT, 30, "INSERT COIN"},
        {nsSpriteId::ANIME_ID_SEL_WAIT_CREDIT, 330, "INSERT MORE COINS"},
        {nsSpriteId::ANIME_ID_SEL_WAIT_CREDIT, 470, "PRESS START"},
        {nsSpriteId::ANIME_ID_CONS_TIME_UP, 100, "TIME UP"},
        {nsSpriteId::ANIME_ID_CONS_321_GO, 30, "3"},
        {nsSpriteId::ANIME_ID_CONS_321_GO, 90, "2"},
        {nsSpriteId::ANIME_ID_CONS_321_GO, 150, "1"},
        {nsSpriteId::ANIME_ID_CONS_321_GO, 200, "GO!"},
        {nsSpriteId::ANIME_ID_CONS_GOAL, 100, "GOAL"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        for (const testsupport::PlacedCard& p : cardsOf(c.anime, c.frame)) {
            words.push_back(testsupport::cardSays(p.id));
        }
        EXPECT_NE(std::find(words.begin(), words.end(), c.words), words.end())
            << "animation " << c.anime << " frame " << c.frame << " does not say " << c.words;
    }
}

// The stage select's cards of a stage: its pictures say the stage's name as
// its course names it, its length card the lap the course compiler measures
// (ten world units a metre) with its unit.
TEST(CardLabels, StageCardsSayTheStageAndItsLapLength)
{
    using namespace nsSpriteId;
    struct Case {
        const char* course;
        int pictures[3];
        int km, miles;
    } cases[] = {
        {"grd", {IMAGE_ID_SEL_STAGE_IMAGE_CAN_1, IMAGE_ID_SEL_STAGE_IMAGE_CAN_2, IMAGE_ID_SEL_STAGE_IMAGE_CAN_3},
         IMAGE_ID_SEL_STAGE_DATA_CAN, IMAGE_ID_SEL_STAGE_DATA_CAN_MILE},
        {"jun", {IMAGE_ID_SEL_STAGE_IMAGE_JUN_1, IMAGE_ID_SEL_STAGE_IMAGE_JUN_2, IMAGE_ID_SEL_STAGE_IMAGE_JUN_3},
         IMAGE_ID_SEL_STAGE_DATA_JUN, IMAGE_ID_SEL_STAGE_DATA_JUN_MILE},
        {"ice", {IMAGE_ID_SEL_STAGE_IMAGE_VAL_1, IMAGE_ID_SEL_STAGE_IMAGE_VAL_2, IMAGE_ID_SEL_STAGE_IMAGE_VAL_3},
         IMAGE_ID_SEL_STAGE_DATA_VAL, IMAGE_ID_SEL_STAGE_DATA_VAL_MILE},
        {"fac", {IMAGE_ID_SEL_STAGE_IMAGE_HIL_1, IMAGE_ID_SEL_STAGE_IMAGE_HIL_2, IMAGE_ID_SEL_STAGE_IMAGE_HIL_3},
         IMAGE_ID_SEL_STAGE_DATA_HIL, IMAGE_ID_SEL_STAGE_DATA_HIL_MILE},
    };
    for (const Case& c : cases) {
        course::Course stage;
        std::string error;
        ASSERT_TRUE(course::loadCourse(std::string(demodata::courseDir()) + "/" + c.course + ".course", &stage, &error))
            << error;
        const double metres = double(course::buildCourse(stage).length) / 10.0;
        char km[32], miles[32];
        std::snprintf(km, sizeof km, "%.2f KM", metres / 1000.0);
        std::snprintf(miles, sizeof miles, "%.2f MILES", metres / 1609.344);
        EXPECT_EQ(testsupport::cardSays(c.km), km) << c.course;
        EXPECT_EQ(testsupport::cardSays(c.miles), miles) << c.course;
        for (int id : c.pictures) {
            EXPECT_EQ(testsupport::cardSays(id), stage.name) << c.course << " picture " << id;
        }
    }
}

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
            // Words a table gives are what the picture says, never its file
            // name's (words made from the name are refused where drawn).
            EXPECT_FALSE(!demodata::isNameLabel(id) && testsupport::spellsItsFileName(id))
                << "image " << id << " spells its file name: " << testsupport::cardSays(id);
            EXPECT_EQ(uniform, demodata::isPlainCard(id)) << "image " << id;
            plain += uniform;
            worded += words;
        }
        // Both kinds occur: the frames and plates, and the worded cards.
        EXPECT_GT(plain, 0);
        EXPECT_GT(worded, 0);
    }
}

// A label that spells its card's file name, however it got into a table,
// is refused; the words a picture says, even where its name says them too,
// are not.
TEST(CardLabels, AFileNameAsALabelIsRefused)
{
    struct Case {
        const char* label;
        const char* name;
        bool refused;
    } cases[] = {
        {"CAR WORD Q2", "sel_car_word_q2_cus", true},          // the name read out
        {"SEL CAR WORD Q2 CUS", "sel_car_word_q2_cus", true},  // with its prefix and suffix
        {"CAR Q2", "sel_car_word_q2_cus", true},               // a word left out
        {"sel_car_word_q2_cus", "sel_car_word_q2_cus", true},  // the file name itself
        {"Class 2", "sel_car_word_q2_cus", true},              // small letters: not a player's words
        {"sel_car_word_q2_cus", "", true},                     // a cell of the console's sheet
        {"CLASS 2", "sel_car_word_q2_cus", false},             // what the picture says
        {"Q2 WORD", "sel_car_word_q2_cus", false},             // not in the name's order
        {"TIME", "cons_time_part_224", false},                 // one word: as often the picture's
        {"FREE PLAY", "atr_free_play", false},                 // the picture's words, its name's too
        {"INSERT COIN", "atr_insert_coin", false},
        {"DAI ST", "cons_pos_dai_st_cus", false},              // the Chinese place's prefix and ending
        {"GRAND CANYON", "sel_stage_name_l_can", false},
        {"RANK MOTION", "sel_rank_motion_l", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testsupport::spellsFileName(c.label, c.name), c.refused) << c.label << " on " << c.name;
    }
}

namespace {

// The failures the drawn check reports of one frame's cards.
std::vector<std::string> drawnFailures(const std::vector<testsupport::PlacedCard>& hcards)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter fake(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                         &results);
        testsupport::expectCardsReadRight(hcards, false, "fixture", true);
    }
    std::vector<std::string> out;
    for (int i = 0; i < results.size(); ++i) {
        out.push_back(results.GetTestPartResult(i).message());
    }
    return out;
}

}  // namespace

// A worded card drawn twice apart fails the drawn check; the copies the
// screens mean pass: a digit of a number anywhere, the two players' ENTRY
// in a row, their prompts in a column, a ranking board's rows as they slide
// in, a stage's picture beside its small copy, a copy off the screen.
TEST(CardLabels, ACardDrawnTwiceApartFails)
{
    using testsupport::PlacedCard;
    const std::vector<PlacedCard> good = {
        {IMAGE_ID_CREDIT_DIGIT_1, 100, 100, 132, 148},     {IMAGE_ID_CREDIT_DIGIT_1, 300, 60, 332, 108},
        {IMAGE_ID_SEL_WAIT_ENTRY, 458, 581, 586, 625},     {IMAGE_ID_SEL_WAIT_ENTRY, 694, 581, 822, 625},
        {IMAGE_ID_INSERT_COIN, 384, 440, 896, 472},        {IMAGE_ID_INSERT_COIN, 384, 500, 896, 532},
        {IMAGE_ID_SEL_RANK_CAR_S_Q1A, 1100, 298, 1164, 330}, {IMAGE_ID_SEL_RANK_CAR_S_Q1A, 1000, 698, 1064, 730},
        {IMAGE_ID_SEL_STAGE_IMAGE_CAN_1, 60, 200, 316, 328}, {IMAGE_ID_SEL_STAGE_IMAGE_CAN_1, 960, 100, 1088, 164},
        {IMAGE_ID_SEL_CAR_WORD_Q2_CUS, 60, 650, 316, 714}, {IMAGE_ID_SEL_CAR_WORD_Q2_CUS, 1700, -900, 1956, -836},
    };
    EXPECT_EQ(drawnFailures(good), std::vector<std::string>());
    struct Case {
        const char* what;
        std::vector<PlacedCard> copies;
    } cases[] = {
        {"the class words again, apart", {{IMAGE_ID_SEL_CAR_WORD_Q2_CUS, 400, 250, 656, 314}}},
        {"a third ENTRY under the row", {{IMAGE_ID_SEL_WAIT_ENTRY, 720, 650, 848, 694}}},
        {"ENTRY at another size in the row", {{IMAGE_ID_SEL_WAIT_ENTRY, 900, 581, 964, 603}}},
        {"a stage's first picture again at its size", {{IMAGE_ID_SEL_STAGE_IMAGE_CAN_1, 700, 300, 956, 428}}},
        {"a stage's second picture, large and small",
         {{IMAGE_ID_SEL_STAGE_IMAGE_CAN_2, 700, 300, 956, 428}, {IMAGE_ID_SEL_STAGE_IMAGE_CAN_2, 1100, 400, 1228, 464}}},
    };
    for (const Case& c : cases) {
        std::vector<PlacedCard> frame = good;
        frame.insert(frame.end(), c.copies.begin(), c.copies.end());
        const std::vector<std::string> failures = drawnFailures(frame);
        ASSERT_EQ(failures.size(), 1u) << c.what;
        EXPECT_NE(failures[0].find("is drawn twice apart"), std::string::npos) << c.what << ": " << failures[0];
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
