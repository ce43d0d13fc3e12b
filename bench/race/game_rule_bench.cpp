// One referee frame with every car slot in the race: boost gauges, gates,
// mileage (from the stage's mileage model) and ranks, goal and clock.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "bench_folder.h"
#include "race_bench_folder.h"
#include "datawriter/car_tune.h"
#include "datawriter/drive_models.h"
#include "datawriter/race_scripts.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"

using namespace nsKelmorGameDef;

static void BM_GameRuleFrame24Cars(benchmark::State& state)
{
    const std::string dir = raceScriptFolder(state);
    if (dir.empty()) return;
    BenchFolder in(state, dir);
    if (!in.ok()) return;
    clGameIo::create();
    clGameIo::getInstance().setGameMode(GAME_MODE_SINGLE);
    clGameIo::getInstance().setStageId(STAGE_ID_GRAND_CANYON);
    clRaceService::create(true);
    if (!clRaceService::getInstance().getDriveMileage().isInitialized()) {
        state.SkipWithError("the stage's mileage model did not load");
        clRaceService::destroy();
        clGameIo::destroy();
        return;
    }
    clGameRule& rule = clRaceService::getInstance().getGameRule();

    // Every car circles over the start line.
    int frame = 0;
    auto place = [&](int id) {
        float a = 0.02f * static_cast<float>(frame) + 0.26f * static_cast<float>(id);
        nsSystem::nsMath::clVector3f p(1242.0f + 300.0f * std::cos(a), 0.0f, 1400.0f + 300.0f * std::sin(a));
        rule.setCarPosition(static_cast<emPlayerId>(id), p);
    };
    for (int id = 0; id < PLAYER_ALL_ID_TERMINAL; ++id) place(id);
    rule.updateFirst();
    // The cars' record writes belong to the frame too. A circle round the
    // line crosses it backward and forward in turn, so every car stays in
    // the race.
    for (auto _ : state) {
        ++frame;
        for (int id = 0; id < PLAYER_ALL_ID_TERMINAL; ++id) place(id);
        rule.update(false);
    }
    clRaceService::destroy();
    clGameIo::destroy();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameRuleFrame24Cars);
