/*
 * Shows the live state of the cabinet's controls on the INPUT TEST page. OnEnter makes the rows
 * visible, clears the values and turns on polling. From then on, each OnRender reads the I/O input
 * through GetInput and writes it into the Int and text fields that the rows point to, so every row
 * shows the latest read as it is drawn. OnTick lets a decide press reach the base menu only
 * together with SELECT. It closes the page once both TEST and SERVICE read ON.
 */
#include "kelmor/testmode/my_input_test_menu.h"

#include <cstdio>
#include <initializer_list>

namespace {

const char* const l_guide = "PRESS TEST AND SERVICE TO EXIT";

// Player 0's first switch byte.
const Uint8 l_sw_start = 0x80;
const Uint8 l_sw_view_change = 0x10;
const Uint8 l_sw_motion_stop = 0x02;
// Player 1's first switch byte; the boost switch pulls its bit low.
const Uint8 l_sw_boost = 0x10;

// 0 shows "  ON", 1 "  OFF"; a state of 2 is left alone.
void setState(Int* state, bool on)
{
    if (*state != 2) {
        *state = on ? 0 : 1;
    }
}

}  // namespace

MY_INPUT_TEST_MENU::MY_INPUT_TEST_MENU()
    : NowEvent(0), m_motion_communication(false), m_motion_init(false), m_stSteering{}, m_stGas{}, m_stBrake{},
      m_stSeatPos{}, m_stBlank{}, m_stSeatBelt{}, m_stSeatBelt2{}, m_Start(1), m_ViewChange(1), m_Boost(1),
      m_Test(1), m_Service(1), m_MotionStop(1), m_bTestMode(0), m_SeatBelt(0), m_SeatBelt2(0), m_FloorSensorL(0),
      m_FloorSensorR(0), m_FloorSensorF(0), m_FloorSensorRear(0), m_FloorSensorRearL(0), m_FloorSensorRearR(0),
      tcli_MenuTitle("INPUT TEST"),
      tcli_Title("                     LEFT   RIGHT"),
      tcls_Steering("STEERING           ", m_stSteering),
      tcls_Gas("GAS                ", m_stGas),
      tcls_Brake("BRAKE              ", m_stBrake),
      tcls_SeatBelt("SEAT BELT       ", m_stSeatBelt, m_stSeatBelt2),
      tcls_Blank("", m_stBlank),
      tcli_Start("START               ", 1, 0),
      tcli_ViewChange("VIEW CHANGE         ", 1, 0),
      tcli_Boost("BOOST               ", 1, 0),
      tcli_Test("TEST                ", 1, 0),
      tcli_Service("SERVICE             ", 1, 0),
      tcli_MotionStop("MOTION STOP         ", 1, 0),
      tcli_SeatPosition("SEAT SLANT          ", m_stSeatPos),
      tcli_FloorSensorLeft("FLOOR SENSOR LEFT   ", 1, 0),
      tcli_FloorSensorRight("FLOOR SENSOR RIGHT  ", 1, 0),
      tcli_FloorSensorFront("FLOOR SENSOR FRONT  ", 1, 0),
      tcli_FloorSensorRear("FLOOR SENSOR REAR   ", 1, 0),
      tcli_FloorSensorRearL("FLOOR SENSOR REAR L ", 1, 0),
      tcli_FloorSensorRearR("FLOOR SENSOR REAR R ", 1, 0),
      tcli_MenuGuide(l_guide, 1)
{
    // Each row keeps a pointer to its field and reads it every time it is drawn, so GetInput only
    // needs to update the fields.
    tcli_Start.SetStatusPointer(&m_Start);
    tcli_ViewChange.SetStatusPointer(&m_ViewChange);
    tcli_Boost.SetStatusPointer(&m_Boost);
    tcli_Test.SetStatusPointer(&m_Test);
    tcli_Service.SetStatusPointer(&m_Service);
    tcli_MotionStop.SetStatusPointer(&m_MotionStop);
    tcli_FloorSensorLeft.SetStatusPointer(&m_FloorSensorL);
    tcli_FloorSensorRight.SetStatusPointer(&m_FloorSensorR);
    tcli_FloorSensorFront.SetStatusPointer(&m_FloorSensorF);
    tcli_FloorSensorRear.SetStatusPointer(&m_FloorSensorRear);
    tcli_FloorSensorRearL.SetStatusPointer(&m_FloorSensorRearL);
    tcli_FloorSensorRearR.SetStatusPointer(&m_FloorSensorRearR);

    tcli_Title.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    // Shown from the first entry on: before it nothing has been read.
    SetStateRowsVisible(0);
    // The order added is the order drawn. tcls_Blank is added twice and gives an empty row at both
    // places.
    for (TCL_ITEM* item : std::initializer_list<TCL_ITEM*>{
             &tcli_MenuTitle, &tcli_Title, &tcls_Steering, &tcls_Gas, &tcls_Brake, &tcls_Blank, &tcli_Start,
             &tcli_ViewChange, &tcli_Boost, &tcli_MotionStop, &tcli_SeatPosition, &tcls_Blank, &tcli_Test,
             &tcli_Service, &tcli_MenuGuide}) {
        AddItem(item);
    }
    SetCursor(-1);
}

