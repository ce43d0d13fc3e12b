// One select-screen frame's track work: the menu camera evaluated at the end
// of the car-select track (every key walked), the six decided cars posed,
// and the widgets of a busy menu frame stepped.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "datawriter/menu_data.h"
#include "graphics/bench_frame.h"
#include "kelmor/menu/menu_car_select_part.h"
#include "kelmor/menu/menu_continue_time.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/menu_player_panel.h"
#include "kelmor/menu/menu_stage_select_decide.h"
#include "kelmor/menu/menu_wait_entry_back.h"
#include "kelmor/menu/menu_wait_entry_credit.h"
#include "kelmor/menu/menu_wait_entry_time.h"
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

// Ten menu widgets stepped as the wait entry and the selects step theirs
// each frame: background, both countdowns, the credit prompt, four cabinet
// panels, a car panel and the stage decision overlay.
static void BM_MenuTenWidgetsStepped(benchmark::State& state)
{
    // The widgets load their images into the frame's textures.
    if (!benchFrame().ok || chdir(benchFrame().dir.c_str()) != 0) {
        state.SkipWithError("no graphics frame");
        return;
    }
    clMenuCore::create();
    {
        clMenuWaitEntryBack back;
        back.setState(clMenuWaitEntryBack::ST_ENTRY_LOOP);
        clMenuWaitEntryTime time(20);
        time.setState(clMenuWaitEntryTime::ST_IN);
        clMenuWaitEntryCredit credit(2, nullptr, false);
        credit.setState(clMenuWaitEntryCredit::ST_INS_MORE_COIN);
        std::vector<std::unique_ptr<clMenuWaitEntryPart>> panels;
        for (int i = 0; i < 4; ++i) {
            panels.push_back(std::make_unique<clMenuWaitEntryPart>(clMenuPlayerPanel::emNumber(i), i == 0));
            panels.back()->setState(clMenuPlayerPanel::ST_ENTRY_LOOP);
        }
        clMenuCarSelectPart car;
        car.setState(clMenuCarSelectPart::ST_LOOP_ON);
        clMenuContinueTime cont(10, nullptr);
        cont.setState(clMenuContinueTime::ST_IN);
        clMenuStageSelectDecide decide;
        decide.start();
        for (auto _ : state) {
            back.update();
            time.update();
            credit.update();
            for (auto& p : panels) {
                p->update();
            }
            car.update();
            cont.update();
            decide.update();
        }
    }
    clMenuCore::destroy();
}
BENCHMARK(BM_MenuTenWidgetsStepped);
