#pragma once

#include <string>
#include <vector>

// The race's drawing areas (the race's own stage tables): rectangles of the
// ground plane, each with the road model parts shown while the camera is
// inside it. The first rectangle
// in table order that holds a point (bounds inclusive) is the one in force.
namespace course {

struct RoadArea {
    const char* name;
    float x0, z0, x1, z1;
    std::vector<std::string> road;
};

// The road rectangles of a stage, 0 to 3; empty for any other stage.
const std::vector<RoadArea>& roadAreas(int stage);

// Index of the rectangle in force at (x, z), -1 outside them all.
int roadAreaAt(int stage, float x, float z);

}  // namespace course
