#pragma once

#include <string>

namespace demodata {

// The collision reactions with every mode and crash key, and the car
// operation script with the search radars' function and the fan keys.
std::string carCollitionReactionNutText();
std::string carOperationNutText();

// Writes dir/data-kelmor/config/car_collition_reaction.nut and car_operation.nut.
bool writeCarHitScripts(const std::string& dir, std::string* error);

}  // namespace demodata
