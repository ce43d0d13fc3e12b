/*
 * Runs the versus result screen for a car shared by two team members. Points, landings and
 * takedowns are kept per member on one panel, and a winner mark goes over the better member.
 * setGoalData may be called any number of times and raises _bGetData. update then walks _kSubMode
 * through rank (1), banner (2), points (3), landings and winner (4), panel change (5), takedowns
 * (6), a 150-frame hold (7), the sync wait (8) and closing (9), and then to the end flag. There is
 * no teamwork branch, and draw always uses the win-number sprite's result pair.
 */
#include "kelmor/console/race_result_vs_2handle.h"

#include <algorithm>

#include "kelmor/console/race_result_common.h"

using namespace nsRaceResult;

namespace {
// Six animation ids, matching the count of 6 passed to referenceAnimes.
const int l_animes[] = {246, 133, 236, 111, 163, 225};
// stepTakedowns_ takes the left member's placeholder for icon i from index i, and the right
// member's from index 8 + i.
const int image_id_change_takedown_dummy_MDX[16] = {1993, 501, 147, 2465, 183, 311,  1607, 1685,
                                                    661,  675, 54,  2728, 1160, 2618, 2320, 1646};
// Per-member images. In countTakedowns_, entry 0 of each array is the left member and entry 1 the
// right.
const int IMAGE_NO_TAKEDOWN_LEFT = 2365;
const int IMAGE_NO_TAKEDOWN_RIGHT = 494;
const int IMAGE_TAKEDOWN_CAPTION_LEFT = 1542;
const int IMAGE_TAKEDOWN_CAPTION_RIGHT = 673;
const int l_count_slots[2][2] = {{958, 256}, {2258, 641}};  // tens, units of each member

void referenceSprite(bool load)
{
    referenceAnimes(l_animes, 6, load);
    referenceCommonImages(load);
    referenceVersusImages(load);
}
}  // namespace

// Each member gets its own set of TAKEDOWN_ICON_MAX takedown icons, all built from the same
// animation.
clRaceResult_VS_2Handle::clRaceResult_VS_2Handle(clSpriteManager* pSprManager, nsKelmorGameDef::emStageId kStageId)
    : _pSpriteManager(pSprManager), _kStageId(kStageId)
{
    referenceSprite(true);
    _pRaceVSRankingCus.reset(new clConsoleAnimObj(pSprManager, 246, ANM_FEND));
    for (int dummy : image_id_change_landing_dummy_MDX) {
        replaceImage(*_pRaceVSRankingCus, dummy, IMAGE_BLANK);
    }
    for (int dummy : image_id_change_takedown_dummy_MDX) {
        replaceImage(*_pRaceVSRankingCus, dummy, IMAGE_BLANK);
    }
    _pRacePosOutCus.reset(new clConsoleAnimObj(pSprManager, 133, ANM_FEND));
    for (auto& icon : _pRaceRaceLandingCus) {
        icon.reset(new clConsoleAnimObj(pSprManager, 236, ANM_FEND));
    }
    for (int i = 0; i < TAKEDOWN_ICON_MAX; ++i) {
        _pRaceVSTakeDownCus_Left[i].reset(new clConsoleAnimObj(pSprManager, 163, ANM_FEND));
        _pRaceVSTakeDownCus_Right[i].reset(new clConsoleAnimObj(pSprManager, 163, ANM_FEND));
    }
    _pResultPosIn.reset(new clConsoleAnimObj(pSprManager, 111, ANM_FEND));
    _pWinNumSprite.reset(new clRaceConsoleWinNum(pSprManager, 1));
    _pWinnerMark.reset(new clConsoleAnimObj(pSprManager, 225, ANM_FEND));
}

clRaceResult_VS_2Handle::~clRaceResult_VS_2Handle()
{
    _pRaceVSRankingCus.reset();
    _pRacePosOutCus.reset();
    _pResultPosIn.reset();
    _pWinnerMark.reset();
    for (auto& icon : _pRaceRaceLandingCus) {
        icon.reset();
    }
    for (int i = 0; i < TAKEDOWN_ICON_MAX; ++i) {
        _pRaceVSTakeDownCus_Left[i].reset();
        _pRaceVSTakeDownCus_Right[i].reset();
    }
    _pWinNumSprite.reset();
    referenceSprite(false);
}

