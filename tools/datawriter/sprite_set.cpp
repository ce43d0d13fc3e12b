#include "datawriter/sprite_set.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "datawriter/card_labels.h"
#include "datawriter/close_sprites.h"
#include "datawriter/tips_sprites.h"
#include "datawriter/coin_sprites.h"
#include "datawriter/console_set.h"
#include "datawriter/course_map.h"
#include "datawriter/dds_writer.h"
#include "datawriter/navi_sprites.h"
#include "datawriter/demo_tree.h"
#include "datawriter/menu_sprites.h"
#include "datawriter/rank_sprites.h"
#include "datawriter/result_sprites.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace demodata {

namespace {

// 5 x 7 digits, one row a byte, bit 4 the leftmost column.
const uint8_t l_digits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

#define KELMOR_SPRITE_SET_ID(sym, id, ...) id,
const int l_registered_images[] = {KELMOR_SPRITE_IMAGES(KELMOR_SPRITE_SET_ID)};
const int l_registered_animes[] = {KELMOR_SPRITE_ANIMES(KELMOR_SPRITE_SET_ID)
#undef KELMOR_SPRITE_SET_ID
};

int region(int language, int global_id)
{
    return nsSpriteData::tables(language).m_trans_sprite[global_id];
}

AnmRecord placed(int image, float x, float y)
{
    AnmRecord r;
    r.image = image;
    r.a20 = x;
    r.a21 = y;
    return r;
}

// The three attract logos lie under the maker's board ids (from y 580) and the
// credit line's INSERT COIN (from y 616): their words keep above both.
int wordsBottom(int global_id)
{
    using namespace nsSpriteId;
    switch (global_id) {
    case IMAGE_ID_ATR_LOGO_ORVA_JP:
    case IMAGE_ID_ATR_LOGO_ORVA_US:
    case IMAGE_ID_ATR_LOGO_CRI:
    case IMAGE_ID_ATR_LOGO_VX:
        return 560;
    default:
        return -1;
    }
}

}  // namespace

uint32_t spriteCardColor(int global_id)
{
    // Spread the ids over the hues; every channel stays light enough for black digits.
    uint32_t h = uint32_t(global_id) * 2654435761u;
    uint32_t r = 96 + (h >> 8) % 160, g = 96 + (h >> 16) % 160, b = 96 + (h >> 24) % 160;
    return (r << 16) | (g << 8) | b;
}

