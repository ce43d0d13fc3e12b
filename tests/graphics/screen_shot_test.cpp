/*
 * Draws a 17 x 8 grid of unit quads, each with its own colour, into the held 64 x 64 frame with
 * fixed-function GL. It then writes captures 13 and 16 pixels wide through SavePixelsBMP and
 * checks every header field, each pixel's colour and the zero row padding byte by byte. A second
 * test points the writer at paths that cannot be written and expects a false result and a stderr
 * message naming the path. Both tests need holdWindow to give a live context first.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/screen_shot.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "graphics/held_window.h"
#include "support/gl_window.h"
#include "support/test_support.h"

namespace {

// Reads n bytes from offset at as little-endian, shifting in the highest byte first; e.g. bytes 1A
// 00 at offset 10 with n = 2 give 0x001A = 26. n must be at most 4 and at + n inside b.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) {
        v = (v << 8) | b[at + size_t(i)];
    }
    return v;
}

// Each pixel of the window's lower left 17 x 8 gets its own colour.
uint8_t red(int x, int) { return uint8_t(x * 16); }
// Green steps by 32 a row (0 to 224 over y 0..7), red by 16 a column, and red wraps to 0 at x =
// 16; the checks call the same functions, so the wrap is expected.
uint8_t green(int, int y) { return uint8_t(y * 32); }
// Blue falls by 8 a column and 1 a row; its lowest value in the grid is 255 - 128 - 7 = 120.
uint8_t blue(int x, int y) { return uint8_t(255 - x * 8 - y); }

}  // namespace

TEST(ScreenShot, BmpFilesOfPaddedAndUnpaddedWidthsHoldWhatWasDrawn)
{
    // holdWindow returns false when there is no display server, so the test fails here rather than
    // drawing into nothing.
    ASSERT_TRUE(graphicstest::holdWindow());
    // One GL unit per pixel with the origin bottom left, so the quad at (x, y) fills exactly pixel
    // (x, y).
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Every state that could alter a vertex colour on its way to the framebuffer is off.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    // Drops any shader program left bound by an earlier test, so glColor reaches the pixels
    // unchanged.
    _glUseProgram(0);
    glBegin(GL_QUADS);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 17; ++x) {
            glColor3ub(red(x, y), green(x, y), blue(x, y));
            glVertex2i(x, y);
            glVertex2i(x + 1, y);
            glVertex2i(x + 1, y + 1);
            glVertex2i(x, y + 1);
        }
    }
    glEnd();
    testsupport::TempDir dir;
    // 13 pixels make 39 bytes a row, padded to 40; 16 make 48, already a multiple of 4, so no
    // padding.
    for (int w : {13, 16}) {
        SCOPED_TRACE(w);
        const int h = 7;
        const std::string path = dir / ("shot" + std::to_string(w) + ".bmp");
        // The expected colours below are those of drawn column x + 1, so this capture starts one
        // pixel in from the left, at the bottom row.
        ASSERT_TRUE(SavePixelsBMP(path.c_str(), 1, 0, w, h));
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A BMP with the 12-byte core header: rows of 3 bytes a pixel padded to 4.
        const size_t row = (size_t(w) * 3 + 3) / 4 * 4;
        // 14 bytes of file header plus 12 of core header make the 26; e.g. w = 13: 26 + 40 * 7 =
        // 306 bytes.
        ASSERT_EQ(b.size(), 26 + row * h);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        // The file size, then pixel data offset 26, header size 12, width, height, one plane and
        // 24 bits a pixel.
        EXPECT_EQ(le(b, 2, 4), b.size());
        EXPECT_EQ(le(b, 10, 4), 26u);
        EXPECT_EQ(le(b, 14, 4), 12u);
        EXPECT_EQ(le(b, 18, 2), unsigned(w));
        EXPECT_EQ(le(b, 20, 2), unsigned(h));
        EXPECT_EQ(le(b, 22, 2), 1u);
        EXPECT_EQ(le(b, 24, 2), 24u);
        // Rows bottom up, pixels blue, green, red.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t at = 26 + row * size_t(y) + size_t(x) * 3;
                // A tolerance of 1 allows for rounding in the colour conversion.
                ASSERT_NEAR(b[at], blue(x + 1, y), 1) << x << "," << y;
                ASSERT_NEAR(b[at + 1], green(x + 1, y), 1) << x << "," << y;
                ASSERT_NEAR(b[at + 2], red(x + 1, y), 1) << x << "," << y;
            }
            // Only w = 13 has padding: byte 39 of each row.
            for (size_t p = size_t(w) * 3; p < row; ++p) {
                EXPECT_EQ(b[26 + row * size_t(y) + p], 0) << "padding";
            }
        }
    }
}

TEST(ScreenShot, AFileThatCannotBeWrittenIsReported)
{
    ASSERT_TRUE(graphicstest::holdWindow());
    testsupport::TempDir dir;
    // The first path fails on open because its folder is missing; /dev/full opens but rejects
    // every write for lack of space.
    for (std::string path : {dir / "no/such/folder/shot.bmp", std::string("/dev/full")}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SavePixelsBMP(path.c_str(), 0, 0, 8, 8));
        std::string err = testing::internal::GetCapturedStderr();
        // The message must carry the path so the failing file can be found.
        EXPECT_NE(err.find(path), std::string::npos) << err;
    }
}
