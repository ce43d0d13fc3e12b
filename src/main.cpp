#include <memory>

#include "kelmor/test_drive.h"
#include "kernel/crash_trace.h"
#include "startup.h"
#ifndef KELMOR_CABINET_HARDWARE
// Off the cabinet, the simulated I/O board answers on the JVS bus and the
// simulated wheels and seat on their serial lines.
#include "sim/jvs_board.h"
#include "sim/seat_controller.h"
#include "sim/steer_units.h"
#include "standin/baseboard/baseboard_standin.h"
#endif

#ifndef KELMOR_CABINET_HARDWARE
namespace {

std::unique_ptr<JvsBus> l_bus;
std::unique_ptr<SimSteerUnits> l_steer_units;
std::unique_ptr<SimSeat> l_seat;

// After shut-down has let go of the devices: the simulated cabinet stops
// before the statics its threads read go.
void simulatedCabinetStop()
{
    l_seat.reset();
    l_steer_units.reset();
    bbStandinSetJvsBus(nullptr);
    l_bus.reset();
}

void simulatedCabinetStart()
{
    l_bus = std::make_unique<JvsBus>(1);
    l_bus->setPadFeed(true);
    bbStandinSetJvsBus(l_bus.get());
    // The keyboard keeps the wheel channel; the seat drives its switches and volume.
    l_steer_units = std::make_unique<SimSteerUnits>(2);
    l_seat = std::make_unique<SimSeat>(&l_bus->board(0));
    if (l_steer_units->open("/dev/tts/0")) {
        l_steer_units->start();
    }
    if (l_seat->open("/dev/tts/1")) {
        l_seat->start();
    }
    std::atexit(simulatedCabinetStop);
}

}  // namespace
#endif

int main(int hargc, char** hargv)
{
#ifdef KELMOR_DEVELOPMENT
    // A crash in a development run leaves its stack behind for the engineer.
    InstallCrashBacktrace();
#endif
    const emMainOption option = MainOptionDecode(hargc, hargv);
    l_test_mode = option == MAIN_OPTION_TEST_MODE;
#ifndef KELMOR_CABINET_HARDWARE
    simulatedCabinetStart();
#endif
    if (!InitCall1(option == MAIN_OPTION_TEXTURE_CHECK, option == MAIN_OPTION_SPRITE_CHECK)) {
        ExitCall1(0);
    }
    MainRunFlow(option, AllTestDrive);
    ExitCall1(0);
}
