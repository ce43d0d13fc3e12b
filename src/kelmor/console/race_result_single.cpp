/*
 * Runs the one-player result screen as a step machine: `update` advances `_kSubMode` one step per
 * frame, and `draw` shows the animations of that step. The plain route goes position-in, grade,
 * time, point count-up, landings, grade voice, hold and leave. A team steering together goes from
 * the rank display to a wait on position-in, then hands over to the teamwork panel until it ends.
 * Both routes end in step 10, which sets the end flag. Every animation and image referenced in the
 * constructor is released in the destructor.
 */
#include "kelmor/console/race_result_single.h"

#include <algorithm>

#include "kelmor/console/race_result_common.h"
#include "kelmor/records/race_grade.h"

using namespace nsRaceResult;

namespace {
// The animation ids built in the constructor: panel, position-out, landing icon and position-in.
const int l_animes[] = {171, 144, 236, 111};
// The strip's icon is drawn by this screen, so it holds it too.
const int l_strip_image[] = {2029};
}  // namespace

// Takes the image references before building the objects, and blanks every landing dummy of the
// panel so that only icons revealed later show.
clRaceResult_Single::clRaceResult_Single(clSpriteManager* pSprManager, nsKelmorGameDef::emStageId kStageId)
    : _pSpriteManager(pSprManager), _kStageId(kStageId)
{
    referenceAnimes(l_animes, 4, true);
    referenceCommonImages(true);
    referenceImages(l_strip_image, 1, true);
    referenceCommentImages(true);
    _pRaceRankingCus.reset(new clConsoleAnimObj(pSprManager, 171, ANM_FEND));
    for (int dummy : image_id_change_landing_dummy) {
        replaceImage(*_pRaceRankingCus, dummy, IMAGE_BLANK);
    }
    _pRacePosOutCus.reset(new clConsoleAnimObj(pSprManager, 144, ANM_FEND));
    for (auto& icon : _pRaceRaceLandingCus) {
        icon.reset(new clConsoleAnimObj(pSprManager, 236, ANM_FEND));
    }
    _pResultPosIn.reset(new clConsoleAnimObj(pSprManager, 111, ANM_FEND));
    _pChemistry.reset(new clRaceConsoleResultChemistry(pSprManager));
}

// Drops the objects first, then the references in the reverse order of the constructor.
clRaceResult_Single::~clRaceResult_Single()
{
    _pResultPosIn.reset();
    _pRaceRankingCus.reset();
    _pRacePosOutCus.reset();
    for (auto& icon : _pRaceRaceLandingCus) {
        icon.reset();
    }
    _pChemistry.reset();
    referenceCommentImages(false);
    referenceImages(l_strip_image, 1, false);
    referenceCommonImages(false);
    referenceAnimes(l_animes, 4, false);
}

// The landing count, attack and race mode arguments are not used; landings come from `land_data`.
void clRaceResult_Single::setGoalData(bool goal_flag, int rank, float time, int point, int, int, int,
                                      const clRaceConsoleJumpPop::cRaceLandData* land_data, int rankin_rank)
{
    setTime(time, goal_flag);
    _nPlayerRank = rank;
    setPoint(point);
    _pLandingData = land_data;
    _nPlayerRankingRank = rankin_rank;
}

void clRaceResult_Single::setTime(float time, bool goal_flg)
{
    // A race without a goal keeps time 0, which the grade and the time display then read.
    _fPlayerTime = goal_flg ? time : 0.0f;
    _bGoalFlag = goal_flg;
}

void clRaceResult_Single::setPoint(int point)
{
    // Stores the held value and its digit count; for example 12345 gives 12345 and 5 digits, 0
    // gives 0 digits, and anything above 9999999 is held there.
    _nPlayerPoint = clampPoint(point, &_nPlayerPointClumn);
}

void clRaceResult_Single::changeTexture_point(int disp_point)
{
    changeTexturePoint(*_pRaceRankingCus, disp_point, point_slot_plain, POINT_DIGITS, image_id_result_uni_list);
}

// One frame of the count-up. Ticks sound on sound frames 6, 35 and 64. The count starts at wait
// frame 60, takes 8 frames a digit and ends by frame 115.
void clRaceResult_Single::stepPoints_()
{
    if (_nSoundFrameCount == 6 || _nSoundFrameCount == 35 || _nSoundFrameCount == 64) {
        playSE(RESULT_SE_TICK);
    }
    ++_nSoundFrameCount;
    if (_nWaitCount < 60) {
        _nPlayerPointSE = 0;
    }
    bool started = false;
    _nPlayerPointDisp = countUpFrame(_nPlayerPoint, _nPlayerPointClumn, _nWaitCount, 60, 8, 115, &started);
    changeTexture_point(_nPlayerPointDisp);
    ++_nWaitCount;
    _pRaceRankingCus->update();
    _pRacePosOutCus->update();
    // On the frame the count sound starts, the leave test is skipped.
    if (started) {
        return;
    }
    if (stepPointsLeave(*_pRaceRankingCus, *_pRacePosOutCus, _nPlayerRank, _nPlayerPointDisp == _nPlayerPoint,
                        _bSkipFlag)) {
        // Forces the final value, so a skip mid-count still shows the full points.
        _nPlayerPointDisp = _nPlayerPoint;
        changeTexture_point(_nPlayerPointDisp);
        _nLandingEndFrame = 0;
        _nWaitCount = 0;
        _kSubMode = 4;
    }
}

