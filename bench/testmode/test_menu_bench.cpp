// One frame of the operator test mode on a full page: the tick of the menu
// stack and the rendering of 24 rows into the debug text. Figure to hold:
// under 0.2 ms of the calling thread, with no allocation.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "alloc_count.h"
#include "kelmor/testmode/demodraw.h"
#include "kelmor/testmode/my_tcl_test.h"
#include "kernel/debug_font.h"
#include "kernel/graphics.h"
#include "nn/nnprint.h"
#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

namespace {

void BM_TestMenuFullPage(benchmark::State& state)
{
    if (!clGraphics::isLive() && !clGraphics::create(clGraphicParam(640, 480, 60, true))) {
        state.SkipWithError("no display");
        return;
    }
    clDebugFont::create(12, 20);
    DemoDraw draw;
    MY_TCL_TEST root;
    TCL_MENU page;
    TCL_TITLE_ITEM title("FULL PAGE");
    // 22 value rows under the two-row title: the whole 24-row screen.
    static char values[22][16];
    std::vector<TCL_STRING_ITEM> rows;
    rows.reserve(22);
    for (int i = 0; i < 22; ++i) {
        std::snprintf(values[i], sizeof values[i], "  %5d", i * 37);
        rows.emplace_back("VALUE ROW CAPTION", values[i]);
    }
    TCL_CURSOR_ITEM cursor("CURSOR ROW");
    page.AddItem(&title);
    for (TCL_STRING_ITEM& r : rows) {
        page.AddItem(&r);
    }
    page.AddItem(&cursor);
    page.SetCursor(0);
    root.AddMenu(&page);
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        const long before = l_allocations.load(std::memory_order_relaxed);
        root.OnTick(frames % 7 == 0 ? TCL_EVENT(TCL_EVENT_DOWN) : TCL_EVENT(0));
        root.OnRender(TCL_LOCATOR(11, 2));
        allocations += l_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
        state.PauseTiming();
        nnFlushPrint();  // the graphics frame's share, not the menus'
        state.ResumeTiming();
    }
    state.counters["allocations_per_frame"] = double(allocations) / double(frames > 0 ? frames : 1);
}
BENCHMARK(BM_TestMenuFullPage)->Unit(benchmark::kMicrosecond);

}  // namespace
