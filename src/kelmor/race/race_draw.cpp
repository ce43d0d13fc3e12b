// The race picture: the 3D scene into one of the two main buffers with the
// car and stage shadow maps, the lock-on markers, then the picture to the
// screen and the HUD over it.
#include <GL/gl.h>

#include <cmath>

#include "kelmor/car/car_disp.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/fragile/fragile_object.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_after_decl.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/point_camera.h"
#include "kelmor/race/race_light.h"
#include "kelmor/race/race_scene.h"
#include "kelmor/race/start_befor_camera.h"
#include "kelmor/race/start_camera.h"
#include "kelmor/console/race_console.h"
#include "kelmor/race/race_draw_rule.h"
#include "kelmor/race/race_glare.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/stage.h"
#include "kelmor/sound/race_sound.h"
#include "kernel/draw_object.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "kernel/shadow_map.h"
#include "kernel/sq_app_conf.h"
#include "nn/nnlight.h"
#include "nn/nnmath.h"

using namespace nsKelmorGameDef;

namespace {

// Returns null when the service is not live or holds no rule yet; callers then skip their work.
clGameRule* gameRule()
{
    return clRaceService::isLive() && clRaceService::getInstance().m_game_rule != nullptr
               ? &clRaceService::getInstance().getGameRule()
               : nullptr;
}

// The camera's world matrix: position (12-14) and forward axis (8-10).
const NNS_MATRIX& cameraWorld() { return clGraphics::getInstance().getView().getInvertCameraMatrix(); }

// Gives the squared distance from the camera and the dot of the offset with the camera's axis
// 8-10. The enemy cars store both, and the shadow and draw tests read them back.
void measure(const clVector3& hpos, float* hlength2, float* hdot)
{
    const float* w = cameraWorld().M;
    const float dx = hpos.x - w[12], dy = hpos.y - w[13], dz = hpos.z - w[14];
    *hlength2 = dx * dx + dy * dy + dz * dz;
    *hdot = dx * w[8] + dy * w[9] + dz * w[10];
}

// Only displays that have a shadow draw object write to the map. They are posed by the display's
// shadow posture matrix.
void castShadow(clCarDisp& hdisp)
{
    if (clDrawObject* shadow = hdisp.getDrawObjectShadow_()) {
        shadow->setPostureMatrix(hdisp.m_shadow_posture_matrix);
        shadow->updateDrawShadow(true, true);
        shadow->drawToShadowMap(DRAW_MODE_OPAQUE, SHADOW_MAP_ID_DEFAULT);
    }
}

}  // namespace

// The frame's effects, made in the update once every car has handed its
// status over: the brake lights, the effect groups, the debris and the smoke.
void clRace::drawEffects_()
{
    if (clEffectManager::isLive()) {
        clEffectManager& fx = clEffectManager::getInstance();
        fx.break_light_draw();
        fx.draw(clEffectManager::TYPE_ID_ALL);
    }
    if (clCarBrokenPieceManager::isLive()) {
        clCarBrokenPieceManager::getInstance().draw();
    }
    if (clCarSmokeManager::isLive()) {
        clCarSmokeManager::getInstance().draw();
    }
}

