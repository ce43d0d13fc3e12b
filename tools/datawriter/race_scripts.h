#pragma once

#include <string>

namespace demodata {

// The race constants and the teamwork table with every key the race reads,
// set to values that play sensibly.
std::string raceConfNutText();
std::string teamworkTableNutText();

// Writes dir/data-kelmor/config/race_conf.nut and teamwork_table.nut, and
// the car-to-car scripts beside them.
bool writeRaceScripts(const std::string& dir, std::string* error);

}  // namespace demodata
