#pragma once

#include <string>

namespace demodata {

// The post-effect GLSL pairs under dir/data-global/shader/: gauss_x, gauss_y,
// gauss2 (three channel modes) and hdr.
bool writePostShaders(const std::string& dir, std::string* error);

}  // namespace demodata
