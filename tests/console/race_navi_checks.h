#pragma once

#include <string>

class clRace;

namespace racenavi {

// At a frame of a whole single race under the 1280 x 768 window: three
// breakable icons are laid ahead of the own car, the race feeds its console
// once more, and the navigation is drawn on black as the race draws it (the
// 3-D markers under the race camera, then the HUD). Checked: the mini-map's
// own and rival markers stand within 3 pixels of their cars' projections
// with the drawn road passing under them; in the scene pass every marked
// rival ahead and in view shows its blue arrow under its plate over the car
// and every icon in view is drawn; every rival behind has its card at the
// bottom edge; and the whole picture matches the stored reference "hname".
// The number of rivals marked.
int expectNavigation(clRace& hrace, const std::string& hname);

}  // namespace racenavi
