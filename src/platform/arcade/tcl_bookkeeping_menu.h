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
