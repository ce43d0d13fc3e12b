/*
 * Implements the seat that has no motor board: a singleton whose lamp is written to a JVS output
 * bit and whose report is all zeros. Helpers send a status and then poll until the seat reaches
 * it.
 */
#include "kernel/kelmor_device-sheet.h"

#include <cstdio>

#include "kernel/jvs.h"

namespace {

// Indexed by status value. KSGS_EXIT_TEST_MODE shares its value with KSGS_GB_MCB_DISCONNECT and
// prints under that name.
const char* const l_status_name[KSGS_TERMINAL] = {
    "KSGS_MOTIONBD_COMMUNICATION_CHECK",
    "KSGS_MOTIONBD_INITIALIZE_POSITION",
    "KSGS_MOTIONBD_NEUTRAL_POSITION",
    "KSGS_HANDLE_INITIALIZE",
    "KSGS_NETWORK_COMMUNICATION",
    "KSGS_CABINET_INITIALIZE",
    "KSGS_ADVERTISE",
    "KSGS_ADVERTISE_WITH_SHEET_INIT",
    "KSGS_ADVERTISE_AGING_INIT",
    "KSGS_ADVERTISE_TITLE_CALL",
    "KSGS_ADVERTISE_TITLE_CALL_CANCEL",
    "KSGS_ADVERTISE_DEMO_RACE",
    "KSGS_GAME_MENU",
    "KSGS_PLAY_WAIT",
    "KSGS_PLAY",
    "KSGS_PLAY_END",
    "KSGS_GAME_END",
    "KSGS_MOTION_STOP_SW_WITH_NEUTRAL_POSITION",
    "KSGS_MOTION_STOP_SW_WITH_NO_MOVING_SHEET",
    "KSGS_SAFETY_SHEET_STOP",
    "KSGS_SAFETY_SHEET_MOVING",
    "KSGS_NO_SEATBELT_RESETTING",
    "KSGS_SAFETY_CHECK",
    "KSGS_SAFETY_CHECK_MOTION_STOP",
    "KSGS_TRTY_AGAIN",
    "KSGS_ENDING",
    "KSGS_ENTER_TEST_MODE",
    "KSGS_GB_MCB_DISCONNECT",
    "KSGS_TOLV_SHEET_TEST",
    "KSGS_TOLV_AGING_TEST",
    "KSGS_SHEET_TEST_MODE",
    "KSGS_ERROR",
    "KSGS_NO",
};

}  // namespace

bool clKelmorSheetDevice::create(emKelmorSheetGameStatus status, bool used)
{
    // Only the first call constructs; later calls keep the existing seat and ignore their
    // arguments.
    if (sm_instance == nullptr) {
        sm_instance = new clKelmorSheetDevice(status, used);
    }
    return true;
}

const char* clKelmorSheetDevice::getGameStatusName(emKelmorSheetGameStatus status)
{
    // Values outside 0 to KSGS_TERMINAL - 1 give an empty string.
    return (status >= 0 && status < KSGS_TERMINAL) ? l_status_name[status] : "";
}

void clKelmorSheetDevice::transData()
{
    writeLamp(m_bLight);
}

void clKelmorSheetDevice::writeLamp(bool on)
{
    // Without the JVS manager the lamp write is skipped.
    if (!clJVS::isLive()) {
        return;
    }
    if (on) {
        clJVS::setGOut(0x40);
    } else {
        clJVS::clearGOut(0x40);
    }
}

const stKSResutlData& clKelmorSheetDevice::getReceiveData()
{
    // One zero-initialized report is shared by every caller.
    static const stKSResutlData l_zero{};
    return l_zero;
}

int KelmorSheetPark(clClock& clock) { return KelmorSheetEnterStatus(KSGS_EXIT_TEST_MODE, clock); }

int KelmorSheetEnterStatus(emKelmorSheetGameStatus status, clClock& clock)
{
    if (!clKelmorSheetDevice::isLive()) {
        return 0;
    }
    clKelmorSheetDevice& s = clKelmorSheetDevice::getInstance();
    s.setLamp(false);
    s.setGameStatus(status, true);
    s.transData();
    clock.sleepUs(1000000);
    // 300 polls of 16666 µs take about five seconds, six with the first second. For a seat whose
    // wait answers true at once, as this base class's does, the loop ends after 0 polls with no
    // sleep.
    const int poll_max = 300;
    int polls = 0;
    for (; polls < poll_max; ++polls) {
        if (s.wait(status) || s.isSendError() || s.isReceiveError() || s.getReceiveServoError() ||
            s.getReceiveCanError() || s.getReceiveCommandError() != KSCDE_NO) {
            break;
        }
        clock.sleepUs(16666);
    }
    if (polls == poll_max) {
        std::fprintf(stderr, "seat: status %d not reached after 6 seconds; going on\n", int(status));
    }
    return polls;
}
