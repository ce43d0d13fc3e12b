/*
 * Runs the seat's boot handshake as a two-step machine in m_mode. Each waitInit call checks
 * whether the seat reports the status requested for the current step, and advances when the
 * matching actuator status arrives. It then sends the request again. At mode 2 it clears the game
 * status and leaves a marker file. A motor board error code seen while initialisation is
 * unfinished maps to an error id once, and draw then shows that error instead of the waiting
 * screen. Without a seat device the stage ends at once.
 */
#include "service/sheet_init_mdx.h"

#include "kernel/kelmor_device-sheet.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "service/wakeup_error_disp.h"
#include "service/wakeup_marker.h"

namespace {

// This list is indexed by m_mode: step 0 is the communication check, step 1 the neutral position.
const emKelmorSheetGameStatus l_sheet_gs_id_list[2] = {KSGS_MOTIONBD_COMMUNICATION_CHECK,
                                                       KSGS_MOTIONBD_NEUTRAL_POSITION};

// The motor board's codes 1 to 9, in order.
const emErrorId l_mdx_error_ids[KSME_TERMINAL - 1] = {
    ERROR_ID_1111, ERROR_ID_1112, ERROR_ID_1113, ERROR_ID_1114, ERROR_ID_1115,
    ERROR_ID_1121, ERROR_ID_1122, ERROR_ID_1123, ERROR_ID_1124,
};

void tellSeat(emKelmorSheetGameStatus hstatus)
{
    clKelmorSheetDevice& seat = clKelmorSheetDevice::getInstance();
    seat.setGameStatus(hstatus, true);
    seat.transData();
}

}  // namespace

clSheetInitMDX::clSheetInitMDX()
{
    if (clKelmorSheetDevice::isLive()) {
        tellSeat(KSGS_MOTIONBD_COMMUNICATION_CHECK);
    }
}

bool clSheetInitMDX::waitInit()
{
    // Once finished, later calls return at once without writing the marker again.
    if (m_mode >= 2) {
        return true;
    }
    if (!clKelmorSheetDevice::isLive()) {
        m_mode = 2;
        return true;
    }
    clKelmorSheetDevice& seat = clKelmorSheetDevice::getInstance();
    // Only replies to the step currently requested are acted on.
    if (seat.getReceiveGameStatus() == l_sheet_gs_id_list[m_mode]) {
        if (seat.isReceiveActuatorStatus(m_mode == 0 ? KSAS_UNIT_INITIALIZED : KSAS_NEUTRAL_POSITION)) {
            ++m_mode;
        }
        const emKelmorSheetMDXError code = seat.getMDXErrorCode();
        // The ERROR_ID_NO test makes the first error stick.
        if (seat.isReceiveActuatorStatus(KSAS_NO_FINISH_INITIALIZE) && code > KSME_NONE && code < KSME_TERMINAL &&
            m_error_id == ERROR_ID_NO) {
            // Code 1 maps to ERROR_ID_1111 and code 9 to ERROR_ID_1124.
            m_error_id = l_mdx_error_ids[code - 1];
            m_is_error_stop = true;
        }
    }
    if (m_mode < 2) {
        // The request is sent again on every waiting frame.
        tellSeat(l_sheet_gs_id_list[m_mode]);
        return false;
    }
    seat.setGameStatus(KSGS_NO, true);
    WakeupMarkerCreate(MARKER_PATH);
    return true;
}

void clSheetInitMDX::draw()
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getFader().setFade(1.0f, 1.0f, 0.0f, true);
    }
    // The counter wraps through 0–31; DispWakeupWait blinks on it.
    m_flick = (m_flick + 1) & 31;
    if (m_error_id != ERROR_ID_NO) {
        DispWakeupError(m_error_id);
        return;
    }
    DispWakeupWait("Cabinet Initialize", "*** Don't sit on the seat! ***", int(m_flick));
}
