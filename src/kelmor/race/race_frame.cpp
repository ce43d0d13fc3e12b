// The race on its fiber: the countdown, the race loop and one race frame.
#include <algorithm>

#include "kelmor/car/GroundBumpGenerator.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/console/race_console.h"
#include "kelmor/device/device.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_after_decl.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/point_camera.h"
#include "kelmor/race/race_light.h"
#include "kelmor/race/start_befor_camera.h"
#include "kelmor/race/start_camera.h"
#include "kelmor/race/race_scene.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/stage.h"
#include "kernel/fader.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "kernel/stream_manager.h"
#include "kernel/tallowmir/smputil.h"
#include "kernel/sound_manager.h"
#include "netbox/network.h"
#include "service/application.h"

using namespace nsKelmorGameDef;

namespace {

// Limit argument for each syncRace call; the race-end loop keeps retrying until a call returns
// true.
const int SYNC_LIMIT = 300;

clGameRule* rule()
{
    return clRaceService::isLive() ? &clRaceService::getInstance().getGameRule() : nullptr;
}

clRaceSound* sound()
{
    return clRaceService::isLive() ? &clRaceService::getInstance().getRaceSound() : nullptr;
}

bool isVersus() { return clGameIo::getInstance().getGameMode() == GAME_MODE_VERSUS; }
bool isTimeAttack() { return clGameIo::getInstance().getGameMode() == GAME_MODE_TIMEATTACK; }

// Sets or clears output bit 0x80 through the JVS layer, and does nothing when that layer is not
// live.
void startLamp(bool hon)
{
    if (!clJVS::isLive()) {
        return;
    }
    if (hon) {
        clJVS::setGOut(0x80);
    } else {
        clJVS::clearGOut(0x80);
    }
}

// False when the input system is not live or device 0 is absent, so a missing pad reads as an
// unpressed switch.
bool deviceSwitch(tdSwitch hmask)
{
    clInputInterface* d = clInputDevice::isLive() ? clInputDevice::get(0) : nullptr;
    return d != nullptr && d->chkSW(hmask);
}

}  // namespace

// Without a rule this reports a running race, so no status check here sees a finish.
emRaceStatus clRace::carStatus_(int hslot) const
{
    const clGameRule* r = rule();
    return r != nullptr ? r->getRaceStatus(static_cast<emPlayerId>(hslot)) : RACE_STATUS_RUNNING;
}

// Versus uses the own car's status, but a car still running after the overall race timed out is
// reported as timed out; other modes use the overall status.
emRaceStatus clRace::ownStatus_() const
{
    const clGameRule* r = rule();
    if (r == nullptr) {
        return RACE_STATUS_RUNNING;
    }
    if (isVersus()) {
        const emRaceStatus own = r->getRaceStatus(m_active_machine_id);
        if (own == RACE_STATUS_RUNNING && r->getRaceStatus() == RACE_STATUS_TIME_OUT) {
            return RACE_STATUS_TIME_OUT;
        }
        return own;
    }
    return r->getRaceStatus();
}

void clRace::setSeq_(int hid)
{
    if (clApplication::isLive()) {
        clApplication::getInstance().getSequencer()->setSeqId(static_cast<emSeqId>(hid), false);
    }
}

// Blocks the race fiber until the fade ends, running updateAll and yielding each frame, so the
// race, counters and network keep moving during the fade. Without graphics it returns at once.
void clRace::waitFade_(float hfrom, float hto, float hseconds)
{
    if (!clGraphics::isLive()) {
        return;
    }
    clFader& fader = clGraphics::getInstance().getFader();
    fader.setFade(hfrom, hto, hseconds, true);
    while (fader.isAction()) {
        updateAll();
        yield();
    }
}

