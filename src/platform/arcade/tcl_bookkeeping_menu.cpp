/*
 * Builds the two bookkeeping test pages and chains them: a credit page of nine caption-and-value
 * lines, then a placeholder page. The credit page's line items point into m_strValue. Because of
 * that, OnEnter only has to rewrite those strings from the current TCL_DATA's backup image each
 * time the page opens. m_strValue is zeroed in the constructor, so the values are empty until
 * then.
 */
#include "platform/arcade/tcl_bookkeeping_menu.h"

#include <cstdio>

#include "platform/arcade/tcl_data.h"

namespace {

// Index of the line with a blank caption; it keeps its default alignment and is never given a
// value.
const int l_spacer = 5;

}  // namespace

TCL_BOOKKEEPING_CREDIT_MENU::TCL_BOOKKEEPING_CREDIT_MENU()
    : m_strValue{},
      m_Title("BOOKKEEPING 1/2"),
      m_Line{{"COIN1", m_strValue[0]},        {"COIN2", m_strValue[1]},         {"COIN3", m_strValue[2]},
             {"COIN4", m_strValue[3]},        {"TOTAL COINS", m_strValue[4]},   {" ", m_strValue[5]},
             {"COIN CREDITS", m_strValue[6]}, {"SERVICE CREDITS", m_strValue[7]}, {"TOTAL CREDITS", m_strValue[8]}},
      m_Guide("PRESS TEST TO NEXT", 1)
{
    AddItem(&m_Title);
    for (int i = 0; i < LINE_COUNT; ++i) {
        if (i != l_spacer) {
            m_Line[i].SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
        }
        AddItem(&m_Line[i]);
    }
    AddItem(&m_Guide);
    SetCursor(-1);
}

void TCL_BOOKKEEPING_CREDIT_MENU::OnEnter()
{
    std::printf("TCL_BOOKKEEPING_CREDIT_MENU::OnEnter\n");
    // When there is no current TCL_DATA, the page treats it the same as a missing backup image.
    const AM_SYSDATA_BACKUP* backup = TCL_DATA::m_this != nullptr ? TCL_DATA::m_this->m_BackupInfo.m_pBackupInfo : nullptr;
    // Without a backup image the values stay blank; the captions still line up.
    if (backup == nullptr) {
        for (int i = 0; i < LINE_COUNT; ++i) {
            m_strValue[i][0] = '\0';
        }
        return;
    }
    const AM_CREDIT_BOOKKEEPING& b = backup->m_Bookkeeping;
    // The blanks make every line 20 characters wide, so centred lines align.
    for (int i = 0; i < 4; ++i) {
        // Each pad fits its caption: COIN1 has 5 characters, 10 blanks and a 5-digit field, which
        // makes 20. A count above 99999 prints more digits and widens its line.
        std::snprintf(m_strValue[i], sizeof m_strValue[i], "          %5u", unsigned(b.CoinChute[i]));
    }
    std::snprintf(m_strValue[4], sizeof m_strValue[4], "    %5u", unsigned(b.TotalCoin));
    std::snprintf(m_strValue[6], sizeof m_strValue[6], "   %5u", unsigned(b.CoinCredit));
    std::snprintf(m_strValue[7], sizeof m_strValue[7], "%5u", unsigned(b.ServiceCredit));
    std::snprintf(m_strValue[8], sizeof m_strValue[8], "  %5u", unsigned(b.TotalCredit));
}

TCL_BOOKKEEPING_DUMMY_MENU::TCL_BOOKKEEPING_DUMMY_MENU()
    : tcli_MenuTitle("BOOKKEEPING 2/2"), tcli_Message("\tUNDER CONSTRUCTION\t"), tcli_MenuGuide("PRESS TEST TO EXIT", 1)
{
    tcli_Message.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    AddItem(&tcli_MenuTitle);
    AddItem(&tcli_Message);
    AddItem(&tcli_MenuGuide);
    SetCursor(-1);
}

TCL_BOOKKEEPING_MENU::TCL_BOOKKEEPING_MENU()
{
    // Pages are added in order, so the credit page comes before the placeholder.
    AddPageMenu(&tclm_BookkeepingCredit);
    AddPageMenu(&tclm_BookkeepingDummy);
}
