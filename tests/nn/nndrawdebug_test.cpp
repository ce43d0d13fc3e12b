/*
 * Checks debug-drawing helpers. Colour setters are read back from GL_CURRENT_COLOR. Other tests
 * cover the clip-status colour index and circumsphere colour table, and the 3 × 3
 * inverse-transpose helpers against nnInvertMatrix. Circumsphere drawing is judged by counting
 * coloured back-buffer pixels or by recovering centres and radii from GL feedback. The NnDebugDraw
 * fixture opens the draw window before each test and fails a test that leaves a GL error. Tests
 * that change the global circumsphere colours or the clip rectangle put back the saved values
 * before they end.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "datawriter/model_writer.h"
#include "draw_window.h"
#include "feedback.h"
#include "motion_fixture.h"
#include "nn/nndrawcircumsphere.h"
#include "nn/nndrawdivcolor.h"
#include "nn/nnmath.h"
#include "nn/nnsystem.h"
#include "support/gl_window.h"

namespace {

// The window size used for the projection and for reading back the whole back buffer.
constexpr int W = nntest::kDrawW, H = nntest::kDrawH;

struct Rgb {
    float r, g, b;
};

// The setters are judged only by the colour they leave current, so each expectation reads it
// straight after the call.
Rgb current()
{
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    return {c[0], c[1], c[2]};
}

void expectColour(Rgb got, Rgb want, const char* what)
{
    EXPECT_NEAR(got.r, want.r, 1e-6) << what;
    EXPECT_NEAR(got.g, want.g, 1e-6) << what;
    EXPECT_NEAR(got.b, want.b, 1e-6) << what;
}

class NnDebugDraw : public ::testing::Test {
protected:
    void SetUp() override { nntest::openDrawWindow(); }
    // glGetError reports a flag left by any GL call in the test body, so a GL error anywhere in
    // the test fails here.
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }
};

}  // namespace

TEST_F(NnDebugDraw, SeededColoursAreTheSameForTheSameNumberWhateverRanBefore)
{
    nnSetDivColorRandom(5);
    Rgb first = current();
    // Reseeding and drawing from the C generator, and drawing a strip colour, must not change what
    // number 5 gives next. The seeded colour depends only on its number.
    std::srand(1234);
    std::rand();
    nnPutColorStrip(3, 1, 0);
    nnSetDivColorRandom(5);
    expectColour(current(), first, "again after other draws of the generator");
    // Material colours are the plain seeded colour; meshset colours mix their two numbers.
    nnPutColorMaterial(5);
    expectColour(current(), first, "material 5");
    nnPutColorMeshset(0, 5);
    expectColour(current(), first, "meshset 0 of subobject 5");
    nnSetDivColorRandom(6);
    Rgb other = current();
    // A different number must differ in at least one channel.
    EXPECT_FALSE(other.r == first.r && other.g == first.g && other.b == first.b);
    // Within the generator's range.
    for (float c : {first.r, first.g, first.b}) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LE(c, 1.0f);
    }
    // Several seeds: none gives black, the same list the same colour.
    const Uint32 seeds[4] = {1, 2, 3, 4};
    // A count of 0 is expected to give black.
    nnSetDivColorRandomA(0, seeds);
    expectColour(current(), {0, 0, 0}, "no seed");
    nnSetDivColorRandomA(4, seeds);
    Rgb profile = current();
    // The same four seeds must repeat the same colour.
    nnSetDivColorRandomA(4, seeds);
    expectColour(current(), profile, "four seeds again");
}

TEST_F(NnDebugDraw, TextureAndWeightCountColours)
{
    struct {
        Sint32 n;
        Rgb want;
    } textures[] = {{0, {0, 0, 0}}, {1, {0, 0, 1}}, {3, {0, 1, 0}}, {7, {1, 1, 1}}, {9, {1, 1, 1}}, {-1, {1, 1, 1}}};
    // The table expects 0 black, 1 blue, 3 green, and white for 7, 9 and -1.
    for (const auto& c : textures) {
        nnPutColorNTexture(c.n);
        expectColour(current(), c.want, ("textures " + std::to_string(c.n)).c_str());
    }

    // A GL list by the size of its last matrix-index array.
    NNS_VTXARRAY_GL arrays[3] = {{NND_VTXARRAYTYPE_GL_POS, 3, GL_FLOAT, 12, nullptr},
                                 {NND_VTXARRAYTYPE_GL_MTXIDX, 3, GL_UNSIGNED_BYTE, 3, nullptr},
                                 {NND_VTXARRAYTYPE_GL_MTXIDX, 2, GL_UNSIGNED_BYTE, 2, nullptr}};
    NNS_VTXLIST_GL_DESC gl = {};
    gl.nArray = 3;
    gl.pArray = arrays;
    NNS_VTXLISTPTR glPtr = {NNF_VTXTYPE_GL, &gl};
    // The last array is a matrix-index array with 2 components, and the expected colour is yellow.
    nnPutColorNWeight(&glPtr);
    expectColour(current(), {1, 1, 0}, "two influences");
    // Only the position array is left, so there is no matrix-index array and the expected colour
    // is blue.
    gl.nArray = 1;
    nnPutColorNWeight(&glPtr);
    expectColour(current(), {0, 0, 1}, "no matrix indices");

    NNS_VTXLIST_COMMON_DESC common = {};
    // The type 0x10000 selects the common-format descriptor, whose first list's fType decides the
    // colour.
    NNS_VTXLISTPTR commonPtr = {0x10000, &common};
    common.List0.fType = 0x1001;
    nnPutColorNWeight(&commonPtr);
    expectColour(current(), {1, 0, 0}, "four-weight common list");
    common.List0.fType = 0x2001;  // no colour of its own: the colour stays
    nnPutColorNWeight(&commonPtr);
    expectColour(current(), {1, 0, 0}, "unknown weighting keeps the colour");
}

TEST(NnDebugColour, ClipStatusColourIndex)
{
    struct {
        NNF_CLIP status;
        Sint32 index;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {0x22, 3}, {4, 5}, {0x11, 2}, {0x20, 4}, {0x10, 6}, {8, 6}, {3, 6}};
    for (const auto& c : cases) {
        // The status is streamed in hex on failure. Rows pin single values and combinations, such
        // as 0x22 sharing index 3 with 2.
        EXPECT_EQ(nnEstCircumColNum(c.status), c.index) << std::hex << c.status;
    }
    // nngNodeCircumCol is global and read by the drawing tests, so entry 3 is saved and restored
    // at the end.
    NNS_RGBA old = nngNodeCircumCol[3];
    NNS_RGBA blue = {0, 0, 1, 1};
    nnSetCircumsphereColor(0x200, 3, &blue);
    EXPECT_EQ(nngNodeCircumCol[3].b, 1.0f);
    EXPECT_EQ(nngNodeCircumCol[3].r, 0.0f);
    nnSetCircumsphereColor(0x200, 3, &old);
}

TEST(NnDebugColour, InverseTransposeOfTheUpperThreeByThree)
{
    NNS_MATRIX m;
    nnMakeUnitMatrix(&m);
    nnRotateZMatrix(&m, &m, 0x2000);
    nnScaleMatrix(&m, &m, 2, 4, 8);
    // A translation in M[12] must not reach the 3 × 3 result.
    m.M[12] = 5;
    NNS_MATRIX it, inv;
    // Filled with 42 so that elements the helper leaves unwritten can be detected.
    for (float& f : it.M) {
        f = 42;
    }
    nnInvertTransposeMatrix33(&it, &m);
    nnInvertMatrix(&inv, &m);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            // M is indexed column by column, so this compares row r, column c of the result with
            // row c, column r of the full inverse.
            EXPECT_NEAR(it.M[4 * c + r], inv.M[4 * r + c], 1e-5) << r << "," << c;
        }
    }
    EXPECT_EQ(it.M[12], 42) << "elements outside the 3 x 3 are not written";
    EXPECT_EQ(it.M[15], 42);

    NNS_MATRIX cof;
    nnInvertTransposeMatrix33NotNormalized(&cof, &m);
    // The rotation has determinant 1 and the scale gives 2 · 4 · 8 = 64. The unnormalised result
    // is expected to be the normalised one times 64; only M[0] is checked.
    const float det = 2 * 4 * 8;
    EXPECT_NEAR(cof.M[0], it.M[0] * det, 1e-3 * det);

    NNS_MATRIX singular = {};
    // For an all-zero input, the test expects zeros in the 3 × 3.
    nnInvertTransposeMatrix33(&it, &singular);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(it.M[4 * c + r], 0.0f);
        }
    }
}

TEST_F(NnDebugDraw, ANodeOutsideTheViewIsDrawnOnlyWhenAskedFor)
{
    NNS_MATRIX44 proj;
    nnMakePerspectiveMatrix(&proj, 0x2000, Float(W) / H, 1.0f, 1000.0f);
    nnSetProjection(&proj, NNE_PROJECTION_TYPE_PERSPECTIVE);
    // Clip against the left half of the screen only, so that a node on the
    // right is outside the view yet still on screen.
    const NNS_VECTOR2D rect[2] = {{0, 0}, {W / 2.0f - 1, H - 1.0f}};
    nnSetClipScreenCoordinates(rect);

    // A single node with no parent, child or sibling (-1), 20 units in front of the camera, with
    // radius 1.
    NNS_NODE node = {};
    node.iMatrix = 0;
    node.iParent = node.iChild = node.iSibling = -1;
    node.Translation = {4.0f, 0.0f, -20.0f};
    node.Scaling = {1, 1, 1};
    nnMakeUnitMatrix(&node.InvInitMtx);
    node.Radius = 1.0f;
    NNS_OBJECT obj = {};
    obj.nNode = 1;
    obj.pNodeList = &node;
    obj.MaxNodeDepth = 1;

    std::vector<NNS_MATRIX> stackBuf(8);
    NNS_MATRIXSTACK mstk;
    // The stack size is given in bytes, room for eight matrices.
    nnSetUpMatrixStack(&mstk, stackBuf.data(), Uint32(stackBuf.size() * sizeof(NNS_MATRIX)));

    // A pixel counts when red is set and its nonzero pattern over r, g and b matches want. Black
    // never counts, and yellow is told apart from white by blue.
    auto countColour = [](Rgb want) {
        std::vector<unsigned char> px(size_t(W * H * 4));
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            n += px[i] > 0 && (px[i] > 0) == (want.r > 0) && (px[i + 1] > 0) == (want.g > 0) &&
                 (px[i + 2] > 0) == (want.b > 0);
        }
        return n;
    };
    const NNS_RGBA opaqueYellow = {1, 1, 0, 1}, opaqueWhite = {1, 1, 1, 1};
    const NNS_RGBA oldYellow = nngNodeCircumCol[2], oldWhite = nngNodeCircumCol[3];
    // Entries 2 and 3 are made opaque yellow and white so the sphere's pixels are readable. The
    // old values are restored after the loop.
    nnSetCircumsphereColor(0x200, 2, &opaqueYellow);
    nnSetCircumsphereColor(0x200, 3, &opaqueWhite);
    struct {
        Float x;
        Uint32 flag;
        Rgb colour;
        bool drawn;
    } cases[] = {
        {4.0f, 0x200, {1, 1, 0}, false},
        {4.0f, 0x10200, {1, 1, 0}, true},
        {-4.0f, 0x200, {1, 1, 1}, true},
    };
    // At x = 4 the node is on screen but outside the left-half clip. It is expected unseen under
    // 0x200 and drawn yellow when 0x10000 is added. At x = -4 it is inside and drawn white.
    for (const auto& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        node.Translation.x = c.x;
        nnDrawCircumsphere(&obj, nullptr, &mstk, c.flag);
        // More than 20 matching pixels count as drawn.
        EXPECT_EQ(countColour(c.colour) > 20, c.drawn) << "x " << c.x << " flag " << std::hex << c.flag;
    }
    nnSetCircumsphereColor(0x200, 2, &oldYellow);
    nnSetCircumsphereColor(0x200, 3, &oldWhite);
    const NNS_VECTOR2D whole[2] = {{0, 0}, {W - 1.0f, H - 1.0f}};
    // Restores the clip rectangle to the whole window for later tests.
    nnSetClipScreenCoordinates(whole);
}

namespace {

// Two nodes on the box: the root (radius 2) and a child 10 along x (radius 3).
demodata::Model twoNodes()
{
    demodata::Model m = demodata::boxModel("box.dds", 1.0f);
    m.nodes.resize(2);
    m.nodes[0].radius = 2;
    m.nodes[1].parent = 0;
    // The child takes matrix 1, so its sphere follows its own transform.
    m.nodes[1].matrix = 1;
    m.nodes[1].translation[0] = 10;
    m.nodes[1].radius = 3;
    return m;
}

// Centres and radii of the spheres in feedback order: 60 segments each.
std::vector<std::array<float, 3>> spheres(const std::vector<nntest::FbPrim>& prims)
{
    // Each sphere is taken as 60 line segments in feedback; leftover primitives fewer than 60 are
    // ignored. The centre is the mean of the 120 endpoints, and the radius is the largest |x - cx|
    // over the first endpoints. A circle centred at x = 20 with radius 2 gives about 2.
    std::vector<std::array<float, 3>> out;
    for (size_t s = 0; s + 60 <= prims.size(); s += 60) {
        float cx = 0, cy = 0;
        for (size_t i = s; i < s + 60; ++i) {
            cx += prims[i].v[0].x + prims[i].v[1].x;
            cy += prims[i].v[0].y + prims[i].v[1].y;
        }
        cx /= 120, cy /= 120;
        float r = 0;
        for (size_t i = s; i < s + 60; ++i) {
            r = std::max(r, std::fabs(prims[i].v[0].x - cx));
        }
        out.push_back({cx, cy, r});
    }
    return out;
}

}  // namespace

// Node bounds follow a node motion at its frame and a TRS list; the caller's
// matrix stack keeps its depth.
TEST_F(NnDebugDraw, BoundsFollowANodeMotionOrATRSList)
{
    NNS_MATRIX44 proj;
    // An ortho projection in pixels. The base translation's z = -10 lies between near 1 and far
    // 100.
    nnMakeOrthoMatrix(&proj, 0, W, 0, H, 1.0f, 100.0f);
    nnSetProjection(&proj, NNE_PROJECTION_TYPE_ORTHO);
    LoadedObject model(twoNodes());
    ASSERT_NE(model.obj, nullptr);
    demodata::ModelSubmotion s = channel(0x700, 0x2, 1);
    demodata::keyF3(s, 0, 10, 0, 0);
    // Keys at frames 0 and 30. The frame-15 row expects the child at y = 20, which is base 10 plus
    // a key value of 10, halfway between 0 and 20.
    demodata::keyF3(s, 30, 10, 20, 0);
    LoadedMotion motion(nodeMotion({s}));
    ASSERT_NE(motion.mot, nullptr);
    NNS_MATRIX base;
    nnMakeTranslateMatrix(&base, 20, 10, -10);
    Stack stack;
    // The extra push makes the starting depth nonzero, and every draw must leave StackIdx at that
    // depth.
    nnPushMatrix(&stack.mstk, nullptr);
    const Uint32 depth = stack.mstk.StackIdx;

    struct Case {
        const char* name;
        float childX, childY;
    } cases[] = {{"rest pose", 30, 10}, {"motion at frame 15", 30, 20}, {"TRS list", 25, 15}};
    NNS_TRS trs[2];
    nnCalcTRSList(trs, model.obj);
    trs[1].Translation.x = 5;
    trs[1].Translation.y = 5;
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(cases[c].name);
        // The root sphere must stay at (20, 10) with radius 2 in every case.
        const auto got = spheres(nntest::feedback([&] {
            if (c == 0) {
                nnDrawCircumsphere(model.obj, &base, &stack.mstk, 0x200);
            } else if (c == 1) {
                nnDrawCircumsphereMotion(model.obj, motion.mot, 15, &base, &stack.mstk, 0x200);
            } else {
                nnDrawCircumsphereTRSList(model.obj, trs, &base, &stack.mstk, 0x200);
            }
        }));
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NEAR(got[0][0], 20, 0.05);
        EXPECT_NEAR(got[0][1], 10, 0.05);
        EXPECT_NEAR(got[0][2], 2, 0.05);
        EXPECT_NEAR(got[1][0], cases[c].childX, 0.05);
        EXPECT_NEAR(got[1][1], cases[c].childY, 0.05);
        EXPECT_NEAR(got[1][2], 3, 0.05);
        EXPECT_EQ(stack.mstk.StackIdx, depth);
    }

    // Not a node motion: nothing.
    LoadedMotion material(nodeMotion({s}, 30, 0x20004));
    // The motion built with type 0x20004 must produce no feedback at all.
    EXPECT_TRUE(nntest::feedback([&] {
        nnDrawCircumsphereMotion(model.obj, material.mot, 15, &base, &stack.mstk, 0x200);
    }).empty());
}
