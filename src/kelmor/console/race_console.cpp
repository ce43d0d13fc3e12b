/*
 * Builds and drives the race HUD. The constructor picks which part objects exist from the game
 * mode, demo flag, team play and language; later calls forward to a part only if it exists, except
 * the three boost parts, which are always made. run stores the run id and advances the parts of
 * that state, and draw reads the stored id, so run comes first each frame. Drawing batches sprites
 * through the console's own sprite manager between begin and flush_, and moves console framebuffer
 * layers to the screen with additive composites. At the goal, createResult makes the result
 * screen, which the forwarding setters then feed.
 */
#include "kelmor/console/race_console.h"

#include <GL/gl.h>

#include <cmath>

#include "kelmor/records/bookkeeping.h"
#include "kelmor/console/console_util.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/sound/race_sound.h"
#include "kernel/draw_line.h"
#include "kernel/fbo.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_manager.h"

namespace {

// Prefers the game rule's play member count and falls back to the game io's. Either way team play
// means a count of 2, and with neither service live it is false.
bool isTeamPlay()
{
    if (clGameRule* rule = ConsoleGameRule()) {
        return rule->getPlayMember() == 2;
    }
    clGameIo* io = ConsoleGameIo();
    return io != nullptr && io->getPlayMember() == 2;
}

// Without a live game io the sub mode counts as SUBMODE_2P_NO, so team play then builds the
// driver-change part.
nsKelmorGameDef::emSubMode2P subMode()
{
    clGameIo* io = ConsoleGameIo();
    return io != nullptr ? io->getTwoPlayerSubMode() : nsKelmorGameDef::SUBMODE_2P_NO;
}

// Null when the framebuffer manager is not live; clearLayer_ and compositeLayer then do nothing.
clFrameBufferObjectManager* frameBuffers()
{
    return clFrameBufferObjectManager::isLive() ? &clFrameBufferObjectManager::getInstance() : nullptr;
}

// The region of console layer 9 that the race composites: the dial at the
// lower right, in 0..1 coordinates with the origin at the lower left.
const float LAYER_REGION_X = 0.6953125f;
const float LAYER_REGION_W = 1.0f - LAYER_REGION_X;
const float LAYER_REGION_H = 0.296875f;

}  // namespace

const int clRaceConsole::l_pack_images[5] = {1240, 1241, 1242, 1243, 1244};
const int clRaceConsole::l_stage_plate[4] = {2308, 141, 1420, 1984};

// A three-state timer stepped once per run call. From state 0 the initial m_wait of 15 counts
// down; the next call shows the plate and reloads the wait with 90; when that runs out, the next
// call hides it for good in state 2. So the plate appears on the 16th call and is hidden on the
// 107th.
void clStageNameDisp::update()
{
    if (_nSubMode == 2) {
        return;
    }
    if (m_wait > 0) {
        --m_wait;
        return;
    }
    if (_nSubMode == 0) {
        m_wait = 90;
        m_disp = true;
        _nSubMode = 1;
    } else {
        m_disp = false;
        _nSubMode = 2;
    }
}

