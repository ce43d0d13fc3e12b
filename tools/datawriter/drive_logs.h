#pragma once

#include <string>

namespace demodata {

// The four attract replays and the four shipped ghosts. They are recorded on
// purpose with tools/drivelog (courses/drive_logs/) and copied into the tree:
// a replay holds inputs only, so it is recorded again when a stage or the
// physics changes.
bool writeDriveLogs(const std::string& dir, std::string* error);

}  // namespace demodata
