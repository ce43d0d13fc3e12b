/*
 * Drives the switches and LEDs through chipset GPIO registers, reached by port I/O from the two
 * bases the library read at start. Init saves the three registers it alters, setting the LED pins
 * in the first and the switch pins in the other two. Exit writes back only those pins from the
 * saved words and leaves other pins as they now are. Reading and LED calls refuse until init has
 * succeeded.
 */
#include "platform/amDipsw.h"

#include "platform/amLib.h"
#include "platform/amPort.h"

namespace {

constexpr Uint32 kLedPins = 0x00180000;  // pins 19 and 20
constexpr Uint32 kLed0 = 0x00080000;
constexpr Uint32 kLed1 = 0x00100000;
// Bits 2, 3, 4 and 7 to 11 are the same pins amDipswGetData packs into its byte.
constexpr Uint32 kSwitchPins = 0x00000F9C;

struct AM_DIPSW_STATE {
    bool bStarted;
    Uint32 SavedUse;      // GPIO base + 0x00
    Uint32 SavedUse2;     // GPIO base + 0x30
    Uint32 SavedInput2;   // second base + 0x34
};

AM_DIPSW_STATE l_dipsw;

Uint32 In(Uint16 port)
{
    Uint32 v = amPortIn32(port);
    amPortOut8(0x80, 0);
    return v;
}

void Out(Uint16 port, Uint32 value)
{
    amPortOut32(port, value);
    amPortOut8(0x80, 0);
}

Uint16 Gpio(int offset)
{
    return Uint16(amLibGetGpioBase() + offset);
}

Uint16 Second(int offset)
{
    return Uint16(amLibGetSecondBase() + offset);
}

}  // namespace

int amDipswInit()
{
    // Cleared first, so a refused init leaves bStarted false and every other call returning -1.
    l_dipsw = AM_DIPSW_STATE();
    if (!amLibIsStarted() || !amLibIsPortBaseKnown()) {
        return -1;
    }
    l_dipsw.SavedUse = In(Gpio(0x00));
    Out(Gpio(0x00), l_dipsw.SavedUse | kLedPins);
    l_dipsw.SavedUse2 = In(Gpio(0x30));
    Out(Gpio(0x30), l_dipsw.SavedUse2 | kSwitchPins);
    l_dipsw.SavedInput2 = In(Second(0x34));
    Out(Second(0x34), l_dipsw.SavedInput2 | kSwitchPins);
    l_dipsw.bStarted = true;
    return 0;
}

int amDipswExit()
{
    if (!l_dipsw.bStarted) {
        return -1;
    }
    Out(Gpio(0x00), (In(Gpio(0x00)) & ~kLedPins) | (l_dipsw.SavedUse & kLedPins));
    Out(Gpio(0x30), (In(Gpio(0x30)) & ~kSwitchPins) | (l_dipsw.SavedUse2 & kSwitchPins));
    Out(Second(0x34), (In(Second(0x34)) & ~kSwitchPins) | (l_dipsw.SavedInput2 & kSwitchPins));
    l_dipsw = AM_DIPSW_STATE();
    return 0;
}

int amDipswGetData(Uint8* out)
{
    if (!l_dipsw.bStarted) {
        return -1;
    }
    if (out == nullptr) {
        return -2;
    }
    // Pins 2, 3, 4 and 7 become bits 0 to 3, and pins 8 to 11 become bits 4 to 7; a level of
    // 0xFFFFFFFB, with pin 2 low, gives 0x01.
    Uint32 on = ~In(Gpio(0x38));  // levels are active low
    *out = Uint8(((on >> 2) & 1) | ((on >> 3) & 1) << 1 | ((on >> 4) & 1) << 2 |
                 ((on >> 7) & 1) << 3 | ((on >> 8) & 0xF) << 4);
    return 0;
}

int amDipswSetLed(Uint32 bits)
{
    if (!l_dipsw.bStarted) {
        return -1;
    }
    Uint32 v = In(Gpio(0x0C));
    // A set bit clears its pin and a clear bit sets it.
    v = (bits & 1) ? v & ~kLed0 : v | kLed0;
    v = (bits & 2) ? v & ~kLed1 : v | kLed1;
    Out(Gpio(0x0C), v);
    return 0;
}
