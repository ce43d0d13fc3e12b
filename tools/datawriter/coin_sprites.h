#pragma once

#include <vector>

#include "datawriter/anm_writer.h"

// The coin display's animations: the credit line (three layouts), the
// insert-coin prompt, the press-start prompt, the free-play mark and the two
// link advertisements, with each place showing the image the game replaces.
namespace demodata {

// False for an animation that is not the coin display's.
bool coinAnime(int anime_id, int language, std::vector<AnmFrame>* frames);

}  // namespace demodata
