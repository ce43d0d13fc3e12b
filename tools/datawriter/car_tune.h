#pragma once

#include <string>

namespace demodata {

// The car tuning scripts: car.nut, car-boost.nut, steer_ffb.nut,
// player_car_base.nut and the four stages' ground bump scripts.
bool writeCarTuneScripts(const std::string& dir, std::string* error);

}  // namespace demodata
