#pragma once

#include "platform/am_type.h"

// The operator test menus' event word: the caller's six button bits, their
// new presses (<< 8) and auto-repeat pulses (<< 16), and the notices.
typedef Uint32 TCL_EVENT;

enum : Uint32 {
    TCL_EVENT_DOWN = 0x04,
    TCL_EVENT_UP = 0x08,
    TCL_EVENT_SELECT = 0x10,
    TCL_EVENT_DECIDE = 0x20,
    TCL_EVENT_COEXIT = 0x04000000,
    TCL_EVENT_EXIT = 0x08000000,
    TCL_EVENT_ENTER = 0x10000000,
    TCL_EVENT_PREVIOUS = 0x20000000,
    TCL_EVENT_NEXT = 0x40000000,
    TCL_EVENT_CURSOR = 0x80000000,
};

// The new-press and repeat bits of a button bit.
constexpr TCL_EVENT TclPress(TCL_EVENT button) { return button << 8; }
constexpr TCL_EVENT TclRepeat(TCL_EVENT button) { return button << 16; }

enum TCL_TEXT_ALIGN {
    TCL_TEXT_ALIGN_LEFT = 0,
    TCL_TEXT_ALIGN_CENTER = 1,
    TCL_TEXT_ALIGN_RIGHT = 2,
    TCL_TEXT_ALIGN_SCREEN_CENTER = 3,
    TCL_TEXT_ALIGN_MAX = 4,
};
