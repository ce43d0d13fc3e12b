#pragma once

#include "kelmor/testmode/my_item.h"
#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// "ACTUATOR TEST": the seat belt, floor sensor, motion control and neutral
// states of the motion seat, and its actuator moved up or down on one side,
// or to neutral, while TEST is held on a movement line. No menu links to it
// yet.
class ACTUATOR_TEST_MENU : public TCL_MENU {
public:
    ACTUATOR_TEST_MENU();
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;
    void OnExit() override {}
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override { return TCL_MENU::OnRender(locator); }

    void TraceDate();
    void TraceStrDate();
    void ActuatorSet();
    void MotionControlCheck();

private:
    void CommunicationCheck();
    bool AwayFromNeutral();

    int m_LeftUp, m_LeftDown, m_RightUp, m_RightDown, m_MoveToNeutral;
    int m_SeatBelt;
    int m_FloorSensor;
    int m_MotionControl;
    int m_NeutralPsition;
    bool m_SheetInitFlg;
    bool m_NeutralPosFlg;
    bool m_InputFlag;
    bool m_motion_communication;
    char m_strSpace[32];
    char m_strSeatBelt[32];
    char m_strFloorSensor[32];
    char m_strMotionControl[32];
    char m_strNeutralPosition[32];
    char m_strLeftUp[32];
    char m_strLeftDown[32];
    char m_strRightUp[32];
    char m_strRightDown[32];
    char m_strMoveToNeutral[32];
    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_STRING_ITEM tclsSpace;
    MY_STRING_ITEM tclsSeatBelt;
    MY_STRING_ITEM tclsFloorSensor;
    MY_STRING_ITEM tclsMotionControl;
    MY_STRING_ITEM tclsNeutralPosition;
    CURSOR_ITEM tcls_LeftUp;
    CURSOR_ITEM tcls_LeftDown;
    CURSOR_ITEM tcls_RightUp;
    CURSOR_ITEM tcls_RightDown;
    CURSOR_ITEM tcls_MoveToNeutral;
    MY_LINK_ITEM tcli_MenuExit;
    TCL_GUIDE_ITEM tcli_MenuGuide1;
    TCL_GUIDE_ITEM tcli_MenuGuide2;
};
