/*
 * Runs the unison steering display for two players. Each update, setUnisonStatus_ reads both
 * wheels, eases each icon toward its wheel's position, pushes overlapping icons apart and grades
 * the contact into a mode: 0 apart, 1 for close wheel values, 2 for middling values or low speed,
 * 3 for far-apart values. Then, at speed, it spawns stars or sparks from fixed pools. flyStars_
 * moves each star through its phases and adds boost when it lands. update passes the star count to
 * the game rule, and draw shows sparks first, then either the joined icon or both icons, then
 * stars.
 */
#include "kelmor/console/race_console_unison_mode.h"

#include <cmath>
#include <cstdlib>

#include "kelmor/records/bookkeeping.h"
#include "kelmor/console/console_link_values.h"
#include "kelmor/console/console_util.h"
#include "kelmor/console/race_console_driver_change.h"
#include "kelmor/race/game_io.h"
#include "kernel/input_interface.h"

using nsTeamPlayAnime::anime_table_handle;
using nsTeamPlayAnime::play;

namespace {

const float DEG = 3.14159265f / 180.0f;

}  // namespace

clRaceConsoleUnisonMode::clRaceConsoleUnisonMode(clSpriteManager* hsprite_manager)
{
    for (int i = 0; i < 2; ++i) {
        sPlayerParam& p = _PlayerParam[i];
        // Player 0 starts at the left end and player 1 at the right end of the 415..865 travel.
        // Target, displayed and old X are all equal, so the first frame shows no easing jump.
        p._fHandleDispX = p._fHandleX = p._fHandleOldDispX = p._fHandleOldX = i == 0 ? 415.0f : 865.0f;
        p._fHandleDispY = p._fHandleY = 482.0f;
        p._kAnimeHandleMode = i == 0 ? 3 : 1;
        p._pAnimeHandle.reset(new clConsoleAnimObj(hsprite_manager, ANIME_HANDLE, ANM_FEND));
        play(*p._pAnimeHandle, anime_table_handle[p._kAnimeHandleMode]);
    }
    _pAnimeUnisonHandle.reset(new clConsoleAnimObj(hsprite_manager, ANIME_HANDLE, ANM_FEND));
    // Entry 5 is the joined icon that draw uses in good unison instead of the two separate icons.
    play(*_pAnimeUnisonHandle, anime_table_handle[5]);
    for (sStarStrut& s : _aStarData) {
        s._pAnimeStar.reset(new clConsoleAnimObj(hsprite_manager, ANIME_STAR, ANM_FEND));
    }
    for (sSparkStrut& s : _aSparkData) {
        s._pAnimeSpark.reset(new clConsoleAnimObj(hsprite_manager, ANIME_SPARK, ANM_FEND));
    }
}

clRaceConsoleUnisonMode::~clRaceConsoleUnisonMode() {}

void clRaceConsoleUnisonMode::setCountDownFlag(bool h)
{
    _bCountDown = h;
    // Entering countdown resets its counter; leaving it keeps the count.
    if (h) {
        _nCountDownCount = 0;
    }
}

nsKelmorGameDef::emUnisonState clRaceConsoleUnisonMode::getUnisonState() const
{
    return _kContactMode == 1   ? nsKelmorGameDef::UNISON_STATE_CONTACT
           : _kContactMode == 3 ? nsKelmorGameDef::UNISON_STATE_COMBINE
                                : nsKelmorGameDef::UNISON_STATE_SEPARATE;
}

float clRaceConsoleUnisonMode::getHandleBounce() const
{
    // _fBounceDeg sweeps from 0 up to just under 180 over each far cycle, so the result rises from
    // 0 to 1 and falls back.
    return _kContactMode == 3 ? std::sin(_fBounceDeg * DEG) : 0.0f;
}

// Returns the first free slot, or nullptr when all are live, in which case the caller spawns
// nothing.
clRaceConsoleUnisonMode::sStarStrut* clRaceConsoleUnisonMode::searchStarWork()
{
    for (sStarStrut& s : _aStarData) {
        if (!s._bUse) return &s;
    }
    return nullptr;
}

clRaceConsoleUnisonMode::sSparkStrut* clRaceConsoleUnisonMode::searchSparkWork()
{
    for (sSparkStrut& s : _aSparkData) {
        if (!s._bUse) return &s;
    }
    return nullptr;
}

