#include "sim/sim_cabinet.h"

#include <cstdlib>
#include <memory>

#include "sim/jvs_board.h"
#include "sim/seat_controller.h"
#include "sim/steer_units.h"
#include "standin/baseboard/baseboard_standin.h"

namespace {

std::unique_ptr<JvsBus> l_bus;
std::unique_ptr<SimSteerUnits> l_steer_units;
std::unique_ptr<SimSeat> l_seat;

void simCabinetStop()
{
    l_seat.reset();
    l_steer_units.reset();
    bbStandinSetJvsBus(nullptr);
    l_bus.reset();
}

}  // namespace

void SimCabinetStart(bool hpad_feed)
{
    if (l_bus != nullptr) {
        return;
    }
    l_bus = std::make_unique<JvsBus>(1);
    l_bus->setPadFeed(hpad_feed);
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
    std::atexit(simCabinetStop);
}