clRaceConsole::clRaceConsole(emGameMode hgameMode, emPlayerId hplayer_id, emStageId hstage_id, int, bool his_demo)
    : m_game_mode(hgameMode), m_player_id(hplayer_id), m_stage_id(hstage_id),
      m_sprite_manager(new clSpriteManager(SPRITE_PACKET_MAX))
{
    // The pack images are loaded before any part is made, and they stay loaded until the
    // destructor frees the same list.
    for (int id : l_pack_images) {
        ConsoleImageLoad(id);
    }
    // All parts share this one batcher, which the console owns.
    clSpriteManager* sm = m_sprite_manager.get();
    // The three boost parts are made for the demo as well, which is why later code uses them
    // without a null check.
    m_cnsl_boost.reset(new clRaceConsoleBoost(sm));
    m_cnsl_boost_bonus.reset(new clRaceConsoleBoostBonus(sm));
    m_cnsl_boost_point.reset(new clRaceConsoleBoostPoint(sm));
    // The demo console stops here with run id 4, so only the boost parts exist and every other
    // part pointer stays null.
    if (his_demo) {
        m_run_id = 4;
        return;
    }
    m_cnsl_time.reset(new clRaceConsoleTime(sm));
    m_cnsl_laptime.reset(new clRaceConsoleLapTime(sm, m_game_mode));
    m_cnsl_start_finish.reset(new clRaceConsoleStartFinish(sm));
    m_cnsl_lap_count.reset(new clRaceConsoleLapCount(sm, m_game_mode));
    // Only single play has the position part, so setRank and setRankAll do nothing in other modes.
    if (m_game_mode == nsKelmorGameDef::GAME_MODE_SINGLE) {
        m_cnsl_position.reset(new clRaceConsolePosition(sm));
    }
    // Team play gets exactly one of the unison-mode and driver-change parts, chosen by the 2P sub
    // mode.
    if (isTeamPlay()) {
        if (subMode() == nsKelmorGameDef::SUBMODE_2P_UNISON_MODE) {
            m_cnsl_unison_mode.reset(new clRaceConsoleUnisonMode(sm));
        } else {
            m_cnsl_driver_change.reset(new clRaceConsoleDriverChange(sm));
        }
    }
    m_cnsl_time_extend.reset(new clRaceConsoleTimeExtend(sm));
    m_cnsl_map.reset(new clRaceConsoleMap(sm, m_game_mode, m_player_id, m_stage_id));
    m_cnsl_jump_pop.reset(new clRaceConsoleJumpPop(sm, m_player_id));
    m_cnsl_loss_time.reset(new clRaceConsoleLossTime(sm));
    m_cnsl_rival_navi.reset(new clRaceConsoleRivalNavi(sm, m_player_id, m_game_mode));
    m_cnsl_you_lose.reset(new clRaceConsoleYouLose(sm));
    m_cnsl_fragile_navi.reset(new clRaceConsoleFragileNavi(sm));
    m_cnsl_takedown.reset(new clRaceConsoleTakeDown(sm, m_game_mode));
    // Versus gets the win count, built with 0, and the versus position part; time attack gets the
    // ghost guide.
    if (m_game_mode == nsKelmorGameDef::GAME_MODE_VERSUS) {
        m_cnsl_win_num.reset(new clRaceConsoleWinNum(sm, 0));
        _pConsoleVSPosition.reset(new clRaceConsoleVSPosition(sm));
    }
    if (m_game_mode == nsKelmorGameDef::GAME_MODE_TIMEATTACK) {
        m_cnsl_ghost_guide.reset(new clRaceConsoleGhostGuide(sm));
    }
    // The stage-name plate exists only for the CN language setting.
    if (ConsoleLanguage() == nsKelmorGameDef::LANGUAGE_MODE_CN) {
        m_stage_name.reset(new clStageNameDisp());
        m_stage_name->_pSpriteManager = sm;
        // Stage ids outside 0..3 leave the plate id at -1, which drawRace_ skips because it draws
        // only ids above 0.
        m_stage_name->m_id = m_stage_id >= 0 && m_stage_id < 4 ? l_stage_plate[m_stage_id] : -1;
    }
}

// The batcher is released before the pack images are freed.
clRaceConsole::~clRaceConsole()
{
    m_sprite_manager.reset();
    for (int id : l_pack_images) {
        ConsoleImageFree(id);
    }
}

// Both parts that show a lap total get it; either may be absent, as in the demo.
void clRaceConsole::setLapAll(int n)
{
    if (m_cnsl_lap_count) {
        m_cnsl_lap_count->setTotalLap(n);
    }
    if (m_cnsl_time_extend) {
        m_cnsl_time_extend->setTotalLap(n);
    }
}

