#pragma once

#include "kelmor/testmode/my_backup_clear_menu.h"
#include "kelmor/testmode/my_bookkeeping_menu.h"
#include "kelmor/testmode/my_calibration_setting_menu.h"
#include "kelmor/testmode/my_game_assignments_menu.h"
#include "kelmor/testmode/my_input_test_menu.h"
#include "kelmor/testmode/my_item.h"
#include "kelmor/testmode/my_output_test_menu.h"
#include "kelmor/testmode/my_seat_motion_test_menu.h"
#include "kelmor/testmode/my_steering_force_feedback_menu.h"
#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// The test mode's top menu, "GAME TEST MENU": SERVICE moves the cursor, TEST
// opens the line under it, and "EXIT" leaves the test mode. Every page is a
// member, built with the menu whether or not its line is offered.
class MY_GAME_TEST_MENU : public TCL_MENU {
public:
    // clock: what the pages that wait or date pace themselves by.
    explicit MY_GAME_TEST_MENU(clClock& clock = clClock::system());
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override {}
    void OnCoExit() override {}
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override { return TCL_MENU::OnRender(locator); }

    // Whether the baseboard driver is there: the bookkeeping and backup clear
    // lines are offered only then. Tests set the answer (-1 asks again).
    static bool BaseboardDriverPresent();
    static void SetBaseboardAnswer(int answer) { sm_baseboard_answer = answer; }
    bool GetBaseboard() const { return m_bBaseboard; }

private:
    static inline int sm_baseboard_answer = -1;

    TCL_TITLE_ITEM tcli_MenuTitle;
    MY_INPUT_TEST_MENU tclm_InputTest;
    TCL_LINK_ITEM tcli_InputTest;
    MY_OUTPUT_TEST_MENU tclm_OutputTest;
    TCL_LINK_ITEM tcli_OutputTest;
    MY_GAME_ASSIGNMENTS_MENU tclm_GameAssignments;
    TCL_LINK_ITEM tcli_GameAssignments;
    STEERING_FORCE_FEEDBACK_MENU tclm_SteeringForceFeedBack;
    TCL_LINK_ITEM tcli_SteeringForceFeedBack;
    SEAT_MOTION_TEST_MENU tclm_SeatMotionTest;
    TCL_LINK_ITEM tcli_SeatMotionTest;
    MY_CALIBRATION_SETTING_MENU tclm_CalibrationSetting;
    TCL_LINK_ITEM tcli_CalibrationSetting;
    MY_BOOKKEEPING_MENU tclm_Bookkeeping;
    TCL_LINK_ITEM tcli_Bookkeeping;
    MY_BACKUP_CLEAR_MENU tclm_BackupClear;
    TCL_LINK_ITEM tcli_BackupClear;
    TCL_LINK_ITEM tcli_MenuExit;
    TCL_GUIDE_ITEM tcli_MenuGuide1;
    TCL_GUIDE_ITEM tcli_MenuGuide2;
    WRITE_ERROR_ITEM tcli_WriteError;
    bool m_bBaseboard;
};
