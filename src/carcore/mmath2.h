#pragma once

#include "carcore/mmath.h"

// Body axes and height from the four wheel contacts. hret[0] gets the
// sideways axis, hret[2] the forward axis; hret[1] is left alone (callers
// rebuild the posture with normalizeYZ). hfp weighs the left wheels.
void CalcPosture(const stVector3* hfl, const stVector3* hfr, const stVector3* hrl, const stVector3* hrr,
                 stVector3* hret, float* hret_y, float hfp);