// Acts once per console: the first player to get here starts the loss-time displays and is marked
// as finished, and later calls return at once. A player id outside 0..3 still starts them but is
// not marked.
void clRaceConsole::setupLossTime(emPlayerId p)
{
    if (m_is_setup_loss_time) {
        return;
    }
    if (m_cnsl_loss_time) {
        m_cnsl_loss_time->startLossTime(false, p);
    }
    if (m_cnsl_time) {
        m_cnsl_time->startLossTime();
    }
    if (p >= 0 && p < 4) {
        m_player_goal_flag[p] = true;
    }
    m_is_setup_loss_time = true;
}

// Adds each later finisher to the loss-time display at most once. Before setupLossTime, or for ids
// outside 0..3, nothing happens.
void clRaceConsole::setGoalPlayerLossTime(emPlayerId p)
{
    if (!m_is_setup_loss_time || p < 0 || p >= 4 || m_player_goal_flag[p]) {
        return;
    }
    if (m_cnsl_loss_time) {
        m_cnsl_loss_time->addGoalPlayer(p);
    }
    m_player_goal_flag[p] = true;
}

void clRaceConsole::setBoostGauge(float power, bool boosting)
{
    // In run ids 4 to 6 the boost sound is forced off before every gauge update, whatever
    // setSoundFlag set earlier.
    if (m_run_id >= 4 && m_run_id <= 6) {
        m_cnsl_boost->setSoundFlag(false);
    }
    m_cnsl_boost->setBoostGauge(power, boosting);
    m_cnsl_boost_bonus->setBoostPer(power);
}

// The unison-mode part takes the same speed when it exists.
void clRaceConsole::setSpeed(int kmh)
{
    m_cnsl_boost->setSpeedMeter(kmh);
    if (m_cnsl_unison_mode) {
        m_cnsl_unison_mode->setSpeedKM(kmh);
    }
}

// The map and rival navi track every player; the fragile navi follows only this console's own
// player.
void clRaceConsole::setPosition(emPlayerId p, const clVector3& pos, float)
{
    if (m_cnsl_map) {
        m_cnsl_map->setPosition(p, pos);
    }
    if (m_cnsl_rival_navi) {
        m_cnsl_rival_navi->setPosition(p, pos);
    }
    if (p == m_player_id && m_cnsl_fragile_navi) {
        m_cnsl_fragile_navi->setPlayerPosition(pos);
    }
}

// Also sets the goal state, so runRace_ and drawRace_ stop all race parts except the start-finish,
// you-lose and stage-name ones.
void clRaceConsole::setYouLose()
{
    if (m_cnsl_you_lose) {
        m_cnsl_you_lose->setYouLose();
    }
    m_is_goal = true;
}

// Draws only in run id 0, before the goal, and while the countdown console flag is on; the rival
// navi also needs showRivalNavi(true).
void clRaceConsole::draw_model()
{
    if (m_run_id != 0 || m_is_goal || !_bDispFlag_CountDown) {
        return;
    }
    if (m_cnsl_rival_navi && m_draw_rival_navi) {
        m_cnsl_rival_navi->draw_model();
    }
    if (m_cnsl_fragile_navi) {
        m_cnsl_fragile_navi->draw();
    }
}

