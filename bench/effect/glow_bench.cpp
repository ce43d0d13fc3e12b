// Cost of the race's two post passes at a boost, on the buffers start-up
// makes for a 960 x 576 scene and a 1280 x 768 screen: the speed blur (its
// four layers and the speed lines) into the scene buffer, and the glare
// (downscale, two blur passes, composite, final copy) onto a
// screen-sized target, each to the end of drawing (glFinish). Mesa draws on
// threads of its own, so the figures are wall time; the whole process's CPU
// time beside them is the figure to compare on a shared machine.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>

#include "datawriter/post_shaders.h"
#include "datawriter/sprite_set.h"
#include "fbo_param_list.h"
#include "gl_counts.h"
#include "kelmor/effect/blur.h"
#include "kelmor/effect/hdr.h"
#include "kernel/draw_line.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"

namespace {

const int kSceneW = 960, kSceneH = 576, kScreenW = 1280, kScreenH = 768;

// A scene picture to read: a dim ground, a bright sky band, white lamps and
// depth running from near to the far distance.
void paintScene(clFrameBufferObjectManager& fbo, emDrawBufferId id)
{
    fbo.bind(id);
    glViewport(0, 0, kSceneW, kSceneH);
    glDepthMask(GL_TRUE);
    glClearColor(0.35f, 0.25f, 0.15f, 1.0f);
    glClearDepth(0.9990);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, kSceneH * 2 / 3, kSceneW, kSceneH / 3);
    glClearColor(0.6f, 0.75f, 0.95f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < 8; ++i) {
        glScissor(60 + i * 110, kSceneH / 2, 24, 24);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glClearDepth(1.0);
    fbo.unbind();
}

struct GlowFrame {
    GlowFrame()
    {
        char tmpl[] = "/tmp/kelmor-glow-bench-XXXXXX";
        const std::string dir = mkdtemp(tmpl) != nullptr ? tmpl : "";
        std::string error;
        ok = !dir.empty() && demodata::writeSpriteSet(dir, &error) && demodata::writePostShaders(dir, &error) &&
             chdir(dir.c_str()) == 0;
        // Another benchmark of this program may have made the frame already.
        ok = ok && (clGraphics::isLive() || clGraphics::create(clGraphicParam(kScreenW, kScreenH, 60, true)));
        if (ok && !clImageResourceManager::isLive()) {
            ok = mmCreateTextureControler() &&
                 clImageResourceManager::create(ImageListGet(), ImageListMemberGet()) != nullptr;
        }
        if (ok && !clFrameBufferObjectManager::isLive()) {
            fboParamListSetSize(kSceneW, kSceneH, kScreenW, kScreenH);
            ok = clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL);
        }
        if (!ok) {
            return;
        }
        clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
        ok = fbo.getWidth(DRAW_BUFFER_ID_MAIN1) == kSceneW && fbo.getHeight(DRAW_BUFFER_ID_MAIN1) == kSceneH &&
             fbo.getWidth(DRAW_BUFFER_ID_CONSOLE_LAYER) == kScreenW;
        // The glare's programs first, then the objects that refer to them.
        clHDR::initClass();
        hdr = std::make_unique<clHDR>();
        blur = std::make_unique<clBlur>();
        paintScene(fbo, DRAW_BUFFER_ID_MAIN1);
        clGraphics::getInstance().getView().setDrawRect(0, 0, kScreenW, kScreenH);
        ok = ok && glGetError() == GL_NO_ERROR;
        // At a boost: layers and lines on every draw.
        blur->setState(true);
        blur->setFocusLine(true);
        blur->setFeadPer(1.0f);
        blur->setViewType(clBlur::BLUR_TYPE_OBJECTIVE);
        // Mesa builds a program's variants on its first draws: not measured.
        for (int i = 0; i < 3; ++i) {
            blurPass();
            glarePass();
        }
        glFinish();
        ok = ok && glGetError() == GL_NO_ERROR;
    }
    // Into the scene buffer from the picture of the frame before.
    void blurPass()
    {
        clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
        fbo.bind(DRAW_BUFFER_ID_MAIN2);
        glViewport(0, 0, kSceneW, kSceneH);
        blur->draw(DRAW_BUFFER_ID_MAIN1);
        fbo.unbind();
    }
    void glarePass()
    {
        clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
        fbo.bind(DRAW_BUFFER_ID_CONSOLE_LAYER);
        hdr->draw_(DRAW_BUFFER_ID_MAIN1, false, -1.0f);
        fbo.unbind();
    }
    bool ok = false;
    std::unique_ptr<clHDR> hdr;
    std::unique_ptr<clBlur> blur;
};