// The constructor hides these rows and OnEnter shows them.
void MY_INPUT_TEST_MENU::SetStateRowsVisible(Bool visible)
{
    for (TCL_ITEM* item : std::initializer_list<TCL_ITEM*>{
             &tcli_Title, &tcli_Start, &tcli_ViewChange, &tcli_Boost, &tcli_Test, &tcli_Service, &tcli_MotionStop,
             &tcli_SeatPosition, &tcli_FloorSensorLeft, &tcli_FloorSensorRight, &tcli_FloorSensorFront,
             &tcli_FloorSensorRear, &tcli_FloorSensorRearL, &tcli_FloorSensorRearR}) {
        item->SetVisible(visible);
    }
}

// Empties the value texts, so their rows show only captions until the next read. The five switches
// are set back to 1, which shows OFF.
void MY_INPUT_TEST_MENU::ClearSwitchStatus()
{
    for (char* text : {m_stSteering, m_stGas, m_stBrake, m_stSeatBelt, m_stSeatBelt2, m_stSeatPos}) {
        text[0] = '\0';
    }
    m_Start = 1;
    m_ViewChange = 1;
    m_Test = 1;
    m_Service = 1;
    m_Boost = 1;
}

void MY_INPUT_TEST_MENU::OnEnter()
{
    SetStateRowsVisible(1);
    ClearSwitchStatus();
    NowEvent = 0;
    tcli_MenuGuide.SetCaption(l_guide);
    m_motion_communication = true;
    m_motion_init = true;
    // Turns on the per-frame polling in OnRender.
    m_bTestMode = 1;
}

void MY_INPUT_TEST_MENU::OnTick(TCL_EVENT Event)
{
    // Only both switches shown ON leave the page: the guide's decide never comes.
    if (m_Service == 0 && m_Test == 0) {
        // Returns without the base tick, so no other event is handled in the tick that closes the
        // page.
        if (m_pTest != nullptr) {
            m_pTest->DeleteMenuPost();
        }
        return;
    }
    if (m_bTestMode) {
        const TCL_EVENT decide = TclPress(TCL_EVENT_DECIDE);
        // A decide press passes only when the event carries SELECT or its press, and DECIDE or its
        // press. Otherwise the press bit is cleared. For example, DECIDE alone reaches the base
        // menu without its press.
        if ((Event & (TCL_EVENT_SELECT | TclPress(TCL_EVENT_SELECT))) &&
            (Event & (TCL_EVENT_DECIDE | TclPress(TCL_EVENT_DECIDE)))) {
            Event |= decide;
        } else {
            Event &= ~decide;
        }
    }
    NowEvent = Event;
    TCL_MENU::OnTick(Event);
}

void MY_INPUT_TEST_MENU::GetInput()
{
    // On a failed read every field keeps its last value.
    if (!TestModeReadInput(&m_Input)) {
        return;
    }
    const Uint8 p0 = m_Input.m_sw[0][0];
    const Uint8 p1 = m_Input.m_sw[1][0];
    // The switch rows change only for a valid switch result. Motion stop and the analog texts
    // below are written after any successful read.
    if (m_Input.m_sw_result >= 0) {
        setState(&m_Start, p0 & l_sw_start);
        setState(&m_ViewChange, p0 & l_sw_view_change);
        // The boost bit is active low: a clear bit gives ON.
        setState(&m_Boost, !(p1 & l_sw_boost));
        setState(&m_Test, m_Input.m_test);
        setState(&m_Service, m_Input.m_service);
    }
    m_MotionStop = (p0 & l_sw_motion_stop) ? 0 : 1;
    const Uint8(&a)[8][2] = m_Input.m_analog;
    // Left is channel 0 and right is channel 4; gas and brake follow at 1/5 and 2/6. Each value is
    // two hex digits padded with a space: 0x7f and 0x0a give " 7fh      ah".
    std::snprintf(m_stSteering, sizeof m_stSteering, " %2xh     %2xh", a[0][0], a[4][0]);
    std::snprintf(m_stGas, sizeof m_stGas, " %2xh     %2xh", a[1][0], a[5][0]);
    std::snprintf(m_stBrake, sizeof m_stBrake, " %2xh     %2xh", a[2][0], a[6][0]);
    std::snprintf(m_stSeatPos, sizeof m_stSeatPos, "  %2xh", a[3][0]);
}

TCL_LOCATOR MY_INPUT_TEST_MENU::OnRender(const TCL_LOCATOR& locator)
{
    if (m_bTestMode) {
        // Input is read while drawing, not in OnTick, so values change once per frame.
        GetInput();
    }
    return TCL_MENU::OnRender(locator);
}
