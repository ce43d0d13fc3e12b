// Key callbacks of the current window and the key events they need.
#include "kernel/tallowmir/smpglxh/smpglxsys.h"

// Key press stays selected while either press callback is set; likewise for
// release.
static void updateKeyMasks(SMPGLX_WINDOW* w)
{
    smpGlxChangeWindowEventMask(KeyPressMask, w->KeyboardFunc != nullptr || w->SpecialFunc != nullptr);
    smpGlxChangeWindowEventMask(KeyReleaseMask, w->KeyboardUpFunc != nullptr || w->SpecialUpFunc != nullptr);
}

void smpGlxSetKeyboardFunc(SMPGLX_KEYBOARD_CB func)
{
    if (SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow) {
        w->KeyboardFunc = func;
        updateKeyMasks(w);
    }
}

void smpGlxSetKeyboardUpFunc(SMPGLX_KEYBOARD_CB func)
{
    if (SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow) {
        w->KeyboardUpFunc = func;
        updateKeyMasks(w);
    }
}

void smpGlxSetSpecialFunc(SMPGLX_SPECIAL_CB func)
{
    if (SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow) {
        w->SpecialFunc = func;
        updateKeyMasks(w);
    }
}

void smpGlxSetSpecialUpFunc(SMPGLX_SPECIAL_CB func)
{
    if (SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow) {
        w->SpecialUpFunc = func;
        updateKeyMasks(w);
    }
}
