/*
 * Tests the per-language sprite catalogue: the image, animation and UV tables chosen by a latched
 * language, the global-to-region id lookups over them, the shared atlas layout, and how the
 * language is picked and then fixed. Each test picks a language through the fixture's start, which
 * installs a language backup and latches it. TearDown destroys the image resource manager,
 * unlatches and removes the backup, so every test begins unlatched and with no backup. Most checks
 * compare the public lookups with the raw tables from tables(language), so both paths must agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"
#include "sprite_fixture.h"

using nsSpriteData::tables;

namespace {

class SpriteCatalogue : public ::testing::Test {
protected:
    // Unlatch first, so a latch left by an earlier test cannot fix this test's language.
    void SetUp() override { SpriteLanguageUnlatch(); }
    void TearDown() override
    {
        // Destroying the manager also returns lookups to the setting (see
        // LanguageIsLatchedWhenTheManagerIsCreated), so it comes before the unlatch and the
        // removal of the backup.
        clImageResourceManager::destroy();
        SpriteLanguageUnlatch();
        spritetest::LanguageBackup::remove();
    }

    // Latches language for the lookups, as a start-up would.
    void start(int language)
    {
        // A latched language ignores a changed setting, so the latch is dropped before the new
        // backup is installed and latched again.
        SpriteLanguageUnlatch();
        spritetest::LanguageBackup::install(language);
        SpriteLanguageLatch();
    }
};

// The size test comes first, so that s.size() - tail.size() cannot wrap when tail is longer than
// s.
bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST_F(SpriteCatalogue, CountsAndIdMapsOfEveryLanguage)
{
    // Per language: the image row count, how many global image ids have no row, the animation
    // count, and the exact set of global animation ids with no file.
    struct Case {
        int language;
        const char* folder;
        int rows, absent, animes;
        std::vector<int> absentAnimes;
    } cases[] = {
        {0, "jp", 2684, 45, 255, {32, 63, 126, 197}},
        {1, "us", 2680, 49, 255, {63, 126, 156, 197}},
        {2, "cn", 2712, 17, 258, {156}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        start(c.language);
        // ASSERT, because the hits vector below is sized by this count and indexed by lookup
        // results.
        ASSERT_EQ(ImageListMemberGet(), c.rows);
        const clImageResourceManager::stFileData* list = ImageListGet();
        EXPECT_EQ(list, tables(c.language).m_image_list);
        EXPECT_EQ(GlobalImageIdToRegionImageId(0), 0);
        EXPECT_EQ(GlobalImageIdToRegionImageId(1), 1);
        // One-to-one onto rows 1 and up; the rest are absent.
        std::vector<int> hits(c.rows, 0);
        int absent = 0;
        // Every global id from 1 must land in [0, rows); 0 counts as absent and any other row is
        // tallied. For JP, 2683 rows from 1 plus 45 absent ids cover ids 1 to 2728; US (2679 + 49)
        // and CN (2711 + 17) cover the same range.
        for (int g = 1; g < nsSpriteData::IMAGE_GLOBAL_MAX; ++g) {
            int r = GlobalImageIdToRegionImageId(g);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, c.rows);
            r == 0 ? ++absent : ++hits[r];
        }
        EXPECT_EQ(absent, c.absent);
        // Each row from 1 is hit exactly once, so the present ids and rows 1 and up pair off one
        // to one.
        for (int r = 1; r < c.rows; ++r) {
            ASSERT_EQ(hits[r], 1) << "row " << r;
        }
        for (int r : {0, 1}) {
            EXPECT_STREQ(list[r].m_file_name, "");
            EXPECT_FALSE(list[r].m_alpha);
            EXPECT_EQ(list[r].m_use_size_x, 0.0f);
        }
        std::string prefix = std::string("data-kelmor/data/") + c.folder + "/sprite/resource/";
        // Rows from 2 are real files, each under the language's own resource folder and ending in
        // .dds.
        for (int r = 2; r < c.rows; ++r) {
            ASSERT_TRUE(endsWith(list[r].m_file_name, ".dds") &&
                        std::strncmp(list[r].m_file_name, prefix.c_str(), prefix.size()) == 0)
                << list[r].m_file_name;
        }
        // Animations: entry 0 is empty, the absent ones map to it.
        const nsSpriteData::stLanguageTables& t = tables(c.language);
        EXPECT_EQ(t.m_anime_member, c.animes);
        std::set<int> absentAnimes;
        std::vector<int> animeHits(c.animes, 0);
        // An absent id reads as row 0 and must still resolve through AnimeFileNameGet to that
        // row's name. JP's 254 rows from 1 plus its 4 absent ids cover ids 1 to 258, which is why
        // 259 is out of range below.
        for (int g = 1; g < nsSpriteData::ANIME_GLOBAL_MAX; ++g) {
            int r = t.m_trans_anime[g];
            r == 0 ? (void)absentAnimes.insert(g) : (void)++animeHits[r];
            EXPECT_EQ(std::string(AnimeFileNameGet(g)), t.m_anime[r]);
        }
        EXPECT_EQ(absentAnimes, std::set<int>(c.absentAnimes.begin(), c.absentAnimes.end()));
        for (int r = 1; r < c.animes; ++r) {
            ASSERT_EQ(animeHits[r], 1);
        }
        EXPECT_STREQ(AnimeFileNameGet(0), "");
        // UV ids map to themselves in every language.
        for (int u = 0; u < nsSpriteData::UV_MAX; ++u) {
            // UV ids are the same in every language, so the lookup is the identity across the
            // whole range.
            ASSERT_EQ(GlobalUVIdToRegionUVId(u), u);
        }
    }
}

TEST_F(SpriteCatalogue, QuotedRowsAndRecords)
{
    // Rows quoted from the tables. Name, alpha and row index are the same in every language; CN
    // has its own use sizes, and the scene id differs per language.
    struct Row {
        int row;
        const char* name;
        float w, h;
        int scene[3];
        float cnW, cnH;
    } rows[] = {
        {2, "cos_lap.dds", 128, 32, {20, 20, 20}, 128, 32},
        {3, "cos_map.dds", 256, 256, {20, 20, 20}, 256, 256},
        {5, "atr_rock.dds", 1340, 256, {24, 72, 9}, 1600, 512},
        {91, "cons_pack_1.dds", 1024, 1024, {6, 6, 6}, 1024, 1024},
    };
    // Global image 2 lands on a different row in each language, but it names the same file.
    const int sparkRow[3] = {590, 582, 596};
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        start(language);
        const clImageResourceManager::stFileData* list = ImageListGet();
        for (const Row& r : rows) {
            const clImageResourceManager::stFileData& f = list[r.row];
            EXPECT_EQ(spritetest::baseName(f.m_file_name), r.name);
            EXPECT_TRUE(f.m_alpha);
            EXPECT_EQ(f.m_use_size_x, language == 2 ? r.cnW : r.w);
            EXPECT_EQ(f.m_use_size_y, language == 2 ? r.cnH : r.h);
            EXPECT_EQ(int(f.m_scene_id), r.scene[language]);
        }
        EXPECT_EQ(GlobalImageIdToRegionImageId(2), sparkRow[language]);
        EXPECT_EQ(spritetest::baseName(list[sparkRow[language]].m_file_name), "sel_tips_spark.dds");
        EXPECT_EQ(GlobalImageIdToRegionImageId(1240), 91);
        EXPECT_EQ(GlobalImageIdToRegionImageId(33) == 0, language == 0) << "global 33 is absent in JP only";

        const clImageResourceManager::stUVData* uv = UVListGet();
        // UV records 0 and 1 are default records on image 0 that cover the whole texture.
        for (int rec : {0, 1}) {
            EXPECT_EQ(uv[rec].m_image_id, 0);
            EXPECT_EQ(uv[rec].m_uv.m_lt.x, 0.0f);
            EXPECT_EQ(uv[rec].m_uv.m_rb.y, 1.0f);
            EXPECT_EQ(uv[rec].m_scale_x, 1.0f);
            EXPECT_EQ(uv[rec].m_center_x, 0.0f);
        }
        // UV records 2 and 3 each cut an 80 by 50 pixel cell, in 256ths, from row 91. For record
        // 2, lt.x is 1/256 and rb.x is 81/256, so scale_x is 80/256.
        struct Cell {
            int rec;
            float lt, rb;
        } cells[] = {{2, 1, 81}, {3, 82, 162}};
        for (const Cell& c : cells) {
            EXPECT_EQ(uv[c.rec].m_image_id, 91);
            EXPECT_EQ(uv[c.rec].m_uv.m_lt.x, c.lt / 256.0f);
            EXPECT_EQ(uv[c.rec].m_uv.m_lt.y, 1 / 256.0f);
            EXPECT_EQ(uv[c.rec].m_uv.m_rb.x, c.rb / 256.0f);
            EXPECT_EQ(uv[c.rec].m_uv.m_rb.y, 51 / 256.0f);
            EXPECT_EQ(uv[c.rec].m_scale_x, 80 / 256.0f);
            EXPECT_EQ(uv[c.rec].m_scale_y, 50 / 256.0f);
            EXPECT_EQ(uv[c.rec].m_center_x, 0.5f);
            EXPECT_EQ(uv[c.rec].m_center_y, 0.5f);
        }
        // A run of eight UV records on the third console pack starts at 177 in JP and at 175
        // elsewhere. The check on the record before the run makes the start exact.
        int packRun = language == 0 ? 177 : 175;
        int pack3 = GlobalImageIdToRegionImageId(nsSpriteId::IMAGE_ID_CONS_PACK_3);
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(uv[packRun + k].m_image_id, pack3);
        }
        EXPECT_NE(uv[packRun - 1].m_image_id, pack3);
    }
    // Animation 156 is absent in CN and present in JP, as the first test's absent sets say.
    start(2);
    EXPECT_STREQ(AnimeFileNameGet(156), "");
    start(0);
    EXPECT_TRUE(endsWith(AnimeFileNameGet(156), "/atr_title_kelmor_cus.anm"));
    EXPECT_STREQ(AnimeFileNameGet(200), "data-kelmor/data/jp/anime/resource/sel_error.anm");
}

TEST_F(SpriteCatalogue, RegisteredIdsNameTheirFilesInEveryLanguage)
{
    struct Named {
        int id;
        const char* name;
    };
// The registration macros expand ENTRY once for each registered id, which keeps its number and
// base name.
#define ENTRY(sym, id, name) {id, name},
    const Named images[] = {KELMOR_SPRITE_IMAGES(ENTRY)};
    const Named animes[] = {KELMOR_SPRITE_ANIMES(ENTRY)};
#undef ENTRY
    for (int language = 0; language < 3; ++language) {
        const nsSpriteData::stLanguageTables& t = tables(language);
        // File names used by more than one row from 2 are padding rows, so they cannot show that
        // an id names its own file.
        std::map<std::string, int> uses;  // the placeholder is named by many rows
        for (int r = 2; r < t.m_image_member; ++r) {
            ++uses[t.m_image_list[r].m_file_name];
        }
        for (const Named& n : images) {
            int r = t.m_trans_sprite[n.id];
            // An image the language lacks, or has only as a padding row.
            if (r == 0 || uses[t.m_image_list[r].m_file_name] > 1) {
                continue;
            }
            // r is known to be nonzero here; ASSERT keeps a row-1 lookup from being taken as a
            // file.
            ASSERT_GT(r, 1) << n.name;
            EXPECT_EQ(spritetest::baseName(t.m_image_list[r].m_file_name), std::string(n.name) + ".dds");
        }
        for (const Named& n : animes) {
            // Animations are not skipped: every registered animation must have a row whose path
            // ends in its own name, in every language.
            EXPECT_TRUE(endsWith(t.m_anime[t.m_trans_anime[n.id]], std::string("/") + n.name + ".anm"));
        }
    }
}

// The console's atlas: every cell shows its image at the image's own pixel
// size, on 4-pixel blocks (its compressed blocks are those of a file of its
// own), inside its sheet, and no cell's ring of repeated edge pixels reaches
// another's; the race HUD's digits, map and masks are all in it.
TEST_F(SpriteCatalogue, AtlasCellsLieApartInsideTheirSheetAtTheirOwnSize)
{
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        const nsSpriteData::stLanguageTables& t = tables(language);
        struct Box {
            int x0, y0, x1, y1;  // the cell with its ring, pixels
        };
        std::map<int, std::vector<Box>> rings;
        for (int r = 2; r < t.m_image_member; ++r) {
            const clImageResourceManager::stFileData& row = t.m_image_list[r];
            // An m_atlas_id of 0 marks a row that is a file of its own. Otherwise the value is the
            // row of the sheet it is cut from.
            if (row.m_atlas_id == 0) continue;
            ASSERT_TRUE(row.m_atlas_id >= 2 && row.m_atlas_id < t.m_image_member) << r;
            const clImageResourceManager::stFileData& sheet = t.m_image_list[row.m_atlas_id];
            ASSERT_EQ(sheet.m_atlas_id, 0) << "a sheet is a file of its own";
            EXPECT_STREQ(row.m_file_name, sheet.m_file_name);
            // The atlas UVs are fractions of the sheet's use size. Multiplied back, they must give
            // the row's own pixel size and a corner on a 4-pixel grid.
            const double sw = sheet.m_use_size_x, sh = sheet.m_use_size_y;
            const double x0 = row.m_atlas_uv.m_lt.x * sw, y0 = row.m_atlas_uv.m_lt.y * sh;
            const double x1 = row.m_atlas_uv.m_rb.x * sw, y1 = row.m_atlas_uv.m_rb.y * sh;
            EXPECT_EQ(x1 - x0, row.m_use_size_x) << r;
            EXPECT_EQ(y1 - y0, row.m_use_size_y) << r;
            EXPECT_EQ(std::fmod(x0, 4.0), 0.0) << r;
            EXPECT_EQ(std::fmod(y0, 4.0), 0.0) << r;
            const int g = t.m_atlas_gutter[r];
            EXPECT_GE(g, 4) << r;
            // The box is the cell grown by its gutter on every side. It must stay inside the sheet
            // and may touch another box but not overlap it, which the separating test below
            // checks.
            const Box b{int(x0) - g, int(y0) - g, int(x1) + g, int(y1) + g};
            EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= sw && b.y1 <= sh) << r;
            for (const Box& o : rings[row.m_atlas_id]) {
                EXPECT_TRUE(b.x1 <= o.x0 || o.x1 <= b.x0 || b.y1 <= o.y0 || o.y1 <= b.y0)
                    << "row " << r << " overlaps another cell's ring";
            }
            rings[row.m_atlas_id].push_back(b);
        }
        // Exactly one sheet holds every atlas cell of a language.
        ASSERT_EQ(rings.size(), 1u);
        for (int id : {int(nsSpriteId::IMAGE_ID_WHITE_MASK), int(nsSpriteId::IMAGE_ID_BLACK_MASK), 1882, 1241, 814, 2624, 58}) {
            EXPECT_NE(t.m_image_list[t.m_trans_sprite[id]].m_atlas_id, 0) << id;
        }
        // The masks' rings are wide enough for the handle's turned texture
        // coordinates (up to 0.21 of the picture beyond each edge).
        EXPECT_GE(t.m_atlas_gutter[t.m_trans_sprite[nsSpriteId::IMAGE_ID_WHITE_MASK]], 0.21 * 64 + 1);
    }
}

TEST_F(SpriteCatalogue, LanguageIsLatchedWhenTheManagerIsCreated)
{
    // Nothing is latched yet, so each lookup reads the backup's language setting as it stands at
    // that moment.
    spritetest::LanguageBackup* backup = spritetest::LanguageBackup::install(0);
    EXPECT_EQ(GlobalImageIdToRegionImageId(2), 590);
    backup->m_data.m_game_io.m_language_mode = 1;
    EXPECT_EQ(GlobalImageIdToRegionImageId(2), 582) << "before the manager, lookups follow the setting";
    // Creating the manager latches the language: 2680 is the US row count, taken from language 1,
    // which was set just before.
    ASSERT_NE(clImageResourceManager::create(ImageListGet(), ImageListMemberGet()), nullptr);
    EXPECT_EQ(clImageResourceManager::getInstance().getFileListSize(), 2680);
    backup->m_data.m_game_io.m_language_mode = 0;  // the test mode changes it
    EXPECT_EQ(GlobalImageIdToRegionImageId(2), 582) << "lookups keep the language of the run";
    EXPECT_EQ(ImageListMemberGet(), 2680);
    // Destroying the manager unlatches, so lookups follow the setting again (now 0, giving 590).
    clImageResourceManager::destroy();  // the next start
    EXPECT_EQ(GlobalImageIdToRegionImageId(2), 590);
}

TEST_F(SpriteCatalogue, LanguageFollowsTheRegionUntilTheBackupExists)
{
    clAppSystem::create();
    struct Case {
        emRegionCode region;
        // With no backup the region decides the language, and a valid stored language wins. The
        // stored values 3 and -5 are refused, so the region decides and a message goes to stderr.
        int stored;  // -1: no backup image
        int language;
        bool message;
    } cases[] = {
        {REGION_CODE_JP, -1, 0, false}, {REGION_CODE_US, -1, 1, false}, {REGION_CODE_EX, -1, 1, false},
        {REGION_CODE_US, 2, 2, false},  {REGION_CODE_JP, 3, 0, true},   {REGION_CODE_EX, -5, 1, true},
    };
    for (const Case& c : cases) {
        // The trace key is the region times 100 plus the stored value, so each case can be told
        // apart.
        SCOPED_TRACE(int(c.region) * 100 + c.stored);
        clAppSystem::getInstance().setRegionCode(c.region);
        spritetest::LanguageBackup::remove();
        if (c.stored != -1) {
            spritetest::LanguageBackup::install(c.stored);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(SpriteLanguageSetting(), c.language);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(!err.empty(), c.message) << err;
    }
    clAppSystem::destroy();
}

TEST_F(SpriteCatalogue, LookupsCheckTheirIds)
{
    // Ids outside each table fall back to row 0, or to an empty name, and write a complaint to
    // stderr. 2729, 307 and 259 are each one past the last valid id of their table.
    start(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GlobalImageIdToRegionImageId(-1), 0);
    EXPECT_EQ(GlobalImageIdToRegionImageId(2729), 0);
    EXPECT_EQ(GlobalUVIdToRegionUVId(307), 0);
    EXPECT_STREQ(AnimeFileNameGet(259), "");
    EXPECT_STREQ(AnimeFileNameGet(-1), "");
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}