// Race fiber body, in order: the race loop, result-sound reset, versus post-goal and post-result
// syncs, the after-race phase, a versus race-end sync, name entry and ranking where the mode has
// one, a fade out, the ending flag, then the race-after sequence.
void* clRace::run(void*)
{
    const emGameMode mode = clGameIo::getInstance().getGameMode();
    if (mode == GAME_MODE_TIMEATTACK) {
        startLamp(true);
    }
    inRace();
    if (clRaceSound* s = sound()) {
        s->resetResultSE();
    }
    if (mode == GAME_MODE_TIMEATTACK) {
        startLamp(false);
    } else if (mode == GAME_MODE_VERSUS) {
        syncRaceAfterGoal();
        syncRaceAfterResult();
    }
    if (mode == GAME_MODE_SINGLE || mode == GAME_MODE_TIMEATTACK) {
        startLamp(true);
    }
    afterRace();
    if (mode == GAME_MODE_VERSUS) {
        // Retries until the linked cabinets agree on the race end; it also stops if the network
        // goes away.
        while (clNetwork::isLive() && !clNetwork::getInstance().syncRace(GNF_RACE_END, SYNC_LIMIT)) {
            updateAll();
            yield();
        }
        yield();
    } else {
        startLamp(false);
    }

    const clGameIo& io = clGameIo::getInstance();
    // Name entry and ranking only for time attack, or for single mode in the unison two-player
    // submode.
    if (mode == GAME_MODE_TIMEATTACK ||
        (mode == GAME_MODE_SINGLE && io.getTwoPlayerSubMode() == SUBMODE_2P_UNISON_MODE)) {
        entryName();
        // The flag asks for the ranking manager to be built; the loop then yields until
        // m_rank_manager is set.
        m_rank_manager_create = true;
        while (m_rank_manager == nullptr) {
            if (!clGraphics::isLive()) {
                // No draw builds it without a picture.
                m_rank_manager = std::make_unique<clRankManager>(io.getStageId(), true);
                break;
            }
            yield();
        }
        // Ranks 1 to 20 map to entry slots 0 to 19 (rank 3 gives slot 2); any other value skips
        // the ranking display.
        if (m_go_rank && m_total_rank_in >= 1 && m_total_rank_in <= 20) {
            m_rank_draw = true;
            m_rank_manager->setStageId(io.getStageId());
            m_rank_manager->setGameMode(mode);
            m_rank_manager->setRankType(true);
            m_rank_manager->setRankEntry(m_total_rank_in - 1, mode != GAME_MODE_TIMEATTACK, true);
            m_console_mode = 2;
            while (!m_rank_manager->run()) {
                updateAll();
                yield();
            }
            m_rank_draw = false;
            m_rank_manager->setRankType(false);
        }
    }

    m_console_mode = 2;
    waitFade_(1.0f, 0.0f, 0.05f);

    // The ending is flagged only after a non-versus goal: first place (rank 0) in single mode, or
    // a ranking place of 3 or better in time attack.
    if (mode != GAME_MODE_VERSUS && carStatus_(m_active_machine_id) == RACE_STATUS_GOAL) {
        const clGameRule* r = rule();
        if ((mode == GAME_MODE_SINGLE && r != nullptr && r->getRank(m_active_machine_id) == 0) ||
            (mode == GAME_MODE_TIMEATTACK && m_go_rank && m_total_rank_in <= 3)) {
            clGameIo::getInstance().setEnding(true);
        }
    }
    setSeq_(SEQ_ID_RACE_AFTER);
    return nullptr;
}

