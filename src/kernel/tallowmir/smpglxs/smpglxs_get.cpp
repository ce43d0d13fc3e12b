/*
 * Answers queries about the current window: 100 and 101 give its x and y on the root window, and
 * 102 and 103 give its width and height. The result is -1 when there is no window, the parameter
 * is unknown, or the size query fails.
 */
#include "kernel/tallowmir/smpglxh/smpglxsys.h"

int smpGlxGet(GLenum param)
{
    SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow;
    if (w == nullptr) {
        return -1;
    }
    switch (param) {
    case 100:
    case 101: {
        int x = 0;
        int y = 0;
        Window child;
        XTranslateCoordinates(smpGlxSys.Display, w->Win, smpGlxSys.Root, 0, 0, &x, &y, &child);
        return param == 100 ? x : y;
    }
    case 102:
    case 103: {
        // With a reshape callback set, the size cached from ConfigureNotify is returned; otherwise
        // the server is asked.
        if (w->ReshapeFunc != nullptr) {
            return param == 102 ? w->Width : w->Height;
        }
        XWindowAttributes attr;
        if (!XGetWindowAttributes(smpGlxSys.Display, w->Win, &attr)) {
            return -1;
        }
        return param == 102 ? attr.width : attr.height;
    }
    default:
        return -1;
    }
}
