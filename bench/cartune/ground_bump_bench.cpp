/*
 * Times a frame of ground-bump updates: the demo tree is written to a fresh temporary folder and
 * entered, the bump tables are set up for stage 1, and each iteration updates every wheel with a
 * ground attribute that rotates by car and frame. Finalize and the folder's removal follow the
 * timed loop.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_folder.h"
#include "carcore/grdcoll_def.h"
#include "datawriter/demo_tree.h"
#include "kelmor/car/GroundBumpGenerator.h"

using namespace nsGameRace;

// One race frame's bump work: four wheels on each of 24 cars, on the demo
// tree's stage script. Every update reads three script slots.
static void BM_GroundBumpFrame(benchmark::State& state)
{
    std::string dir = std::filesystem::temp_directory_path().string() + "/kelmor-bench-bump-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string error;
    if (!demodata::writeDemoTree(dir, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    BenchFolder in(state, dir);
    if (!in.ok()) return;
    GroundBumpInitialize(enGROUND_ATTRIBUTE_STAGE_1);
    clGroundBump wheels[24][4];
    for (int car = 0; car < 24; ++car) {
        for (int i = 0; i < 4; ++i) {
            // The first four cars are players, with wheel offsets 0, 100, 200 and 300; the rest
            // are enemies with offset 0.
            wheels[car][i].Init(car < 4 ? enTARGET_CAR_PLAYER : enTARGET_CAR_ENEMY, car < 4 ? 100UL * i : 0UL);
        }
    }
    const unsigned long ground[] = {DART1, DART2, SLOPE | DART1, MUD1, JUMP1 | WOOD1};
    unsigned frame = 0;
    for (auto _ : state) {
        for (int car = 0; car < 24; ++car) {
            for (int i = 0; i < 4; ++i) {
                // (frame + car) % 5 picks the attribute: at frame 3, car 4 gets index 2, SLOPE |
                // DART1, so neighbouring cars differ in the same frame.
                wheels[car][i].Update(ground[(frame + static_cast<unsigned>(car)) % 5]);
            }
        }
        ++frame;
        benchmark::DoNotOptimize(wheels[0][0].m_fBumpValue2);
    }
    GroundBumpFinalize();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GroundBumpFrame);
