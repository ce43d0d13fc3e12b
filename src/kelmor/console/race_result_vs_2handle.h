/*
 * Declares the versus result screen for a car that two team members drove in turns. The caller
 * passes in the race figures and landing history with setGoalData, then calls update and draw each
 * frame until getCloseFlg reports the end. The inline members only set or report flags and values,
 * or do nothing; the private step methods carry the sequence. The screen keeps separate displayed
 * counts for the left and right members' points, landings and takedowns, and calcWinner picks the
 * member that the winner mark goes over.
 */
#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "kelmor/console/race_console_win_num.h"
#include "kelmor/console/race_land_data.h"
#include "base/game_def-kelmor.h"

class clSpriteManager;

// The versus result screen of a car two team members drove in turns: the
// versus sequence with each member's points, landings and takedowns, and a
// winner mark over the member with the better total.
class clRaceResult_VS_2Handle {
public:
    enum { LANDING_ICON_MAX = 32, LANDING_SHOWN_MAX = 12, TAKEDOWN_ICON_MAX = 8 };

    clRaceResult_VS_2Handle(clSpriteManager* pSprManager, nsKelmorGameDef::emStageId kStageId);
    virtual ~clRaceResult_VS_2Handle();
    clRaceResult_VS_2Handle(const clRaceResult_VS_2Handle&) = delete;
    clRaceResult_VS_2Handle& operator=(const clRaceResult_VS_2Handle&) = delete;

    void setGoalData(bool goal_flag, int rank, float time, int point, int landing, int attack, int race_mode,
                     const clRaceConsoleJumpPop::cRaceLandData* land_data);
    void update();
    void draw();

    bool getCloseFlg() const { return _bEndFlag; }
    bool isWaitSync() const { return _bSyncWait; }
    void setSyncFlag() { _bSyncFlag = true; }
    // Only sets the skip flag, which the running sequence reads later; the return value is always
    // 0.
    int setGoalClose()
    {
        _bSkipFlag = true;
        return 0;
    }
    // Always true, whatever step the screen is in.
    bool getVsCloseFlg() const { return true; }
    // Ignores all three arguments and only marks that data arrived.
    void setVsRaceData(nsKelmorGameDef::emStageId, int, int) { _bGetData = true; }
    // Has the same effect as setRank: both only store the rank.
    void GoalRankDraw(int rank) { _nPlayerRank = rank; }
    void setRank(int rank) { _nPlayerRank = rank; }
    void setTime(float time, bool goal_flg);
    void setPoint(int point_left, int point_right);
    void changeTexture_point(int disp_point, const int* chenge_image_list, int list_max);
    void changeTexture_point_left(int disp_point);
    void changeTexture_point_right(int disp_point);
    int getLandingNum(int player) const;
    void calcWinner();
    // Both mask draws have empty bodies.
    void drawMask() {}
    void drawMateMask() {}

    int _kSubMode = 0;
    clSpriteManager* _pSpriteManager;
    nsKelmorGameDef::emStageId _kStageId;
    std::unique_ptr<clConsoleAnimObj> _pResultPosIn;
    std::unique_ptr<clConsoleAnimObj> _pRaceVSRankingCus;
    std::unique_ptr<clConsoleAnimObj> _pRacePosOutCus;
    // There are up to LANDING_ICON_MAX landing icon objects, and TAKEDOWN_ICON_MAX takedown icons
    // for each side.
    std::unique_ptr<clConsoleAnimObj> _pRaceRaceLandingCus[LANDING_ICON_MAX];
    std::unique_ptr<clConsoleAnimObj> _pRaceVSTakeDownCus_Left[TAKEDOWN_ICON_MAX];
    std::unique_ptr<clConsoleAnimObj> _pRaceVSTakeDownCus_Right[TAKEDOWN_ICON_MAX];
    std::unique_ptr<clRaceConsoleWinNum> _pWinNumSprite;
    std::unique_ptr<clConsoleAnimObj> _pWinnerMark;
    int _nWinnerPlayer = 0;
    int _nPlayerRank = 0;
    float _fPlayerTime = -1.0f;
    int _nPlayerPointLeft = 0, _nPlayerPointRight = 0;
    int _nPlayerPointDispLeft = 0, _nPlayerPointDispRight = 0;
    int _nPlayerPointClumnLeft = 0, _nPlayerPointClumnRight = 0;
    const clRaceConsoleJumpPop::cRaceLandData* _pLandingData = nullptr;
    int _nLandingIconDispNum = 0;  // landings of the history gone through
    int _nLandingEndFrame = 0;
    int _nTakeDownIconDispNum_Left = 0, _nTakeDownIconDispMax_Left = 0;
    int _nTakeDownIconDispNum_Right = 0, _nTakeDownIconDispMax_Right = 0;
    bool _bGetData = false;
    bool _bGoalFlag = false;
    bool _bEndFlag = false;
    bool _bSkipFlag = false;
    bool _bSyncWait = false;
    bool _bSyncFlag = false;
    int _nWaitFrame = 90;
    int _nWaitCount = 0;
    int _nSoundFrameCount = 0;
    int _nTakeDownWait = 0;
    int _nLandingLeftPlayerNum = 0, _nLandingRightPlayerNum = 0;
    int _nOtherCarTakeDownCount = 0;
    bool m_icon_placed[LANDING_ICON_MAX] = {};

private:
    void stepPoints_();
    void stepLandings_();
    void placeLanding_(int i, bool animate);
    void countTakedowns_();
    void stepTakedowns_();
    void updateAll_();
    void updateLandingIcons_();
};
