#pragma once

// Declarations the race needs until the debris and smoke effects are hooked
// in: each counts its steps and draws nothing. The glare and the blur are
// the real ones.

#include "kelmor/effect/blur.h"
#include "kelmor/effect/hdr.h"

class clCarBrokenPieceManager {
public:
    static void update() { ++sm_update_count; }
    static inline int sm_update_count = 0;
};

class clCarSmokeManager {
public:
    static void update() { ++sm_update_count; }
    static inline int sm_update_count = 0;
};
