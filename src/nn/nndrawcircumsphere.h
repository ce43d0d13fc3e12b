#pragma once

#include "nn/nntypes.h"

// Bounding-volume debug drawing: the circle points of a bounding sphere.

// 60 line segments of three unit circles (x-y, y-z and x-z planes).
extern NNS_VECTOR nngCircumPoint[120];

void nnInitCircumsphere();
