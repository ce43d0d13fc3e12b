#pragma once

#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// "CONTROL BD INFORMATION ": the motion seat control board's firmware
// version, or why it cannot be read. TEST leaves at once. No menu links to
// it yet.
class CONTROL_DB_INFORMATION_MENU : public TCL_MENU {
public:
    CONTROL_DB_INFORMATION_MENU();
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;
    void OnExit() override {}
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override { return TCL_MENU::OnRender(locator); }
    void TraceStrDate();

private:
    int m_CommunicationDate;
    bool m_motion_init;
    char m_strSpace[32];
    char m_strCommunicationDate[32];
    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_STRING_ITEM tclsSpace;
    TCL_STRING_ITEM tclsCommunication;
    TCL_GUIDE_ITEM tcli_MenuGuide;
};
