#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <string>

#include "bench_frame.h"
#include "gl_counts.h"
#include "kernel/debug_font.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

// One frame with no scene: 100 sprites, the fader at half and 2,000
// characters of debug text, from begin to the end of drawing (glFinish);
// pacing and the swap are left out. Mesa draws on threads of its own, so
// the figure is wall time.
static void frameWithoutScene(benchmark::State& state)
{
    if (!benchFrame().ok) {
        state.SkipWithError("no display or no graphics frame");
        return;
    }
    clGraphics& g = clGraphics::getInstance();
    clSpriteManager& sprites = *g.getSpriteManager(clGraphics::SPRITE_PRW_0);
    const std::string line(80, 'K');
    BenchGlCounts counts;
    for (auto _ : state) {
        g.getFader().setFade(0.5f, 0.5f, 0.0f, true);
        for (int i = 0; i < 100; ++i) {
            clSpriteEntry e(i % 2 ? nsSpriteId::IMAGE_ID_SEL_TIPS_SPARK : nsSpriteId::IMAGE_ID_COS_LAP, true);
            e.setPosition(float(i % 10) * 120.0f, float(i / 10) * 70.0f, 0.0f);
            sprites.entry(e);
        }
        for (int row = 0; row < 25; ++row) {
            DebugString(0, row, "%s", line.c_str());
        }
        g.clearGraphicBuffer();
        g.begin();
        g.draw();
        g.end();
        glFinish();
    }
    counts.report(state);
}
// Parts of that frame: the clear and the frame's steps with nothing entered,
// then the same with the fader's full-screen mask.
static void clearOnly(benchmark::State& state)
{
    if (!benchFrame().ok) {
        return;
    }
    clGraphics& g = clGraphics::getInstance();
    g.getFader().setFade(1.0f, 1.0f, 0.0f, true);
    for (auto _ : state) {
        g.clearGraphicBuffer();
        g.begin();
        g.draw();
        g.end();
        glFinish();
    }
}
BENCHMARK(clearOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
static void faderOnly(benchmark::State& state)
{
    if (!benchFrame().ok) {
        return;
    }
    clGraphics& g = clGraphics::getInstance();
    for (auto _ : state) {
        g.getFader().setFade(0.5f, 0.5f, 0.0f, true);
        g.clearGraphicBuffer();
        g.begin();
        g.draw();
        g.end();
        glFinish();
    }
}
BENCHMARK(faderOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(frameWithoutScene)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
