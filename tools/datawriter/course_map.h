#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datawriter/course.h"

// The mini-map's picture of a course: its centre line through the map's
// projection onto the stage's 256 x 512 picture.
namespace course {

const int kMapPictureW = 256;
const int kMapPictureH = 512;

// Empty when every station of the centre line falls on the picture, else
// one line naming the first that does not.
std::string checkMapPicture(const Course& c, const Built& b);

// RGBA pixels, top row first: a dark ground with the road drawn along the
// projected centre line and the start line marked.
std::vector<uint8_t> mapPicturePixels(const Course& c, const Built& b);

}  // namespace course
