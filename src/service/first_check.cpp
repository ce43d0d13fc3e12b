/*
 * Turns the credit settings, the wakeup-time network and credit context and the I/O board state
 * into one error id when the check is built. Settings are judged first, and a board fault then
 * replaces any settings error.
 */
#include "service/first_check.h"

#include "kernel/jvs.h"
#include "kernel/tallowmir/arcade.h"

namespace {

emErrorId settingsError()
{
    const AM_CREDIT_CONFIG& live = ArcadeContext.m_Credit.m_Config;
    // Cost[1] below Cost[0], or Cost[3] below Cost[2], is an error even when the board manager is
    // not running.
    if (live.Cost[1] < live.Cost[0] || live.Cost[3] < live.Cost[2]) {
        return ERROR_ID_1003;
    }
    if (!clJVS::isLive()) {
        return ERROR_ID_NO;
    }
    const ARCADE_CONTEXT& wakeup = clJVS::getWakeupTimeContext();
    if ((wakeup.m_Eth0.m_Flag & 1u) == 0) {
        return ERROR_ID_1002;
    }
    if (wakeup.m_Credit.m_Config.ChuteType == 1 || wakeup.m_Credit.m_Config.ServiceType == 1) {
        return ERROR_ID_1001;
    }
    return ERROR_ID_NO;
}

}  // namespace

clFirstCheck::clFirstCheck() : m_error_id(settingsError())
{
    // Without a working I/O board nothing else can be judged.
    if (!clJVS::isLive() || !clJVS::foundNode() || clJVS::isError()) {
        m_error_id = ERROR_ID_11;
    } else if (!clJVS::checkFillSpec()) {
        m_error_id = ERROR_ID_12;
    }
}
