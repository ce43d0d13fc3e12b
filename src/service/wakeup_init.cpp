/*
 * Runs the boot stages in a fixed order inside run: the first settings check, the I/O board while
 * it reports an error, the seat, the steering with its wheel centring, then the network. Each
 * stage loops on frame, which draws one frame, idles and updates the I/O board around the graphics
 * sync and updates the input devices. testSwitch, read after a frame, ends the boot when the test
 * switch is pressed outside the test mode, setting m_jump_test_mode; a frame without input devices
 * sets m_failed. A boot that completes outside the test mode writes the backup data and tells the
 * seat to advertise.
 */
#include "service/wakeup_init.h"

#include <cstdio>

#include "base/backup_data.h"
#include "kernel/kelmor_device-sheet.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "kernel/steer_dual_device.h"
#include "service/application.h"
#include "service/calibration_job.h"
#include "service/first_check.h"
#include "service/input_double_core.h"
#include "service/jvs_init.h"
#include "service/net_init.h"
#include "service/sheet_init_mdx.h"
#include "service/steer_init.h"
#include "service/wakeup_error_disp.h"

namespace {

// The seat stage's frames before the boot says what it waits for.
const int SEAT_TELL_FRAMES = 50 * 60;

void setFade(float hlevel)
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getFader().setFade(hlevel, hlevel, 0.0f, true);
    }
}

}  // namespace

clWakeupInit::clWakeupInit(bool hjvs_init, bool hsteer_init, bool hnetwork_init, bool hsheet_init, bool htest_mode)
    : m_test_mode(htest_mode), m_jvs_init(hjvs_init), m_network_init(hnetwork_init), m_sheet_init(hsheet_init)
{
    m_first_check = std::make_unique<clFirstCheck>();
    if (m_jvs_init) {
        m_jvs = std::make_unique<clJvsInit>();
    }
    if (hsteer_init) {
        m_steer = std::make_unique<clSteerInit>();
    }
    if (m_sheet_init) {
        m_sheet = std::make_unique<clSheetInitMDX>();
    }
    if (m_network_init) {
        m_net = std::make_unique<clNetInit>();
    }
    // The steering object is made whenever asked for, and its constructor checks the calibration,
    // but it runs only when the steering torque setting is not off.
    m_steer_init = hsteer_init && SteerDeviceTrqGet() != SDTL_OFF;
}

clWakeupInit::~clWakeupInit() = default;

bool clWakeupInit::frame(const std::function<void()>& hdraw, const std::function<void()>& hbetween)
{
    if (clGraphics::isLive()) {
        clGraphics& g = clGraphics::getInstance();
        g.clearGraphicBuffer();
        g.begin();
        hdraw();
        // The I/O board idles after drawing and before the sync, and updates after it.
        g.end();  // the draw callback's end runs in it
    }
    if (clJVS::isLive()) {
        clJVS::idle();
    }
    if (clGraphics::isLive()) {
        clGraphics::getInstance().sync();
    }
    if (clJVS::isLive()) {
        clJVS::update();
    }
    if (hbetween) {
        hbetween();
    }
    // This check comes after drawing, so the failing frame is still shown.
    if (!clInputDevice::isLive()) {
        std::fprintf(stderr, "boot: no input devices\n");
        m_failed = true;
        return false;
    }
    clInputDevice::getInstance().exec();
    if (clInputDoubleCore::isLive()) {
        clInputDoubleCore::getInstance().update();
    }
    return true;
}

bool clWakeupInit::testSwitch(bool hlatch)
{
    // In the test mode the switch never counts, so no stage jumps.
    if (m_test_mode) {
        return false;
    }
    // Only input device 0 is checked for the test switch.
    clInputInterface* dev = clInputDevice::isLive() ? clInputDevice::get(0) : nullptr;
    // The latch is only read: the test mode's start clears it.
    const bool pressed =
        (dev != nullptr && dev->chkOnSW(SW_TEST)) || (hlatch && clJVS::isLive() && clJVS::checkTestSwitch());
    if (pressed) {
        m_jump_test_mode = true;
    }
    return pressed;
}

bool clWakeupInit::frameAndSwitch(const std::function<void()>& hdraw, bool hlatch)
{
    // A failed frame returns false without reading the switch, so false means either failure or a
    // jump.
    return frame(hdraw) && !testSwitch(hlatch);
}

