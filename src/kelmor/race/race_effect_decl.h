#pragma once

// The race's post passes and effect pools, gathered for the race and the
// ending replay.
#include "kelmor/effect/blur.h"
#include "kelmor/effect/car_broken_piece_manager.h"
#include "kelmor/effect/car_smoke_manager.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/effect/hdr.h"
#include "kernel/fbo_id.h"
