// The race picture, until it is built: the stage seen from the race camera.
#include "kelmor/car_object.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_after_decl.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/point_camera.h"
#include "kelmor/race/race_light.h"
#include "kelmor/race/start_befor_camera.h"
#include "kelmor/race/start_camera.h"
#include "kelmor/race/stage.h"

namespace {
// The draw-object passes: opaque, translucent, all.
const int PASS_OPAQUE = 5;
const int PASS_ALPHA = 2;
const int PASS_ALL = 7;
}  // namespace

void clRace::draw()
{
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
    m_stage->drawSky(PASS_ALL);
    m_stage->drawStageAndView(PASS_OPAQUE);
    m_stage->drawStageAndShadow(PASS_OPAQUE, false);
    m_stage->drawStageAndShadow(PASS_ALPHA, false);
    m_stage->drawStageAndView(PASS_ALPHA);
}
