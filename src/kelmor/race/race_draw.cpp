// The race picture, until it is built: the stage seen from the race camera,
// and the HUD over it.
#include "kelmor/car_object.h"
#include "kelmor/console/race_console.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_after_decl.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/point_camera.h"
#include "kelmor/race/race_light.h"
#include "kelmor/race/start_befor_camera.h"
#include "kelmor/race/start_camera.h"
#include "kelmor/race/stage.h"
#include "kernel/graphics.h"
#include "kernel/sq_app_conf.h"

void clRace::draw()
{
    if (m_result_create) {
        m_race_console->createResult(clGameIo::getInstance().getGameMode());
    }
    if (m_rank_manager_create && m_rank_manager == nullptr) {
        m_rank_manager = std::make_unique<clRankManager>(clGameIo::getInstance().getStageId(), false);
    }
    m_camera->setup(false);
    // The countdown's and the after-goal cameras replace the race camera's view.
    if (m_cnt > 180) {
        m_start_befor_camera->setup();
    } else if (m_cnt > 0) {
        m_start_camera->set_up();
    } else if (_bPointCameraFlag || m_goal_flag) {
        m_race_point_camera->setup();
    }
    m_race_light->putLight();
    for (clCarObject* car : m_car_object_list) {
        if (car != nullptr) {
            car->updateDraw_(0);
            car->updateDrawShadow_(0);
        }
    }
    m_stage->updateDrawShadowStage();
    m_stage->updateDrawStage();
    m_stage->updateDrawSky();
    m_stage->updateStageDropShadow();
    m_stage->drawSky(DRAW_MODE_ALL);
    m_stage->drawStageAndView(DRAW_MODE_OPAQUE);
    m_stage->drawStageAndShadow(DRAW_MODE_OPAQUE, false);
    m_stage->drawStageAndShadow(DRAW_MODE_ALPHA, false);
    m_stage->drawStageAndView(DRAW_MODE_ALPHA);
    m_race_console->draw_model();

    // The HUD over the whole screen.
    clGraphics& g = clGraphics::getInstance();
    const clView race_view = g.getView();
    g.pushView(false);
    clView& hud = g.getView();
    hud = race_view;
    hud.setDrawRect(0, 0, clSqAppConf::isLive() ? clSqAppConf::getInstance().m_screen_xsize : 1280,
                    clSqAppConf::isLive() ? clSqAppConf::getInstance().m_screen_ysize : 768);
    hud.setup();
    m_race_console->draw();
    g.popView();
}
