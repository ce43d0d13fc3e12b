#pragma once

#include <string>

// The entry menus' data under data-kelmor/menu/: the settings script and the
// select map (ground, a pad under each player car's place, a landmark for
// each stage), laid out from the select layout the menu tracks follow.
namespace demodata {

bool writeMenuData(const std::string& dir, std::string* error);

// The colour (0xRRGGBB) of stage landmark k of the select map.
uint32_t selectMapLandmarkRgb(int hstage);

}  // namespace demodata