void clRace::draw()
{
    clGameIo& io = clGameIo::getInstance();
    clGraphics& g = clGraphics::getInstance();
    if (m_result_create) {
        m_race_console->createResult(io.getGameMode());
    }
    // Mirroring applies only once the mirror start flip flag is set as well.
    const bool mirror = io.isMirrorMode() && io.m_mirror_mode_start_flip;
    // Two main buffers alternate. The scene renders into one while the other, filled last frame,
    // feeds the blur and HDR. With m_flip 0 the scene goes to MAIN2 and MAIN1 is shown; the toggle
    // at the end swaps them.
    const emDrawBufferId scene = m_flip == 0 ? DRAW_BUFFER_ID_MAIN2 : DRAW_BUFFER_ID_MAIN1;
    const emDrawBufferId other = m_flip == 0 ? DRAW_BUFFER_ID_MAIN1 : DRAW_BUFFER_ID_MAIN2;
    clFrameBufferObjectManager* fbo =
        clFrameBufferObjectManager::isLive() ? &clFrameBufferObjectManager::getInstance() : nullptr;
    if (fbo != nullptr) {
        fbo->bind(scene);
    }

    g.pushView(false);
    m_camera->setup(false);
    // These cameras override the main camera set up just above. Past 180 the start-before camera
    // is used, from 1 to 180 the start camera, and at 0 the point camera when its flag is set or
    // the car has finished.
    if (m_cnt2 >= 1) {
        if (m_cnt2 > 180) {
            m_start_befor_camera->setup();
        } else {
            m_start_camera->set_up();
        }
    } else if (_bPointCameraFlag || m_goal_flag) {
        m_race_point_camera->setup();
    }
    // The fly-in sees the whole stage at once.
    DrawObjectClipFlagSet(!(m_cnt2 > 384));
    // Clipping is off for draw objects and fragiles alike while m_cnt2 exceeds 384.
    fragile_clip_flag = !(m_cnt2 > 384);
    nsRaceScene::beginScenePass(*m_race_light, *m_stage);

    // Must run before the shadow pass and car drawing, because it refreshes the enemy cars' camera
    // measures those passes test.
    updateDrawCars();
    clCamera& cam = *m_camera;
    // The frame's effects, once every car has handed its status over.
    if (clEffectManager::isLive()) {
        clEffectManager::getInstance().update(cam.getDispMode());
    }

    clShadowMap* shadow = clShadowMap::isLive() ? &clShadowMap::getInstance() : nullptr;
    const int stage = io.getStageId();
    if (shadow != nullptr) {
        const float* w = cameraWorld().M;
        clMatrix world;
        for (int i = 0; i < 16; ++i) world.list[i] = w[i];
        // The car shadow map targets a point offset −400 along the x and z of the camera's axis
        // 8-10, with the light 1000 above it.
        shadow->setTargetPosition(w[12] - 400.0f * w[8], w[13], w[14] - 400.0f * w[10]);
        shadow->setLightPosition(w[12] - 400.0f * w[8], w[13] + 1000.0f, w[14] - 400.0f * w[10]);
        shadow->setTargetPosture(world);
        shadow->setShadowColor(SHADOW_MAP_ID_DEFAULT, shadow->getConfShadowColorR(stage, DROP_SHADOW_ID_CAR),
                               shadow->getConfShadowColorG(stage, DROP_SHADOW_ID_CAR),
                               shadow->getConfShadowColorB(stage, DROP_SHADOW_ID_CAR));
        shadow->beginMakeShadowMap(SHADOW_MAP_ID_DEFAULT);
        for (size_t k = 0; k < m_car_object_list.size(); ++k) {
            clCarObject* car = m_car_object_list[k];
            // A car is skipped when it is null, its shadow flag is off, or the shadow list is
            // shorter than the car list.
            if (car == nullptr || k >= m_car_draw_shadow_list.size() || !m_car_draw_shadow_list[k]) {
                continue;
            }
            const bool own = int(k) == m_active_machine_id;
            // The own car casts a shadow only in camera displays 0 and 1; the others pass a
            // distance-and-direction test.
            if (own ? cam.m_disp <= 1 : raceCarCastsShadow(car->getCameraLength2(), car->getCameraVecDot())) {
                castShadow(*car->getCarDispPtr());
            }
        }
        for (clCarEnemyObject* car : m_car_enemy_object_list) {
            if (raceCarCastsShadow(car->getCameraLength2(), car->getCameraVecDot())) {
                castShadow(car->getCarDisp_());
            }
        }
        shadow->endMakeShadowMap();
        // Only the car map is softened; the stage map below is used as drawn.
        shadow->makeSoftShadow(SHADOW_MAP_ID_DEFAULT);

        // Camera mode 1 uses a fixed −211 offset, and other modes use the stage setting. The axis
        // is normalised in the ground plane; a vertical axis gives zero direction, so the target
        // sits at the camera.
        const float offset =
            cam.m_mode == 1 ? -211.0f : shadow->getConfTargetFrontOffset(stage, DROP_SHADOW_ID_STAGE);
        float dx = w[8], dz = w[10];
        const float len = std::sqrt(dx * dx + dz * dz);
        if (len > 0.0f) {
            dx /= len;
            dz /= len;
        } else {
            dx = dz = 0.0f;
        }
        const clVector3 target(w[12] + offset * dx, w[13], w[14] + offset * dz);
        const clVector3* light = shadow->getConfLigthPos(stage, DROP_SHADOW_ID_STAGE);
        shadow->setTargetPosition(target);
        shadow->setLightPosition(target.x + light->x, target.y + light->y, target.z + light->z);
        shadow->setTargetPosture(world);
        shadow->setShadowColor(SHADOW_MAP_ID_STAGE, shadow->getConfShadowColorR(stage, DROP_SHADOW_ID_STAGE),
                               shadow->getConfShadowColorG(stage, DROP_SHADOW_ID_STAGE),
                               shadow->getConfShadowColorB(stage, DROP_SHADOW_ID_STAGE));
        shadow->beginMakeShadowMap(SHADOW_MAP_ID_STAGE);
        m_stage->drawStageDropShadowToShadowMap(DRAW_MODE_OPAQUE);
        shadow->endMakeShadowMap();
        // Rebinds the scene buffer after the shadow map passes, before the picture is drawn into
        // it.
        if (fbo != nullptr) {
            fbo->bind(scene);
        }
    }

    // Opaque pass: background, the road receiving the car shadows, the cars
    // under the stage's shadow, the sky.
    m_stage->drawStageAndView(DRAW_MODE_OPAQUE);
    // The road receives the car shadow map, then the cars receive the stage shadow map; the
    // translucent pass repeats this order.
    if (shadow != nullptr) shadow->setMaterialControlShadowMap(SHADOW_MAP_ID_DEFAULT);
    m_stage->drawStageAndShadow(DRAW_MODE_OPAQUE, true);
    if (shadow != nullptr) shadow->setMaterialControlShadowMap(SHADOW_MAP_ID_STAGE);
    drawCars_(raceCarPassMode(false, mirror));
    m_stage->drawSky(DRAW_MODE_ALL);
    if (clFragileManager::isLive()) {
        // The fragile light uses the own car's forward posture, or +z when there is no rule.
        stVector3 forward = {0.0f, 0.0f, 1.0f};
        if (const clGameRule* r = gameRule()) {
            r->getCarPostureForward(m_active_machine_id, &forward.x, &forward.y, &forward.z);
        }
        m_race_light->putFragileLight(forward);
        clFragileManager::getInstance().draw();
    }
    m_race_light->putLight();

    // Translucent pass.
    if (shadow != nullptr) shadow->setMaterialControlShadowMap(SHADOW_MAP_ID_DEFAULT);
    m_stage->drawStageAndShadow(DRAW_MODE_ALPHA, true);
    m_stage->drawStageAndView(DRAW_MODE_ALPHA);
    if (shadow != nullptr) shadow->setMaterialControlShadowMap(SHADOW_MAP_ID_STAGE);
    drawCars_(raceCarPassMode(true, mirror));

    drawLockOn();
    drawBlur_(other);
    drawEffects_();
    // The HUD's navigation markers in the scene.
    m_race_console->draw_model();

    if (fbo != nullptr) {
        fbo->unbind();
    }
    // The race view is copied before the pop. The HUD then reuses its camera with a full-screen
    // rect, falling back to 1280×768 when the app config is not live.
    const clView race_view = g.getView();
    g.popView();
    if (_bStartAfterRaceHDR) {
        m_hdr->setParam(_HDRParam);
    } else {
        raceZoneGlare(*m_hdr);
    }
    // The other buffer: the picture finished a frame ago.
    m_hdr->draw_(other, _bMirrorModeGame, _bMirrorModeGame ? _fMirrorStartRate : -1.0f);

    g.pushView(false);
    clView& hud = g.getView();
    hud = race_view;
    const int sw = clSqAppConf::isLive() ? clSqAppConf::getInstance().m_screen_xsize : 1280;
    const int sh = clSqAppConf::isLive() ? clSqAppConf::getInstance().m_screen_ysize : 768;
    hud.setDrawRect(0, 0, sw, sh);
    hud.setup();
    m_race_console->draw();
    g.popView();

    // Each of these objects is created on the first frame its flag is set. Because the create
    // branch excludes drawing, it is drawn from the next frame on.
    if (m_name_entry_create && m_name_entry == nullptr) {
        m_name_entry = std::make_unique<clNameEntry>(0);
    } else if (m_entry_draw && m_name_entry != nullptr) {
        m_name_entry->draw();
    }
    if (m_rank_manager_create && m_rank_manager == nullptr) {
        m_rank_manager = std::make_unique<clRankManager>(io.getStageId(), true);
    } else if (m_rank_draw && m_rank_manager != nullptr) {
        m_rank_manager->draw();
    }
    m_flip ^= 1;
}