// Every call takes effect; the members' points come from the referee.
void clRaceResult_VS_2Handle::setGoalData(bool goal_flag, int rank, float time, int, int, int, int,
                                          const clRaceConsoleJumpPop::cRaceLandData* land_data)
{
    setTime(time, goal_flag);
    setRank(rank);
    const int car = machineId();
    setPoint(soloWork(car, 0).m_point, soloWork(car, 1).m_point);
    _pLandingData = land_data;
    // Rank 1 counts as a win for the win-number sprite. _bGetData is raised last, once the data it
    // signals is stored.
    _pWinNumSprite->setWinNum(continuedWinCount(machineId()), rank == 1);
    _bGetData = true;
}

void clRaceResult_VS_2Handle::setTime(float time, bool goal_flg)
{
    _fPlayerTime = goal_flg ? time : 0.0f;
    _bGoalFlag = goal_flg;
}

void clRaceResult_VS_2Handle::setPoint(int point_left, int point_right)
{
    _nPlayerPointLeft = clampPoint(point_left, &_nPlayerPointClumnLeft);
    _nPlayerPointRight = clampPoint(point_right, &_nPlayerPointClumnRight);
}

void clRaceResult_VS_2Handle::changeTexture_point(int disp_point, const int* chenge_image_list, int list_max)
{
    changeTexturePoint(*_pRaceVSRankingCus, disp_point, chenge_image_list, list_max, image_id_result_uni_list);
}

// Here the left member counts in the plain digit group, the right in the second.
void clRaceResult_VS_2Handle::changeTexture_point_left(int disp_point)
{
    changeTexture_point(disp_point, point_slot_plain, POINT_DIGITS);
}

void clRaceResult_VS_2Handle::changeTexture_point_right(int disp_point)
{
    changeTexture_point(disp_point, point_slot_second, POINT_DIGITS);
}

int clRaceResult_VS_2Handle::getLandingNum(int player) const
{
    return memberLandingNum(_pLandingData, player);
}

void clRaceResult_VS_2Handle::calcWinner()
{
    _nWinnerPlayer = winnerOf(_nPlayerPointLeft, _nPlayerPointRight, _pLandingData);
}

// Same layout as the single-race count but faster: one digit settles every 6 frames between 60 and
// 101, and either member's points start the count sound. With 3 digits left and 1 right, the right
// side holds from w = 66. At w = 78, n is 3, so both finals show and the count jumps to 102 (103
// after the increment).
void clRaceResult_VS_2Handle::stepPoints_()
{
    if (_nSoundFrameCount == 6 || _nSoundFrameCount == 35 || _nSoundFrameCount == 64) {
        playSE(RESULT_SE_TICK);
    }
    ++_nSoundFrameCount;
    bool started = false;
    const int w = _nWaitCount;
    if (w < 60) {
        _nPlayerPointDispLeft = _nPlayerPointDispRight = 0;
    } else if (w >= 102) {
        _nPlayerPointDispLeft = _nPlayerPointLeft;
        _nPlayerPointDispRight = _nPlayerPointRight;
    } else {
        if (w == 60 && (_nPlayerPointLeft > 0 || _nPlayerPointRight > 0)) {
            playScoreSE();
            started = true;
        }
        // A member whose digits are all placed keeps the value last shown
        // until the other's are.
        const int n = (w - 60) / 6;
        if (n < _nPlayerPointClumnLeft) {
            _nPlayerPointDispLeft = spinValue(_nPlayerPointLeft, n, w);
        }
        if (n < _nPlayerPointClumnRight) {
            _nPlayerPointDispRight = spinValue(_nPlayerPointRight, n, w);
        }
        if (n >= _nPlayerPointClumnLeft && n >= _nPlayerPointClumnRight) {
            _nWaitCount = 102;
            _nPlayerPointDispLeft = _nPlayerPointLeft;
            _nPlayerPointDispRight = _nPlayerPointRight;
            stopScoreSE();
        }
    }
    changeTexture_point_left(_nPlayerPointDispLeft);
    changeTexture_point_right(_nPlayerPointDispRight);
    ++_nWaitCount;
    _pRaceVSRankingCus->update();
    _pRacePosOutCus->update();
    // The frame on which the count sound starts does no leave check.
    if (started) {
        return;
    }
    holdVersusNumber(*_pRacePosOutCus, _nPlayerRank, _bSkipFlag);
    const bool counted = _nPlayerPointDispLeft == _nPlayerPointLeft && _nPlayerPointDispRight == _nPlayerPointRight;
    // Leaves on skip, or once both finals show and the panel animation has bound. The skip flag is
    // cleared here so the landing phase does not skip too.
    if (_bSkipFlag || (counted && _pRaceVSRankingCus->isBound())) {
        _bSkipFlag = false;
        _pRaceVSRankingCus->setAnimeParam(201, 202, ANM_FLOOP);
        _nPlayerPointDispLeft = _nPlayerPointLeft;
        _nPlayerPointDispRight = _nPlayerPointRight;
        changeTexture_point_left(_nPlayerPointDispLeft);
        changeTexture_point_right(_nPlayerPointDispRight);
        stopScoreSE();
        _nLandingEndFrame = 0;
        _nWaitCount = 0;
        _kSubMode = 4;
    }
}

