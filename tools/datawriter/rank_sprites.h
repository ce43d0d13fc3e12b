#pragma once

#include <cstdint>
#include <vector>

#include "datawriter/anm_writer.h"

// The ranking boards' and the name entry's sprites in the demo sprite set.
namespace demodata {

// False for an animation that is not theirs.
bool rankAnime(int anime_id, int language, std::vector<AnmFrame>* frames);

// What a board or entry card stands for ("7", "Q2A", "STAGE 1"), or null.
const char* rankCardLabel(int global_id);

// Whether the image is one of the three name fonts, and its sheet (RGBA, top
// row first): white glyphs of 0x20 to 0x5F in 16 columns of cells of the
// font's size from the top left, cell c - 32 holding character c.
bool isRankFont(int global_id);
std::vector<uint8_t> rankFontPixels(int global_id, int width, int height);

// Where the demo rows put a row's first name anchor, relative to the row.
constexpr float RANK_NAME_X = 240.0f;
constexpr float RANK_NAME_TOP_Y = 10.0f;
constexpr float RANK_NAME_LOW_Y = 20.0f;

}  // namespace demodata
