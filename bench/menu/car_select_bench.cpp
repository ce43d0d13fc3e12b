// The busiest frame of the select screens: the car select deciding, its
// panels, icons and cursor stepped, the decided car rocking on its decide
// motion and the camera on the car's decide track, then its sprites entered.
// Figure to hold: under 150 us of the calling thread a frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "datawriter/car_models.h"
#include "datawriter/menu_data.h"
#include "graphics/bench_frame.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/effect/hdr.h"
#include "kelmor/menu/car_select2.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/race/game_io.h"

static void BM_CarSelectDecidingFrame(benchmark::State& state)
{
    BenchFrame& f = benchFrame();
    std::string error;
    if (!f.ok || chdir(f.dir.c_str()) != 0 || !demodata::writeCarModels(f.dir, &error) ||
        !demodata::writeMenuData(f.dir, &error)) {
        state.SkipWithError("no graphics frame or menu data");
        return;
    }
    clHDR::initClass();
    clGameIo::create();
    clDrawObjectCache::create(8);
    clDrawObjectCache::load("data-kelmor/menu/map/selectmap2.lno", clDrawObjectCache::LOAD_KEY_DEFAULT,
                            clDrawObjectCache::kLOAD_DEFAULT);
    clMenuCore& core = *clMenuCore::create();
    core.loadGraphic();
    {
        clCarSelect2Bench screen(5);
        for (auto _ : state) {
            screen.frame();
        }
    }
    clMenuCore::destroy();
    clDrawObjectCache::destroy();
    clGameIo::destroy();
}
BENCHMARK(BM_CarSelectDecidingFrame)->Unit(benchmark::kMicrosecond);
