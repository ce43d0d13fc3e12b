#pragma once

// The boot against the simulated cabinet: the I/O board, the seat and the
// steering units on their real lines, the service thread on a step clock,
// and a window whose frame pacing runs one device cycle a frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/device_rig.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/race/game_io.h"
#include "base/clock.h"
#include "kernel/steer_dual_device.h"
#include "service/wakeup_init.h"
#include "sim/steer_units.h"

namespace boottest {

// The test program's frame clock: every pacing sleep runs the test's cycle.
class FrameClock : public clClock {
public:
    int64_t monotonicUs() override { return m_now; }
    int64_t wallUs() override { return m_now; }
    void sleepUs(int64_t us) override
    {
        m_now += us > 0 ? us : 0;
        if (m_cycle) {
            m_cycle();
        }
    }
    std::function<void()> m_cycle;

private:
    int64_t m_now = 0;
};
FrameClock& frameClock();
// The cabinet's 1280 x 768 window with the debug font, held for the whole program.
bool holdScreen();

using Bytes = std::vector<uint8_t>;

class BootRig : public devicetest::SeatRig {
protected:
    void TearDown() override;

    // The cabinet as start-up makes it before the boot: settings stored,
    // the board, the seat and the steering units answering, a good input
    // calibration, the backup image, the game state and the frame loop.
    void StartCabinet(const char* kernel_nut = "SHEET <- true\nSTEER_MOTOR <- true\n", const int* cost = nullptr);
    // One frame's cycle: a service tick, then both simulators answer.
    void Cycle();
    // The boot of a game start: I/O board, steering, seat, and link when asked.
    std::unique_ptr<clWakeupInit> MakeBoot(bool network = false, bool seat = true, bool steer = true)
    {
        return std::make_unique<clWakeupInit>(true, steer, network, seat, false);
    }
    // Presses the test switch (the I/O board's system byte) from frame hframe on.
    void PressTestAt(int hframe) { m_press_at = hframe; }
    void SetCalibration(int hcenter, int haccel_min = 0x0200, int haccel_max = 0xFD00);

    std::unique_ptr<SimSteerUnits> m_units;
    int m_frames = 0;
    int m_press_at = -1;
    // Each frame's seat status and the steering frames sent, in order.
    std::vector<int> m_seat_statuses;
    std::vector<Bytes> m_steer_frames;
    // The error screen of each frame (ERROR_ID_NO for none).
    std::vector<emErrorId> m_shown;
    // Frames the error was shown.
    int Shown(emErrorId hid) const;
    // Runs after each cycle (a test's own watch).
    std::function<void()> m_watch;
    // A boot still running after this many frames is a hang: the test
    // switch ends it and the test fails.
    int m_frame_limit = 3000;
};

// Commands of one unit in the frames sent (code and 14-bit value), dummies left out.
struct Command {
    int code;
    int value;
};
std::vector<Command> UnitCommands(const std::vector<Bytes>& hframes, int hunit);

}  // namespace boottest
