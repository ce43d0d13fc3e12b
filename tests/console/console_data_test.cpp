#include <set>
#include <string>

#include "console_fixture.h"
#include "datawriter/console_set.h"
#include "kelmor/console/console_anime_table.h"
#include "sprite/sprite_anime.h"
#include "kelmor/console/race_console_boost.h"
#include "kelmor/console/race_console_boost_point.h"
#include "kelmor/console/race_console_jump_pop.h"
#include "kelmor/console/race_console_lap_count.h"
#include "kelmor/console/race_console_laptime.h"
#include "kelmor/console/race_console_map.h"
#include "kelmor/console/race_console_position.h"
#include "kelmor/console/race_result_common.h"
#include "kelmor/records/race_grade.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace {

// Every range the console plays lies inside its demo file in every
// language, and every animation it creates loads.
TEST(ConsoleData, EveryPlayedRangeLiesInsideItsFileInEachLanguage)
{
    const std::string dir = consoleDataDir();
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
        for (int id : nsConsoleAnime::l_console_animes) {
            clSpriteAnime a(nullptr);
            a.setAnime((dir + "/" + t.m_anime[t.m_trans_anime[id]]).c_str(), ANM_FEND, 0, 0, 1);
            EXPECT_EQ(a.getFlag() & clSpriteAnime::FLAG_LOAD_ERROR, 0) << id;
        }
        for (const nsConsoleAnime::stRange& r : nsConsoleAnime::l_range) {
            clSpriteAnime a(nullptr);
            a.setAnime((dir + "/" + t.m_anime[t.m_trans_anime[r.m_anime_id]]).c_str(), r.m_mode, r.m_first,
                       r.m_end - r.m_first, 10000);
            EXPECT_EQ(a.getFlag() & (clSpriteAnime::FLAG_LOAD_ERROR | clSpriteAnime::FLAG_RANGE_ERROR), 0)
                << r.m_anime_id << " {" << r.m_first << ", " << r.m_end << "}";
        }
    }
    EXPECT_GE(demodata::consoleAnimeFrames(98), 612) << "the position file reaches frame 611";
}

}  // namespace

