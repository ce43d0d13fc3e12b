// The race console's share of a race frame: a single race with 19 computer
// cars built as the game builds it, its HUD feed (the referee's values, the
// cars and the camera) and run(0); then the CPU side of the console's draw
// (entering the parts' sprites, the layer and the batcher passes). Figures
// to hold: the feed and run under 50 us of the calling thread; the draw's GL
// work a frame, at most 8 draws and 10 texture binds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "carcore/grdcoll.h"
#include "datawriter/demo_tree.h"
#include "fbo_param_list.h"
#include "gl_counts.h"
#include "kelmor/records/bookkeeping.h"
#include "support/records.h"
#include "kelmor/car/car_effects.h"
#include "support/fragile_stage.h"
#include "kelmor/effect/car_eff_model_list.h"
#include "kelmor/console/race_console.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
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
        ok = !dir.empty() && demodata::writeDemoTree(dir, &error) && chdir(dir.c_str()) == 0;
        ok = ok && clGraphics::create(clGraphicParam(1280, 768, 60, true)) && mmCreateTextureControler() &&
             clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL);
        ok = ok && clImageResourceManager::create(ImageListGet(), ImageListMemberGet()) != nullptr;
        testsupport::openPlay(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
        clCarEffModelList::create();
        clBoostBonusManager::create();
        new testsupport::FragileStage();  // held for the whole run
        clGameIo::create();
        clGameIo& io = clGameIo::getInstance();
        io.setGameMode(GAME_MODE_SINGLE);
        io.setStageId(STAGE_ID_GRAND_CANYON);
        io.setOtherCarMember(19);
        ok = ok && clRaceService::create(true);
        if (ok) {
            clGroundColl::setGround(clGameIo::getStageParam(STAGE_ID_GRAND_CANYON)->m_grd_header, nullptr);
            race.reset(new clRace());
            console = race->getConsole();
            ok = console != nullptr;
        }
        if (ok) {
            // Past the opening animations, as by the start of the race.
            for (int i = 0; i < 400; ++i) console->run(0);
            clGameRule& r = clRaceService::getInstance().getGameRule();
            r.mimp_car_list[PLAYER_ID_1].m_lap = 0;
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
    // One frame of the race's feed, the clock and the gauge moving, and run(0).
    void feed(int frame)
    {
        clGameRule& r = clRaceService::getInstance().getGameRule();
        r.setTime(90.0f - float(frame % 5400) / 60.0f);
        r.setBoostPower(PLAYER_ID_1, float(frame % 300) / 300.0f);
        race->updateConsole();
        console->run(0);
    }
    std::string dir;
    bool ok = false;
    std::unique_ptr<clRace> race;
    clRaceConsole* console = nullptr;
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
    BenchGlCounts counts;
    for (auto _ : state) {
        r.feed(frame++);
        r.console->draw();
    }
    glFinish();
    counts.report(state);
}
BENCHMARK(BM_ConsoleDraw);

}  // namespace
