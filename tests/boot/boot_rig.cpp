/*
 * Drives the game's boot against the simulated cabinet. holdScreen makes the window and the debug
 * font once for the whole process. StartCabinet builds the devices and singletons in order, then
 * hooks Cycle into the frame clock, so every pacing sleep of the game's frame loop advances the
 * service tick and the seat and steering simulators by one step. Cycle also records each frame's
 * error screen, the seat statuses and the steering frames sent, which tests read through Shown and
 * UnitCommands.
 */
#include "boot/boot_rig.h"

#include <GL/gl.h>

#include <algorithm>

#include "kernel/kelmor_device-sheet.h"
#include "kernel/debug_font.h"
#include "kernel/graphics.h"
#include "kernel/input_jvs.h"
#include "kernel/steer_device_packet.h"
#include "service/application.h"
#include "service/wakeup_error_disp.h"
#include "support/gl_window.h"

namespace boottest {

FrameClock& frameClock()
{
    // The clock is never freed, so the reference handed to clGraphics::create stays valid until
    // the process ends.
    static FrameClock* clock = new FrameClock();
    return *clock;
}

bool holdScreen()
{
    if (!clGraphics::isLive()) {
        if (!testsupport::keepDisplayServer()) {
            return false;
        }
        testing::internal::CaptureStderr();
        const bool made = clGraphics::create(clGraphicParam(1280, 768, 60, true), frameClock());
        testing::internal::GetCapturedStderr();
        if (!made) {
            return false;
        }
    }
    if (!clDebugFont::isLive() && !clDebugFont::create(16, 16)) {
        return false;
    }
    clDebugFont::getInstance().setDisp(true);
    return true;
}

void BootRig::TearDown()
{
    if (clGraphics::isLive()) {
        glDisable(GL_SCISSOR_TEST);
    }
    // The cycle is unhooked first; otherwise a pacing sleep during the destruction below would run
    // Cycle on units that are already reset.
    frameClock().m_cycle = nullptr;
    clApplication::destroy();
    clGameIo::destroy();
    clBackup::destroy();
    clSteerDualDevice::destroy();
    m_units.reset();
    SteerDeviceTrqSet(SDTL_NORMAL);
    SeatRig::TearDown();
}

void BootRig::SetCalibration(int hcenter, int haccel_min, int haccel_max)
{
    for (int h = 0; h < 2; ++h) {
        clInputJVS::setDefaultCenter(h, hcenter, 0x5000);
        clInputJVS::setDefaultAccel(h, haccel_min, haccel_max);
        clInputJVS::setDefaultBrake(h, 0x0200, 0xFD00);
    }
}

void BootRig::StartCabinet(const char* kernel_nut, const int* cost)
{
    StoreSettings(0, 1, cost);
    ASSERT_TRUE(holdScreen()) << "needs an X display (scripts/with-display)";
    // The boot's frames are followed, not looked at: they are drawn into one
    // pixel, every GL call still made. The game never scissors.
    glScissor(0, 0, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    StartSeat(kernel_nut);
    m_units = std::make_unique<SimSteerUnits>(2, &Board());
    ASSERT_TRUE(m_units->open("/dev/tts/0"));
    clSteerDualDevice::create();
    SetCalibration(0x8000);
    ASSERT_TRUE(clBackup::create());
    clBackup::getInstance().getHardSetting().m_total_machine = 1;
    clGameIo::create();
    clApplication::create();
    frameClock().m_cycle = [this] { Cycle(); };
}

void BootRig::Cycle()
{
    ++m_frames;
    // At the limit the failure is recorded and the test switch is pressed from this same frame,
    // which the next line already sees.
    if (m_frames == m_frame_limit) {
        ADD_FAILURE() << "the boot still runs after " << m_frames << " frames";
        m_press_at = m_frames;
    }
    Board().setSystem(m_press_at >= 0 && m_frames >= m_press_at ? 0x80 : 0x00);
    m_step->tick();
    m_sim->step();
    m_units->step();
    for (const Bytes& f : m_units->frames()) {
        m_steer_frames.push_back(f);
    }
    m_units->clearFrames();
    const int status = clKelmorSheetDevice::getInstance().getGameStatus();
    // Only changes are kept: statuses 0, 0, 3, 3, 0 over five frames are stored as 0, 3, 0.
    if (m_seat_statuses.empty() || m_seat_statuses.back() != status) {
        m_seat_statuses.push_back(status);
    }
    // There is one entry per cycle, cleared after it is read, so entry i holds only the error
    // shown in frame i + 1.
    m_shown.push_back(WakeupErrorShown());
    WakeupErrorShownClear();
    if (m_watch) {
        m_watch();
    }
}

int BootRig::Shown(emErrorId hid) const
{
    return int(std::count(m_shown.begin(), m_shown.end(), hid));
}

std::vector<Command> UnitCommands(const std::vector<Bytes>& hframes, int hunit)
{
    std::vector<Command> out;
    for (const Bytes& f : hframes) {
        if (f.size() < 7) {
            continue;
        }
        // Unit hunit's three bytes start at hunit * 3: a code in the low 7 bits, then two 7-bit
        // halves. For unit 1, bytes 4 and 5 holding 0x01 and 0x00 give the value 0x80.
        const int at = hunit * 3;
        const int code = f[at] & 0x7F;
        if (code == clSteerDeviceSendPacket::CODE_DUMMY) {
            continue;
        }
        out.push_back({code, (f[at + 1] << 7) | f[at + 2]});
    }
    return out;
}

}  // namespace boottest
