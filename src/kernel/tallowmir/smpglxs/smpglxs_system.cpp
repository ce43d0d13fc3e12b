/*
 * Holds the shared state, smpGlxSys, and the idle callback, and runs the connection's life cycle.
 * smpGlxInit resets the state, opens the display and records the screen, root window, connection
 * descriptor and delete-window atom that the other functions use. The init-window calls must come
 * before smpGlxCreateWindow to take effect. smpGlxMainExe is one frame: pending window work, then
 * events, then the idle callback. smpGlxEnd restores a changed video mode, frees cursors and
 * closes the display.
 */
#include <GL/glx.h>

#include <cstdio>
#include <cstring>

#include "kernel/tallowmir/smpglxh/smpglxsys.h"

SMPGLX_SYS smpGlxSys;
SMPGLX_IDLE_CB smpGlxIdleFunc = nullptr;

// A failed X request is reported and the program goes on; Xlib's default
// handler would end the process.
static int smpGlxXErrorHandler(Display* display, XErrorEvent* error)
{
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text, error->request_code,
                 error->minor_code, error->resourceid);
    // The return value of an X error handler is ignored.
    return 0;
}

void smpGlxInitSystem()
{
    // Everything starts at zero, including SizeHints, so the window position stays 0,0 unless one
    // is set; the defaults follow.
    std::memset(&smpGlxSys, 0, sizeof smpGlxSys);
    smpGlxSys.DisplayMode = SMPGLX_DEPTH;
    smpGlxSys.DisplayString = nullptr;
    smpGlxSys.ForceDirect = 0;
    smpGlxSys.TryDirect = 1;
    smpGlxSys.InitHeight = 300;
    smpGlxSys.InitWidth = 300;
    // -1 means no position was asked for.
    smpGlxSys.InitX = -1;
    smpGlxSys.InitY = -1;
}

int smpGlxInit()
{
    smpGlxInitSystem();
    smpGlxSys.Display = XOpenDisplay(nullptr);
    if (smpGlxSys.Display == nullptr) {
        const char* name = XDisplayName(nullptr);
        std::fprintf(stderr, "cannot open X display \"%s\".\n", name != nullptr ? name : "");
        return 0;
    }
    // Installed only after the display opened, so a failure to open still gives the plain message
    // above.
    XSetErrorHandler(smpGlxXErrorHandler);
    int errorBase;
    int eventBase;
    if (!glXQueryExtension(smpGlxSys.Display, &errorBase, &eventBase)) {
        // The program carries on without GLX; visual selection and context creation later fail on
        // their own.
        std::fprintf(stderr, "OpenGL GLX extension not supported.");
    }
    smpGlxSys.Screen = DefaultScreen(smpGlxSys.Display);
    smpGlxSys.Root = RootWindow(smpGlxSys.Display, smpGlxSys.Screen);
    // The event wait selects on this descriptor.
    smpGlxSys.ConnectionFD = ConnectionNumber(smpGlxSys.Display);
    // Registered on each new window, so the window manager asks the client rather than killing the
    // connection.
    smpGlxSys.WMDeleteWindow = XInternAtom(smpGlxSys.Display, "WM_DELETE_WINDOW", False);
    return 1;
}

void smpGlxInitDisplayMode(unsigned int mask)
{
    smpGlxSys.DisplayMode = mask;
}

void smpGlxInitWindowSize(int width, int height)
{
    smpGlxSys.InitWidth = width;
    smpGlxSys.InitHeight = height;
    // A non-positive size clears USSize, which leaves the choice of size to the window manager.
    if (width > 0 && height > 0) {
        smpGlxSys.SizeHints.width = width;
        smpGlxSys.SizeHints.height = height;
        smpGlxSys.SizeHints.flags |= USSize;
    } else {
        smpGlxSys.SizeHints.flags &= ~USSize;
    }
}

