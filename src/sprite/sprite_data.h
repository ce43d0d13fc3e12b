#pragma once

#include "sprite/image_resource_manager.h"

// The per-language sprite catalogue: image file lists, UV records and
// animation file lists of JP, US and CN, with the tables that turn the global
// ids the code uses into rows (region ids) of one language. The tables are
// generated at build time from catalogue/catalogue.txt.
//
// Lookups answer for the language latched when the image resource manager
// is created, so that the manager's file list and every later lookup agree
// for the whole run; a changed setting takes effect at the next start.

namespace nsSpriteData {
const int IMAGE_GLOBAL_MAX = 2729;
const int UV_MAX = 307;
const int ANIME_GLOBAL_MAX = 259;
}  // namespace nsSpriteData

#define KELMOR_SPRITE_LANGUAGE_TABLES                                                   \
    extern const clImageResourceManager::stFileData ImageList[];                       \
    extern const int ImageListMember;                                                  \
    extern const int l_trans_sprite_table[nsSpriteData::IMAGE_GLOBAL_MAX];             \
    extern clImageResourceManager::stUVData uv_datas[nsSpriteData::UV_MAX];            \
    extern const int l_trans_uv_table[nsSpriteData::UV_MAX];                           \
    extern const char* const anime_datas[];                                            \
    extern const int AnimeListMember;                                                  \
    extern const int l_trans_anime_table[nsSpriteData::ANIME_GLOBAL_MAX];              \
    extern const unsigned char ImageAtlasGutter[];

namespace nsJP {
KELMOR_SPRITE_LANGUAGE_TABLES
}
namespace nsUS {
KELMOR_SPRITE_LANGUAGE_TABLES
}
namespace nsCN {
KELMOR_SPRITE_LANGUAGE_TABLES
}
#undef KELMOR_SPRITE_LANGUAGE_TABLES

// The language setting now: the backup's, or until the backup image exists
// the region's (JP -> JP, US and export -> US). A stored value outside 0 to 2
// falls back to the region's with a message.
int SpriteLanguageSetting();
// Latches the setting for the lookups (once; later calls return the latch);
// the image manager's creation does it.
int SpriteLanguageLatch();
// Forgets the latch; the next lookup or manager reads the setting anew.
void SpriteLanguageUnlatch();

const clImageResourceManager::stFileData* ImageListGet();
int ImageListMemberGet();
// Region id of a global image id; 0 when the language lacks it or the id is
// outside 0 to 2728.
int GlobalImageIdToRegionImageId(int himage_id);
clImageResourceManager::stUVData* UVListGet();
int GlobalUVIdToRegionUVId(int huv_id);
// The animation file of a global animation id; "" when the language lacks it
// or the id is outside 0 to 258.
const char* AnimeFileNameGet(int hanime_id);

// The same tables of one language given explicitly (the data writer and
// tests); language 0 JP, 1 US, 2 CN.
namespace nsSpriteData {
struct stLanguageTables {
    const char* m_folder;
    const clImageResourceManager::stFileData* m_image_list;
    int m_image_member;
    const int* m_trans_sprite;
    clImageResourceManager::stUVData* m_uv;
    const int* m_trans_uv;
    const char* const* m_anime;
    int m_anime_member;
    const int* m_trans_anime;
    // Per row: the ring of repeated edge pixels around an atlas cell.
    const unsigned char* m_atlas_gutter;
};
const stLanguageTables& tables(int language);
}  // namespace nsSpriteData
