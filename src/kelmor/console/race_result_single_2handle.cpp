/*
 * Runs the result screen of one race driven by two team members in turns, one frame per update and
 * draw call. setGoalData stores goal flag, time, rank, landing history and each member's points,
 * which it reads from soloWork of machineId(). update walks _kSubMode from rank and grade (0),
 * time (1), point count-up (2) and landing icons (3) through grade voice, hold and leave (4 to 6)
 * to the end flag. It resets _nWaitCount on the hand-overs into 2, 3 and 4, and draw follows the
 * same sub-mode. setGoalClose only raises _bSkipFlag, which the step helpers act on.
 */
#include "kelmor/console/race_result_single_2handle.h"

#include <algorithm>

#include "kelmor/console/race_result_common.h"
#include "kelmor/records/race_grade.h"

using namespace nsRaceResult;

namespace {
// Passed to referenceAnimes with a count of 5, so that count has to follow this array's length.
const int l_animes[] = {91, 133, 236, 111, 225};

// LoadSprite_2Handle and UnloadSprite_2Handle: the references the screen
// holds while it lives.
void referenceSprite_2Handle(bool load)
{
    referenceAnimes(l_animes, 5, load);
    referenceCommonImages(load);
    referenceCommentImages(load);
}
}  // namespace

clRaceResult_Single_2Handle::clRaceResult_Single_2Handle(clSpriteManager* pSprManager,
                                                         nsKelmorGameDef::emStageId kStageId)
    : _pSpriteManager(pSprManager), _kStageId(kStageId)
{
    referenceSprite_2Handle(true);
    _pRaceRankingCus.reset(new clConsoleAnimObj(pSprManager, 91, ANM_FEND));
    // Every landing placeholder on the ranking panel starts blank. placeLanding_ later hands one
    // of these ids to revealLandingIcon for each landing that gets a slot.
    for (int dummy : image_id_change_landing_dummy_MDX) {
        replaceImage(*_pRaceRankingCus, dummy, IMAGE_BLANK);
    }
    _pRacePosOutCus.reset(new clConsoleAnimObj(pSprManager, 133, ANM_FEND));
    for (auto& icon : _pRaceRaceLandingCus) {
        icon.reset(new clConsoleAnimObj(pSprManager, 236, ANM_FEND));
    }
    _pResultPosIn.reset(new clConsoleAnimObj(pSprManager, 111, ANM_FEND));
    _pWinnerMark.reset(new clConsoleAnimObj(pSprManager, 225, ANM_FEND));
}

clRaceResult_Single_2Handle::~clRaceResult_Single_2Handle()
{
    _pRaceRankingCus.reset();
    _pRacePosOutCus.reset();
    _pResultPosIn.reset();
    _pWinnerMark.reset();
    for (auto& icon : _pRaceRaceLandingCus) {
        icon.reset();
    }
    referenceSprite_2Handle(false);
}

// The point, landing, attack and race-mode arguments are unused. The two totals come from soloWork
// entries 0 and 1 of this machine, for left and right. Nothing guards a second call, and each call
// overwrites what the last one stored.
void clRaceResult_Single_2Handle::setGoalData(bool goal_flag, int rank, float time, int, int, int, int,
                                              const clRaceConsoleJumpPop::cRaceLandData* land_data)
{
    setTime(time, goal_flag);
    _nPlayerRank = rank;
    const int car = machineId();
    setPoint(soloWork(car, 0).m_point, soloWork(car, 1).m_point);
    _pLandingData = land_data;
}

void clRaceResult_Single_2Handle::setTime(float time, bool goal_flg)
{
    _fPlayerTime = goal_flg ? time : 0.0f;
    _bGoalFlag = goal_flg;
}

// clampPoint returns the value to show and writes its digit count into the matching Clumn field.
// stepPoints_ uses that count to pace each member's count-up.
void clRaceResult_Single_2Handle::setPoint(int point_left, int point_right)
{
    _nPlayerPointLeft = clampPoint(point_left, &_nPlayerPointClumnLeft);
    _nPlayerPointRight = clampPoint(point_right, &_nPlayerPointClumnRight);
}

void clRaceResult_Single_2Handle::changeTexture_point(int disp_point, const int* chenge_image_list, int list_max)
{
    changeTexturePoint(*_pRaceRankingCus, disp_point, chenge_image_list, list_max, image_id_result_uni_list);
}

// The left member counts in the second digit group, the right in the plain.
void clRaceResult_Single_2Handle::changeTexture_point_left(int disp_point)
{
    changeTexture_point(disp_point, point_slot_second, POINT_DIGITS);
}

void clRaceResult_Single_2Handle::changeTexture_point_right(int disp_point)
{
    changeTexture_point(disp_point, point_slot_plain, POINT_DIGITS);
}

int clRaceResult_Single_2Handle::getLandingNum(int player) const
{
    return memberLandingNum(_pLandingData, player);
}

