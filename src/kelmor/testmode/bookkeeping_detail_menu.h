/*
 * Declares two test-mode bookkeeping pages built on TCL_MENU: a teamwork page with ten histogram
 * lines plus count, average, best and worst lines, and a stage page whose constructor takes a
 * mode. Each page pairs a 64-byte char buffer with every value line it shows. OnEnter and OnTick
 * are the overrides both pages declare. The stage page also keeps four-slot float and int tables
 * next to its items.
 */
#pragma once

#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// Further bookkeeping pages over the saved play statistics. No menu links
// them; each fills its lines on entry and closes on TEST.

// "BOOKKEEPING 3/5": the teamwork ratio histogram and its extremes.
class BOOKKEEPING_TEAMWORK_MENU : public TCL_MENU {
public:
    // Builds the title, histogram, summary and guide items.
    BOOKKEEPING_TEAMWORK_MENU();
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;

private:
    // One 64-byte text per histogram bucket, matched index for index with tcli_Percent.
    char m_strPercent[10][64];
    char m_strNumOfPlay[64];
    char m_strBlank[64];
    char m_strAverageTeamwork[64];
    char m_strHighestTeamwork[64];
    char m_strWorstTeamwork[64];
    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_TITLE_ITEM tcli_ModeTitle;
    TCL_STRING_ITEM tcli_TeamworkHistogramlogo;
    // Ten histogram lines, each shown from the m_strPercent entry with the same index.
    TCL_STRING_ITEM tcli_Percent[10];
    TCL_STRING_ITEM tcli_NumOfPlay;
    TCL_STRING_ITEM tcli_Blank;
    TCL_STRING_ITEM tcli_AverageTeamwork;
    TCL_STRING_ITEM tcli_HighestTeamwork;
    TCL_STRING_ITEM tcli_WorstTeamwork;
    TCL_GUIDE_ITEM tcli_MenuGuide;
};

// "BOOKKEEPING 4/5" (mode 0, single play) and "5/5" (mode 1, versus): per
// stage plays, boosts, takedowns, landings and car choices.
class BOOKKEEPING_STAGE_MENU : public TCL_MENU {
public:
    // Explicit, so a plain int cannot silently convert into a menu.
    explicit BOOKKEEPING_STAGE_MENU(int mode);
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;

private:
    // The mode given at construction; it chooses which of the two pages this object is.
    int m_mode;
    char m_strMenuTitle[64];
    char m_strStageNum[64];
    char m_strNumPlay[64];
    char m_strBoostInfo[64];
    char m_strAvgBoostUse[64];
    char m_strNoTakeDown[64];
    char m_strAvgOtherTakeDown[64];
    char m_strAvgRivalTakeDown[64];
    char m_strBlank[64];
    char m_strNumOfLanding[64];
    char m_strNumBad[64];
    char m_strNumGood[64];
    char m_strNumExcellent[64];
    char m_strNumFantastic[64];
    char m_strNumAmazing[64];
    char m_strNumCrash[64];
    char m_strAvgLandingOK[64];
    char m_strCarUseNum1[64];
    char m_strCarUseNum2[64];
    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_TITLE_ITEM tcli_ModeTitle;
    TCL_STRING_ITEM tcli_StageNum;
    TCL_STRING_ITEM tcli_NumPlay;
    TCL_STRING_ITEM tcli_BoostInfo;
    TCL_STRING_ITEM tcli_AvgBoostUse;
    TCL_STRING_ITEM tcli_AvgOtherTakeDown;
    TCL_STRING_ITEM tcli_AvgRivalTakeDown;
    TCL_STRING_ITEM tcli_NoTakeDown;
    TCL_STRING_ITEM tcli_Blank;
    TCL_STRING_ITEM tcli_NumOfLanding;
    TCL_STRING_ITEM tcli_NumBad;
    TCL_STRING_ITEM tcli_NumGood;
    TCL_STRING_ITEM tcli_NumExcellent;
    TCL_STRING_ITEM tcli_NumFantastic;
    TCL_STRING_ITEM tcli_NumAmazing;
    TCL_STRING_ITEM tcli_NumCrash;
    TCL_STRING_ITEM tcli_AvgLandingOK;
    TCL_STRING_ITEM tcli_CarUseNumTitle;
    TCL_STRING_ITEM tcli_CarUseNum1;
    TCL_STRING_ITEM tcli_CarUseNum2;
    TCL_GUIDE_ITEM tcli_MenuGuide;
    // Fixed four-slot tables, so any index used with them must stay in 0..3.
    float m_fAvgBoostUseCount[4];
    float m_fAvgOtherTakeDownCount[4];
    float m_fAvgRivalTakeDownCount[4];
    // Integer counterparts of the float tables above, with the same four slots.
    int m_nAvgLandingOK[4];
    int m_nNumBadLandingCount[4];
};
