#include "support/seat_lamp_board.h"

#include "kelmor/device/cabinet_lamps.h"
#include "kernel/jvs.h"
#include "kernel/kelmor_device-sheet.h"
#include "sim/jvs_board.h"
#include "standin/baseboard/baseboard_standin.h"

namespace testsupport {

namespace {
const uint8_t kSeatLamp = 0x40;
}  // namespace

SeatLampBoard::SeatLampBoard()
{
    bbStandinReset();
    m_bus = std::make_unique<JvsBus>(1);
    bbStandinSetJvsBus(m_bus.get());
    // The && chain stops at the first create that fails, so m_ok is false and later devices stay
    // unmade; the destructor still calls every destroy.
    m_ok = clJVS::create(false, m_clock) && clKelmorSheetDevice::create(KSGS_NO, false) && clHeadLed::create();
}

SeatLampBoard::~SeatLampBoard()
{
    clHeadLed::destroy();
    clKelmorSheetDevice::destroy();
    clJVS::destroy();
    bbStandinReset();
}

void SeatLampBoard::light()
{
    clHeadLed::init(LED_LOGO, 0);
    frame();
}

bool SeatLampBoard::frame()
{
    if (clHeadLed::isLive()) {
        clHeadLed::getInstance().run();
    }
    if (clKelmorSheetDevice::isLive()) {
        clKelmorSheetDevice::getInstance().transData();
    }
    return lit();
}

bool SeatLampBoard::lit()
{
    // The output goes with the next request; its answer comes with the one after.
    for (int tick = 0; tick < 2; ++tick) {
        clJVS::signalFunction_(&clJVS::getInstance());
        clJVS::update();
    }
    return (m_bus->board(0).output(0) & kSeatLamp) != 0;
}

}  // namespace testsupport
