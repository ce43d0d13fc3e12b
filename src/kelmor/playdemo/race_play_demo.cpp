// The replay behind the ending: set-up, the fiber's replay loop and one
// replay frame. Its drawing is in race_play_demo_draw.cpp.
#include "kelmor/playdemo/race_play_demo.h"

#include <algorithm>
#include <cstdio>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "kelmor/car/GroundBumpGenerator.h"
#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/car/car_collision.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/device/device.h"
#include "kelmor/fragile/fragile_object.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/point_camera.h"
#include "kelmor/console/race_console.h"
#include "kelmor/race/race_effect_decl.h"
#include "kelmor/race/race_light.h"
#include "kelmor/race/race_rule.h"
#include "kelmor/race/race_scene.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/stage.h"
#include "kelmor/race/start_befor_camera.h"
#include "kelmor/race/start_camera.h"
#include "kernel/draw_object.h"
#include "kernel/input_device.h"
#include "kernel/sq_app_conf.h"
#include "netbox/network.h"
#include "service/application.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_manager.h"

#include <GL/gl.h>

using namespace nsKelmorGameDef;

namespace {

// The eye of the after-goal point cameras before their first stretch.
const clVector3 kPointCameraEye(-1546.1f, 93.4f, -3834.8f);

// The point camera of this file, alive for the whole run.
clPointCamera point_camera;

// Gives the game rule only when the race service is live and holds one, otherwise null. Every
// caller here checks for null, so the replay keeps running without rule updates when SetReplayDemo
// could not create the service.
clGameRule* rule()
{
    return clRaceService::isLive() && clRaceService::getInstance().m_game_rule != nullptr
               ? &clRaceService::getInstance().getGameRule()
               : nullptr;
}

// Falls back to 60 when the application configuration is not live.
int frameCount()
{
    return clSqAppConf::isLive() ? clSqAppConf::getInstance().m_frame_count : 60;
}

// Nothing happens when the application is not live.
void setSeq(emSeqId hid)
{
    if (clApplication::isLive()) {
        clApplication::getInstance().getSequencer()->setSeqId(hid, false);
    }
}

}  // namespace

namespace nsGameReplay {

// Set only by SetReplayDemo. While it is false, run() returns at once, draw() sets up no point or
// start camera, and the loop ignores the replay's end.
bool l_end = false;

// With false, it tears the replay world down: the race service, then the ground bumps, then the
// replay itself. With true, it loads the replay first and only then checks the stage.
void SetReplayDemo(bool hon)
{
    l_end = hon;
    if (!hon) {
        clRaceService::destroy();
        nsGameRace::GroundBumpFinalize();
        GameReplayFinal();
        return;
    }
    clGameIo& io = clGameIo::getInstance();
    // The recorded run, or the stage's demo after a unison race; a failed
    // load leaves no log, and the replay ends at its first frame.
    GameReplayInit(enGAME_REPLAY_MODE_PLAY, REPLAY_ENDING_FRAME_MAX, io.getStageId());
    // A stage outside STAGE_ID_TOP..STAGE_ID_END keeps its loaded replay but gets no ground bumps
    // and no race service, so rule() returns null later unless a service was already live.
    const emStageId stage = io.getStageId();
    if (stage < STAGE_ID_TOP || stage > STAGE_ID_END) {
        return;
    }
    nsGameRace::GroundBumpInitialize(static_cast<nsGameRace::EnGROUND_ATTRIBUTE_STAGE_ID>(stage));
    // A race service that is already live is kept as it is. A failed create is only logged.
    if (!clRaceService::isLive()) {
        // The referee finds its gate heights on the stage's ground.
        clGroundColl::setGround(clGameIo::getStageParam(stage)->m_grd_header, nullptr);
        if (!clRaceService::create(false)) {
            std::fprintf(stderr, "ending replay: the race service refused stage %d\n", static_cast<int>(stage));
        }
    }
}

// Takes a free fiber slot and builds the replay object in it, so all loading happens in the
// constructor before run(). Without a slot the ending simply has no replay.
void SeqReplayDemoEnding()
{
    clFiberControl* slot = clApplication::getInstance().getFiberManager()->searchFiberControlPtr();
    if (slot == nullptr) {
        std::fprintf(stderr, "ending replay: no free fiber slot; the ending runs without its replay\n");
        return;
    }
    slot->place<clRacePlayDemo>();
    slot->start<clRacePlayDemo>(nullptr);
}

}  // namespace nsGameReplay

