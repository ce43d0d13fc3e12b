#include "kelmor/testmode/my_game_test_menu.h"

#include <memory>

#ifdef KELMOR_CABINET_HARDWARE
#include <fstream>
#include <string>
#else
#include "platform/amDevice.h"
#endif

MY_GAME_TEST_MENU::MY_GAME_TEST_MENU()
    : tcli_MenuTitle("GAME TEST MENU"),
      tcli_MenuExit("EXIT", nullptr),
      tcli_MenuGuide1("SELECT WITH SERVICE BUTTON", 0),
      tcli_MenuGuide2("AND PRESS TEST BUTTON", 0),
      m_bBaseboard(BaseboardDriverPresent())
{
    tcli_MenuTitle.SetCaptionAlign(TCL_TEXT_ALIGN_CENTER);
    tcli_MenuGuide1.SetCaptionAlign(TCL_TEXT_ALIGN_CENTER);
    tcli_MenuGuide2.SetCaptionAlign(TCL_TEXT_ALIGN_CENTER);
    AddItem(&tcli_MenuTitle);
    AddItem(&tcli_MenuExit);
    AddItem(&tcli_MenuGuide1);
    AddItem(&tcli_MenuGuide2);
    SetCursor(-1);
}

void MY_GAME_TEST_MENU::OnTick(TCL_EVENT Event)
{
    // TEST chooses the line under the cursor; the framework only moves it.
    if (Event & TclPress(TCL_EVENT_SELECT)) {
        if (auto* line = dynamic_cast<TCL_CURSOR_ITEM*>(GetItem(m_Cursor))) {
            line->OnDecide();
        }
    }
    TCL_MENU::OnTick(Event);
}

bool MY_GAME_TEST_MENU::BaseboardDriverPresent()
{
    if (sm_baseboard_answer >= 0) {
        return sm_baseboard_answer != 0;
    }
#ifdef KELMOR_CABINET_HARDWARE
    // The loaded kernel modules, read directly: no command is run.
    std::ifstream modules("/proc/modules");
    std::string line;
    while (std::getline(modules, line)) {
        if (line.find("basebd") != std::string::npos) {
            return true;
        }
    }
    return false;
#else
    std::unique_ptr<clAmDevice> node(bcDevOpen("/dev/tmx"));
    return node != nullptr;
#endif
}
