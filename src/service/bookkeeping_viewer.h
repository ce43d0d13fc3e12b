#pragma once

#include <string>
#include <vector>

#include "base/backup_data.h"
#include "base/port.h"

// The play in progress as the viewer reads it: this run's statistics, and
// whether a race runs now. The game's bookkeeping implements it.
class clBookkeepingPlayPort : public tePort<clBookkeepingPlayPort> {
public:
    virtual stBookkeeping& getBookkeepingWork() = 0;
    virtual bool isRaceRunning() const = 0;
};

// A one-screen debug-text view of the play statistics: coins and credits,
// games per mode, run and play time, the play-time and unison histograms,
// and per stage the single and versus counts. While a race runs the stage
// table can show the play in progress. A driver calls initBKViewer, then
// calc and draw each frame, and destroyBKViewer.
class clBookKeepingViewer {
public:
    struct stBookkeepTimeDate {
        int Day;
        int Hour;
        int Minutes;
        int Second;
    };

    // One line of the screen: its cell and its text as drawn.
    struct stLine {
        int x, y;
        std::string text;
        bool yellow;
    };

    static void initBKViewer();
    static void destroyBKViewer();
    static clBookKeepingViewer* getInstance() { return _pInstance; }

    virtual ~clBookKeepingViewer() {}

    void calc();
    void draw();
    void TimeConvert(stBookkeepTimeDate* date, unsigned long seconds);

    void updateCreditMenu();
    void updateTimeHistogram();
    void updateTeamworkHistogram();
    void updateStageInfo();
    void drawCreditMenu(int x, int y);
    void drawTimeHistogram(int x, int y);
    void drawTeamworkHistogram(int x, int y);
    void drawStageInfo(int x, int y, int block);

    // Test seam: the lines draw would print now, without printing them.
    std::vector<stLine> lines();
    bool isRealTimeMode() const { return _bRealTimeMode; }

private:
    static const int TEXT = 64;
    clBookKeepingViewer() = default;
    void line_(int x, int y, const char* fmt, const char* text);
    void color_(bool yellow);

    char m_strCoin1[TEXT] = {}, m_strCoin2[TEXT] = {}, m_strTotalCoins[TEXT] = {};
    char m_strCoinCredits[TEXT] = {}, m_strServiceCredits[TEXT] = {}, m_strTotalCredits[TEXT] = {};
    char m_strTimeAttack[TEXT] = {}, m_strRaceMode[TEXT] = {}, m_strVersusMode[TEXT] = {};
    char m_strRaceMode2P[TEXT] = {}, m_strVersusMode2P[TEXT] = {};
    char m_strAllGameTotal[TEXT] = {};
    char m_strTotalTime[TEXT] = {}, m_strPlayTime[TEXT] = {};
    int m_timelist[10] = {};
    char m_strTime[11][TEXT] = {};
    char m_strAveragePlayTime[TEXT] = {}, m_strLongestPlayTime[TEXT] = {}, m_strShortestPlayTime[TEXT] = {};
    char m_strTeamworkList[10][TEXT] = {};
    char m_strTeamworkTotalPlay[TEXT] = {}, m_strAverageTeamwork[TEXT] = {}, m_strHighestTeamwork[TEXT] = {},
        m_strWorstTeamwork[TEXT] = {};
    char m_strNumPlay[2][TEXT] = {}, m_strBoostInfo[2][TEXT] = {}, m_strAvgBoostUse[2][TEXT] = {},
        m_strNoTakeDown[2][TEXT] = {}, m_strAvgOtherTakeDown[2][TEXT] = {}, m_strAvgRivalTakeDown[2][TEXT] = {},
        m_strNumOfLanding[2][TEXT] = {}, m_strNumBad[2][TEXT] = {}, m_strNumGood[2][TEXT] = {},
        m_strNumExcellent[2][TEXT] = {}, m_strNumFantastic[2][TEXT] = {}, m_strNumAmazing[2][TEXT] = {},
        m_strNumCrash[2][TEXT] = {}, m_strAvgLandingOK[2][TEXT] = {};
    char m_strCarUseNum0[TEXT] = {}, m_strCarUseNum1[TEXT] = {}, m_strCarUseNum2[TEXT] = {};
    bool _bRealTimeMode = false;

    std::vector<stLine>* m_capture = nullptr;
    bool m_yellow = false;
    bool m_no_input_said = false;

    static inline clBookKeepingViewer* _pInstance = nullptr;
};