// The car list holds PLAYER_ID_TERMINAL null slots, and only the active machine's slot is filled,
// so every loop over it skips nulls. initRace must come before initSingleRace, which uses the
// start cameras initRace creates.
clRacePlayDemo::clRacePlayDemo() : m_car_object_list(PLAYER_ID_TERMINAL, nullptr)
{
    // initSingleRace adds at most OTHER_CAR_MAX computer cars, because it clamps its count.
    m_car_enemy_object_list.reserve(OTHER_CAR_MAX);
    initRace();
    // The breakable objects of the race that earned the ending come back;
    // without that race's manager one is made for the replay, once the
    // stage's ground and the model cache exist.
    const clGameIo& io = clGameIo::getInstance();
    // getInstance below needs a live manager, so one is created here when none survives from the
    // race.
    if (!clFragileManager::isLive()) {
        clFragileManager::create(io.getGameMode(), io.getStageId(), io.getActiveMachineId(), false);
    }
    clFragileManager::getInstance().camebackIdleFragile();
    initSingleRace();
    initConsole_();

    // Set by initSingleRace just above, so it is not null.
    clCarObject* own = m_car_object_list[m_active_machine_id];
    // The camera is initialised between a push and a pop of the view, and the view is set up again
    // afterwards.
    if (clGraphics::isLive()) {
        clGraphics::getInstance().pushView(true);
    }
    m_camera->setCarObject(own);
    own->getCamera_(m_camera.get());
    m_camera->init();
    if (clGraphics::isLive()) {
        clGraphics::getInstance().popView();
        clGraphics::getInstance().getView().setup();
    }

    // No force feedback and no seat motion: the wheel is the inert one.
    m_device = std::make_unique<clDevice>(nullptr, 0, false);
    // Blocks until every GL command issued during loading has finished, before the fiber is
    // started.
    if (clGraphics::isLive()) {
        glFinish();
    }
}

// The graphics callback is cleared only while it is still this object, so a callback installed by
// someone else stays in place.
clRacePlayDemo::~clRacePlayDemo()
{
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
    // The collision registry holds raw pointers to these cars, so it is emptied before the cars
    // are deleted.
    clCarCollision::clear();
    clFragileManager::destroy();
    for (clCarObject*& car : m_car_object_list) {
        delete car;
        car = nullptr;
    }
    for (clCarEnemyObject*& car : m_car_enemy_object_list) {
        delete car;
    }
    m_car_enemy_object_list.clear();
    clEffectManager::destroy();
    clPlaneHitLayerManager::destroy();
    // Restores the clip flags and buffer clearing that draw() switches frame by frame.
    DrawObjectClipFlagSet(true);
    fragile_clip_flag = true;
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setClearBufferFlag(true);
    }
    // Puts back the cabinet's configured machine id as the active one.
    if (clSqAppConf::isLive() && clGameIo::isLive()) {
        clGameIo::getInstance().setActiveMachineId(clSqAppConf::getInstance().m_machine_id);
    }
    clHeadLed::init(LED_LOGO, 0);

    // The three sprite animations were built with m_cSpriteMgr.get(), so they are released before
    // their manager.
    m_cSprite2D_bg.reset();
    m_cSprite2D_arrow.reset();
    m_cSprite2D_shere.reset();
    m_cSpriteMgr.reset();
    m_race_point_camera.reset();
    m_start_befor_camera.reset();
    m_start_camera.reset();
    m_camera.reset();
    m_stage.reset();
    nsRaceScene::endCarModels();
    m_blur.reset();
    m_hdr.reset();
    m_race_light.reset();
    m_race_console.reset();
    m_device.reset();
}