// Resets the fade, syncs linked cabinets and primes car and rule state, then runs one frame per
// resume until the own car finishes or the fiber is killed; afterwards it stops motion, records
// finish data and locks the view.
void clRace::inRace()
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getFader().setFade(0.0f, 0.0f, 0.0f, true);
    }
    m_race_console->setCountDownConsoleDisp(false);

    // Linked versus keeps driver input off until the play-race sync below; every other case
    // enables it at once.
    if (isVersus() && clNetwork::isLive()) {
        clNetwork::getInstance().initPlayInfo();
        syncFlow_(GNF_BEFORE_RACE);
    } else {
        m_input_data_use = true;
    }
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getFader().setFade(-0.09f, 1.0f, 1.0f, true);
    }

    // One non-idle car update before mileage and rank, so the rule has positions before the first
    // loop frame.
    updateCar(false);
    if (clGameRule* r = rule()) {
        r->updateMileage();
        r->updatePlayerMileage();
        r->updateRank(false);
    }

    // A demo replay that is not an initialize-race run; only this case gets the closing fade.
    const bool replay_demo = l_demo && !l_initialize_race;
    for (;;) {
        // A scripted run reaches the goal without a driver (the P key of
        // development runs and of the test build).
        if (smpPadTakeAutoDriveRequest()) {
            setTestAutoDrive();
        }
        // m_cnt counts down to 0. The start sign shows once m_cnt is 180 or less; the countdown
        // display follows once the start object has run more than 180 of its frames. Each happens
        // once.
        if (m_cnt <= 180 && !m_start_sign_done) {
            m_race_console->setStart();
            m_start_sign_done = true;
        } else if (m_start_sign_done && !m_countdown_shown && m_race_console->getNowFrame_StartObj() > 180) {
            m_race_console->setCountDownConsoleDisp(true);
            m_countdown_shown = true;
        }
        // Fades out once, when 16 or fewer replay frames remain, over a third of a second.
        if (replay_demo && !m_replay_fade_done && nsGameReplay::getReplayRestFrame() <= 16) {
            m_replay_fade_done = true;
            _bAdvRaceFadeStart = true;
            if (clGraphics::isLive()) {
                clGraphics::getInstance().getFader().setFade(1.0f, 0.0f, 1.0f / 3.0f, true);
            }
        }
        if (l_demo && !isVersus() && nsGameReplay::IsGameReplayEnd()) {
            m_replay_end = true;
        }
        // Both fades block inside waitFade_, which keeps calling updateAll, so m_cnt keeps
        // dropping; the second fade may already qualify right after the first.
        if (m_cnt < 188 && !m_fade_set) {
            m_fade_set = true;
            waitFade_(1.0f, 0.0f, 0.05f);
        }
        if (m_cnt <= 179 && !m_fade_end) {
            m_fade_end = true;
            if (!l_demo) {
                m_view_change_enable = true;
            }
            waitFade_(0.0f, 1.0f, 0.1f);
        }

        updateAll();
        if (clGameRule* r = rule()) {
            r->updateSpeed(clGameIo::getInstance().getStageId(), r->getLapNum(m_active_machine_id, true));
        }

        // Finishing is only checked once m_gr_sync is set; without a race service ownStatus_ stays
        // running and this never breaks.
        if (m_gr_sync) {
            const emRaceStatus own = ownStatus_();
            if (own == RACE_STATUS_TIME_OUT || own == RACE_STATUS_GOAL) {
                break;
            }
        }
        // Above 180 the pre-start camera gets m_cnt - 180 (240 gives 60); from 180 down to 1 the
        // start camera gets m_cnt; at 0 neither runs.
        if (m_cnt > 180) {
            m_start_befor_camera->update(m_cnt - 180);
        } else if (m_cnt > 0) {
            m_start_camera->up_date(m_cnt);
        }
        yield();

        // Exit checks run after the yield. A finished replay exits once checkStatus returns true,
        // or at once when there is no device.
        if (m_replay_end && (m_device == nullptr || m_device->checkStatus())) {
            if (m_device != nullptr) {
                m_device->stop();
            }
            setSeq_(SEQ_ID_EXIT);
            kill();
        }
        if (l_initialize_race && rule() != nullptr && rule()->getLap(m_active_machine_id, false) > 0) {
            setSeq_(SEQ_ID_EXIT);
            kill();
        }
        // The versus play-race sync happens once, in a pass where m_cnt is exactly 180 or 240; the
        // first time it also starts the real-time clock, zeroes the send times and enables driver
        // input.
        if (isVersus() && !m_play_race_synced && m_cnt % 60 == 0 && m_cnt > 120 && m_cnt <= 240) {
            m_play_race_synced = true;
            syncFlow_(GNF_PLAY_RACE);
            if (m_first_send) {
                m_real_timer.startReal(clGraphics::isLive() ? clGraphics::getInstance().getClock()
                                                            : clClock::system());
                m_send_real_time = m_old_send_real_time = 0.0f;
                m_first_send = false;
                m_input_data_use = true;
            }
        }
    }

    if (m_device != nullptr) {
        m_device->stopTransData();
        m_device->disableMotion();
    }
    if (clRaceSound* s = sound()) {
        s->setVolumeConfig(1, 1, 0, 0, 0, 0, -1, 0.5f, -1);
    }
    if (clGameRule* r = rule()) {
        const clCarObject* own = m_car_object_list[m_active_machine_id];
        const float kmh = own != nullptr ? own->getSpeedKM_() : 0.0f;
        // Finish speed from the own car's km/h (0 when it is missing) and whether it reached the
        // goal; versus then locks the own car's status.
        r->setFinishSpeed(nsRaceRule::finishSpeed(kmh, ownStatus_() == RACE_STATUS_GOAL));
        if (isVersus()) {
            r->lockRaceStatus(m_active_machine_id);
        }
    }
    // After the finish the chase view, and the view button no longer works.
    if (m_camera != nullptr) {
        m_camera->setMode(0);
    }
    m_view_change_enable = false;
    m_input_data_use = false;
}

