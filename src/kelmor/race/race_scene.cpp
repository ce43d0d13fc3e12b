/*
 * Builds and tears down the shared pieces a race scene draws and collides with. It makes the model
 * cache, the car display container and the shadow map only when start-up has not already made
 * them, sets the stage's ground and wall layers, fills grid-placed car records, makes a one-view
 * camera and opens each frame's scene pass. startUpCarModels records in l_start_up what it
 * created, so endCarModels destroys just those, and the two are called in that order around a
 * scene. makeCamera reads the race service's configuration, so it needs the service live.
 */
#include "kelmor/race/race_scene.h"

#include <GL/gl.h>

#include <algorithm>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "kelmor/car/car_disp_container.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_light.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/stage.h"
#include "kernel/graphics.h"
#include "kernel/shadow_map.h"
#include "kernel/sq_app_conf.h"

using namespace nsKelmorGameDef;

namespace nsRaceScene {

namespace {

// Player cars share types in pairs: an id at or below CAR_ID_PLAYER_CAR_END gives id / 2, so id 5
// in that range gives type 2. Other cars count their offset from CAR_ID_OTHER_CAR_TOP in groups of
// seven, capped at 2: offset 9 gives 1, and offset 30 gives 4, held to 2.
emCarType carTypeOf(emCarId hcar)
{
    if (hcar <= CAR_ID_PLAYER_CAR_END) {
        return static_cast<emCarType>(hcar / 2);
    }
    return static_cast<emCarType>(std::min(2, (hcar - CAR_ID_OTHER_CAR_TOP) / 7));
}

// What a scene made in start-up's place.
struct stStartUpStandIn {
    // Each flag is set only for a piece this scene created, so endCarModels leaves alone what
    // start-up owns.
    bool cache = false;
    bool container = false;
    bool shadow_map = false;
};
stStartUpStandIn l_start_up;

}  // namespace

void startUpCarModels()
{
    if (!clDrawObjectCache::isLive()) {
        l_start_up.cache = true;
        clDrawObjectCache::create(1024);
        for (int id = CAR_ID_TOP; id <= CAR_ID_END; ++id) {
            const emCarId car = static_cast<emCarId>(id);
            // Player cars load only their shadow model; other cars load the body plus the low and
            // mid detail tyres, and null names are skipped.
            const bool player = id <= CAR_ID_PLAYER_CAR_END;
            const char* names[3] = {
                player ? clGameIo::getShadowCarFileName(car) : clGameIo::getCarBodyFileName(car),
                player ? nullptr : clGameIo::getCarTireFileName(car, TIRE_DETAIL_LOW),
                player ? nullptr : clGameIo::getCarTireFileName(car, TIRE_DETAIL_MID),
            };
            for (const char* name : names) {
                if (name != nullptr) {
                    clDrawObjectCache::load(name, clDrawObjectCache::LOAD_KEY_DEFAULT, clDrawObjectCache::kLOAD_COMMON);
                }
            }
        }
    }
    if (!clCarDispContainer::isLive()) {
        l_start_up.container = true;
        clCarDispContainer::create();
    }
    // A shadow map needs graphics; the flag takes create's result, so a failed create is not
    // destroyed later.
    if (clGraphics::isLive() && !clShadowMap::isLive()) {
        l_start_up.shadow_map = clShadowMap::create();
    }
}

void endCarModels()
{
    if (l_start_up.container) {
        clCarDispContainer::destroy();
    }
    if (l_start_up.cache) {
        clDrawObjectCache::destroy();
    }
    if (l_start_up.shadow_map) {
        clShadowMap::destroy();
    }
    // Clearing the record lets a later scene make and end its own pieces again.
    l_start_up = stStartUpStandIn();
}

void setupStageCollision(emStageId hstage)
{
    const clGameIo::sStageParam* stage = clGameIo::getStageParam(hstage);
    clGroundColl::setGround(stage->m_grd_header, nullptr);
    // An existing layer manager is reused rather than replaced.
    clPlaneHitLayerManager* layers = clPlaneHitLayerManager::isLive() ? &clPlaneHitLayerManager::getInstance()
                                                                      : clPlaneHitLayerManager::create();
    // A stage without wall headers still gets empty ground and camera layers, so both layer ids
    // exist after this call.
    if (stage->m_grdw_header != nullptr) {
        layers->createLayer(PLANE_LAYER_ID_GROUND, *stage->m_grdw_header, 128);
    } else {
        layers->createLayer(PLANE_LAYER_ID_GROUND, 128);
    }
    clGroundColl::createWall();
    if (stage->m_grdw_camera_header != nullptr) {
        layers->createLayer(PLANE_LAYER_ID_CAMERA, *stage->m_grdw_camera_header, 128);
    } else {
        layers->createLayer(PLANE_LAYER_ID_CAMERA, 128);
    }
}

clCarObjectParam gridCarParam(emPlayerId hid, emPlayerId hgrid, emCarId hcar, emCabinetColor hcolor)
{
    // The grid place comes from slot hgrid while the player id is hid, so a car can stand on
    // another slot's place.
    const stGridSetting g = clGameIo::getInstance().getGridSettingParam(hgrid);
    clCarObjectParam p;
    p.m_player_id = hid;
    p.m_car_id = hcar;
    p.m_car_type = carTypeOf(hcar);
    p.m_color = hcolor;
    p.m_x = g.m_x;
    p.m_z = g.m_z;
    p.m_dir = g.m_dir;
    return p;
}

void updateHits(const std::vector<clCarObject*>& hcars, const std::vector<clCarEnemyObject*>& henemies)
{
    // Player slots may be null and are skipped; computer cars are not checked. Reactions run once,
    // after every car's hit pass, and only while the race service is live.
    for (clCarObject* car : hcars) {
        if (car != nullptr) {
            car->updateHit();
        }
    }
    for (clCarEnemyObject* car : henemies) {
        car->updateHit();
    }
    if (clRaceService::isLive()) {
        clRaceService::getInstance().getRaceCarCollitionReaction().update();
    }
}

std::unique_ptr<clCamera> makeCamera(emCarId hcar)
{
    // Without a configuration, the default main screen size is used.
    int width = clSqAppConf::DEFAULT_MAIN_SCREEN_XSIZE, height = clSqAppConf::DEFAULT_MAIN_SCREEN_YSIZE;
    if (clSqAppConf::isLive()) {
        width = clSqAppConf::getInstance().m_main_screen_xsize;
        height = clSqAppConf::getInstance().m_main_screen_ysize;
    }
    auto camera =
        std::make_unique<clCamera>(clRaceService::getInstance().getRaceConf(), hcar, 0, 0, width, height);
    camera->setSingleView(true);
    return camera;
}

void beginScenePass(clRaceLight& hlight, clStage& hstage)
{
    // glClear honours the depth write mask, so writes are enabled first; otherwise the depth
    // buffer would keep the last frame's values.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    hlight.putLight();
    hstage.updateDrawShadowStage();
    hstage.updateDrawStage();
    hstage.updateDrawSky();
    hstage.updateStageDropShadow();
}

}  // namespace nsRaceScene
