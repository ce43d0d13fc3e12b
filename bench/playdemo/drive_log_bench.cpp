// Loading a whole replay log, and saving a whole ghost to disk, synced.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "kelmor/car/car_drive_log.h"

namespace {

// Each field either is constant or follows k, and k & 1 alternates between 0 and 1, so consecutive
// records differ.
stDriveLogFrameData_ record(int k)
{
    float f = static_cast<float>(k);
    return {0.1f, 1.0f, 0.0f, f, 2.0f, -f, 0.0f, 0.01f * f, 0.0f, k & 1, 0.5f};
}

std::string tempFolder()
{
    // mkdtemp fills in the XXXXXX in place. When it fails the caller gets an empty string.
    char dir[] = "/tmp/kelmor-bench-XXXXXX";
    return mkdtemp(dir) != nullptr ? dir : std::string();
}

}  // namespace

static void BM_LoadReplayLog20000(benchmark::State& state)
{
    std::string dir = tempFolder();
    std::string path = dir + "/replay.log";
    clCarDriveLog2 rec;
    rec.InitLog(0, 1, 2, 19, 0, 20000);
    rec.StartRec();
    for (int k = 0; k < 20000; ++k) rec.UpdateRec(record(k));
    // An empty dir is checked only at saving, because the recording itself needs no folder.
    if (dir.empty() || !rec.endSaveLog(path.c_str())) {
        state.SkipWithError("cannot write the log");
        return;
    }
    for (auto _ : state) {
        clCarDriveLog2 log;
        // A fresh log object each iteration means no loaded state carries over between loads.
        benchmark::DoNotOptimize(log.LoadLogFile(clCarDriveLog2::VERSION, path.c_str()));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadReplayLog20000)->Unit(benchmark::kMillisecond);

static void BM_SaveGhost18000Synced(benchmark::State& state)
{
    std::string dir = tempFolder();
    std::string path = dir + "/ghost_car_stage1.log";
    clCarDriveLog4GhostCar ghost;
    // The capacity of 18000 matches the number of records recorded below.
    ghost.InitLog(18000, 2, 0.0f);
    ghost.StartRec();
    for (int k = 0; k < 18000; ++k) ghost.UpdateRec(record(k));
    for (auto _ : state) {
        // Every iteration saves the same recorded ghost to the same path, writing over the
        // previous file.
        if (!ghost.endSaveLog(path.c_str(), 95.5f)) {
            state.SkipWithError("cannot save the ghost");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveGhost18000Synced)->Unit(benchmark::kMillisecond);
