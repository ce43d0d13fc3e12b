#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <string>
#include <vector>

#include "nn/nnprint.h"
#include "nn/nnsystem.h"
#include "draw_window.h"
#include "support/gl_window.h"

namespace {

// The code of each character entered, read back from its quad's texture
// coordinates, with its cell.
struct Entered {
    int code, col, row;
};

std::vector<Entered> entered(const std::vector<NNS_PRINT_VERTEX>& buf)
{
    std::vector<Entered> out;
    for (int i = 0; i < nnsDebugNum; ++i) {
        const NNS_PRINT_VERTEX& v = buf[size_t(4 * i)];
        int code = int(v.s / 0.0625f + 0.5f) | int(v.t / 0.0625f + 0.5f) << 4;
        out.push_back({code, int(v.x / nnsCharSizeX), int(v.y / nnsCharSizeY)});
    }
    return out;
}

std::string text(const std::vector<Entered>& e)
{
    std::string s;
    for (const Entered& c : e) {
        s += char(c.code);
    }
    return s;
}

}  // namespace

TEST(NnPrint, BufferTakesCharactersByCellAndCapacity)
{
    static const Uint32 font = 7;  // a caller's texture: nothing is loaded
    std::vector<NNS_PRINT_VERTEX> buf(4 * 8);
    ASSERT_EQ(nnGetPrintBufferSize(8), 8u * 96u);
    nnInitPrint(buf.data(), 8, &font);
    EXPECT_EQ(nnsPrintTexName, 7u);

    struct Case {
        const char* what;
        int x, y;
        const char* s;
        const char* want;
        int firstCol;
    } cases[] = {
        {"columns below 0 are skipped, the rest keep theirs", -2, 0, "ABCD", "CD", 0},
        {"a negative row enters nothing", 0, -1, "XY", "", 0},
        {"columns right of the screen are entered", 500, 3, "Q", "Q", 500},
    };
    for (const Case& c : cases) {
        nnsDebugNum = 0;
        nnPrint(c.x, c.y, "%s", c.s);
        std::vector<Entered> e = entered(buf);
        EXPECT_EQ(text(e), c.want) << c.what;
        if (!e.empty()) {
            EXPECT_EQ(e[0].col, c.firstCol) << c.what;
            EXPECT_EQ(e[0].row, c.y) << c.what;
        }
    }

    // Formatting, cell size and colour of a quad.
    nnsDebugNum = 0;
    nnSetPrintSize(8, 12);
    nnSetPrintColor(0x11223344);
    nnPrint(1, 2, "%d%c", 4, 'A');
    ASSERT_EQ(nnsDebugNum, 2);
    const NNS_PRINT_VERTEX* q = &buf[4];  // the 'A'
    EXPECT_FLOAT_EQ(q[0].s, 1 * 0.0625f);
    EXPECT_FLOAT_EQ(q[0].t, 4 * 0.0625f);
    EXPECT_FLOAT_EQ(q[0].x, 16);
    EXPECT_FLOAT_EQ(q[0].y, 24);
    EXPECT_FLOAT_EQ(q[2].x, 24);
    EXPECT_FLOAT_EQ(q[2].y, 36);
    EXPECT_FLOAT_EQ(q[2].s, 2 * 0.0625f);
    EXPECT_FLOAT_EQ(q[3].t, 5 * 0.0625f);
    EXPECT_EQ(q[1].r, 0x11);
    EXPECT_EQ(q[1].a, 0x44);

    // A full buffer drops characters until the flush empties it.
    nnsDebugNum = 0;
    nnPrintC(0, 0, "12345678");
    nnCharacter(9, 0, 'Z');
    EXPECT_EQ(text(entered(buf)), "12345678");
    nnsDebugNum = 0;  // what the flush leaves
    nnCharacter(9, 0, 'Z');
    EXPECT_EQ(text(entered(buf)), "Z");
    nnExitPrint();
}

// The buffer goes back with the end of printing: what was entered is
// dropped, and printing before the next set-up neither writes into the old
// buffer nor leaves anything to draw from it.
TEST(NnPrint, AfterTheEndNothingIsEnteredOrDrawn)
{
    static const Uint32 font = 7;
    std::vector<NNS_PRINT_VERTEX> buf(4 * 4);
    nnInitPrint(buf.data(), 4, &font);
    nnPrint(0, 0, "AB");
    ASSERT_EQ(nnsDebugNum, 2);
    nnExitPrint();
    EXPECT_EQ(nnsDebugNum, 0);
    const std::vector<NNS_PRINT_VERTEX> before = buf;
    nnPrint(0, 0, "CD");
    EXPECT_EQ(nnsDebugNum, 0);
    EXPECT_EQ(std::memcmp(before.data(), buf.data(), buf.size() * sizeof buf[0]), 0);
}

TEST(NnPrint, LongLinesAreCutAt255Characters)
{
    static const Uint32 font = 7;
    std::vector<NNS_PRINT_VERTEX> buf(4 * 400);
    nnInitPrint(buf.data(), 400, &font);
    std::string longLine(300, 'x');
    nnPrint(0, 0, "%s", longLine.c_str());
    EXPECT_EQ(nnsDebugNum, 255);
    nnExitPrint();
}

TEST(NnPrint, TheBuiltInFontDrawsAReadableA)
{
    nntest::openDrawWindow();
    std::vector<NNS_PRINT_VERTEX> buf(4 * 4);
    nnInitPrint(buf.data(), 4, nullptr);
    ASSERT_NE(nnsPrintTexName, 0u);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    nnSetPrintColor(0xFFFFFFFF);
    nnPrint(1, 1, "A");  // 16 x 16 cell at (16, 16): 2 x 2 pixels a texel
    nnFlushPrint();
    EXPECT_EQ(nnsDebugNum, 0);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Every texel of the cell of code 0x41 (column 1, row 4 of the image)
    // shows as its index says: glyph white, shadow black, else background.
    int glyph = 0, shadow = 0;
    std::string art;
    for (int ty = 0; ty < 8; ++ty) {
        for (int tx = 0; tx < 8; ++tx) {
            int index = nngPrintTex[(4 * 8 + ty) * NND_PRINT_TEX_SIZE + 1 * 8 + tx];
            uint32_t want = index == 2 ? 0xFFFFFFFFu : index == 1 ? 0x000000FFu : 0x0000FFFFu;
            // Screen y grows downwards; GL rows count from the bottom.
            uint32_t got = testsupport::GlWindow::readPixel(16 + 2 * tx + 1, nntest::kDrawH - (16 + 2 * ty + 1) - 1);
            EXPECT_EQ(got | 0xFF, want) << "texel " << tx << "," << ty;
            glyph += index == 2;
            shadow += index == 1;
            art += index == 2 ? '#' : index == 1 ? '.' : ' ';
        }
        art += '\n';
    }
    EXPECT_GT(glyph, 10) << art;
    EXPECT_GT(shadow, 5) << art;
    // The shadow sits on the right and lower edges only.
    EXPECT_EQ(nngPrintTex[(4 * 8 + 0) * NND_PRINT_TEX_SIZE + 8 + 0], 0);
    nnExitPrint();
    EXPECT_EQ(nnsPrintTexName, 0u);
}
