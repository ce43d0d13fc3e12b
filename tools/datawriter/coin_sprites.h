#pragma once

#include <vector>

#include "datawriter/anm_writer.h"

// The coin display's animations: the credit line (three layouts), the
// insert-coin prompt, the press-start prompt, the free-play mark and the two
// link advertisements, with each place showing the image the game replaces.
namespace demodata {

// Where the prompts stand at their bottom place (the images are 512 x 32).
constexpr float PROMPT_X = 384.0f, PROMPT_Y = 616.0f, PROMPT_W = 512.0f, PROMPT_H = 24.0f;

// False for an animation that is not the coin display's.
bool coinAnime(int anime_id, int language, std::vector<AnmFrame>* frames);

}  // namespace demodata
