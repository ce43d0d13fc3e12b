// The versus steps of one race frame with four linked cabinets live, this
// one the match server: the liveness check, the catch-up levels, and the
// race data built and queued for the three others. The cabinets are link
// objects on loopback in this process, ticked by hand, as in the versus tests.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench_folder.h"
#include "race_bench_folder.h"
#include "carcore/grdcoll.h"
#include "datawriter/car_tune.h"
#include "datawriter/drive_models.h"
#include "datawriter/race_scripts.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "kernel/input_device.h"
#include "support/versus_link.h"

using namespace nsKelmorGameDef;

static void BM_VersusStepsFourCabinets(benchmark::State& state)
{
    const std::string dir = raceScriptFolder(state);
    if (dir.empty()) return;
    BenchFolder in(state, dir);
    if (!in.ok()) return;
    clInputDevice::create();
    clGameIo::create();
    clGameIo& io = clGameIo::getInstance();
    io.setGameMode(GAME_MODE_VERSUS);
    io.setStageId(STAGE_ID_GRAND_CANYON);
    io.setActiveMachineId(PLAYER_ID_1);
    {
        versuslink::Match match(30, 4, 0);
        if (!match.form()) {
            state.SkipWithError("the four cabinets did not form a match");
        } else {
            clGroundColl::setGround(clGameIo::getStageParam(STAGE_ID_GRAND_CANYON)->m_grd_header, nullptr);
            clRaceService::create(true);
            {
                clRace race;
                race.setInputDataUse(true);
                if (race.getNetInfo().m_live_player_member != 4) {
                    state.SkipWithError("not every cabinet is live");
                }
                int frame = 0;
                for (auto _ : state) {
                    race.updateNet();
                    race.updatePowerLevel();
                    race.m_client_race_data_player = true;
                    race.sendRaceData();
                    // The link's own tick runs on its thread in the game: here, out of the clock.
                    if (++frame % 30 == 0) {
                        state.PauseTiming();
                        match.frame();
                        state.ResumeTiming();
                    }
                }
                state.counters["live"] = race.getNetInfo().m_live_player_member;
            }
            clRaceService::destroy();
        }
    }
    clGameIo::destroy();
    clInputDevice::destroy();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_VersusStepsFourCabinets)->Unit(benchmark::kMicrosecond);
