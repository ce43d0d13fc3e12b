/*
 * Centres both force-feedback wheels as a fiber. run enables the servos, sends a flat torque curve
 * and damping, and then, on each acknowledged frame, steps both wheels toward the calibration
 * centre, sends each unit its centre value and then the set-centre, and parks the wheels. Every
 * command group goes out under the device lock and is waited on either through waitRetry_ or
 * through run's own counters. The statics sm_center_set and sm_error carry the result out, and
 * m_mode switches draw from the wait text to the error screen. Each ending path calls end_.
 */
#include "service/calibration_job.h"

#include "kernel/input_device.h"
#include "kernel/input_jvs.h"
#include "kernel/sq_app_conf.h"
#include "kernel/steer_dual_device.h"
#include "service/application.h"
#include "service/steer_error_disp.h"
#include "service/wakeup_error_disp.h"

int clCalibrationJob::sm_center_set[2] = {0, 0};
bool clCalibrationJob::sm_error = false;

namespace {

// By unit: receive error, centre not found in time, encoder, over-current, over-heating.
const emErrorId l_steer_error_ids[2][5] = {
    {ERROR_ID_1211, ERROR_ID_1212, ERROR_ID_1213, ERROR_ID_1214, ERROR_ID_1215},
    {ERROR_ID_1221, ERROR_ID_1222, ERROR_ID_1223, ERROR_ID_1224, ERROR_ID_1225},
};

// The low byte of the raw steering reading, or 128 when no input device answers for the unit.
int rawPosition(int hunit)
{
    clInputInterface* dev = clInputDevice::isLive() ? clInputDevice::get(unsigned(hunit)) : nullptr;
    return dev != nullptr ? (dev->getRealAX() & 0xFF) : 128;
}

// Retries of one wait, and polls of a command not yet answered that count as one.
const int RETRY_MAX = 7;
const int POLL_MAX = 31;

}  // namespace

// Seeding m_old_x with the current reading makes the first turnTorque compare against where the
// wheel really is.
clCalibrationJob::clCalibrationJob() : m_steer_device(clSteerDualDevice::getInstance())
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
    }
    sm_error = false;
    for (int u = 0; u < 2; ++u) {
        sm_center_set[u] = 0;
        m_old_x[u] = rawPosition(u);
    }
}

clCalibrationJob::~clCalibrationJob()
{
    // Clears the callback only if it still points here, so a callback registered later is left in
    // place.
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
}

emErrorId clCalibrationJob::checkError()
{
    // Checks run in order: motor disabled in the config, then a device-wide error, then unit 0's
    // sub-error before unit 1's. A centre timeout is never reported here; only timeOutEnd_ reports
    // it.
    if (clSqAppConf::isLive() && !clSqAppConf::getInstance().m_use_steer_motor) {
        return ERROR_ID_NO;
    }
    clSteerDualDevice& dev = clSteerDualDevice::getInstance();
    if (dev.isError()) {
        return ERROR_ID_1201;
    }
    for (int u = 0; u < 2; ++u) {
        switch (dev.getSubErrorId(u)) {
        case SD_ERROR_ID_RECEIVE: return l_steer_error_ids[u][0];
        case SD_ERROR_ID_ENCODER: return l_steer_error_ids[u][2];
        case SD_ERROR_ID_MOTOR_TROUBLE1: return l_steer_error_ids[u][3];
        case SD_ERROR_ID_MOTOR_TROUBLE2: return l_steer_error_ids[u][4];
        default: break;
        }
    }
    return ERROR_ID_NO;
}

unsigned int clCalibrationJob::turnTorque(int htarget, int hx, int hold_x, unsigned int htrq)
{
    int t = int(htrq);
    // Example with target 130: from 128 at x 120, the first frame gives 127. If x stays at 120,
    // the next frame gives 126. If x then reads 123, above hold_x, 126 is held. Once x reads 131,
    // the torque drops to 128.
    if (hx == htarget) {
        t = 128;
    } else if (htarget > hx) {
        // Push with 127, 126, 125; hold while the wheel comes.
        if (t > 128) {
            t = 128;
        } else if (hx <= hold_x || t == 128) {
            --t;
        }
    } else {
        if (t < 128) {
            t = 128;
        } else if (hx >= hold_x || t == 128) {
            ++t;
        }
    }
    // Clamps the step: at 125, a wheel that still does not move gives 124, which is returned as
    // 125.
    return unsigned(t < 125 ? 125 : (t > 131 ? 131 : t));
}

