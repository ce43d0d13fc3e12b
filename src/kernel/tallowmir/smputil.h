#pragma once

#include <sys/time.h>

#include "base/clock.h"
#include "kernel/tallowmir/smptypes.h"

// Development keyboard pad: keys of the window's keyboard as the button words
// of two game pads. The cabinet's own controls never come through here.
struct SMPPAD_STATUS {
    Uint32 On;
    Uint32 Off;
    Uint32 Press;
    Uint32 Release;
    Sint16 X1;
    Sint16 Y1;
    Sint16 X2;
    Sint16 Y2;
};

enum {
    SMPPAD_Z = 0x001,
    SMPPAD_X = 0x002,
    SMPPAD_A = 0x004,
    SMPPAD_S = 0x008,
    SMPPAD_UP = 0x010,
    SMPPAD_DOWN = 0x020,
    SMPPAD_LEFT = 0x040,
    SMPPAD_RIGHT = 0x080,
    SMPPAD_SPACE = 0x100,
    SMPPAD_F1 = 0x200,
    SMPPAD_F2 = 0x400,
    SMPPAD_PAGE_UP = 0x800,
    SMPPAD_PAGE_DOWN = 0x1000,
};

void smpPadInit();
void keyboard(unsigned char key, int x, int y);
void keyboardup(unsigned char key, int x, int y);
void special(int key, int x, int y);
void specialup(int key, int x, int y);
void smpPadCheck();
SMPPAD_STATUS* smpPadGet(Uint32 port);
// One poll of the simulated I/O board (any thread; the board is polled on
// the service thread): the buttons held at the last check, and those pressed
// at a check that the game may not have read yet, a tap between two frames
// included.
Uint32 smpPadPoll(Uint32 port);

// Microsecond timer from its first reading; wraps after about 71.6 minutes.
void smpTmrInit();
Uint32 smpTmrGet();
Uint32 smpTmrDiff(Uint32 time1, Uint32 time0);
// The clock the timer reads (the machine's by default); for tests.
void smpTmrSetClock(clClock* clock);

void* smpMemAlloc(Uint32 size);
void smpMemFree(void* ptr);
void smpMemCopy(void* dst, const void* src, Uint32 size);
void smpMemSet(void* dst, Uint8 src, Uint32 size);

// What the Escape key runs (on the thread that reads the window's events):
// the application's exit hook, then its end. None by default, so Escape does
// nothing on a cabinet.
void smpPadSetQuitFunc(void (*func)());
// Development runs and the test build: true once after each press of the
// autodrive key (P).
bool smpPadTakeAutoDriveRequest();
