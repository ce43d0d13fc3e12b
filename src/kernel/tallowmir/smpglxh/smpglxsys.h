#pragma once

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/xf86vmode.h>

#include "kernel/tallowmir/smpglxh/smpglxwin.h"

// The window layer's system record.
struct SMPGLX_SYS {
    Atom WMDeleteWindow;
    ::Display* Display;
    unsigned int DisplayMode;
    char* DisplayString;
    GLboolean ForceDirect;
    GLboolean TryDirect;
    Window Root;
    XSizeHints SizeHints;
    int ConnectionFD;
    int InitHeight;
    int InitWidth;
    int InitX;
    int InitY;
    int Screen;
    Atom MotifHints;
    SMPGLX_WINDOW* CurrentWindow;
    XF86VidModeModeLine OldModeLine;
    int OldDotClock;
    int OldX;
    int OldY;
    int FullScreenEnable;
};

extern SMPGLX_SYS smpGlxSys;