bool clCalibrationJob::waitRetry_(const std::function<void()>& hqueue)
{
    // Every send, first or repeated, runs the caller's whole group under the lock, so a resend
    // repeats all of it.
    auto queue = [&] {
        m_steer_device.lock();
        hqueue();
        m_steer_device.unlock();
    };
    queue();
    int retries = 0;
    int polls = 0;
    for (;;) {
        yield();
        const emSteerDeviceResultCode r = m_steer_device.wait();
        if (r == SDRC_OK) {
            return true;
        }
        // A resend request re-queues the group and restarts the polls without using up a retry.
        if (r == SDRC_RESEND) {
            queue();
            polls = 0;
            continue;
        }
        // Thirty WAITs in a row are allowed; the thirty-first counts as a failure. Any other code
        // fails at once.
        if (r == SDRC_WAIT && ++polls < POLL_MAX) {
            continue;
        }
        // The first queue plus six resends: the seventh failure returns false.
        if (++retries >= RETRY_MAX) {
            return false;
        }
        queue();
        polls = 0;
    }
}

bool clCalibrationJob::setServoEnable(bool hon)
{
    const bool ok = waitRetry_([&] {
        // The use flag is set inside the group so that a resend repeats it; it is cleared only
        // after servo-off is acknowledged.
        if (hon) {
            m_steer_device.setUseFlag(true, true);
        }
        m_steer_device.setServoEnable(hon, hon);
    });
    if (ok && !hon) {
        m_steer_device.setUseFlag(false, false);
    }
    return ok;
}

bool clCalibrationJob::initViscosity(float hmax_accel, float hsaturate)
{
    return waitRetry_([&] {
        for (int u = 0; u < 2; ++u) {
            m_steer_device.setViscosity(u, hmax_accel, hsaturate);
        }
    });
}

void clCalibrationJob::queueTorque_()
{
    // Each unit gets one command this frame: its stored centre value, the set-centre, or else its
    // direct torque. Callers hold the device lock.
    for (int u = 0; u < 2; ++u) {
        switch (m_center_command[u]) {
        case CENTER_COMMAND_INIT: m_steer_device.initCenter(u, m_center_x[u]); break;
        case CENTER_COMMAND_SET: m_steer_device.setCenter(u); break;
        default: m_steer_device.setDirectTRQ(u, static_cast<unsigned char>(m_turn_trq[u])); break;
        }
    }
}

void clCalibrationJob::centringStep_()
{
    for (int u = 0; u < 2; ++u) {
        // The target is the high byte of the calibration centre; 0x8000 gives 128.
        const int c = clInputJVS::getDefault(u).m_center >> 8;
        const int x = rawPosition(u);
        // The torque is computed on every step, but it is overwritten below once the wheel reaches
        // the centre.
        m_turn_trq[u] = turnTorque(c, x, m_old_x[u], m_turn_trq[u]);
        m_old_x[u] = x;
        // Commands last one step: the next acknowledged step clears them, while a resend in run
        // repeats them.
        m_center_command[u] = CENTER_COMMAND_NONE;
        // State goes from 0 to 1 when the raw position equals the target, then from 1 to 2 on the
        // next acknowledged step, which sends the set-centre. From 2 on, the torque stays neutral.
        if (sm_center_set[u] == 0 && x == c) {
            sm_center_set[u] = 1;
            m_turn_trq[u] = 128;
            m_center_x[u] = static_cast<unsigned char>(x);
            m_center_command[u] = CENTER_COMMAND_INIT;
        } else if (sm_center_set[u] == 1) {
            sm_center_set[u] = 2;
            m_center_command[u] = CENTER_COMMAND_SET;
        } else if (sm_center_set[u] == 2) {
            m_turn_trq[u] = 128;
        }
    }
    m_steer_device.lock();
    queueTorque_();
    m_steer_device.unlock();
}

