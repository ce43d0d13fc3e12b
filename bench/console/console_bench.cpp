// The race console's share of a race frame: what the race feeds it each
// frame for a single race with 19 computer cars, and run(0); then the CPU
// side of its draw (entering the parts' sprites, the layer and the batcher
// passes). Figures to hold: the feed and run under 50 us, the draw under
// 0.3 ms of the calling thread.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "datawriter/car_tune.h"
#include "datawriter/demo_tree.h"
#include "datawriter/race_scripts.h"
#include "datawriter/sprite_set.h"
#include "fbo_param_list.h"
#include "kelmor/bookkeeping.h"
#include "kelmor/car_effects.h"
#include "support/fragile_stage.h"
#include "kelmor/effect/car_eff_model_list.h"
#include "kelmor/console/race_console.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"

namespace {

using namespace nsKelmorGameDef;

struct Race {
    Race()
    {
        char tmpl[] = "/tmp/kelmor-console-bench-XXXXXX";
        dir = mkdtemp(tmpl) != nullptr ? tmpl : "";
        std::string error;
        ok = !dir.empty() && demodata::writeSpriteSet(dir, &error) && demodata::writeRaceScripts(dir, &error) &&
             demodata::writeCarTuneScripts(dir, &error) && chdir(dir.c_str()) == 0;
        ok = ok && clGraphics::create(clGraphicParam(1280, 768, 60, true)) && mmCreateTextureControler() &&
             clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL);
        ok = ok && clImageResourceManager::create(ImageListGet(), ImageListMemberGet()) != nullptr;
        clBookkeeping::create();
        clCarEffModelList::create();
        clBoostBonusManager::create();
        new testsupport::FragileStage();  // held for the whole run
        clGameIo::create();
        clGameIo::getInstance().setGameMode(GAME_MODE_SINGLE);
        clGameIo::getInstance().setStageId(STAGE_ID_GRAND_CANYON);
        ok = ok && clRaceService::create(true);
        if (ok) {
            console.reset(new clRaceConsole(GAME_MODE_SINGLE, PLAYER_ID_1, STAGE_ID_GRAND_CANYON, 19, false));
            console->setRankAll(19);
            console->setLapAll(3);
            console->setLap(0);
            console->setCountDownConsoleDisp(true);
        }
    }
    // The data folder goes; what the race holds is left to the process's end.
    ~Race()
    {
        if (!dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
    // One frame of the feed as the race sends it.
    void feed(int frame)
    {
        clRaceConsole& k = *console;
        k.setTimeLimit(90.0f - float(frame) / 60.0f);
        k.setTotalTime(float(frame) / 60.0f);
        k.setTimeExtend(0, 0.0f);
        for (int car = 0; car < 20; ++car) {
            k.setPosition(emPlayerId(car == 0 ? PLAYER_ID_1 : PLAYER_COM_TOP + car - 1),
                          clVector3(float(car), 0.0f, float(frame)), 0.0f);
        }
        k.setCameraPosition(0.0f, 5.0f, float(frame));
        k.setRank((frame / 50) % 20);
        k.setBoostGauge(float(frame % 300) / 300.0f, false);
        k.setBoostPoint(frame % 97 == 0 ? 12 : 0);
        k.setSpeed(frame % 220);
        k.run(0);
    }
    std::string dir;
    bool ok = false;
    std::unique_ptr<clRaceConsole> console;
};

Race& race()
{
    static Race r;
    return r;
}

void BM_ConsoleFeedAndRun(benchmark::State& state)
{
    Race& r = race();
    if (!r.ok) {
        state.SkipWithError("no race (needs an X display and the demo data)");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        r.feed(frame++);
    }
}
BENCHMARK(BM_ConsoleFeedAndRun);

void BM_ConsoleDraw(benchmark::State& state)
{
    Race& r = race();
    if (!r.ok) {
        state.SkipWithError("no race (needs an X display and the demo data)");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        r.feed(frame++);
        r.console->draw();
    }
    glFinish();
}
BENCHMARK(BM_ConsoleDraw);

}  // namespace
