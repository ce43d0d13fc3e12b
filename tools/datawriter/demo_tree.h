#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writers of the demo data tree: small valid files of every format the
// program reads, under the names the program opens.
namespace demodata {

// Writes bytes to dir/relative, making folders on the way. False and a message
// in *error when it cannot.
bool writeFile(const std::string& path, const std::string& bytes, std::string* error);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
bool makeDirs(const std::string& path, std::string* error);

// The whole tree (data-kelmor/, data-global/) under dir.
bool writeDemoTree(const std::string& dir, std::string* error);

}  // namespace demodata
