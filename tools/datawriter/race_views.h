#pragma once

#include <string>

namespace demodata {

// The text of one car's camera script: chase camera behind and above the
// car, bonnet camera at the driver's seat; hcar 0 to 5 vary a little.
std::string cameraConfNutText(int hcar);

// Writes the six camera scripts, each stage's before-race and after-goal
// camera tables (from its course description) and the environment-zone
// scripts (setup, one per stage, dummy, functions) under dir/data-kelmor/.
bool writeRaceViewData(const std::string& dir, std::string* error);

}  // namespace demodata