// Makes this object the graphics callback and builds everything the replay draws. The ghost id is
// the next player slot and wraps, so the last slot maps to slot 0.
void clRacePlayDemo::initRace()
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
        clGraphics::getInstance().setClearBufferFlag(true);
    }
    const clGameIo& io = clGameIo::getInstance();
    m_active_machine_id = io.getActiveMachineId();
    m_ghost_id = static_cast<emPlayerId>((m_active_machine_id + 1) % PLAYER_ID_TERMINAL);
    clEffectManager::create(false);
    clFglEffModelList::create();

    const emStageId stage = io.getStageId();
    nsRaceScene::setupStageCollision(stage);

    m_race_console = std::make_unique<clRaceConsole>(io.getGameMode(), m_active_machine_id, stage,
                                                     io.getOtherCarMember(), true);
    m_race_light = std::make_unique<clRaceLight>(stage);
    // The class-wide HDR set-up runs before its first instance is made.
    clHDR::initClass();
    m_hdr = std::make_unique<clHDR>();
    m_blur = std::make_unique<clBlur>();
    // Car models start here, before initSingleRace creates cars. The destructor ends them after
    // the stage is released.
    nsRaceScene::startUpCarModels();
    // The stage's models stay in the cache from the tips screen before the
    // race; only after a race started without it do they load here.
    StageLoadModels(stage);
    m_stage = std::make_unique<clStage>(stage, true);
    m_camera = nsRaceScene::makeCamera(io.getCarId(m_active_machine_id));

    m_start_camera = std::make_unique<clStartCamera>();
    m_start_befor_camera = std::make_unique<clStartBeforCamera>();
    m_race_point_camera = std::make_unique<clPointCameraManage>();
    m_cSpriteMgr = std::make_unique<clSpriteManager>(1);
    m_cSprite2D_shere = std::make_unique<clSpriteAnime>(m_cSpriteMgr.get());
    m_cSprite2D_arrow = std::make_unique<clSpriteAnime>(m_cSpriteMgr.get());
    m_cSprite2D_bg = std::make_unique<clSpriteAnime>(m_cSpriteMgr.get());
    // Hands the rule the starting countdown, START_WAIT (390).
    if (clGameRule* r = rule()) {
        r->setRaceStartCount(m_start_wait);
    }
}

// Builds only the own car in the player list; every other player slot stays null. Computer cars
// get ids upward from PLAYER_COM_TOP: i = 0 gives PLAYER_COM_TOP, i = 1 gives PLAYER_COM_TOP + 1.
void clRacePlayDemo::initSingleRace()
{
    const clGameIo& io = clGameIo::getInstance();
    clCarCollision::clear();
    clCarObject* own = new clCarObject(
        m_active_machine_id,
        nsRaceScene::gridCarParam(m_active_machine_id, PLAYER_ID_1, io.getCarId(m_active_machine_id), CABINET_COLOR_TERMINAL), true);
    m_car_object_list[m_active_machine_id] = own;
    own->setFocusFlag_(true);
    clCarCollision::addRegistCar(own);

    const clMatrix posture = own->getPostureMatrix_();
    m_start_camera->init(io.getGameMode(), &posture, io.getStageId(),
                         io.isMirrorMode() ? int(io.m_mirror_mode_start_flip) : 0, false);
    const clVector3 pos = own->getPosition_();
    m_start_befor_camera->init(io.getStageId(), io.getGameMode(), &pos);

    // The log's own count, already held to 0..20 when it was read.
    const int n = std::clamp(io.getOtherCarMember(), 0, OTHER_CAR_MAX);
    for (int i = 0; i < n; ++i) {
        const emPlayerId id = static_cast<emPlayerId>(i + PLAYER_COM_TOP);
        clCarEnemyObject* car =
            new clCarEnemyObject(id, nsRaceScene::gridCarParam(id, id, nsRaceRule::computerCarId(i), CABINET_COLOR_TERMINAL), true);
        // Computer cars start idle, and inputEnemyCar gives them zero input every frame.
        car->setIdleFlag(true);
        m_car_enemy_object_list.push_back(car);
        clCarCollision::addRegistCar(car);
    }
}

// Computes 60 divided by the frame count, never less than 1. At 30 the countdown falls by 2 per
// loop, so 390 reaches 0 after 195 loops. At 60 it falls by 1, and at 120 the division gives 0,
// which is raised to 1.
int clRacePlayDemo::countStep_() const
{
    // Whatever the configured frame count, the countdown moves.
    return std::max(1, 60 / std::max(1, frameCount()));
}

// Reads only the first input device. When that device is missing, it warns once for this replay
// object and reports "not pressed".
bool clRacePlayDemo::startPressed_()
{
    clInputInterface* d = nullptr;
    if (clInputDevice::isLive() && clInputDevice::getInstance().m_numMaxDevices > 0) {
        d = clInputDevice::getInstance().m_device_list[0];
    }
    if (d == nullptr) {
        if (!m_missing_device_told) {
            std::fprintf(stderr, "ending replay: no input device; the start button is not read\n");
            m_missing_device_told = true;
        }
        return false;
    }
    return d->chkSW(SW_START);
}

