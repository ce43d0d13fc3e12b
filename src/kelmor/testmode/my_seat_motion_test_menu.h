#pragma once

#include <cstdint>

#include "base/clock.h"
#include "kelmor/testmode/my_item.h"
#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

class clSheetInitMDX;

// "SEAT MOTION TEST": INITIALIZE runs the seat's motor-board start-up; then
// UP and DOWN move the seat a little each frame while chosen and MOVE TO
// NEUTRAL brings it back. The limit sensors and the slant are shown live.
class SEAT_MOTION_TEST_MENU : public TCL_MENU {
public:
    // The longest an INITIALIZE may run: a seat that never ends its start-up
    // fails, as a dead line does, and EXIT works again. The simulated seat's
    // whole start-up takes 31 s (the board's check 23 s, mostly its fixed
    // waits; the limit search 8 s), a seat too heavy for the gentle self
    // check 45 s. The board's check ends itself within a minute; the limit
    // search's return to the middle has no end of its own.
    static constexpr int64_t INIT_LIMIT_US = 90 * 1000000LL;

    // clock: what the INITIALIZE's time limit is counted on.
    explicit SEAT_MOTION_TEST_MENU(clClock& clock = clClock::system());
    ~SEAT_MOTION_TEST_MENU() override;
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;
    void OnExit() override;
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override { return TCL_MENU::OnRender(locator); }

    void TraceStrDate();
    void InitDateTrace();

private:
    void ReadSensors();
    void SetMoveColour(bool changed);
    void FailInit();

    clClock& m_clock;
    int64_t m_InitStartUs;
    int m_InitStatus;
    int m_BeforeInitStatus;
    int m_SeatState;
    int m_SwitchCount;
    bool m_SeatError;
    char m_strBlank[32];
    char m_strInitialize[32];
    char m_strSeatUp[32];
    char m_strSeatDown[32];
    char m_strSeatNeutral[32];
    char m_strUpLimit[32];
    char m_strDownLimit[32];
    char m_strSeatPos[32];
    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_STRING_ITEM tcli_Blank;
    CURSOR_ITEM tcli_Initialize;
    CURSOR_ITEM tcli_SeatUp;
    CURSOR_ITEM tcli_SeatDown;
    CURSOR_ITEM tcli_SeatNeutral;
    TCL_LINK_ITEM tcli_MenuExit;
    TCL_STRING_ITEM tcli_SeatUpLimit;
    TCL_STRING_ITEM tcli_SeatDownLimit;
    TCL_STRING_ITEM tcli_SeatPosition;
    TCL_GUIDE_ITEM tcli_MenuGuide1;
    TCL_GUIDE_ITEM tcli_MenuGuide2;
    clSheetInitMDX* m_SeatInit;
};
