// The busiest frame of a versus result: twelve landing icons, ten takedown
// icons, the win marks and a strip of forty computer cars, updated and
// entered into a batcher.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "datawriter/car_tune.h"
#include "datawriter/race_scripts.h"
#include "datawriter/sprite_set.h"
#include "kelmor/console/race_result_vs.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "kernel/graphics.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_manager.h"

using namespace nsKelmorGameDef;

static void BM_VersusResultBusiestFrame(benchmark::State& state)
{
    char dir[] = "/tmp/kelmor-bench-XXXXXX";
    char old[4096];
    std::string error;
    if (mkdtemp(dir) == nullptr || getcwd(old, sizeof old) == nullptr ||
        !demodata::writeSpriteSet(dir, &error) || !demodata::writeRaceScripts(dir, &error) ||
        !demodata::writeCarTuneScripts(dir, &error) || chdir(dir) != 0) {
        state.SkipWithError("no demo data");
        return;
    }
    // The batcher wants the graphics frame (under Xvfb in make bench).
    if (!clGraphics::isLive() && !clGraphics::create(clGraphicParam(1280, 768, 60, true))) {
        state.SkipWithError("no graphics frame");
        return;
    }
    mmCreateTextureControler();
    clImageResourceManager::create(ImageListGet(), ImageListMemberGet());
    // A game left by an earlier benchmark (a unison race) would take the unison path.
    clRaceService::destroy();
    clGameIo::destroy();
    clGameIo::create();
    clGameIo::getInstance().setGameMode(GAME_MODE_VERSUS);
    clGameIo::getInstance().setStageId(STAGE_ID_GRAND_CANYON);
    clRaceService::create(true);
    clGameRule::clCarWork& car = clRaceService::getInstance().getGameRule().mimp_car_list[0];
    car.m_solo_work[0].m_num_playercar_takedown = 10;
    car.m_solo_work[0].m_num_othercar_takedown = 40;
    for (int i = 0; i < 16; ++i) {
        car.m_solo_work[0].m_takedown_log[i] = emPlayerId(1 + i % 3);
    }
    cRaceLandData land;
    for (int i = 0; i < 12; ++i) {
        land.addAmazing(false);
    }
    clSpriteManager sprites(1024);
    {
        clRaceResult_VS screen(&sprites, STAGE_ID_GRAND_CANYON);
        screen.setGoalData(true, 1, 150.0f, 1234567, 12, 0, GAME_MODE_VERSUS, &land, 0);
        for (int f = 0; f < 5000 && screen._kSubMode < 8; ++f) {
            sprites.begin();
            screen.update();
            screen.draw();
            sprites.end();
        }
        if (screen._kSubMode != 8) {
            state.SkipWithError("the screen did not reach its hold");
        }
        for (auto _ : state) {
            // The hold: every animation steps and every icon is entered.
            screen._nWaitCount = 0;
            sprites.begin();
            screen.update();
            screen.draw();
            sprites.end();
            benchmark::DoNotOptimize(sprites.getPacketCount());
        }
    }
    clRaceService::destroy();
    clGameIo::destroy();
    clImageResourceManager::destroy();
    mmDestoryTextureControler();
    if (chdir(old) != 0) {
        state.SkipWithError("cannot return to the working folder");
    }
}
BENCHMARK(BM_VersusResultBusiestFrame)->Unit(benchmark::kMicrosecond);
