// One frame of "BOOKKEEPING 1/2" over a live JVS manager: the copy of the
// I/O state, the coin and time lines rewritten, the tick and the rendering
// into the debug text. Figure to hold: under 0.1 ms of the calling thread.
#include <benchmark/benchmark.h>

#include "kelmor/game_backup.h"
#include "kelmor/testmode/demodraw.h"
#include "kelmor/testmode/my_bookkeeping_menu.h"
#include "kelmor/testmode/my_tcl_test.h"
#include "kernel/app_system.h"
#include "kernel/debug_font.h"
#include "kernel/graphics.h"
#include "kernel/jvs.h"
#include "nn/nnprint.h"
#include "sim/jvs_board.h"
#include "standin/baseboard/baseboard_standin.h"
#include "bench_folder.h"

namespace {

void BM_BookkeepingCreditFrame(benchmark::State& state)
{
    if (!clGraphics::isLive() && !clGraphics::create(clGraphicParam(640, 480, 60, true))) {
        state.SkipWithError("no display");
        return;
    }
    clDebugFont::create(12, 20);
    BenchRoot root(state);
    if (!root.ok()) {
        return;
    }
    {
        JvsBus bus(1);
        bbStandinSetJvsBus(&bus);
        clJVS::create(false);
        clAppSystem::create();
        clBackup::create();
        DemoDraw draw;
        MY_TCL_TEST menus;
        MT_BOOKKEEPING_CREDIT_MENU page;
        menus.AddMenu(&page);
        menus.OnTick(0);
        for (auto _ : state) {
            menus.OnTick(0);
            menus.OnRender(TCL_LOCATOR(11, 2));
            state.PauseTiming();
            nnFlushPrint();  // the graphics frame's share, not the page's
            state.ResumeTiming();
        }
        clBackup::destroy();
        clAppSystem::destroy();
        clJVS::destroy();
        bbStandinSetJvsBus(nullptr);
    }
}
BENCHMARK(BM_BookkeepingCreditFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
