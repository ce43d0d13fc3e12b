/*
 * Declares the window record of the GLX window layer, the callback types it stores and the bits of
 * deferred work a window can carry. A window keeps its X window, GLX context, visual, colormap,
 * size, event mask, pending work and desired position and size, plus one slot for each input
 * callback. Work is queued with smpGlxPutOnWorkList, and event-mask bits of the current window are
 * changed with smpGlxChangeWindowEventMask.
 */
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

typedef void (*SMPGLX_DISPLAY_CB)();
typedef void (*SMPGLX_RESHAPE_CB)(int width, int height);
// Keyboard callbacks get the key as an unsigned char; special callbacks get an int key code. Both
// also get the pointer position.
typedef void (*SMPGLX_KEYBOARD_CB)(unsigned char key, int x, int y);
typedef void (*SMPGLX_MOUSE_CB)(int button, int state, int x, int y);
typedef void (*SMPGLX_MOTION_CB)(int x, int y);
typedef void (*SMPGLX_PASSIVE_CB)(int x, int y);
typedef void (*SMPGLX_ENTRY_CB)(int state);
typedef void (*SMPGLX_IDLE_CB)();
typedef void (*SMPGLX_SPECIAL_CB)(int key, int x, int y);

// Deferred work of a window.
enum {
    // Each value is a separate bit, so several kinds of pending work can be OR-ed into one mask.
    SMPGLX_WORK_MAP = 0x001,
    SMPGLX_WORK_EVENT_MASK = 0x002,
    SMPGLX_WORK_CONFIGURE = 0x008,
    SMPGLX_WORK_FINISH = 0x040,
    SMPGLX_WORK_IN_PROGRESS = 0x100,
    SMPGLX_WORK_FULL_SCREEN = 0x200,
};

// The one window of the layer.
struct SMPGLX_WINDOW {
    Window Win;
    GLXContext Ctx;
    XVisualInfo* Vis;
    int VisAlloced;
    Colormap Cmap;
    int Width;
    int Height;
    int EntryState;
    int TreatAsSingle;
    int IsDirect;
    long EventMask;
    int ButtonUses;
    // Holds the SMPGLX_WORK_* bits given to smpGlxPutOnWorkList.
    unsigned int WorkMask;
    int DesiredConfMask;
    int DesiredX;
    int DesiredY;
    int DesiredWidth;
    int DesiredHeight;
    SMPGLX_DISPLAY_CB DisplayFunc;
    SMPGLX_RESHAPE_CB ReshapeFunc;
    SMPGLX_MOUSE_CB MouseFunc;
    SMPGLX_MOTION_CB MotionFunc;
    SMPGLX_PASSIVE_CB PassiveFunc;
    SMPGLX_ENTRY_CB EntryFunc;
    SMPGLX_KEYBOARD_CB KeyboardFunc;
    SMPGLX_KEYBOARD_CB KeyboardUpFunc;
    SMPGLX_SPECIAL_CB SpecialFunc;
    SMPGLX_SPECIAL_CB SpecialUpFunc;
};

// Adds deferred work to a window.
void smpGlxPutOnWorkList(SMPGLX_WINDOW* window, unsigned int workMask);
// Sets (add true) or clears event-mask bits of the current window and asks for
// them to be selected.
void smpGlxChangeWindowEventMask(long eventMask, int add);

void smpGlxSetMouseFunc(SMPGLX_MOUSE_CB func);
void smpGlxSetMotionFunc(SMPGLX_MOTION_CB func);
void smpGlxSetPassiveMotionFunc(SMPGLX_PASSIVE_CB func);
void smpGlxSetEntryFunc(SMPGLX_ENTRY_CB func);
void smpGlxSetKeyboardFunc(SMPGLX_KEYBOARD_CB func);
void smpGlxSetKeyboardUpFunc(SMPGLX_KEYBOARD_CB func);
void smpGlxSetSpecialFunc(SMPGLX_SPECIAL_CB func);
void smpGlxSetSpecialUpFunc(SMPGLX_SPECIAL_CB func);
