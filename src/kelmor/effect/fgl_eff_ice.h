#pragma once

#include "kelmor/effect/fgl_eff_puff.h"

// A break's burst of ice: full size, never growing, gone after 20 updates;
// it follows the blow's slope as it is, downwards too.
class clFglEffIce : public clFglEffPuff {
public:
    clFglEffIce(const NNS_VECTOR& hpos, const clVector3& hforce, int hview_mode)
        : clFglEffPuff(nsFglEffName::OBJ_NAME_ICE, hpos, hforce, hview_mode)
    {
    }
};
