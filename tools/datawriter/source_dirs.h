#pragma once

// Where the writer reads the source tree's course descriptions and recorded
// drive logs. The checkout's absolute path is compiled into source_dirs.cpp
// alone, so no other object's command line names it and a fresh clone
// compiles the writer from the cache.
namespace demodata {
const char* courseDir();
const char* driveLogDir();
}  // namespace demodata