// Applies only in versus mode with a live network. The partner of id 0 is 1 and of id 1 is 0, and
// either side reaching GNF_RACE_END ends the replay.
bool clRacePlayDemo::versusRaceEnd_() const
{
    if (clGameIo::getInstance().getGameMode() != GAME_MODE_VERSUS || !clNetwork::isLive()) {
        return false;
    }
    clNetwork& net = clNetwork::getInstance();
    const int partner = (m_active_machine_id + 1) & 1;
    return net.getFlow(m_active_machine_id) == GNF_RACE_END || net.getFlow(partner) == GNF_RACE_END;
}

// Clearing m_clear stops the glClear at the end of draw() from this point on. One non-idle car
// update and the rule's first update run before the loop starts.
void* clRacePlayDemo::run(void*)
{
    if (!nsGameReplay::l_end) {
        return nullptr;
    }
    m_clear = false;
    point_camera.m_CameraPos = kPointCameraEye;
    // A copy of the eye is passed, because init takes a non-const pointer.
    clVector3 eye = kPointCameraEye;
    m_race_point_camera->init(clGameIo::getInstance().getStageId(), &eye);

    updateCarEnding(false);
    if (clGameRule* r = rule()) {
        r->updateFirst();
    }
    inRaceEnding();
    return nullptr;
}

// Once set, end stays true. The frame is still updated and yielded, and the fiber stops only when
// the device reports its status; then the device is stopped and the sequence moves to exit. The
// loop has no break, so kill() is its only way out.
void clRacePlayDemo::inRaceEnding()
{
    bool end = false;
    for (;;) {
        if (nsGameReplay::l_end && nsGameReplay::IsGameReplay() && nsGameReplay::IsGameReplayEnd()) {
            end = true;
        }
        ++m_loop_frame;
        // Because of the short-circuit, the start button is not even polled during the first 60
        // loops, so no "missing device" warning can appear then.
        if (m_loop_frame > 60 && startPressed_()) {
            end = true;
        }
        if (versusRaceEnd_()) {
            end = true;
        }
        updateOwnCarVisibility_();
        endingUpdate();
        if (clGameRule* r = rule()) {
            r->updateSpeed(clGameIo::getInstance().getStageId(), r->getLapNum(m_active_machine_id, true));
        }
        effectCamera();
        yield();
        if (end && m_device->checkStatus()) {
            m_device->stop();
            setSeq(SEQ_ID_EXIT);
            kill();
        }
    }
}

// Under point camera kind 2 the own car is drawn fully transparent; otherwise it keeps its own
// alpha.
void clRacePlayDemo::updateOwnCarVisibility_()
{
    clCarObject* own = m_car_object_list[m_active_machine_id];
    const float a = m_race_point_camera->get_now_camera_kind() == 2 ? 0.0f : own->getObjectAlphaColor_();
    own->setLightColor_(1.0f, 1.0f, 1.0f, a);
    own->getCarDispPtr()->setColor_(1.0f, 1.0f, 1.0f, a);
}

// Above 180 the fly-in camera gets the countdown minus 180 (390 gives 210, 181 gives 1). From 180
// down to 1 the start camera runs, and at 0 neither does. draw() picks the same camera from
// m_start_wait_2.
void clRacePlayDemo::effectCamera()
{
    if (m_start_wait > 180) {
        m_start_befor_camera->update(m_start_wait - 180);
    } else if (m_start_wait >= 1) {
        m_start_camera->up_date(m_start_wait);
    }
}

// Inputs are applied before the cars update. The point camera follows the own car's posture as it
// was before this frame's update. Cars stay idle while the countdown is at 1 or more.
void clRacePlayDemo::endingUpdate()
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setSyncTime(static_cast<float>(frameCount()));
    }
    inputPlayerEnding();
    inputEnemyCar();
    clCarObject* own = m_car_object_list[m_active_machine_id];
    clMatrix posture = own->getPostureMatrix_();
    m_race_point_camera->update(&posture);
    if (clRaceService::isLive()) {
        clRaceService::getInstance().getRaceCarBattleManager().update();
    }
    updateCarEnding(m_start_wait >= 1);
    updateCamera();
    m_race_light->update();
    updateStage();
    if (clGameRule* r = rule()) {
        r->update(true);
    }
    updateConsole();

    // Keeps the value from before the decrement, so draw() uses the countdown this update ran
    // with.
    m_start_wait_2 = m_start_wait;
    if (m_start_wait > 0) {
        // With a step of 1, 390 becomes 389. The value never drops below 0, and the rule only
        // hears of it while it was still running.
        m_start_wait = std::max(0, m_start_wait - countStep_());
        if (clGameRule* r = rule()) {
            r->setRaceStartCount(m_start_wait);
        }
    }
    if (clRaceService::isLive() && clRaceService::getInstance().m_race_event != nullptr) {
        const clVector3& p = own->getPosition_();
        clRaceEvent& ev = clRaceService::getInstance().getRaceEvent();
        ev.setCarPosition(m_active_machine_id, p.x, p.y, p.z);
        ev.update_();
    }
}

