/*
 * Shows this cabinet's win count as a row of animated icons, built by makeRow_ from five-win and
 * one-win icons, or as a single fifteen-win icon from 15 up. Display mode 0 rebuilds the row at
 * once in setWinNum_game. Mode 1 only records the counts in setWinNum_result, and update_result
 * then builds the row in its final pose. For a winner it also appends one icon after a wait.
 * update and draw dispatch on the mode, and destroy drops the icons and clears the pending set.
 */
#include "kelmor/console/race_console_win_num.h"

#include "kelmor/console/console_object.h"

namespace {

// Horizontal step after a five-win icon and after a one-win icon; the fifteen-win icon takes
// FIFTEEN_WIDTH.
const float FIVE_PITCH = 59.0f;
const float ONE_PITCH = 52.0f;
const float FIFTEEN_WIDTH = 105.0f;

}  // namespace

clRaceConsoleWinNum::clRaceConsoleWinNum(clSpriteManager* hsprite_manager, int disp_mode)
    : _pSpriteManager(hsprite_manager), _kDispMode(disp_mode)
{
}

clRaceConsoleWinNum::~clRaceConsoleWinNum()
{
    deleteIcons_();
}

void clRaceConsoleWinNum::deleteIcons_()
{
    for (clConsoleAnimObj*& a : _paSpriteAnime) {
        delete a;
        a = nullptr;
    }
    _nUseSpriteArray = 0;
}

clConsoleAnimObj* clRaceConsoleWinNum::newIcon_(int hslot, int hanime, float x)
{
    // Deletes any icon already in the slot, so rebuilding a row does not leave the old one behind.
    delete _paSpriteAnime[hslot];
    clConsoleAnimObj* a = new clConsoleAnimObj(_pSpriteManager, hanime, ANM_FEND);
    a->setPosition(x, 0.0f);
    _paSpriteAnime[hslot] = a;
    _faSpriteOffsetX[hslot] = x;
    return a;
}

void clRaceConsoleWinNum::makeRow_(int n, bool hfinal_pose)
{
    // From 15 up, the count is capped at 15 and drawn as one icon; the final pose starts at frame
    // 91 instead of 1.
    if (n >= 15) {
        _nWinNum = 15;
        clConsoleAnimObj* a = newIcon_(0, ANIME_FIFTEEN, 0.0f);
        if (hfinal_pose) {
            a->setAnimeParam(91, 190, ANM_FEND);
        } else {
            a->setAnimeParam(1, 190, ANM_FEND);
        }
        _nUseSpriteArray = 1;
        // Added rather than set, so callers clear _fIconX first.
        _fIconX += FIFTEEN_WIDTH;
        return;
    }
    float x = 0.0f;
    // For 13: fives is 2 and ones is 3, giving icons at x 0, 59, 118, 170 and 222, and _fIconX
    // ends at 274, where an arriving icon goes. Below 15 there are at most 6 icons, within
    // ICON_MAX.
    const int fives = (n / 5) % 5, ones = n % 5;
    for (int i = 0; i < fives + ones && i < ICON_MAX; ++i) {
        clConsoleAnimObj* a = newIcon_(i, i < fives ? ANIME_FIVE : ANIME_ONE, x);
        if (hfinal_pose) {
            a->setAnimeParam(119, 120, ANM_FEND);
        } else {
            a->setAnimeParam(1, 120, ANM_FEND);
        }
        x += i < fives ? FIVE_PITCH : ONE_PITCH;
        _nUseSpriteArray = i + 1;
    }
    _fIconX = x;
}

void clRaceConsoleWinNum::setWinNum(int num, bool bWin)
{
    _bWinnerResult = bWin;
    _bSetWinNum = true;
    if (_kDispMode == 1) {
        setWinNum_result(num, bWin);
    } else {
        setWinNum_game(num);
    }
}

