// One frame of "BOOKKEEPING 1/2" over a live JVS manager: the copy of the
// I/O state, the coin and time lines rewritten, the tick and the rendering
// into the debug text. Figure to hold: under 0.1 ms of the calling thread.
#include <benchmark/benchmark.h>

#include "kelmor/records/game_backup.h"
#include "kelmor/testmode/demodraw.h"
#include "kelmor/testmode/my_bookkeeping_menu.h"
#include "kernel/app_system.h"
#include "page_bench.h"

namespace {

void BM_BookkeepingCreditFrame(benchmark::State& state)
{
    PageBenchCabinet cabinet(state);
    if (!cabinet.ok()) {
        return;
    }
    clAppSystem::create();
    clBackup::create();
    {
        DemoDraw draw;
        MY_TCL_TEST menus;
        MT_BOOKKEEPING_CREDIT_MENU page;
        menus.AddMenu(&page);
        menus.OnTick(0);
        PageBenchFrames(state, menus);
    }
    clBackup::destroy();
    clAppSystem::destroy();
}
BENCHMARK(BM_BookkeepingCreditFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