void clRaceResult_Single_2Handle::calcWinner()
{
    _nWinnerPlayer = winnerOf(_nPlayerPointLeft, _nPlayerPointRight, _pLandingData);
}

// Shows the two totals counting up as _nWaitCount runs: zeros before frame 60 and final values
// after 115. In between, one digit settles every 8 frames, with n = (w - 60) / 8. For example,
// with 3 digits left and 2 right, n reaches 3 at w = 84, so both finals show and the count jumps
// to 116. Tick sounds play at sound frames 6, 35 and 64.
void clRaceResult_Single_2Handle::stepPoints_()
{
    if (_nSoundFrameCount == 6 || _nSoundFrameCount == 35 || _nSoundFrameCount == 64) {
        playSE(RESULT_SE_TICK);
    }
    ++_nSoundFrameCount;
    bool started = false;
    const int w = _nWaitCount;
    if (w < 60) {
        _nPlayerPointDispLeft = _nPlayerPointDispRight = 0;
        _nPlayerPointSE = 0;
    } else if (w > 115) {
        _nPlayerPointDispLeft = _nPlayerPointLeft;
        _nPlayerPointDispRight = _nPlayerPointRight;
    } else {
        // Only the left member's points start the count sound.
        if (w == 60 && _nPlayerPointLeft > 0) {
            playScoreSE();
            // The frame on which the count sound starts skips the leave check below, so the phase
            // cannot end on that frame.
            started = true;
        }
        const int n = (w - 60) / 8;
        _nPlayerPointDispLeft = n < _nPlayerPointClumnLeft ? spinValue(_nPlayerPointLeft, n, w) : _nPlayerPointLeft;
        _nPlayerPointDispRight =
            n < _nPlayerPointClumnRight ? spinValue(_nPlayerPointRight, n, w) : _nPlayerPointRight;
        // Both members have all their digits placed. Jumping to 116 (117 after the increment
        // below) sends later frames to the final-value branch, and the count sound stops.
        if (n >= _nPlayerPointClumnLeft && n >= _nPlayerPointClumnRight) {
            _nWaitCount = 116;
            stopScoreSE();
        }
    }
    changeTexture_point_left(_nPlayerPointDispLeft);
    changeTexture_point_right(_nPlayerPointDispRight);
    ++_nWaitCount;
    _pRaceRankingCus->update();
    _pRacePosOutCus->update();
    if (started) {
        return;
    }
    // stepPointsLeave decides from the rank, the skip flag and whether both displays reached their
    // finals. When it says to leave, the finals are forced onto the panel and the landing phase
    // starts from wait count 0 with no end frame set.
    const bool counted = _nPlayerPointDispLeft == _nPlayerPointLeft && _nPlayerPointDispRight == _nPlayerPointRight;
    if (stepPointsLeave(*_pRaceRankingCus, *_pRacePosOutCus, _nPlayerRank, counted, _bSkipFlag)) {
        _nPlayerPointDispLeft = _nPlayerPointLeft;
        _nPlayerPointDispRight = _nPlayerPointRight;
        changeTexture_point_left(_nPlayerPointDispLeft);
        changeTexture_point_right(_nPlayerPointDispRight);
        _nLandingEndFrame = 0;
        _nWaitCount = 0;
        _kSubMode = 3;
    }
}

// Places landing i in its member's half; false when that member already
// shows twelve.
bool clRaceResult_Single_2Handle::placeLanding_(int i, bool animate)
{
    // A negative slot means this landing gets no icon. m_icon_placed[i] then stays false, so
    // updateIcons_ and drawIcons_ pass over it.
    const int slot = memberLandingSlot(_pLandingData, i, _nLandingLeftPlayerNum, _nLandingRightPlayerNum);
    if (slot < 0) {
        return false;
    }
    revealLandingIcon(*_pRaceRaceLandingCus[i], *_pRaceRankingCus, image_id_change_landing_dummy_MDX[slot],
                      _pLandingData->getHistory(i), animate);
    m_icon_placed[i] = true;
    return true;
}

