#pragma once

#include <cstdint>
#include <string>

#include "datawriter/model_writer.h"

// The car effects' models, billboards and textures under
// data-kelmor/effect/: every pool in a colour of its own, so pictures tell
// them apart.
namespace demodata {

// A camera-facing quad of one colour, half units from its centre; additive
// ones add their light to what lies behind.
Model effectBillboard(uint32_t rgb, bool additive, float half);

bool writeEffectModels(const std::string& dir, std::string* error);

// The colour (0xRRGGBB) of the billboard or model written under a file name
// relative to data-kelmor/effect/ (the orbs' as ../console/boost_bonus/...); 0 for a
// name the writer does not know.
uint32_t effectRgb(const std::string& name);

}  // namespace demodata
