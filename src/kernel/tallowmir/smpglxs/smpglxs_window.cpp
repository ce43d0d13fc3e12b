/*
 * Chooses a GLX visual, creates the single window and its GL context, and runs the per-frame work
 * list that applies deferred window changes. Only one window is tracked, as
 * smpGlxSys.CurrentWindow, and smpGlxGetWindow recognises no other. Other modules record changes
 * with smpGlxPutOnWorkList. smpGlxProcessWindowWorkList then sends event masks, geometry and
 * full-screen decoration to the server, forces a glFinish for indirect contexts and calls the
 * display callback. smpGlxDisposeWindow undoes creation and forgets the record.
 */
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/tallowmir/smpglxh/smpglxsys.h"

namespace {
// Cached GLX extension string, refetched whenever smpGlxExtensionsDisplay no longer matches the
// open connection.
const char* smpGlxExtensions = nullptr;
Display* smpGlxExtensionsDisplay = nullptr;  // the connection the string belongs to
// Colour-index buffer sizes, tried largest first; the 0 ends the list.
const int smpGlxBufSizeList[] = {16, 12, 8, 4, 2, 1, 0};
}  // namespace

// Mesa keeps what its first draw builds in the driver's own statics and does
// not free it when the last display closes and the driver is unloaded: that
// memory would be lost (and reported at exit). The driver stays loaded for the
// life of the process instead.
static int smpGlxPinDriver(struct dl_phdr_info* info, size_t, void*)
{
    const size_t n = std::strlen(info->dlpi_name);
    const size_t suffix = std::strlen("_dri.so");
    if (n > suffix && std::strcmp(info->dlpi_name + n - suffix, "_dri.so") == 0) {
        void* handle = dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        if (handle != nullptr) {
            dlclose(handle);
        }
    }
    return 0;
}

static bool glxVersionAtLeast11()
{
    int major = 0;
    int minor = 0;
    if (!glXQueryVersion(smpGlxSys.Display, &major, &minor)) {
        return false;
    }
    return major > 1 || (major == 1 && minor >= 1);
}

// Needs GLX 1.1 for the extension string. A match must be a whole space-separated word. For
// example, a search for GLX_EXT_foo in "GLX_EXT_foobar GLX_EXT_foo" rejects the first hit because
// a 'b' follows it, resumes after that hit, and accepts the second. An empty name would match
// anywhere, so it gives 0.
int smpGlxIsSupportedByGLX(const char* extension)
{
    if (!glxVersionAtLeast11()) {
        return 0;
    }
    if (smpGlxExtensions == nullptr || smpGlxExtensionsDisplay != smpGlxSys.Display) {
        smpGlxExtensionsDisplay = smpGlxSys.Display;
        smpGlxExtensions = glXQueryExtensionsString(smpGlxSys.Display, smpGlxSys.Screen);
        if (smpGlxExtensions == nullptr) {
            return 0;
        }
    }
    size_t len = std::strlen(extension);
    if (len == 0) {
        return 0;
    }
    const char* start = smpGlxExtensions;
    for (;;) {
        const char* hit = std::strstr(start, extension);
        if (hit == nullptr) {
            return 0;
        }
        const char* end = hit + len;
        if ((hit == smpGlxExtensions || hit[-1] == ' ') && (*end == ' ' || *end == '\0')) {
            return 1;
        }
        start = end;
    }
}

static XVisualInfo* smpGlxGetVisualInfoCI(unsigned int mode)
{
    // Returns the first visual found while stepping down the buffer sizes; the attribute list
    // holds at most 9 entries plus None, well within 16.
    for (const int* size = smpGlxBufSizeList; *size != 0; ++size) {
        int list[16];
        int n = 0;
        list[n++] = GLX_BUFFER_SIZE;
        list[n++] = *size;
        if (mode & SMPGLX_DOUBLE) {
            list[n++] = GLX_DOUBLEBUFFER;
        }
        if (mode & SMPGLX_STEREO) {
            list[n++] = GLX_STEREO;
        }
        if (mode & SMPGLX_DEPTH) {
            list[n++] = GLX_DEPTH_SIZE;
            list[n++] = 1;
        }
        if (mode & SMPGLX_STENCIL) {
            list[n++] = GLX_STENCIL_SIZE;
            list[n++] = 1;
        }
        list[n] = None;
        XVisualInfo* vi = glXChooseVisual(smpGlxSys.Display, smpGlxSys.Screen, list);
        if (vi != nullptr) {
            return vi;
        }
    }
    return nullptr;
}