// Makes the result screen for the given mode at most once, and a second call keeps the existing
// screen. Single and versus pick the two-handle variant when team play runs in the driver-change
// sub mode; any other mode makes nothing.
void clRaceConsole::createResult(emGameMode hmode)
{
    clSpriteManager* sm = m_sprite_manager.get();
    const bool driver_change = isTeamPlay() && subMode() == nsKelmorGameDef::SUBMODE_2P_DRIVER_CHANGE;
    switch (hmode) {
    case nsKelmorGameDef::GAME_MODE_TIMEATTACK:
        if (!m_time_attack_result) {
            m_time_attack_result.reset(new clTARaceResult(sm, m_stage_id));
        }
        break;
    case nsKelmorGameDef::GAME_MODE_VERSUS:
        if (driver_change && !_pResult_VS_2Handle) {
            _pResult_VS_2Handle.reset(new clRaceResult_VS_2Handle(sm, m_stage_id));
        } else if (!driver_change && !_pResult_VS) {
            _pResult_VS.reset(new clRaceResult_VS(sm, m_stage_id));
        }
        break;
    case nsKelmorGameDef::GAME_MODE_SINGLE:
        if (driver_change && !_pResult_Single_2Handle) {
            _pResult_Single_2Handle.reset(new clRaceResult_Single_2Handle(sm, m_stage_id));
        } else if (!driver_change && !_pResult_Single) {
            _pResult_Single.reset(new clRaceResult_Single(sm, m_stage_id));
        }
        break;
    default:
        break;
    }
}

// A count of 0 only stops the count-up sound. Any other count starts it, even when no time-extend
// part exists.
void clRaceConsole::setTimeExtend(int add_time, float hlap_time)
{
    clRaceSound* sound = ConsoleRaceSound();
    if (add_time == 0) {
        if (sound != nullptr) {
            sound->stopCountUp();
        }
        return;
    }
    if (sound != nullptr) {
        sound->playCountUp();
    }
    if (!m_cnsl_time_extend) {
        return;
    }
    // The display shows two digits: a damaged count is held before it is used.
    add_time = add_time < 1 ? 1 : (add_time > 100 ? 100 : add_time);
    // Time attack shows the extend at a lap point and also hands the lap time to the lap-time
    // part; other modes show it at a check point. Both take the count from 0, so 1..100 becomes
    // 0..99, and a count of 150 arrives as 99.
    if (m_game_mode == nsKelmorGameDef::GAME_MODE_TIMEATTACK) {
        m_cnsl_time_extend->setExtendLapPoint(add_time - 1, hlap_time);
        if (m_cnsl_laptime) {
            m_cnsl_laptime->setTrueTime(hlap_time);
        }
    } else {
        m_cnsl_time_extend->setExtendCheckPoint(add_time - 1);
    }
}

// Ends the boost-button prompt when the rule no longer needs it and the state is 0 or 1. It starts
// the prompt when needed and the state is -2, counting each start in the bookkeeping. With no game
// rule, the guide counts as not needed.
void clRaceConsole::updateBoostGuide_()
{
    clGameRule* rule = ConsoleGameRule();
    const bool needed = rule != nullptr && rule->isBoostGuideNeeded(m_player_id);
    const int state = m_cnsl_boost_point->getPressBoostButtonState();
    if (!needed && (state == 0 || state == 1)) {
        m_cnsl_boost_point->endPressBoostButton();
    } else if (needed && state == -2) {
        if (clBookkeeping::isLive()) {
            clBookkeeping::getInstance().addDispBoostGuideCount();
        }
        m_cnsl_boost_point->startPressBoostButton();
    }
}

// The stage-name plate, the start-finish part and the you-lose part keep updating after the goal;
// all other race parts stop.
void clRaceConsole::runRace_()
{
    if (m_stage_name) {
        m_stage_name->update();
    }
    if (!m_is_goal) {
        m_cnsl_boost_bonus->update();
        if (m_cnsl_time) m_cnsl_time->update();
        if (m_cnsl_laptime) m_cnsl_laptime->update();
        // The guide state is settled before the boost-point part updates in this frame.
        updateBoostGuide_();
        m_cnsl_boost->update();
        m_cnsl_boost_point->update();
        if (m_cnsl_lap_count) m_cnsl_lap_count->update();
        if (m_cnsl_position) m_cnsl_position->update();
        if (m_cnsl_driver_change) m_cnsl_driver_change->update();
        if (m_cnsl_unison_mode) {
            // The flag passed is the inverse of the countdown console flag.
            m_cnsl_unison_mode->setCountDownFlag(!_bDispFlag_CountDown);
            m_cnsl_unison_mode->update();
        }
        if (m_cnsl_time_extend) m_cnsl_time_extend->update();
        if (m_cnsl_map) m_cnsl_map->update();
        if (m_cnsl_jump_pop) m_cnsl_jump_pop->update();
        if (m_cnsl_loss_time) m_cnsl_loss_time->update();
        if (m_cnsl_rival_navi) m_cnsl_rival_navi->update();
        if (m_cnsl_fragile_navi) m_cnsl_fragile_navi->update();
        if (m_cnsl_takedown) m_cnsl_takedown->update();
        if (m_cnsl_ghost_guide) m_cnsl_ghost_guide->update();
        if (_pConsoleVSPosition) _pConsoleVSPosition->update();
    }
    if (m_cnsl_start_finish) m_cnsl_start_finish->update();
    if (m_cnsl_you_lose) m_cnsl_you_lose->update();
}