bool clWakeupInit::runSteering_()
{
    clKelmorSheetDevice::tellStatus(KSGS_HANDLE_INITIALIZE);
    // told holds the last logged id, so each change is logged once.
    emErrorId told = ERROR_ID_NO;
    while (!m_steer->run()) {
        if (m_steer->getErrorId() != told) {
            told = m_steer->getErrorId();
            std::fprintf(stderr, "boot: Error %d on the steering\n", clErrorDisp::getErrorCode(told));
        }
        if (!frameAndSwitch([this] { m_steer->draw(); })) {
            return false;
        }
    }
    // Without the application or the wheel device the centring is skipped, but the boot goes on.
    if (!clApplication::isLive() || !clSteerDualDevice::isLive()) {
        std::fprintf(stderr, "boot: no frame loop for the wheels' centring\n");
        return true;
    }
    clApplication& app = clApplication::getInstance();
    clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr();
    if (slot == nullptr) {
        std::fprintf(stderr, "boot: no free fiber for the wheels' centring\n");
        return true;
    }
    // The calibration job is placed in a free fiber and run by the application's own frame loop;
    // its results are read after that loop returns.
    slot->place<clCalibrationJob>();
    slot->start<clCalibrationJob>(nullptr);
    app.runPre();
    app.run();
    app.runPost();
    // A request for the test mode during the centring, seen through the sequencer, ends the boot
    // as a jump.
    if (app.getSequencer()->getSeqId() == SEQ_ID_TEST_MODE && !m_test_mode) {
        m_jump_test_mode = true;
        return false;
    }
    clSteerDualDevice& dev = clSteerDualDevice::getInstance();
    for (int u = 0; u < 2; ++u) {
        // A unit's centre counts as set only when the job left a value of 2 for it.
        dev.setInitCenterFlag(u, clCalibrationJob::sm_center_set[u] == 2);
    }
    return true;
}

void clWakeupInit::run()
{
    if (!m_test_mode) {
        const emErrorId id = m_first_check->getErrorId();
        // The settings do not change during the boot: an error holds it until the test switch.
        if (id != ERROR_ID_NO) {
            std::fprintf(stderr, "boot: Error %d holds the boot until the test switch\n", clErrorDisp::getErrorCode(id));
        }
        // id never changes inside the loop, so only a test switch or a failed frame ends it.
        while (id != ERROR_ID_NO) {
            if (!frameAndSwitch([id] {
                    setFade(0.0f);
                    DispWakeupError(id);
                })) {
                return;
            }
        }
    }
    // The I/O stage is stepped once a frame for as long as it reports an error.
    while (m_jvs != nullptr && m_jvs->isError()) {
        m_jvs->exec();
        if (!frameAndSwitch([] {})) {
            return;
        }
    }
    if (m_sheet != nullptr) {
        // What holds the boot here is said once: a seat still busy well past
        // its start-up (31 s on the simulated seat), or its error.
        int frames = 0;
        // told_wait makes the long-wait message appear once, after SEAT_TELL_FRAMES (50 s) without
        // an error change.
        bool told_wait = false;
        emErrorId told_error = ERROR_ID_NO;
        while (!m_sheet->waitInit()) {
            if (m_sheet->getErrorId() != told_error) {
                told_error = m_sheet->getErrorId();
                std::fprintf(stderr, "boot: Error %d on the seat: the boot holds until the test switch\n",
                             clErrorDisp::getErrorCode(told_error));
            } else if (!told_wait && ++frames > SEAT_TELL_FRAMES && clKelmorSheetDevice::isLive()) {
                told_wait = true;
                clKelmorSheetDevice& seat = clKelmorSheetDevice::getInstance();
                const emKelmorSheetGameStatus status = seat.getReceiveGameStatus();
                std::fprintf(stderr, "boot: the seat's start-up has not ended after %d s: still waiting in %s for %s\n",
                             SEAT_TELL_FRAMES / 60, seat.getGameStatusName(status),
                             status == KSGS_MOTIONBD_COMMUNICATION_CHECK
                                 ? "the motor board to report ready (its check gives up after a minute)"
                                 : "the seat to find its limits and the middle");
            }
            // A plain frame is used here because the seat handles the test switch itself, below.
            if (!frame([this] { m_sheet->draw(); })) {
                return;
            }
            // The seat's own stop switch may stand for the test switch while it parks.
            if (clKelmorSheetDevice::isLive() && clKelmorSheetDevice::getInstance().cancelTestMode()) {
                // While the seat's stop switch stands in, the I/O board's latched test switch is
                // cleared so that it cannot trigger a jump later.
                if (clJVS::isLive()) {
                    clJVS::clearTestSwitch();
                }
            } else if (testSwitch()) {
                return;
            }
        }
    }
    // A false from runSteering_ means a jump or a failure, and it ends the boot.
    if (m_steer_init && m_steer != nullptr && !runSteering_()) {
        return;
    }
    // The network stage gets this object so that it can draw its own frames and read the switch.
    if (m_net != nullptr && !m_net->run(*this)) {
        return;
    }
    // The test mode ends here, skipping the backup write and the advertise status.
    if (m_test_mode) {
        return;
    }
    if (clBackupPort* backup = clBackupPort::get()) {
        backup->write();
    }
    clKelmorSheetDevice::tellStatus(KSGS_ADVERTISE);
}
