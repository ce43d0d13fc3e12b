#pragma once

#include "kelmor/testmode/my_item.h"
#include "kelmor/testmode/testmode_input.h"
#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// The calibration pages: each shows the live top byte of its channel beside
// the stored one and refuses to save a reading outside its bounds. A save
// goes to the live input layer and into the backup image.

// The centre of one steering wheel.
class CALIBRATION_STEERING_MENU : public TCL_MENU {
public:
    explicit CALIBRATION_STEERING_MENU(bool player);
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override;
    void GetInput();

private:
    int Handle() const { return m_PlayerFlg ? 0 : 1; }

    char m_strSteering[32];
    char m_strBlank[32];
    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_ITEM tcli_Title;
    TCL_STRING_ITEM tcls_Blank;
    MY_STRING_ITEM tcls_Steering;
    TCL_LINK_ITEM tcli_SaveExit;
    TCL_LINK_ITEM tcli_CancelExit;
    TCL_GUIDE_ITEM tcli_MenuGuide;
    TCL_STRING_ITEM tcli_MenuGuide2;
    bool m_PlayerFlg;
    int m_SteeringDate;
    int m_nSteeringDate;
    stTestModeInput m_Input;
};

// The travel of one accelerator or brake pedal: the window of readings seen
// since the page was entered.
class CALIBRATION_MIN_MAX_MENU : public TCL_MENU {
public:
    CALIBRATION_MIN_MAX_MENU(bool kind, bool left_right);
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override;
    void GetInput();

private:
    int Handle() const { return m_LeftRightFlg ? 0 : 1; }
    int Channel() const { return (m_KindFlg ? 1 : 2) + (m_LeftRightFlg ? 0 : 4); }

    char m_strMax[32];
    char m_strMin[32];
    char m_strBlank[32];
    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_ITEM tcli_Title;
    TCL_STRING_ITEM tcls_Blank;
    MY_STRING_ITEM tcls_Max;
    MY_STRING_ITEM tcls_Min;
    TCL_LINK_ITEM tcli_SaveExit;
    TCL_LINK_ITEM tcli_CancelExit;
    TCL_GUIDE_ITEM tcli_MenuGuide;
    TCL_STRING_ITEM tcli_MenuGuide2;
    bool m_KindFlg;
    bool m_LeftRightFlg;
    int m_Min;
    int m_Max;
    int m_beforeMin;
    int m_beforeMax;
    stTestModeInput m_Input;
};

// "CALIBRATION SETTING": one line per control, each opening its page.
class MY_CALIBRATION_SETTING_MENU : public TCL_MENU {
public:
    MY_CALIBRATION_SETTING_MENU();
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override {}
    void OnCoExit() override {}

private:
    TCL_TITLE_ITEM tcli_MenuTitle;
    CALIBRATION_STEERING_MENU tclm_SteeringL;
    TCL_LINK_ITEM tcli_SteeringL;
    CALIBRATION_STEERING_MENU tclm_SteeringR;
    TCL_LINK_ITEM tcli_SteeringR;
    CALIBRATION_MIN_MAX_MENU tclm_GasL;
    TCL_LINK_ITEM tcli_GasL;
    CALIBRATION_MIN_MAX_MENU tclm_GasR;
    TCL_LINK_ITEM tcli_GasR;
    CALIBRATION_MIN_MAX_MENU tclm_BrakeL;
    TCL_LINK_ITEM tcli_BrakeL;
    CALIBRATION_MIN_MAX_MENU tclm_BrakeR;
    TCL_LINK_ITEM tcli_BrakeR;
    TCL_LINK_ITEM tcli_MenuExit;
    TCL_GUIDE_ITEM tcli_MenuGuide1;
    TCL_GUIDE_ITEM tcli_MenuGuide2;
    WRITE_ERROR_ITEM tcli_WriteError;
};