// Cues keyed to exact m_cnt values, only while the own car is running or in loss time. updateAll
// calls this before updateCountDown_, so it sees the previous frame's count.
void clRace::updateCountDownSound_()
{
    clRaceSound* s = sound();
    if (s == nullptr) {
        return;
    }
    const emRaceStatus own = ownStatus_();
    if (own != RACE_STATUS_RUNNING && own != RACE_STATUS_LOSS_TIME) {
        return;
    }
    if (m_cnt == 380) {
        s->playOneShot(72, 0);
    }
    if (m_cnt == 180 || m_cnt == 120 || m_cnt == 60) {
        // 180, 120 and 60 divided by 60 give 3, 2 and 1.
        s->playCount321(m_cnt / 60);
    }
    if (m_cnt == 0) {
        s->playCountGo();
    }
    if (!isTimeAttack()) {
        if (m_cnt == 270) {
            s->playOneShot(56, 0);
        }
        if (m_cnt == 2) {
            s->playOneShot(55, 0);
        }
    }
    if (m_cnt == 330) {
        s->playStartCall();
    }
    s->playCheckPoint();
    // m_bgm_wait is set to 45 when the countdown ends; BGM starts on the frame it reaches 0, if
    // getBgmStream is 0 or more.
    if (m_bgm_wait > 0 && --m_bgm_wait == 0 && s->getBgmStream() >= 0) {
        s->playBGM();
    }
    // A negative wait is off; from 0 it drops to -1 without playing, so the voice plays only on
    // the step from 1 to 0.
    if (m_accel_voice_wait >= 0 && --m_accel_voice_wait == 0) {
        s->playGoGoGo();
    }
}

// m_cnt2 keeps the value before this frame's step. Initialize-race runs step ten times as fast and
// count frames for their automatic view changes.
void clRace::updateCountDown_()
{
    m_cnt2 = m_cnt;
    if (l_initialize_race) {
        ++l_initialize_count;
    }
    if (_bAdvUsePointCamera) {
        _bPointCameraFlag = true;
    }
    // Once the count has ended nothing below runs, so the rule's last start count is the 0 set on
    // the crossing frame.
    if (m_cnt <= 0) {
        return;
    }
    // For example, a step of 2 takes a count of 180 to 0 in 90 frames.
    const int step = nsRaceRule::countStep(frameRate_());
    m_cnt -= l_initialize_race ? step * 10 : step;
    clGameIo& io = clGameIo::getInstance();
    if (_bMirrorModeGame) {
        bool flip = false;
        nsRaceRule::mirrorStart(m_cnt, &_fMirrorStartRate, &flip);
        io.setMirrorModeStartFlip(flip);
    }
    // Runs once, on the frame the count crosses 0: clamps it, sets the final mirror flip, starts
    // bookkeeping and arms the BGM (45 frames) and ghost (60 frames) waits with the ghost at alpha
    // 0.6.
    if (m_cnt <= 0) {
        io.setMirrorModeStartFlip(_bMirrorModeGame);
        m_cnt = 0;
        if (clBookkeeping::isLive()) {
            clBookkeeping::getInstance().startRace(io.getStageId());
        }
        m_bgm_wait = 45;
        m_ghost_wait = 60;
        m_fAlphaColorForGhostCar = 0.6f;
        m_race_console->showRivalNavi(true);
    }
    if (clGameRule* r = rule()) {
        r->setRaceStartCount(m_cnt);
    }
}