// Reveals one landing every 8 frames, then holds 60 frames before the grade letter and comment go
// in.
void clRaceResult_Single::stepLandings_()
{
    const bool leave = stepLandingsOneMember(_pLandingData, _pRaceRaceLandingCus, *_pRaceRankingCus,
                                             _nLandingIconDispNum, _nLandingEndFrame, _nWaitCount, 8, 60, _bSkipFlag);
    _pRaceRankingCus->update();
    _pRacePosOutCus->update();
    if (leave) {
        leaveLandings(*_pRaceRankingCus, _kPlayerGrade, _nPlayerComment, _bSkipFlag);
        // The grade voice comes 30 frames into the next step.
        _nWaitFrame = 30;
        _nWaitCount = 0;
        _kSubMode = 5;
    }
}

// Keeps the panel, position-out and the revealed icons running; icons that played their range loop
// frames 27 to 49.
void clRaceResult_Single::updateRun_()
{
    _pRaceRankingCus->update();
    _pRacePosOutCus->update();
    updateIcons(_pRaceRaceLandingCus, _nLandingIconDispNum, 27, 49);
}

void clRaceResult_Single::update()
{
    switch (_kSubMode) {
    case 0:
        // Waits here until `setGoalData` or `setRank` gives a rank of 1 or more.
        if (_nPlayerRank < 1) {
            break;
        }
        startRankDisplay(*_pRaceRankingCus, *_pResultPosIn, *_pRacePosOutCus, _nPlayerRank);
        // A team steering together skips grade, time, points and landings for the teamwork panel.
        if (isUnison()) {
            _nWaitCount = 0;
            _kSubMode = 8;
            break;
        }
        _kSubMode = 1;
        // The grade is computed in the same frame.
        [[fallthrough]];
    case 1: {
        // Grade and comment both start at 7 before the grade call.
        int comment = 7;
        _kPlayerGrade = 7;
        nsRaceGrade::getPlayerGrade(_kStageId, _fPlayerTime, _bGoalFlag, _nPlayerRank, _kPlayerGrade, comment);
        _nPlayerComment = nsRaceGrade::getCommentImage(comment);
        _nSoundFrameCount = 0;
        _kSubMode = 2;
        break;
    }
    case 2:
        if (stepTime(*_pResultPosIn, *_pRaceRankingCus, _fPlayerTime, _bSkipFlag)) {
            _nSoundFrameCount = 0;
            _nWaitCount = 0;
            _kSubMode = 3;
        }
        break;
    case 3:
        stepPoints_();
        break;
    case 4:
        stepLandings_();
        break;
    case 5:
        _pRaceRankingCus->update();
        _pRacePosOutCus->update();
        updateIcons(_pRaceRaceLandingCus, _nLandingIconDispNum, 27, 49);
        if (stepGradeVoice(*_pRaceRankingCus, _nWaitCount, _nWaitFrame, _kPlayerGrade, _bSkipFlag)) {
            _kSubMode = 6;
        }
        break;
    case 6:
        updateRun_();
        if (stepHold(*_pRaceRankingCus, *_pRacePosOutCus, _nWaitCount, _nWaitFrame, _nPlayerRank, _bSkipFlag)) {
            _kSubMode = 7;
        }
        break;
    case 7:
        updateRun_();
        if (stepLeave(*_pRaceRankingCus, _bSkipFlag)) {
            _kSubMode = 10;
        }
        break;
    case 8:
        _pResultPosIn->update();
        ++_nWaitCount;
        // Leaves after 150 frames or on a skip. The skip is cleared before the teamwork panel
        // starts, and set again when that panel ends.
        if (_bSkipFlag || _nWaitCount > 149) {
            _bSkipFlag = false;
            _pChemistry->setChemistry(false, _kStageId, _fPlayerTime, _bGoalFlag, _nPlayerRank, _pLandingData,
                                      _nPlayerRankingRank);
            _kSubMode = 9;
        }
        break;
    case 9:
        _pChemistry->update();
        if (_pChemistry->isEnd()) {
            _bSkipFlag = true;
            _kSubMode = 10;
        }
        break;
    // Step 10 and any unknown step mark the screen as ended.
    default:
        _bEndFlag = true;
        break;
    }
}

void clRaceResult_Single::draw()
{
    // Runs in every step from 4 on, including 8, 9 and the end. The counter grows only while
    // drawing, so it gives the slide frame of the computer-car takedown strip.
    if (_kSubMode >= 4) {
        ++_nOtherCarTakeDownCount;
        const int member = activeMachine();
        drawCpuTakedownStrip(_pSpriteManager, cpuTakedowns(member), _nOtherCarTakeDownCount);
    }
    switch (_kSubMode) {
    case 0:
    case 1:
    case 2:
    case 8:
        _pResultPosIn->draw(1.0f);
        break;
    case 3:
        _pRaceRankingCus->draw(1.0f);
        _pRacePosOutCus->draw(1.0f);
        break;
    case 4:
    case 5:
    case 6:
    case 7:
        _pRaceRankingCus->draw(1.0f);
        _pRacePosOutCus->draw(1.0f);
        // Only the revealed icons are drawn; the rest stay unstarted.
        for (int i = 0; i < _nLandingIconDispNum; ++i) {
            _pRaceRaceLandingCus[i]->draw(1.0f);
        }
        break;
    case 9:
        _pChemistry->draw();
        break;
    default:
        break;
    }
}
