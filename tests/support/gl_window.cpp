#include "support/gl_window.h"

#include "kernel/tallowmir/glprocs_link.h"

#include <GL/gl.h>

#include <cstdlib>

#include "kernel/tallowmir/smpglxh/smpglxsys.h"

namespace testsupport {

namespace {
// Xvfb resets itself when its last client leaves, and refuses connections
// meanwhile; one connection held for the test program's life keeps the
// server up between tests.
Display* l_keep_alive = nullptr;
}  // namespace

bool keepDisplayServer()
{
    // Mesa's software renderer draws on the calling thread: tests stay
    // deterministic, and ThreadSanitizer sees no threads of a library it
    // cannot follow.
    setenv("LP_NUM_THREADS", "0", 0);
    // Nor a shader disk cache: its worker thread makes LeakSanitizer's exit
    // check crash now and then, and tests write nothing to the home folder.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    if (l_keep_alive == nullptr) {
        l_keep_alive = XOpenDisplay(nullptr);
    }
    return l_keep_alive != nullptr;
}

bool GlWindow::open(int w, int h)
{
    close();
    keepDisplayServer();
    if (!smpGlxInit()) {
        return false;
    }
    smpGlxInitDisplayMode(SMPGLX_DOUBLE | SMPGLX_DEPTH | SMPGLX_ALPHA);
    smpGlxInitWindowSize(w, h);
    smpGlxInitWindowPosition(0, 0);
    m_window = smpGlxAllocateWindow();
    if (m_window == nullptr || !smpGlxCreateWindow(m_window, "kelmor test")) {
        smpGlxDisposeWindow(&m_window);
        smpGlxEnd();
        return false;
    }
    orvaglInitProcAddress(0);
    smpGlxMainInit();
    smpGlxMainExe();
    XSync(smpGlxSys.Display, False);
    glViewport(0, 0, w, h);
    return true;
}

void GlWindow::close()
{
    if (m_window != nullptr) {
        smpGlxDisposeWindow(&m_window);
        smpGlxEnd();
    }
}

uint32_t GlWindow::readPixel(int x, int y)
{
    unsigned char px[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return (uint32_t(px[0]) << 24) | (uint32_t(px[1]) << 16) | (uint32_t(px[2]) << 8) | px[3];
}

}  // namespace testsupport