// The own car gets the camera display only before the start (m_cnt ≤ 0); every other car gets 0.
// Shadows update only after every display has updated.
void clRace::updateDrawCars()
{
    for (size_t k = 0; k < m_car_object_list.size(); ++k) {
        clCarObject* car = m_car_object_list[k];
        if (car == nullptr) {
            continue;
        }
        car->updateDraw_(int(k) == m_active_machine_id && m_cnt <= 0 ? m_camera->m_disp : 0);
    }
    for (clCarEnemyObject* car : m_car_enemy_object_list) {
        clCarDisp& d = car->getCarDisp_();
        d.updateDraw_();
        float length2, dot;
        measure(car->getPosition(), &length2, &dot);
        car->setCameraLength2(length2);
        car->setCameraVecDot(dot);
    }
    for (clCarObject* car : m_car_object_list) {
        if (car != nullptr) {
            car->updateDrawShadow_(0);
        }
    }
    for (clCarEnemyObject* car : m_car_enemy_object_list) {
        car->getCarDisp_().updateDrawShadow_();
    }
}

void clRace::drawCars_(int hmode)
{
    const emDrawMode mode = emDrawMode(hmode);
    const bool time_attack = clGameIo::getInstance().getGameMode() == GAME_MODE_TIMEATTACK;
    for (size_t k = 0; k < m_car_object_list.size(); ++k) {
        clCarObject* car = m_car_object_list[k];
        if (car == nullptr) {
            continue;
        }
        // In time attack the ghost car is skipped once its alpha reaches 0.
        if (time_attack && int(k) == m_ghost_id && m_fAlphaColorForGhostCar <= 0.0f) {
            continue;
        }
        if (int(k) == m_active_machine_id) {
            // Cockpit-type views hide the own body, never before the start.
            if (m_cnt > 0 || m_camera->m_disp <= 1) {
                car->getCarDispPtr()->drawAndShadow_(mode, true);
            }
            continue;
        }
        bool stage_shadow = false;
        if (raceCarDrawn(car->getCameraLength2(), car->getCameraVecDot(), hmode, &stage_shadow)) {
            car->getCarDispPtr()->drawAndShadow_(mode, stage_shadow);
        }
    }
    for (clCarEnemyObject* car : m_car_enemy_object_list) {
        bool stage_shadow = false;
        if (raceCarDrawn(car->getCameraLength2(), car->getCameraVecDot(), hmode, &stage_shadow)) {
            car->getCarDisp_().drawAndShadow_(mode, stage_shadow);
        }
    }
}

