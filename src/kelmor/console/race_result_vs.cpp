/*
 * Runs a versus race's result screen frame by frame, for one player or for a team steering
 * together. setGoalData takes data once, and update waits in sub-mode 0 until it arrives, then
 * starts the rank in sub-mode 1. From there one path goes through banner (3), points (4), landings
 * (5), panel change (6), takedowns (7) and a 150-frame hold (8). A unison team instead goes
 * through the position voice (11) and teamwork panel (12). Both paths raise _bSyncWait and wait
 * for setSyncFlag, and the first path plays a closing animation before ending. draw also runs the
 * win-number sprite and, from sub-mode 5, the computer-car takedown strip.
 */
#include "kelmor/console/race_result_vs.h"

#include <algorithm>

#include "kelmor/console/race_result_common.h"

using namespace nsRaceResult;

namespace {
// Passed to referenceAnimes with a count of 5, so the two must agree.
const int l_animes[] = {124, 144, 236, 111, 86};
// Placeholder image of takedown icon i on the versus panel. Its ten entries match
// TAKEDOWN_ICON_MAX, which is the cap on icons shown.
const int image_id_change_takedown_dummy[10] = {1993, 501, 147, 2465, 183, 311, 1607, 1685, 661, 675};
// Panel images that countTakedowns_ either blanks or fills with digits, depending on the takedown
// count.
const int IMAGE_NO_TAKEDOWN = 2365;
const int IMAGE_TAKEDOWN_CAPTION = 1542;
const int IMAGE_TAKEDOWN_TENS = 958;
const int IMAGE_TAKEDOWN_UNITS = 256;
}  // namespace

// References are taken first, and the destructor releases them in reverse order. Every landing and
// takedown placeholder is blanked, so no slot shows anything until an icon is revealed into it.
clRaceResult_VS::clRaceResult_VS(clSpriteManager* pSprManager, nsKelmorGameDef::emStageId kStageId)
    : _pSpriteManager(pSprManager), _kStageId(kStageId)
{
    referenceAnimes(l_animes, 5, true);
    referenceCommonImages(true);
    referenceVersusImages(true);
    _pRaceVSRankingCus.reset(new clConsoleAnimObj(pSprManager, 124, ANM_FEND));
    for (int dummy : image_id_change_landing_dummy) {
        replaceImage(*_pRaceVSRankingCus, dummy, IMAGE_BLANK);
    }
    for (int dummy : image_id_change_takedown_dummy) {
        replaceImage(*_pRaceVSRankingCus, dummy, IMAGE_BLANK);
    }
    _pRacePosOutCus.reset(new clConsoleAnimObj(pSprManager, 144, ANM_FEND));
    for (auto& icon : _pRaceRaceLandingCus) {
        icon.reset(new clConsoleAnimObj(pSprManager, 236, ANM_FEND));
    }
    for (auto& icon : _pRaceVSTakeDownCus) {
        icon.reset(new clConsoleAnimObj(pSprManager, 86, ANM_FEND));
    }
    _pResultPosIn.reset(new clConsoleAnimObj(pSprManager, 111, ANM_FEND));
    _pChemistry.reset(new clRaceConsoleResultChemistry(pSprManager));
    _pWinNumSprite.reset(new clRaceConsoleWinNum(pSprManager, 1));
}

clRaceResult_VS::~clRaceResult_VS()
{
    _pRaceVSRankingCus.reset();
    _pRacePosOutCus.reset();
    _pResultPosIn.reset();
    for (auto& icon : _pRaceRaceLandingCus) {
        icon.reset();
    }
    for (auto& icon : _pRaceVSTakeDownCus) {
        icon.reset();
    }
    _pChemistry.reset();
    _pWinNumSprite.reset();
    referenceVersusImages(false);
    referenceCommonImages(false);
    referenceAnimes(l_animes, 5, false);
}

