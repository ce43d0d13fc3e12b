/*
 * Holds the library's started flag, the two GPIO port bases read from the LPC bridge's PCI
 * configuration, and whether the baseboard library came up. Other modules query these before any
 * port access. It also provides the replaceable clock, the reflected CRC-32 and timestamps in
 * seconds and microseconds.
 */
#include "platform/amLib.h"

#include <cstdio>
#include <cstring>

#include "platform/amPort.h"
#include "platform/bcLib.h"

int amLibDebugLevel = 0;

namespace {

struct AM_LIB_STATE {
    bool bStarted;
    bool bPortBaseKnown;
    Uint16 GpioBase;
    Uint16 SecondBase;
    bool bBasebdAvailable;
};

AM_LIB_STATE l_state;
clClock* l_clock = nullptr;

const char* const kLpcConfigPath = "/proc/bus/pci/00/1f.0";

// Reads a little-endian dword at offset in the configuration bytes.
Uint32 ConfigWord(const Uint8* config, int offset)
{
    return Uint32(config[offset]) | Uint32(config[offset + 1]) << 8 |
           Uint32(config[offset + 2]) << 16 | Uint32(config[offset + 3]) << 24;
}

}  // namespace

void amLibSetClock(clClock& clock)
{
    l_clock = &clock;
}

clClock& amLibClock()
{
    return l_clock != nullptr ? *l_clock : clClock::system();
}

int amLibInit(const AM_LIB_SETTINGS* settings)
{
    std::memset(&l_state, 0, sizeof(l_state));
    // The flag is set before the privilege check, so after a refused iopl amLibIsStarted still
    // reports true while the port base stays unknown.
    l_state.bStarted = true;

    AM_LIB_SETTINGS use = {0, 1, 1};
    if (settings != nullptr) {
        use = *settings;
    }

    if (amPortSetIopl(3) != 0) {
        if (amLibDebugLevel > 0) {
            std::fprintf(stderr, "amLibInit: iopl ng.\n");
        }
        return -1;
    }

    if (use.bReadPortBase) {
        Uint8 config[256] = {};
        // Fewer than 0x5C bytes leaves the dword at 0x58 incomplete; the bases then stay unknown
        // and init still succeeds.
        if (amPortReadPciConfig(kLpcConfigPath, config, sizeof(config)) < 0x5C) {
            if (amLibDebugLevel > 0) {
                std::fprintf(stderr, "amLibInit: cannot open %s\n", kLpcConfigPath);
            }
        } else {
            // Bit 0 of each base register is masked off to leave the port address.
            l_state.GpioBase = Uint16(ConfigWord(config, 0x58) & ~1u);
            l_state.SecondBase = Uint16(ConfigWord(config, 0x40) & ~1u);
            l_state.bPortBaseKnown = true;
        }
    }

    if (use.bInitBasebd) {
        // Only a result of 1 counts as available, and that decides whether exit calls bcLibExit.
        if (bcLibInit() == 1) {
            l_state.bBasebdAvailable = true;
        } else if (amLibDebugLevel > 0) {
            std::fprintf(stderr, "amLibInit: bcLibInit ng.\n");
        }
    }
    return 0;
}

void amLibExit()
{
    if (l_state.bBasebdAvailable) {
        bcLibExit();
    }
    amPortSetIopl(0);
    std::memset(&l_state, 0, sizeof(l_state));
}

Bool amLibIsBasebdAvailable()
{
    return l_state.bStarted && l_state.bBasebdAvailable;
}

Bool amLibIsStarted()
{
    return l_state.bStarted;
}

Bool amLibIsPortBaseKnown()
{
    return l_state.bPortBaseKnown;
}

Uint16 amLibGetGpioBase()
{
    return l_state.GpioBase;
}

Uint16 amLibGetSecondBase()
{
    return l_state.SecondBase;
}

void amCrc32RCreateTable(Uint32* table)
{
    for (Uint32 i = 0; i < 256; ++i) {
        Uint32 r = i;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        }
        table[i] = r;
    }
}

Uint32 amCrc32RGet(const Uint32* table, int length, const void* data, Uint32 initial)
{
    const Uint8* p = static_cast<const Uint8*>(data);
    Uint32 r = initial;
    for (int i = 0; i < length; ++i) {
        // The caller supplies the starting value and any final inversion; this is the plain
        // reflected table-driven update.
        r = (r >> 8) ^ table[(r ^ p[i]) & 0xFF];
    }
    return r;
}

AM_LIB_TIME* amTimerGet(AM_LIB_TIME* time)
{
    if (time == nullptr) {
        return nullptr;
    }
    int64_t us = amLibClock().wallUs();
    time->Sec = Sint32(us / 1000000);
    time->Usec = Sint32(us % 1000000);
    return time;
}

Sint32 amTimerDiffUsec(const AM_LIB_TIME* earlier, const AM_LIB_TIME* later)
{
    if (earlier == nullptr || later == nullptr) {
        return -1;
    }
    // 32-bit arithmetic on purpose: callers measure short intervals only.
    Uint32 sec = Uint32(later->Sec) - Uint32(earlier->Sec);
    // Earlier {10, 900000} and later {11, 100000} give 1000000 + 100000 - 900000 = 200000; gaps
    // longer than about 2147 seconds no longer fit the signed result.
    Uint32 diff = sec * 1000000u + Uint32(later->Usec) - Uint32(earlier->Usec);
    return Sint32(diff);
}
