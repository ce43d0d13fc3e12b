#pragma once

#include <cstdint>
#include <vector>

#include "datawriter/anm_writer.h"

// The sprites of the screens between the menus and a race in the demo sprite
// set: the three layers of the five tips sets and the loading animation.
namespace demodata {

// False for an animation that is not theirs.
bool tipsAnime(int anime_id, int language, std::vector<AnmFrame>* frames);

// Where a tips page's picture is drawn (left, top), and each set's
// background colour.
constexpr float TIPS_PAGE_X = 384.0f;
constexpr float TIPS_PAGE_Y = 200.0f;
constexpr uint32_t TIPS_BG_RGB[5] = {0x204080, 0x206040, 0x603020, 0x504070, 0x306070};
// The loading screen's seat notice (left, top).
constexpr float LOADING_NOTICE_X = 384.0f;
constexpr float LOADING_NOTICE_Y = 280.0f;

}  // namespace demodata
