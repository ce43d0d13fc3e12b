#pragma once

#include <string>

#include "datawriter/course.h"
#include "datawriter/course_grid.h"

// The stage's collision unit (ground grid and car walls) and its camera-wall
// unit as C++ source.
std::string emitCollisionUnit(const course::Course& c, const course::Built& b, const coursegrid::GroundGrid& g);
std::string emitCameraUnit(const course::Course& c, const course::Built& b, const coursegrid::GroundGrid& g);

// Top-down picture of the stage as PNG bytes: road by ground kind, wall
// edges, walls, camera walls, gates and the start grid over the cell grid.
bool writeCoursePicture(const course::Course& c, const course::Built& b, const coursegrid::GroundGrid& g,
                        const std::string& path, std::string* error);
