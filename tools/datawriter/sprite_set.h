#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datawriter/anm_writer.h"

// Our demo sprite set: a card for every registered image of every language
// (its words and global id in black on a colour of its own, at its quad
// size), one
// placeholder image that every padding row of the catalogue names, and the
// registered animations.
namespace demodata {

// The card colour of a global image id, 0xRRGGBB, away from black.
uint32_t spriteCardColor(int global_id);
// RGBA pixels of a card, and its DXT1 file.
// A card shows in large letters what it stands for (cardLabel) under its
// number in small; a card that only decorates is its colour alone.
std::vector<uint8_t> spriteCardPixels(int global_id, int width, int height);
std::vector<uint8_t> spriteCardPixels(int number, int width, int height, const char* label);
std::vector<uint8_t> spriteCard(int global_id, int width, int height);
// Whether a registered image is drawn as a card; the fader's masks, the speed
// lines, the fonts, the console's sheets and the map pictures are not.
bool isSpriteCard(int global_id);
// A DXT1 sprite file of RGBA pixels given top row first.
std::vector<uint8_t> spriteDds(const std::vector<uint8_t>& px, int width, int height);
std::vector<uint8_t> spritePlaceholder(int width, int height);
// The speed lines (image "ef_line_b"): white radial spokes on transparency,
// one every 360 / SPEED_LINE_SPOKES degrees from the right-hand horizontal,
// clear within 0.2 of the radius; top row first.
const int SPEED_LINE_SPOKES = 48;
std::vector<uint8_t> speedLinePixels(int size);

// The frames of a registered animation in one language (0 JP, 1 US, 2 CN):
// its records name that language's region ids.
std::vector<AnmFrame> registeredAnime(int anime_id, int language);

// Every file of the set under dir, for all three languages.
bool writeSpriteSet(const std::string& dir, std::string* error);
// Only the set's animations, for all three languages: screens that wait for
// an animation's end run their course without the cost of the pictures.
bool writeSpriteAnimes(const std::string& dir, std::string* error);

}  // namespace demodata
