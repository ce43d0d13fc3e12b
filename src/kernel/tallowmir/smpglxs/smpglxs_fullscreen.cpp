/*
 * Switches the screen to a video mode of the requested size and refresh rate through the
 * XF86VidMode extension. The mode in use and its viewport are saved in smpGlxSys so that smpGlxEnd
 * can switch back. On success the current window is queued to be moved to the origin, resized to
 * the mode, stripped of decorations and given a pointer grab. That window work runs on the next
 * work-list pass, not here.
 */
#include <cstdio>

#include "kernel/tallowmir/smpglxh/smpglxsys.h"

// The rate is dotclock × 1000 / (htotal × vtotal), because the dot clock is in kHz. For example,
// 148500 kHz with 2200 × 1125 totals gives 148500000 / 2475000 = 60 Hz. A zero input gives 60
// instead of dividing by zero.
float smpGlxModeRate(unsigned int dotclock, int htotal, int vtotal)
{
    if (dotclock == 0 || htotal == 0 || vtotal == 0) {
        return 60.0f;
    }
    unsigned int clock = dotclock * 1000u;
    int total = htotal * vtotal;
    return static_cast<float>(clock) / static_cast<float>(total);
}

// Returns the index of the first mode in the server's list whose visible size matches exactly and
// whose rate is within 1 Hz of vsync, or -1 if none does.
int smpGlxFindMode(XF86VidModeModeInfo** modes, int count, int disp_w, int disp_h, int vsync)
{
    for (int i = 0; i < count; ++i) {
        const XF86VidModeModeInfo* m = modes[i];
        if (m->hdisplay != disp_w || m->vdisplay != disp_h) {
            continue;
        }
        float rate = smpGlxModeRate(m->dotclock, m->htotal, m->vtotal);
        float diff = rate - static_cast<float>(vsync);
        if (diff < 0.0f) {
            diff = -diff;
        }
        if (diff < 1.0f) {
            return i;
        }
    }
    return -1;
}

void smpGlxFullScreen(int disp_w, int disp_h, int vsync)
{
    Display* dpy = smpGlxSys.Display;
    int eventBase;
    int errorBase;
    XF86VidModeModeInfo** modes = nullptr;
    int count = 0;
    int found = -1;
    // Without the video-mode extension (Xvfb, many X servers) the screen keeps
    // its mode and the window its size, as when no mode matches.
    if (XF86VidModeQueryExtension(dpy, &eventBase, &errorBase)) {
        // Saved before any switch so that smpGlxEnd can rebuild and restore this mode and
        // viewport.
        XF86VidModeGetModeLine(dpy, smpGlxSys.Screen, &smpGlxSys.OldDotClock, &smpGlxSys.OldModeLine);
        XF86VidModeGetViewPort(dpy, smpGlxSys.Screen, &smpGlxSys.OldX, &smpGlxSys.OldY);
        if (XF86VidModeGetAllModeLines(dpy, smpGlxSys.Screen, &count, &modes) && count > 0) {
            found = smpGlxFindMode(modes, count, disp_w, disp_h, vsync);
        }
    }
    if (found < 0) {
        if (modes != nullptr) {
            XFree(modes);
        }
        std::fprintf(stderr, "Change Resolution[%d,%d](VSync=%d[Hz]) is not supported.\n", disp_w, disp_h, vsync);
        return;
    }
    XF86VidModeSwitchToMode(dpy, smpGlxSys.Screen, modes[found]);
    // Places the viewport at the screen's top-left corner, where the window will be moved.
    XF86VidModeSetViewPort(dpy, smpGlxSys.Screen, 0, 0);
    XFree(modes);
    // This flag is what makes smpGlxEnd restore the saved mode.
    smpGlxSys.FullScreenEnable = 1;

    if (smpGlxSys.MotifHints == 0) {
        smpGlxSys.MotifHints = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
    }
    if (smpGlxSys.MotifHints == 0) {
        std::fprintf(stderr, "Could not intern X atom for _MOTIF_WM_HINTS.\n");
        return;
    }
    SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow;
    if (w == nullptr) {
        return;
    }
    w->DesiredX = 0;
    w->DesiredY = 0;
    w->DesiredWidth = disp_w;
    w->DesiredHeight = disp_h;
    w->DesiredConfMask |= CWX | CWY | CWWidth | CWHeight;
    // The move, the resize, the removal of decorations and the pointer grab all happen in
    // smpGlxProcessWindowWorkList.
    smpGlxPutOnWorkList(w, SMPGLX_WORK_CONFIGURE | SMPGLX_WORK_FULL_SCREEN);
    XSetWindowAttributes wa;
    wa.override_redirect = True;
    // With override-redirect set, the window manager leaves the window alone the next time it is
    // mapped.
    XChangeWindowAttributes(dpy, w->Win, CWOverrideRedirect, &wa);
}
