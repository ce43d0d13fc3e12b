#pragma once

#include <string>
#include <vector>

#include "datawriter/course.h"
#include "datawriter/course_routes.h"
#include "datawriter/model_writer.h"

// The course models of the drive data: each stage's mileage gates as a model
// of four-vertex strips, one node "mileage_NNN" per gate under a root node
// whose name holds "plane" (so it is never a gate).
namespace demodata {

Model mileageModel(const std::vector<course::MileageGate>& gates);

// The route planes as upright quads (positions and normals, one mesh and
// node each, in plane order) under a root node, then each route's origin
// "ROOT_X_point" with its pass points "null_X_NNNN_" as children.
Model routeModel(const course::RouteData& routes);

// The four stages' mileage and route models with their node names, the
// next-plane order scripts and the pass-point speed tables, from courses/,
// under the names the race loads.
bool writeDriveModels(const std::string& dir, std::string* error);

}  // namespace demodata
