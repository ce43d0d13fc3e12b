#pragma once

#include "nn/nntypes.h"

// Debug colours: one colour from several seeds, the same in every run.
void nnSetDivColorRandomA(Sint32 nSeed, const Uint32* seeds);
