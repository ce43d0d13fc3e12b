/*
 * Times two scene-graph operations on generated data: computing a 64-node matrix palette from a
 * keyframed motion, and clip-testing 10,000 spheres against a perspective view. Skeleton writes a
 * model image and a motion image into its own byte vectors, sets both up from those bytes, and
 * prepares a 512-matrix stack. The same data pointers are handed back to smpBinReleaseSetUp in its
 * destructor. The clip benchmark sets the global screen, clip volume and projection first, then
 * calls nnSetClipPlane so the planes come from them.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "datawriter/model_writer.h"
#include "kernel/tallowmir/smpbin.h"
#include "nn/nnmath.h"
#include "nn/nnnode.h"

namespace {

// 64 nodes in eight chains of eight, each node with translation, rotation
// and scaling channels of eleven keys.
struct Skeleton {
    Skeleton()
    {
        demodata::Model m = demodata::boxModel("box.dds", 1.0f);
        m.nodes.resize(64);
        for (int i = 1; i < 64; ++i) {
            // When i % 8 == 1 a new chain starts under root 0, otherwise the node hangs off the
            // one before it. For example, node 9 gets parent 0 and node 10 gets parent 9.
            m.nodes[i].parent = (i % 8 == 1) ? 0 : i - 1;
            m.nodes[i].matrix = int16_t(i);
            m.nodes[i].translation[0] = 1;
            m.nodes[i].radius = 1;
        }
        model = demodata::writeModelFile(m);
        // On failure obj stays null, and the benchmark skips with smpBinLastError.
        smpBinSetUpObject(&obj, nullptr, model.data(), uint32_t(model.size()), "bench.lno");

        demodata::ModelMotion mo;
        mo.type = 0x40001;
        mo.endFrame = 100;
        for (int i = 0; i < 64; ++i) {
            demodata::ModelSubmotion t, r, s;
            t.type = 0x700;
            r.type = 0x3800;
            s.type = 0x38000;
            // The three channels share interpolation type, end frame and id; setting id to i ties
            // each triple to node i.
            for (demodata::ModelSubmotion* c : {&t, &r, &s}) {
                c->ipType = 0x40002;
                c->id = i;
                c->endFrame = 100;
            }
            // k from 0 to 10 gives eleven keys at frames 0, 10, …, 100. For k = 3 that is frame
            // 30, translation (1, 0.3, 0), rotation (0x300, -0x180, 0xC0) and scale (1, 1.03, 1).
            for (int k = 0; k <= 10; ++k) {
                float f = float(10 * k);
                demodata::keyF3(t, f, 1, 0.1f * float(k), 0);
                demodata::keyA32x3(r, f, 0x100 * k, -0x80 * k, 0x40 * k);
                demodata::keyF3(s, f, 1, 1 + 0.01f * float(k), 1);
            }
            mo.submotions.insert(mo.submotions.end(), {t, r, s});
        }
        motion = demodata::writeMotionFile(mo);
        smpBinSetUpMotion(&mot, motion.data(), uint32_t(motion.size()), "bench.lnm");
        nnSetUpMatrixStack(&mstk, stack, 512);
    }
    ~Skeleton()
    {
        smpBinReleaseSetUp(model.data());
        smpBinReleaseSetUp(motion.data());
    }
    std::vector<uint8_t> model, motion;
    NNS_OBJECT* obj = nullptr;
    NNS_MOTION* mot = nullptr;
    NNS_MATRIX stack[512];
    NNS_MATRIXSTACK mstk;
};

void BM_MotionPalette64Nodes(benchmark::State& state)
{
    Skeleton sk;
    if (!sk.obj || !sk.mot) {
        state.SkipWithError(smpBinLastError().c_str());
        return;
    }
    std::vector<NNS_MATRIX> pal(64);
    std::vector<NNF_NODESTATUS> stat(64);
    Float frame = 0;
    for (auto _ : state) {
        // The status list is set up again before each call, so every iteration starts from the
        // same node status.
        nnSetUpNodeStatusList(stat.data(), 64, 0);
        nnCalcMatrixPaletteMotion(pal.data(), stat.data(), sk.obj, sk.mot, frame, nullptr, &sk.mstk, 0);
        benchmark::DoNotOptimize(pal.data());
        // The step is not a multiple of the 10-frame key spacing, so calls land at varied points
        // between keys.
        frame += 0.37f;
    }
}
BENCHMARK(BM_MotionPalette64Nodes)->Unit(benchmark::kMicrosecond);

void BM_SphereClip10000(benchmark::State& state)
{
    nngScreen.cx = 480;
    nngScreen.cy = 288;
    nngClip3d = {1000, 1, 479, -480, 287, -288};
    nnMakePerspectiveMatrix(&nngProjectionMatrix, 0x2000, 960.0f / 576.0f, 1, 1000);
    nngProjectionType = NNE_PROJECTION_TYPE_PERSPECTIVE;
    nnSetClipPlane();
    std::vector<NNS_VECTOR> centres(10000);
    for (size_t i = 0; i < centres.size(); ++i) {
        // Centres span x in [-200, 196], y in [-150, 147] and z in [-996, 0]. For example, i =
        // 1234 gives (-64, -114, -237).
        centres[i] = {float(int(i % 100) - 50) * 4, float(int(i / 100) - 50) * 3, -float(i % 997)};
    }
    NNS_MATRIX view;
    nnMakeRotateYMatrix(&view, 0x300);
    for (auto _ : state) {
        Uint32 acc = 0;
        for (const NNS_VECTOR& c : centres) {
            // Summing the results and passing acc to DoNotOptimize keeps the clip calls from being
            // dropped.
            acc += nnCalcClip(&c, 2.0f, &view);
        }
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_SphereClip10000)->Unit(benchmark::kMicrosecond);

}  // namespace