// The id is stored before dispatch, and draw later reads it to choose what to draw.
void clRaceConsole::run(int run_id)
{
    m_run_id = run_id;
    switch (run_id) {
    case 0:
        runRace_();
        break;
    case 1:
        if (_pResult_Single) _pResult_Single->update();
        if (_pResult_VS) _pResult_VS->update();
        if (_pResult_Single_2Handle) _pResult_Single_2Handle->update();
        if (_pResult_VS_2Handle) _pResult_VS_2Handle->update();
        break;
    // State 2 differs from state 1 only in also updating the start-finish part alongside each
    // versus result screen.
    case 2:
        if (_pResult_Single) _pResult_Single->update();
        if (_pResult_VS) {
            if (m_cnsl_start_finish) m_cnsl_start_finish->update();
            _pResult_VS->update();
        }
        if (_pResult_Single_2Handle) _pResult_Single_2Handle->update();
        if (_pResult_VS_2Handle) {
            if (m_cnsl_start_finish) m_cnsl_start_finish->update();
            _pResult_VS_2Handle->update();
        }
        break;
    case 3:
        if (m_time_attack_result) m_time_attack_result->update();
        break;
    // The demo state runs only the boost parts, with the boost sound kept off.
    case 4:
        m_cnsl_boost_bonus->update();
        m_cnsl_boost_point->update();
        m_cnsl_boost->setSoundFlag(false);
        m_cnsl_boost->update();
        break;
    default:
        break;
    }
}

// Clears colour and depth to transparent black, then puts back the caller's clear colour so later
// clears elsewhere are unchanged.
void clRaceConsole::clearLayer_(emDrawBufferId hid)
{
    clFrameBufferObjectManager* fbo = frameBuffers();
    if (fbo == nullptr) {
        return;
    }
    fbo->bind(hid);
    GLfloat old[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, old);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(old[0], old[1], old[2], old[3]);
    fbo->unbind();
}

// Draws the layer's colour texture with the unit-square matrices pushed, using additive blending
// by source alpha. Texture coordinates equal vertex coordinates, so region x, y, w, h of the layer
// lands on the same region of the screen. Only the alpha test is turned back on afterwards;
// blending, texturing and the other states set here stay as they are.
void clRaceConsole::compositeLayer(emDrawBufferId hid, float x, float y, float w, float h)
{
    clFrameBufferObjectManager* fbo = frameBuffers();
    if (fbo == nullptr) {
        return;
    }
    const GLuint texture = fbo->getColorTextureGLId(hid);
    pushUnitSquareMatrices();
    _glUseProgram(0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLE_STRIP);
    // The strip order top-left, bottom-left, top-right, bottom-right gives two triangles covering
    // the rectangle.
    const float corners[4][2] = {{x, y + h}, {x, y}, {x + w, y + h}, {x + w, y}};
    for (const auto& c : corners) {
        glTexCoord2f(c[0], c[1]);
        glVertex2f(c[0], c[1]);
    }
    glEnd();
    glEnable(GL_ALPHA_TEST);
    popUnitSquareMatrices();
}

