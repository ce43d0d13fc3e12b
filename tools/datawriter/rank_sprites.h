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

// The name dial's window mask and its gradient (RGBA, top row first): the
// mask a rim round a clear window, the gradient an alpha that fades the
// window's two ends.
bool isDialWindow(int global_id);
std::vector<uint8_t> dialWindowPixels(int global_id, int width, int height);
// Their file: a DDS with the alpha whole.
std::vector<uint8_t> dialWindowDds(int global_id, int width, int height);
// The window in the dial's 512 x 128 quad: from this far in from the left
// and right (the end cells wait under the rim), and from the top and bottom;
// the ends fade over this width.
constexpr int DIAL_WINDOW_LEFT = 64;
constexpr int DIAL_WINDOW_TOP = 16;
constexpr int DIAL_WINDOW_FADE = 64;

// Where the demo rows put a row's first name anchor, relative to the row.
constexpr float RANK_NAME_X = 240.0f;
constexpr float RANK_NAME_TOP_Y = 10.0f;
constexpr float RANK_NAME_LOW_Y = -18.0f;
// Where the first three rows put the time's colon and point (in the gaps
// the time's digits leave after the minutes and after the seconds), the
// team-work value's percent sign and the motion-stop mark, relative to the
// row.
constexpr float RANK_COLON_X = 768.0f;
constexpr float RANK_POINT_X = 920.0f;
constexpr float TEAM_PERCENT_X = 1120.0f;
constexpr float MOTION_X = 1152.0f;
// The digit cards' width, and so their pitch: side by side, none under
// another's rim.
constexpr float RANK_DIGIT_W = 64.0f;
// The size of a lower place's cards (not its name's letters).
constexpr float RANK_LOW_SCALE = 0.875f;

}  // namespace demodata
