/*
 * Builds the race scene: graphics state, stage, lights, cameras, console, the cars for the current
 * game mode, the lamps and the seat device. The constructor runs initRace, then the mode's car
 * setup, then the camera, the console result, the device and the lock-on marker, in that order.
 * Shared managers the race finds missing it creates and flags as its own. The destructor frees
 * only those it made, and tears the rest down in a fixed order. The file-level flags l_demo and
 * l_initialize_race steer sound, lamps and seat motion.
 */
#include "kelmor/race/race.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/car/car_collision.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/console/race_console.h"
#include "kelmor/device/device.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/fragile/fragile_object.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_after_decl.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/point_camera.h"
#include "kelmor/race/race_light.h"
#include "kelmor/race/start_befor_camera.h"
#include "kelmor/race/start_camera.h"
#include "kelmor/race/race_scene.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/stage.h"
#include "kelmor/records/race_grade.h"
#include "kelmor/records/game_backup.h"
#include "kernel/draw_object.h"
#include "kernel/fbo.h"
#include "kernel/sq_app_conf.h"
#include "kernel/tallowmir/smptex.h"
#include "kernel/tallowmir/smputil.h"
#include "netbox/network.h"
#include "nn/nntexture.h"

using namespace nsKelmorGameDef;

// l_demo marks an attract run and l_initialize_race a silent set-up run; l_sheet is recomputed by
// every constructor.
bool l_demo = false;
bool l_initialize_race = false;
int l_initialize_count = 0;
bool l_sheet = false;

namespace {

bool startFlipNow()
{
    const clGameIo& io = clGameIo::getInstance();
    // True only while mirror mode is on and its start-flip flag is still set.
    return io.isMirrorMode() && io.m_mirror_mode_start_flip;
}

clRaceSound* raceSound()
{
    // Null without the race service; each caller checks the pointer before using it.
    return clRaceService::isLive() ? &clRaceService::getInstance().getRaceSound() : nullptr;
}

}  // namespace

clRace::clRace()
    : m_car_object_list(PLAYER_ID_TERMINAL, nullptr),
      m_car_draw_shadow_list(PLAYER_ID_TERMINAL, false),
      _bMirrorModeGame(startFlipNow())
{
    clGameIo& io = clGameIo::getInstance();
    io.setMirrorModeStartFlip(false);
    // Five seconds' worth of frames plus COUNT_START divided by the count step at this frame rate;
    // at 60 fps that is 300 frames plus that quotient.
    m_accel_voice_wait = 5 * frameRate_() + COUNT_START / nsRaceRule::countStep(frameRate_());
    clHDR::initParam(_HDRParam);
    clHDR::initParam(_HDRParam_start);
    // The loading step normally made it; the cars' effectors need it. What
    // the race made it frees; a manager made before (the start-up test
    // drive's, the replay's) stays with its maker.
    m_made_effects = !clEffectManager::isLive();
    clEffectManager::create(false);

    clRaceSound* sound = raceSound();
    if (l_demo && !l_initialize_race) {
        // An attract run picks the point camera about half the time: 128 of the 256 low-byte
        // values pass.
        _bAdvUsePointCamera = (std::rand() & 0xff) > 127;
    }
    if (sound != nullptr) {
        // A set-up run plays no sound at all. An attract run with the saved attract-sound option
        // uses the reduced volume set instead.
        sound->setEnable(!l_initialize_race);
        if (l_initialize_race) {
            sound->setVolumeConfig(0, 0, 0, 0, 0, 0, 0, 0, 0);
        } else if (l_demo && clBackup::isLive() && clBackup::getInstance().getGameIo().m_adv_sound) {
            sound->setVolumeConfig(1, 1, 0, 0, 0, 1, 1, 0, 1);
        }
    }

    initRace();
    // The stage's breakable objects, likewise, until the loading step makes
    // them: once the stage's ground (their drop) and the model cache exist.
    m_made_fragile = !clFragileManager::isLive();
    clFragileManager::create(io.getGameMode(), io.getStageId(), io.getActiveMachineId(), false);
    switch (io.getGameMode()) {
    case GAME_MODE_TIMEATTACK:
        initTimeAttackRace();
        break;
    case GAME_MODE_VERSUS:
        initVersusRace();
        break;
    case GAME_MODE_SINGLE:
        initSingleRace();
        break;
    default:
        break;
    }

    // The own car can be null in versus when this cabinet is not an entry member. The camera then
    // gets no car pose.
    clCarObject* own = m_car_object_list[m_active_machine_id];
    m_camera->setCarObject(own);
    if (clGraphics::isLive()) {
        // The view push and pop bracket camera set-up so the graphics view is left as it was.
        clGraphics::getInstance().pushView(true);
    }
    if (own != nullptr) {
        own->getCamera_(m_camera.get());
    }
    m_camera->init();
    if (clGraphics::isLive()) {
        clGraphics::getInstance().popView();
    }

    m_race_led = std::make_unique<clgameLED>();
    if (sound != nullptr) {
        sound->createBGM();
    }
    // The console was made in initRace; only its result part depends on the mode here.
    m_race_console->createResult(io.getGameMode());

    // Two handles are used when no app config exists. An attract run uses none and drives the seat
    // only outside a set-up run, with a nonzero motion level and the attract-motion option on.
    int handles = 2;
    l_sheet = false;
    if (clSqAppConf::isLive()) {
        handles = clSqAppConf::getInstance().m_num_handles;
        l_sheet = clSqAppConf::getInstance().m_sheet;
    }
    if (l_demo) {
        handles = 0;
        l_sheet = !l_initialize_race && clBackup::isLive() && clBackup::getInstance().m_data.m_hard_setting.m_motion_level != 0 &&
                  clBackup::getInstance().getGameIo().m_adv_motion;
    }
    clKelmorSheetDevice* seat = clKelmorSheetDevice::isLive() ? &clKelmorSheetDevice::getInstance() : nullptr;
    // The device gets seat motion only when the seat device exists.
    m_device = std::make_unique<clDevice>(seat, handles, l_sheet && seat != nullptr);

    initLockOn();
}

