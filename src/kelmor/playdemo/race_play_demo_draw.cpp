// The picture of the replay behind the ending, drawn the way a race frame is:
// cameras, two shadow maps, stage, cars, breakable objects, effects, blur,
// glare, sprites and the console.
#include "kelmor/playdemo/race_play_demo.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "kelmor/car/car_disp.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/fragile/fragile_object.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/point_camera.h"
#include "kelmor/console/race_console.h"
#include "kelmor/race/race_effect_decl.h"
#include "kelmor/race/race_glare.h"
#include "kelmor/race/race_event.h"
#include "kelmor/race/race_light.h"
#include "kelmor/race/race_scene.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/stage.h"
#include "kelmor/race/start_befor_camera.h"
#include "kelmor/race/start_camera.h"
#include "kernel/debug_font.h"
#include "kernel/draw_object.h"
#include "kernel/fbo.h"
#include "kernel/shadow_map.h"
#include "sprite/sprite_manager.h"

using namespace nsKelmorGameDef;

namespace {

// The grey of both shadow maps, and how far ahead of the camera, on the ground, the car map and
// the stage map are centred.
const float kShadowColor = 0.3f;
const float kCarShadowAhead = 240.0f;
const float kStageShadowAhead = 225.0f;

clGameRule* rule()
{
    return clRaceService::isLive() && clRaceService::getInstance().m_game_rule != nullptr
               ? &clRaceService::getInstance().getGameRule()
               : nullptr;
}

// The camera's world matrix: its position (12-14) and its z axis (8-10).
const float* cameraWorld() { return clGraphics::getInstance().getView().getInvertCameraMatrix().M; }

// The camera's viewing direction on the ground plane (it looks along -z).
void horizontalView(const float* hw, float* hx, float* hz)
{
    // The z axis is negated because the camera looks along -z. For example w[8] = 0 and w[10] = -1
    // give (0, 1). A camera looking straight down has length 0 and gets (0, 0), which puts the
    // shadow targets right at the camera.
    const float x = -hw[8], z = -hw[10];
    const float len = std::sqrt(x * x + z * z);
    *hx = len > 0.0f ? x / len : 0.0f;
    *hz = len > 0.0f ? z / len : 0.0f;
}

// Updates the shadow state and then draws into the default map. Only computer cars use it; player
// cars had their shadow state updated earlier in draw().
void castShadow(clCarDisp& hdisp)
{
    hdisp.updateDrawShadow_();
    hdisp.drawToShadowMap_(DRAW_MODE_OPAQUE, SHADOW_MAP_ID_DEFAULT);
}

}  // namespace

// 4000000 is 2000² and 40000 is 200². With dx = 300, dy = 0, dz = -400 and a z axis of (0, 0, 1),
// l2 = 250000, l = 500 and the dot product is -0.8, which is below 0, so the car is in front and
// drawn.
bool clRacePlayDemo::isCarDrawn(const float* hcamera_world, const clVector3& hpos)
{
    const float dx = hpos.x - hcamera_world[12], dy = hpos.y - hcamera_world[13], dz = hpos.z - hcamera_world[14];
    const float l2 = dx * dx + dy * dy + dz * dz;
    if (l2 >= 4000000.0f) {
        return false;
    }
    if (l2 < 40000.0f) {
        return true;
    }
    const float l = std::sqrt(l2);
    return (dx * hcamera_world[8] + dy * hcamera_world[9] + dz * hcamera_world[10]) / l < 0.0f;
}

// The slot equal to hplayer_id is always drawn; other player cars and all computer cars pass
// through isCarDrawn.
void clRacePlayDemo::drawCarAndShadow(emPlayerId hplayer_id, emDrawMode hdraw_mode, bool)
{
    const float* w = cameraWorld();
    for (size_t k = 0; k < m_car_object_list.size(); ++k) {
        clCarObject* car = m_car_object_list[k];
        if (car == nullptr) {
            continue;
        }
        if (static_cast<int>(k) == hplayer_id || isCarDrawn(w, car->getPosition_())) {
            car->getCarDispPtr()->drawAndShadow_(hdraw_mode, true);
        }
    }
    for (clCarEnemyObject* car : m_car_enemy_object_list) {
        if (isCarDrawn(w, car->getPosition())) {
            car->getCarDisp_().drawAndShadow_(hdraw_mode, true);
        }
    }
}