// Draws nothing unless the own car is running or in loss time, and with the point camera active
// only for camera kind 2.
void clRace::drawBlur_(emDrawBufferId hother)
{
    clGameRule* rule = gameRule();
    if (rule == nullptr) {
        return;
    }
    const emRaceStatus status = rule->getRaceStatus(m_active_machine_id);
    if (status != RACE_STATUS_RUNNING && status != RACE_STATUS_LOSS_TIME) {
        return;
    }
    if (_bPointCameraFlag && m_race_point_camera->get_now_camera_kind() != 2) {
        return;
    }
    const bool boost = rule->isBoostNow(m_active_machine_id);
    clCarObject* own = m_active_machine_id >= 0 && size_t(m_active_machine_id) < m_car_object_list.size()
                           ? m_car_object_list[m_active_machine_id]
                           : nullptr;
    // Focus lines follow boost or a running jump bonus timer. raceBlurState also advances the
    // landing blur counter through the pointer.
    const bool focus = boost || (own != nullptr && own->getJumpBonusBoostTimer_() > 0.0f);
    // The HUD's jump pop-up grades the landing in this frame's update.
    const clRaceConsoleJumpPop* pop = m_race_console ? m_race_console->jumpPop() : nullptr;
    const bool landing = pop != nullptr && pop->isSuccessLanding();
    const stRaceBlur b = raceBlurState(landing, &_nLandingBlurCount, boost, focus);
    m_blur->setViewType(m_camera->m_disp == 0 ? clBlur::BLUR_TYPE_OBJECTIVE : clBlur::BLUR_TYPE_SUBJECTIVE);
    m_blur->setState(b.m_state);
    m_blur->setFeadPer(b.m_fead);
    m_blur->setFocusLine(b.m_focus_line_flag);
    m_blur->draw(hother);
}