// Unlike the single-race version, a landing without a slot is only passed over. The caller gets no
// result and still spends a 4-frame beat on it.
void clRaceResult_VS_2Handle::placeLanding_(int i, bool animate)
{
    const int slot = memberLandingSlot(_pLandingData, i, _nLandingLeftPlayerNum, _nLandingRightPlayerNum);
    if (slot >= 0) {
        revealLandingIcon(*_pRaceRaceLandingCus[i], *_pRaceVSRankingCus, image_id_change_landing_dummy_MDX[slot],
                          _pLandingData->getHistory(i), animate);
        m_icon_placed[i] = true;
    }
}

void clRaceResult_VS_2Handle::updateLandingIcons_()
{
    for (int i = 0; i < _nLandingIconDispNum; ++i) {
        if (m_icon_placed[i]) {
            updateIcons(&_pRaceRaceLandingCus[i], 1, 27, 49);
        }
    }
}

void clRaceResult_VS_2Handle::stepLandings_()
{
    // At most LANDING_SHOWN_MAX landings are gone through. One is placed every 4 frames, and the
    // phase can end 15 frames after the last. With no landing data, it ends on the first frame.
    const int n = std::min(landingCount(_pLandingData), int(LANDING_SHOWN_MAX));
    if (_pLandingData != nullptr) {
        if (_nLandingIconDispNum < n && _nWaitCount % 4 == 0) {
            placeLanding_(_nLandingIconDispNum++, true);
        }
        if (_nLandingIconDispNum >= n && _nLandingEndFrame == 0) {
            _nLandingEndFrame = _nWaitCount + 15;
        }
        ++_nWaitCount;
    }
    updateLandingIcons_();
    _pRaceVSRankingCus->update();
    _pRacePosOutCus->update();
    if (!_bSkipFlag && _pLandingData != nullptr && !(_nLandingEndFrame >= 1 && _nWaitCount > _nLandingEndFrame)) {
        return;
    }
    // Whatever is left is placed without animation before the winner is chosen, which can only
    // happen on skip.
    while (_pLandingData != nullptr && _nLandingIconDispNum < n) {
        placeLanding_(_nLandingIconDispNum++, false);
    }
    _bSkipFlag = false;
    _pRaceVSRankingCus->setAnimeParam(203, 258, ANM_FEND);
    calcWinner();
    _pWinnerMark->setAnimeParam(1, 120, ANM_FEND);
    // Winner 0 marks the left half and any other value the right. The mark is drawn from sub-mode
    // 5 on.
    _pWinnerMark->setPosition(_nWinnerPlayer == 0 ? 420.0f : 740.0f, -406.0f);
    playSE(RESULT_SE_WINNER);
    _kSubMode = 5;
}

