#pragma once

#include <benchmark/benchmark.h>

#include "kelmor/testmode/my_tcl_test.h"
#include "kernel/debug_font.h"
#include "kernel/graphics.h"
#include "kernel/jvs.h"
#include "nn/nnprint.h"
#include "sim/jvs_board.h"
#include "standin/baseboard/baseboard_standin.h"
#include "bench_folder.h"

// What a test page's frame needs: the test screen and its font, a fresh path
// root, and one I/O board under a live JVS manager. Skipped with the reason
// when the screen cannot be made.
class PageBenchCabinet {
public:
    explicit PageBenchCabinet(benchmark::State& hstate) : m_root(hstate)
    {
        if (!clGraphics::isLive() && !clGraphics::create(clGraphicParam(640, 480, 60, true))) {
            hstate.SkipWithError("no display");
            return;
        }
        clDebugFont::create(12, 20);
        if (!m_root.ok()) {
            return;
        }
        bbStandinSetJvsBus(&m_bus);
        clJVS::create(false);
        m_ok = true;
    }
    ~PageBenchCabinet()
    {
        if (m_ok) {
            clJVS::destroy();
            bbStandinSetJvsBus(nullptr);
        }
    }
    PageBenchCabinet(const PageBenchCabinet&) = delete;
    PageBenchCabinet& operator=(const PageBenchCabinet&) = delete;

    bool ok() const { return m_ok; }

private:
    BenchRoot m_root;
    JvsBus m_bus{1};
    bool m_ok = false;
};

// The timed frames: the menus' tick and rendering. Drawing the print is the
// graphics frame's share, not the page's.
inline void PageBenchFrames(benchmark::State& hstate, MY_TCL_TEST& hmenus)
{
    for (auto _ : hstate) {
        hmenus.OnTick(0);
        hmenus.OnRender(TCL_LOCATOR(11, 2));
        hstate.PauseTiming();
        nnFlushPrint();
        hstate.ResumeTiming();
    }
}
