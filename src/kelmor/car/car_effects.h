#pragma once

#include <vector>

#include "carcore/mmath.h"
#include "kelmor/effect/boost_bonus_manager.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/effect/fgl_eff_model.h"
#include "kelmor/fragile/fragile_manager.h"
#include "base/singleton.h"

// What the car actors and the race console use of the effects and of the
// breakable objects.
