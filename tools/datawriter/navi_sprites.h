#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datawriter/anm_writer.h"

// The demo animations of the race console's map, navigation, banners,
// team-play gauges, team-work panel and versus plates.
namespace demodata {

// The frames in one language (0 JP, 1 US, 2 CN); false for an animation
// that is not one of these. Every frame draws the animation's body and its
// placeholder slots side by side on it.
bool naviAnime(int anime_id, int language, std::vector<AnmFrame>* frames);

struct NaviLayout {
    int frames;
    float x, y, w, h;  // the body, in the animation's coordinates
};
// False for an animation that is not one of these.
bool naviLayout(int anime_id, NaviLayout* layout);
// Top left of slot image s in the animation's coordinates.
bool naviSlotPlace(int anime_id, int slot_image, float* x, float* y);

// Where the map animation draws the stage picture, and at what scale.
const float NAVI_MAP_X = -32.0f;
const float NAVI_MAP_Y = 66.0f;
const float NAVI_MAP_SCALE = 1.25f;

}  // namespace demodata

namespace demodata {

// The navigation's own files: the 14 marker textures (coloured arrows and
// name plates) in "console/navi" and "console/CN_navi", and the
// breakable-object icon "destroy.lno" with a node motion that lifts it over
// frames 0 to 60, in "console/fragile" and "console/CN_fragile". The
// sprite set draws the stages' map pictures (naviMapPicturePixels).
bool writeNaviData(const std::string& dir, std::string* error);
// The stages' map pictures (global images 1882, 90, 1756, 1174): RGBA of
// course::kMapPictureW x kMapPictureH, top row first, drawn from the course.
bool isNaviMapPicture(int global_id);
bool naviMapPicturePixels(int global_id, std::vector<uint8_t>* px, std::string* error);
// The colour of arrow texture i (10 to 13) as 0xAARRGGBB.
uint32_t naviArrowColor(int index);
// The navigation's sprite images of the screen's bottom edge, where a
// rival's arrow and its name plate stand on one point: RGBA of width x
// height, top row first, the plate's card in the upper half and the arrow's
// in the lower, the rest clear. False for any other image.
bool naviSpritePixels(int global_id, int width, int height, std::vector<uint8_t>* px);

}  // namespace demodata
