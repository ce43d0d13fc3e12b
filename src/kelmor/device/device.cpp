/*
 * Builds and runs the race's device hub. The constructor chooses the steering interface through
 * createSteer, which may reset m_steer to 0, and then prepares the seat's wake-up notice. update
 * must run once a frame: it advances the steering and, while the motion-stop alert exists and is
 * not stopping, counts down and draws the notice. The destructor tells a used seat the race has
 * ended and keeps updating until the seat confirms.
 */
#include "kelmor/device/device.h"

#include "kelmor/device/kelmor_device-motion_stop.h"
#include "kelmor/device/steer_dual.h"
#include "kernel/fiber.h"
#include "kernel/jvs.h"
#include "kernel/steer_device_packet.h"
#include "sprite/sprite_id.h"

namespace {
// Number of update calls the wake-up notice lasts when the seat is used; 0 means no notice.
constexpr int kWakeFrames = 90;
constexpr int kEndWaitPasses = 300;  // ten seconds of 1/30 s passes at the most
}  // namespace

std::unique_ptr<clSteerInterface> clDevice::createSteer(int* hsteer, clClock& clock, clFiber* fiber)
{
    const bool found = clJVS::isLive() && clJVS::foundNode();
    // All three conditions must hold. For example, hsteer 2 with the board found but torque off
    // still gets the inert wheel.
    if (SteerDeviceTrqGet() != SDTL_OFF && found && *hsteer != 0) {
        return std::make_unique<clSteerDual>(clock, fiber);
    }
    *hsteer = 0;
    return std::make_unique<clSteerInterface>();
}

clDevice::clDevice(clKelmorSheetDevice* hsheet_device, int hsteer, bool hsheet, clClock& clock, clFiber* fiber)
    : m_sheet_device(hsheet_device),
      m_steer(hsteer),
      m_sheet(hsheet),
      m_sheet_wake_wait(hsheet ? kWakeFrames : 0),
      m_clock(clock),
      m_fiber(fiber)
{
    // m_steer is passed by address, so falling back to the inert wheel leaves getSteer() at 0.
    m_steer_device = createSteer(&m_steer, clock, fiber);
    m_anim.setAnime(nsSpriteId::ANIME_ID_SEL_ERROR, ANM_FLOOP, 100, 90, 10000);
    m_anim.setImageReplace(1541, 1528);
    m_anim.loadSprite();
}

clDevice::~clDevice()
{
    // Only a race that uses the seat signals play end. Each pass keeps the steering and the notice
    // updating while the seat finishes.
    if (m_sheet && m_sheet_device != nullptr) {
        m_sheet_device->setGameStatus(KSGS_PLAY_END, true);
        m_sheet_device->transData();
        // Ends at the first pass where the seat confirms KSGS_PLAY_END, or after 300 passes,
        // whichever comes first.
        for (int i = 0; i < kEndWaitPasses && !m_sheet_device->wait(KSGS_PLAY_END); ++i) {
            const int64_t start = m_clock.monotonicUs();
            update();
            if (m_fiber != nullptr) {
                m_fiber->yield();
            } else {
                // Sleeps for the rest of a 33333 µs pass. If 40000 µs have already passed, left is
                // -6667 and the sleep is 0.
                const int64_t left = 33333 - (m_clock.monotonicUs() - start);
                m_clock.sleepUs(left > 0 ? left : 0);
            }
        }
    }
    m_anim.freeSprite();
    m_steer_device.reset();
}

void clDevice::update()
{
    m_steer_device->update();
    if (m_send_input_data_wait > 0) {
        --m_send_input_data_wait;
    }
    if (!clMotionControlAlert::isLive()) {
        return;
    }
    if (clMotionControlAlert::getInstance().getAlertMode() == MOTION_CONTROL_ALERT_MODE_STOP) {
        // -1 ends the notice for good: the count-down branch never runs again from a negative
        // value.
        m_sheet_wake_wait = -1;
    } else if (m_sheet_wake_wait > 0) {
        --m_sheet_wake_wait;
        m_anim.update();
        m_anim.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
}
