/*
 * Draws skinned strips through the object renderer with the CPU blend and with the shader's blend
 * and compares the read-back pixels. The fixture configures a 32-record manager with one parallel
 * light and ambient, and sets a perspective with one light. build registers the default shader and
 * the object's profiles for both blend flags, then compiles the standard shader. The second test
 * writes a model file, damages bytes of its first vertex list, and expects set-up either to refuse
 * with a message or to draw the same on every path.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datawriter/model_writer.h"
#include "datawriter/std_shader.h"
#include "draw_window.h"
#include "motion_fixture.h"
#include "nn/nndrawnormal.h"
#include "nn/nndrawobject.h"
#include "nn/nnlight.h"
#include "nn/nnmath.h"
#include "nn/nnstdshader.h"
#include "nn/nnsystem.h"

namespace {

using namespace demodata;

// The draw flag bit in the high word that the tests pass to get the GPU blend; plain 0 gives the
// CPU one.
const NNF_DRAWOBJ kGpu = NNF_DRAWOBJ(0x2) << 32;

// A flat strip of 3 x 2 quads (z = 0) bent over four palette matrices, with
// normals and vertex colours; `influences` matrices a vertex.
Model skinnedStrip(int influences, bool interleaved)
{
    // The box model is reused for its root, material and subobject; three child nodes use palette
    // matrices 1 to 3, and the textures are cleared so no image is needed.
    Model m = boxModel("box.dds", 1.0f);
    m.nodes.resize(4);
    for (int i = 1; i < 4; ++i) {
        m.nodes[i].parent = 0;
        m.nodes[i].matrix = int16_t(i);
    }
    m.materials[0].textures.clear();
    ModelVertexList v;
    v.interleaved = interleaved;
    ModelPrimList p;
    std::vector<uint16_t> strip;
    for (int x = 0; x < 4; ++x) {
        // Each column adds its top vertex then its bottom one, so the strip alternates rows as x
        // advances.
        for (int y = 1; y >= 0; --y) {  // counter-clockwise
            v.positions.insert(v.positions.end(), {float(x) - 1.5f, float(y) - 0.5f, 0});
            v.normals.insert(v.normals.end(), {0, 0, 1});
            v.colors.insert(v.colors.end(), {uint8_t(60 + 60 * x), uint8_t(200 - 40 * x), uint8_t(100 + 100 * y), 255});
            // Weights that all count: the first ones falling along x, the
            // last one takes the rest.
            for (int j = 0; j + 1 < influences; ++j) {
                // Only influences-1 weights are stored, and the last one is implied. For example,
                // two influences at x = 0 store 80, while four influences at x = 3 store 10, 30
                // and 50.
                v.weights.push_back(uint8_t((160 - 40 * x) / influences + 20 * j));
            }
            for (int j = 0; j < influences; ++j) {
                // Indices cycle through the palette by column: two influences at x = 3 use
                // matrices 3 and 0.
                v.matrixIndices.push_back(uint8_t((x + j) % 4));
            }
            strip.push_back(uint16_t(v.vertexCount() - 1));
        }
    }
    v.indicesPerVertex = influences;
    v.matrices = {0, 1, 2, 3};
    p.prims = {strip};
    m.vtxLists = {v};
    m.primLists = {p};
    m.subobjs[0].type = 0x201;  // opaque, skinned
    return m;
}

// Four palette matrices in front of the eye, one scaled unevenly.
void strippedPalette(NNS_MATRIX pal[4])
{
    for (int i = 0; i < 4; ++i) {
        nnMakeUnitMatrix(&pal[i]);
        nnRotateYMatrix(&pal[i], &pal[i], Angle32(0x600 * i));
        nnRotateXMatrix(&pal[i], &pal[i], Angle32(-0x300 * i));
        pal[i].M[12] = 0.1f * Float(i);
        pal[i].M[13] = -0.2f * Float(i);
        // Every matrix sits at z = -5, in front of the perspective eye.
        pal[i].M[14] = -5;
    }
    nnScaleMatrix(&pal[2], &pal[2], 1.6f, 0.6f, 1.0f);
}

struct Compare {
    // covered counts pixels whose red or green exceeds 10 in a, off counts pixels apart by more
    // than tol, and worst is the largest channel difference.
    int covered = 0, off = 0, worst = 0;
};

// Pixels where a and b differ by more than tol in a channel.
Compare compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tol)
{
    Compare c;
    // Steps over RGBA pixels and compares only RGB; b must be at least as long as a.
    for (size_t i = 0; i < a.size(); i += 4) {
        c.covered += a[i] > 10 || a[i + 1] > 10;
        int d = 0;
        for (size_t k = 0; k < 3; ++k) {
            d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
        }
        c.worst = std::max(c.worst, d);
        c.off += d > tol;
    }
    return c;
}

// The standard shader for an object's profiles, one parallel light, and a
// perspective view.
class NnVertexList : public ::testing::Test {
protected:
    void SetUp() override
    {
        nntest::openDrawWindow();
        NNS_SHADER_CONFIG config;
        nnSetUpShaderConfigBasicGL(&config);
        config.nMaxParallelLight = 1;
        config.bLightAmbient = NNE_TRUE;
        // The same whole-words-plus-one sizing as the Manager helper in the shader test.
        m_manager.assign(nnCalcShaderManageBufferSizeGL(32) / 8 + 1, 0);
        nnConfigureShaderGL(&config, m_manager.data(), 32);
        nntest::perspectiveAndOneLight(0.5f, -0.4f, -1.0f);
    }
    void TearDown() override
    {
        // Each test leaves no built programs or registered profiles for the next.
        nnReleaseShaderGL();
        nnClearShaderProfilesGL();
    }
    // Profiles are registered for both the CPU and the GPU flag, since each flag can derive a
    // different profile, and both must be built before drawing with it.
    void build(const NNS_OBJECT* obj)
    {
        ASSERT_GE(nnRegistDefaultShader(), 0);
        for (NNF_DRAWOBJ f : {NNF_DRAWOBJ(0), kGpu}) {
            ASSERT_GE(nnRegistObjectShaderProfilesGL(obj, f), 0);
        }
        const std::string vs = standardVertexShader(), fs = standardFragmentShader();
        std::vector<char> work(nnCalcBuildShaderWorkBufferSizeGL(Uint32(vs.size()), Uint32(fs.size())));
        ASSERT_EQ(nnBuildShaderGL(work.data(), vs.data(), Uint32(vs.size()), fs.data(), Uint32(fs.size())), 0);
    }
    std::vector<uint8_t> draw(const NNS_OBJECT* obj, NNS_MATRIX* pal, NNF_DRAWOBJ flag)
    {
        // A black clear keeps background pixels out of compare's coverage count.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        nnDrawObject(obj, pal, nullptr, 0x80000000u, flag);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "flags 0x" << std::hex << flag;
        return nntest::readBack();
    }
    std::vector<Uint64> m_manager;
};

}  // namespace

// The CPU blend reads an interleaved list by its stride as GL's own arrays do:
// the same picture as the shader's blend, for one to four influences.
TEST_F(NnVertexList, InterleavedSkinnedListsBlendTheSameOnTheCpuAndTheGpu)
{
    NNS_MATRIX pal[4];
    strippedPalette(pal);
    for (int influences = 1; influences <= 4; ++influences) {
        SCOPED_TRACE(influences);
        LoadedObject model(skinnedStrip(influences, true));
        ASSERT_NE(model.obj, nullptr);
        build(model.obj);
        // The same object is drawn with each blend path, one after the other.
        const std::vector<uint8_t> cpu = draw(model.obj, pal, 0), gpu = draw(model.obj, pal, kGpu);
        const Compare c = compare(cpu, gpu, 1);
        EXPECT_GT(c.covered, 250) << "the strip shows";
        EXPECT_LE(c.off, 6) << "pixels more than 1 level apart; worst " << c.worst;
        // Every model is registered and built afresh, so the previous one's programs and profiles
        // are dropped.
        nnReleaseShaderGL();
        nnClearShaderProfilesGL();
    }
}

namespace {

// A model file image with its first vertex list at hand.
struct Image {
    // The writer's byte image. Word 12 gives the data start; the NLOB chunk leads to the object,
    // and from there to the first vertex list and its array table of 20-byte entries.
    explicit Image(const Model& m) : bytes(writeModelFile(m)) {}
    uint32_t u32(size_t at) const
    {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    void set32(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    size_t data() const { return u32(12); }
    size_t object() const
    {
        // Chunks are walked as id, size and body, the next starting 8 + size bytes on; object()
        // returns 0 when no NLOB chunk is found.
        for (size_t c = data(); c + 16 <= bytes.size(); c += 8 + u32(c + 4)) {
            if (u32(c) == nlChunkId("NLOB")) {
                return data() + u32(c + 8);
            }
        }
        return 0;
    }
    size_t list() const { return data() + u32(data() + u32(object() + 28) + 4); }
    size_t array(int i) const { return data() + u32(list() + 12) + 20 * size_t(i); }
    // A pointer field set to null: 0, and out of the pointer table.
    void nullPointer(size_t field)
    {
        // Each pointer-table entry that pointed at this field, compared with its low two bits
        // masked, is overwritten with a copy of another entry, so no relocation writes the field
        // back.
        set32(field, 0);
        const size_t table = u32(20), n = u32(table + 8);
        const uint32_t rel = uint32_t(field - data());
        for (size_t e = 0; e < n; ++e) {
            if ((u32(table + 16 + 4 * e) & ~3u) == rel) {
                set32(table + 16 + 4 * e, u32(table + 16 + 4 * (e == 0 ? 1 : 0)));
            }
        }
    }
    std::vector<uint8_t> bytes;
};

// Array order of the writer's separate skinned list.
enum { POS, WGT, IDX, NRM, COL };

}  // namespace

// Damaged vertex lists are refused at set-up with a message naming the list
// and the fault, or they draw through every path without a GL error, the CPU
// blend as the GPU one.
TEST_F(NnVertexList, DamagedListsAreRefusedAtSetUpOrDrawEverywhere)
{
    struct Case {
        const char* what;
        std::function<void(Image&)> damage;
        // Text that both smpBinLastError and the error stream must contain.
        const char* refusal;  // null: draws
    } cases[] = {
        {"as written", [](Image&) {}, nullptr},
        {"type word names tangents", [](Image& i) { i.set32(i.list(), i.u32(i.list()) | 0x40); }, "names arrays 0x40"},
        {"type word names coordinates", [](Image& i) { i.set32(i.list(), i.u32(i.list()) | 0x100); },
         "names arrays 0x100"},
        {"byte positions", [](Image& i) { i.set32(i.array(POS) + 8, 0x1400); }, "position array"},
        {"two-component positions", [](Image& i) { i.set32(i.array(POS) + 4, 2); }, nullptr},
        {"four-component positions in twelve bytes", [](Image& i) { i.set32(i.array(POS) + 4, 4); },
         "impossible layout"},
        {"two-component normals", [](Image& i) { i.set32(i.array(NRM) + 4, 2); }, "normal array"},
        {"signed weights", [](Image& i) { i.set32(i.array(WGT) + 8, 0x1400); }, "weight array"},
        {"zero stride", [](Image& i) { i.set32(i.array(POS) + 12, 0); }, "impossible layout"},
        {"odd stride of the weights", [](Image& i) { i.set32(i.array(WGT) + 12, 3); }, nullptr},
        {"odd stride of the colours past the buffer", [](Image& i) { i.set32(i.array(COL) + 12, 5); },
         "outside its vertex buffer"},
        {"no vertex buffer, one buffer to bind",
         [](Image& i) {
             // A word in the object is cleared as well, which the following case leaves alone;
             // only then is the missing vertex buffer refused.
             i.set32(i.object() + 68, 0);
             i.set32(i.list() + 16, 0);
             i.nullPointer(i.list() + 20);
         },
         "no vertex buffer"},
        {"no vertex buffer, arrays bound apart",
         [](Image& i) {
             i.set32(i.list() + 16, 0);
             i.nullPointer(i.list() + 20);
         },
         nullptr},
    };
    NNS_MATRIX pal[4];
    strippedPalette(pal);
    std::vector<uint8_t> written;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh image of the two-influence strip with separate arrays.
        Image img(skinnedStrip(2, false));
        c.damage(img);
        NNS_OBJECT* obj = nullptr;
        testing::internal::CaptureStderr();
        smpBinSetUpObject(&obj, nullptr, img.bytes.data(), Uint32(img.bytes.size()), "damaged.lno");
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.refusal) {
            EXPECT_EQ(obj, nullptr);
            EXPECT_NE(smpBinLastError().find("damaged.lno: vertex list"), std::string::npos) << smpBinLastError();
            EXPECT_NE(smpBinLastError().find(c.refusal), std::string::npos) << smpBinLastError();
            EXPECT_NE(err.find(c.refusal), std::string::npos) << "said on the error stream";
            continue;
        }
        ASSERT_NE(obj, nullptr) << smpBinLastError();
        build(obj);
        const std::vector<uint8_t> cpu = draw(obj, pal, 0);
        // The first case, as written, is the reference picture. Dropping the position z must not
        // change a pixel, since every z is 0.
        if (written.empty()) {
            written = cpu;
        } else if (std::string(c.what) == "two-component positions") {
            EXPECT_LE(compare(cpu, written, 1).off, 0) << "z is 0 all along";
        }
        const Compare gpu = compare(cpu, draw(obj, pal, kGpu), 1);
        EXPECT_GT(gpu.covered, 250);
        EXPECT_LE(gpu.off, 6) << "CPU and GPU blends apart; worst " << gpu.worst;
        // The debug paths read the same arrays.
        for (NNF_DRAWOBJ view : {NNF_DRAWOBJ(0x3000), 0x3000 | kGpu, NNF_DRAWOBJ(0x100), NNF_DRAWOBJ(0x300)}) {
            draw(obj, pal, view);
        }
        // Bound copies, the skinned list in a buffer object or in the block.
        for (NNF_BINDOBJ bind : {0u, 1u}) {
            // The bound copy lives in this block, sized as whole words plus one. Flags 0 and 1
            // place the skinned list either in a buffer object or in the block itself.
            std::vector<uint64_t> block(nnCalcBindBufferObjectSizeGL(obj, bind) / 8 + 1);
            auto* copy = reinterpret_cast<NNS_OBJECT*>(block.data());
            nnBindBufferObjectGL(copy, obj, bind);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            // A bound copy must match the unbound CPU picture exactly within one level, and its
            // GPU picture must stay within the usual six pixels.
            EXPECT_LE(compare(cpu, draw(copy, pal, 0), 1).off, 0) << "bind flag " << bind;
            EXPECT_LE(compare(cpu, draw(copy, pal, kGpu), 1).off, 6) << "bind flag " << bind;
            draw(copy, pal, 0x3000);
            draw(copy, pal, 0x300);
            nnDeleteBufferObjectGL(copy);
        }
        // The image's set-up, the shaders and the profiles are all released before the next case
        // reuses the fixture.
        smpBinReleaseSetUp(img.bytes.data());
        nnReleaseShaderGL();
        nnClearShaderProfilesGL();
    }
}
