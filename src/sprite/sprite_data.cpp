/*
 * Answers sprite catalogue lookups from one of three per-language table sets. current() uses the
 * latched language once SpriteLanguageLatch has stored it, and otherwise re-reads
 * SpriteLanguageSetting on every call. The setting is the backup port's stored language mode, or
 * the region's when no backup port exists. Out-of-range global ids print to stderr and return 0 or
 * an empty string.
 */
#include "sprite/sprite_data.h"

#include <cstdio>

#include "base/backup_data.h"
#include "base/game_def-kelmor.h"
#include "kernel/app_system.h"

namespace {

int l_language = -1;  // the language of the run; -1 until the image manager latches it

#define KELMOR_SPRITE_TABLES(ns, folder)                                                                  \
    {folder, ns::ImageList, ns::ImageListMember, ns::l_trans_sprite_table, ns::uv_datas, ns::l_trans_uv_table, \
     ns::anime_datas, ns::AnimeListMember, ns::l_trans_anime_table, ns::ImageAtlasGutter}

// Indexed directly by the language mode, so the rows must keep the order of the mode values that
// SpriteLanguageSetting returns.
const nsSpriteData::stLanguageTables l_tables[3] = {
    KELMOR_SPRITE_TABLES(nsJP, "jp"),
    KELMOR_SPRITE_TABLES(nsUS, "us"),
    KELMOR_SPRITE_TABLES(nsCN, "cn"),
};
#undef KELMOR_SPRITE_TABLES

int regionLanguage()
{
    // Without a live app system the region is taken as JP; every region other than JP maps to US.
    if (clAppSystem::isLive() && clAppSystem::getInstance().getRegionCode() != REGION_CODE_JP) {
        return nsKelmorGameDef::LANGUAGE_MODE_US;
    }
    return nsKelmorGameDef::LANGUAGE_MODE_JP;
}

// Before the image manager exists (the start-up's own calls that bind it)
// lookups follow the setting as it stands.
const nsSpriteData::stLanguageTables& current()
{
    // Until the latch is set, two lookups can answer for different languages if the setting
    // changes between them.
    return l_tables[l_language >= 0 ? l_language : SpriteLanguageSetting()];
}

}  // namespace

int SpriteLanguageSetting()
{
    if (clBackupPort::get() == nullptr) {
        return regionLanguage();
    }
    int mode = clBackupPort::get()->getData().m_game_io.m_language_mode;
    // The region fallback is not stored, so an out-of-range value prints its message again on each
    // call until the latch is set.
    if (mode < nsKelmorGameDef::LANGUAGE_MODE_JP || mode > nsKelmorGameDef::LANGUAGE_MODE_CN) {
        int fallback = regionLanguage();
        std::fprintf(stderr, "sprite catalogue: language setting %d is not 0 to 2; using %d from the region\n", mode,
                     fallback);
        return fallback;
    }
    return mode;
}

int SpriteLanguageLatch()
{
    if (l_language < 0) {
        l_language = SpriteLanguageSetting();
    }
    return l_language;
}

void SpriteLanguageUnlatch()
{
    l_language = -1;
}

const clImageResourceManager::stFileData* ImageListGet()
{
    return current().m_image_list;
}

int ImageListMemberGet()
{
    return current().m_image_member;
}

int GlobalImageIdToRegionImageId(int himage_id)
{
    if (himage_id < 0 || himage_id >= nsSpriteData::IMAGE_GLOBAL_MAX) {
        std::fprintf(stderr, "sprite catalogue: no global image id %d\n", himage_id);
        return 0;
    }
    return current().m_trans_sprite[himage_id];
}

clImageResourceManager::stUVData* UVListGet()
{
    return current().m_uv;
}

int GlobalUVIdToRegionUVId(int huv_id)
{
    if (huv_id < 0 || huv_id >= nsSpriteData::UV_MAX) {
        std::fprintf(stderr, "sprite catalogue: no global UV id %d\n", huv_id);
        return 0;
    }
    return current().m_trans_uv[huv_id];
}

const char* AnimeFileNameGet(int hanime_id)
{
    if (hanime_id < 0 || hanime_id >= nsSpriteData::ANIME_GLOBAL_MAX) {
        std::fprintf(stderr, "sprite catalogue: no global animation id %d\n", hanime_id);
        return "";
    }
    const nsSpriteData::stLanguageTables& t = current();
    // Two steps: the translation table gives the row in this language's animation list, and that
    // row gives the file name.
    return t.m_anime[t.m_trans_anime[hanime_id]];
}

const nsSpriteData::stLanguageTables& nsSpriteData::tables(int language)
{
    // Unlike the lookups above, an unknown language falls back to the JP row without a message.
    return l_tables[language >= 0 && language < 3 ? language : 0];
}
