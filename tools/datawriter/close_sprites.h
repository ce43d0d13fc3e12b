#pragma once

#include <cstdint>
#include <vector>

#include "datawriter/anm_writer.h"

// The sprites of the screens that close a play in the demo sprite set: the
// continue prompt's message and background, the game-over picture, the
// ending's frame.
namespace demodata {

// False for an animation that is not theirs.
bool closeAnime(int anime_id, int language, std::vector<AnmFrame>* frames);

// Where the continue message and the game-over belt card are drawn (left, top).
constexpr float CLOSE_MESSAGE_X = 384.0f;
constexpr float CLOSE_MESSAGE_Y = 240.0f;
constexpr float CLOSE_BELT_X = 384.0f;
constexpr float CLOSE_BELT_Y = 480.0f;
// The continue background's colour.
constexpr uint32_t CLOSE_BG_RGB = 0x203060;
// The colour of the frame around the ending's race picture.
constexpr uint32_t CLOSE_ENDING_FRAME_RGB = 0xE0C060;

// The board-id font (256 x 256 RGBA, top row first): 16 x 4 cells of 16 x 32
// pixels, cell c - 32 holding character c (codes 32 to 95) in the menu
// font's 5 x 7 glyphs, dots three pixels wide and two high at the cell's top:
// the logo prints its two id rows 20 pixels apart, over the credit line's
// prompt, so a glyph keeps within the top 14 rows of its cell.
std::vector<uint8_t> boardIdFontPixels();

}  // namespace demodata
