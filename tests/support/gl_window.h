#pragma once

#include <cstdint>

struct SMPGLX_WINDOW;

namespace testsupport {

// Holds one X connection for the rest of the test program, so that Xvfb does
// not reset (and refuse connections) between tests that open and close
// windows, and keeps Mesa's renderer on the calling thread. GlWindow calls it;
// call it before opening a window by other means.
bool keepDisplayServer();

// A double-buffered RGBA window with depth, opened through the window layer,
// whose GL context is current on the calling thread. One at a time.
class GlWindow {
public:
    GlWindow() {}
    ~GlWindow() { close(); }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // False (with a message) when there is no display or no GL visual.
    bool open(int w, int h);
    void close();
    bool isOpen() const { return m_window != nullptr; }

    // The RGBA bytes of one pixel of the back buffer (what the next swap shows).
    static uint32_t readPixel(int x, int y);

private:
    SMPGLX_WINDOW* m_window = nullptr;
};

}  // namespace testsupport
