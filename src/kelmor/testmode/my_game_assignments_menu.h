#pragma once

#include "kelmor/testmode/my_item.h"
#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// "GAME ASSIGNMENTS": the operator's game settings of the backup image. TEST
// steps the value under the cursor; leaving stores every value and asks for
// a backup write.
class MY_GAME_ASSIGNMENTS_MENU : public TCL_MENU {
public:
    MY_GAME_ASSIGNMENTS_MENU();
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;
    void OnExit() override;
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override { return TCL_MENU::OnRender(locator); }
    void TraceStrDate();
    bool check_bookkeep_clear();

private:
    // The cursor index of each value line; the language line only in the export region.
    enum { LINE_DIFFICULTY = 1, LINE_SOUND, LINE_VIBRATION, LINE_SPEED, LINE_MOTION, LINE_TOTAL, LINE_LINK,
           LINE_CONTINUE, LINE_LANGUAGE };
    void SetGreyFlags();

    int m_BeforeSetLevel;
    int m_BeforeGameLevel;
    int m_GameLevel;
    bool m_SoundFlag;
    bool m_MotionFlag;
    bool m_SpeedMeter;
    bool m_WinnerContinue;
    int m_CabinetMotion;
    int m_TotalMachine;
    int m_LinkId;
    int m_CabinetColor;
    int m_LangMode;
    char m_strDifficulty[32];
    char m_strAdvertiseSound[32];
    char m_strAdvertiseVibration[32];
    char m_strSpeedMeter[32];
    char m_strCabinetMotion[32];
    char m_strTotalMachine[32];
    char m_strLinkId[32];
    char m_strCabinetCarColor[32];
    char m_strVSWinnerContinue[32];
    char m_strLanguageMode[32];
    bool m_bExport;

    TCL_TITLE_ITEM tcli_MenuTitle;
    CURSOR_ITEM tcls_Difficulty;
    CURSOR_ITEM tcls_AdvertiseSound;
    CURSOR_ITEM tcls_AdvertiseVibration;
    CURSOR_ITEM tcls_SpeedMeter;
    CURSOR_ITEM tcls_CabinetMotion;
    CURSOR_ITEM tcls_TotalMachine;
    CURSOR_ITEM tcls_LinkId;
    CURSOR_ITEM tcls_CabinetCarColor;
    CURSOR_ITEM tcls_WinnerContinue;
    CURSOR_ITEM tcls_LanguageMode;
    TCL_LINK_ITEM tcli_MenuExit;
    TCL_GUIDE_ITEM tcli_MenuGuide1;
    TCL_GUIDE_ITEM tcli_MenuGuide2;
    WRITE_ERROR_ITEM tcli_WriteError;
};