bool clCalibrationJob::park_()
{
    const bool stopped = waitRetry_([&] {
        for (int u = 0; u < 2; ++u) {
            m_steer_device.setDirectTRQ(u, 128);
        }
    });
    // Short-circuits: damping is cleared only after the neutral torque is acknowledged, and the
    // servo is turned off only after that.
    return stopped && initViscosity(0.0f, 0.0f) && setServoEnable(false);
}

void clCalibrationJob::showError_()
{
    // Without a display this returns at once; otherwise a frame passes between runs until the
    // display reports that it is done.
    while (m_error_disp != nullptr && !m_error_disp->run()) {
        yield();
    }
}

void clCalibrationJob::errorEnd_(bool hpark)
{
    sm_error = true;
    m_mode = 1;
    // The display exists before parking, so draw shows it while park_ still waits frames. hpark is
    // false where the servo never came on or the set-up failed.
    m_error_disp = std::make_unique<clSteerErrorDisp>(checkError());
    if (hpark) {
        park_();
    }
    showError_();
}

void clCalibrationJob::timeOutEnd_()
{
    sm_error = true;
    m_mode = 1;
    // If unit 0 has finished, the timeout is blamed on unit 1; otherwise it is blamed on unit 0.
    m_error_disp = std::make_unique<clSteerErrorDisp>(sm_center_set[0] == 2 ? ERROR_ID_1222 : ERROR_ID_1212);
    park_();
    showError_();
}

void clCalibrationJob::end_()
{
    if (clApplication::isLive()) {
        clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
    }
    kill();
}

void* clCalibrationJob::run(void*)
{
    if (m_steer_device.isError() || !setServoEnable(true)) {
        errorEnd_(false);
        end_();
        return nullptr;
    }
    // No self-centring: the flat curve goes out at the soft level's scale.
    const emSteerDeviceTRQLevel level = SteerDeviceTrqGet();
    // The level is saved, set to soft for the curve and restored within the group, so a resend
    // does the same.
    const bool flat = waitRetry_([&] {
        SteerDeviceTrqSet(SDTL_SOFT);
        for (int u = 0; u < 2; ++u) {
            m_steer_device.setTRQCurveHalfPoint(u, 0.0f, 0.0f);
        }
        SteerDeviceTrqSet(level);
    });
    if (!flat || !initViscosity(0.6f, 0.6f)) {
        errorEnd_(false);
        end_();
        return nullptr;
    }
    // In this loop a WAIT becomes a failure after 30 in a row. Each failure re-queues the last
    // torque or centre commands, and the seventh failure ends with an error and a park.
    int retry = 6;
    int wait = 30;
    for (;;) {
        emSteerDeviceResultCode r = m_steer_device.wait();
        if (r == SDRC_WAIT && --wait < 0) {
            r = SDRC_NG;
        }
        if (r == SDRC_OK) {
            // Each acknowledgement restarts both counters.
            centringStep_();
            retry = 6;
            wait = 30;
        } else if (r != SDRC_WAIT) {
            if (--retry < 0) {
                errorEnd_(true);
                end_();
                return nullptr;
            }
            m_steer_device.lock();
            queueTorque_();
            m_steer_device.unlock();
            wait = 30;
        }
        // Done once the last set-centre has been acknowledged too.
        if (sm_center_set[0] == 2 && sm_center_set[1] == 2 && m_center_command[0] == CENTER_COMMAND_NONE &&
            m_center_command[1] == CENTER_COMMAND_NONE) {
            break;
        }
        // 900 iterations bound the whole centring, whether or not frames are acknowledged.
        if (--m_total_wait < 0) {
            timeOutEnd_();
            end_();
            return nullptr;
        }
        yield();
    }
    if (!park_()) {
        errorEnd_(false);
        end_();
        return nullptr;
    }
    m_error_disp = std::make_unique<clSteerErrorDisp>(checkError());
    end_();
    return nullptr;
}

void clCalibrationJob::draw()
{
    m_calibration.draw();
    // m_flick counts from 0 to 31 and wraps, and DispWakeupWait receives it each frame.
    m_flick = (m_flick + 1) & 31;
    if (m_mode == 1) {
        if (m_error_disp != nullptr) {
            m_error_disp->draw();
        }
        return;
    }
    DispWakeupWait("Steering Initialize", "*** Don't touch the steering ***", m_flick);
}