// Only the first call counts. Later calls return at once, as does any call after setVsRaceData has
// set _bGetData. The landing, attack and race-mode arguments are unused, and rank 1 is passed to
// the win-number sprite as a win.
void clRaceResult_VS::setGoalData(bool goal_flag, int rank, float time, int point, int, int, int,
                                  const clRaceConsoleJumpPop::cRaceLandData* land_data, int rankin_rank)
{
    if (_bGetData) {
        return;
    }
    _nPlayerRankingRank = rankin_rank;
    setTime(time, goal_flag);
    setRank(rank);
    setPoint(point);
    _pLandingData = land_data;
    _bGetData = true;
    _pWinNumSprite->setWinNum(continuedWinCount(machineId()), rank == 1);
}

void clRaceResult_VS::setTime(float time, bool goal_flg)
{
    _fPlayerTime = goal_flg ? time : 0.0f;
    _bGoalFlag = goal_flg;
}

// clampPoint gives the value to show and writes its digit count, which then paces countUpFrame.
void clRaceResult_VS::setPoint(int point)
{
    _nPlayerPoint = clampPoint(point, &_nPlayerPointClumn);
}

void clRaceResult_VS::changeTexture_point(int disp_point)
{
    changeTexturePoint(*_pRaceVSRankingCus, disp_point, point_slot_plain, POINT_DIGITS, image_id_result_uni_list);
}

// Counts the total up through countUpFrame, with ticks at sound frames 6, 35 and 64. The phase
// ends on skip, or once the full value shows and the panel animation reports isBound. The panel
// then loops frames 201 to 202, and the skip flag is cleared so the landing phase is not skipped
// as well.
void clRaceResult_VS::stepPoints_()
{
    if (_nSoundFrameCount == 6 || _nSoundFrameCount == 35 || _nSoundFrameCount == 64) {
        playSE(RESULT_SE_TICK);
    }
    ++_nSoundFrameCount;
    bool started = false;
    _nPlayerPointDisp = countUpFrame(_nPlayerPoint, _nPlayerPointClumn, _nWaitCount, 60, 6, 101, &started);
    changeTexture_point(_nPlayerPointDisp);
    ++_nWaitCount;
    _pRaceVSRankingCus->update();
    _pRacePosOutCus->update();
    if (started) {
        return;
    }
    holdVersusNumber(*_pRacePosOutCus, _nPlayerRank, _bSkipFlag);
    if (_bSkipFlag || (_nPlayerPointDisp == _nPlayerPoint && _pRaceVSRankingCus->isBound())) {
        _bSkipFlag = false;
        _pRaceVSRankingCus->setAnimeParam(201, 202, ANM_FLOOP);
        _nPlayerPointDisp = _nPlayerPoint;
        changeTexture_point(_nPlayerPointDisp);
        stopScoreSE();
        _nLandingEndFrame = 0;
        _nWaitCount = 0;
        _kSubMode = 5;
    }
}

// Adds the takedowns of the active machine's entries 0 and 1 in long long so the sum cannot
// overflow int, and caps the icons at TAKEDOWN_ICON_MAX. Up to 10, the caption and digits are
// blanked and the panel plays frames 321 to 340 for none, or 259 to 300 otherwise. Above 10, the
// count is written as two digits capped at 99, so 27 becomes digit images 2 and 7, with frames 301
// to 320.
void clRaceResult_VS::countTakedowns_()
{
    const int player = activeMachine();
    const long long c = (long long)playerTakedowns(player, 0) + playerTakedowns(player, 1);
    _nTakeDownIconDispMax = int(std::min(c, (long long)TAKEDOWN_ICON_MAX));
    _nTakeDownIconDispNum = 0;
    clConsoleAnimObj& panel = *_pRaceVSRankingCus;
    if (c > 0) {
        replaceImage(panel, IMAGE_NO_TAKEDOWN, IMAGE_BLANK);
    }
    if (c <= 10) {
        replaceImage(panel, IMAGE_TAKEDOWN_CAPTION, IMAGE_BLANK);
        replaceImage(panel, IMAGE_TAKEDOWN_TENS, IMAGE_BLANK);
        replaceImage(panel, IMAGE_TAKEDOWN_UNITS, IMAGE_BLANK);
        panel.setAnimeParam(c == 0 ? 321 : 259, c == 0 ? 340 : 300, ANM_FEND);
    } else {
        const int shown = int(std::min(c, 99LL));
        replaceImage(panel, IMAGE_TAKEDOWN_TENS, image_id_result_uni_list[shown / 10]);
        replaceImage(panel, IMAGE_TAKEDOWN_UNITS, image_id_result_uni_list[shown % 10]);
        panel.setAnimeParam(301, 320, ANM_FEND);
    }
    // -1 marks the closing hold as not yet started. stepTakedowns_ sets it to 30 once all icons
    // show.
    _nTakeDownWait = -1;
    _nWaitCount = 0;
}

