#pragma once

#include "kelmor/effect/fgl_eff_puff.h"

// A break's snow cloud: full size at first, growing, gone after 60 updates.
class clFglEffSnow : public clFglEffPuff {
public:
    clFglEffSnow(const NNS_VECTOR& hpos, const clVector3& hforce, int hview_mode)
        : clFglEffPuff(nsFglEffName::OBJ_NAME_SNOW, hpos, hforce, hview_mode)
    {
    }
};