clRace::~clRace()
{
    // Matches initLockOn, which loads nothing in time attack.
    if (clGameIo::getInstance().getGameMode() != GAME_MODE_TIMEATTACK && m_lock_on_texture_list != nullptr) {
        smpTexRelease(m_lock_on_texture_list);
        smpMemFree(m_lock_on_texture_list_buf);
        m_lock_on_texture_list = nullptr;
        m_lock_on_texture_list_buf = nullptr;
    }
    // Collision is cleared before the cars are deleted, so it holds no pointers to freed cars.
    clCarCollision::clear();
    if (clRaceSound* sound = raceSound()) {
        sound->stopBGM();
    }
    // The callback is cleared only if it still points at this race.
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
    // The car lists own their cars as raw pointers; each is deleted and nulled.
    for (clCarObject*& car : m_car_object_list) {
        delete car;
        car = nullptr;
    }
    for (clCarEnemyObject*& car : m_car_enemy_object_list) {
        delete car;
        car = nullptr;
    }
    if (m_made_fragile) {
        clFragileManager::destroy();
    }
    if (m_made_effects) {
        clEffectManager::destroy();
    }
    // Unlike the effect and fragile managers, the plane-hit layers are destroyed whether or not
    // this race made them.
    clPlaneHitLayerManager::destroy();
    // The countdown's drawing turns clipping off; the next scene expects it on.
    DrawObjectClipFlagSet(true);
    fragile_clip_flag = true;
    clHeadLed::init(LED_GAME_OVER, 0);
    // The remaining parts are reset in this order; the car models end only if initRace loaded
    // them, and only after the stage is gone.
    m_rank_manager.reset();
    m_name_entry.reset();
    m_blur.reset();
    m_race_led.reset();
    m_hdr.reset();
    m_stage.reset();
    if (m_made_models) {
        nsRaceScene::endCarModels();
    }
    m_race_light.reset();
    m_race_console.reset();
    m_race_point_camera.reset();
    m_start_befor_camera.reset();
    m_start_camera.reset();
    m_camera.reset();
    m_device.reset();
}

int clRace::frameRate_() const
{
    // Falls back to 60 frames per second without app config.
    return clSqAppConf::isLive() ? clSqAppConf::getInstance().m_frame_count : 60;
}