void clRaceResult_Single_2Handle::stepLandings_()
{
    // Every 8 frames one landing is placed with animation. The while loop passes over slotless
    // landings in the same frame, so they cost no beat: with landing 1 slotless, frame 0 places
    // landing 0, and frame 8 tries 1 and then places 2. Once all are gone through, the phase waits
    // 60 more frames.
    const int n = landingCount(_pLandingData);
    if (_pLandingData != nullptr) {
        if (_nLandingIconDispNum < n && _nWaitCount % 8 == 0) {
            while (_nLandingIconDispNum < n && !placeLanding_(_nLandingIconDispNum++, true)) {
            }
        }
        if (_nLandingIconDispNum >= n && _nLandingEndFrame == 0) {
            _nLandingEndFrame = _nWaitCount + 60;
        }
        ++_nWaitCount;
    }
    updateIcons_();
    _pRaceRankingCus->update();
    _pRacePosOutCus->update();
    // The phase continues unless it is skipping, there is no landing data, or the end frame is set
    // and passed. Once set, the end frame is at least 60, so 0 can mark it as unset.
    if (!_bSkipFlag && _pLandingData != nullptr && !(_nLandingEndFrame >= 1 && _nWaitCount > _nLandingEndFrame)) {
        return;
    }
    if (_bSkipFlag && _pLandingData != nullptr) {
        while (_nLandingIconDispNum < n) {
            placeLanding_(_nLandingIconDispNum++, false);
        }
    }
    leaveLandings(*_pRaceRankingCus, _kPlayerGrade, _nPlayerComment, _bSkipFlag);
    calcWinner();
    _pWinnerMark->setAnimeParam(1, 120, ANM_FEND);
    _pWinnerMark->setPosition(_nWinnerPlayer == 0 ? 420.0f : 740.0f, -406.0f);
    _nWaitFrame = 30;
    _nWaitCount = 0;
    _kSubMode = 4;
}

void clRaceResult_Single_2Handle::updateIcons_()
{
    for (int i = 0; i < _nLandingIconDispNum; ++i) {
        if (m_icon_placed[i]) {
            updateIcons(&_pRaceRaceLandingCus[i], 1, 27, 49);
        }
    }
}

void clRaceResult_Single_2Handle::drawIcons_()
{
    for (int i = 0; i < _nLandingIconDispNum; ++i) {
        if (m_icon_placed[i]) {
            _pRaceRaceLandingCus[i]->draw(1.0f);
        }
    }
}

void clRaceResult_Single_2Handle::updateRun_()
{
    _pRaceRankingCus->update();
    _pRacePosOutCus->update();
    _pWinnerMark->update();
    updateIcons_();
}

void clRaceResult_Single_2Handle::update()
{
    switch (_kSubMode) {
    case 0: {
        // Waits here until setGoalData, setRank or GoalRankDraw gives a rank of at least 1.
        if (_nPlayerRank < 1) {
            break;
        }
        startRankDisplay(*_pRaceRankingCus, *_pResultPosIn, *_pRacePosOutCus, _nPlayerRank);
        // Grade and comment both start at 7, so they hold a set value before getPlayerGrade runs.
        // The comment number then picks the comment image.
        int comment = 7;
        _kPlayerGrade = 7;
        nsRaceGrade::getPlayerGrade(_kStageId, _fPlayerTime, _bGoalFlag, _nPlayerRank, _kPlayerGrade, comment);
        _nPlayerComment = nsRaceGrade::getCommentImage(comment);
        _nSoundFrameCount = 0;
        _kSubMode = 1;
        break;
    }
    case 1:
        if (stepTime(*_pResultPosIn, *_pRaceRankingCus, _fPlayerTime, _bSkipFlag)) {
            _nSoundFrameCount = 0;
            _nWaitCount = 0;
            _kSubMode = 2;
        }
        break;
    case 2:
        stepPoints_();
        break;
    case 3:
        stepLandings_();
        break;
    case 4:
        updateRun_();
        if (stepGradeVoice(*_pRaceRankingCus, _nWaitCount, _nWaitFrame, _kPlayerGrade, _bSkipFlag)) {
            _kSubMode = 5;
        }
        break;
    case 5:
        updateRun_();
        if (stepHold(*_pRaceRankingCus, *_pRacePosOutCus, _nWaitCount, _nWaitFrame, _nPlayerRank, _bSkipFlag)) {
            _kSubMode = 6;
        }
        break;
    case 6:
        updateRun_();
        if (stepLeave(*_pRaceRankingCus, _bSkipFlag)) {
            _kSubMode = 7;
        }
        break;
    // Sub-mode 7, and any value without a case, ends the screen, which getCloseFlg then reports.
    default:
        _bEndFlag = true;
        break;
    }
}

void clRaceResult_Single_2Handle::draw()
{
    // Sub-modes 0 and 1 show only the position banner and 2 shows the panels. Sub-mode 3 adds
    // landing icons, and 4 to 6 add the winner mark.
    switch (_kSubMode) {
    case 0:
    case 1:
        _pResultPosIn->draw(1.0f);
        break;
    case 2:
        _pRaceRankingCus->draw(1.0f);
        _pRacePosOutCus->draw(1.0f);
        break;
    case 3:
        _pRaceRankingCus->draw(1.0f);
        _pRacePosOutCus->draw(1.0f);
        drawIcons_();
        break;
    case 4:
    case 5:
    case 6:
        _pRaceRankingCus->draw(1.0f);
        _pRacePosOutCus->draw(1.0f);
        _pWinnerMark->draw(1.0f);
        drawIcons_();
        break;
    default:
        break;
    }
}