static XVisualInfo* smpGlxGetVisualInfoRGB(unsigned int mode)
{
    // At most 26 entries plus None are written, within the 32 reserved.
    int list[32];
    int n = 0;
    list[n++] = GLX_RGBA;
    list[n++] = GLX_RED_SIZE;
    list[n++] = 1;
    list[n++] = GLX_GREEN_SIZE;
    list[n++] = 1;
    list[n++] = GLX_BLUE_SIZE;
    list[n++] = 1;
    if (mode & SMPGLX_ALPHA) {
        list[n++] = GLX_ALPHA_SIZE;
        list[n++] = 1;
    }
    if (mode & SMPGLX_DOUBLE) {
        list[n++] = GLX_DOUBLEBUFFER;
    }
    if (mode & SMPGLX_STEREO) {
        list[n++] = GLX_STEREO;
    }
    if (mode & SMPGLX_DEPTH) {
        list[n++] = GLX_DEPTH_SIZE;
        list[n++] = 1;
    }
    if (mode & SMPGLX_STENCIL) {
        list[n++] = GLX_STENCIL_SIZE;
        list[n++] = 1;
    }
    if (mode & SMPGLX_ACCUM) {
        list[n++] = GLX_ACCUM_RED_SIZE;
        list[n++] = 1;
        list[n++] = GLX_ACCUM_GREEN_SIZE;
        list[n++] = 1;
        list[n++] = GLX_ACCUM_BLUE_SIZE;
        list[n++] = 1;
        if (mode & SMPGLX_ALPHA) {
            list[n++] = GLX_ACCUM_ALPHA_SIZE;
            list[n++] = 1;
        }
    }
    if (mode & SMPGLX_MULTISAMPLE) {
        // Without multisample support this returns null, which lets smpGlxDetermineVisual retry
        // without multisampling.
        if (!smpGlxIsSupportedByGLX("GLX_SGIS_multisample")) {
            return nullptr;
        }
        list[n++] = GLX_SAMPLES_SGIS;
        list[n++] = 4;
    }
    list[n] = None;
    return glXChooseVisual(smpGlxSys.Display, smpGlxSys.Screen, list);
}

XVisualInfo* smpGlxGetVisualInfo(unsigned int mode)
{
    // Luminance modes are never given a visual.
    if (mode & SMPGLX_LUMINANCE) {
        return nullptr;
    }
    if (mode & SMPGLX_INDEX) {
        return smpGlxGetVisualInfoCI(mode);
    }
    return smpGlxGetVisualInfoRGB(mode);
}

// Tries the mode as asked. If a single-buffered visual is not available, it takes a
// double-buffered one and reports treatAsSingle, so drawing goes to the front buffer. Failing
// that, it drops multisampling, keeping any double buffering already added.
static XVisualInfo* smpGlxDetermineVisual(unsigned int mode, int* treatAsSingle)
{
    *treatAsSingle = (mode & SMPGLX_DOUBLE) ? 0 : 1;
    XVisualInfo* vi = smpGlxGetVisualInfo(mode);
    if (vi == nullptr && !(mode & SMPGLX_DOUBLE)) {
        mode |= SMPGLX_DOUBLE;
        vi = smpGlxGetVisualInfo(mode);
        *treatAsSingle = 1;
    }
    if (vi == nullptr && (mode & SMPGLX_MULTISAMPLE)) {
        vi = smpGlxGetVisualInfo(mode & ~SMPGLX_MULTISAMPLE);
    }
    return vi;
}

// visAlloced is always set to 1, meaning the visual is freed with XFree (as smpGlxDisposeWindow
// does); fbc is always null.
XVisualInfo* smpGlxDetermineWindowVisual(int* treatAsSingle, int* visAlloced, void** fbc)
{
    *visAlloced = 1;
    *fbc = nullptr;
    return smpGlxDetermineVisual(smpGlxSys.DisplayMode, treatAsSingle);
}

static void smpGlxDefaultDisplay() {}

// Default reshape: makes the window's context current and sets the viewport to the whole window.
void smpGlxDefaultReshape(int width, int height)
{
    SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow;
    if (w != nullptr) {
        glXMakeCurrent(smpGlxSys.Display, w->Win, w->Ctx);
    }
    glViewport(0, 0, width, height);
}

SMPGLX_WINDOW* smpGlxAllocateWindow()
{
    // calloc leaves every callback null and every handle zero, which the dispose and dispatch
    // checks rely on.
    SMPGLX_WINDOW* w = static_cast<SMPGLX_WINDOW*>(std::calloc(1, sizeof(SMPGLX_WINDOW)));
    if (w != nullptr) {
        w->EntryState = -1;
    }
    return w;
}

// The window must be non-null. An indirect context queues a finish so that the next work-list pass
// waits for the server to finish rendering.
void smpGlxSetWindow(SMPGLX_WINDOW* window)
{
    smpGlxSys.CurrentWindow = window;
    glXMakeCurrent(smpGlxSys.Display, window->Win, window->Ctx);
    if (!window->IsDirect) {
        smpGlxPutOnWorkList(window, SMPGLX_WORK_FINISH);
    }
}

