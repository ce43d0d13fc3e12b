#pragma once

#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// The bookkeeping pages: read-only views of the platform's coin record and of
// the play statistics saved in the backup image.

// The framework's page chain, and TEST on the chain itself opens the next
// page too.
class MY_CONTINUOUS_MENU : public TCL_CONTINUOUS_MENU {
public:
    void OnTick(TCL_EVENT Event) override;
};

// "BOOKKEEPING 1/2": coins and credits, games per mode, running and play time.
class MT_BOOKKEEPING_CREDIT_MENU : public TCL_MENU {
public:
    struct stBookkeepTimeDate {
        int Day;
        int Hour;
        int Minutes;
        int Second;
    };

    MT_BOOKKEEPING_CREDIT_MENU();
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;
    void TimeConvert(stBookkeepTimeDate* out, unsigned long seconds);
    // The coin and time lines from a new copy of the platform record.
    void DateTrace();

private:
    void GameTrace();

    char m_strBlank[64];
    char m_strCoin1[64];
    char m_strCoin2[64];
    char m_strTotalCoins[64];
    char m_strCoinCredits[64];
    char m_strServiceCredits[64];
    char m_strTotalCredits[64];
    char m_strTimeAttack[64];
    char m_strRaceMode[64];
    char m_strVersusMode[64];
    char m_strRaceMode2P[64];
    char m_strVersusMode2P[64];
    char m_strAllGameTotal[64];
    char m_strTotalTime[64];
    char m_strPlayTime[64];
    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_STRING_ITEM tcli_Coin1;
    TCL_STRING_ITEM tcli_Coin2;
    TCL_STRING_ITEM tcli_TotalCoins;
    TCL_STRING_ITEM tcli_Blank;
    TCL_STRING_ITEM tcli_CoinCredits;
    TCL_STRING_ITEM tcli_ServiceCredits;
    TCL_STRING_ITEM tcli_TotalCredits;
    TCL_STRING_ITEM tcli_OnePlayer;
    TCL_STRING_ITEM tcli_TimeAttack;
    TCL_STRING_ITEM tcli_RaceMode;
    TCL_STRING_ITEM tcli_VersusMode;
    TCL_STRING_ITEM tcli_TwoPlayer;
    TCL_STRING_ITEM tcli_RaceMode2P;
    TCL_STRING_ITEM tcli_VersusMode2P;
    TCL_STRING_ITEM tcli_AllGameTotal;
    TCL_STRING_ITEM tcli_TotalTime;
    TCL_STRING_ITEM tcli_PlayTime;
    TCL_GUIDE_ITEM tcli_MenuGuide;
};

// "BOOKKEEPING 2/2": the play-time histogram, its average and extremes, and
// the motion stop counts.
class BOOKKEEPING_TIME_MENU : public TCL_MENU {
public:
    static const char* const BOOKKEEP_TIME_LIST_FILE;

    BOOKKEEPING_TIME_MENU();
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;
    // The band bounds of the script and the captions built from them.
    void ReadTimeList();

private:
    char m_strTime[11][64];
    char m_strBlank[64];
    char m_strAveragePlayTime[64];
    char m_strLongestPlayTime[64];
    char m_strShortestPlayTime[64];
    char m_strNumOfMotionStop[64];
    char m_strNumOfMotionResume[64];
    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_STRING_ITEM tcli_TimeHistogramlogo;
    TCL_STRING_ITEM tcli_Time[11];
    TCL_STRING_ITEM tcli_Blank;
    TCL_STRING_ITEM tcli_AveragePlayTime;
    TCL_STRING_ITEM tcli_LongestPlayTime;
    TCL_STRING_ITEM tcli_ShortestPlayTime;
    TCL_STRING_ITEM tcli_NumOfMotionStop;
    TCL_STRING_ITEM tcli_NumOfMotionResume;
    TCL_GUIDE_ITEM tcli_MenuGuide;
    int m_timelist[10];
    char m_TimeLogo[11][64];
};

// The "BOOKKEEPING" chain of the game test menu: 1/2, then 2/2.
class MY_BOOKKEEPING_MENU : public MY_CONTINUOUS_MENU {
public:
    MY_BOOKKEEPING_MENU();
    void OnTick(TCL_EVENT Event) override { MY_CONTINUOUS_MENU::OnTick(Event); }

private:
    MT_BOOKKEEPING_CREDIT_MENU BookkeepingCredit;
    BOOKKEEPING_TIME_MENU BookkeepingTime;
};

// A count shown in a four-wide field: 9999 at most.
unsigned long TestModeCap9999(unsigned long long count);
