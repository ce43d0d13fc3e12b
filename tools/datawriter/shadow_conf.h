#pragma once

#include <string>

namespace demodata {

// The shadow light placement and colours of each stage and shadow kind, as
// data-kelmor/config/shadow_map_conf.nut.
std::string shadowMapConfNutText();
bool writeShadowMapConf(const std::string& dir, std::string* error);

}  // namespace demodata