void clRace::drawLockOn()
{
    clGameRule* rule = gameRule();
    // Markers appear only while the own car boosts, never in time attack.
    if (rule == nullptr || clGameIo::getInstance().getGameMode() == GAME_MODE_TIMEATTACK ||
        !rule->isBoostNow(m_active_machine_id)) {
        return;
    }
    // Unsigned: a cabinet runs for months.
    static unsigned nLockOnBlinkCount = 0;
    // The counter advances on each call that passes the checks above. The blink test uses it
    // together with boost power.
    const unsigned n = ++nLockOnBlinkCount;
    const clGameRule::clCarWork& work = rule->mimp_car_list[m_active_machine_id];
    if (!raceLockOnBlinkDraws(n, work.m_boost_power)) {
        return;
    }
    clVector3 from(0.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 0.0f);
    // If the car work is unused, distances are measured from the origin. The forward axis is then
    // zero, so the behind test never hides a marker.
    if (work.m_used) {
        from = clVector3(work.m_tns.m_x, work.m_tns.m_y, work.m_tns.m_z);
        const float* p = work.m_posture.list;
        forward = clVector3(p[8], p[9], p[10]);
        const float len = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
        if (len > 0.0f) {
            forward = clVector3(forward.x / len, forward.y / len, forward.z / len);
        }
    }
    const NNS_MATRIX& view = clGraphics::getInstance().getView().getCameraMatrix();
    drawLockOnBegin_();

    // The state comes from the squared distance and is stored before the behind test, so rivals
    // behind the car still update. The count restarts at 0 on a state change. Sound 62 plays only
    // on the frame a rival first reaches state 2, and only if it is in front.
    auto target = [&](const clVector3& hpos, int hstate_now, int hcount, auto&& hset_state) {
        const float dx = hpos.x - from.x, dy = hpos.y - from.y, dz = hpos.z - from.z;
        const float l2 = dx * dx + dy * dy + dz * dz;
        const int state = raceLockOnState(l2);
        const bool armed = state == 2 && hstate_now != 2;
        hset_state(state);
        if (state == 0) {
            return;
        }
        const int count = state == hstate_now ? hcount : 0;
        const float l = std::sqrt(l2);
        if (l > 0.0f && (dx * forward.x + dy * forward.y + dz * forward.z) / l < 0.0f) {
            return;  // behind: no marker and no sound
        }
        if (armed && clRaceService::isLive() && clRaceService::getInstance().m_race_sound != nullptr) {
            clRaceService::getInstance().getRaceSound().playOneShot(62, 0);
        }
        drawLockOnMarker_(hpos, view, state, count);
    };
    for (clCarEnemyObject* car : m_car_enemy_object_list) {
        target(car->getPosition(), car->getLockOnState(), car->getLockOnStateCount(),
               [car](int s) { car->setLockOnState(s); });
    }
    for (size_t k = 0; k < m_car_object_list.size(); ++k) {
        clCarObject* car = m_car_object_list[k];
        if (car == nullptr || int(k) == m_active_machine_id) {
            continue;
        }
        // A rival that is boosting itself has its state cleared and gets no marker.
        if (rule->isBoostNow(emPlayerId(k))) {
            car->setLockOnState(0);
            continue;
        }
        target(car->getPosition_(), car->getLockOnState(), car->getLockOnStateCount(),
               [car](int s) { car->setLockOnState(s); });
    }
    drawLockOnEnd_();
}

