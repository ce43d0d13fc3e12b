#pragma once

#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// "OUTPUT TEST": each cabinet lamp, the boost lock and the seat lock switched
// by TEST and sent to the I/O board at once. The page starts and ends with
// every lamp off and the seat locked.
class MY_OUTPUT_TEST_MENU : public TCL_MENU {
public:
    MY_OUTPUT_TEST_MENU();
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override { Reset(); }
    void OnExit() override { Reset(); }
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override { return TCL_MENU::OnRender(locator); }
    void DateTrace() {}

private:
    void Reset();

    Uint8 m_LedOut0;
    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_OUTPUT_LED_ITEM tcli_StartLamp;
    TCL_OUTPUT_LED_ITEM tcli_ViewChangeLamp;
    TCL_OUTPUT_LED_ITEM tcli_BoostLamp;
    TCL_OUTPUT_LED_ITEM tcli_DriverLampL;
    TCL_OUTPUT_LED_ITEM tcli_DriverLampR;
    TCL_OUTPUT_LED_ITEM tcli_HeadLamp;
    TCL_OUTPUT_LED_ITEM tcli_BoostLock;
    Uint8 m_LedOut1;
    TCL_OUTPUT_LED_ITEM tcli_SeatLock;
    TCL_LINK_ITEM tcli_MenuExit;
    TCL_GUIDE_ITEM tcli_MenuGuide1;
    TCL_GUIDE_ITEM tcli_MenuGuide2;
};