void clRaceConsoleUnisonMode::setUnisonStatus_()
{
    if (_bCountDown) {
        ++_nCountDownCount;
    }
    for (int i = 0; i < 2; ++i) {
        sPlayerParam& p = _PlayerParam[i];
        p._fHandleOldX = p._fHandleX;
        // A missing wheel reads as straight ahead.
        clInputInterface* d = ConsoleInput(i);
        const float v = d != nullptr ? d->getAnalogAX() : 0.0f;
        p._fHandleVal = v;
        p._fHandleValABS = std::fabs(v);
        // Maps the axis onto the travel: -1 gives 415, 0 gives 640 and 1 gives 865.
        p._fHandleX = _fHandleMoveLeft + (_fHandleMoveRight - _fHandleMoveLeft) * (v + 1.0f) / 2.0f;
        p._fHandleOldDispX = p._fHandleDispX;
        const float dx = p._fHandleX - p._fHandleDispX;
        // The displayed X closes 20% of the gap each frame and snaps once within 2 units. Example:
        // from 640 toward 865, the first step moves 45, to 685.
        if (std::fabs(dx) >= 2.0f) {
            p._fHandleDispX += 0.2f * dx;
        } else {
            p._fHandleDispX = p._fHandleX;
        }
    }
    sPlayerParam& a = _PlayerParam[0];
    sPlayerParam& b = _PlayerParam[1];
    // Slow frames (countdown or under 120 km/h) still grade contact but spawn no stars or sparks.
    const bool slow = _bCountDown || _nSpeedKM < 120;
    // Space between icon 0's right edge and icon 1's left edge, measured on the eased positions;
    // it is negative when they overlap.
    const float gap = (b._fHandleDispX - b._fHandleSize / 2.0f) - (a._fHandleDispX + a._fHandleSize / 2.0f);
    const float diff = std::fabs(a._fHandleVal - b._fHandleVal);
    int mode = 0;
    if (gap < 0.0f) {
        // Overlapping icons are moved to meet at the middle of the overlap. Example: b's left edge
        // at 600 with gap -20 gives m = 610, so a's center goes to 562.5 and b's to 657.5.
        const float m = (b._fHandleDispX - b._fHandleSize / 2.0f) - gap / 2.0f;
        a._fHandleDispX = m - a._fHandleSize / 2.0f;
        b._fHandleDispX = m + b._fHandleSize / 2.0f;
        // Difference above 0.45 gives 3, from 0.3 up gives 2, and below 0.3 gives 1 at speed or 2
        // when slow.
        mode = diff > _fHandleFarVal ? 3 : (diff >= _fHandleNearVal ? 2 : (slow ? 2 : 1));
    }
    // Counts frames for which the mode has held, restarting at 0 on each change; the effects below
    // are timed from it.
    _nContactModeCount = mode == _kContactMode ? _nContactModeCount + 1 : 0;
    _kContactMode = mode;
    const int n = _nContactModeCount;
    if (mode == 1) {
        // The joining grows over five frames at 18 degrees a frame; good unison holds from n = 6,
        // the first count where t exceeds 1.
        const float t = 0.2f * float(n);
        _bContactGoodUnion = t > 1.0f;
        const float angle = t > 1.0f ? 90.0f : 90.0f * t;
        const float s0 = a._fHandleScale * 80.0f * std::sin(angle * DEG);
        const float s1 = b._fHandleScale * 80.0f * std::sin(angle * DEG);
        const clPoint2f v0[4] = {{0, 0}, {-s0, -s0}, {-s0, s0}, {0, 0}};
        const clPoint2f v1[4] = {{s1, -s1}, {0, 0}, {0, 0}, {s1, s1}};
        a._pAnimeHandle->setOffsetVertex(v0);
        b._pAnimeHandle->setOffsetVertex(v1);
        // At full angle and scale 0.5, s0 is 40, which gives a display offset of 20.
        a._fHandleDispOffsetX = s0 * a._fHandleScale;
        a._fHandleDispOffsetY = 0.0f;
        b._fHandleDispOffsetX = -s1 * b._fHandleScale;
        b._fHandleDispOffsetY = 0.0f;
    } else if (mode == 3) {
        a._pAnimeHandle->clearOffsetVertex();
        b._pAnimeHandle->clearOffsetVertex();
        // Example: with a cycle of 10, n = 13 gives 3/10 of 180, which is 54 degrees.
        _fBounceDeg = float(n % _nHandleFarCycle) / float(_nHandleFarCycle) * 180.0f;
        // The push-apart grows with the difference, never less than 0.5 of it, times 48 and the
        // bounce sine. The random 0-or-1 terms add a one-unit jitter.
        const float amp = std::fmax(diff / 2.0f, 0.5f) * 48.0f * std::sin(_fBounceDeg * DEG);
        const int r0 = std::rand() % 2, r1 = std::rand() % 2, r2 = std::rand() % 2, r3 = std::rand() % 2;
        a._fHandleDispOffsetX = float(r0) - amp - 2.0f;
        a._fHandleDispOffsetY = float(r1) - 2.0f;
        b._fHandleDispOffsetX = float(r2) - 2.0f + amp;
        b._fHandleDispOffsetY = float(r3) - 2.0f;
    } else {
        a._pAnimeHandle->clearOffsetVertex();
        b._pAnimeHandle->clearOffsetVertex();
        a._fHandleDispOffsetX = a._fHandleDispOffsetY = 0.0f;
        b._fHandleDispOffsetX = b._fHandleDispOffsetY = 0.0f;
    }
    // Every mode other than 1 drops good unison at once.
    if (mode != 1) {
        _bContactGoodUnion = false;
    }
    if (slow) {
        return;
    }
    // A star spawns at held counts 10, 30, 50 and so on, starting midway between the two targets
    // and heading for the fixed point 1200, 670.
    if (mode == 1 && n % _nHandleNearStarCycle == _nHandleNearStarCycle / 2) {
        if (sStarStrut* s = searchStarWork()) {
            s->_bUse = true;
            s->_nCount = 0;
            s->StartPos.x = a._fHandleX + (b._fHandleX - a._fHandleX) / 2.0f;
            s->StartPos.y = b._fHandleY;
            s->DispPos = s->StartPos;
            s->GoalPos.x = 1200.0f;
            s->GoalPos.y = 670.0f;
            s->_fRot = float(std::rand() % 100) * 0.79999995f;
            s->_kAnimeState = 0;
            s->_pAnimeStar->setAnimeParam(1, 24, ANM_FEND);
        }
    }
    // A spark spawns once per bounce cycle, at n % 10 == 5, with a rotation of -30 to 29.9 degrees
    // and a scale of 0.8 to 1.19 times the base scale.
    if (mode == 3 && n % _nHandleFarCycle == _nHandleFarCycle / 2) {
        if (sSparkStrut* s = searchSparkWork()) {
            s->_bUse = true;
            s->DispPos.x = (a._fHandleX + b._fHandleX) / 2.0f;
            s->DispPos.y = (a._fHandleY + b._fHandleY) / 2.0f;
            s->_fRot = (float(std::rand() % 600) * 0.1f - 30.0f) * DEG;
            s->_fScale = (float(std::rand() % 40) * 0.01f + 0.8f) * _fHandleBaseScale;
            s->_pAnimeSpark->setAnimeParam(1, 20, ANM_FEND);
        }
    }
}

