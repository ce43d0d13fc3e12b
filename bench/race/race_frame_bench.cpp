// The game logic of one race frame (`updateGame`): input, 19 computer cars,
// the player car, car hits, the referee, with the declarations that stand in
// for the camera, HUD and effects. Every stage, after the countdown.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench_folder.h"
#include "carcore/grdcoll.h"
#include "datawriter/car_tune.h"
#include "datawriter/drive_models.h"
#include "datawriter/race_scripts.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "kernel/input_device.h"

using namespace nsKelmorGameDef;

static void BM_RaceUpdateGame19Cars(benchmark::State& state)
{
    char dir[] = "/tmp/kelmor-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string error;
    if (!demodata::writeRaceScripts(dir, &error) || !demodata::writeCarTuneScripts(dir, &error) ||
        !demodata::writeDriveModels(dir, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    BenchFolder in(state, dir);
    if (!in.ok()) return;
    const emStageId stage = static_cast<emStageId>(state.range(0));
    clInputDevice::create();
    clGameIo::create();
    clGameIo::getInstance().setGameMode(GAME_MODE_SINGLE);
    clGameIo::getInstance().setStageId(stage);
    clGroundColl::setGround(clGameIo::getStageParam(stage)->m_grd_header, nullptr);
    clRaceService::create(true);
    {
        clRace race;
        race.setMaster();
        race.setInputDataUse(true);
        race.m_cnt = 0;  // after the start
        for (auto _ : state) {
            race.updateGame();
        }
    }
    clRaceService::destroy();
    clGameIo::destroy();
    clInputDevice::destroy();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RaceUpdateGame19Cars)->DenseRange(STAGE_ID_TOP, STAGE_ID_END)->Unit(benchmark::kMicrosecond);
