/*
 * Returns the course and drive-log directories, each fixed by a compile-time macro.
 */
#include "datawriter/source_dirs.h"

namespace demodata {

const char* courseDir() { return KELMOR_COURSE_DIR; }
const char* driveLogDir() { return KELMOR_DRIVE_LOG_DIR; }

}  // namespace demodata
