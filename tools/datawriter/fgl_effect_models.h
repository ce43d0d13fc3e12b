#pragma once

#include <cstdint>
#include <string>

// The break effects' models under data-kelmor/effect/: four animated
// models (explosion, smoke, snow, ice), whose motions grow and turn them,
// and six billboards (flames, three smokes, a fireball and a flash).
namespace demodata {

bool writeFglEffectModels(const std::string& dir, std::string* error);

// The colour (0xRRGGBB) of the model or billboard written under a file name
// relative to data-kelmor/effect/; 0 for a name the writer does not know.
uint32_t fglEffectRgb(const std::string& name);

}  // namespace demodata