std::vector<uint8_t> speedLinePixels(int size)
{
    std::vector<uint8_t> px(size_t(size) * size * 4, 0);
    const float c = 0.5f * float(size), spoke = 2.0f * 3.14159265f / float(SPEED_LINE_SPOKES);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
            const float r = std::sqrt(dx * dx + dy * dy) / c;
            float a = std::atan2(dy, dx) / spoke;
            a -= std::floor(a + 0.5f);
            // Spokes of a fixed angular width, brightening outwards from a clear middle.
            if (r < 0.2f || std::fabs(a) > 0.2f) {
                continue;
            }
            const uint8_t v = uint8_t(std::min(255.0f, 80.0f + 175.0f * (r - 0.2f) / 0.8f));
            uint8_t* p = &px[(size_t(y) * size + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
    return px;
}

std::vector<uint8_t> spriteCardPixels(int global_id, int width, int height)
{
    if (isPlainCard(global_id)) {
        // A frame or plate: its colour only.
        const uint32_t color = spriteCardColor(global_id);
        std::vector<uint8_t> px;
        px.reserve(size_t(width) * height * 4);
        for (int p = 0; p < width * height; ++p) {
            px.insert(px.end(), {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), 255});
        }
        return px;
    }
    return spriteCardPixels(global_id, width, height, cardLabel(global_id));
}

std::vector<uint8_t> spriteCardPixels(int number, int width, int height, const char* label)
{
    uint32_t color = spriteCardColor(number);
    std::vector<uint8_t> px(size_t(width) * height * 4);
    std::string digits = std::to_string(number);
    // Digits 5 x 7 cells with one cell between them, as large as fit 80 % of the card.
    // A card that stands for something says so in large letters under a
    // small id, so that a person reads the value it shows.
    const int area = label != nullptr ? height / 4 : height;
    int cellsAcross = int(digits.size()) * 6 - 1;
    int cell = std::max(1, std::min(width * 8 / 10 / cellsAcross, area * 6 / 10 / 7));
    if (label != nullptr) {
        cell = std::min(cell, 2);  // over words the id is a small number, for a developer
    }
    int x0 = (width - cellsAcross * cell) / 2, y0 = (area - 7 * cell) / 2;
    int frame = std::max(1, std::min(width, height) / 32);
    // Over its label, an id too wide for the card is left out: the label
    // says what the card is, and the card's corners stay its colour.
    if (label != nullptr && cellsAcross * cell > width * 8 / 10) {
        digits.clear();
        cellsAcross = 0;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool ink = x < frame || y < frame || x >= width - frame || y >= height - frame;
            int cx = (x - x0) / cell, cy = (y - y0) / cell;
            if (!ink && x >= x0 && y >= y0 && cx < cellsAcross && cy < 7 && cx % 6 < 5) {
                int d = digits[size_t(cx / 6)] - '0';
                ink = (l_digits[d][cy] >> (4 - cx % 6)) & 1;
            }
            uint8_t* p = &px[(size_t(y) * width + x) * 4];
            p[0] = ink ? 0 : uint8_t(color >> 16);
            p[1] = ink ? 0 : uint8_t(color >> 8);
            p[2] = ink ? 0 : uint8_t(color);
            p[3] = 255;
        }
    }
    if (label != nullptr) {
        drawCardText(px, width, height, area, label, wordsBottom(number));
    }
    return px;
}

bool isSpriteCard(int global_id)
{
    using namespace nsSpriteId;
    return global_id != IMAGE_ID_BLACK_MASK && global_id != IMAGE_ID_WHITE_MASK && global_id != IMAGE_ID_EF_LINE_B &&
           global_id != IMAGE_ID_SEL_RANK_NAME_S_2 && global_id != IMAGE_ID_FONT_BOARD_ID && !isRankFont(global_id) &&
           !isConsoleUvSheet(global_id) && !isNaviMapPicture(global_id) && !isTimeMark(global_id);
}

std::vector<uint8_t> spriteCard(int global_id, int width, int height)
{
    return spriteDds(spriteCardPixels(global_id, width, height), width, height);
}

std::vector<uint8_t> spriteDds(const std::vector<uint8_t>& px, int width, int height)
{
    // Sprite images are stored bottom row first: the batcher turns v = 0
    // (the top of a sprite) into the last texture row.
    std::vector<uint8_t> flipped(px.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(&px[size_t(y) * row], row, &flipped[size_t(height - 1 - y) * row]);
    }
    return writeDds(uint32_t(width), uint32_t(height), ddsCompressed("DXT1"),
                    {encodeDxt1(flipped, uint32_t(width), uint32_t(height))});
}

std::vector<uint8_t> spritePlaceholder(int width, int height)
{
    return checkerDds(uint32_t(std::max(width, height)), 0xFF808080u, 0xFF404040u);
}

std::vector<AnmFrame> registeredAnime(int anime_id, int language)
{
    std::vector<AnmFrame> frames;
    if (isConsoleAnime(anime_id)) {
        return consoleAnime(anime_id, language);
    }
    if (resultAnime(anime_id, language, &frames) || naviAnime(anime_id, language, &frames) ||
        menuAnime(anime_id, language, &frames) || coinAnime(anime_id, language, &frames) ||
        closeAnime(anime_id, language, &frames) || rankAnime(anime_id, language, &frames) ||
        tipsAnime(anime_id, language, &frames)) {
        return frames;
    }
    if (anime_id == nsSpriteId::ANIME_ID_SEL_ERROR) {
        // The seat notices: frames 0 to 99 show the message box that the
        // recovery display replaces, frames 100 to 199 the motion-stop
        // notice that the alert replaces; each bobs by a few pixels.
        frames.resize(200);
        for (int f = 0; f < 200; ++f) {
            int image = f < 100 ? nsSpriteId::IMAGE_ID_SEL_ERROR_MESSAGE : nsSpriteId::IMAGE_ID_CONS_MOTION_STOP;
            float bob = float((f % 40) < 20 ? f % 20 : 20 - f % 20) * 0.25f;
            frames[size_t(f)].records.push_back(placed(region(language, image), 384.0f, 560.0f + bob));
        }
    }
    return frames;
}

