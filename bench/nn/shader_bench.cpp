/*
 * Times standard-shader work: deriving a shader profile and its name from a material without GL,
 * rebinding a shader whose profile is unchanged, and building the shader set. glReady opens a
 * small window and GL context once and caches the outcome. configureManager points the shader
 * manager at the global g_manager buffer, which outlives every call. A profile registered with
 * nnRegistShaderProfileGL is then built by buildWaiting, and nnReleaseShaderGL ends the benchmarks
 * that built shaders.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "datawriter/std_shader.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "kernel/tallowmir/smpglxh/smpglxsys.h"
#include "nn/nnmaterial.h"
#include "nn/nnstdshader.h"
#include "nn/nnsystem.h"

namespace {

// A window with a current GL context, opened once for the benchmarks that need one.
bool glReady()
{
    // The static lambda runs only on the first call; a failed setup stays failed for the rest of
    // the process.
    static bool ready = [] {
        // An overwrite flag of 0 keeps any value already set in the environment, while the cache
        // setting is forced with 1.
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);  // each build compiles
        if (!smpGlxInit()) {
            return false;
        }
        smpGlxInitDisplayMode(SMPGLX_DOUBLE | SMPGLX_DEPTH | SMPGLX_ALPHA);
        smpGlxInitWindowSize(64, 64);
        smpGlxInitWindowPosition(0, 0);
        SMPGLX_WINDOW* w = smpGlxAllocateWindow();
        if (!w || !smpGlxCreateWindow(w, "kelmor bench")) {
            return false;
        }
        orvaglInitProcAddress(0);
        NNS_CONFIG_GL config = {64, 64};
        nnConfigureSystemGL(&config);
        return true;
    }();
    return ready;
}

std::vector<Uint64> g_manager;

void configureManager()
{
    NNS_SHADER_CONFIG c;
    nnSetUpShaderConfigBasicGL(&c);
    c.nMaxParallelLight = 2;
    c.bLightAmbient = NNE_TRUE;
    c.nUserUniform = 2;
    // The size is in bytes; dividing by 8 and adding one rounds up to whole Uint64 entries. For
    // example, 100 bytes become 13 entries, which is 104 bytes.
    g_manager.assign(nnCalcShaderManageBufferSizeGL(64) / 8 + 1, 0);
    nnConfigureShaderGL(&c, g_manager.data(), 64);
}

Sint32 buildWaiting()
{
    // The shader sources are generated once and reused by every build.
    static const std::string v = demodata::standardVertexShader(), f = demodata::standardFragmentShader();
    // The work buffer is sized from both source lengths and is freed when the function returns.
    std::vector<char> work(nnCalcBuildShaderWorkBufferSizeGL(Uint32(v.size()), Uint32(f.size())));
    return nnBuildShaderGL(work.data(), v.data(), Uint32(v.size()), f.data(), Uint32(f.size()));
}

struct Material {
    Material()
    {
        tex.fType = 0x2;
        tex.Blend = 1;
        desc.pColor = &color;
        desc.fTexType = 0x2;
        desc.nTex = 1;
        desc.pTexDesc = &tex;
        // The chain runs ptr → desc → color and one texture entry. Material holds each part
        // itself, so the pointers are valid only within this object and not in a copy.
        ptr = {0x2, &desc};
    }
    NNS_MATERIAL_STDSHADER_COLOR color = {};
    NNS_MATERIAL_STDSHADER_TEXTURE tex = {};
    NNS_MATERIAL_STDSHADER_DESC desc = {};
    NNS_MATERIALPTR ptr;
};

void BM_ShaderProfileDeriveAndName(benchmark::State& state)
{
    // The texture-unit limit is set by hand, since this benchmark opens no GL context to query it.
    nngGLExtensions.max_texture_units = 16;
    Material m;
    for (auto _ : state) {
        NNS_SHADER_PROFILE p;
        nnSetupShaderProfile(&p, &m.ptr, nullptr, 0x20000000);
        benchmark::DoNotOptimize(nnGetShaderNameGL(&p));
    }
}
BENCHMARK(BM_ShaderProfileDeriveAndName);

void BM_ShaderBindUnchangedProfile(benchmark::State& state)
{
    if (!glReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    configureManager();
    Material m;
    NNS_SHADER_PROFILE p;
    nnSetupShaderProfile(&p, &m.ptr, nullptr, 0);
    nnRegistShaderProfileGL(&p);
    if (buildWaiting() != 0) {
        state.SkipWithError("the standard shader does not build");
        return;
    }
    NNS_DRAWCALLBACK_VAL val = {};
    val.pMaterial = &m.ptr;
    // After the reset the first bind is not compared against an earlier name. The loop then only
    // repeats binds with the same profile.
    nnResetPreShaderName();
    nnBindShaderGL(&val);
    for (auto _ : state) {
        nnBindShaderGL(&val);
    }
    nnReleaseShaderGL();
}
BENCHMARK(BM_ShaderBindUnchangedProfile);

// Building the six default profiles.
void BM_ShaderBuildPerProfile(benchmark::State& state)
{
    if (!glReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        // Configuring the manager and releasing the shaders are left out of the timing; only the
        // build is timed.
        state.PauseTiming();
        configureManager();
        state.ResumeTiming();
        if (buildWaiting() != 0) {
            state.SkipWithError("the standard shader does not build");
            return;
        }
        state.PauseTiming();
        nnReleaseShaderGL();
        state.ResumeTiming();
    }
    // Six profiles an iteration: the time per profile is the inverse of this rate.
    state.SetItemsProcessed(int64_t(state.iterations()) * 6);
}
// Each iteration compiles shaders, so the count is fixed at three.
BENCHMARK(BM_ShaderBuildPerProfile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
