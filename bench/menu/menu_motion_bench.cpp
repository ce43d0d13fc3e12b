// One select-screen frame's track work: the menu camera evaluated at the end
// of the car-select track (every key walked), and the six decided cars posed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "datawriter/menu_data.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/motion_car.h"

static void BM_MenuCameraCarSelectFrame1230(benchmark::State& state)
{
    char dir[] = "/tmp/kelmor-bench-XXXXXX";
    std::string error;
    if (mkdtemp(dir) == nullptr || !demodata::writeMenuData(dir, &error)) {
        state.SkipWithError("no working folder");
        return;
    }
    BenchFolder in(state, dir);
    if (!in.ok()) return;
    clMenuCore& core = *clMenuCore::create();
    clMenuCore::stCamera c;
    c.type = clMenuCore::stCamera::TYPE_MOTION_FRAME;
    c.motion_frame = {clMenuCore::MOTION_CAR_SELECT, 1230.0f};
    core.setCamera(c);
    clMenuCore::stCamera out;
    for (auto _ : state) {
        core.getConstantCamera(&out);
        benchmark::DoNotOptimize(out.constant.posx);
    }
    clMenuCore::destroy();
}
BENCHMARK(BM_MenuCameraCarSelectFrame1230);

static void BM_MenuDecideMotionsSixCars(benchmark::State& state)
{
    std::vector<std::unique_ptr<clMotionCar>> cars;
    for (int car = 0; car < 6; ++car) {
        const int b = car * 6;
        auto e = [&](int k) { return static_cast<emModelMotionData>(b + k); };
        cars.push_back(std::make_unique<clMotionCar>(clMotionCar::stInitParam{0.0f, e(0), e(1), {e(5), e(3), e(2), e(4)}}));
    }
    float frame = 0.0f;
    for (auto _ : state) {
        // The decided car's frame advances by 2 per screen frame; the last
        // frames walk the most keys.
        frame = frame >= 298.0f ? 200.0f : frame + 2.0f;
        for (auto& c : cars) {
            c->update(frame, false);
        }
        benchmark::DoNotOptimize(cars[0]->getBodyMatrix().M[13]);
    }
}
BENCHMARK(BM_MenuDecideMotionsSixCars);