namespace {

// RGBA pixels of a registered image at its quad size, top row first.
bool imagePixels(int id, int language, int width, int height, std::vector<uint8_t>* px, std::string* error)
{
    using namespace nsSpriteId;
    if (naviSpritePixels(id, width, height, px)) {
        return true;
    } else if (isSpriteCard(id)) {
        *px = spriteCardPixels(id, width, height);
    } else if (id == IMAGE_ID_BLACK_MASK || id == IMAGE_ID_WHITE_MASK) {
        // The fader's masks are plain black and white, not cards.
        px->assign(size_t(width) * height * 4, id == IMAGE_ID_WHITE_MASK ? 255 : 0);
        for (size_t i = 3; i < px->size(); i += 4) {
            (*px)[i] = 255;
        }
    } else if (id == IMAGE_ID_EF_LINE_B) {
        *px = speedLinePixels(width);
    } else if (id == IMAGE_ID_SEL_RANK_NAME_S_2) {
        *px = menuFontPixels();
    } else if (id == IMAGE_ID_FONT_BOARD_ID) {
        *px = boardIdFontPixels();
    } else if (isTimeMark(id)) {
        *px = timeMarkPixels(id, width, height);
    } else if (isDialWindow(id)) {
        *px = dialWindowPixels(id, width, height);
    } else if (isRankFont(id)) {
        *px = rankFontPixels(id, width, height);
    } else if (isConsoleUvSheet(id)) {
        *px = consoleUvSheetPixels(id, language, width, height);
    } else if (isNaviMapPicture(id)) {
        if (width != course::kMapPictureW || height != course::kMapPictureH) {
            *error = "map picture " + std::to_string(id) + " is not " + std::to_string(course::kMapPictureW) + " x " +
                     std::to_string(course::kMapPictureH);
            return false;
        }
        return naviMapPicturePixels(id, px, error);
    }
    return true;
}

// Copies a picture into the sheet at (x, y) and repeats its edge pixels
// over the ring around it, as a texture of its own clamps to its edge.
void placeCell(std::vector<uint8_t>& sheet, int sheet_w, const std::vector<uint8_t>& px, int x, int y, int w, int h,
               int gutter)
{
    for (int dy = -gutter; dy < h + gutter; ++dy) {
        const int sy = std::clamp(dy, 0, h - 1);
        for (int dx = -gutter; dx < w + gutter; ++dx) {
            const int sx = std::clamp(dx, 0, w - 1);
            std::copy_n(&px[(size_t(sy) * w + sx) * 4], 4, &sheet[(size_t(y + dy) * sheet_w + (x + dx)) * 4]);
        }
    }
}

// The atlas sheets of one language: every cell's picture at its place.
bool writeAtlases(const std::string& dir, int language, std::string* error)
{
    const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
    std::vector<int> global(size_t(t.m_image_member), 0);
    for (int g = 2; g < nsSpriteData::IMAGE_GLOBAL_MAX; ++g) {
        global[size_t(t.m_trans_sprite[g])] = g;
    }
    std::map<int, std::vector<uint8_t>> sheets;
    for (int r = 2; r < t.m_image_member; ++r) {
        const clImageResourceManager::stFileData& row = t.m_image_list[r];
        if (row.m_atlas_id == 0) {
            continue;
        }
        const clImageResourceManager::stFileData& s = t.m_image_list[row.m_atlas_id];
        const int sw = int(s.m_use_size_x), sh = int(s.m_use_size_y);
        std::vector<uint8_t>& sheet = sheets[row.m_atlas_id];
        sheet.resize(size_t(sw) * sh * 4);
        const int w = int(row.m_use_size_x), h = int(row.m_use_size_y);
        std::vector<uint8_t> px;
        if (!imagePixels(global[size_t(r)], language, w, h, &px, error)) {
            return false;
        }
        placeCell(sheet, sw, px, int(row.m_atlas_uv.m_lt.x * float(sw)), int(row.m_atlas_uv.m_lt.y * float(sh)), w, h,
                  t.m_atlas_gutter[r]);
    }
    for (const auto& [id, px] : sheets) {
        const clImageResourceManager::stFileData& s = t.m_image_list[id];
        if (!writeFile(dir + "/" + s.m_file_name,
                       spriteDds(px, int(s.m_use_size_x), int(s.m_use_size_y)), error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool writeSpriteSet(const std::string& dir, std::string* error)
{
    for (int language = 0; language < 3; ++language) {
        const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
        std::set<int> named;
        // The placeholder is the one file that several rows name, besides
        // the atlas sheets that their cells name.
        std::set<std::string> seen, shared;
        for (int r = 2; r < t.m_image_member; ++r) {
            if (t.m_image_list[r].m_atlas_id == 0 && !seen.insert(t.m_image_list[r].m_file_name).second) {
                shared.insert(t.m_image_list[r].m_file_name);
            }
        }
        for (int id : l_registered_images) {
            const int r = region(language, id);
            const auto& row = t.m_image_list[r];
            // An image the language lacks, or has only as a padding row, has no card.
            if (r == 0 || shared.count(row.m_file_name)) {
                continue;
            }
            named.insert(r);
            if (row.m_atlas_id != 0) {
                continue;
            }
            const int w = int(row.m_use_size_x), h = int(row.m_use_size_y);
            const bool mask = id == nsSpriteId::IMAGE_ID_BLACK_MASK || id == nsSpriteId::IMAGE_ID_WHITE_MASK;
            const uint32_t ink = id == nsSpriteId::IMAGE_ID_BLACK_MASK ? 0xFF000000u : 0xFFFFFFFFu;
            std::vector<uint8_t> px;
            if (!mask && !imagePixels(id, language, w, h, &px, error)) {
                return false;
            }
            // The speed lines are square, whatever the quad.
            const int ph = id == nsSpriteId::IMAGE_ID_EF_LINE_B ? w : h;
            const std::vector<uint8_t> file = mask                 ? checkerDds(uint32_t(w), ink, ink)
                                              : isDialWindow(id) ? dialWindowDds(id, w, h)
                                                                 : spriteDds(px, w, ph);
            if (!writeFile(dir + "/" + row.m_file_name, file, error)) {
                return false;
            }
        }
        if (!writeAtlases(dir, language, error)) {
            return false;
        }
        std::set<int> sheets;
        for (int r = 2; r < t.m_image_member; ++r) {
            sheets.insert(t.m_image_list[r].m_atlas_id);
        }
        std::set<std::string> placeholders;
        for (int r = 2; r < t.m_image_member; ++r) {
            const auto& row = t.m_image_list[r];
            if (!named.count(r) && row.m_atlas_id == 0 && !sheets.count(r) &&
                placeholders.insert(row.m_file_name).second &&
                !writeFile(dir + "/" + row.m_file_name,
                           spritePlaceholder(int(row.m_use_size_x), int(row.m_use_size_y)), error)) {
                return false;
            }
        }
    }
    return writeSpriteAnimes(dir, error);
}

bool writeSpriteAnimes(const std::string& dir, std::string* error)
{
    for (int language = 0; language < 3; ++language) {
        const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
        for (int id : l_registered_animes) {
            if (!writeFile(dir + "/" + t.m_anime[t.m_trans_anime[id]], writeAnm(registeredAnime(id, language)),
                           error)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace demodata
