#pragma once

#include <string>

namespace demodata {

// The application configuration script with every key the program reads, set
// to the values the program falls back on without it.
std::string kernelNutText();

// Writes dir/data-kelmor/config/kernel.nut.
bool writeKernelNut(const std::string& dir, std::string* error);

}  // namespace demodata
