/*
 * Implements the actuator test menu. TraceDate reads the seat device into small codes for the seat
 * belt, the floor sensor and neutral (0 unknown, 1 lock or on, 2 unlock or off), and
 * MotionControlCheck reduces device errors to an index into l_motion_texts. TraceStrDate turns
 * those codes and the five movement requests into the display buffers and sets the colour-change
 * flags, so it has to follow TraceDate. While TEST is held on a movement line with communication
 * up, OnTick marks that line's request as 1 and ActuatorSet sends a single movement. On release
 * every request becomes 2, and one stop is sent if a movement had started.
 */
#include "kelmor/testmode/my_actuator_test.h"

#include <cstdio>
#include <initializer_list>

#include "kernel/kelmor_device-sheet.h"
#include "kelmor/testmode/seat_board_state.h"

namespace {

// Cursor index of the EXIT line: the title takes 0 and the five movement lines take 1 to 5.
const int EXIT_POSITION = 6;

// Indexed by m_MotionControl in 0..5. Every text is padded to the same 19 characters.
const char* const l_motion_texts[6] = {"ON                 ", "OFF                ", "COMMUNICATION ERROR",
                                       "SERVO ERROR        ", "CAN ERROR          ", "INITIALIZE ERROR   "};

}  // namespace

ACTUATOR_TEST_MENU::ACTUATOR_TEST_MENU()
    : m_LeftUp(0),
      m_LeftDown(0),
      m_RightUp(0),
      m_RightDown(0),
      m_MoveToNeutral(0),
      m_SeatBelt(0),
      m_FloorSensor(0),
      m_MotionControl(0),
      m_NeutralPsition(0),
      m_SheetInitFlg(SeatBoardInitialised()),
      m_NeutralPosFlg(true),
      m_InputFlag(false),
      m_motion_communication(false),
      m_strSpace{},
      m_strSeatBelt{},
      m_strFloorSensor{},
      m_strMotionControl{},
      m_strNeutralPosition{},
      m_strLeftUp{},
      m_strLeftDown{},
      m_strRightUp{},
      m_strRightDown{},
      m_strMoveToNeutral{},
      tcli_MenuTitle("ACTUATOR TEST"),
      tclsSpace("", m_strSpace),
      tclsSeatBelt("SEAT BELT:", m_strSeatBelt),
      tclsFloorSensor("FLOOR SENSOR:", m_strFloorSensor),
      tclsMotionControl("MOTION CONTROL:", m_strMotionControl),
      tclsNeutralPosition("NEUTRAL POSITION:", m_strNeutralPosition),
      tcls_LeftUp("LEFT UP              ", m_strLeftUp),
      tcls_LeftDown("LEFT DOWN            ", m_strLeftDown),
      tcls_RightUp("RIGHT UP             ", m_strRightUp),
      tcls_RightDown("RIGHT DOWN           ", m_strRightDown),
      tcls_MoveToNeutral("MOVE TO NEUTRAL      ", m_strMoveToNeutral),
      tcli_MenuExit("EXIT                         ", nullptr),
      tcli_MenuGuide1("SELECT WITH SERVICE BUTTON", 0),
      tcli_MenuGuide2("AND PRESS TEST BUTTON", 0)
{
    // Communication is checked first, so the first traced texts already show "--" or UNKNOWN when
    // the seat is unreachable.
    CommunicationCheck();
    TraceDate();
    TraceStrDate();
    tcli_MenuExit.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tcli_MenuGuide1.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tcli_MenuGuide2.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    for (TCL_ITEM* item : std::initializer_list<TCL_ITEM*>{&tcli_MenuTitle, &tcls_LeftUp, &tcls_LeftDown,
                                                          &tcls_RightUp, &tcls_RightDown, &tcls_MoveToNeutral}) {
        AddItem(item);
    }
    // Overrides the exit colour TraceDate just set. Since m_NeutralPosFlg starts true, EXIT begins
    // uncoloured until the next trace.
    tcli_MenuExit.SetColorChangeFlg(!m_NeutralPosFlg);
    for (TCL_ITEM* item : std::initializer_list<TCL_ITEM*>{&tcli_MenuExit, &tclsSpace, &tclsSeatBelt,
                                                          &tclsFloorSensor, &tclsMotionControl, &tclsNeutralPosition,
                                                          &tcli_MenuGuide1, &tcli_MenuGuide2}) {
        AddItem(item);
    }
    SetCursor(-1);
}

