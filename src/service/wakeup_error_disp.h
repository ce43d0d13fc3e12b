#pragma once

#include "kernel/error_disp.h"

// The boot's error screen of one error, for the current frame: the error's
// card hanging from the top middle of the screen.
void DispWakeupError(emErrorId hid);
// Test seam: the error DispWakeupError drew last, ERROR_ID_NO after a clear.
emErrorId WakeupErrorShown();
void WakeupErrorShownClear();

// A line of the boot screens' warning style: big red debug text, with the
// debug print flushed before and after so the size applies to it alone.
void DispWakeupWarning(int hx, int hy, const char* htext);

// A boot stage's waiting screen: its title, the warning and a blinking WAIT
// (shown in 24 of every 32 frames of hflick).
void DispWakeupWait(const char* htitle, const char* hwarning, int hflick);