SMPGLX_WINDOW* smpGlxGetWindow(Window win)
{
    SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow;
    return (w != nullptr && w->Win == win) ? w : nullptr;
}

int smpGlxCreateWindow(SMPGLX_WINDOW* window, const char* title)
{
    // Creation fails while a window is current, which keeps to the single-window rule.
    if (smpGlxSys.CurrentWindow != nullptr || window == nullptr) {
        return 0;
    }
    Display* dpy = smpGlxSys.Display;
    void* fbc;
    window->Vis = smpGlxDetermineWindowVisual(&window->TreatAsSingle, &window->VisAlloced, &fbc);
    if (window->Vis == nullptr) {
        std::fprintf(stderr, "visual with necessary capabilities not found.\n");
        return 0;
    }
    // The colormap has to exist before XCreateWindow, which is given it through CWColormap.
    smpGlxSetupColormap(window->Vis, &window->Cmap);
    // Only expose and structure events at first; the callback setters add more bits later.
    window->EventMask = ExposureMask | StructureNotifyMask;

    window->Width = smpGlxSys.InitWidth;
    window->Height = smpGlxSys.InitHeight;
    XSetWindowAttributes wa;
    std::memset(&wa, 0, sizeof wa);
    // With no background pixmap, the server does not clear the window before exposures.
    wa.background_pixmap = None;
    wa.border_pixel = 0;
    wa.colormap = window->Cmap;
    wa.event_mask = window->EventMask;
    // The position comes from SizeHints, which is 0,0 unless smpGlxInitWindowPosition set a
    // non-negative one.
    window->Win = XCreateWindow(dpy, smpGlxSys.Root, smpGlxSys.SizeHints.x, smpGlxSys.SizeHints.y,
                                static_cast<unsigned>(smpGlxSys.InitWidth), static_cast<unsigned>(smpGlxSys.InitHeight), 0,
                                window->Vis->depth, InputOutput, window->Vis->visual,
                                CWBackPixmap | CWBorderPixel | CWEventMask | CWColormap, &wa);

    window->Ctx = glXCreateContext(dpy, window->Vis, nullptr, smpGlxSys.TryDirect ? True : False);
    if (window->Ctx == nullptr) {
        std::fprintf(stderr, "failed to create OpenGL rendering context.\n");
        return 0;
    }
    window->IsDirect = glXIsDirect(dpy, window->Ctx) ? 1 : 0;
    // The driver is loaded by now, once the context exists, so it can be pinned.
    dl_iterate_phdr(smpGlxPinDriver, nullptr);
    if (smpGlxSys.ForceDirect && !window->IsDirect) {
        std::fprintf(stderr, "direct rendering not possible.\n");
        return 0;
    }

    window->DisplayFunc = smpGlxDefaultDisplay;
    window->ReshapeFunc = smpGlxDefaultReshape;
    // Any work already recorded on the record is replaced. With full-screen work in the same pass,
    // the map bit also sets the normal hints.
    window->WorkMask = SMPGLX_WORK_MAP;
    smpGlxSetWindow(window);
    // Single buffering emulated on a double-buffered visual: drawing and reading both use the
    // front buffer.
    if (window->TreatAsSingle) {
        glDrawBuffer(GL_FRONT);
        glReadBuffer(GL_FRONT);
    }

    XTextProperty name;
    // The Xlib call takes a non-const string list, hence the cast; a null title becomes an empty
    // one.
    char* titleCopy = const_cast<char*>(title != nullptr ? title : "");
    XStringListToTextProperty(&titleCopy, 1, &name);
    XWMHints hints;
    std::memset(&hints, 0, sizeof hints);
    hints.flags = StateHint;
    hints.initial_state = NormalState;
    // The same text is set as both window name and icon name, together with the size and position
    // hints gathered by the init calls.
    XSetWMProperties(dpy, window->Win, &name, &name, nullptr, 0, &smpGlxSys.SizeHints, &hints, nullptr);
    XFree(name.value);
    XSetWMProtocols(dpy, window->Win, &smpGlxSys.WMDeleteWindow, 1);
    return 1;
}

// Maps the window that smpGlxCreateWindow made; returns 0 if there is none.
int smpGlxMainInit()
{
    SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow;
    if (w == nullptr) {
        return 0;
    }
    XMapWindow(smpGlxSys.Display, w->Win);
    return 1;
}

