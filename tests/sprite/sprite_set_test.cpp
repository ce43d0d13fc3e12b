/*
 * Writes the demo sprite set into a temporary folder and checks it against the sprite tables of
 * each of the three languages. For each language it checks three things: the files that the image
 * rows name all pass the DDS check, each card's file has the row's size, and every animation loads
 * without the load-error flag. A final check reads the seat-notice animation as registered for
 * language 1. The two helpers read a whole file and a little-endian 32-bit word from it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datawriter/sprite_set.h"
#include "kernel/tallowmir/smptex.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"
#include "support/test_support.h"

namespace {

// Reads the file as raw bytes. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t word(const std::vector<uint8_t>& b, size_t at)
{
    // Assembles four bytes little-endian, so bytes 00 01 00 00 give 256. The caller must ensure at
    // + 3 is in range. In a DDS file, offset 12 holds the height and offset 16 holds the width.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

TEST(SpriteSet, EveryLanguageHasItsCardsPlaceholderAndAnimations)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(demodata::writeSpriteSet(dir.path(), &error)) << error;
    // ID keeps only the id column of each catalogue entry. It stays defined for the animation list
    // below and is undefined after it.
    const int images[] = {
#define ID(sym, id, ...) id,
        KELMOR_SPRITE_IMAGES(ID)
    };
    const int animes[] = {KELMOR_SPRITE_ANIMES(ID)
#undef ID
    };
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
        // Every row names a file that loads, at the row's quad size for a card.
        std::set<std::string> files;
        std::map<std::string, int> uses;
        // Rows below 2 are skipped. A file counted once here is used by exactly one row.
        for (int r = 2; r < t.m_image_member; ++r) {
            files.insert(t.m_image_list[r].m_file_name);
            ++uses[t.m_image_list[r].m_file_name];
        }
        // An image the language lacks, or has only as a padding row, has no card.
        std::vector<int> cards;
        for (int id : images) {
            const int r = t.m_trans_sprite[id];
            // A row of 0 means the language has no entry for this image. A file named by more than
            // one row is shared, so it is not a card.
            if (r != 0 && uses[t.m_image_list[r].m_file_name] == 1) {
                cards.push_back(id);
            }
        }
        // The cells of the console's atlas name its sheet, a file of its own.
        EXPECT_EQ(files.size(), cards.size() + 2) << "the cards, one placeholder and the atlas sheet";
        for (const std::string& f : files) {
            std::vector<uint8_t> dds = readAll(dir / f);
            ASSERT_GT(smpTexCheckDDS(dds.data(), uint32_t(dds.size())), 0) << f;
        }
        for (int id : cards) {
            const auto& row = t.m_image_list[t.m_trans_sprite[id]];
            std::vector<uint8_t> dds = readAll(dir / row.m_file_name);
            // The width at offset 16 must equal m_use_size_x, and the height at offset 12 must
            // equal m_use_size_y.
            EXPECT_EQ(word(dds, 16), uint32_t(row.m_use_size_x)) << row.m_file_name;
            EXPECT_EQ(word(dds, 12), uint32_t(row.m_use_size_y)) << row.m_file_name;
        }
        for (int id : animes) {
            clSpriteAnime a(nullptr);
            a.setAnime((dir / t.m_anime[t.m_trans_anime[id]]).c_str(), ANM_FLOOP, 0, 0, 1);
            EXPECT_EQ(a.getFlag() & clSpriteAnime::FLAG_LOAD_ERROR, 0) << t.m_anime[t.m_trans_anime[id]];
        }
    }
    // The seat notices play frames 0 to 89 and 100 to 189 of their animation.
    std::vector<demodata::AnmFrame> notice = demodata::registeredAnime(nsSpriteId::ANIME_ID_SEL_ERROR, 1);
    // Frame 189 is read below, so at least 190 frames are required.
    ASSERT_GE(notice.size(), 190u);
    // The expected images are looked up through language 1's table, the same language as the
    // registered animation.
    const int usError = nsSpriteData::tables(1).m_trans_sprite[nsSpriteId::IMAGE_ID_SEL_ERROR_MESSAGE];
    const int usStop = nsSpriteData::tables(1).m_trans_sprite[nsSpriteId::IMAGE_ID_CONS_MOTION_STOP];
    EXPECT_EQ(notice[0].records.at(0).image, usError);
    EXPECT_EQ(notice[189].records.at(0).image, usStop);
}
