// One frame of "SEAT MOTION TEST" while UP moves the seat, over a live JVS
// manager: the seat's move and test-mode step, the sensor lines read from a
// copy of the I/O state, the tick and the rendering into the debug text.
// Figure to hold: under 0.1 ms of the calling thread.
#include <benchmark/benchmark.h>

#include "kernel/kelmor_device-sheet.h"
#include "kelmor/testmode/demodraw.h"
#include "kelmor/testmode/my_seat_motion_test_menu.h"
#include "page_bench.h"

namespace {

// A seat that reaches every status at once and takes every move: the page's
// own work is what is measured.
class ReadySeat : public clKelmorSheetDevice {
public:
    static void install()
    {
        clKelmorSheetDevice::destroy();
        sm_instance = new ReadySeat();
    }
    emKelmorSheetGameStatus getReceiveGameStatus() override { return getGameStatus(); }
    bool isReceiveActuatorStatus(emKelmorSheetActuatorStatus) override { return true; }
    bool execTestMode(bool) override { return true; }
    bool sheetMoveTestMode(float) override
    {
        ++m_moves;
        return true;
    }
    int m_moves = 0;

private:
    ReadySeat() : clKelmorSheetDevice(KSGS_NO, true) {}
};

void BM_SeatPageMoveFrame(benchmark::State& state)
{
    PageBenchCabinet cabinet(state);
    if (!cabinet.ok()) {
        return;
    }
    ReadySeat::install();
    auto& seat = static_cast<ReadySeat&>(clKelmorSheetDevice::getInstance());
    {
        DemoDraw draw;
        MY_TCL_TEST menus;
        SEAT_MOTION_TEST_MENU page;
        menus.AddMenu(&page);
        menus.OnTick(0);
        // INITIALIZE, then UP: TEST pressed on each line.
        page.SetCursor(0);
        menus.OnTick(TCL_EVENT_SELECT);
        menus.OnTick(0);
        menus.OnTick(0);
        page.SetCursor(1);
        menus.OnTick(TCL_EVENT_SELECT);
        menus.OnTick(0);
        const int before = seat.m_moves;
        PageBenchFrames(state, menus);
        if (seat.m_moves - before < int(state.iterations())) {
            state.SkipWithError("the seat did not move every frame");
        }
    }
    clKelmorSheetDevice::destroy();
}
BENCHMARK(BM_SeatPageMoveFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
