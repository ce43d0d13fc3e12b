/*
 * Checks nnDrawObject on common-format vertex and primitive lists, built through the model writer
 * from float arrays and index sets and read back as GL feedback. A material callback installs the
 * fixed debug material, so feedback colours are the vertex colours, and turns on back-face culling
 * when g_cull is set. Each SetUp resets g_cull and both palette matrices to identity, and TearDown
 * removes the callback and disables culling. Cases cover triangles and quads with their colours,
 * the strip-colour view, the winding of clockwise strips, weighted positions, and normal lines.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "datawriter/model_writer.h"
#include "draw_window.h"
#include "feedback.h"
#include "motion_fixture.h"
#include "nn/nndrawdivcolor.h"
#include "nn/nndrawobject.h"
#include "nn/nnmaterial.h"
#include "nn/nnmath.h"

namespace {

using namespace demodata;
using nntest::FbPrim;

// Read by fixedMaterial during each draw; only the winding test sets it.
bool g_cull = false;

// The fixed debug material, so feedback colours are the vertex colours.
NNE_BOOL fixedMaterial(NNS_DRAWCALLBACK_VAL*)
{
    nnPutFixedMaterialGL();
    if (g_cull) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    return NNE_TRUE;
}

// Appends the floats in order, one commonElement call each. elemBytes gives the element size: 12
// for three floats, 16 for four, 24 for six.
ModelCommonArray floats(uint32_t type, uint32_t bytes, std::initializer_list<std::initializer_list<float>> elems)
{
    ModelCommonArray a;
    a.type = type;
    a.elemBytes = bytes;
    for (const auto& e : elems) {
        for (float f : e) {
            commonElement(a, {f});
        }
    }
    return a;
}

// A model whose only meshset draws a common-format list: positions (List0),
// normals (List1) and colours (List2), with the given primitive list.
Model commonModel(const ModelCommonPrimList& prims)
{
    Model m = boxModel("box.dds", 1.0f);
    m.materials[0].textures.clear();
    m.vtxLists.clear();
    m.primLists.clear();
    ModelCommonVtxList c;
    // Four positions at the corners of a 20-pixel square, one normal (0, 1, 0), and colours red,
    // green, blue and white.
    c.lists[0] = floats(0x1, 12, {{10, 10, 0}, {30, 10, 0}, {10, 30, 0}, {30, 30, 0}});
    c.lists[1] = floats(0x2, 12, {{0, 1, 0}});
    c.lists[2] = floats(0x8, 16, {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}});
    m.commonVtxLists = {c};
    m.commonPrimLists = {prims};
    return m;
}

// Index sets (position, normal, colour) of the given vertices.
std::vector<uint16_t> sets(std::initializer_list<uint16_t> vertices)
{
    std::vector<uint16_t> out;
    for (uint16_t v : vertices) {
        out.insert(out.end(), {v, 0, v});
    }
    return out;
}

ModelCommonPrimList oneTriangle()
{
    ModelCommonPrimList tris;
    tris.type = 0x40000;
    // setSize 3 matches the three indices written a vertex by sets.
    tris.setSize = 3;
    tris.triangles = sets({0, 1, 2});
    return tris;
}

class NnCommonFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        nntest::openDrawWindow();
        nntest::pixelProjection(nntest::kDrawW, nntest::kDrawH);
        nnSetMaterialCallback(fixedMaterial);
        g_cull = false;
        // The palette is reset here because the weighted test overwrites it.
        nnMakeUnitMatrix(&m_pal[0]);
        nnMakeUnitMatrix(&m_pal[1]);
    }
    void TearDown() override
    {
        nnSetMaterialCallback(nullptr);
        glDisable(GL_CULL_FACE);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    std::vector<FbPrim> draw(const NNS_OBJECT* obj, NNF_DRAWOBJ flag)
    {
        return nntest::feedback([&] { nnDrawObject(obj, m_pal, nullptr, 0x80000000u, flag); });
    }
    NNS_MATRIX m_pal[2];
};

}  // namespace

TEST_F(NnCommonFormat, TrianglesAndQuadsCarryTheirPositionsAndColours)
{
    LoadedObject model(commonModel(oneTriangle()));
    ASSERT_NE(model.obj, nullptr);
    std::vector<FbPrim> got = draw(model.obj, 0);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].v.size(), 3u);
    // Positions and colours of vertices 0, 1 and 2: red, green and blue.
    const float want[3][5] = {{10, 10, 1, 0, 0}, {30, 10, 0, 1, 0}, {10, 30, 0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[0].v[size_t(i)].x, want[i][0], 1e-3) << i;
        EXPECT_NEAR(got[0].v[size_t(i)].y, want[i][1], 1e-3) << i;
        EXPECT_NEAR(got[0].v[size_t(i)].r, want[i][2], 1e-3) << i;
        EXPECT_NEAR(got[0].v[size_t(i)].g, want[i][3], 1e-3) << i;
        EXPECT_NEAR(got[0].v[size_t(i)].b, want[i][4], 1e-3) << i;
    }

    // A triangle and a quad; in the strip view each takes its strip colour,
    // the quads counting from 0 again, and the vertex colours are not used.
    ModelCommonPrimList both;
    both.type = 0x100000;
    both.setSize = 3;
    both.triangles = sets({0, 1, 2});
    // The quad order 0, 1, 3, 2 runs around the square: (10, 10), (30, 10), (30, 30), (10, 30).
    both.quads = sets({0, 1, 3, 2});
    LoadedObject mixed(commonModel(both));
    ASSERT_NE(mixed.obj, nullptr);
    got = draw(mixed.obj, 0x3000);
    ASSERT_EQ(got.size(), 3u) << "a triangle, and a quad in two";
    // Strip 0's colour is read back through the setter, since the triangle and the quad are each
    // expected as strip 0.
    nnPutColorStrip(0, 0, 0);
    GLfloat strip0[4];
    glGetFloatv(GL_CURRENT_COLOR, strip0);
    for (const FbPrim& p : got) {
        for (const auto& v : p.v) {
            EXPECT_NEAR(v.r, strip0[0], 1e-3);
            EXPECT_NEAR(v.g, strip0[1], 1e-3);
            EXPECT_NEAR(v.b, strip0[2], 1e-3);
        }
    }
}

// Strip lists of kind 0x10000 have clockwise front faces for the call only.
TEST_F(NnCommonFormat, ClockwiseStripsFaceTheViewerAndTheWindingIsRestored)
{
    g_cull = true;
    struct {
        uint32_t type;
        size_t shown;
    } cases[] = {{0x10000, 2}, {0x20000, 0}};
    for (const auto& c : cases) {
        ModelCommonPrimList strip;
        strip.type = c.type;
        strip.setSize = 3;
        strip.strips = {sets({0, 2, 1, 3})};  // clockwise on screen
        LoadedObject model(commonModel(strip));
        ASSERT_NE(model.obj, nullptr);
        EXPECT_EQ(draw(model.obj, 0).size(), c.shown) << std::hex << c.type;
        GLint front = 0;
        glGetIntegerv(GL_FRONT_FACE, &front);
        // The front-face winding must be counter-clockwise again after each draw.
        EXPECT_EQ(front, GL_CCW);
    }
}

// Weighted positions are blended by the palette (which includes the camera);
// a weight naming no palette entry is skipped.
TEST_F(NnCommonFormat, WeightedPositionsAreBlendedAndUnknownEntriesSkipped)
{
    Model m = commonModel({});
    m.nMtxPal = 2;
    ModelCommonArray& pos = m.commonVtxLists[0].lists[0];
    pos = ModelCommonArray();
    pos.type = 0x401;
    pos.elemBytes = 24;
    commonElement(pos, {0.0f, 0.0f, 0.0f, 0, 1, 0.25f});
    commonElement(pos, {0.0f, 0.0f, 0.0f, 1, 0, 1.0f});
    ModelCommonArray four;
    four.type = 0x1001;
    four.elemBytes = 44;
    commonElement(four, {0.0f, 0.0f, 0.0f, 0, 0.5f, 1, 0.5f, 7, 0.3f, 1, 0.0f});
    // The second list is a four-weight list with 44-byte elements: a position and four index-ratio
    // pairs.
    m.commonVtxLists.push_back({{four}});
    ModelCommonPrimList tri;
    tri.type = 0x40000;
    // setSize 1: one index a vertex, so tri draws elements 0, 1 and 0 of the first list.
    tri.setSize = 1;
    tri.triangles = {0, 1, 0};
    ModelCommonPrimList tri4 = tri;
    tri4.triangles = {0, 0, 0};
    m.commonPrimLists = {tri, tri4};
    // The second meshset is expected to draw tri4 from the four-weight list, giving the second
    // primitive.
    m.subobjs[0].meshsets.push_back({0, 0, 0, 1, 1});
    LoadedObject model(m);
    ASSERT_NE(model.obj, nullptr);
    nnMakeTranslateMatrix(&m_pal[0], 8, 8, 0);
    nnMakeTranslateMatrix(&m_pal[1], 40, 20, 0);
    const std::vector<FbPrim> got = nntest::feedback([&] {
        nnDrawObject(model.obj, m_pal, nullptr, 0x80000000u, 0);
    });
    ASSERT_EQ(got.size(), 2u);
    // The first element expects 0.25 of pal[0] at (8, 8) and 0.75 of pal[1] at (40, 20): x = 2 +
    // 30 = 32 and y = 2 + 15 = 17.
    EXPECT_NEAR(got[0].v[0].x, 0.25f * 8 + 0.75f * 40, 1e-3);
    EXPECT_NEAR(got[0].v[0].y, 0.25f * 8 + 0.75f * 20, 1e-3);
    EXPECT_NEAR(got[0].v[1].x, 40, 1e-3) << "ratio 1 on the second entry";
    // Entries 0 and 1 take 0.5 each, giving x = 24 and y = 14. The 0.3 given to entry 7 adds
    // nothing, since nMtxPal is 2.
    EXPECT_NEAR(got[1].v[0].x, 0.5f * 8 + 0.5f * 40, 1e-3) << "entry 7 names nothing";
    EXPECT_NEAR(got[1].v[0].y, 0.5f * 8 + 0.5f * 20, 1e-3);
}

// Normal lines of a common list: from the tip to the position, the pending
// normal of the set used for a plain position.
TEST_F(NnCommonFormat, NormalLinesRunFromTheTipToThePosition)
{
    LoadedObject model(commonModel(oneTriangle()));
    ASSERT_NE(model.obj, nullptr);
    nnSetNormalLength(5);
    const std::vector<FbPrim> got = draw(model.obj, 0x100);
    // The normal length is restored straight away so the later draw and other tests see length 1.
    nnSetNormalLength(1);
    ASSERT_EQ(got.size(), 3u);
    const float at[3][2] = {{10, 10}, {30, 10}, {10, 30}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].token, GLenum(GL_LINE_TOKEN));
        EXPECT_NEAR(got[i].v[0].x, at[i][0], 1e-3);
        // Because the normal is (0, 1, 0), the first vertex of each line is the tip, 5 pixels
        // above the position.
        EXPECT_NEAR(got[i].v[0].y, at[i][1] + 5, 1e-3);
        EXPECT_NEAR(got[i].v[1].x, at[i][0], 1e-3);
        EXPECT_NEAR(got[i].v[1].y, at[i][1], 1e-3);
    }
    // Flag 0x200 alone must draw nothing for a common list.
    EXPECT_TRUE(draw(model.obj, 0x200).empty()) << "tangent lines only: nothing for a common list";
}
