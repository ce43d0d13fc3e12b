#pragma once

#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// The test mode's top menu, "GAME TEST MENU": SERVICE moves the cursor, TEST
// opens the line under it, and "EXIT" leaves the test mode. A page's line
// joins the list once the page exists.
class MY_GAME_TEST_MENU : public TCL_MENU {
public:
    MY_GAME_TEST_MENU();
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override {}
    void OnCoExit() override {}
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override { return TCL_MENU::OnRender(locator); }

    // Whether the baseboard driver is there: the bookkeeping and backup clear
    // lines are offered only then. Tests set the answer (-1 asks again).
    static bool BaseboardDriverPresent();
    static void SetBaseboardAnswer(int answer) { sm_baseboard_answer = answer; }
    bool GetBaseboard() const { return m_bBaseboard; }

private:
    static inline int sm_baseboard_answer = -1;

    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_LINK_ITEM tcli_MenuExit;
    TCL_GUIDE_ITEM tcli_MenuGuide1;
    TCL_GUIDE_ITEM tcli_MenuGuide2;
    bool m_bBaseboard;
};
