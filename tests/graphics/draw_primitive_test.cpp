/*
 * Tests the primitive loader, which reads a model file holding exactly one four-vertex strip into
 * a flat vertex array. The loader picks the vertex format from the attributes present, refuses and
 * names any other layout, and rewrites the colours when the draw alpha changes. The quad builder
 * varies the attributes and the index order, and the fixture saves each model beside a white
 * texture and reads colour words straight from the vertex data.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <string>
#include <vector>

#include "datawriter/dds_writer.h"
#include "datawriter/model_writer.h"
#include "graphics/draw_scene.h"
#include "kernel/draw_primitive.h"

namespace {

using namespace demodata;

// A quad of half size 0.5 at the origin facing +z as one strip of four
// vertices, whose index buffer names them in the order given.
Model quad(bool normals, bool colours, bool uvs, std::vector<uint16_t> order = {0, 1, 2, 3})
{
    Model m = boxModel("white.dds", 1.0f);
    // Without UVs the texture file, the material's texture and the subobject's texture numbers are
    // all removed, so nothing refers to a texture.
    if (!uvs) {
        m.texFiles.clear();
        m.materials[0].textures.clear();
        m.subobjs[0].texNums.clear();
    }
    ModelVertexList v;
    const float xs[4] = {-0.5f, 0.5f, -0.5f, 0.5f}, ys[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (int k = 0; k < 4; ++k) {
        v.positions.insert(v.positions.end(), {xs[k], ys[k], 0.0f});
        if (normals) v.normals.insert(v.normals.end(), {0, 0, 1});
        if (uvs) v.uvs.insert(v.uvs.end(), {xs[k] + 0.5f, ys[k] + 0.5f});
        // The first byte, 0x10 * (k + 1), tells the vertices apart: 0x10 to 0x40. The last byte,
        // 0xC8 (200), is what the alpha tests scale.
        if (colours) v.colors.insert(v.colors.end(), {uint8_t(0x10 * (k + 1)), 0x80, 0xFF, 0xC8});
    }
    m.vtxLists = {v};
    ModelPrimList p;
    p.prims = {order};
    m.primLists = {p};
    return m;
}

using graphicstest::DrawScene;
class DrawPrimitive : public DrawScene {
protected:
    std::string put(const std::string& rel, const Model& m)
    {
        write(rel, writeModelFile(m));
        // Each model names white.dds, so an all-white texture is written into the model's folder.
        write(rel.substr(0, rel.rfind('/') + 1) + "white.dds", checkerDds(4, 0xFFFFFFFF, 0xFFFFFFFF));
        return path(rel);
    }
    static NNS_MATRIX unit()
    {
        NNS_MATRIX m;
        nnMakeUnitMatrix(&m);
        return m;
    }
    // The colour word of vertex i of a PC strip (position, colour).
    static uint32_t pcColour(const clDrawPrimitive& p, int i)
    {
        // A PC vertex is three position floats and one colour word, four words in all, so vertex
        // i's colour is word i * 4 + 3.
        return static_cast<const uint32_t*>(p.getData())[i * 4 + 3];
    }
};

}  // namespace

TEST_F(DrawPrimitive, TheStripTakesItsVerticesInIndexOrderAndPicksTheFormat)
{
    struct Case {
        bool normals, colours, uvs;
        NNE_PRIM3D_FMT format;
    } cases[] = {
        {true, false, false, NNE_PRIM3D_FMT_PN},
        {true, false, true, NNE_PRIM3D_FMT_PNT},
        {false, true, false, NNE_PRIM3D_FMT_PC},
        {false, true, true, NNE_PRIM3D_FMT_PCT},
        {false, false, true, NNE_PRIM3D_FMT_PCT},
    };
    // Each case gets its own folder, f0 to f4, so no file is reused.
    int n = 0;
    for (const Case& c : cases) {
        // The order {2, 0, 3, 1} puts vertex 2, at (-0.5, 0.5), first, which shows the data
        // follows the index order.
        const std::string file = put("f" + std::to_string(n++) + "/q.lno", quad(c.normals, c.colours, c.uvs, {2, 0, 3, 1}));
        testing::internal::CaptureStderr();
        clDrawPrimitive p(file.c_str());
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(p.isLoad()) << file;
        EXPECT_EQ(p.getFormat(), c.format) << file;
        EXPECT_EQ(p.getVertexNum(), 4);
        const float* first = static_cast<const float*>(p.getData());
        EXPECT_EQ(first[0], -0.5f);  // vertex 2 first
        EXPECT_EQ(first[1], 0.5f);
    }
    clDrawPrimitive pc(put("pc/q.lno", quad(false, true, false, {2, 0, 3, 1})).c_str());
    // Vertex 2's bytes 0x30, 0x80, 0xFF, 0xC8 pack with the first byte highest; vertex 0 leads
    // with 0x10.
    EXPECT_EQ(pcColour(pc, 0), 0x3080FFC8u);
    EXPECT_EQ(pcColour(pc, 1), 0x1080FFC8u);
    // Without colours the PCT vertices are white and opaque.
    testing::internal::CaptureStderr();
    clDrawPrimitive pct(put("pct/q.lno", quad(false, false, true)).c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<const uint32_t*>(pct.getData())[3], 0xFFFFFFFFu);
}

TEST_F(DrawPrimitive, ModelsThatAreNotOneFullStripAreRefusedByName)
{
    Model twoStrips = quad(true, false, false);
    twoStrips.primLists[0].prims = {{0, 1, 2}, {1, 2, 3}};
    Model shortStrip = quad(true, false, false, {0, 1, 2});
    // Four indices alone would pass, so only the mode of 4 makes this model wrong.
    Model triangles = quad(true, false, false, {0, 1, 2, 3});
    triangles.primLists[0].mode = 4;  // GL_TRIANGLES
    struct Case {
        const char* name;
        Model model;
    } cases[] = {
        {"two_strips.lno", twoStrips},       {"short_strip.lno", shortStrip},
        {"triangles.lno", triangles},        {"normals_and_colours.lno", quad(true, true, false)},
        {"positions_alone.lno", quad(false, false, false)},
    };
    for (const Case& c : cases) {
        const std::string file = put(std::string("r/") + c.name, c.model);
        testing::internal::CaptureStderr();
        clDrawPrimitive p(file.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(p.isLoad()) << c.name;
        EXPECT_NE(err.find(c.name), std::string::npos) << err;
    }
    testing::internal::CaptureStderr();
    // A missing file is refused too, and the message names it.
    clDrawPrimitive missing(path("r/missing.lno").c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.lno"), std::string::npos);
    EXPECT_FALSE(missing.isLoad());
}

TEST_F(DrawPrimitive, AlphaIsClampedAndRewritesColoursOnlyWhenItChanges)
{
    clDrawPrimitive blend(put("b/q.lno", quad(false, true, false)).c_str());
    Model add = quad(false, true, false);
    add.logics[0].dstRGB = 1;  // GL_ONE: additive
    clDrawPrimitive additive(put("a/q.lno", add).c_str());
    ASSERT_TRUE(blend.isLoad());
    ASSERT_TRUE(additive.isLoad());
    EXPECT_EQ(blend.getBlend(), NNE_PRIM_BLEND_BLEND);
    EXPECT_EQ(additive.getBlend(), NNE_PRIM_BLEND_ADD);
    const NNS_MATRIX at = unit();

    blend.begin();
    blend.draw(at, 1.5f);  // 1: what the colours already hold
    EXPECT_EQ(blend.getAlpha(), 1.0f);
    EXPECT_EQ(blend.getColorRewriteCount(), 0);
    // -0.2 clamps to 0, which changes the alpha and causes the first rewrite.
    blend.draw(at, -0.2f);
    EXPECT_EQ(blend.getAlpha(), 0.0f);
    // The same clamped alpha again causes no rewrite, so the count stays at 1.
    blend.draw(at, -0.2f);
    EXPECT_EQ(blend.getColorRewriteCount(), 1);
    EXPECT_EQ(pcColour(blend, 0), 0x1080FF00u);  // alpha only
    blend.draw(at, 0.5f);
    // Alpha 0.5 scales the stored 200 to 100, 0x64, in the last byte only.
    EXPECT_EQ(pcColour(blend, 0), 0x1080FF64u);
    blend.end();

    additive.begin();
    additive.draw(at, 0.5f);
    additive.draw(at, 0.5f);
    additive.end();
    EXPECT_EQ(additive.getColorRewriteCount(), 1);
    // Additive blending scales every byte by 0.5: 0x10 to 0x08, 0x80 to 0x40, 0xFF to 0x7F (127.5
    // truncated), 0xC8 to 0x64. The second draw at the same alpha adds no rewrite.
    EXPECT_EQ(pcColour(additive, 0), 0x08407F64u);  // every channel, truncated
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawPrimitive, APctMeshWithoutColoursDrawsWhiteAndOneOutsideTheViewCallsNoGL)
{
    Model m = quad(false, false, true);
    // An alpha reference of 0 keeps every texel of the white quad.
    m.logics[0].alphaRef = 0.0f;
    testing::internal::CaptureStderr();
    clDrawPrimitive p(put("w/q.lno", m).c_str());
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(p.isLoad());
    NNS_MATRIX at = unit();
    p.begin();
    p.draw(at, 1.0f);
    p.end();
    glFinish();
    std::vector<int> px = pixel(32, 32);
    EXPECT_GT(px[0] + px[1] + px[2], 3 * 240) << px[0] << " " << px[1] << " " << px[2];

    // Behind the camera: skipped before any GL call (the current colour and
    // matrix stay as they were, and the alpha is not taken).
    clear();
    p.begin();
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    const NNS_MATRIX before = nnsPrim3DMatrix;
    // At z = 20 the quad lies behind the camera at z = 6, which looks down -z.
    nnMakeTranslateMatrix(&at, 0, 0, 20);
    p.draw(at, 0.5f);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.25f);
    EXPECT_EQ(colour[2], 0.75f);
    EXPECT_EQ(std::memcmp(&before, &nnsPrim3DMatrix, sizeof before), 0);
    EXPECT_EQ(p.getAlpha(), 1.0f);
    p.end();
}