// The start switch toggles ghost display; after the 60-frame wait the alpha is stepped each frame,
// and the ghost's shadow is drawn only while alpha is above 0.
void clRace::updateGhostAlpha_()
{
    if (m_ghost_id < 0) {
        return;
    }
    if (m_cnt == 180) {
        m_race_console->setGhostGuide();
    }
    if (deviceSwitch(SW_START)) {
        m_ghost_disp = !m_ghost_disp;
        m_race_console->showRivalNavi(m_ghost_disp);
    }
    if (m_ghost_wait > 0) {
        --m_ghost_wait;
    } else {
        const clCarObject* ghost = m_car_object_list[m_ghost_id];
        const clCarObject* own = m_car_object_list[m_active_machine_id];
        bool rise = false;
        if (m_ghost_disp && ghost != nullptr && own != nullptr && carStatus_(m_active_machine_id) != RACE_STATUS_GOAL) {
            const clVector3& a = ghost->getPosition_();
            const clVector3& b = own->getPosition_();
            const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            // Squared distance, so the threshold is 100 units; rise stays false while display is
            // off, a car is missing or the own car has reached the goal.
            rise = dx * dx + dy * dy + dz * dz >= 10000.0f;
        }
        m_fAlphaColorForGhostCar = nsRaceRule::ghostAlpha(m_fAlphaColorForGhostCar, rise);
    }
    if (clCarObject* ghost = m_car_object_list[m_ghost_id]) {
        ghost->setColor_(1.0f, 1.0f, 1.0f, m_fAlphaColorForGhostCar);
    }
    m_car_draw_shadow_list[m_ghost_id] = m_fAlphaColorForGhostCar > 0.0f;
}

// Fixed order: game and cars, countdown sounds, sound update (held while m_cnt is above 350),
// devices, network, countdown step, ghost alpha, then the environment zones at the own car's new
// position.
void clRace::updateAll()
{
    updateGame();
    updateCountDownSound_();
    if (clRaceSound* s = sound()) {
        s->updateBGM();
        if (m_cnt <= 350) {
            s->update();
        }
    }
    updateDevice();
    updateNet();
    updateCountDown_();
    updateGhostAlpha_();
    if (clRaceService::isLive() && clRaceService::getInstance().m_race_event != nullptr) {
        if (const clCarObject* own = m_car_object_list[m_active_machine_id]) {
            const clVector3& p = own->getPosition_();
            clRaceEvent& ev = clRaceService::getInstance().getRaceEvent();
            ev.setCarPosition(m_active_machine_id, p.x, p.y, p.z);
            ev.update();
        }
    }
}

