/*
 * Returns the source and build folders the build passes in as macros.
 */
#include "support/test_paths.h"

namespace testsupport {

const char* sourceDir() { return KELMOR_TEST_SOURCE_DIR; }
const char* binaryDir() { return KELMOR_TEST_BINARY_DIR; }

}  // namespace testsupport
