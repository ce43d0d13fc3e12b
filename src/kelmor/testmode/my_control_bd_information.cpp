/*
 * Version page for the motion seat control board. OnEnter samples whether the board was
 * initialised, then TraceStrDate picks one of three lines: off, communication error, or the
 * board's major.minor version. The text is built only on entry, so it stays fixed until the page
 * is entered again. TEST asks the parent test to remove the page.
 */
#include "kelmor/testmode/my_control_bd_information.h"

#include <cstdio>

#include "kelmor/testmode/seat_board_state.h"

CONTROL_DB_INFORMATION_MENU::CONTROL_DB_INFORMATION_MENU()
    : m_CommunicationDate(0),
      m_motion_init(false),
      m_strSpace{},
      m_strCommunicationDate{},
      tcli_MenuTitle("CONTROL BD INFORMATION "),
      tclsSpace("", m_strSpace),
      tclsCommunication("", m_strCommunicationDate),
      tcli_MenuGuide("PRESS TEST BUTTON TO EXIT", 0)
{
    tcli_MenuTitle.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tcli_MenuGuide.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tclsCommunication.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    AddItem(&tcli_MenuTitle);
    AddItem(&tclsSpace);
    AddItem(&tclsCommunication);
    AddItem(&tclsSpace);
    AddItem(&tcli_MenuGuide);
    SetCursor(-1);
}

void CONTROL_DB_INFORMATION_MENU::TraceStrDate()
{
    unsigned char major, minor;
    const bool answers = SeatBoardAnswers(&major, &minor);
    // State 1 is motion off, 2 is no answer or no initialisation, and 0 shows the version. For
    // example, a board that answers after initialisation with motion on gives 0.
    m_CommunicationDate = answers && m_motion_init ? (SeatMotionOff() ? 1 : 0) : 2;
    // Motion off wins even over a board that does not answer.
    if (SeatMotionOff()) {
        m_CommunicationDate = 1;
    }
    switch (m_CommunicationDate) {
    case 1: std::snprintf(m_strCommunicationDate, sizeof m_strCommunicationDate, "COMMUNICATION;OFF"); break;
    case 2: std::snprintf(m_strCommunicationDate, sizeof m_strCommunicationDate, "COMMUNICATION ERROR"); break;
    default:
        // The board is asked again so major and minor hold the values printed in the version line.
        SeatBoardAnswers(&major, &minor);
        std::snprintf(m_strCommunicationDate, sizeof m_strCommunicationDate, "VERSION; %d.%d", major, minor);
        break;
    }
}

void CONTROL_DB_INFORMATION_MENU::OnEnter()
{
    m_motion_init = SeatBoardInitialised();
    TraceStrDate();
}

void CONTROL_DB_INFORMATION_MENU::OnTick(TCL_EVENT Event)
{
    // Without a parent test, TEST falls through to the framework's own handling.
    if ((Event & TclPress(TCL_EVENT_SELECT)) && GetParentTest() != nullptr) {
        GetParentTest()->DeleteMenuPost();
        return;
    }
    TCL_MENU::OnTick(Event);
}
