#pragma once

#include <string>

namespace demodata {

// The race's own pictures: the lock-on marker drawn over a targeted car.
bool writeRaceTextures(const std::string& dir, std::string* error);

// The four scenery models of each stage (road, background, sky, drop shadow)
// with their textures, at the paths and with the node names of the race's
// stage tables. The road is the stage's collision mesh split into its road
// parts; every other name is a node placed in an area that lists it.
bool writeStageModels(const std::string& dir, std::string* error);

}  // namespace demodata
