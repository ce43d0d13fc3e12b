/*
 * Declares the one-player result screen: a caller sets the goal data, then calls `update` and
 * `draw` once a frame until `getCloseFlg` reports the end. `setGoalClose` asks the current step to
 * skip.
 */
#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "kelmor/console/race_console_result_chemistry.h"
#include "kelmor/console/race_land_data.h"
#include "base/game_def-kelmor.h"

class clSpriteManager;

// The result screen of a single race of one player, or of a team steering
// together (which shows its teamwork panel instead of the grade): position,
// time, points, landings, grade with comment and voice, and the computer
// cars taken down.
class clRaceResult_Single {
public:
    // 32 icon objects cover every landing count read, 0..32; at most 12 are shown on the panel.
    enum { LANDING_ICON_MAX = 32, LANDING_SHOWN_MAX = 12 };

    clRaceResult_Single(clSpriteManager* pSprManager, nsKelmorGameDef::emStageId kStageId);
    virtual ~clRaceResult_Single();
    clRaceResult_Single(const clRaceResult_Single&) = delete;
    clRaceResult_Single& operator=(const clRaceResult_Single&) = delete;

    void setGoalData(bool goal_flag, int rank, float time, int point, int landing, int attack, int race_mode,
                     const clRaceConsoleJumpPop::cRaceLandData* land_data, int rankin_rank);
    void update();
    void draw();

    bool getCloseFlg() const { return _bEndFlag; }
    // Only sets the skip request, which the steps read and clear; the return is always 0.
    int setGoalClose()
    {
        _bSkipFlag = true;
        return 0;
    }
    // Always reports closed.
    bool getVsCloseFlg() const { return true; }
    void GoalRankDraw(int rank) { _nPlayerRank = rank; }
    void setRank(int rank) { _nPlayerRank = rank; }
    void setTime(float time, bool goal_flg);
    void setPoint(int point);
    void changeTexture_point(int disp_point);
    void drawMask() {}
    void drawMateMask() {}

    // The current step, 0 to 10; see `update`.
    int _kSubMode = 0;
    clSpriteManager* _pSpriteManager;
    nsKelmorGameDef::emStageId _kStageId;
    std::unique_ptr<clConsoleAnimObj> _pResultPosIn;
    std::unique_ptr<clConsoleAnimObj> _pRaceRankingCus;
    std::unique_ptr<clConsoleAnimObj> _pRacePosOutCus;
    std::unique_ptr<clConsoleAnimObj> _pRaceRaceLandingCus[LANDING_ICON_MAX];
    int _nPlayerRankingRank = 0;
    int _nPlayerRank = 0;
    int _kPlayerGrade = 7;
    int _nPlayerComment = 1;
    float _fPlayerTime = -1.0f;
    int _nPlayerPoint = 0;
    int _nPlayerPointDisp = 0;
    // The digit count of the held points, which the count-up spins through.
    int _nPlayerPointClumn = 0;
    int _nPlayerPointSE = 0;
    const clRaceConsoleJumpPop::cRaceLandData* _pLandingData = nullptr;
    // Landing icons revealed so far; `draw` and the updates use it as the count.
    int _nLandingIconDispNum = 0;
    int _nLandingEndFrame = 0;
    bool _bGoalFlag = false;
    bool _bEndFlag = false;
    bool _bSkipFlag = false;
    // The frame a waiting step acts on; set to 30 before the grade voice.
    int _nWaitFrame = 90;
    int _nWaitCount = 0;
    int _nSoundFrameCount = 0;
    std::unique_ptr<clRaceConsoleResultChemistry> _pChemistry;
    // Frames drawn since step 4, which slide in the takedown strip.
    int _nOtherCarTakeDownCount = 0;

private:
    void stepPoints_();
    void stepLandings_();
    void updateRun_();
};
