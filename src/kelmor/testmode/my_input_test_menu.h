#pragma once

#include "kelmor/testmode/my_item.h"
#include "kelmor/testmode/testmode_input.h"
#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// "INPUT TEST": the raw wheel, pedal and seat slant bytes of both control
// sets and the switch states, read from I/O node 0. Holding TEST and SERVICE
// together leaves it.
class MY_INPUT_TEST_MENU : public TCL_MENU {
public:
    MY_INPUT_TEST_MENU();
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override;
    void GetInput();
    void ClearSwitchStatus();

private:
    // The title, switch and seat rows, hidden until the first entry.
    void SetStateRowsVisible(Bool visible);

    TCL_EVENT NowEvent;
    bool m_motion_communication;
    bool m_motion_init;
    char m_stSteering[32];
    char m_stGas[32];
    char m_stBrake[32];
    char m_stSeatPos[32];
    char m_stBlank[32];
    char m_stSeatBelt[32];
    char m_stSeatBelt2[32];
    Int m_Start;
    Int m_ViewChange;
    Int m_Boost;
    Int m_Test;
    Int m_Service;
    Int m_MotionStop;
    Bool m_bTestMode;
    Int m_SeatBelt;
    Int m_SeatBelt2;
    Int m_FloorSensorL;
    Int m_FloorSensorR;
    Int m_FloorSensorF;
    Int m_FloorSensorRear;
    Int m_FloorSensorRearL;
    Int m_FloorSensorRearR;
    stTestModeInput m_Input;

    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_ITEM tcli_Title;
    TCL_STRING_ITEM tcls_Steering;
    TCL_STRING_ITEM tcls_Gas;
    TCL_STRING_ITEM tcls_Brake;
    COLOR_CHNAGE_ITEM tcls_SeatBelt;
    TCL_STRING_ITEM tcls_Blank;
    INPUT_STATE_ITEM tcli_Start;
    INPUT_STATE_ITEM tcli_ViewChange;
    INPUT_STATE_ITEM tcli_Boost;
    INPUT_STATE_ITEM tcli_Test;
    INPUT_STATE_ITEM tcli_Service;
    INPUT_STATE_ITEM tcli_MotionStop;
    TCL_STRING_ITEM tcli_SeatPosition;
    INPUT_STATE_ITEM tcli_FloorSensorLeft;
    INPUT_STATE_ITEM tcli_FloorSensorRight;
    INPUT_STATE_ITEM tcli_FloorSensorFront;
    INPUT_STATE_ITEM tcli_FloorSensorRear;
    INPUT_STATE_ITEM tcli_FloorSensorRearL;
    INPUT_STATE_ITEM tcli_FloorSensorRearR;
    TCL_GUIDE_ITEM tcli_MenuGuide;
};
