#pragma once

#include <string>
#include <vector>

#include "datawriter/course.h"
#include "datawriter/model_writer.h"

// The course models of the drive data: each stage's mileage gates as a model
// of four-vertex strips, one node "mileage_NNN" per gate under a root node
// whose name holds "plane" (so it is never a gate).
namespace demodata {

Model mileageModel(const std::vector<course::MileageGate>& gates);

// The four stages' mileage models and node names, from courses/, under the
// names the race loads.
bool writeDriveModels(const std::string& dir, std::string* error);

}  // namespace demodata