void clRace::initRace()
{
    _bStartAfterRaceHDR = false;
    if (clGraphics::isLive()) {
        clGraphics& g = clGraphics::getInstance();
        // The graphics system calls back into this race. Both draw buffers, ids 0 and 1, are
        // cleared so no previous scene shows through.
        g.setCallback(this);
        g.setClearBufferFlag(false);
        if (clFrameBufferObjectManager::isLive()) {
            clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
            for (int id = 0; id < 2; ++id) {
                fbo.bind(static_cast<emDrawBufferId>(id));
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                fbo.unbind();
            }
        }
    }

    clGameIo& io = clGameIo::getInstance();
    io.setEnding(false);
    m_PlayerMileage[0] = m_PlayerMileage[1] = 0.0f;
    m_active_machine_id = io.getActiveMachineId();
    m_ghost_id = PLAYER_ID_NO;

    if (io.getGameMode() == GAME_MODE_VERSUS) {
        m_net_info.m_active_machine_id = m_active_machine_id;
        m_net_info.m_match_server_id = -1;
        m_net_info.m_live_player_member = 0;
        if (clNetwork::isLive()) {
            clNetwork& net = clNetwork::getInstance();
            m_net_info.m_match_server_id = net.getMatchServer();
            for (int i = 0; i < PLAYER_ID_TERMINAL; ++i) {
                const bool live = net.isEntryMatchMember(i);
                m_net_info.m_players_state[i].m_keep_live = live;
                m_net_info.m_players_state[i].m_live = live;
                // Counts the entry members. Keep-live starts equal to live, and the kept count
                // starts equal to the live count.
                m_net_info.m_live_player_member += live ? 1 : 0;
            }
        }
        // This cabinet owns the match when the match server is its own machine.
        m_net_info.m_match_owner = m_net_info.m_match_server_id == m_active_machine_id;
        m_net_info.m_race_end = false;
        m_net_info.m_keep_live_player_member = m_net_info.m_live_player_member;
    }
    m_frame = 0;
    // Every player's power level starts at zero.
    std::fill(std::begin(m_players_power_level), std::end(m_players_power_level), 0.0f);

    nsRaceScene::setupStageCollision(io.getStageId());

    const emGameMode mode = io.getGameMode();
    int entered = 0;
    if (mode == GAME_MODE_VERSUS && clNetwork::isLive()) {
        for (int i = 0; i < PLAYER_ID_TERMINAL; ++i) {
            entered += clNetwork::getInstance().isEntryMatchMember(i) ? 1 : 0;
        }
    }
    // As many computer cars as race (initComputerCars_ holds the count).
    const int computer = std::clamp(io.getOtherCarMember(), 0, static_cast<int>(OTHER_CAR_MAX));
    // Versus adds the other human cars: 3 entries and 2 computer cars give 4 other cars.
    const int cars = computer + (mode == GAME_MODE_VERSUS ? entered - 1 : 0);
    m_race_console = std::make_unique<clRaceConsole>(mode, m_active_machine_id, io.getStageId(), cars, false);
    // The console shows one more than it is given: the own car.
    m_race_console->setRankAll(mode == GAME_MODE_VERSUS ? entered - 1 : computer);
    if (clRaceService::isLive()) {
        // The lap total comes from the game rule when the race service exists.
        m_race_console->setLapAll(clRaceService::getInstance().getGameRule().getMaxTrueLap());
    }
    m_race_console->setLap(0);
    m_race_console->setWinNum(io.getContinuedWinCount(m_active_machine_id), false);

    m_race_light = std::make_unique<clRaceLight>(io.getStageId());
    // Until start-up makes the glare's programs, the first race does.
    clHDR::initClass();
    m_hdr = std::make_unique<clHDR>();
    m_blur = std::make_unique<clBlur>();
    // The tips screen loads these before a played race; a race started
    // without it (the start-up drive, a bare race) loads them itself and
    // frees what it made.
    m_made_models = !clDrawObjectCache::isLive();
    nsRaceScene::startUpCarModels();
    StageLoadModels(io.getStageId());
    m_stage = std::make_unique<clStage>(io.getStageId(), true);
    // Only a default stage interface gets the animal effector, built on the stage's background
    // model.
    if (const auto* stage = dynamic_cast<const clStageDefault*>(m_stage->getInterface())) {
        clEffectManager::getInstance().createAnimalEffector(io.getStageId(), stage->getModel(STAGE_MODEL_BKG));
    }

    m_camera = nsRaceScene::makeCamera(io.getCarId(m_active_machine_id));

    m_start_camera = std::make_unique<clStartCamera>();
    m_start_befor_camera = std::make_unique<clStartBeforCamera>();
    m_race_point_camera = std::make_unique<clPointCameraManage>();
    // The point camera's starting eye, kept until its first update moves it.
    clVector3 point_eye(-1546.1f, 93.4f, -3834.8f);
    m_race_point_camera->init(io.getStageId(), &point_eye);

    if (clRaceService::isLive()) {
        // The game rule receives the race start count.
        clRaceService::getInstance().getGameRule().setRaceStartCount(m_cnt);
    }
}

