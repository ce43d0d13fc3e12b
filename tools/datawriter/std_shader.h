#pragma once

#include <string>

namespace demodata {

// Our standard shader pair (GLSL 1.10, no version line: the profile's define
// header stands in front of each text).
std::string standardVertexShader();
std::string standardFragmentShader();

// dir/data-global/nnstdshader/nnstdshader.vert and .frag
bool writeStandardShader(const std::string& dir, std::string* error);

}  // namespace demodata
