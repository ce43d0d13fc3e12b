#pragma once

#include <string>
#include <vector>

// The breakable objects of the demo tree: the common scripts, one kind file
// per kind, standing and broken models and textures, and each stage's
// layout files from the placements of its course description.
namespace demodata {

// The shape and behaviour of one demo kind, as its kind file says it.
struct FragileKind {
    const char* name;  // "g_01": letter and number, as the kind-file tables name it
    bool sphere;
    float w, h, d;  // size: width (X), height (Y), depth (Z)
    int parts;      // pieces of the broken model; 0 for a kind that does not split
    bool tip;       // slow cars pass (low-speed action tip)
    int effect;     // effect bits at the object
    int track;      // effect bits on the pieces
    int sound;
    int textures;   // texture variations
    int shadows;    // shadow variations
    unsigned colour;  // 0xRRGGBB
    float mass;
};

const std::vector<FragileKind>& fragileKinds();

// The kind's identifier value (letter base plus number).
int fragileKindId(const std::string& hname);

bool writeFragileData(const std::string& dir, std::string* error);

}  // namespace demodata
