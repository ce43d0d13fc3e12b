/*
 * Brings both steering units up through a mode machine stepped by run. Mode 0 resets both units,
 * mode 1 waits for their answer, mode 2 starts each unit's self check and mode 3 waits for it; any
 * later mode leaves a marker file and ends. Each run first reads the device's result through wait.
 * A device error, retries running out or both units dropped all switch to an error whose id
 * checkError derives, held in m_error_disp. m_retry counts the tries left and is refilled after
 * each stage passes.
 */
#include "service/steer_init.h"

#include <cstdio>

#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "kernel/input_jvs.h"
#include "kernel/jvs.h"
#include "kernel/sq_app_conf.h"
#include "kernel/steer_dual_device.h"
#include "service/calibration_job.h"
#include "service/wakeup_error_disp.h"
#include "service/wakeup_marker.h"

namespace {

// Tries left after the first, so a stage gets 7 tries before it fails.
const int RETRY_MAX = 6;
const int WAIT_FRAMES = 240;

bool calibrationBad(const clInputJVS::stVolumeSetting& s)
{
    // The centre must lie within 0x6001–0x9FFF; the accel and brake low ends must exceed 256 and
    // their high ends stay at most 65023.
    return s.m_center < 0x6001 || s.m_center > 0x9FFF || s.m_accel[0] <= 256 || s.m_accel[1] > 65023 ||
           s.m_brake[0] <= 256 || s.m_brake[1] > 65023;
}

}  // namespace

clSteerInit::clSteerInit(bool herror_check)
    : m_error_check(herror_check), m_steer_device(clSteerDualDevice::getInstance())
{
    // The boot refuses to centre wheels on a calibration it cannot trust; the
    // test page leaves that to its calibration pages.
    if (m_error_check && (calibrationBad(clInputJVS::getDefault(0)) || calibrationBad(clInputJVS::getDefault(1)))) {
        m_error = true;
        // ERROR_ID_1011 is one of the ids clSteerErrorDisp draws.
        m_error_disp = std::make_unique<clSteerErrorDisp>(ERROR_ID_1011);
    }
}

clSteerInit::~clSteerInit()
{
    if (clGraphics::isLive()) {
        // On leaving the stage the fade is set back to 0.
        clGraphics::getInstance().getFader().setFade(0.0f, 0.0f, 0.0f, true);
    }
}

emErrorId clSteerInit::checkError()
{
    // The calibration job's error comes first. With the steering motor turned off in the config,
    // its result is returned even when it is ERROR_ID_NO.
    const emErrorId unit = clCalibrationJob::checkError();
    if (unit != ERROR_ID_NO || (clSqAppConf::isLive() && !clSqAppConf::getInstance().m_use_steer_motor)) {
        return unit;
    }
    if (clJVS::isLive() && clJVS::foundNode()) {
        return m_steer_device.getUseFlag(0) ? ERROR_ID_1222 : ERROR_ID_1212;
    }
    return ERROR_ID_NO;
}

void clSteerInit::setError_()
{
    m_error = true;
    m_error_disp = std::make_unique<clSteerErrorDisp>(checkError());
}

void clSteerInit::retry_()
{
    // A count of 0 becomes -1 here, which fails the stage.
    if (--m_retry < 0) {
        setError_();
    } else {
        m_mode = 2;
    }
}

bool clSteerInit::run()
{
    if (m_error) {
        // Without the error check a failure ends the stage at once; with it, the stage ends only
        // when the error screen's run does.
        return !m_error_check || (m_error_disp != nullptr && m_error_disp->run());
    }
    // The result is read every frame before the mode step, and modes 1 and 3 act on it.
    m_result = m_steer_device.wait();
    if (m_steer_device.isError()) {
        setError_();
        return false;
    }
    switch (m_mode) {
    case 0:
        m_steer_device.lock();
        // m_retry is full only on the first reset, so only that pass turns both units on.
        if (m_retry == RETRY_MAX) {
            m_steer_device.setUseFlag(true, true);
        }
        m_steer_device.setReset(0);
        m_steer_device.setReset(1);
        m_steer_device.unlock();
        m_mode = 1;
        m_wait = WAIT_FRAMES;
        break;
    case 1:
        // Units that ask for every frame again never answer the reset: it is
        // sent again after the self check's wait, and the job fails when the
        // tries run out.
        if (m_result == SDRC_WAIT) {
            // For example, with m_wait at 240, the 241st frame still waiting times out.
            if (--m_wait < 0) {
                if (--m_retry < 0) {
                    std::fprintf(stderr, "steering: the units did not answer the reset within %d frames, %d times\n",
                                 WAIT_FRAMES, RETRY_MAX + 1);
                    setError_();
                } else {
                    m_mode = 0;
                }
            }
            break;
        }
        // m_retry is decremented only when a receive error was seen. Otherwise the reset has
        // passed, and the tries are refilled for the self check.
        if ((m_steer_device.getSubErrorId(0) == SD_ERROR_ID_RECEIVE ||
             m_steer_device.getSubErrorId(1) == SD_ERROR_ID_RECEIVE) &&
            --m_retry >= 0) {
            m_mode = 0;
        } else {
            m_retry = RETRY_MAX;
            m_mode = 2;
        }
        break;
    case 2:
        m_steer_device.lock();
        m_steer_device.setSelfCheck(0, 24);
        m_steer_device.setSelfCheck(1, 24);
        m_steer_device.unlock();
        m_mode = 3;
        m_wait = WAIT_FRAMES;
        break;
    case 3:
        if (m_result == SDRC_OK) {
            m_retry = RETRY_MAX;
            m_mode = 4;
        } else if (m_result == SDRC_NG) {
            // A unit that failed its check is left out from now on.
            m_steer_device.setUseFlag(m_steer_device.getUseFlag(0) && !m_steer_device.isSubError(0),
                                      m_steer_device.getUseFlag(1) && !m_steer_device.isSubError(1));
            retry_();
        } else if (--m_wait < 0) {
            retry_();
        }
        break;
    default:
        // Reached at mode 4, after the self check has passed.
        WakeupMarkerCreate(MARKER_PATH);
        return true;
    }
    // This is checked after every step, so losing both units fails the stage even while tries
    // remain.
    if (!m_error && !m_steer_device.getUseFlag(0) && !m_steer_device.getUseFlag(1)) {
        setError_();
    }
    return false;
}

void clSteerInit::draw()
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getFader().setFade(1.0f, 1.0f, 0.0f, true);
    }
    m_flick = (m_flick + 1) & 31;
    // Without the error check, a failed stage keeps showing the waiting screen.
    if (m_error && m_error_check) {
        if (m_error_disp != nullptr) {
            m_error_disp->draw();
        }
        return;
    }
    DispWakeupWait("Steering Initialize", "*** Don't touch the steering ***", m_flick);
}