// Releases the context before destroying the window it draws to, then frees the context, the
// visual and the colormap in turn.
void smpGlxDisposeWindow(SMPGLX_WINDOW** window)
{
    if (window == nullptr || *window == nullptr) {
        return;
    }
    SMPGLX_WINDOW* w = *window;
    Display* dpy = smpGlxSys.Display;
    if (w->Ctx != nullptr) {
        glXMakeCurrent(dpy, None, nullptr);
    }
    if (w->Win != 0) {
        XUndefineCursor(dpy, w->Win);
        XDestroyWindow(dpy, w->Win);
    }
    if (w->Ctx != nullptr) {
        glXDestroyContext(dpy, w->Ctx);
    }
    if (w->Vis != nullptr) {
        XFree(w->Vis);
    }
    if (w->Cmap != 0) {
        XFreeColormap(dpy, w->Cmap);
    }
    std::free(w);
    XFlush(dpy);
    // Nothing may use the record afterwards: forget it everywhere.
    if (smpGlxSys.CurrentWindow == w) {
        smpGlxSys.CurrentWindow = nullptr;
    }
    *window = nullptr;
}

void smpGlxSetDisplayFunc(SMPGLX_DISPLAY_CB func)
{
    if (SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow) {
        w->DisplayFunc = func;
    }
}

void smpGlxSetReshapeFunc(SMPGLX_RESHAPE_CB func)
{
    if (SMPGLX_WINDOW* w = smpGlxSys.CurrentWindow) {
        // A null callback restores the default, so the viewport keeps following the window size.
        w->ReshapeFunc = func != nullptr ? func : smpGlxDefaultReshape;
    }
}

// Only records the bits; smpGlxProcessWindowWorkList does the work later.
void smpGlxPutOnWorkList(SMPGLX_WINDOW* window, unsigned int workMask)
{
    window->WorkMask |= workMask;
}

// Takes the pending bits and leaves SMPGLX_WORK_IN_PROGRESS in their place, so that requests made
// during the pass build up separately. After applying the event mask and geometry, it clears only
// the in-progress and finish bits. Other bits queued meanwhile wait for the next pass. The display
// callback runs on every pass.
void smpGlxProcessWindowWorkList(SMPGLX_WINDOW* window)
{
    Display* dpy = smpGlxSys.Display;
    unsigned int work = window->WorkMask;
    window->WorkMask = SMPGLX_WORK_IN_PROGRESS;
    if (work & (SMPGLX_WORK_MAP | SMPGLX_WORK_EVENT_MASK | SMPGLX_WORK_CONFIGURE)) {
        if (work & SMPGLX_WORK_EVENT_MASK) {
            XSelectInput(dpy, window->Win, window->EventMask);
        }
        if (work & SMPGLX_WORK_CONFIGURE) {
            XWindowChanges changes;
            changes.x = window->DesiredX;
            changes.y = window->DesiredY;
            if (window->DesiredConfMask & (CWWidth | CWHeight)) {
                changes.width = window->DesiredWidth;
                changes.height = window->DesiredHeight;
                if (smpGlxSys.MotifHints != 0 && (work & SMPGLX_WORK_FULL_SCREEN)) {
                    long hints[4] = {2, 0, 0, 0};  // decorations given, none
                    XChangeProperty(dpy, window->Win, smpGlxSys.MotifHints, smpGlxSys.MotifHints, 32,
                                    PropModeReplace, reinterpret_cast<unsigned char*>(hints), 4);
                    // Normal hints are set only when map work is in the same pass.
                    if (work & SMPGLX_WORK_MAP) {
                        XSizeHints sh;
                        std::memset(&sh, 0, sizeof sh);
                        sh.flags = USPosition | USSize;
                        sh.width = window->DesiredWidth;
                        sh.height = window->DesiredHeight;
                        XSetWMNormalHints(dpy, window->Win, &sh);
                    }
                    // The pointer is confined to the window, and the grab itself selects no
                    // events.
                    XGrabPointer(dpy, window->Win, True, 0, GrabModeAsync, GrabModeAsync, window->Win, None,
                                 CurrentTime);
                }
            }
            // DesiredConfMask decides which of the fields in changes are used, and it is cleared
            // once they are sent.
            XConfigureWindow(dpy, window->Win, static_cast<unsigned>(window->DesiredConfMask), &changes);
            window->DesiredConfMask = 0;
        }
    }
    // Also checks bits added during this pass. smpGlxSetWindow sets FINISH again for an indirect
    // context, and the clear below removes it so it is not repeated.
    if ((work | window->WorkMask) & SMPGLX_WORK_FINISH) {
        smpGlxSetWindow(window);
        glFinish();
    }
    window->WorkMask &= ~(SMPGLX_WORK_IN_PROGRESS | SMPGLX_WORK_FINISH);
    if (window->DisplayFunc != nullptr) {
        window->DisplayFunc();
    }
}
