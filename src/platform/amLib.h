#pragma once

#include "base/clock.h"
#include "platform/am_type.h"

// The base of the arcade platform library: its start and stop, the CRC-32 of
// the backup records and the time-of-day helpers.

struct AM_LIB_SETTINGS {
    Uint32 Rsv00;
    Uint32 bReadPortBase;      // read the GPIO bases from the LPC bridge (default on)
    Uint32 bInitBasebd;        // start the baseboard library (default on)
};

struct AM_LIB_TIME {
    Sint32 Sec;
    Sint32 Usec;
};

int amLibInit(const AM_LIB_SETTINGS* settings);
void amLibExit();
Bool amLibIsBasebdAvailable();

// State the other modules of the library check before touching hardware.
Bool amLibIsStarted();
Bool amLibIsPortBaseKnown();
Uint16 amLibGetGpioBase();
Uint16 amLibGetSecondBase();

void amCrc32RCreateTable(Uint32* table);
Uint32 amCrc32RGet(const Uint32* table, int length, const void* data, Uint32 initial);

AM_LIB_TIME* amTimerGet(AM_LIB_TIME* time);
Sint32 amTimerDiffUsec(const AM_LIB_TIME* earlier, const AM_LIB_TIME* later);

// The clock every wait of the library measures (the machine's by default).
void amLibSetClock(clClock& clock);
clClock& amLibClock();

extern int amLibDebugLevel;
