#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

#include "datawriter/model_writer.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "kernel/tallowmir/smpbin.h"
#include "kernel/tallowmir/smpglxh/smpglxsys.h"
#include "nn/nndrawobject.h"
#include "nn/nnlight.h"
#include "nn/nnmath.h"
#include "nn/nnsystem.h"
#include "nn/nntexture.h"

namespace {

constexpr int kFrameW = 960, kFrameH = 576;

// The cabinet's frame size, in a window of our own.
bool frameWindow()
{
    static bool ready = [] {
        setenv("LP_NUM_THREADS", "0", 0);
        if (!smpGlxInit()) {
            return false;
        }
        smpGlxInitDisplayMode(SMPGLX_DOUBLE | SMPGLX_DEPTH | SMPGLX_ALPHA);
        smpGlxInitWindowSize(kFrameW, kFrameH);
        smpGlxInitWindowPosition(0, 0);
        SMPGLX_WINDOW* w = smpGlxAllocateWindow();
        if (!w || !smpGlxCreateWindow(w, "kelmor draw bench")) {
            return false;
        }
        orvaglInitProcAddress(0);
        NNS_CONFIG_GL config = {kFrameW, kFrameH};
        nnConfigureSystemGL(&config);
        glViewport(0, 0, kFrameW, kFrameH);
        return true;
    }();
    return ready;
}

// A model set up from its file image and bound, kept for the run.
struct BoundModel {
    explicit BoundModel(const demodata::Model& m) : bytes(demodata::writeModelFile(m))
    {
        smpBinSetUpObject(&obj, nullptr, bytes.data(), Uint32(bytes.size()), "bench.lno");
        if (obj != nullptr) {
            nnBindBufferObjectDirectGL(obj, 0);
        }
    }
    std::vector<uint8_t> bytes;
    NNS_OBJECT* obj = nullptr;
};

// 100 meshsets over 20 materials on the box's vertex list.
demodata::Model manyMeshsets()
{
    demodata::Model m = demodata::boxModel("box.dds", 1.0f);
    const demodata::ModelMaterial mat = m.materials[0];
    for (int i = 0; i < 20; ++i) {
        demodata::ModelColor c;
        c.diffuse[0] = float(i) / 20.0f;
        m.colors.push_back(c);
    }
    m.materials.clear();
    for (int i = 0; i < 20; ++i) {
        demodata::ModelMaterial one = mat;
        one.color = i + 1;
        m.materials.push_back(one);
    }
    m.subobjs[0].meshsets.clear();
    for (int i = 0; i < 100; ++i) {
        m.subobjs[0].meshsets.push_back({0, 0, i / 5, 0, 0});
    }
    return m;
}

// A 72 x 72 grid: 10,082 triangles in 71 strips, lit and textured.
demodata::Model grid()
{
    demodata::Model m = demodata::boxModel("box.dds", 1.0f);
    demodata::ModelVertexList v;
    const int n = 72;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float fx = float(x) / (n - 1) * 2 - 1, fy = float(y) / (n - 1) * 2 - 1;
            v.positions.insert(v.positions.end(), {fx, fy, 0.1f * fx * fy});
            v.normals.insert(v.normals.end(), {0, 0, 1});
            v.uvs.insert(v.uvs.end(), {float(x) / 8, float(y) / 8});
        }
    }
    demodata::ModelPrimList p;
    for (int y = 0; y + 1 < n; ++y) {
        std::vector<uint16_t> strip;
        for (int x = 0; x < n; ++x) {
            strip.push_back(uint16_t(y * n + x));
            strip.push_back(uint16_t((y + 1) * n + x));
        }
        p.prims.push_back(strip);
    }
    m.vtxLists = {v};
    m.primLists = {p};
    return m;
}

void placeCamera(NNS_MATRIX* pal)
{
    NNS_MATRIX44 proj;
    nnMakePerspectiveMatrix(&proj, 0x2000, Float(kFrameW) / kFrameH, 0.5f, 100.0f);
    nnSetProjection(&proj, NNE_PROJECTION_TYPE_PERSPECTIVE);
    nnMakeUnitMatrix(pal);
    pal->M[14] = -3.0f;
}

