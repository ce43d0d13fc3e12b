#pragma once

#include <string>

namespace demodata {

// The race's own pictures: the lock-on marker drawn over a targeted car.
bool writeRaceTextures(const std::string& dir, std::string* error);

}  // namespace demodata
