#pragma once

#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// The coin and credit bookkeeping page, filled from the backup record of the
// current system data when it is entered.
class TCL_BOOKKEEPING_CREDIT_MENU : public TCL_MENU {
public:
    static constexpr int LINE_COUNT = 9;

    TCL_BOOKKEEPING_CREDIT_MENU();
    void OnEnter() override;

protected:
    char m_strValue[LINE_COUNT][64];
    TCL_TITLE_ITEM m_Title;
    TCL_STRING_ITEM m_Line[LINE_COUNT];
    TCL_GUIDE_ITEM m_Guide;
};

// A placeholder second page: a blinking "UNDER CONSTRUCTION".
class TCL_BOOKKEEPING_DUMMY_MENU : public TCL_MENU {
public:
    TCL_BOOKKEEPING_DUMMY_MENU();

protected:
    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_ITEM tcli_Message;
    TCL_GUIDE_ITEM tcli_MenuGuide;
};

// The platform's own bookkeeping chain: the credit page, then the placeholder.
class TCL_BOOKKEEPING_MENU : public TCL_CONTINUOUS_MENU {
public:
    TCL_BOOKKEEPING_MENU();

protected:
    TCL_BOOKKEEPING_CREDIT_MENU tclm_BookkeepingCredit;
    TCL_BOOKKEEPING_DUMMY_MENU tclm_BookkeepingDummy;
};