void clRaceConsoleUnisonMode::flyStars_()
{
    clGameRule* rule = ConsoleGameRule();
    for (sStarStrut& s : _aStarData) {
        if (!s._bUse) {
            continue;
        }
        s._pAnimeStar->update();
        // Phase 0 plays frames 1 to 24 in place; phase 1 loops frames 25 to 36 while flying for 30
        // frames; phase 2 plays frames 45 to 54 at the goal, then frees the slot.
        switch (s._kAnimeState) {
        case 0:
            if (s._pAnimeStar->isBound()) {
                s._kAnimeState = 1;
                s._pAnimeStar->setAnimeParam(25, 36, ANM_FLOOP);
                s._nCount = 0;
                // Counts stars as they start flying, not as they land, and this class never
                // decreases it.
                ++_nStarNum;
            }
            break;
        case 1: {
            s._fRot += 8.0f;
            ++s._nCount;
            const float t = float(s._nCount) / 30.0f;
            s.DispPos.x = s.StartPos.x + t * (s.GoalPos.x - s.StartPos.x);
            // Example: at count 15, t is 0.5, so X is midway and Y is 384 less than the straight
            // line's midpoint.
            s.DispPos.y = s.StartPos.y + t * (s.GoalPos.y - s.StartPos.y) - 384.0f * std::sin(t * 180.0f * DEG);
            if (s._nCount >= 30) {
                s._kAnimeState = 2;
                s._pAnimeStar->setAnimeParam(45, 54, ANM_FEND);
            }
            break;
        }
        case 2:
            if (s._pAnimeStar->isBound()) {
                s._bUse = false;
                s._kAnimeState = -1;
                clGameIo* io = ConsoleGameIo();
                // Boost is added only when both rule and io exist, and the bookkeeping count rises
                // only when addBoostPower returns true and bookkeeping is live.
                if (rule != nullptr && io != nullptr &&
                    rule->addBoostPower(io->m_active_machine_id, 0.02f, BOOST_ADD_FRAGILE) &&
                    clBookkeeping::isLive()) {
                    clBookkeeping::getInstance().addBoostFullCount();
                }
            }
            break;
        default:
            break;
        }
    }
}