void ACTUATOR_TEST_MENU::CommunicationCheck()
{
    unsigned char major, minor;
    // Communication requires the seat board to answer and the motion not to be switched off.
    m_motion_communication = SeatBoardAnswers(&major, &minor) && !SeatMotionOff();
}

bool ACTUATOR_TEST_MENU::AwayFromNeutral()
{
    // False when there is no seat, so a missing seat never blocks leaving.
    return TestModeSeat() != nullptr && TestModeSeat()->getReceiveActuatorStatus() != KSAS_NEUTRAL_POSITION;
}

void ACTUATOR_TEST_MENU::MotionControlCheck()
{
    clKelmorSheetDevice* s = TestModeSeat();
    // Errors are tested in priority order: transfer errors, then servo, then CAN, then
    // initialisation. A seat reporting both a servo and a CAN error therefore gets 3.
    if (s != nullptr && (s->isSendError() || s->isReceiveError())) {
        m_MotionControl = 2;
    } else if (s != nullptr && s->getReceiveServoError()) {
        m_MotionControl = 3;
    } else if (s != nullptr && s->getReceiveCanError()) {
        m_MotionControl = 4;
    } else if (SeatBoardInitialised()) {
        m_MotionControl = SeatMotionOff() ? 1 : 0;
    } else {
        m_MotionControl = 5;
    }
    // Motion switched off overrides any error code found above and gives 1 (OFF).
    if (SeatMotionOff()) {
        m_MotionControl = 1;
    }
}

void ACTUATOR_TEST_MENU::TraceDate()
{
    clKelmorSheetDevice* s = TestModeSeat();
    // Without communication or a seat, the belt, floor and neutral codes all fall to 0 (UNKNOWN).
    const bool c = m_motion_communication && s != nullptr;
    if (!c) {
        m_SeatBelt = 0;
    } else {
        const bool left = s->getReceiveSeatBeltBit() & KSSB_LEFT;
        const bool right = s->getReceiveSeatBeltBit() & KSSB_RIGHT;
        // LOCK needs both the left and the right belt bit. One side alone gives 2 (UNLOCK).
        m_SeatBelt = left && right ? 1 : 2;
    }
    const int floor = s != nullptr ? int(s->getReceiveFloorSensor()) : 0;
    // Bit 0 or any of bits 1 to 5 counts as ON. For example, 0x04 gives 1, while 0x40 alone gives
    // 2.
    m_FloorSensor = !c ? 0 : ((floor & 0x01) || (floor & 0x3E) ? 1 : 2);
    if (!c) {
        m_NeutralPsition = 0;
        // With communication, EXIT is colour-changed only while the seat is away from neutral.
        tcli_MenuExit.SetColorChangeFlg(false);
    } else {
        const bool neutral = s->getReceiveActuatorStatus() == KSAS_NEUTRAL_POSITION;
        m_NeutralPsition = neutral ? 1 : 2;
        tcli_MenuExit.SetColorChangeFlg(!neutral);
    }
    MotionControlCheck();
}

void ACTUATOR_TEST_MENU::TraceStrDate()
{
    // One entry per status line: its code, its buffer, its item and the text for code 1.
    struct Line {
        int state;
        char (*text)[32];
        MY_STRING_ITEM* item;
        const char* one;
    };
    const Line lines[3] = {{m_SeatBelt, &m_strSeatBelt, &tclsSeatBelt, "LOCK"},
                           {m_FloorSensor, &m_strFloorSensor, &tclsFloorSensor, "ON"},
                           {m_NeutralPsition, &m_strNeutralPosition, &tclsNeutralPosition, "ON"}};
    for (const Line& l : lines) {
        // The text for code 2 depends on the line: UNLOCK for the seat belt and OFF for the other
        // two.
        const char* two = l.item == &tclsSeatBelt ? "UNLOCK" : "OFF";
        // A code outside 0..2 leaves the buffer holding its previous text.
        const char* text = l.state == 0 ? "UNKNOWN" : (l.state == 1 ? l.one : (l.state == 2 ? two : nullptr));
        if (text != nullptr) {
            TestModeCopyText(*l.text, text);
        }
        // Only lines showing UNKNOWN are colour-changed.
        l.item->SetColorChangeFlg(l.state == 0);
    }
    if (m_MotionControl >= 0 && m_MotionControl < 6) {
        TestModeCopyText(m_strMotionControl, l_motion_texts[m_MotionControl]);
    }
    const int requests[5] = {m_LeftUp, m_LeftDown, m_RightUp, m_RightDown, m_MoveToNeutral};
    char(*const texts[5])[32] = {&m_strLeftUp, &m_strLeftDown, &m_strRightUp, &m_strRightDown, &m_strMoveToNeutral};
    CURSOR_ITEM* const items[5] = {&tcls_LeftUp, &tcls_LeftDown, &tcls_RightUp, &tcls_RightDown, &tcls_MoveToNeutral};
    for (int i = 0; i < 5; ++i) {
        // Without communication every movement line shows "--" and is colour-changed. Otherwise a
        // request of 1 shows ON, and anything else shows OFF, whether the initial 0 or the 2 set
        // on release.
        TestModeCopyText(*texts[i], !m_motion_communication ? "--" : (requests[i] == 1 ? "ON" : "OFF"));
        items[i]->SetColorChangeFlg(!m_motion_communication);
    }
}

