// One frame of the select scene as the selects draw it at 1280 x 768: the
// select map and the six cars with the glare, then a card on each sprite
// layer flushed through the off-screen layer. What it asks of GL a frame is
// counted through our GL loader and must not change from frame to frame; the
// heap is not touched once the scene is set up.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <GL/gl.h>

#include <string>

#include "alloc_count.h"
#include "datawriter/car_models.h"
#include "datawriter/menu_data.h"
#include "gl_counts.h"
#include "graphics/bench_frame.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/effect/hdr.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/race/game_io.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_manager.h"

namespace {

// The menu's demo cards: one on the main layer, one on the mask layer.
const int CARD_MAIN = 2585;
const int CARD_MASK = 1788;

void BM_MenuGlaredSceneBothLayers(benchmark::State& state)
{
    BenchFrame& f = benchFrame();
    std::string error;
    if (!f.ok || chdir(f.dir.c_str()) != 0 || !demodata::writeCarModels(f.dir, &error) ||
        !demodata::writeMenuData(f.dir, &error)) {
        state.SkipWithError("no graphics frame or menu data");
        return;
    }
    if (!benchOffscreenBuffers()) {
        state.SkipWithError("no off-screen buffers");
        return;
    }
    clHDR::initClass();
    clGameIo::create();
    clDrawObjectCache::create(8);
    clDrawObjectCache::load("data-kelmor/menu/map/selectmap2.lno", clDrawObjectCache::LOAD_KEY_DEFAULT,
                            clDrawObjectCache::kLOAD_DEFAULT);
    clMenuCore& core = *clMenuCore::create();
    core.loadGraphic();
    clMenuCore::stCamera c;
    c.type = clMenuCore::stCamera::TYPE_MOTION_POS;
    c.motion_pos = {clMenuCore::MOTION_CAR_SELECT, 2, clMenuCore::MOTION_CAR_SELECT, 3, 0.5f};
    core.setCamera(c);
    clSpriteEntry main_card(CARD_MAIN, true);
    main_card.setPosition(64.0f, 144.0f, 0.0f);
    main_card.setScale(1.0f, 1.0f);
    clSpriteEntry mask_card(CARD_MASK, true);
    mask_card.setPosition(584.0f, 570.0f, 0.0f);
    mask_card.setScale(1.0f, 1.0f);
    auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        core.drawModel();
        core.beginSprite();
        core.getSpriteManager(clMenuCore::SPR_LAYER_MAIN)->entry(main_card);
        core.getSpriteManager(clMenuCore::SPR_LAYER_MASK)->entry(mask_card);
        core.endSprite();
        core.drawSprite(true, false);
        glFinish();
    };
    // The first frames make what the scene keeps.
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    BenchGlCounts counts;
    long allocations = 0;
    long frames = 0;
    long varying = 0;
    unsigned long long first_draws = 0;
    unsigned long long first_binds = 0;
    for (auto _ : state) {
        const OrvaglCounts before = orvaglTotalCounts();
        const long allocated = benchAllocations();
        frame();
        allocations += benchAllocations() - allocated;
        const OrvaglCounts one = orvaglTotalCounts() - before;
        const unsigned long long binds = one.textureBinds + one.bufferBinds + one.framebufferBinds;
        if (frames == 0) {
            first_draws = one.draws;
            first_binds = binds;
        } else if (one.draws != first_draws || binds != first_binds) {
            ++varying;
        }
        ++frames;
    }
    counts.report(state);
    state.counters["allocations_per_frame"] = double(allocations) / double(frames > 0 ? frames : 1);
    state.counters["frames_unlike_the_first"] = double(varying);
    clMenuCore::destroy();
    clDrawObjectCache::destroy();
    clGameIo::destroy();
    clHDR::freeClass();
}
BENCHMARK(BM_MenuGlaredSceneBothLayers)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
