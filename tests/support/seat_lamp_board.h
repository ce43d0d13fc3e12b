#pragma once

#include <memory>

#include "support/test_support.h"

class JvsBus;

namespace testsupport {

// The seat lamp as start-up wires it, read at the simulated I/O board: the
// board behind the baseboard stand-in, the JVS manager, the seat device and
// the head lamp over it. Made before the race or sequence under test; gone
// with everything it made.
class SeatLampBoard {
public:
    SeatLampBoard();
    ~SeatLampBoard();
    SeatLampBoard(const SeatLampBoard&) = delete;
    SeatLampBoard& operator=(const SeatLampBoard&) = delete;

    bool ok() const { return m_ok; }
    // The lamp lit and sent, as the logo leaves it.
    void light();
    // One frame of the head lamp and the seat's transmission (the race sends
    // it every race frame), then the service ticks that carry it: whether the
    // board has the lamp lit.
    bool frame();
    // Whether the board has the lamp lit now, with nothing run.
    bool lit();

private:
    FakeClock m_clock;
    std::unique_ptr<JvsBus> m_bus;
    bool m_ok = false;
};

}  // namespace testsupport
