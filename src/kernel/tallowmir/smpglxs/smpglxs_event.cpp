/*
 * Turns X events for the current window into calls to its registered callbacks, and keeps the
 * window's selected event mask in step with which callbacks are set. The frame loop calls
 * smpGlxProcessEventsAndTimeouts only when events are pending. It drains the queue through
 * dispatch, which first makes the window and its GL context current and then calls the matching
 * callback. Setting a callback records the event bits it needs in the window's EventMask. The X
 * server sees the change only on the next work-list pass, through SMPGLX_WORK_EVENT_MASK. Events
 * for any window other than the current one are dropped, except keyboard-mapping changes.
 */
#include <GL/glx.h>
#include <X11/keysym.h>
#include <sys/select.h>

#include <cerrno>
#include <cstdio>

#include "kernel/tallowmir/smpglxh/smpglxsys.h"

// Maps a keysym to a special-key code: F1 to F12 give 1 to 12 (for example XK_F5 gives 5), the
// navigation keys give 100 to 108 whether they come from the main block or the keypad, and
// anything else gives -1.
int smpGlxSpecialKey(KeySym sym)
{
    if (sym >= XK_F1 && sym <= XK_F12) {
        return static_cast<int>(sym - XK_F1) + 1;
    }
    switch (sym) {
    case XK_Left:
    case XK_KP_Left:
        return 100;
    case XK_Up:
    case XK_KP_Up:
        return 101;
    case XK_Right:
    case XK_KP_Right:
        return 102;
    case XK_Down:
    case XK_KP_Down:
        return 103;
    case XK_Prior:
    case XK_KP_Prior:
        return 104;
    case XK_Next:
    case XK_KP_Next:
        return 105;
    case XK_Home:
    case XK_KP_Home:
        return 106;
    case XK_End:
    case XK_KP_End:
        return 107;
    case XK_Insert:
    case XK_KP_Insert:
        return 108;
    default:
        return -1;
    }
}

