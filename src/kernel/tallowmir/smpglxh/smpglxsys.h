#pragma once

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/xf86vmode.h>

#include "kernel/tallowmir/smpglxh/smpglxwin.h"

// Display-mode bits.
enum {
    SMPGLX_INDEX = 0x001,
    SMPGLX_DOUBLE = 0x002,
    SMPGLX_ACCUM = 0x004,
    SMPGLX_ALPHA = 0x008,
    SMPGLX_DEPTH = 0x010,
    SMPGLX_STENCIL = 0x020,
    SMPGLX_MULTISAMPLE = 0x080,
    SMPGLX_STEREO = 0x100,
    SMPGLX_LUMINANCE = 0x200,
};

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

// Set-up and shut-down. smpGlxInit returns 0 when the display cannot be
// opened (nothing else of the layer may then be called).
int smpGlxInit();
void smpGlxInitSystem();
void smpGlxInitDisplayMode(unsigned int mask);
void smpGlxInitWindowSize(int width, int height);
void smpGlxInitWindowPosition(int x, int y);
SMPGLX_WINDOW* smpGlxAllocateWindow();
int smpGlxCreateWindow(SMPGLX_WINDOW* window, const char* title);
void smpGlxFullScreen(int disp_w, int disp_h, int vsync);
int smpGlxMainInit();
void smpGlxDisposeWindow(SMPGLX_WINDOW** window);
void smpGlxEnd();

// Per frame and loops.
void smpGlxSwapBuffers();
void smpGlxMainExe();
void smpGlxIdleWait();
void smpGlxMainLoop();
void smpGlxProcessWindowWorkList(SMPGLX_WINDOW* window);
void smpGlxProcessEventsAndTimeouts();

// Callbacks and state.
void smpGlxSetIdleFunc(SMPGLX_IDLE_CB func);
void smpGlxSetDisplayFunc(SMPGLX_DISPLAY_CB func);
void smpGlxSetReshapeFunc(SMPGLX_RESHAPE_CB func);
void smpGlxSetWindow(SMPGLX_WINDOW* window);
SMPGLX_WINDOW* smpGlxGetWindow(Window win);
void smpGlxSetCursor(int cursor);
void smpGlxFreeCursor();
void smpGlxSetupColormap(XVisualInfo* vi, Colormap* cmap);
void smpGlxSetKeyRepeat(int repeatMode);
int smpGlxGet(GLenum param);

// Module-internal pieces shared between the units.
XVisualInfo* smpGlxDetermineWindowVisual(int* treatAsSingle, int* visAlloced, void** fbc);
XVisualInfo* smpGlxGetVisualInfo(unsigned int mode);
int smpGlxIsSupportedByGLX(const char* extension);
// Refresh rate of a mode line as the full-screen switch computes it.
float smpGlxModeRate(unsigned int dotclock, int htotal, int vtotal);
// Index of the first mode of the asked size within 1 Hz of vsync, or -1.
int smpGlxFindMode(XF86VidModeModeInfo** modes, int count, int disp_w, int disp_h, int vsync);
int smpGlxSpecialKey(KeySym sym);
void smpGlxDefaultReshape(int width, int height);
extern SMPGLX_IDLE_CB smpGlxIdleFunc;
extern Cursor smpGlxBlankCursor;