// Closes the batch that begin opened and draws it. drawRace_ uses two such batches per frame, so
// the second comes after the dial composite.
void clRaceConsole::flush_()
{
    m_sprite_manager->end();
    m_sprite_manager->draw();
}

// Works on the count modulo 180. Phases 0..29 trace half a sine at roughly 6 degrees a step,
// peaking at 256 at phase 15; phases 30..179 give 0.
float clRaceConsole::mirrorFlip(int hcount)
{
    const int phase = hcount % 180;
    if (phase >= 30) {
        return 0.0f;
    }
    return std::sin(float(phase) * 6.0000005f * 3.14159265f / 180.0f) * 256.0f;
}

// Shown only when the game io is live, in mirror mode, and with its start-flip flag set. The count
// advances only on those draws, so the flip timing starts from the first shown frame.
void clRaceConsole::drawMirrorSign_()
{
    clGameIo* io = ConsoleGameIo();
    if (io == nullptr || !io->m_mirror_mode || !io->m_mirror_mode_start_flip) {
        return;
    }
    ++_nMirrorCount;
    clSpriteEntry e(MIRROR_SIGN_IMAGE, true);
    e.setPosition(22.0f, 116.0f, 0.0f);
    e.setScale(0.6f, 0.6f);
    e.setCenter(0.0f, 0.0f);
    e.setModulateColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Same test as in mirrorFlip, so on the other 150 of each 180 draws no corner offsets are set.
    // For example, count 15 shifts the corners 256 in opposite directions.
    if (_nMirrorCount % 180 < 30) {
        const float s = mirrorFlip(_nMirrorCount);
        const clPoint2f offsets[4] = {{s, 0.0f}, {-s, 0.0f}, {-s, 0.0f}, {s, 0.0f}};
        e.setOffsetVertex(offsets);
    }
    m_sprite_manager->entry(e);
}

// The first batch holds the HUD parts, start-finish, you-lose and stage plate, and after the goal
// the frame ends there. Otherwise the dial region of the console layer is composited, and a second
// batch adds the boost point and rival navi.
void clRaceConsole::drawRace_()
{
    clearLayer_(DRAW_BUFFER_ID_CONSOLE_LAYER);
    m_sprite_manager->begin();
    if (!m_is_goal) {
        if (m_cnsl_map) m_cnsl_map->draw();
        if (m_cnsl_time) m_cnsl_time->draw();
        if (m_cnsl_laptime) m_cnsl_laptime->draw();
        m_cnsl_boost->draw();
        m_cnsl_boost_bonus->draw();
        if (m_cnsl_unison_mode) m_cnsl_unison_mode->draw();
        if (m_cnsl_position) m_cnsl_position->draw();
        if (m_cnsl_driver_change) m_cnsl_driver_change->draw();
        if (m_cnsl_time_extend) m_cnsl_time_extend->draw();
        if (m_cnsl_jump_pop) m_cnsl_jump_pop->draw();
        if (m_cnsl_loss_time) m_cnsl_loss_time->draw();
        // The win count is updated here, in draw, because runRace_ does not update it.
        if (m_cnsl_win_num) {
            m_cnsl_win_num->update();
            m_cnsl_win_num->draw();
        }
        if (m_cnsl_ghost_guide) m_cnsl_ghost_guide->draw();
        if (m_cnsl_takedown) m_cnsl_takedown->draw();
        if (m_cnsl_lap_count) m_cnsl_lap_count->draw();
        if (_pConsoleVSPosition) _pConsoleVSPosition->draw();
        drawMirrorSign_();
    }
    if (m_cnsl_start_finish) m_cnsl_start_finish->draw();
    if (m_cnsl_you_lose) m_cnsl_you_lose->draw();
    // Plate ids of 0 or -1 are never drawn; the plate shows while its update keeps m_disp set.
    if (m_stage_name && m_stage_name->m_id > 0 && m_stage_name->m_disp) {
        clSpriteEntry e(m_stage_name->m_id, true);
        e.setPosition(640.0f, 300.0f, 0.0f);
        e.setCenter(0.5f, 0.5f);
        e.setScale(1.0f, 1.0f);
        m_sprite_manager->entry(e);
    }
    flush_();
    if (m_is_goal) {
        return;
    }
    // The dial region is composited only while the countdown console flag is on.
    if (_bDispFlag_CountDown) {
        compositeLayer(DRAW_BUFFER_ID_CONSOLE_LAYER, LAYER_REGION_X, 0.0f, LAYER_REGION_W, LAYER_REGION_H);
    }
    m_sprite_manager->begin();
    m_cnsl_boost_point->draw();
    if (_bDispFlag_CountDown && m_draw_rival_navi && m_cnsl_rival_navi) {
        m_cnsl_rival_navi->draw();
    }
    flush_();
}

