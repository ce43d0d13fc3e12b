#pragma once

#include <cstring>

#include "nn/nnstdshader.h"

namespace testsupport {

// Sets field hfield (0 to 40, in the order the shader name packs them) of a
// profile. Through a copy of its words, never an int pointer over the
// profile: most fields are NNE_BOOL, which an int access may not touch, and
// an optimised build reorders such accesses against the members' own.
inline void setProfileField(NNS_SHADER_PROFILE& hprofile, int hfield, Sint32 hvalue)
{
    Sint32 words[41];
    static_assert(sizeof words == sizeof hprofile, "profile words");
    std::memcpy(words, &hprofile, sizeof words);
    words[hfield] = hvalue;
    std::memcpy(&hprofile, words, sizeof words);
}

}  // namespace testsupport
