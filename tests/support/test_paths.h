#pragma once

// Where the tests find the source tree and the build folder. Every test file
// sees these through the compiler's -include, so no absolute path reaches a
// test object's command line and a fresh clone compiles from the cache.
namespace testsupport {
const char* sourceDir();
const char* binaryDir();
}  // namespace testsupport

// The benchmarks name the source tree on their command line already.
#ifndef KELMOR_SOURCE_DIR
#define KELMOR_SOURCE_DIR (::testsupport::sourceDir())
#endif
#define KELMOR_BINARY_DIR (::testsupport::binaryDir())