void clRace::updateGame()
{
    m_client_race_data_player = false;
    if (!m_result_create) {
        inputPlayer();
    }
    // Enemy cars get zero control input; non-owners in versus first take the received state.
    for (clCarEnemyObject* car : m_car_enemy_object_list) {
        if (isVersus() && !m_net_info.m_match_owner) {
            car->updateCommRecv();
        }
        car->input(0.0f, 0.0f, 0.0f, false);
    }
    if (isVersus() && clNetwork::isLive()) {
        takeEnemyPacket();
        setupDisconnectUser();
    }
    clCarObject* own = m_car_object_list[m_active_machine_id];
    if ((_bPointCameraFlag || m_goal_flag) && own != nullptr) {
        clMatrix posture = own->getPostureMatrix_();
        m_race_point_camera->update(&posture);
    }
    // Captures the current glare on the first post-goal frame, then blends linearly to the fixed
    // target over 150 frames (count 75 gives t = 0.5); from 150 on it holds the target.
    if (_bStartAfterRaceHDR) {
        if (_nGoalCount == 0) {
            _HDRParam_start = m_hdr->getParam();
        }
        const float t = std::min(static_cast<float>(_nGoalCount) / 150.0f, 1.0f);
        const clHDR::sHDRParam target{0.3f, 0.4f, 0.0f, 0.2f, 1.0f, 0.0f};
        auto blend = [t](float a, float b) { return a + (b - a) * t; };
        _HDRParam.m_gamma_threshold = blend(_HDRParam_start.m_gamma_threshold, target.m_gamma_threshold);
        _HDRParam.m_luminance_threshold = blend(_HDRParam_start.m_luminance_threshold, target.m_luminance_threshold);
        _HDRParam.m_depth_offset = blend(_HDRParam_start.m_depth_offset, target.m_depth_offset);
        _HDRParam.m_depth_max = blend(_HDRParam_start.m_depth_max, target.m_depth_max);
        _HDRParam.m_depth_scale = blend(_HDRParam_start.m_depth_scale, target.m_depth_scale);
        _HDRParam.m_color_offset = blend(_HDRParam_start.m_color_offset, target.m_color_offset);
        ++_nGoalCount;
    }
    if (clRaceService::isLive()) {
        clRaceService::getInstance().getRaceCarBattleManager().update();
    }
    updateCar(m_cnt > 0);

    if (m_cnt <= 0) {
        // A view change needs the switch, no boost-power cancel and an enabled view;
        // initialize-race runs instead change every 60 counted frames.
        bool change = deviceSwitch(SW_VIEW) && !m_view_change_cancel && m_view_change_enable;
        if (l_initialize_race) {
            change = l_initialize_count % 60 == 0;
        }
        if (own != nullptr) {
            own->getCamera_(m_camera.get());
        }
        if (clGameRule* r = rule()) {
            m_camera->setCurrentPlayer(r->getCurrentPlayer());
        }
        m_camera->update(change, _bPointCameraFlag);
        if (m_view_change_enable && m_race_led != nullptr) {
            m_race_led->run(m_active_machine_id, true);
        }
    }
    m_race_light->update();
    const clVector3 at(m_camera->getPositionX(), m_camera->getPositionY(), m_camera->getPositionZ());
    m_stage->setPosition(at.x, at.z);
    m_stage->update();
    if (clFragileManager::isLive()) {
        clFragileManager::getInstance().update(m_camera->getDispMode());
    }
    if (clCarBrokenPieceManager::isLive()) {
        clCarBrokenPieceManager::getInstance().update();
    }
    if (clCarSmokeManager::isLive()) {
        clCarSmokeManager::getInstance().update();
    }

    const bool linked = isVersus() && clNetwork::isLive();
    // Linked versus retries the start sync until m_gr_sync is set and drives the rule with
    // m_time_subtract; race data is sent every linked frame, countdown included.
    if (m_cnt <= 0) {
        if (linked && !m_gr_sync) {
            syncStartRace();
        }
        if (clGameRule* r = rule()) {
            r->update(m_time_subtract);
        }
        if (linked) {
            updateGameRule();
            updatePowerLevel();
        }
    }
    if (linked) {
        sendRaceData();
    }
    // Console data updates only while the race runs or is in loss time, but the console itself
    // runs every frame.
    if (const clGameRule* r = rule()) {
        if (r->getRaceStatus() == RACE_STATUS_RUNNING || r->getRaceStatus() == RACE_STATUS_LOSS_TIME) {
            updateConsole();
        }
    }
    m_race_console->run(m_console_mode);
}

void clRace::updateCar(bool hidle)
{
    if (m_result_create) {
        nsGameRace::GroundBumpDataScaler(0.2f);
    }
    clGameRule* r = rule();
    // Lock-on is reset on all cars unless the own car is boosting; after results exist the ground
    // bump is scaled by 0.2 above.
    const bool boosting = r != nullptr && r->isBoostNow(m_active_machine_id);
    for (clCarObject* car : m_car_object_list) {
        if (car == nullptr) {
            continue;
        }
        if (!boosting) {
            car->setLockOnState(0);
        }
        car->setIdleFlag_(hidle);
        car->update_();
    }
    for (clCarEnemyObject* car : m_car_enemy_object_list) {
        if (!boosting) {
            car->setLockOnState(0);
        }
        car->setIdleFlag(hidle);
        // Enemy cars update only while the rule says they are live, or always without a rule.
        if (r == nullptr || r->isCarLive(car->getPlayerId_())) {
            car->update();
        }
    }
    // Hits come after all cars moved; the ghost pose is written last, overriding its physics
    // result.
    nsRaceScene::updateHits(m_car_object_list, m_car_enemy_object_list);
    updateGhostCar_();
}

// Nothing happens when the ghost is off or missing, or its frame cannot be read or fails the
// clamp.
void clRace::updateGhostCar_()
{
    if (m_ghost_id < 0 || m_car_object_list[m_ghost_id] == nullptr || !nsGameReplay::GhostCar_IsEffective()) {
        return;
    }
    stDriveLogFrameData_ frame{};
    if (!nsGameReplay::GhostCar_GetReplayFrame(frame, true) || !nsRaceRule::clampLogFrame(&frame)) {
        return;
    }
    clMatrix m = nsRaceRule::postureOf(frame.rotX, frame.rotY, frame.rotZ, frame.vecX, frame.vecY, frame.vecZ);
    m_car_object_list[m_ghost_id]->getCarLogic_()->setPostureWithTranslate(&m);
}
