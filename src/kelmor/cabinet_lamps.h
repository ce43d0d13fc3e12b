#pragma once

#include "kelmor/head_led.h"
#include "kelmor/race/race_led.h"
