#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/debug_font.h"
#include "kernel/graphics.h"
#include "nn/nnprint.h"
#include "platform/arcade/tcl_test.h"
#include "support/picture.h"
#include "support/gl_window.h"
#include "support/test_support.h"

namespace testmodetest {

// A test-mode screen of w x h pixels with a debug font of fx x fy, held for
// the rest of the test program unless another size is asked for.
inline bool useScreen(int w, int h, int fx, int fy)
{
    static testsupport::FakeClock* s_clock = new testsupport::FakeClock();
    if (clGraphics::isLive() &&
        (clGraphics::getInstance().getWidth() != w || clGraphics::getInstance().getHeight() != h)) {
        clDebugFont::destroy();
        clGraphics::destroy();
    }
    if (!clGraphics::isLive()) {
        if (!testsupport::keepDisplayServer()) {
            return false;
        }
        testing::internal::CaptureStderr();
        const bool made = clGraphics::create(clGraphicParam(w, h, 60, true), *s_clock);
        testing::internal::GetCapturedStderr();
        if (!made) {
            return false;
        }
    }
    if (clDebugFont::isLive() &&
        (clDebugFont::getInstance().getFontXSize() != fx || clDebugFont::getInstance().getFontYSize() != fy)) {
        clDebugFont::destroy();
    }
    if (!clDebugFont::isLive() && !clDebugFont::create(fx, fy)) {
        return false;
    }
    clDebugFont::getInstance().setDisp(true);
    clDebugFont::getInstance().setId(0);
    return true;
}

// The cabinet's 640 x 480 screen with a 12-pixel debug font: 53 by 24 cells
// of 12 by 20 pixels.
inline bool holdScreen() { return useScreen(640, 480, 12, 20); }

// One printed cell: its character and colour.
struct Cell {
    char ch = ' ';
    uint8_t r = 0, g = 0, b = 0;
    bool printed = false;
};

// The characters waiting in the debug print, laid out on the cell grid as
// the print places them (cells of the print's character size).
class Grid {
public:
    // Rows past the 24 of the screen are kept too: long pages run below it;
    // columns up to those of a wide screen.
    static constexpr int W = 96, H = 40;
    Grid()
    {
        m_cells.assign(W * H, Cell());
        for (int i = 0; i < nnsDebugNum; ++i) {
            const NNS_PRINT_VERTEX& v = nnsPrintBuf[i * 4];
            const int col = int(v.x / nnsCharSizeX + 0.5f), row = int(v.y / nnsCharSizeY + 0.5f);
            if (col < 0 || col >= W || row < 0 || row >= H) {
                continue;
            }
            Cell& c = m_cells[row * W + col];
            c.ch = char(int(v.s / 0.0625f + 0.5f) | (int(v.t / 0.0625f + 0.5f) << 4));
            c.r = v.r;
            c.g = v.g;
            c.b = v.b;
            c.printed = true;
        }
    }
    const Cell& at(int col, int row) const { return m_cells[row * W + col]; }
    // Row text with trailing blanks cut.
    std::string row(int r) const
    {
        std::string s;
        for (int c = 0; c < W; ++c) {
            s += at(c, r).ch;
        }
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // The first printed column of a row, -1 for none.
    int firstColumn(int r) const
    {
        for (int c = 0; c < W; ++c) {
            if (at(c, r).printed && at(c, r).ch != ' ') {
                return c;
            }
        }
        return -1;
    }

private:
    std::vector<Cell> m_cells;
};

// Draws and so empties what the print holds.
inline void clearPrint() { nnFlushPrint(); }

// Draws a menu stack from the graphics frame, as the test mode's callback does.
class RootDraw : public clGraphics::clCallback {
public:
    explicit RootDraw(TCL_TEST& root) : m_root(root) {}
    void draw() override { m_root.OnRender(TCL_LOCATOR(11, 2)); }

private:
    TCL_TEST& m_root;
};

// One whole graphics frame with root drawn, and what it showed.
inline testsupport::Picture shoot(TCL_TEST& root)
{
    RootDraw cb(root);
    clGraphics& g = clGraphics::getInstance();
    g.setCallback(&cb);
    g.clearGraphicBuffer();
    g.begin();
    g.draw();
    g.end();
    g.setCallback(nullptr);
    return testsupport::readBackBuffer(g.getWidth(), g.getHeight());
}

// The shot against tests/testmode/reference/NAME.png.
inline void expectReference(const testsupport::Picture& shot, const char* name)
{
    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(shot,
                                              std::string(KELMOR_SOURCE_DIR) + "/tests/testmode/reference/" + name +
                                                  ".png",
                                              testing::TempDir() + name + "_got.png", &message))
        << message;
}

}  // namespace testmodetest