void ACTUATOR_TEST_MENU::ActuatorSet()
{
    clKelmorSheetDevice* s = TestModeSeat();
    if (s == nullptr) {
        return;
    }
    // KSAM_STOP is sent when no request is 1.
    emKelmorSheetActuatorMovement move = KSAM_STOP;
    const int requests[5] = {m_LeftUp, m_LeftDown, m_RightUp, m_RightDown, m_MoveToNeutral};
    const emKelmorSheetActuatorMovement moves[5] = {KSAM_LEFT_UP, KSAM_LEFT_DOWN, KSAM_RIGHT_UP, KSAM_RIGHT_DOWN,
                                                    KSAM_INITIALIZE};
    // The first request set to 1 wins, in the order left up, left down, right up, right down,
    // neutral.
    for (int i = 0; i < 5; ++i) {
        if (requests[i] == 1) {
            move = moves[i];
            break;
        }
    }
    // The movement is set first, then transData passes it to the seat.
    s->setActuatorMovement(move);
    s->transData();
}

void ACTUATOR_TEST_MENU::OnTick(TCL_EVENT Event)
{
    if (Event & TclPress(TCL_EVENT_SELECT)) {
        // No leaving while the seat stands away from neutral.
        if (!(GetCursor() == EXIT_POSITION && m_motion_communication && AwayFromNeutral())) {
            TestModeDecideCursor(*this, Event);
            TraceStrDate();
        }
    }
    if (!(Event & TCL_EVENT_SELECT)) {
        // When TEST is not held, every request becomes 2 (OFF). A stop goes out only if a movement
        // was sent while it was held.
        m_LeftUp = m_LeftDown = m_RightUp = m_RightDown = m_MoveToNeutral = 2;
        if (m_InputFlag && TestModeSeat() != nullptr) {
            TestModeSeat()->setActuatorMovement(KSAM_STOP);
            TestModeSeat()->transData();
        }
        m_InputFlag = false;
    } else if (m_motion_communication) {
        int* const requests[5] = {&m_LeftUp, &m_LeftDown, &m_RightUp, &m_RightDown, &m_MoveToNeutral};
        const int position = GetCursor();
        if (position >= 1 && position <= 5) {
            *requests[position - 1] = 1;
        }
        if (!m_InputFlag) {
            ActuatorSet();
        }
        m_InputFlag = true;
    }
    const TCL_EVENT new_down = TclPress(TCL_EVENT_DOWN);
    // A DOWN press while TEST is held loses its down, next and cursor bits, so the cursor cannot
    // leave a line that is moving the seat.
    if ((Event & new_down) && (Event & TCL_EVENT_SELECT)) {
        Event &= ~(new_down | TCL_EVENT_NEXT | TCL_EVENT_CURSOR);
    }
    // DOWN from EXIT wraps the cursor to 0 and returns before the traces and the base tick for
    // this frame.
    if ((Event & new_down) && GetCursor() == EXIT_POSITION) {
        SetCursor(0);
        return;
    }
    TraceDate();
    TraceStrDate();
    TCL_MENU::OnTick(Event);
}

void ACTUATOR_TEST_MENU::OnEnter()
{
    // Entering clears any held-input state left over from the last visit.
    m_InputFlag = false;
    m_SheetInitFlg = SeatBoardInitialised();
    CommunicationCheck();
    TraceDate();
    TraceStrDate();
    // This second check can only narrow communication: it stays true only if the board is
    // initialised and motion is not off.
    if (m_motion_communication) {
        m_motion_communication = m_SheetInitFlg && !SeatMotionOff();
    }
    // Retraces the codes with the narrowed flag. The texts follow on the next tick's TraceStrDate.
    TraceDate();
}
