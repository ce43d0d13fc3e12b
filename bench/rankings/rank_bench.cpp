// A frame of the after-race ranking board (its forty rows refreshed from the
// grades) and of the name entry, over the demo sprite set.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "bench_folder.h"
#include "datawriter/sprite_set.h"
#include "kelmor/menu/menu_rank_manager.h"
#include "kelmor/menu/seq_name_entry.h"
#include "kelmor/records/rank_team_work.h"
#include "kelmor/records/rank_time_attack.h"
#include "kelmor/records/ranking_memory.h"

namespace {

// The demo sprites, written once for both benchmarks.
const std::string& spriteFolder()
{
    // The name is kept in a static string, so the sprites are written at most once per process; if
    // mkdtemp or the write fails, dir stays empty and the next call tries again.
    static std::string dir;
    if (dir.empty()) {
        char d[] = "/tmp/kelmor-bench-rank-XXXXXX";
        std::string error;
        if (mkdtemp(d) != nullptr && demodata::writeSpriteSet(d, &error)) dir = d;
    }
    return dir;
}

// Holds the ranking memory and both grade tables for one benchmark, and the destructor tears them
// down in the reverse of the order they were built.
struct Rankings {
    Rankings()
    {
        stRankingMemory rows;
        rows.init();
        clRankingMemory::create(rows);
        // Both grade tables are sized to the ranking memory's RANK_MAX rows.
        clTimeAttackGrade::create(stRankingMemory::RANK_MAX);
        clTeamWorkGrade::create(stRankingMemory::RANK_MAX);
    }
    ~Rankings()
    {
        clTeamWorkGrade::destroy();
        clTimeAttackGrade::destroy();
        clRankingMemory::destroy();
    }
};

}  // namespace

static void BM_AfterRaceBoardFrame(benchmark::State& state)
{
    BenchFolder in(state, spriteFolder());
    if (!in.ok()) return;
    Rankings rankings;
    auto board = std::make_unique<clRankManager>(nsKelmorGameDef::STAGE_ID_GRAND_CANYON, true);
    board->setRankType(true);
    board->setRankEntry(9, 0, true);
    int frames = 0;
    for (auto _ : state) {
        // After 300 frames a fresh board is built with the clock paused, so every timed frame is
        // one of the first 300 of some board and the rebuild is left out of the timing.
        if (++frames > 300) {
            state.PauseTiming();
            board = std::make_unique<clRankManager>(nsKelmorGameDef::STAGE_ID_GRAND_CANYON, true);
            board->setRankType(true);
            board->setRankEntry(9, 0, true);
            frames = 1;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(board->run());
    }
}
BENCHMARK(BM_AfterRaceBoardFrame);

static void BM_NameEntryFrame(benchmark::State& state)
{
    BenchFolder in(state, spriteFolder());
    if (!in.ok()) return;
    auto entry = std::make_unique<clNameEntry>(0);
    int frames = 0;
    for (auto _ : state) {
        // The name entry is rebuilt in the same way every 1500 frames.
        if (++frames > 1500) {
            state.PauseTiming();
            entry = std::make_unique<clNameEntry>(0);
            frames = 1;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(entry->run());
    }
}
BENCHMARK(BM_NameEntryFrame);