namespace {

// Images of the CN catalogue only: the other languages may lack them.
const std::set<int> l_cn_only = {141, 326, 701, 748, 1420, 1424, 1984, 2116, 2308, 2390};

// Every image and UV record that the console, its map and navigation and the
// result screens name exists in each language: a digit, a word or a place
// that a language lacks would show the slot's own picture instead.
TEST(ConsoleData, EveryImageTheConsoleAndResultsNameExistsInEachLanguage)
{
    struct Named {
        int id;
        const char* name;
    };
#define ENTRY(sym, id, name) {id, name},
    const Named images[] = {KELMOR_CONSOLE_SPRITE_IMAGES(ENTRY) KELMOR_NAVI_SPRITE_IMAGES(ENTRY)
                                KELMOR_RESULT_SPRITE_IMAGES(ENTRY)};
#undef ENTRY
    std::set<int> registered;
    for (const Named& n : images) registered.insert(n.id);
    // The digit, word and place tables the console and results enter by
    // replacement are all registered.
    static const int ta_total[10] = {2561, 724, 613, 2245, 1760, 327, 408, 978, 865, 1488};
    static const int ta_lap_num[4] = {715, 1668, 2542, 645};
    static const int ta_lap_time[10] = {2726, 95, 723, 1924, 2555, 877, 281, 2705, 981, 1751};
    struct Table {
        const char* name;
        const int* ids;
        int n;
    } tables[] = {
        {"numTbl_Small", clRaceConsolePosition::numTbl_Small, 10},
        {"numTbl_Small_Add", clRaceConsolePosition::numTbl_Small_Add, 10},
        {"numTbl_Large", clRaceConsolePosition::numTbl_Large, 10},
        {"numTbl_Large_Add", clRaceConsolePosition::numTbl_Large_Add, 10},
        {"numeralSprite", clRaceConsolePosition::numeralSprite, 10},
        {"numeralSprite_Add", clRaceConsolePosition::numeralSprite_Add, 10},
        {"numeralSprite_CN_dai", clRaceConsolePosition::numeralSprite_CN_dai, 10},
        {"nLapNumTable", clRaceConsoleLapCount::nLapNumTable + 1, 4},
        {"nLapNumTable_add", clRaceConsoleLapCount::nLapNumTable_add + 1, 4},
        {"NumberTpTime", clRaceConsoleLapTime::NumberTpTime, 10},
        {"NumberTpTime_Add", clRaceConsoleLapTime::NumberTpTime_Add, 10},
        {"l_number_sprite", clRaceConsoleBoost::l_number_sprite, 10},
        {"boost NUM_TABLE", clRaceConsoleBoostPoint::NUM_TABLE, 10},
        {"change_image_id_num_list", clRaceConsoleBoostPoint::change_image_id_num_list, 10},
        {"image_id_change_num", clRaceConsoleJumpPop::image_id_change_num, 10},
        {"image_id_change_num_a", clRaceConsoleJumpPop::image_id_change_num_a, 10},
        {"l_stage_map", clRaceConsoleMap::l_stage_map, 4},
        {"image_id_result_uni_list", nsRaceResult::image_id_result_uni_list, 10},
        {"image_id_rank_tbl", nsRaceResult::image_id_rank_tbl, 20},
        {"image_id_change_landing_tex", nsRaceResult::image_id_change_landing_tex, 4},
        {"image_id_change_landing_dummy_MDX", nsRaceResult::image_id_change_landing_dummy_MDX, 24},
        {"point_slot_second", nsRaceResult::point_slot_second, 7},
        {"image_id_race_rank_list", nsRaceGrade::image_id_race_rank_list, nsRaceGrade::GRADE_MAX},
        // The time-attack result's own: total time, lap numbers, lap time digits.
        {"image_id_number_n_list", ta_total, 10},
        {"image_id_change_lap_num", ta_lap_num, 4},
        {"image_id_change_lap_time_num", ta_lap_time, 10},
    };
    for (const Table& t : tables) {
        for (int i = 0; i < t.n; ++i) {
            EXPECT_TRUE(registered.count(t.ids[i])) << t.name << "[" << i << "] = " << t.ids[i] << " is not registered";
        }
    }
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
        int missing = 0;
        for (const Named& n : images) {
            if (language != 2 && l_cn_only.count(n.id)) continue;
            if (t.m_trans_sprite[n.id] == 0) {
                ++missing;
                ADD_FAILURE() << "image " << n.id << " \"" << n.name << "\" is absent";
            }
        }
        EXPECT_EQ(missing, 0);
        // A record cuts a picture of the language's own list.
#define UV_ENTRY(sym, id, image) id,
        const int uvs[] = {KELMOR_SPRITE_UVS(UV_ENTRY)};
#undef UV_ENTRY
        for (int u : uvs) {
            const int region = t.m_uv[t.m_trans_uv[u]].m_image_id;
            EXPECT_TRUE(region > 1 && region < t.m_image_member) << "UV record " << u;
        }
    }
}

}  // namespace

namespace {

// The time bar enters cells of the console's sheet for the pieces of its
// frame (and, in its last ten seconds, two others): a word on one of them
// would show inside the bar, so none carries one.
TEST(ConsoleData, TheTimeBarsFramePiecesCarryNoWords)
{
    // Image of the bar, cell it shows: both replacement sets, then the red look.
    const std::pair<int, int> pieces[] = {{516, 230}, {927, 154},  {898, 97},  {546, 7},    {544, 152}, {1482, 140},
                                          {1245, 60}, {1055, 195}, {817, 276}, {1164, 238}, {817, 140}, {1164, 60}};
    for (const auto& [image, cell] : pieces) {
        const char* label = demodata::consoleUvCardLabel(cell);
        EXPECT_EQ(label, nullptr) << "image " << image << " shows cell " << cell << " saying " << label;
    }
}

}  // namespace