// Clears all three console layers and fills one batch with the result screen of the state: time
// attack in run id 3, otherwise whichever single or versus screens exist. It then composites
// layers 2, 3 and the first at full screen, and only after that flushes the batch.
void clRaceConsole::drawResults_(bool hwith_start_finish)
{
    clearLayer_(DRAW_BUFFER_ID_CONSOLE_LAYER);
    clearLayer_(DRAW_BUFFER_ID_CONSOLE_LAYER_2);
    clearLayer_(DRAW_BUFFER_ID_CONSOLE_LAYER_3);
    m_sprite_manager->begin();
    if (m_run_id == 3) {
        if (m_time_attack_result) m_time_attack_result->draw();
    } else {
        if (_pResult_Single) _pResult_Single->draw();
        if (_pResult_VS) {
            if (hwith_start_finish && m_cnsl_start_finish) m_cnsl_start_finish->draw();
            _pResult_VS->draw();
        }
        if (_pResult_Single_2Handle) _pResult_Single_2Handle->draw();
        if (_pResult_VS_2Handle) {
            if (hwith_start_finish && m_cnsl_start_finish) m_cnsl_start_finish->draw();
            _pResult_VS_2Handle->draw();
        }
    }
    compositeLayer(DRAW_BUFFER_ID_CONSOLE_LAYER_2, 0.0f, 0.0f, 1.0f, 1.0f);
    compositeLayer(DRAW_BUFFER_ID_CONSOLE_LAYER_3, 0.0f, 0.0f, 1.0f, 1.0f);
    compositeLayer(DRAW_BUFFER_ID_CONSOLE_LAYER, 0.0f, 0.0f, 1.0f, 1.0f);
    flush_();
}

// Dispatches on the id stored by the last run call. Ids 5 and 6 clear the layer and composite it
// with an empty batch; unknown ids draw nothing.
void clRaceConsole::draw()
{
    switch (m_run_id) {
    case 0:
        drawRace_();
        break;
    case 1:
    case 3:
        drawResults_(false);
        break;
    case 2:
        drawResults_(true);
        break;
    // The demo draws only the boost parts and composites the whole layer rather than the dial
    // region.
    case 4:
        clearLayer_(DRAW_BUFFER_ID_CONSOLE_LAYER);
        m_sprite_manager->begin();
        m_cnsl_boost->draw();
        m_cnsl_boost_point->draw();
        m_cnsl_boost_bonus->draw();
        flush_();
        compositeLayer(DRAW_BUFFER_ID_CONSOLE_LAYER, 0.0f, 0.0f, 1.0f, 1.0f);
        break;
    case 5:
    case 6:
        clearLayer_(DRAW_BUFFER_ID_CONSOLE_LAYER);
        m_sprite_manager->begin();
        flush_();
        compositeLayer(DRAW_BUFFER_ID_CONSOLE_LAYER, 0.0f, 0.0f, 1.0f, 1.0f);
        break;
    default:
        break;
    }
}

