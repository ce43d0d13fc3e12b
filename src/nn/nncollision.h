#pragma once

#include "nn/nntypes.h"

// Overlap tests of simple volumes: yes or no, no contact point.

// The box p + t0 v[0] + t1 v[1] + t2 v[2], each t in [0, 1]; the edges are
// taken to be mutually perpendicular.
struct NNS_BOX {
    NNS_VECTOR p;
    NNS_VECTOR v[3];
};

struct NNS_CAPSULE {
    NNS_VECTOR c1, c2;
    Float r;
};

struct NNS_SPHERE {
    NNS_VECTOR c;
    Float r;
};

NNE_BOOL nnCheckCollisionBB(const NNS_BOX* box1, const NNS_BOX* box2);
NNE_BOOL nnCheckCollisionBC(const NNS_BOX* box, const NNS_CAPSULE* capsule);
NNE_BOOL nnCheckCollisionSC(const NNS_SPHERE* sphere, const NNS_CAPSULE* capsule);
