#pragma once

#include <string>

namespace demodata {

// The computer trucks' tuning tables, one line per parameter and one field
// per stage and car slot: table 0 single play, 1 two members sharing a car,
// 2 versus play.
std::string ecarParameterCsvText(int htable);
// The battle tables: table 0 single play, 2 versus play.
std::string carBattleCsvText(int htable);
std::string ecarRubberNutText();

// Writes the ecar_parameter_*.csv, car_battle_*.csv and ecar_rubber.nut
// files under dir/data-kelmor/config.
bool writeEnemyCarTables(const std::string& dir, std::string* error);

}  // namespace demodata
