#pragma once

#include <string>

namespace demodata {

// The upper limits of the bookkeeping's play-time bands: ten rising values
// from 30 to 300 seconds.
std::string resultTimeNutText();
// "data-kelmor/console/nut/result_time.nut" under dir.
bool writeResultTimeNut(const std::string& dir, std::string* error);

}  // namespace demodata