// Shows one more icon every 8 frames, with m = w / 8 + 1, revealing icon w / 8 on each multiple of
// 8. With 3 takedowns, icons 0, 1 and 2 appear at w = 0, 8 and 16. At w = 24, m would be 4, so it
// stays at 3 and the 30-frame hold begins. With no takedowns, the hold begins on the first frame
// and no icon is revealed.
void clRaceResult_VS::stepTakedowns_()
{
    const int w = _nWaitCount;
    int m = w / 8 + 1;
    if (m > _nTakeDownIconDispMax) {
        m = _nTakeDownIconDispMax;
        if (_nTakeDownWait < 0) {
            _nTakeDownWait = 30;
        }
    } else if (w % 8 == 0) {
        const int i = (w / 8) % TAKEDOWN_ICON_MAX;
        const int player = activeMachine();
        revealTakedownIcon(*_pRaceVSTakeDownCus[i], *_pRaceVSRankingCus, image_id_change_takedown_dummy[i],
                           takedownVictim(player, currentMember(), i));
        playSE(RESULT_SE_TAKEDOWN);
    }
    _nTakeDownIconDispNum = m;
    updateIcons(_pRaceVSTakeDownCus, m, 27, 48);
    ++_nWaitCount;
    _pRaceVSRankingCus->update();
    _pRacePosOutCus->update();
    updateIcons(_pRaceRaceLandingCus, _nLandingIconDispNum, 27, 49);
    if (_nTakeDownWait > 0) {
        --_nTakeDownWait;
    }
    // Leaves on skip, or once the hold has run out with all icons shown, into a 150-frame hold.
    if (_bSkipFlag || (_nTakeDownWait == 0 && _nTakeDownIconDispNum >= _nTakeDownIconDispMax)) {
        _bSkipFlag = false;
        _nWaitCount = 0;
        _nWaitFrame = 150;
        _kSubMode = 8;
    }
}

void clRaceResult_VS::updateAll_()
{
    _pRaceVSRankingCus->update();
    _pRacePosOutCus->update();
    updateIcons(_pRaceRaceLandingCus, _nLandingIconDispNum, 27, 49);
    updateIcons(_pRaceVSTakeDownCus, _nTakeDownIconDispNum, 27, 48);
}

