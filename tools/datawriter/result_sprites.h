#pragma once

#include <cstdint>
#include <vector>

#include "datawriter/anm_writer.h"

// The result screens' demo animations and the words their cards show.
namespace demodata {

// The frames of a result screen's animation in one language (0 JP, 1 US,
// 2 CN); false for an animation that is not one of theirs.
bool resultAnime(int anime_id, int language, std::vector<AnmFrame>* frames);

// What a result card stands for ("7", "SSS", "3RD", "GOLD"), or null.
const char* resultCardLabel(int global_id);

// Writes text in black capitals into the band of RGBA card pixels from row
// top down.
void drawCardText(std::vector<uint8_t>& px, int width, int height, int top, const char* text, int bottom = -1);

// The separators of a time's digits (the colon after the minutes, the point
// after the seconds): pictures of TIME_MARK_W x TIME_MARK_H that the panels
// and the ranking rows draw in the gaps their digit slots leave, scaled to
// the digits' height.
constexpr int TIME_MARK_W = 16, TIME_MARK_H = 64;
bool isTimeMark(int global_id);
std::vector<uint8_t> timeMarkPixels(int global_id, int width, int height);

// Where the demo panels draw a slot image in the frames that show it (the
// position of its record), for tests that look for it on screen.
bool resultSlotPosition(int anime_id, int global_id, float* x, float* y);

}  // namespace demodata
