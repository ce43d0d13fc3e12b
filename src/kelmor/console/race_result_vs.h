/*
 * Declares the versus result screen, with all of its state public. It is fed through setGoalData
 * or setVsRaceData and advanced by update and then draw once per frame. setSyncFlag releases it
 * from its sync wait, and getCloseFlg reports its end.
 */
#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "kelmor/console/race_console_result_chemistry.h"
#include "kelmor/console/race_console_win_num.h"
#include "kelmor/console/race_land_data.h"
#include "base/game_def-kelmor.h"

class clSpriteManager;

// The result screen of a versus race of one player (or a team steering
// together, which shows its teamwork panel): position, time, points,
// landings, player cars and computer cars taken down, and the win marks.
// It takes no input: when ready it waits until the race has met the linked
// cabinets, then closes with them.
class clRaceResult_VS {
public:
    // Array sizes. TAKEDOWN_ICON_MAX is also the cap on takedown icons and matches the ten
    // takedown placeholders.
    enum { LANDING_ICON_MAX = 32, TAKEDOWN_ICON_MAX = 10 };

    clRaceResult_VS(clSpriteManager* pSprManager, nsKelmorGameDef::emStageId kStageId);
    virtual ~clRaceResult_VS();
    clRaceResult_VS(const clRaceResult_VS&) = delete;
    clRaceResult_VS& operator=(const clRaceResult_VS&) = delete;

    void setGoalData(bool goal_flag, int rank, float time, int point, int landing, int attack, int race_mode,
                     const clRaceConsoleJumpPop::cRaceLandData* land_data, int rankin_rank);
    void update();
    void draw();

    bool getCloseFlg() const { return _bEndFlag; }
    // True from the end of the hold, or from the end of the teamwork panel. update moves on only
    // after setSyncFlag.
    bool isWaitSync() const { return _bSyncWait; }
    void setSyncFlag() { _bSyncFlag = true; }
    // Only raises _bSkipFlag, which several phases act on and clear when they move on. The return
    // value is always 0.
    int setGoalClose()
    {
        _bSkipFlag = true;
        return 0;
    }
    bool getVsCloseFlg() const { return true; }
    // Ignores its arguments. Setting _bGetData lets update leave sub-mode 0 and makes setGoalData
    // return early from then on.
    void setVsRaceData(nsKelmorGameDef::emStageId, int, int) { _bGetData = true; }
    void GoalRankDraw(int rank) { _nPlayerRank = rank; }
    void setRank(int rank) { _nPlayerRank = rank; }
    void setTime(float time, bool goal_flg);
    void setPoint(int point);
    void changeTexture_point(int disp_point);
    void drawMask() {}
    void drawMateMask() {}

    int _kSubMode = 0;
    clSpriteManager* _pSpriteManager;
    nsKelmorGameDef::emStageId _kStageId;
    std::unique_ptr<clConsoleAnimObj> _pResultPosIn;
    std::unique_ptr<clConsoleAnimObj> _pRaceVSRankingCus;
    std::unique_ptr<clConsoleAnimObj> _pRacePosOutCus;
    std::unique_ptr<clConsoleAnimObj> _pRaceRaceLandingCus[LANDING_ICON_MAX];
    std::unique_ptr<clConsoleAnimObj> _pRaceVSTakeDownCus[TAKEDOWN_ICON_MAX];
    std::unique_ptr<clRaceConsoleWinNum> _pWinNumSprite;
    int _nPlayerRankingRank = 0;
    int _nPlayerRank = 0;
    float _fPlayerTime = -1.0f;
    int _nPlayerPoint = 0;
    int _nPlayerPointDisp = 0;
    int _nPlayerPointClumn = 0;
    const clRaceConsoleJumpPop::cRaceLandData* _pLandingData = nullptr;
    int _nLandingIconDispNum = 0;
    int _nLandingEndFrame = 0;
    int _nTakeDownIconDispNum = 0;
    int _nTakeDownIconDispMax = 0;
    bool _bGetData = false;
    bool _bGoalFlag = false;
    bool _bEndFlag = false;
    bool _bSkipFlag = false;
    bool _bSyncWait = false;
    bool _bSyncFlag = false;
    // 90 at start. The takedown phase sets it to 150 for the hold that follows.
    int _nWaitFrame = 90;
    int _nWaitCount = 0;
    int _nSoundFrameCount = 0;
    // -1 before the closing hold starts, then counts down from 30 to 0.
    int _nTakeDownWait = 0;
    std::unique_ptr<clRaceConsoleResultChemistry> _pChemistry;
    int _nOtherCarTakeDownCount = 0;

private:
    void stepPoints_();
    void countTakedowns_();
    void stepTakedowns_();
    void updateAll_();
};