void lightAndTexture()
{
    static std::vector<Uint64> listBuf(nnEstimateTexlistSize(1) / 8 + 1);
    static GLuint name = 0;
    if (name == 0) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        std::vector<Uint32> texels(64 * 64);
        for (size_t i = 0; i < texels.size(); ++i) {
            texels[i] = ((i / 8 + i / 512) & 1) ? 0xFFFFFFFFu : 0xFF4080C0u;
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        NNS_TEXLIST* list = nullptr;
        nnSetUpTexlist(&list, 1, listBuf.data());
        list->pTexInfoList[0].TexName = name;
        nnSetTextureList(list);
    }
    glEnable(GL_TEXTURE_2D);
    nnInitLight();
    static NNS_LIGHT_PARALLEL sun = {};
    const NNS_RGBA white = {1, 1, 1, 1};
    const NNS_VECTOR dir = {-0.3f, -0.5f, -1.0f};
    nnSetUpParallelLight(&sun, &white, 1.0f, &dir);
    nnSetLight(0, &sun, NNE_LIGHTTYPE_PARALLEL);
    nnSetLightSwitch(0, NNE_TRUE);
    nnSetLightMatrix(nullptr);
    nnPutLightSettings();
}

// What nnDrawObject costs the CPU for a model of many meshsets and materials
// (the driver's rasterising is left to the flush after the timing).
// The bound many-meshset model in front of the lit camera; null without a display.
const NNS_OBJECT* manyMeshsetsScene(benchmark::State& state, NNS_MATRIX* pal)
{
    if (!frameWindow()) {
        state.SkipWithError("no display");
        return nullptr;
    }
    static BoundModel model(manyMeshsets());
    placeCamera(pal);
    lightAndTexture();
    return model.obj;
}

void BM_DrawObjectManyMeshsets(benchmark::State& state)
{
    NNS_MATRIX pal;
    const NNS_OBJECT* obj = manyMeshsetsScene(state, &pal);
    if (obj == nullptr) {
        return;
    }
    for (auto _ : state) {
        nnDrawObject(obj, &pal, nullptr, 0x80000000u, 0);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrawObjectManyMeshsets)->Unit(benchmark::kMillisecond);

void APIENTRY noDraw(GLenum, const GLsizei*, GLenum, const void* const*, GLsizei) {}

// The same with the driver's draw calls left out: what our walk, materials
// and array set-up cost the CPU, with the state calls they make. The
// difference to the above is llvmpipe's vertex work inside the draw calls.
void BM_DrawObjectManyMeshsetsOwnCost(benchmark::State& state)
{
    NNS_MATRIX pal;
    const NNS_OBJECT* obj = manyMeshsetsScene(state, &pal);
    if (obj == nullptr) {
        return;
    }
    const auto draw = _glMultiDrawElements;
    _glMultiDrawElements = noDraw;
    for (auto _ : state) {
        nnDrawObject(obj, &pal, nullptr, 0x80000000u, 0);
    }
    _glMultiDrawElements = draw;
    glFinish();
}
BENCHMARK(BM_DrawObjectManyMeshsetsOwnCost)->Unit(benchmark::kMillisecond);

// One whole frame of a lit, textured 10,000-triangle model at the cabinet's size.
void BM_FrameLitTexturedGrid(benchmark::State& state)
{
    if (!frameWindow()) {
        state.SkipWithError("no display");
        return;
    }
    static BoundModel model(grid());
    NNS_MATRIX pal;
    placeCamera(&pal);
    lightAndTexture();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        nnDrawObject(model.obj, &pal, nullptr, 0x80000000u, 0);
        glFinish();
    }
}
BENCHMARK(BM_FrameLitTexturedGrid)->Unit(benchmark::kMillisecond);

}  // namespace
