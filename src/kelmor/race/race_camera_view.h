#pragma once

#include "carcore/mmath.h"

class clView;

// The view the race cameras write: the top of the graphics view stack, or,
// in a run without graphics (headless races, benchmarks), a view of our own
// that nothing draws with.
clView& raceCameraView();

// Gives the view a camera placed by the world matrix hw: the camera matrix
// is its inverse, the inverse camera matrix hw itself; the projection is
// marked for rebuilding.
void setRaceCameraWorld(clView& hview, const clMatrix& hw);

// The world matrix of a camera at heye looking straight at htarget, no roll.
clMatrix makeLookAtWorld(const clVector3& heye, const clVector3& htarget);

// The fixed cameras' view: the whole main screen, the race constants' field
// of view, the camera at heye looking at htarget; then applied.
void putLookAtView(const clVector3& heye, const clVector3& htarget, bool hset_center);
