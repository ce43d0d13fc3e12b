#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "kelmor/console/race_land_data.h"
#include "base/game_def-kelmor.h"

class clSpriteManager;

// The result screen of a single race that two team members drove in turns:
// the single screen's sequence with each member's points and landings in
// that member's half of the panel, a victory mark over the member with the
// better total, the grade always, and no takedown strip.
class clRaceResult_Single_2Handle {
public:
    enum { LANDING_ICON_MAX = 32, MEMBER_ICON_MAX = 12 };

    clRaceResult_Single_2Handle(clSpriteManager* pSprManager, nsKelmorGameDef::emStageId kStageId);
    virtual ~clRaceResult_Single_2Handle();
    clRaceResult_Single_2Handle(const clRaceResult_Single_2Handle&) = delete;
    clRaceResult_Single_2Handle& operator=(const clRaceResult_Single_2Handle&) = delete;

    void setGoalData(bool goal_flag, int rank, float time, int point, int landing, int attack, int race_mode,
                     const clRaceConsoleJumpPop::cRaceLandData* land_data);
    void update();
    void draw();

    bool getCloseFlg() const { return _bEndFlag; }
    int setGoalClose()
    {
        _bSkipFlag = true;
        return 0;
    }
    bool getVsCloseFlg() const { return true; }
    void GoalRankDraw(int rank) { _nPlayerRank = rank; }
    void setRank(int rank) { _nPlayerRank = rank; }
    void setTime(float time, bool goal_flg);
    void setPoint(int point_left, int point_right);
    void changeTexture_point(int disp_point, const int* chenge_image_list, int list_max);
    void changeTexture_point_left(int disp_point);
    void changeTexture_point_right(int disp_point);
    int getLandingNum(int player) const;
    void calcWinner();
    void drawMask() {}
    void drawMateMask() {}

    int _kSubMode = 0;
    clSpriteManager* _pSpriteManager;
    nsKelmorGameDef::emStageId _kStageId;
    std::unique_ptr<clConsoleAnimObj> _pResultPosIn;
    std::unique_ptr<clConsoleAnimObj> _pRaceRankingCus;
    std::unique_ptr<clConsoleAnimObj> _pRacePosOutCus;
    std::unique_ptr<clConsoleAnimObj> _pRaceRaceLandingCus[LANDING_ICON_MAX];
    std::unique_ptr<clConsoleAnimObj> _pWinnerMark;
    int _nWinnerPlayer = 0;
    int _nPlayerRank = 0;
    int _kPlayerGrade = 7;
    int _nPlayerComment = 1;
    float _fPlayerTime = -1.0f;
    int _nPlayerPointLeft = 0, _nPlayerPointRight = 0;
    int _nPlayerPointDispLeft = 0, _nPlayerPointDispRight = 0;
    int _nPlayerPointClumnLeft = 0, _nPlayerPointClumnRight = 0;
    int _nPlayerPointSE = 0;
    const clRaceConsoleJumpPop::cRaceLandData* _pLandingData = nullptr;
    int _nLandingIconDispNum = 0;  // landings of the history gone through
    int _nLandingEndFrame = 0;
    bool _bGoalFlag = false;
    bool _bEndFlag = false;
    bool _bSkipFlag = false;
    int _nWaitFrame = 90;
    int _nWaitCount = 0;
    int _nSoundFrameCount = 0;
    int _nLandingLeftPlayerNum = 0, _nLandingRightPlayerNum = 0;
    int _nOtherCarTakeDownCount = 0;
    // Landings past a member's twelfth get no icon.
    bool m_icon_placed[LANDING_ICON_MAX] = {};

private:
    void stepPoints_();
    void stepLandings_();
    bool placeLanding_(int i, bool animate);
    void updateRun_();
    void updateIcons_();
    void drawIcons_();
};