void smpGlxInitWindowPosition(int x, int y)
{
    smpGlxSys.InitX = x;
    smpGlxSys.InitY = y;
    if (x >= 0 && y >= 0) {
        smpGlxSys.SizeHints.x = x;
        smpGlxSys.SizeHints.y = y;
        smpGlxSys.SizeHints.flags |= USPosition;
    } else {
        smpGlxSys.SizeHints.flags &= ~USPosition;
    }
}

void smpGlxEnd()
{
    Display* dpy = smpGlxSys.Display;
    if (dpy == nullptr) {
        return;
    }
    // Rebuilds a full mode record from the saved mode line and dot clock, then switches back to it
    // and restores the old viewport.
    if (smpGlxSys.FullScreenEnable == 1) {
        XF86VidModeModeInfo mode;
        std::memset(&mode, 0, sizeof mode);
        mode.dotclock = static_cast<unsigned int>(smpGlxSys.OldDotClock);
        mode.hdisplay = smpGlxSys.OldModeLine.hdisplay;
        mode.hsyncstart = smpGlxSys.OldModeLine.hsyncstart;
        mode.hsyncend = smpGlxSys.OldModeLine.hsyncend;
        mode.htotal = smpGlxSys.OldModeLine.htotal;
        mode.hskew = smpGlxSys.OldModeLine.hskew;
        mode.vdisplay = smpGlxSys.OldModeLine.vdisplay;
        mode.vsyncstart = smpGlxSys.OldModeLine.vsyncstart;
        mode.vsyncend = smpGlxSys.OldModeLine.vsyncend;
        mode.vtotal = smpGlxSys.OldModeLine.vtotal;
        mode.flags = smpGlxSys.OldModeLine.flags;
        XF86VidModeSwitchToMode(dpy, smpGlxSys.Screen, &mode);
        XF86VidModeSetViewPort(dpy, smpGlxSys.Screen, smpGlxSys.OldX, smpGlxSys.OldY);
        // The mode line's private data comes from XF86VidModeGetModeLine and is freed once it has
        // been used.
        if (smpGlxSys.OldModeLine.privsize > 0 && smpGlxSys.OldModeLine.c_private != nullptr) {
            XFree(smpGlxSys.OldModeLine.c_private);
        }
    }
    smpGlxFreeCursor();
    // DestroyAll makes the server free every resource this client made when the connection closes.
    XSetCloseDownMode(dpy, DestroyAll);
    XCloseDisplay(dpy);
    smpGlxSys.Display = nullptr;
    smpGlxSys.CurrentWindow = nullptr;
    smpGlxSys.FullScreenEnable = 0;
}

void smpGlxSetIdleFunc(SMPGLX_IDLE_CB func)
{
    smpGlxIdleFunc = func;
}

// Runs the window work first, so that event-mask and configure changes reach the server and the
// display callback draws before input is handled.
void smpGlxMainExe()
{
    if (smpGlxSys.CurrentWindow != nullptr) {
        smpGlxProcessWindowWorkList(smpGlxSys.CurrentWindow);
    }
    if (XPending(smpGlxSys.Display) > 0) {
        smpGlxProcessEventsAndTimeouts();
    }
    if (smpGlxIdleFunc != nullptr) {
        smpGlxIdleFunc();
    }
}

// Like smpGlxMainExe but without the work list, so the display callback is not called.
void smpGlxIdleWait()
{
    if (XPending(smpGlxSys.Display) > 0) {
        smpGlxProcessEventsAndTimeouts();
    }
    if (smpGlxIdleFunc != nullptr) {
        smpGlxIdleFunc();
    }
}

void smpGlxMainLoop()
{
    // smpGlxMainInit maps the window and fails when no window exists; the loop after it never
    // returns.
    if (smpGlxMainInit() == 0) {
        return;
    }
    for (;;) {
        smpGlxMainExe();
    }
}

void smpGlxSetKeyRepeat(int repeatMode)
{
    XKeyboardControl values;
    values.auto_repeat_mode = repeatMode;
    // Auto-repeat is a server-wide keyboard setting, so the change affects every client on the
    // display, not just this window.
    XChangeKeyboardControl(smpGlxSys.Display, KBAutoRepeatMode, &values);
}