// For each member, that member's takedown count caps its icons at TAKEDOWN_ICON_MAX. Up to 10, the
// member's caption and digit slots are blanked. Above 10, the count shows as two digits capped at
// 99, so 14 becomes digit images 1 and 4. Unlike the one-player screen, the panel plays frames 321
// to 340 whatever the counts.
void clRaceResult_VS_2Handle::countTakedowns_()
{
    const int player = activeMachine();
    clConsoleAnimObj& panel = *_pRaceVSRankingCus;
    static const int no_takedown[2] = {IMAGE_NO_TAKEDOWN_LEFT, IMAGE_NO_TAKEDOWN_RIGHT};
    static const int caption[2] = {IMAGE_TAKEDOWN_CAPTION_LEFT, IMAGE_TAKEDOWN_CAPTION_RIGHT};
    for (int m = 0; m < 2; ++m) {
        const int c = playerTakedowns(player, m);
        (m == 0 ? _nTakeDownIconDispMax_Left : _nTakeDownIconDispMax_Right) = std::min(c, int(TAKEDOWN_ICON_MAX));
        if (c > 0) {
            replaceImage(panel, no_takedown[m], IMAGE_BLANK);
        }
        if (c <= 10) {
            replaceImage(panel, caption[m], IMAGE_BLANK);
            replaceImage(panel, l_count_slots[m][0], IMAGE_BLANK);
            replaceImage(panel, l_count_slots[m][1], IMAGE_BLANK);
        } else {
            const int shown = std::min(c, 99);
            replaceImage(panel, l_count_slots[m][0], image_id_result_uni_list[shown / 10]);
            replaceImage(panel, l_count_slots[m][1], image_id_result_uni_list[shown % 10]);
        }
    }
    _nTakeDownIconDispNum_Left = _nTakeDownIconDispNum_Right = 0;
    panel.setAnimeParam(321, 340, ANM_FEND);
    // -1 keeps the closing hold unstarted until both members' icons are out.
    _nTakeDownWait = -1;
    _nWaitCount = 0;
}

// Every 8 frames, each member with icons left reveals its next one; both reveal in the same frame
// with one sound. With 3 icons for the left and 1 for the right, frame 0 shows left 0 and right 0,
// and frames 8 and 16 show left 1 and 2. At frame 24 both are done, so the 30-frame hold starts.
// With no icons at all, the hold starts on the first frame.
void clRaceResult_VS_2Handle::stepTakedowns_()
{
    const bool left_open = _nTakeDownIconDispNum_Left < _nTakeDownIconDispMax_Left;
    const bool right_open = _nTakeDownIconDispNum_Right < _nTakeDownIconDispMax_Right;
    if (!left_open && !right_open) {
        if (_nTakeDownWait < 0) {
            _nTakeDownWait = 30;
        }
    } else if (_nWaitCount % 8 == 0) {
        const int player = activeMachine();
        if (left_open) {
            const int i = _nTakeDownIconDispNum_Left++;
            revealTakedownIcon(*_pRaceVSTakeDownCus_Left[i], *_pRaceVSRankingCus,
                               image_id_change_takedown_dummy_MDX[i], takedownVictim(player, 0, i));
        }
        if (right_open) {
            const int i = _nTakeDownIconDispNum_Right++;
            revealTakedownIcon(*_pRaceVSTakeDownCus_Right[i], *_pRaceVSRankingCus,
                               image_id_change_takedown_dummy_MDX[8 + i], takedownVictim(player, 1, i));
        }
        playSE(RESULT_SE_TAKEDOWN);
    }
    updateAll_();
    ++_nWaitCount;
    if (_nTakeDownWait > 0) {
        --_nTakeDownWait;
    }
    const bool complete = _nTakeDownIconDispNum_Left >= _nTakeDownIconDispMax_Left &&
                          _nTakeDownIconDispNum_Right >= _nTakeDownIconDispMax_Right;
    // Leaves on skip, or after the hold with all icons out, into a 150-frame hold.
    if (_bSkipFlag || (_nTakeDownWait == 0 && complete)) {
        _bSkipFlag = false;
        _nWaitCount = 0;
        _nWaitFrame = 150;
        _kSubMode = 7;
    }
}

