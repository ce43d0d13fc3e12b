/*
 * Top test menu: one link line per test page. The bookkeeping and backup clear lines appear only
 * when a baseboard driver is found. On cabinet hardware, BaseboardDriverPresent scans the loaded
 * kernel modules. Elsewhere it tries to open a device node. A non-negative cached answer skips
 * both probes. TEST opens the line under the cursor.
 */
#include "kelmor/testmode/my_game_test_menu.h"

#include <initializer_list>
#include <memory>

#ifdef KELMOR_CABINET_HARDWARE
#include <fstream>
#include <string>
#else
#include "platform/amDevice.h"
#endif

MY_GAME_TEST_MENU::MY_GAME_TEST_MENU(clClock& clock)
    : tcli_MenuTitle("GAME TEST MENU"),
      tcli_InputTest("INPUT TEST", &tclm_InputTest),
      tcli_OutputTest("OUTPUT TEST", &tclm_OutputTest),
      tcli_GameAssignments("GAME ASSIGNMENTS", &tclm_GameAssignments),
      tclm_SteeringForceFeedBack(clock),
      tcli_SteeringForceFeedBack("STEERING FORCE FEEDBACK", &tclm_SteeringForceFeedBack),
      tclm_SeatMotionTest(clock),
      tcli_SeatMotionTest("SEAT MOTION TEST", &tclm_SeatMotionTest),
      tcli_CalibrationSetting("CALIBRATION SETTING", &tclm_CalibrationSetting),
      tcli_Bookkeeping("BOOKKEEPING", &tclm_Bookkeeping),
      tclm_BackupClear(clock),
      tcli_BackupClear("BACKUP DATA CLEAR", &tclm_BackupClear),
      tcli_MenuExit("EXIT", nullptr),
      tcli_MenuGuide1("SELECT WITH SERVICE BUTTON", 0),
      tcli_MenuGuide2("AND PRESS TEST BUTTON", 0),
      m_bBaseboard(BaseboardDriverPresent())
{
    tcli_MenuTitle.SetCaptionAlign(TCL_TEXT_ALIGN_CENTER);
    tcli_MenuGuide1.SetCaptionAlign(TCL_TEXT_ALIGN_CENTER);
    tcli_MenuGuide2.SetCaptionAlign(TCL_TEXT_ALIGN_CENTER);
    AddItem(&tcli_MenuTitle);
    // The page lines in the order shown; the records' two only with the baseboard driver.
    for (TCL_ITEM* line : {&tcli_InputTest, &tcli_OutputTest, &tcli_GameAssignments, &tcli_SteeringForceFeedBack,
                           &tcli_SeatMotionTest, &tcli_CalibrationSetting}) {
        AddItem(line);
    }
    // The probe runs once, at construction, so the menu's lines are fixed for its lifetime.
    if (m_bBaseboard) {
        AddItem(&tcli_Bookkeeping);
        AddItem(&tcli_BackupClear);
    }
    AddItem(&tcli_MenuExit);
    AddItem(&tcli_MenuGuide1);
    AddItem(&tcli_MenuGuide2);
    // The write error item goes last, below the guides.
    AddItem(&tcli_WriteError);
    SetCursor(-1);
}

void MY_GAME_TEST_MENU::OnTick(TCL_EVENT Event)
{
    // TEST chooses the line under the cursor; the framework only moves it.
    TestModeDecideCursor(*this, Event);
    TCL_MENU::OnTick(Event);
}

bool MY_GAME_TEST_MENU::BaseboardDriverPresent()
{
    // A negative value means unknown. Zero means absent and any other value means present.
    if (sm_baseboard_answer >= 0) {
        return sm_baseboard_answer != 0;
    }
#ifdef KELMOR_CABINET_HARDWARE
    // The loaded kernel modules, read directly: no command is run.
    std::ifstream modules("/proc/modules");
    std::string line;
    // Any line containing "basebd" counts as found. If the file cannot be opened, no line is read
    // and the answer is false.
    while (std::getline(modules, line)) {
        if (line.find("basebd") != std::string::npos) {
            return true;
        }
    }
    return false;
#else
    // Success of the open alone is the answer; the unique_ptr releases the device on return.
    std::unique_ptr<clAmDevice> node(bcDevOpen("/dev/tmx"));
    return node != nullptr;
#endif
}