clCarObject* clRace::newCar_(emPlayerId hid, emPlayerId hgrid, emCarId hcar, emCabinetColor hcolor, bool hghost)
{
    // hgrid picks the start slot and hid the car's own slot, so a car can start from another
    // player's place.
    clCarObjectParam p = nsRaceScene::gridCarParam(hid, hgrid, hcar, hcolor);
    p.m_ghost = hghost;
    // Every car casts into the car shadow map; the ghost only while shown.
    m_car_draw_shadow_list[hid] = !hghost;
    // Cars built during a set-up run get false as the last argument.
    return new clCarObject(hid, p, !l_initialize_race);
}

clCarObject* clRace::newOwnCar_()
{
    // The single start place of player one, whatever this cabinet's slot.
    clCarObject* own = newCar_(m_active_machine_id, PLAYER_ID_1,
                               clGameIo::getInstance().getCarId(m_active_machine_id), CABINET_COLOR_TERMINAL, false);
    m_car_object_list[m_active_machine_id] = own;
    // Only the own car is marked as the focus car.
    own->setFocusFlag_(true);
    return own;
}

void clRace::initStartCameras_()
{
    const clGameIo& io = clGameIo::getInstance();
    clCarObject* own = m_car_object_list[m_active_machine_id];
    // The start cameras are placed from the own car's posture and position, so they are skipped
    // without it.
    if (own == nullptr) {
        return;
    }
    const clMatrix posture = own->getPostureMatrix_();
    m_start_camera->init(io.getGameMode(), &posture, io.getStageId(),
                         io.isMirrorMode() ? int(io.m_mirror_mode_start_flip) : 0, false);
    const clVector3 pos = own->getPosition_();
    m_start_befor_camera->init(io.getStageId(), io.getGameMode(), &pos);
}

void clRace::initComputerCars_()
{
    const int asked = clGameIo::getInstance().getOtherCarMember();
    const int n = std::clamp(asked, 0, OTHER_CAR_MAX);
    // The count is clamped to 0..OTHER_CAR_MAX, and any change is logged. Computer ids run up from
    // PLAYER_COM_TOP, and each car joins collision as it is built.
    if (n != asked) {
        std::fprintf(stderr, "race: %d computer cars asked; %d race\n", asked, n);
    }
    for (int i = 0; i < n; ++i) {
        const emPlayerId id = static_cast<emPlayerId>(i + PLAYER_COM_TOP);
        const clCarObjectParam p = nsRaceScene::gridCarParam(id, id, nsRaceRule::computerCarId(i), CABINET_COLOR_TERMINAL);
        m_car_enemy_object_list.push_back(new clCarEnemyObject(id, p, !l_initialize_race));
        clCarCollision::addRegistCar(m_car_enemy_object_list.back());
    }
}

void clRace::initSingleRace()
{
    // Collision is cleared and refilled with the own car before the start cameras, which need that
    // car.
    clCarCollision::clear();
    clCarCollision::addRegistCar(newOwnCar_());
    initStartCameras_();
    initComputerCars_();
    clHeadLed::init(l_initialize_race ? LED_NO_ACTION : LED_SINGLE_RACE, 0);
}