GlowFrame& glowFrame()
{
    static GlowFrame f;
    return f;
}

// The frame, or null with the benchmark skipped and the reason given.
GlowFrame* readyGlowFrame(benchmark::State& state)
{
    GlowFrame& f = glowFrame();
    if (!f.ok) {
        state.SkipWithError("no display, no frame buffers or no glare programs");
        return nullptr;
    }
    return &f;
}

void BM_Blur(benchmark::State& state)
{
    GlowFrame* ready = readyGlowFrame(state);
    if (ready == nullptr) {
        return;
    }
    GlowFrame& f = *ready;
    for (auto _ : state) {
        f.blurPass();
        glFinish();
    }
}
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_Glare(benchmark::State& state)
{
    GlowFrame* ready = readyGlowFrame(state);
    if (ready == nullptr) {
        return;
    }
    GlowFrame& f = *ready;
    for (auto _ : state) {
        f.glarePass();
        glFinish();
    }
}
BENCHMARK(BM_Glare)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Both, as a race frame at a boost runs them, with their GL work a frame.
void BM_BlurAndGlare(benchmark::State& state)
{
    GlowFrame* ready = readyGlowFrame(state);
    if (ready == nullptr) {
        return;
    }
    GlowFrame& f = *ready;
    BenchGlCounts counts;
    for (auto _ : state) {
        f.blurPass();
        f.glarePass();
        glFinish();
    }
    counts.report(state);
}
BENCHMARK(BM_BlurAndGlare)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The floor under those figures on this renderer: one textured copy of the
// scene-sized picture onto the screen-sized target, as the glare's last step.
void BM_ScreenCopyFloor(benchmark::State& state)
{
    if (readyGlowFrame(state) == nullptr) {
        return;
    }
    clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
    for (auto _ : state) {
        fbo.bind(DRAW_BUFFER_ID_CONSOLE_LAYER);
        glViewport(0, 0, kScreenW, kScreenH);
        draw_texture_2D(fbo.getColorTextureGLId(DRAW_BUFFER_ID_MAIN1), false, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1);
        fbo.unbind();
        glFinish();
    }
}
BENCHMARK(BM_ScreenCopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Blur and glare against one plain copy, alternating in the same run so that
// the renderer's speed and the machine's load cancel out: "over_copy" is the
// figure to hold (at most 6.5), in the process's CPU time.
void BM_BlurAndGlareOverCopy(benchmark::State& state)
{
    GlowFrame* ready = readyGlowFrame(state);
    if (ready == nullptr) {
        return;
    }
    GlowFrame& f = *ready;
    clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
    double glow = 0.0, copy = 0.0;
    for (auto _ : state) {
        double from = processSeconds();
        f.blurPass();
        f.glarePass();
        glFinish();
        double mid = processSeconds();
        fbo.bind(DRAW_BUFFER_ID_CONSOLE_LAYER);
        glViewport(0, 0, kScreenW, kScreenH);
        draw_texture_2D(fbo.getColorTextureGLId(DRAW_BUFFER_ID_MAIN1), false, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1);
        fbo.unbind();
        glFinish();
        glow += mid - from;
        copy += processSeconds() - mid;
    }
    state.counters["over_copy"] = copy > 0.0 ? glow / copy : 0.0;
}
BENCHMARK(BM_BlurAndGlareOverCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
