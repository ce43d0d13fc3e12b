#pragma once

// The programs of this build that tests start as children. Their absolute
// paths are compiled into one generated file (tests/CMakeLists.txt), so no
// test object's command line names the build folder and a fresh clone
// compiles its tests from the cache.
namespace testsupport {
const char* gamePath();        // kelmor
const char* backupToolPath();  // kelmor-backup
const char* linkbenchPath();   // one linked cabinet per process
const char* linkracePath();    // the same cabinet racing a versus race
const char* linkmenuPath();    // the same cabinet with a player in the menus
const char* linkbootPath();    // the same cabinet through the boot
const char* wavecapturePath(); // a tone through the audio kit onto a wave file
}  // namespace testsupport
