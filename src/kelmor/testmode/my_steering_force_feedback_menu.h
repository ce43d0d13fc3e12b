#pragma once

#include <memory>

#include "kelmor/testmode/my_item.h"
#include "base/clock.h"
#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// "STEERING FORCE FEEDBACK": the cabinet's torque level (SOFT or NORMAL,
// kept in the backup image), INITIALIZE of both force-feedback units, and
// each player's wheel turned under power to LEFT, CENTER or RIGHT. Every
// visit starts INCOMPLETE: the wheels move only after an INITIALIZE.
class STEERING_FORCE_FEEDBACK_MENU : public TCL_MENU {
public:
    // clock: what the page's waits on the units pause and time out on.
    explicit STEERING_FORCE_FEEDBACK_MENU(clClock& clock = clClock::system());
    ~STEERING_FORCE_FEEDBACK_MENU() override;
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;
    void OnExit() override;
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override { return TCL_MENU::OnRender(locator); }

    bool SteeringOff(bool flg_l, bool flg_r);
    bool SteeringOffCheck();
    bool SteerPower(bool flg);
    bool SteeringChange(int hid);
    void TraceStrDate();
    void InitDateTrace();

private:
    clClock& clock() { return m_clock; }
    // INITIALIZE ended as a failure: INCOMPLETE, the positions marked ERROR, the cause logged.
    void FailInit(const char* why);

    clClock& m_clock;

    int m_InitStatus;
    int m_BeforInitStatus;
    int m_SwitchCount;
    // The last INITIALIZE failed: the positions show ERROR until the next.
    bool m_InitError;
    bool m_SteeringMotorError[2];
    int m_ForceLevel;
    int m_LeftPlayerSteer;
    int m_RightPlayerSteer;
    char m_strSpace[32];
    char m_strPlayLeft[32];
    char m_strPlayRight[32];
    char m_strForce[32];
    char m_strInitialize[32];
    char m_strStLeft_lp[32];
    char m_strStCenter_lp[32];
    char m_strStRight_lp[32];
    char m_strStLeft_rp[32];
    char m_strStCenter_rp[32];
    char m_strStRight_rp[32];
    TCL_TITLE_ITEM tcli_MenuTitle;
    STR_CURSOR_ITEM tcls_Force;
    STR_CURSOR_ITEM tcls_Initialize;
    TCL_STRING_ITEM tclsSpace;
    TCL_STRING_ITEM tclsLeftPlayerIcon;
    CURSOR_ITEM tcls_StLeft_lp;
    CURSOR_ITEM tcls_StCenter_lp;
    CURSOR_ITEM tcls_StRight_lp;
    TCL_STRING_ITEM tclsRightPlayerIcon;
    CURSOR_ITEM tcls_StLeft_rp;
    CURSOR_ITEM tcls_StCenter_rp;
    CURSOR_ITEM tcls_StRight_rp;
    TCL_LINK_ITEM tcli_MenuExit;
    TCL_GUIDE_ITEM tcli_MenuGuide1;
    TCL_GUIDE_ITEM tcli_MenuGuide2;
    WRITE_ERROR_ITEM tcli_WriteError;

    class clPimpl;
    std::unique_ptr<clPimpl> m_pimpl;
};
