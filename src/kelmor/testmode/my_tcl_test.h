#pragma once

#include "platform/arcade/tcl_test.h"

// The game's menu stack: the cabinet gives the test mode two buttons, so a new
// down press moves the cursor, select is left to the menus, and both pressed
// together raise the exit notice.
class MY_TCL_TEST : public TCL_TEST {
public:
    MY_TCL_TEST() {}
    Int OnTick(TCL_EVENT Event) override;
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override { return TCL_TEST::OnRender(locator); }
    int GetMenuCount() const { return m_MenuCount; }
};
