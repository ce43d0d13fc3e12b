#pragma once

#include "kelmor/effect/fgl_eff_puff.h"

// A break's smoke puff: small at first, growing, gone after 60 updates.
class clFglEffSmoke : public clFglEffPuff {
public:
    clFglEffSmoke(const NNS_VECTOR& hpos, const clVector3& hforce, int hview_mode)
        : clFglEffPuff(nsFglEffName::OBJ_NAME_SMOKE, hpos, hforce, hview_mode)
    {
    }
};
