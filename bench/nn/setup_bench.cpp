/*
 * Times setting up a large generated model image and one combined XYZ rotation. bigModel writes
 * the image once, outside the timed loop. Each iteration sets the image up and releases it from
 * the same bytes, so the next iteration again starts from the unset image. Throughput is reported
 * as the image size per iteration.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "datawriter/model_writer.h"
#include "kernel/tallowmir/smpbin.h"
#include "nn/nnmath.h"

namespace {

// About 1 MB: a grid of 40 meshes of 800 vertices each, with strips.
std::vector<uint8_t> bigModel()
{
    demodata::Model m = demodata::boxModel("box.dds", 1.0f);
    for (int mesh = 0; mesh < 40; ++mesh) {
        demodata::ModelVertexList v;
        demodata::ModelPrimList p;
        // A side of 28 gives 784 vertices per mesh, with indices 0 to 783, all within uint16_t.
        const int side = 28;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                v.positions.insert(v.positions.end(), {float(x), float(mesh), float(y)});
                v.normals.insert(v.normals.end(), {0, 1, 0});
                // Dividing by 27 maps the grid columns and rows 0..27 onto texture coordinates
                // 0..1.
                v.uvs.insert(v.uvs.end(), {x / 27.0f, y / 27.0f});
            }
        }
        // Each strip zips row y with row y + 1, so y = 0 yields 0, 28, 1, 29, and so on. The
        // result is 27 strips of 56 indices each.
        for (int y = 0; y + 1 < side; ++y) {
            std::vector<uint16_t> strip;
            for (int x = 0; x < side; ++x) {
                strip.push_back(uint16_t(y * side + x));
                strip.push_back(uint16_t((y + 1) * side + x));
            }
            p.prims.push_back(strip);
        }
        m.vtxLists.push_back(v);
        m.primLists.push_back(p);
        // size() - 1 makes the meshset refer to the vertex and primitive lists pushed just above.
        m.subobjs[0].meshsets.push_back({0, 0, 0, int(m.vtxLists.size()) - 1, int(m.primLists.size()) - 1});
    }
    return demodata::writeModelFile(m);
}

void BM_SetUpModel(benchmark::State& state)
{
    std::vector<uint8_t> img = bigModel();
    for (auto _ : state) {
        NNS_OBJECT* obj = nullptr;
        NNS_TEXFILELIST* tex = nullptr;
        smpBinSetUpObject(&obj, &tex, img.data(), Uint32(img.size()), "big.lno");
        if (!obj) {
            state.SkipWithError(smpBinLastError().c_str());
            break;
        }
        benchmark::DoNotOptimize(obj);
        smpBinReleaseSetUp(img.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(img.size()));
    state.counters["bytes"] = double(img.size());
}
BENCHMARK(BM_SetUpModel)->Unit(benchmark::kMicrosecond);

void BM_RotateXYZ(benchmark::State& state)
{
    NNS_MATRIX m;
    nnMakeUnitMatrix(&m);
    Angle32 a = 0;
    for (auto _ : state) {
        nnRotateXYZMatrix(&m, &m, a, a + 0x100, a + 0x200);
        // a keeps advancing, so successive calls rotate by varying angles rather than repeating
        // one input.
        a += 0x31;
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_RotateXYZ);

}  // namespace
