/*
 * Draws models through the GL shader path into the test window and compares the pixels read back.
 * The checks cover CPU-blended against GPU-skinned strips, a lit textured cube and a normal-mapped
 * cube against stored PPM references, the shadow-map control, and bound buffer copies against
 * their sources. The NnPicture fixture opens the window, configures the shader manager with one
 * parallel light and releases it after each test. build must run before a draw so that every
 * profile the draw flags need is registered and compiled. Checker installs a texture list for its
 * lifetime and restores the previous one afterwards.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "datawriter/model_writer.h"
#include "datawriter/std_shader.h"
#include "support/gl_window.h"
#include "draw_window.h"
#include "motion_fixture.h"
#include "nn/nndrawobject.h"
#include "nn/nnlight.h"
#include "nn/nnmaterial.h"
#include "nn/nnmath.h"
#include "nn/nnstdshader.h"
#include "nn/nnsystem.h"
#include "nn/nntexture.h"

namespace {

using namespace demodata;

// A strip of 3 x 2 quads bent between two palette matrices, lit and
// untextured.
Model skinnedStrip()
{
    Model m = boxModel("box.dds", 1.0f);
    // A second node gives the strip a second palette matrix to blend towards.
    m.nodes.resize(2);
    m.nodes[1].parent = 0;
    m.nodes[1].matrix = 1;
    m.materials[0].textures.clear();
    ModelVertexList v;
    ModelPrimList p;
    std::vector<uint16_t> strip;
    // Four columns of two vertices each, pushed top then bottom, so the strip's triangles
    // alternate between the rows.
    for (int x = 0; x < 4; ++x) {
        for (int y = 1; y >= 0; --y) {  // counter-clockwise
            v.positions.insert(v.positions.end(), {float(x) - 1.5f, float(y) - 0.5f, 0});
            v.normals.insert(v.normals.end(), {0, 0, 1});
            // The first matrix's weight falls 255, 170, 85, 0 across the columns, so the left
            // column follows matrix 0 alone and the right column matrix 1 alone.
            v.weights.push_back(uint8_t(255 - x * 85));
            v.matrixIndices.insert(v.matrixIndices.end(), {0, 1});
            // Strip indices follow insertion order: each new vertex is the last one added.
            strip.push_back(uint16_t(v.vertexCount() - 1));
        }
    }
    v.indicesPerVertex = 2;
    v.matrices = {0, 1};
    p.prims = {strip};
    m.vtxLists = {v};
    m.primLists = {p};
    m.subobjs[0].type = 0x201;  // opaque, skinned
    return m;
}

// A 4 x 4 checker as texture 0 of the current list while it lives, and with
// a normal map as texture 1: columns alternately flat and tilted towards +s.
struct Checker {
    explicit Checker(bool withNormalMap = false)
    {
        uint32_t texels[16], normals[16];
        for (int i = 0; i < 16; ++i) {
            // (i + i / 4) & 1 flips with each texel and again with each row, giving the checker.
            texels[i] = ((i + i / 4) & 1) ? 0xFFFFFFFFu : 0xFF2060E0u;
            normals[i] = (i & 1) ? 0xFFE680CCu : 0xFFFF8080u;  // (0.6, 0, 0.8) or (0, 0, 1), as A B G R
        }
        const uint32_t* images[2] = {texels, normals};
        const GLint n = withNormalMap ? 2 : 1;
        glGenTextures(n, names);
        for (GLint t = 0; t < n; ++t) {
            glBindTexture(GL_TEXTURE_2D, names[t]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, images[t]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            // Only the GL name is set; the other fields stay zero.
            info[t] = {names[t], 0, 0, 0};
        }
        list = {n, info};
        // Keeps the previous list so the destructor can put it back; copying is deleted because
        // the destructor also deletes the GL names.
        nnGetTextureList(&old);
        nnSetTextureList(&list);
    }
    ~Checker()
    {
        nnSetTextureList(old);
        glDeleteTextures(list.nTex, names);
    }
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;
    GLuint names[2] = {0, 0};
    NNS_TEXINFO info[2];
    NNS_TEXLIST list;
    const NNS_TEXLIST* old = nullptr;
};

// The box with tangents and binormals along its texture axes, a base map and
// a normal map.
Model normalMappedBox()
{
    Model m = boxModel("box.dds", 1.0f);
    ModelVertexList& v = m.vtxLists[0];
    // Four vertices per face, and each face's tangent and binormal are shared by all four.
    for (size_t f = 0; f < v.vertexCount(); f += 4) {
        // Vertices 1 and 2 of a face step one texture axis each from vertex 0.
        const float* p = &v.positions[3 * f];
        float t[3], b[3];
        for (int i = 0; i < 3; ++i) {
            // Half the edge vectors from vertex 0 to vertices 1 and 2.
            t[i] = (p[3 + i] - p[i]) / 2;
            b[i] = (p[6 + i] - p[i]) / 2;
        }
        for (int k = 0; k < 4; ++k) {
            v.tangents.insert(v.tangents.end(), t, t + 3);
            v.binormals.insert(v.binormals.end(), b, b + 3);
        }
    }
    ModelTexRef normal;
    normal.type = 0x1;
    normal.texIndex = 1;
    // Slots in the shader's unit order: the normal map before the base map.
    m.materials[0].textures.insert(m.materials[0].textures.begin(), normal);
    ModelTexFile second;
    second.name = "normal.dds";
    m.texFiles.push_back(second);
    // Subobject texture numbers 0 and 1 refer to Checker's base map and normal map in that order.
    m.subobjs[0].texNums = {0, 1};
    return m;
}

// The cube turned to show three faces, z in front of the eye.
NNS_MATRIX cubePose(Float z)
{
    NNS_MATRIX pal;
    nnMakeUnitMatrix(&pal);
    nnRotateXMatrix(&pal, &pal, 0x0C00);
    nnRotateYMatrix(&pal, &pal, 0x1400);
    // Puts the cube z units along the view axis, in front of the eye for negative z.
    pal.M[14] = z;
    return pal;
}

// A picture against its stored reference (binary PPM under
// tests/nn/reference, bottom row first as GL reads it; rewritten with
// KELMOR_WRITE_REFERENCE set): all but 0.5 % of the channels within 8.
void expectReference(const std::vector<uint8_t>& shot, const char* file)
{
    const std::string path = std::string(KELMOR_SOURCE_DIR) + "/tests/nn/reference/" + file;
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < shot.size(); i += 4) {
        // Drops the alpha byte from each RGBA pixel, keeping only RGB as a P6 file holds it.
        rgb.insert(rgb.end(), shot.begin() + long(i), shot.begin() + long(i) + 3);
    }
    const std::string header = "P6\n" + std::to_string(nntest::kDrawW) + " " + std::to_string(nntest::kDrawH) + "\n255\n";
    // With the variable set, the reference is rewritten first, and the comparison below then runs
    // against the file just written.
    if (std::getenv("KELMOR_WRITE_REFERENCE") != nullptr) {
        std::ofstream out(path, std::ios::binary);
        out << header;
        out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size and header checks come before the pixel loop, so a file of other dimensions fails
    // without indexing past its end.
    ASSERT_EQ(want.size(), header.size() + rgb.size());
    ASSERT_EQ(want.compare(0, header.size(), header), 0);
    int off = 0, worst = 0, lit = 0;
    for (size_t i = 0; i < rgb.size(); ++i) {
        const int d = std::abs(int(uint8_t(want[header.size() + i])) - int(rgb[i]));
        worst = std::max(worst, d);
        off += d > 8;
        // Counts red channels above 60, to tell a drawn cube from a cleared background.
        lit += i % 3 == 0 && rgb[i] > 60;
    }
    EXPECT_GT(lit, 300) << "the cube shows";
    // rgb.size() / 200 is the 0.5 % allowance.
    EXPECT_LE(off, int(rgb.size() / 200)) << "channels more than 8 off " << file << "; worst " << worst;
}

// Our standard shader built for an object's profiles under the given draw
// flags, one parallel light, and a perspective view.
class NnPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        nntest::openDrawWindow();
        NNS_SHADER_CONFIG config;
        nnSetUpShaderConfigBasicGL(&config);
        config.nMaxParallelLight = 1;
        config.bLightAmbient = NNE_TRUE;
        // The byte size is turned into 64-bit words, rounded up by the + 1, so the buffer is
        // 8-byte aligned.
        m_manager.assign(nnCalcShaderManageBufferSizeGL(16) / 8 + 1, 0);
        nnConfigureShaderGL(&config, m_manager.data(), 16);
        nntest::perspectiveAndOneLight(0.3f, -0.4f, -1.0f);
    }
    void TearDown() override
    {
        // Release comes before clearing the profiles, so the next test registers and builds from
        // scratch.
        nnReleaseShaderGL();
        nnClearShaderProfilesGL();
    }
    void build(const NNS_OBJECT* obj, std::initializer_list<NNF_DRAWOBJ> flags)
    {
        // The default shader is registered before the object's profiles; each flag can need a
        // different profile.
        ASSERT_GE(nnRegistDefaultShader(), 0);
        for (NNF_DRAWOBJ f : flags) {
            ASSERT_GE(nnRegistObjectShaderProfilesGL(obj, f), 0);
        }
        const std::string vs = standardVertexShader(), fs = standardFragmentShader();
        // The work buffer is sized from the lengths of the two shader sources.
        std::vector<char> work(nnCalcBuildShaderWorkBufferSizeGL(Uint32(vs.size()), Uint32(fs.size())));
        // Builds one profile per call until none is left unbuilt.
        while (nnGetUnbuildShaderProfileNumberGL() > 0) {
            ASSERT_GE(nnBuildShaderGL(work.data(), vs.data(), Uint32(vs.size()), fs.data(), Uint32(fs.size())), 0);
        }
    }
    std::vector<Uint64> m_manager;
};

}  // namespace

TEST_F(NnPicture, CpuBlendedAndGpuSkinnedDrawTheSamePicture)
{
    LoadedObject model(skinnedStrip());
    ASSERT_NE(model.obj, nullptr);
    // The GPU-skinning flag sits in the upper 32 bits of the draw flags.
    const NNF_DRAWOBJ gpu = NNF_DRAWOBJ(0x2) << 32;
    // Both the CPU and the GPU profile are built up front, since both are drawn below.
    build(model.obj, {0, gpu});
    NNS_MATRIX pal[2];
    nnMakeUnitMatrix(&pal[0]);
    pal[0].M[14] = -5;
    nnMakeUnitMatrix(&pal[1]);
    // Matrix 1 turns about Y and rises 0.5 above matrix 0, so the blended vertices bend between
    // the two.
    nnRotateYMatrix(&pal[1], &pal[1], 0x1800);
    pal[1].M[13] = 0.5f;
    pal[1].M[14] = -5;

    std::vector<uint8_t> pictures[2];
    const NNF_DRAWOBJ flags[2] = {0, gpu};
    for (int i = 0; i < 2; ++i) {
        glClearColor(0, 0, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        nnDrawObject(model.obj, pal, nullptr, 0x80000000u, flags[i]);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        pictures[i] = nntest::readBack();
    }
    int covered = 0, off = 0, worst = 0;
    for (size_t i = 0; i < pictures[0].size(); i += 4) {
        // Counts pixels whose red channel is above 20 in the CPU picture, to show the strip was
        // drawn.
        covered += pictures[0][i] > 20;
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(pictures[0][i + c]) - int(pictures[1][i + c]));
            worst = std::max(worst, d);
            off += d > 8;
        }
    }
    EXPECT_GT(covered, 200) << "the strip shows";
    // size / 4 / 100 allows channel differences on up to 1 % of the pixels.
    EXPECT_LE(off, int(pictures[0].size() / 4 / 100)) << "channels more than 8 apart; worst " << worst;
}

TEST_F(NnPicture, ALitTexturedCubeMatchesItsReferencePicture)
{
    LoadedObject model(boxModel("box.dds", 1.0f));
    ASSERT_NE(model.obj, nullptr);
    build(model.obj, {0});
    // Checker stays alive through the draw, so texture 0 is the checker.
    Checker checker;
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    NNS_MATRIX pal = cubePose(-4);
    glClearColor(0, 0, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    nnDrawObject(model.obj, &pal, nullptr, 0x80000000u, 0);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    expectReference(nntest::readBack(), "lit_cube.ppm");
}

// The same cube with a normal map: the tilted columns catch the light
// differently from the flat ones, which match the picture without the map.
TEST_F(NnPicture, ANormalMappedCubeMatchesItsReferencePicture)
{
    LoadedObject model(normalMappedBox());
    ASSERT_NE(model.obj, nullptr);
    // The flag that drops the normal map is also in the upper 32 bits.
    const NNF_DRAWOBJ noNormalMap = NNF_DRAWOBJ(0x400) << 32;
    build(model.obj, {0, noNormalMap});
    Checker checker(true);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    NNS_MATRIX pal = cubePose(-4);
    std::vector<uint8_t> shots[2];
    const NNF_DRAWOBJ flags[2] = {0, noNormalMap};
    for (int i = 0; i < 2; ++i) {
        glClearColor(0, 0, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        nnDrawObject(model.obj, &pal, nullptr, 0x80000000u, flags[i]);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        shots[i] = nntest::readBack();
    }
    int changed = 0, same = 0;
    for (size_t i = 0; i < shots[0].size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c) {
            d = std::max(d, std::abs(int(shots[0][i + c]) - int(shots[1][i + c])));
        }
        // More than 12 apart counts as changed by the normal map.
        changed += d > 12;
        // Only drawn pixels, red above 20, count as unchanged, so the background cannot satisfy
        // the check.
        same += d <= 2 && shots[0][i] > 20;
    }
    EXPECT_GT(changed, 150) << "the tilted texels are lit differently";
    EXPECT_GT(same, 150) << "the flat texels are lit as without the map";
    expectReference(shots[0], "lit_cube_normal.ppm");
}

TEST_F(NnPicture, TheShadowMapControlDarkensTexelsInShadow)
{
    Model m = boxModel("box.dds", 1.0f);
    // Untextured, so the only difference between the two draws is the shadow control.
    m.materials[0].textures.clear();
    LoadedObject model(m);
    ASSERT_NE(model.obj, nullptr);
    const NNF_DRAWOBJ shadow = 0x20000000;
    build(model.obj, {0, shadow});

    // A hand-made 2 x 1 depth map: the left texel in front of everything,
    // the right one behind; the map's matrix takes eye x to s and puts every
    // point at depth 0.5.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const GLfloat depth[2] = {0.0f, 1.0f};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, 2, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    // Depth comparison is on, so a sample returns the result of comparing the point's depth with
    // the stored depth instead of the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // In column order, s = 0.5 * x + 0.5 and t = r = 0.5. Eye x below 0 gives s below 0.5 and the
    // left texel (depth 0); 0.5 <= 0 fails, so that point is in shadow. On the right, 0.5 <= 1
    // passes.
    NNS_MATRIX44 toMap = {};
    toMap.M[0] = 0.5f;
    toMap.M[12] = 0.5f;
    toMap.M[13] = 0.5f;
    toMap.M[14] = 0.5f;
    toMap.M[15] = 1.0f;
    nnSetMaterialControlShadowMapGL(NNE_SHADOWMAP_1, name, &toMap, 0, 0, 0);

    NNS_MATRIX pal;
    nnMakeUnitMatrix(&pal);
    pal.M[14] = -4;
    // Takes the top byte of the packed pixel as red, on the middle row.
    auto redAt = [](int x) { return int(testsupport::GlWindow::readPixel(x, nntest::kDrawH / 2) >> 24); };
    // Six pixels either side of the centre, one on each half of the depth map.
    const int left = nntest::kDrawW / 2 - 6, right = nntest::kDrawW / 2 + 6;
    int lit[2][2];
    const NNF_DRAWOBJ flags[2] = {0, shadow};
    for (int i = 0; i < 2; ++i) {
        glClearColor(0, 0, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        nnDrawObject(model.obj, &pal, nullptr, 0x80000000u, flags[i]);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        lit[i][0] = redAt(left);
        lit[i][1] = redAt(right);
    }
    // The control is removed before the assertions, so later tests draw without it.
    nnSetMaterialControlShadowMapGL(NNE_SHADOWMAP_1, 0, nullptr, 0, 0, 0);
    glDeleteTextures(1, &name);
    EXPECT_GT(lit[0][0], 40) << "without the control the left is lit";
    EXPECT_NEAR(lit[0][0], lit[0][1], 2);
    EXPECT_LE(lit[1][0], 2) << "the texel in shadow takes the black shadow colour";
    EXPECT_NEAR(lit[1][1], lit[0][1], 2) << "the lit texel is left as it was";
}

// A bound copy draws what its source drew, after the source's file image is
// gone: interleaved arrays copied one by one, skinned lists blended on the CPU
// from the block (flag 0x1) or from a mapped buffer (flag 0), and the GPU path.
TEST_F(NnPicture, ABoundCopyDrawsItsSourcesPictureWithoutTheFileImage)
{
    Model interleaved = boxModel("box.dds", 1.0f);
    interleaved.objectType = 0;
    interleaved.vtxLists[0].interleaved = true;
    // The skinned strip feeds three of the cases, under different bind and draw flags.
    const Model strip = skinnedStrip();
    const NNF_DRAWOBJ gpu = NNF_DRAWOBJ(0x2) << 32;
    struct Case {
        const char* name;
        const Model* model;
        NNF_BINDOBJ bind;
        NNF_DRAWOBJ draw;
    } cases[] = {
        {"interleaved, array by array", &interleaved, 0x2, 0},
        {"separate arrays", &strip, 0x1, 0},
        {"skinned in a buffer, CPU", &strip, 0x0, 0},
        {"skinned in a buffer, GPU", &strip, 0x0, gpu},
    };
    Checker checker;
    // Two palette matrices for the skinned strip, the second turned further about Y.
    NNS_MATRIX pal[2] = {cubePose(-5), cubePose(-5)};
    nnRotateYMatrix(&pal[1], &pal[1], 0x1800);
    auto draw = [&](const NNS_OBJECT* obj, NNF_DRAWOBJ flag) {
        glClearColor(0, 0, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        nnDrawObject(obj, pal, nullptr, 0x80000000u, flag);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return nntest::readBack();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = std::make_unique<LoadedObject>(*c.model);
        ASSERT_NE(src->obj, nullptr);
        // Only the profile for this case's draw flag is built before the source is drawn.
        build(src->obj, {c.draw});
        const std::vector<uint8_t> want = draw(src->obj, c.draw);
        // The byte size becomes 64-bit words so the copy is 8-byte aligned.
        std::vector<uint64_t> block(nnCalcBindBufferObjectSizeGL(src->obj, c.bind) / 8);
        auto* copy = reinterpret_cast<NNS_OBJECT*>(block.data());
        nnBindBufferObjectGL(copy, src->obj, c.bind);
        // Freeing the source and its file image before drawing the copy shows that the copy
        // depends on neither.
        src.reset();
        const std::vector<uint8_t> got = draw(copy, c.draw);
        // Releases what binding created; the block itself is freed by the vector.
        nnDeleteBufferObjectGL(copy);
        int covered = 0, off = 0;
        for (size_t i = 0; i < want.size(); i += 4) {
            // Pixels with red or green set count as drawn, since the background is pure blue.
            covered += want[i] != 0 || want[i + 1] != 0;
            // A pixel differs if any channel is more than 1 apart; none may differ.
            off += std::abs(int(want[i]) - int(got[i])) > 1 || std::abs(int(want[i + 1]) - int(got[i + 1])) > 1 ||
                   std::abs(int(want[i + 2]) - int(got[i + 2])) > 1;
        }
        EXPECT_GT(covered, 200) << "the model shows";
        EXPECT_EQ(off, 0) << "pixels that differ";
    }
}
