#pragma once

#include "platform/am_type.h"

// The motherboard's DIP and push switches and its two LEDs, on general-purpose
// I/O pins of the chipset's LPC bridge.
int amDipswInit();
int amDipswExit();
// The switch byte: bit 0 test, bit 1 service, bits 2 and 3 DIP switches 1 and 2.
int amDipswGetData(Uint8* out);
// Bit 0 lights LED 0, bit 1 LED 1.
int amDipswSetLed(Uint32 bits);