void clRaceResult_VS::update()
{
    switch (_kSubMode) {
    case 0:
        if (_bGetData) {
            _kSubMode = 1;
        }
        break;
    case 1:
        if (_nPlayerRank < 1) {
            break;
        }
        startVersusRank(*_pRaceVSRankingCus, *_pResultPosIn, *_pRacePosOutCus, _nPlayerRank);
        _nSoundFrameCount = 0;
        _nWaitCount = 0;
        // The own car's picture is set with the rank, in the same frame.
        _kSubMode = isUnison() ? 11 : 3;
        break;
    case 3:
        if (stepVersusBanner(*_pResultPosIn, *_pRaceVSRankingCus, _nPlayerRank, _fPlayerTime, _nSoundFrameCount,
                             _bSkipFlag)) {
            _nWaitCount = 0;
            _kSubMode = 4;
        }
        break;
    case 4:
        stepPoints_();
        break;
    // stepLandingsOneMember places the landing icons and reports when the phase is done. The panel
    // then plays frames 203 to 258 with the winner sound.
    case 5: {
        const bool leave = stepLandingsOneMember(_pLandingData, _pRaceRaceLandingCus, *_pRaceVSRankingCus,
                                                 _nLandingIconDispNum, _nLandingEndFrame, _nWaitCount, 4, 15,
                                                 _bSkipFlag);
        _pRaceVSRankingCus->update();
        _pRacePosOutCus->update();
        if (leave) {
            _bSkipFlag = false;
            _pRaceVSRankingCus->setAnimeParam(203, 258, ANM_FEND);
            playSE(RESULT_SE_WINNER);
            _kSubMode = 6;
        }
        break;
    }
    case 6:
        updateAll_();
        // Takedowns are counted only once the panel animation has bound, or on skip.
        if (_bSkipFlag || _pRaceVSRankingCus->isBound()) {
            countTakedowns_();
            _kSubMode = 7;
        }
        break;
    case 7:
        stepTakedowns_();
        break;
    case 8:
        updateAll_();
        ++_nWaitCount;
        // After the hold, _bSyncWait becomes readable as true through isWaitSync.
        if (_bSkipFlag || _nWaitCount >= _nWaitFrame) {
            _bSyncWait = true;
            _kSubMode = 9;
        }
        break;
    case 9:
        // There is no timeout here: the screen stays in this sub-mode until setSyncFlag is called.
        if (_bSyncFlag) {
            closeVersus(*_pRaceVSRankingCus, *_pRacePosOutCus, _nPlayerRank, _bSkipFlag);
            _kSubMode = 10;
        }
        break;
    case 10:
        updateAll_();
        if (_bSkipFlag || _pRaceVSRankingCus->isBound()) {
            _kSubMode = 13;
        }
        break;
    case 11:
        _pResultPosIn->update();
        positionVoice(_nPlayerRank, _nSoundFrameCount);
        // The position voice runs for 150 frames, or until skip, before the teamwork panel is set
        // up with the race data.
        if (_bSkipFlag || ++_nWaitCount >= 150) {
            _bSkipFlag = false;
            _pChemistry->setChemistry(true, _kStageId, _fPlayerTime, _bGoalFlag, _nPlayerRank, _pLandingData,
                                      _nPlayerRankingRank);
            _kSubMode = 12;
        }
        break;
    case 12:
        _pChemistry->update();
        if (_pChemistry->isEnd()) {
            // The teamwork panel's end only raises _bSyncWait. The screen moves on once
            // setSyncFlag arrives, with the skip flag raised.
            _bSyncWait = true;
        }
        if (_bSyncFlag) {
            _bSkipFlag = true;
            _kSubMode = 13;
        }
        break;
    // Sub-mode 13, and any value without a case, ends the screen.
    default:
        _bEndFlag = true;
        break;
    }
}

void clRaceResult_VS::draw()
{
    if (_kSubMode > 4) {
        ++_nOtherCarTakeDownCount;
        drawCpuTakedownStrip(_pSpriteManager, cpuTakedowns(activeMachine()), _nOtherCarTakeDownCount);
    }
    if (_bGetData) {
        // The win-number sprite's display mode chooses whether the result pair or the game pair of
        // update and draw is used.
        if (_pWinNumSprite->_kDispMode == 1) {
            _pWinNumSprite->update_result();
            _pWinNumSprite->draw_result();
        } else {
            _pWinNumSprite->update_game();
            _pWinNumSprite->draw_game();
        }
    }
    switch (_kSubMode) {
    case 1:
    case 2:
    case 3:
    case 11:
        _pResultPosIn->draw(1.0f);
        break;
    case 4:
        _pRaceVSRankingCus->draw(1.0f);
        _pRacePosOutCus->draw(1.0f);
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10: {
        _pRaceVSRankingCus->draw(1.0f);
        _pRacePosOutCus->draw(1.0f);
        for (int i = 0; i < _nLandingIconDispNum; ++i) {
            _pRaceRaceLandingCus[i]->draw(1.0f);
        }
        // The number of takedown icons shown is recomputed from the wait count in sub-mode 7. All
        // of them show from sub-mode 8 on, and none before 7.
        const int takedowns = _kSubMode == 7 ? std::min(_nWaitCount / 8 + 1, _nTakeDownIconDispMax)
                                             : (_kSubMode >= 8 ? _nTakeDownIconDispMax : 0);
        for (int i = 0; i < takedowns; ++i) {
            _pRaceVSTakeDownCus[i]->draw(1.0f);
        }
        break;
    }
    case 12:
        _pChemistry->draw();
        break;
    default:
        break;
    }
    if (_bEndFlag) {
        _pWinNumSprite->destroy();
    }
}
