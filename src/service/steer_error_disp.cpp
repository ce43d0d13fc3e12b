/*
 * An error screen that ends after a countdown, or never. getWaitTime gives 300 frames for three
 * errors and -1 for the rest. run counts down one frame per call, and draw shows the card only for
 * the listed errors. If the error display already shows this error, run ends at once and draw does
 * nothing.
 */
#include "service/steer_error_disp.h"

#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "service/wakeup_error_disp.h"

clSteerErrorDisp::clSteerErrorDisp(emErrorId herror_id)
    : m_error_id(herror_id),
      m_wait(getWaitTime(herror_id)),
      // The error display has shown it already: the operator knows.
      m_skip(herror_id != ERROR_ID_NO && clErrorDisp::isLive() && clErrorDisp::getInstance().isAppear(herror_id))
{
}

int clSteerErrorDisp::getWaitTime(emErrorId herror_id)
{
    switch (herror_id) {
    case ERROR_ID_1201:
    case ERROR_ID_1211:
    case ERROR_ID_1221:
        // 300 frames, five seconds at the boot's 60 frames a second.
        return 300;
    default:
        return -1;
    }
}

bool clSteerErrorDisp::run()
{
    if (m_skip) {
        return true;
    }
    // A wait of -1 or 0 never counts down, so run stays false.
    if (m_wait <= 0) {
        return false;
    }
    // For example, a wait of 300 returns true on the 300th call.
    return --m_wait == 0;
}

void clSteerErrorDisp::draw()
{
    if (m_skip) {
        return;
    }
    // Other errors draw nothing, though run may still hold them.
    const bool shown = m_error_id == ERROR_ID_1011 || m_error_id == ERROR_ID_1201 ||
                       (m_error_id >= ERROR_ID_1211 && m_error_id <= ERROR_ID_1225);
    if (!shown) {
        return;
    }
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getFader().setFade(0.0f, 0.0f, 0.0f, true);
    }
    DispWakeupError(m_error_id);
}
