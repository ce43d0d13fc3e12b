/*
 * Checks the primitive drawing calls against pixels read back from the draw window. It covers 2D
 * points and quads landing on exact pixels across the accepted priority range, colour words
 * unpacked with red in the high byte, 3D primitives placed by the matrix from
 * nnSetPrimitive3DMatrix, and 3D lines drawn unlit without changing culling. SetUp gives each test
 * a perspective projection, a clip range from 2 to 500, blending mode, and no texture. TearDown
 * fails on any GL error. A last test maps texture-state settings onto the GL enums held in the
 * library's globals.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "draw_window.h"
#include "nn/nndrawprim.h"
#include "nn/nnmath.h"
#include "nn/nnsystem.h"
#include "support/gl_window.h"

namespace {

constexpr int W = nntest::kDrawW, H = nntest::kDrawH;

// RGBA of screen pixel (x, y), y growing downwards.
uint32_t pixel(int x, int y)
{
    // GL rows count from the bottom, so screen row 0 is read from row H - 1.
    return testsupport::GlWindow::readPixel(x, H - 1 - y);
}

int red(uint32_t rgba)
{
    // The top byte of the RGBA word is red.
    return int(rgba >> 24);
}

class NnPrimitive : public ::testing::Test {
protected:
    void SetUp() override
    {
        nntest::openDrawWindow();
        NNS_MATRIX44 proj;
        nnMakePerspectiveMatrix(&proj, 0x2000, Float(W) / H, 1.0f, 1000.0f);
        nnSetProjection(&proj, NNE_PROJECTION_TYPE_PERSPECTIVE);
        nnSetClipZ(2.0f, 500.0f);
        nnSetPrimitiveBlend(NNE_PRIM_BLEND_BLEND);
        nnSetPrimitiveTexNum(nullptr, 0);
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }
};

}  // namespace

TEST_F(NnPrimitive, A2DPointLandsOnItsPixelAtEveryPriorityInRange)
{
    struct Case {
        Float pri;
        bool drawn;
    } cases[] = {{-2.0f, true}, {-500.0f, true}, {-37.5f, true}, {-1.99f, false}, {-500.5f, false}};
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        nnBeginDrawPrimitivePoint2D(NNE_PRIM2D_POINT_FMT_PC, nullptr, NNE_PRIM_ALPHABLEND_OFF);
        // A position of x.5 is the centre of pixel x, so each point should fill exactly one pixel.
        const NNS_PRIM2D_PC pts[2] = {{{10.5f, 20.5f}, 0xFFFFFFFF}, {{53.5f, 3.5f}, 0x00FF00FF}};
        nnDrawPrimitivePoint2D(pts, 2, c.pri);
        nnEndDrawPrimitivePoint2D();
        if (c.drawn) {
            EXPECT_EQ(pixel(10, 20), 0xFFFFFFFFu) << c.pri;
            EXPECT_EQ(pixel(53, 3), 0x00FF00FFu) << c.pri;
            // The four neighbours must stay empty, so a point covers one pixel and no more.
            for (auto n : {std::make_pair(9, 20), std::make_pair(11, 20), std::make_pair(10, 19),
                           std::make_pair(10, 21)}) {
                EXPECT_EQ(red(pixel(n.first, n.second)), 0) << "neighbour " << n.first << "," << n.second;
            }
        } else {
            EXPECT_EQ(red(pixel(10, 20)), 0) << c.pri;
        }
    }
}

TEST_F(NnPrimitive, A2DQuadCoversExactlyItsPixels)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    nnBeginDrawPrimitive2D(NNE_PRIM2D_FMT_PC, NNE_PRIM_ALPHABLEND_OFF);
    const NNS_PRIM2D_PC quad[4] = {
        {{4, 6}, 0xFF0000FF}, {{12, 6}, 0xFF0000FF}, {{4, 10}, 0xFF0000FF}, {{12, 10}, 0xFF0000FF}};
    nnDrawPrimitive2D(NNE_PRIM_TRIANGLE_STRIP, quad, 4, -100.0f);
    nnEndDrawPrimitive2D();
    int inside = 0, outside = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The rectangle is half-open: corners at 4 and 12 cover columns 4 to 11, and corners
            // at 6 and 10 cover rows 6 to 9.
            bool in = x >= 4 && x < 12 && y >= 6 && y < 10;
            (red(pixel(x, y)) == 255 ? inside : outside) += in ? 1 : 0;
            if (!in) {
                EXPECT_EQ(red(pixel(x, y)), 0) << x << "," << y;
            }
        }
    }
    // 8 columns × 4 rows = 32 fully red pixels.
    EXPECT_EQ(inside, 32);
}

TEST_F(NnPrimitive, AColourWordIsRedGreenBlueAlphaFromTheHighByte)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    nnBeginDrawPrimitive2D(NNE_PRIM2D_FMT_PC, NNE_PRIM_ALPHABLEND_ON);
    const NNS_PRIM2D_PC quad[4] = {
        {{0, 0}, 0xFF000080}, {{W, 0}, 0xFF000080}, {{0, H}, 0xFF000080}, {{W, H}, 0xFF000080}};
    nnDrawPrimitive2D(NNE_PRIM_TRIANGLE_STRIP, quad, 4, -10.0f);
    uint32_t p = pixel(30, 30);
    EXPECT_NEAR(red(p), 128, 1);
    EXPECT_EQ((p >> 16) & 0xFF, 0u);
    EXPECT_EQ((p >> 8) & 0xFF, 0u);
}

TEST_F(NnPrimitive, ThreeDPrimitivesBeforeAnyMatrixAreInvisible)
{
    const NNS_PRIM3D_PC tri[3] = {{{-50, -50, -10}, 0xFFFFFFFF}, {{50, -50, -10}, 0xFFFFFFFF},
                                  {{0, 50, -10}, 0xFFFFFFFF}};
    // A zero matrix collapses every vertex onto one point, so the triangle covers no pixel.
    const NNS_MATRIX zero = {};
    for (bool placed : {false, true}) {
        NNS_MATRIX unit;
        nnMakeUnitMatrix(&unit);
        // The triangle at z = -10 covers the screen centre only when placed with the unit matrix.
        nnSetPrimitive3DMatrix(placed ? &unit : &zero);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        nnBeginDrawPrimitive3D(NNE_PRIM3D_FMT_PC, NNE_PRIM_ALPHABLEND_OFF, NNE_PRIM_LIGHT_DISABLE,
                               NNE_PRIM_CULL_NONE);
        nnDrawPrimitive3D(NNE_PRIM_TRIANGLE_LIST, tri, 3);
        nnEndDrawPrimitive3D();
        EXPECT_EQ(red(pixel(W / 2, H / 2)), placed ? 255 : 0) << (placed ? "unit matrix" : "zero matrix");
    }
}

TEST_F(NnPrimitive, Lines3DAreUnlitAndKeepTheCulling)
{
    NNS_MATRIX unit;
    nnMakeUnitMatrix(&unit);
    nnSetPrimitive3DMatrix(&unit);
    // Front-face culling is enabled before the lines are begun; the begin call is expected to keep
    // it and leave lighting off.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const NNS_RGBA green = {0, 1, 0, 1};
    nnBeginDrawPrimitiveLine3D(&green, NNE_PRIM_ALPHABLEND_OFF);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    const NNS_PRIM3D_P line[2] = {{{-100, 0, -10}}, {{100, 0, -10}}};
    nnDrawPrimitiveLine3D(NNE_PRIM_LINE_LIST, line, 2);
    nnEndDrawPrimitiveLine3D();
    int greenPixels = 0;
    // The line at y = 0 falls on one of the two middle rows; exactly one of them must be green.
    for (int y = H / 2 - 1; y <= H / 2; ++y) {
        greenPixels += ((pixel(W / 2, y) >> 16) & 0xFF) == 255;
    }
    EXPECT_EQ(greenPixels, 1);
    glDisable(GL_CULL_FACE);
}

TEST(NnPrimitiveSettings, TextureStateMapsToGL)
{
    // The test expects both region wrap modes to give GL_REPEAT and REPLACE to give GL_REPLACE.
    nnSetPrimitiveTexState(NNE_PRIM_TEXBLEND_REPLACE, NNE_PRIM_TEXCOORD_UV, NNE_PRIM_TEXWRAP_REGION_REPEAT,
                           NNE_PRIM_TEXWRAP_REGION_CLAMP);
    EXPECT_EQ(nngDrawPrimTexBlend, GLenum(GL_REPLACE));
    EXPECT_EQ(nngDrawPrimTexSWarp, GLenum(GL_REPEAT));
    EXPECT_EQ(nngDrawPrimTexTWarp, GLenum(GL_REPEAT));
    nnSetPrimitiveTexState(NNE_PRIM_TEXBLEND_MODULATE, NNE_PRIM_TEXCOORD_UV, NNE_PRIM_TEXWRAP_CLAMP,
                           NNE_PRIM_TEXWRAP_REPEAT);
    EXPECT_EQ(nngDrawPrimTexBlend, GLenum(GL_MODULATE));
    EXPECT_EQ(nngDrawPrimTexSWarp, GLenum(GL_CLAMP_TO_EDGE));

    NNS_TEXINFO info[2] = {{11, 0, 0, 0}, {12, 0, 0, 0}};
    NNS_TEXLIST list = {2, info};
    // Index 1 selects the second entry, so the stored texture name is 12.
    nnSetPrimitiveTexNum(&list, 1);
    EXPECT_TRUE(nngDrawPrimTexture);
    EXPECT_EQ(nngDrawPrimTexName, 12u);
    nnSetPrimitiveTexNum(nullptr, 0);
    EXPECT_FALSE(nngDrawPrimTexture);
}