void clRaceResult_VS_2Handle::updateAll_()
{
    _pRaceVSRankingCus->update();
    _pRacePosOutCus->update();
    _pWinnerMark->update();
    updateLandingIcons_();
    updateIcons(_pRaceVSTakeDownCus_Left, _nTakeDownIconDispNum_Left, 27, 48);
    updateIcons(_pRaceVSTakeDownCus_Right, _nTakeDownIconDispNum_Right, 27, 48);
}

void clRaceResult_VS_2Handle::update()
{
    switch (_kSubMode) {
    case 0:
        if (_bGetData) {
            _kSubMode = 1;
        }
        break;
    case 1:
        // Waits until setGoalData, setRank or GoalRankDraw gives a rank of at least 1.
        if (_nPlayerRank < 1) {
            break;
        }
        startVersusRank(*_pRaceVSRankingCus, *_pResultPosIn, *_pRacePosOutCus, _nPlayerRank);
        _nSoundFrameCount = 0;
        _kSubMode = 2;
        break;
    case 2:
        if (stepVersusBanner(*_pResultPosIn, *_pRaceVSRankingCus, _nPlayerRank, _fPlayerTime, _nSoundFrameCount,
                             _bSkipFlag)) {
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
        updateAll_();
        if (_bSkipFlag || _pRaceVSRankingCus->isBound()) {
            countTakedowns_();
            _kSubMode = 6;
        }
        break;
    case 6:
        stepTakedowns_();
        break;
    case 7:
        updateAll_();
        ++_nWaitCount;
        // After the hold, isWaitSync turns true. The screen then waits in sub-mode 8, with no
        // timeout, for setSyncFlag.
        if (_bSkipFlag || _nWaitCount >= _nWaitFrame) {
            _bSyncWait = true;
            _kSubMode = 8;
        }
        break;
    case 8:
        if (_bSyncFlag) {
            closeVersus(*_pRaceVSRankingCus, *_pRacePosOutCus, _nPlayerRank, _bSkipFlag);
            _kSubMode = 9;
        }
        break;
    case 9:
        updateAll_();
        if (_bSkipFlag || _pRaceVSRankingCus->isBound()) {
            _kSubMode = 10;
        }
        break;
    // Sub-mode 10, and any value without a case, ends the screen.
    default:
        _bEndFlag = true;
        break;
    }
}

void clRaceResult_VS_2Handle::draw()
{
    // The takedown strip shows from sub-mode 4 on, and its frame counter advances only here.
    if (_kSubMode > 3) {
        ++_nOtherCarTakeDownCount;
        drawCpuTakedownStrip(_pSpriteManager, cpuTakedowns(activeMachine()), _nOtherCarTakeDownCount);
    }
    if (_bGetData) {
        _pWinNumSprite->update_result();
        _pWinNumSprite->draw_result();
    }
    if (_kSubMode == 1 || _kSubMode == 2) {
        _pResultPosIn->draw(1.0f);
        return;
    }
    // Sub-mode 0 and anything past 9 draw no panel.
    if (_kSubMode < 3 || _kSubMode > 9) {
        return;
    }
    _pRaceVSRankingCus->draw(1.0f);
    _pRacePosOutCus->draw(1.0f);
    if (_kSubMode >= 5) {
        _pWinnerMark->draw(1.0f);
    }
    for (int i = 0; i < _nLandingIconDispNum; ++i) {
        if (m_icon_placed[i]) {
            _pRaceRaceLandingCus[i]->draw(1.0f);
        }
    }
    // Only icons already placed on the panel; the others have no place yet.
    for (int i = 0; i < _nTakeDownIconDispNum_Left; ++i) {
        _pRaceVSTakeDownCus_Left[i]->draw(1.0f);
    }
    for (int i = 0; i < _nTakeDownIconDispNum_Right; ++i) {
        _pRaceVSTakeDownCus_Right[i]->draw(1.0f);
    }
}