void clRace::initTimeAttackRace()
{
    const clGameIo& io = clGameIo::getInstance();
    clCarCollision::clear();
    // The own car is not registered for collision here.
    newOwnCar_();  // the time-attack car takes no hits

    if (!nsGameReplay::IsGameReplay()) {
        // The ghost takes the slot after this cabinet's slot, wrapping to 0. It uses the replay's
        // car id when one is available, otherwise the own car id.
        m_ghost_id = static_cast<emPlayerId>((m_active_machine_id + 1) % PLAYER_ID_TERMINAL);
        int ghost_car = io.getCarId(m_active_machine_id);
        if (!nsGameReplay::GhostCar_GetReplayCarId(&ghost_car)) {
            ghost_car = io.getCarId(m_active_machine_id);
        }
        clCarObject* ghost =
            newCar_(m_ghost_id, PLAYER_ID_1, static_cast<emCarId>(ghost_car), CABINET_COLOR_TERMINAL, true);
        m_car_object_list[m_ghost_id] = ghost;
        // The ghost is drawn white, with the race's ghost alpha.
        ghost->setColor_(1.0f, 1.0f, 1.0f, m_fAlphaColorForGhostCar);
        if (clRaceService::isLive()) {
            clRaceService::getInstance().getGameRule().setGhost(m_ghost_id);
        }
    }
    initStartCameras_();

    const clTimeAttackParam top =
        clTimeAttackGrade::isLive() ? clTimeAttackGrade::getInstance().getGradeParam(io.getStageId(), 0)
                                    : clTimeAttackParam();
    // The stage's top time is given in milliseconds: 83456 becomes 83.456 seconds, capped at
    // 599.999.
    m_race_console->setTopTime(std::min(static_cast<float>(top.m_race_time) * 0.001f, 599.999f));
    clHeadLed::init(LED_SINGLE_RACE, 0);
}

void clRace::initVersusRace()
{
    const clGameIo& io = clGameIo::getInstance();
    m_gr_sync = false;
    clCarCollision::clear();
    const int own_car = io.getCarId(m_active_machine_id);
    for (int i = 0; i < PLAYER_ID_TERMINAL; ++i) {
        // Only entry members get cars; without a network, versus has no human cars.
        if (!clNetwork::isLive() || !clNetwork::getInstance().isEntryMatchMember(i)) {
            continue;
        }
        const emPlayerId id = static_cast<emPlayerId>(i);
        // Each member starts from the grid slot the game io's table gives it.
        const emPlayerId grid = static_cast<emPlayerId>(io.getStartingGridTable(i));
        const emCarId car =
            nsRaceRule::versusCarId(i, own_car, clNetwork::getInstance().isMatchMember(i), io.getCarId(id));
        m_car_object_list[i] = newCar_(id, grid, car, io.getCabinetColor(id), false);
        clCarCollision::addRegistCar(m_car_object_list[i]);
    }
    // Focus is set only if this cabinet's own car was made.
    if (clCarObject* own = m_car_object_list[m_active_machine_id]) {
        own->setFocusFlag_(true);
    }
    initStartCameras_();
    initComputerCars_();
    clHeadLed::init(LED_NOT_SINGLE_RACE, 0);
}

void clRace::initLockOn()
{
    // Time attack and a run without graphics load no marker, and the destructor frees nothing for
    // them.
    if (clGameIo::getInstance().getGameMode() == GAME_MODE_TIMEATTACK || !clGraphics::isLive()) {
        return;
    }
    const char* old_path = smpTexSetFilePath();
    // The old path is copied before being replaced so it can be restored afterwards; a null path
    // is restored as empty.
    const std::string keep = old_path != nullptr ? old_path : "";
    smpTexSetFilePath("./data-kelmor/console/navi/");
    const Uint32 size = nnEstimateTexlistSize(1);
    // One texture slot is sized, allocated and set up before the marker file is loaded into it.
    m_lock_on_texture_list_buf = smpMemAlloc(size);
    nnSetUpTexlist(&m_lock_on_texture_list, 1, m_lock_on_texture_list_buf);
    static char name[] = "target_maker.dds";
    NNS_TEXFILE file{};
    file.Filename = name;
    NNS_TEXFILELIST list{1, &file};
    // A failed load is only logged; the race runs on without the marker.
    if (smpTexLoadFile(m_lock_on_texture_list, &list) < 0) {
        std::fprintf(stderr, "race: the lock-on marker \"target_maker.dds\" did not load\n");
    }
    smpTexSetFilePath(keep.c_str());
}

void clRace::setTestAutoDrive()
{
    if (clCarObject* own = m_car_object_list[m_active_machine_id]) {
        // The own car's automatic driving is turned off, if that car exists.
        own->setAutoDrive_(false);
    }
}

void clRace::setModelInitMode()
{
    if (clCarObject* own = m_car_object_list[m_active_machine_id]) {
        // The own car and every computer car are switched to high-speed movement; only the own car
        // also enters model-init mode.
        own->setHighSpeedMoving_();
        own->setModelInitMode();
    }
    for (clCarEnemyObject* car : m_car_enemy_object_list) {
        car->setHighSpeedMoving();
    }
}
