#pragma once

#include "kelmor/device/head_led.h"
#include "kelmor/race/race_led.h"