// Only the first existing screen, in the order single, versus, two-handle single, two-handle
// versus, gets the data, and the two-handle screens take no rankin rank. With no screen made, the
// data is dropped.
void clRaceConsole::setGoalData(bool goal, int rank, float time, int point, int landing, int attack, int race_mode,
                                const cRaceLandData* land_data, int rankin_rank)
{
    if (_pResult_Single) {
        _pResult_Single->setGoalData(goal, rank, time, point, landing, attack, race_mode, land_data, rankin_rank);
    } else if (_pResult_VS) {
        _pResult_VS->setGoalData(goal, rank, time, point, landing, attack, race_mode, land_data, rankin_rank);
    } else if (_pResult_Single_2Handle) {
        _pResult_Single_2Handle->setGoalData(goal, rank, time, point, landing, attack, race_mode, land_data);
    } else if (_pResult_VS_2Handle) {
        _pResult_VS_2Handle->setGoalData(goal, rank, time, point, landing, attack, race_mode, land_data);
    }
}

// Same order as setGoalData; nothing happens without a result screen.
void clRaceConsole::setGoalClose()
{
    if (_pResult_Single) {
        _pResult_Single->setGoalClose();
    } else if (_pResult_VS) {
        _pResult_VS->setGoalClose();
    } else if (_pResult_Single_2Handle) {
        _pResult_Single_2Handle->setGoalClose();
    } else if (_pResult_VS_2Handle) {
        _pResult_VS_2Handle->setGoalClose();
    }
}

// False when no single or versus result screen exists.
bool clRaceConsole::getCloseFlg() const
{
    if (_pResult_Single) return _pResult_Single->getCloseFlg();
    if (_pResult_VS) return _pResult_VS->getCloseFlg();
    if (_pResult_Single_2Handle) return _pResult_Single_2Handle->getCloseFlg();
    if (_pResult_VS_2Handle) return _pResult_VS_2Handle->getCloseFlg();
    return false;
}

// Passes the rank to GoalRankDraw of the first existing screen, in the same order as setGoalData.
void clRaceConsole::setGoalRankDate(int rank)
{
    if (_pResult_Single) {
        _pResult_Single->GoalRankDraw(rank);
    } else if (_pResult_VS) {
        _pResult_VS->GoalRankDraw(rank);
    } else if (_pResult_Single_2Handle) {
        _pResult_Single_2Handle->GoalRankDraw(rank);
    } else if (_pResult_VS_2Handle) {
        _pResult_VS_2Handle->GoalRankDraw(rank);
    }
}

// Only the versus screens take the sync flag, the plain one before the two-handle one.
void clRaceConsole::setVSResultSyncFlag()
{
    if (_pResult_VS) {
        _pResult_VS->setSyncFlag();
    } else if (_pResult_VS_2Handle) {
        _pResult_VS_2Handle->setSyncFlag();
    }
}

// False without a versus result screen.
bool clRaceConsole::isVSResultWaitSync() const
{
    if (_pResult_VS) return _pResult_VS->isWaitSync();
    if (_pResult_VS_2Handle) return _pResult_VS_2Handle->isWaitSync();
    return false;
}

// Dropped when createResult has not made the time-attack screen.
void clRaceConsole::setTAGoalDate(emStageId stage, int lap_num, int lap_max, int rank, float total_time,
                                  const float* lap_times, int total_rank, int dayry_rank, int point,
                                  const void* land_data)
{
    if (m_time_attack_result) {
        m_time_attack_result->SetTAGoalData(stage, lap_num, lap_max, rank, total_time, lap_times, total_rank,
                                            dayry_rank, point, land_data);
    }
}

void clRaceConsole::setTAGoalClose()
{
    if (m_time_attack_result) m_time_attack_result->SetCloseTAGoal();
}

// 0 without a time-attack screen.
int clRaceConsole::getTARaceStatus() const
{
    return m_time_attack_result ? m_time_attack_result->GetRaceStatus() : 0;
}