void clRaceConsoleUnisonMode::update()
{
    // Status comes first, so the handles and stars act on this frame's mode; the star count is
    // sent after flyStars_ has counted new flights.
    setUnisonStatus_();
    _PlayerParam[0]._pAnimeHandle->update();
    _PlayerParam[1]._pAnimeHandle->update();
    flyStars_();
    if (clGameRule* rule = ConsoleGameRule()) {
        rule->setUnisonStarNum(_nStarNum);
    }
    for (sSparkStrut& s : _aSparkData) {
        if (!s._bUse) {
            continue;
        }
        s._pAnimeSpark->update();
        if (s._pAnimeSpark->isBound()) {
            s._bUse = false;
        }
    }
}

void clRaceConsoleUnisonMode::draw()
{
    for (sSparkStrut& s : _aSparkData) {
        if (!s._bUse) continue;
        s._pAnimeSpark->setPosition(s.DispPos.x, s.DispPos.y);
        s._pAnimeSpark->setScale(s._fScale, s._fScale);
        s._pAnimeSpark->setRotate(s._fRot);
        s._pAnimeSpark->draw(1.0f);
    }
    const sPlayerParam& a = _PlayerParam[0];
    const sPlayerParam& b = _PlayerParam[1];
    // The joined icon sits at the mean of both offset positions. Its UV rotation of the summed
    // values times 65 matches the separate icons' value times 130 when both wheels agree.
    if (_kContactMode == 1 && _bContactGoodUnion) {
        clConsoleAnimObj& u = *_pAnimeUnisonHandle;
        u.setPosition(((a._fHandleDispX + a._fHandleDispOffsetX) + (b._fHandleDispX + b._fHandleDispOffsetX)) / 2.0f,
                      ((a._fHandleDispY + a._fHandleDispOffsetY) + (b._fHandleDispY + b._fHandleDispOffsetY)) / 2.0f);
        u.setScale(a._fHandleScale, a._fHandleScale);
        u.setBlend(nsSprite::BLEND_MODE_NONE);
        u.setRotateUV((a._fHandleVal + b._fHandleVal) * 65.0f);
        u.draw(1.0f);
    } else {
        for (const sPlayerParam& p : _PlayerParam) {
            clConsoleAnimObj& h = *p._pAnimeHandle;
            h.setPosition(p._fHandleDispX + p._fHandleDispOffsetX, p._fHandleDispY + p._fHandleDispOffsetY);
            h.setScale(p._fHandleScale, p._fHandleScale);
            h.setBlend(nsSprite::BLEND_MODE_NONE);
            h.setRotateUV(p._fHandleVal * 130.0f);
            h.draw(1.0f);
        }
    }
    for (sStarStrut& s : _aStarData) {
        if (!s._bUse) continue;
        s._pAnimeStar->setPosition(s.DispPos.x, s.DispPos.y);
        s._pAnimeStar->setRotate(s._fRot);
        s._pAnimeStar->draw(1.0f);
    }
}
