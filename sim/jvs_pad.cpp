#include "sim/jvs_pad.h"

#include <cstdio>

#include "kernel/tallowmir/smputil.h"
#include "sim/jvs_board.h"

void jvsPadFeed(JvsBoard& board)
{
    static Uint32 l_old = 0;
    const Uint32 on = smpPadPoll(1);

    uint8_t p1 = 0;
    if (on & SMPPAD_SPACE) p1 |= 0x80;
    if (on & SMPPAD_A) p1 |= 0x40;
    if (on & SMPPAD_Z) p1 |= 0x10;
    if (on & SMPPAD_S) p1 |= 0x02;
    // The boost button is wired active-low.
    const uint8_t p2 = (on & SMPPAD_X) ? 0x00 : 0x10;
    // The seat's limit switches share these bytes; the simulated seat owns them.
    board.setSwitchBits(0, 0, 0xD2, p1);
    board.setSwitchBits(1, 0, 0x10, p2);
    board.setSystem((on & SMPPAD_F1) ? 0x80 : 0x00);

    uint16_t wheel = 0x8000;
    if (on & SMPPAD_LEFT) wheel = 0x3000;
    if (on & SMPPAD_RIGHT) wheel = 0xD000;
    board.setAnalog(0, wheel);
    // Real pedals never reach the ends of their range: a calibration taken
    // from the keys passes the boot's check and the test mode's pedal pages.
    board.setAnalog(1, (on & SMPPAD_UP) ? PEDAL_PRESSED : PEDAL_RELEASED);
    board.setAnalog(2, (on & SMPPAD_DOWN) ? PEDAL_PRESSED : PEDAL_RELEASED);
    // The right handle's pedals have keys of their own: its calibration too
    // is taken from the keyboard. They rest from the first feed on, then
    // change only while a key is held or just let go, so a rig driving the
    // second handle directly keeps its readings.
    static bool l_fed = false;
    if (!l_fed || ((on | l_old) & SMPPAD_PAGE_UP)) {
        board.setAnalog(5, (on & SMPPAD_PAGE_UP) ? PEDAL_PRESSED : PEDAL_RELEASED);
    }
    if (!l_fed || ((on | l_old) & SMPPAD_PAGE_DOWN)) {
        board.setAnalog(6, (on & SMPPAD_PAGE_DOWN) ? PEDAL_PRESSED : PEDAL_RELEASED);
    }

    if ((on & SMPPAD_F2) && !(l_old & SMPPAD_F2)) {
        board.insertCoin(1);
    }
    if (on != l_old) {
        std::fprintf(stderr, "sim I/O board: keys %03X -> player 1 %02X, player 2 %02X, wheel %04X\n", on, p1, p2,
                     wheel);
    }
    l_old = on;
    l_fed = true;
}
