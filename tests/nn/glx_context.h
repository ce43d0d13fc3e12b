/*
 * Opens the default X display, picks a double-buffered RGBA visual with a depth buffer, creates a
 * 16 x 16 window and a context that asks for direct rendering, and makes that context current. The
 * destructor releases each handle that was created, in reverse order. Copying is deleted, so only
 * one owner ever frees these handles.
 */
#pragma once

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

// A current GL context on a small hidden window, for tests that upload and
// read back GL state. ok() is false when there is no display.
class GlxTestContext {
public:
    GlxTestContext()
    {
        m_dpy = XOpenDisplay(nullptr);
        if (!m_dpy) {
            return;
        }
        int attrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_DEPTH_SIZE, 16, None};
        XVisualInfo* vi = glXChooseVisual(m_dpy, DefaultScreen(m_dpy), attrs);
        if (!vi) {
            return;
        }
        Window root = RootWindow(m_dpy, vi->screen);
        XSetWindowAttributes swa = {};
        swa.colormap = m_cmap = XCreateColormap(m_dpy, root, vi->visual, AllocNone);
        m_win = XCreateWindow(m_dpy, root, 0, 0, 16, 16, 0, vi->depth, InputOutput, vi->visual,
                              CWColormap, &swa);
        m_ctx = glXCreateContext(m_dpy, vi, nullptr, True);
        XFree(vi);
        // ok() is true only when the context exists and became current. An early return for a
        // missing visual still leaves the display for the destructor to close.
        m_ok = m_ctx && glXMakeCurrent(m_dpy, m_win, m_ctx);
    }
    ~GlxTestContext()
    {
        if (!m_dpy) {
            return;
        }
        glXMakeCurrent(m_dpy, None, nullptr);
        if (m_ctx) {
            glXDestroyContext(m_dpy, m_ctx);
        }
        if (m_win) {
            XDestroyWindow(m_dpy, m_win);
        }
        if (m_cmap) {
            XFreeColormap(m_dpy, m_cmap);
        }
        XCloseDisplay(m_dpy);
    }
    GlxTestContext(const GlxTestContext&) = delete;
    GlxTestContext& operator=(const GlxTestContext&) = delete;
    bool ok() const { return m_ok; }

private:
    Display* m_dpy = nullptr;
    Window m_win = 0;
    Colormap m_cmap = 0;
    GLXContext m_ctx = nullptr;
    bool m_ok = false;
};
