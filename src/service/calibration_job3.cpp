/*
 * Centres both wheels for the steering test, one frame per run call, after a blocking set-up. The
 * first run sends the flat torque curve and the damping through waitSetup, which sleeps one frame
 * period between polls and resends a refused or silent group. Later calls poll the device once. An
 * acknowledgement runs centringStep_, which steps the torques and issues the set-centre; a
 * refusal, or 31 silent polls, re-queues the torques. Any failure sets the sticky m_error and run
 * returns true, so callers read isError to tell the two endings apart.
 */
#include "service/calibration_job3.h"

#include <cstdio>
#include <functional>

#include "kernel/input_device.h"
#include "kernel/input_jvs.h"
#include "kernel/steer_dual_device.h"
#include "service/calibration_job.h"

namespace {

const int RETRY_MAX = 6;
const int WAIT_MAX = 30;

bool inputLive() { return clInputDevice::isLive() && clInputDevice::get(0) != nullptr && clInputDevice::get(1) != nullptr; }

// Reads without a null check; the constructor and run both call inputLive before any read.
int rawPosition(int hunit) { return clInputDevice::get(unsigned(hunit))->getRealAX() & 0xFF; }

// Waits out one queued group by the set-up's rule: a frame between polls, a
// resend (the group queued again) after a refusal or 30 silent polls, at
// most 6 resends. repeats: further sends of the group after a success.
// hqueue takes the device lock itself where the group needs it.
bool waitSetup(clSteerDualDevice& hdev, clCalibrationJob3& hjob, const std::function<void()>& hqueue, int hrepeats)
{
    int retry = RETRY_MAX;
    int wait = WAIT_MAX;
    for (;;) {
        hjob.wait1Frame();
        emSteerDeviceResultCode r = hdev.wait();
        if (r == SDRC_OK) {
            // Example with hrepeats 3: the first three OKs send the group again and the fourth
            // ends the wait, four sends in all.
            if (hrepeats-- <= 0) {
                break;
            }
            hqueue();
            continue;
        }
        // A refusal goes straight to a resend; any other code uses up one of 31 silent polls
        // first.
        if (r != SDRC_NG && --wait >= 0) {
            continue;
        }
        // Six resends are allowed; the seventh failure returns false.
        if (--retry < 0) {
            return false;
        }
        hqueue();
        wait = WAIT_MAX;
    }
    hjob.wait1Frame();
    return true;
}

}  // namespace

clCalibrationJob3::clCalibrationJob3(clClock& hclock) : m_steer_device(clSteerDualDevice::getInstance()), m_clock(hclock)
{
    // Without both input devices, m_old_x keeps 0x80.
    if (inputLive()) {
        for (int h = 0; h < 2; ++h) {
            m_old_x[h] = rawPosition(h);
        }
    }
}

bool clCalibrationJob3::initTRQ()
{
    // No self-centring: the flat curve goes out at the soft level's scale.
    const auto queue = [this] {
        const emSteerDeviceTRQLevel level = SteerDeviceTrqGet();
        SteerDeviceTrqSet(SDTL_SOFT);
        m_steer_device.setTRQCurveHalfPoint(0, 0.0f, 0.0f);
        m_steer_device.setTRQCurveHalfPoint(1, 0.0f, 0.0f);
        SteerDeviceTrqSet(level);
    };
    m_steer_device.lock();
    queue();
    m_steer_device.unlock();
    return waitSetup(m_steer_device, *this, queue, 0);
}

bool clCalibrationJob3::initViscosity(float hmax_accel, float hsaturate)
{
    const auto queue = [&] {
        m_steer_device.setViscosity(0, hmax_accel, hsaturate);
        m_steer_device.setViscosity(1, hmax_accel, hsaturate);
    };
    m_steer_device.lock();
    queue();
    m_steer_device.unlock();
    // Sent four times in all.
    return waitSetup(m_steer_device, *this, [&] {
        m_steer_device.lock();
        queue();
        m_steer_device.unlock();
    }, 3);
}

void clCalibrationJob3::queueTorque_()
{
    m_steer_device.lock();
    for (int h = 0; h < 2; ++h) {
        // A set-centre issued this step is not replaced by a torque.
        if (m_center_set[h] != 1) {
            m_steer_device.setDirectTRQ(h, static_cast<unsigned char>(m_turn_trq[h]));
        }
    }
    m_steer_device.unlock();
}

void clCalibrationJob3::centringStep_()
{
    // All positions and torques are taken first, and only then does each unit's state advance.
    bool centred[2];
    for (int h = 0; h < 2; ++h) {
        const int target = clInputJVS::getDefault(h).m_center >> 8;
        const int x = rawPosition(h);
        centred[h] = x == target;
        m_turn_trq[h] = clCalibrationJob::turnTorque(target, x, m_old_x[h], m_turn_trq[h]);
        m_old_x[h] = x;
    }
    for (int h = 0; h < 2; ++h) {
        switch (m_center_set[h]) {
        case 0:
            // Unlike clCalibrationJob, no centre value is sent. The set-centre is queued at once,
            // and queueTorque_ leaves that unit's torque unsent this step.
            if (centred[h]) {
                m_center_set[h] = 1;
                m_steer_device.setCenter(h);
            }
            break;
        case 1: m_center_set[h] = 2; break;
        default: m_turn_trq[h] = 0x80; break;
        }
    }
    queueTorque_();
    // An acknowledgement restarts the retry and silent-poll budgets.
    m_retry = RETRY_MAX;
    m_wait = WAIT_MAX;
}

bool clCalibrationJob3::run()
{
    if (m_error) {
        return true;
    }
    if (m_mode == 0) {
        // Only the first call blocks for the set-up; m_mode 1 skips it afterwards.
        if (!initTRQ() || !initViscosity(0.6f, 0.6f)) {
            std::fprintf(stderr, "steering test: the units refused their set-up\n");
            m_error = true;
            return true;
        }
        m_mode = 1;
    }
    if (!inputLive()) {
        std::fprintf(stderr, "steering test: no input devices to read the wheels\n");
        m_error = true;
        return true;
    }
    if (m_steer_device.isError()) {
        m_error = true;
        return true;
    }
    const emSteerDeviceResultCode r = m_steer_device.wait();
    bool resend = r == SDRC_NG;
    if (r == SDRC_OK) {
        centringStep_();
    } else if (r != SDRC_NG && --m_wait < 0) {
        resend = true;
    }
    if (resend) {
        if (--m_retry < 0) {
            m_error = true;
            return true;
        }
        queueTorque_();
        m_wait = WAIT_MAX;
    }
    // Done once both units have reached 2, which happens on the acknowledged step after each one's
    // set-centre was queued.
    if (m_center_set[0] == 2 && m_center_set[1] == 2) {
        return true;
    }
    // 900 calls bound the centring; running out sets the error.
    if (--m_total_wait < 0) {
        m_error = true;
        return true;
    }
    return false;
}