void clRaceConsoleWinNum::setWinNum_game(int num)
{
    deleteIcons_();
    _fIconX = 0.0f;
    // A negative count shows as an empty row.
    num = num < 0 ? 0 : num;
    _nWinNum = _nDispWinNum = num;
    makeRow_(num, false);
}

void clRaceConsoleWinNum::setWinNum_result(int num, bool bWin)
{
    if (num > 0) {
        _kSubMode = 0;
        _nWinNum = num;
        // A winner's row is built one short so that the arriving icon brings it to num.
        _nDispWinNum = bWin ? num - 1 : num;
    } else {
        _nWinNum = _nDispWinNum = 0;
    }
}

void clRaceConsoleWinNum::update()
{
    _kDispMode == 1 ? update_result() : update_game();
}

void clRaceConsoleWinNum::draw()
{
    _kDispMode == 1 ? draw_result() : draw_game();
}

void clRaceConsoleWinNum::advance_(bool hlong_row)
{
    for (int i = 0; i < _nUseSpriteArray; ++i) {
        clConsoleAnimObj* a = _paSpriteAnime[i];
        if (a == nullptr) {
            continue;
        }
        a->update();
        // The fifteen-win icon loops its shine whenever a pass ends.
        if (i == 0 && hlong_row && a->isBound()) {
            a->setAnimeParam(91, 190, ANM_FLOOP);
        }
    }
}

void clRaceConsoleWinNum::update_game()
{
    if (_nDispWinNum == 0) {
        return;
    }
    advance_(_nDispWinNum >= 15);
}

void clRaceConsoleWinNum::draw_game()
{
    if (_nWinNum == 0) {
        return;
    }
    for (int i = 0; i < _nUseSpriteArray; ++i) {
        if (_paSpriteAnime[i] != nullptr) {
            _paSpriteAnime[i]->draw(1.0f);
        }
    }
}

void clRaceConsoleWinNum::update_result()
{
    // Counts down the waits set by sub modes 1 and 2, stopping at 0.
    if (_nWaitCount > 0) {
        --_nWaitCount;
    }
    switch (_kSubMode) {
    case 0:
        if (_bSetWinNum) {
            deleteIcons_();
            _fIconX = 0.0f;
            makeRow_(_nDispWinNum, true);
            // Only a winner goes on to the arrival sequence; mode 5 just keeps the icons
            // animating.
            _kSubMode = _bWinnerResult ? 1 : 5;
        }
        break;
    case 1:
        // Waits for the first icon's pose to end, or moves on at once when the row is empty.
        if (_nDispWinNum == 0 || (_paSpriteAnime[0] != nullptr && _paSpriteAnime[0]->isBound())) {
            _nWaitCount = 60;
            _kSubMode = 2;
        }
        break;
    case 2:
        if (_nWaitCount == 0) {
            // The arriving icon is always a one-win icon; the row has room.
            if (_nUseSpriteArray < ICON_MAX) {
                newIcon_(_nUseSpriteArray, ANIME_ONE, _fIconX)->setAnimeParam(1, 120, ANM_FEND);
                ++_nUseSpriteArray;
            }
            ++_nDispWinNum;
            // After the new icon, 90 more frames pass before the sequence settles in idle mode 5.
            _nWaitCount = 90;
            _kSubMode = 3;
        }
        break;
    case 3:
        if (_nWaitCount == 0) {
            _kSubMode = 5;
        }
        break;
    default:
        break;
    }
    advance_(_nDispWinNum > 14);
}

void clRaceConsoleWinNum::draw_result()
{
    for (int i = 0; i < _nUseSpriteArray; ++i) {
        if (_paSpriteAnime[i] != nullptr) {
            _paSpriteAnime[i]->draw(1.0f);
        }
    }
}

void clRaceConsoleWinNum::destroy()
{
    deleteIcons_();
    // _kSubMode is kept; the next result-mode setWinNum with a positive count resets it to 0.
    _nDispWinNum = 0;
    _bSetWinNum = false;
    _fIconX = 0.0f;
    _nWaitCount = 0;
}