// Waits for the next event; false when the wait failed or timed out without
// one. The frame loop only comes here with events queued; the limit keeps a
// direct call from waiting for ever.
static bool smpGlxInterruptibleXNextEvent(Display* dpy, XEvent* event)
{
    for (;;) {
        // XPending flushes the output buffer and reads what the server has sent, so an event
        // already waiting is returned without a select.
        if (XPending(dpy) > 0) {
            XNextEvent(dpy, event);
            return true;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(smpGlxSys.ConnectionFD, &fds);
        timeval limit{1, 0};
        // Waits at most one second for the connection to become readable; a positive result falls
        // through and loops back so that XPending reads the new data.
        int rc = select(smpGlxSys.ConnectionFD + 1, &fds, nullptr, nullptr, &limit);
        if (rc == 0) {
            return false;
        }
        if (rc < 0) {
            // A signal that interrupts the wait is not a failure; the wait restarts with a fresh
            // one-second limit.
            if (errno == EINTR) {
                continue;
            }
            std::fprintf(stderr, "select error.\n");
            return false;
        }
    }
}

static void dispatchKey(SMPGLX_WINDOW* w, XKeyEvent* key, bool press)
{
    SMPGLX_KEYBOARD_CB keyboard = press ? w->KeyboardFunc : w->KeyboardUpFunc;
    SMPGLX_SPECIAL_CB special = press ? w->SpecialFunc : w->SpecialUpFunc;
    // Index 0 takes the first keysym bound to the keycode, ignoring Shift and the other modifiers,
    // so special keys are recognised the same way whatever modifiers are held.
    KeySym sym = XLookupKeysym(key, 0);
    // Keypad Delete is delivered only as the DEL character 127 to the keyboard callback, and never
    // as a special key.
    if (sym == XK_KP_Delete) {
        if (keyboard != nullptr) {
            keyboard(127, key->x, key->y);
        }
        return;
    }
    if (keyboard != nullptr) {
        char text[1];
        KeySym ignored;
        // XLookupString applies the modifiers and writes at most one byte; keys that produce no
        // text return 0 and skip the keyboard callback.
        if (XLookupString(key, text, 1, &ignored, nullptr) > 0) {
            keyboard(static_cast<unsigned char>(text[0]), key->x, key->y);
        }
    }
    // A key that yields both a character and a special code reaches both callbacks, keyboard
    // first.
    if (special != nullptr) {
        int code = smpGlxSpecialKey(sym);
        if (code >= 0) {
            special(code, key->x, key->y);
        }
    }
}

static void dispatch(Display* dpy, XEvent* event)
{
    // Only the current window is known, so an event for any other window returns here after the
    // keyboard-mapping refresh.
    SMPGLX_WINDOW* w = smpGlxGetWindow(event->xany.window);
    if (w == nullptr) {
        if (event->type == MappingNotify) {
            XRefreshKeyboardMapping(&event->xmapping);
        }
        return;
    }
    switch (event->type) {
    case KeyPress:
    case KeyRelease:
        smpGlxSetWindow(w);
        dispatchKey(w, &event->xkey, event->type == KeyPress);
        break;
    case ButtonPress:
    case ButtonRelease:
        if (w->MouseFunc != nullptr) {
            smpGlxSetWindow(w);
            // X numbers buttons from 1, so the left button (1) is reported as 0; the second
            // argument is 0 for a press and 1 for a release.
            w->MouseFunc(static_cast<int>(event->xbutton.button) - 1, event->type == ButtonPress ? 0 : 1,
                         event->xbutton.x, event->xbutton.y);
        }
        break;
    case MotionNotify:
        smpGlxSetWindow(w);
        // Motion with any of buttons 1 to 3 held goes to the drag callback; otherwise it goes to
        // the passive callback.
        if (event->xmotion.state & (Button1Mask | Button2Mask | Button3Mask)) {
            if (w->MotionFunc != nullptr) {
                w->MotionFunc(event->xmotion.x, event->xmotion.y);
            }
        } else if (w->PassiveFunc != nullptr) {
            w->PassiveFunc(event->xmotion.x, event->xmotion.y);
        }
        break;
    case LeaveNotify:
    case EnterNotify:
        smpGlxSetWindow(w);
        // Without an entry callback, the enter/leave events that the passive callback selected are
        // reported as pointer positions.
        if (w->EntryFunc == nullptr) {
            if (w->PassiveFunc != nullptr) {
                w->PassiveFunc(event->xcrossing.x, event->xcrossing.y);
            }
        } else if (event->type == LeaveNotify) {
            // EntryState holds the last crossing reported, so repeated leaves or enters give one
            // callback each; -1 means none has been reported yet.
            if (w->EntryState != LeaveNotify) {
                // A leave followed at once by an enter into the same window is
                // a crossing of a child: report neither.
                if (XEventsQueued(dpy, QueuedAlready) > 0) {
                    XEvent next;
                    XPeekEvent(dpy, &next);
                    if (next.type == EnterNotify && next.xcrossing.window == event->xcrossing.window) {
                        XNextEvent(dpy, &next);
                        break;
                    }
                }
                w->EntryState = LeaveNotify;
                w->EntryFunc(0);
            }
        } else if (w->EntryState != EnterNotify) {
            w->EntryState = EnterNotify;
            w->EntryFunc(1);
            // The position is passed on only if the crossing is into the window itself.
            if (w->PassiveFunc != nullptr && smpGlxSys.CurrentWindow == w && w->Win == event->xcrossing.window) {
                w->PassiveFunc(event->xcrossing.x, event->xcrossing.y);
            }
        }
        break;
    case ConfigureNotify:
        // ConfigureNotify also arrives for moves and for other structure changes; only a real
        // change of size updates Width and Height and calls the reshape callback.
        if (event->xconfigure.window == w->Win &&
            (event->xconfigure.width != w->Width || event->xconfigure.height != w->Height)) {
            w->Width = event->xconfigure.width;
            w->Height = event->xconfigure.height;
            smpGlxSetWindow(w);
            // Lets the X resize finish before the reshape callback issues GL calls for the new
            // size.
            glXWaitX();
            if (w->ReshapeFunc != nullptr) {
                w->ReshapeFunc(w->Width, w->Height);
            }
        }
        break;
    case MappingNotify:
        XRefreshKeyboardMapping(&event->xmapping);
        break;
    default:
        break;
    }
}

void smpGlxProcessEventsAndTimeouts()
{
    Display* dpy = smpGlxSys.Display;
    // The flush sends queued requests, such as a changed event mask, before the wait begins.
    XFlush(dpy);
    do {
        XEvent event;
        if (!smpGlxInterruptibleXNextEvent(dpy, &event)) {
            return;
        }
        dispatch(dpy, &event);
    } while (XPending(dpy) > 0);
}

// Pointer callbacks and the events they need.
static void updateButtonUses(SMPGLX_WINDOW* w, bool had, bool has)
{
    if (!had && has) {
        ++w->ButtonUses;
    } else if (had && !has) {
        --w->ButtonUses;
    }
    smpGlxChangeWindowEventMask(ButtonPressMask | ButtonReleaseMask, w->ButtonUses > 0);
}

void smpGlxSetMouseFunc(SMPGLX_MOUSE_CB func)
{
    if (SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow) {
        bool had = w->MouseFunc != nullptr;
        w->MouseFunc = func;
        updateButtonUses(w, had, func != nullptr);
    }
}

void smpGlxSetMotionFunc(SMPGLX_MOTION_CB func)
{
    if (SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow) {
        bool had = w->MotionFunc != nullptr;
        w->MotionFunc = func;
        updateButtonUses(w, had, func != nullptr);
        // Drag motion is selected only for buttons 1 to 3, which matches the state test in
        // dispatch.
        smpGlxChangeWindowEventMask(Button1MotionMask | Button2MotionMask | Button3MotionMask, func != nullptr);
    }
}

void smpGlxSetPassiveMotionFunc(SMPGLX_PASSIVE_CB func)
{
    if (SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow) {
        w->PassiveFunc = func;
        smpGlxChangeWindowEventMask(PointerMotionMask, func != nullptr);
        // Enter and leave events are shared with the entry callback, so they stay selected while
        // either callback is set.
        smpGlxChangeWindowEventMask(EnterWindowMask | LeaveWindowMask, func != nullptr || w->EntryFunc != nullptr);
    }
}

void smpGlxSetEntryFunc(SMPGLX_ENTRY_CB func)
{
    if (SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow) {
        w->EntryFunc = func;
        smpGlxChangeWindowEventMask(EnterWindowMask | LeaveWindowMask, func != nullptr || w->PassiveFunc != nullptr);
        if (func == nullptr) {
            // Resetting to -1 lets an entry callback set later report the very next crossing,
            // whichever kind it is.
            w->EntryState = -1;
        }
    }
}

// Changes the recorded mask only. Adding counts as a change when any requested bit is missing, and
// removing counts as a change when any of the bits is set. Either change queues
// SMPGLX_WORK_EVENT_MASK so that the next work-list pass sends the mask with XSelectInput.
void smpGlxChangeWindowEventMask(long eventMask, int add)
{
    SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow;
    if (w == nullptr) {
        return;
    }
    if (add) {
        if ((w->EventMask & eventMask) != eventMask) {
            w->EventMask |= eventMask;
            smpGlxPutOnWorkList(w, SMPGLX_WORK_EVENT_MASK);
        }
    } else if ((w->EventMask & eventMask) != 0) {
        w->EventMask &= ~eventMask;
        smpGlxPutOnWorkList(w, SMPGLX_WORK_EVENT_MASK);
    }
}