// With m_bDrawFlag off, nothing happens at all, not even the buffer flip or the frame counter. The
// debug lines show the counters and the counter divided by 60.
void clRacePlayDemo::draw()
{
    if (!m_bDrawFlag) {
        return;
    }
    DebugString(3, 3, "Count = %+d( %+d )", m_iFrameCount, m_iFrameCount / 60);
    DebugString(3, 4, "Frame = %+d( %+d )", m_load_log_frame, m_load_log_frame / 60);

    clGraphics& g = clGraphics::getInstance();
    const clGameIo& io = clGameIo::getInstance();
    // m_flip toggles at the end of each drawn frame, so "other" is the buffer the previous frame
    // drew its scene into. Frame N (flip 0) draws into MAIN2, and frame N+1 reads MAIN2 as its
    // other.
    const emDrawBufferId scene = m_flip == 0 ? DRAW_BUFFER_ID_MAIN2 : DRAW_BUFFER_ID_MAIN1;
    const emDrawBufferId other = m_flip == 0 ? DRAW_BUFFER_ID_MAIN1 : DRAW_BUFFER_ID_MAIN2;
    clFrameBufferObjectManager* fbo =
        clFrameBufferObjectManager::isLive() ? &clFrameBufferObjectManager::getInstance() : nullptr;
    if (fbo != nullptr) {
        fbo->bind(scene);
    }
    g.pushView(false);

    if (!m_bCameraStop) {
        m_camera->setup(m_bCockpitCamera);
    }
    // The camera chosen here uses the same thresholds as effectCamera, but on the countdown from
    // before this frame's decrement.
    if (nsGameReplay::l_end) {
        m_race_point_camera->setup();
        if (m_start_wait_2 > 180) {
            m_start_befor_camera->setup();
        } else if (m_start_wait_2 >= 1) {
            m_start_camera->set_up();
        }
    }
    // The fly-in sees the whole stage at once.
    const bool clip = m_start_wait_2 <= 354;
    // Clipping stays off from 390 down to 355, which is 36 frames at a step of 1.
    DrawObjectClipFlagSet(clip);
    fragile_clip_flag = clip;
    nsRaceScene::beginScenePass(*m_race_light, *m_stage);
    const int disp = m_camera->getDispMode();
    for (size_t k = 0; k < m_car_object_list.size(); ++k) {
        if (clCarObject* car = m_car_object_list[k]) {
            // Mode 1 is given only to the own car, after the countdown, while the race camera is
            // in display mode 1.
            car->updateDraw_(static_cast<int>(k) == m_active_machine_id && m_start_wait_2 < 1 && disp == 1 ? 1 : 0);
        }
    }
    const float* w = cameraWorld();
    for (clCarEnemyObject* car : m_car_enemy_object_list) {
        car->getCarDisp_().updateDraw_();
        const clVector3& p = car->getPosition();
        // Each computer car gets its squared distance to the camera and its dot product with the
        // camera's z axis; the dot is negative when the car lies in front.
        const float dx = p.x - w[12], dy = p.y - w[13], dz = p.z - w[14];
        car->setCameraLength2(dx * dx + dy * dy + dz * dz);
        car->setCameraVecDot(dx * w[8] + dy * w[9] + dz * w[10]);
    }
    if (clEffectManager::isLive()) {
        clEffectManager::getInstance().update(disp);
    }
    for (clCarObject* car : m_car_object_list) {
        if (car != nullptr) {
            car->updateDrawShadow_(0);
        }
    }

    // The car shadow map ahead of the camera, then the stage's drop shadows.
    clShadowMap* shadow = clShadowMap::isLive() ? &clShadowMap::getInstance() : nullptr;
    if (shadow != nullptr) {
        clMatrix world;
        // Copies the camera's world matrix into the posture that both shadow maps use.
        for (int i = 0; i < 16; ++i) world.list[i] = w[i];
        float vx, vz;
        horizontalView(w, &vx, &vz);
        const clVector3 target(w[12] + kCarShadowAhead * vx, w[13], w[14] + kCarShadowAhead * vz);
        // The light sits 500 above the target, offset by 30 in x and 50 in z.
        const clVector3 light(target.x + 30.0f, target.y + 500.0f, target.z + 50.0f);
        shadow->setTargetPosition(target);
        shadow->setLightPosition(light);
        shadow->setTargetPosture(world);
        shadow->setShadowColor(SHADOW_MAP_ID_DEFAULT, kShadowColor, kShadowColor, kShadowColor);
        shadow->beginMakeShadowMap(SHADOW_MAP_ID_DEFAULT);
        for (clCarObject* car : m_car_object_list) {
            if (car != nullptr) {
                car->getCarDispPtr()->drawToShadowMap_(DRAW_MODE_OPAQUE, SHADOW_MAP_ID_DEFAULT);
            }
        }
        for (clCarEnemyObject* car : m_car_enemy_object_list) {
            castShadow(car->getCarDisp_());
        }
        shadow->endMakeShadowMap();
        // Only the car map is softened.
        shadow->makeSoftShadow(SHADOW_MAP_ID_DEFAULT);

        const clVector3 target2(w[12] + kStageShadowAhead * vx, w[13], w[14] + kStageShadowAhead * vz);
        shadow->setTargetPosition(target2);
        // The stage's light stands straight above its target, at the car light's height.
        shadow->setLightPosition(target2.x, light.y, target2.z);
        shadow->setTargetPosture(world);
        shadow->setShadowColor(SHADOW_MAP_ID_STAGE, kShadowColor, kShadowColor, kShadowColor);
        shadow->beginMakeShadowMap(SHADOW_MAP_ID_STAGE);
        m_stage->drawStageDropShadowToShadowMap(DRAW_MODE_OPAQUE);
        shadow->endMakeShadowMap();
        if (fbo != nullptr) {
            // The scene buffer is bound again after the shadow maps are made, before the scene
            // passes draw into it.
            fbo->bind(scene);
        }
    }

    // Opaque pass, then the translucent one.
    const bool mirror = io.isMirrorMode() && io.m_mirror_mode_start_flip;
    // The backside flag is added only to the car draw modes; the stage and sky keep plain modes.
    const emDrawMode car_opaque = static_cast<emDrawMode>(DRAW_MODE_OPAQUE | (mirror ? DRAW_MODE_BACKSIDE : 0));
    const emDrawMode car_alpha = static_cast<emDrawMode>(DRAW_MODE_ALPHA | (mirror ? DRAW_MODE_BACKSIDE : 0));
    // The stage is drawn with the default map, which holds the car shadows, and the cars with the
    // stage map.
    if (shadow != nullptr) shadow->setMaterialControlShadowMap(SHADOW_MAP_ID_DEFAULT);
    m_stage->drawStageAndShadow(DRAW_MODE_OPAQUE, true);
    m_stage->drawStageAndView(DRAW_MODE_OPAQUE);
    if (shadow != nullptr) shadow->setMaterialControlShadowMap(SHADOW_MAP_ID_STAGE);
    drawCarAndShadow(m_active_machine_id, car_opaque, false);
    m_stage->drawSky(DRAW_MODE_OPAQUE);
    m_stage->drawSky(DRAW_MODE_ALPHA);
    if (clFragileManager::isLive()) {
        // Forward is taken as +z when there is no rule.
        stVector3 forward = {0.0f, 0.0f, 1.0f};
        if (const clGameRule* r = rule()) {
            r->getCarPostureForward(m_active_machine_id, &forward.x, &forward.y, &forward.z);
        }
        m_race_light->setupFragileLight(forward);
        clFragileManager::getInstance().draw();
        m_race_light->putLight();
    }
    if (shadow != nullptr) shadow->setMaterialControlShadowMap(SHADOW_MAP_ID_DEFAULT);
    m_stage->drawStageAndShadow(DRAW_MODE_ALPHA, true);
    m_stage->drawStageAndView(DRAW_MODE_ALPHA);
    if (shadow != nullptr) shadow->setMaterialControlShadowMap(SHADOW_MAP_ID_STAGE);
    drawCarAndShadow(m_active_machine_id, car_alpha, false);

    // The zoom blur follows the own car's boost and speed.
    if (const clGameRule* r = rule()) {
        const clCarObject* own = m_car_object_list[m_active_machine_id];
        const float speed = own->getForce_().calcLength();
        const float power = r->getBoostPower(m_active_machine_id);
        m_blur->setState(disp == 0);
        m_blur->setFocusLine(r->isBoostNow(m_active_machine_id));
        // Speed 10 with power 0.5 gives 1.5 × 0.5 × min(0.72, 1) = 0.54. Speed factors reach their
        // cap of 1 from about 13.9. Without a rule the blur keeps its earlier settings.
        m_blur->setFeadPer(std::clamp(1.5f * power * std::min(0.072f * speed, 1.0f), 0.0f, 1.0f));
    }
    m_blur->draw(other);

    if (clEffectManager::isLive()) {
        clEffectManager::getInstance().draw(clEffectManager::TYPE_ID_NOT_BONUS);
    }
    if (clCarBrokenPieceManager::isLive()) {
        clCarBrokenPieceManager::getInstance().draw();
    }
    if (clCarSmokeManager::isLive()) {
        clCarSmokeManager::getInstance().draw();
    }
    // The frame buffer is unbound before the view is popped and the glare is drawn.
    if (fbo != nullptr) {
        fbo->unbind();
    }
    g.popView();

    // The glare of the zone the car is in, over the picture of the other buffer.
    raceZoneGlare(*m_hdr);
    m_hdr->draw_(other, false, -1.0f);

    // Sprites are drawn without any entries being added this frame.
    m_cSpriteMgr->begin();
    m_cSpriteMgr->end();
    m_cSpriteMgr->draw();
    m_race_console->draw();

    m_flip ^= 1;
    ++m_iFrameCount;
    // This clears only in frames drawn before run() has reset m_clear.
    if (m_clear && nsGameReplay::l_end) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}