// Each call advances the replay by one frame. It succeeds only when a replay is active, a frame
// was read and clampLogFrame accepts it.
bool clRacePlayDemo::replayPlayJobEnding(stDriveLogFrameData_* hrecord)
{
    return nsGameReplay::IsGameReplay() && nsGameReplay::GameReplayReadFrame(*hrecord, true) &&
           nsRaceRule::clampLogFrame(hrecord);
}

// Reads one replay frame for each non-null player slot; only the own slot is filled. Without a
// frame every input is zero. Boost comes from bit 0 of iBoost.
void clRacePlayDemo::inputPlayerEnding()
{
    clGameRule* r = rule();
    for (int i = 0; i < PLAYER_ID_TERMINAL; ++i) {
        clCarObject* car = m_car_object_list[i];
        if (car == nullptr) {
            continue;
        }
        const emPlayerId id = static_cast<emPlayerId>(i);
        stDriveLogFrameData_ record{};
        float s = 0.0f, a = 0.0f, b = 0.0f;
        bool k = false;
        float power = 0.0f;
        if (replayPlayJobEnding(&record)) {
            s = record.fSteer;
            a = record.fAccel;
            b = record.fBrake;
            k = (record.iBoost & 1) != 0;
            power = record.fBoostPower;
        }
        if (r != nullptr) {
            // The boost power is set even when the inputs are zeroed just below.
            r->setBoostPower(id, power);
            const emRaceStatus own = r->getRaceStatus(id);
            // Inputs are cut when the car is neither running nor in loss time, or when it is
            // running but the race as a whole has timed out.
            if ((own != RACE_STATUS_RUNNING && own != RACE_STATUS_LOSS_TIME) ||
                (own == RACE_STATUS_RUNNING && r->getRaceStatus() == RACE_STATUS_TIME_OUT)) {
                s = a = b = 0.0f;
                k = false;
            }
        }
        car->input_(s, a, b, k);
    }
}

void clRacePlayDemo::inputEnemyCar()
{
    for (clCarEnemyObject* car : m_car_enemy_object_list) {
        car->input_(0.0f, 0.0f, 0.0f, false);
    }
}

// Computer cars update only while the rule counts them alive, or when there is no rule. Hits are
// resolved after every car has moved.
void clRacePlayDemo::updateCarEnding(bool hidle)
{
    const clGameRule* r = rule();
    for (clCarObject* car : m_car_object_list) {
        if (car != nullptr) {
            car->setIdleFlag_(hidle);
            car->update_();
        }
    }
    for (clCarEnemyObject* car : m_car_enemy_object_list) {
        car->setIdleFlag_(hidle);
        if (r == nullptr || r->isCarLive(car->getPlayerId_())) {
            car->update_();
        }
    }
    nsRaceScene::updateHits(m_car_object_list, m_car_enemy_object_list);
}

// During the countdown the start cameras in effectCamera take over, so the race camera is left
// alone.
void clRacePlayDemo::updateCamera()
{
    if (m_start_wait >= 1) {
        return;
    }
    m_car_object_list[m_active_machine_id]->getCamera_(m_camera.get());
    if (const clGameRule* r = rule()) {
        m_camera->setCurrentPlayer(r->getCurrentPlayer());
    }
    m_camera->update(false, false);
}

void clRacePlayDemo::updateStage()
{
    // The stage is positioned from the own car's x and z only.
    const clVector3& p = m_car_object_list[m_active_machine_id]->getPosition_();
    m_stage->setPosition(p.x, p.z);
    m_stage->update();
    // The constructor guarantees that the manager is live.
    clFragileManager::getInstance().update(m_camera->getDispMode());
    if (clCarBrokenPieceManager::isLive()) {
        clCarBrokenPieceManager::getInstance().update();
    }
    if (clCarSmokeManager::isLive()) {
        clCarSmokeManager::getInstance().update();
    }
}
