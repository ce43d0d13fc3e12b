// The race picture, until it is built: the stage seen from the race camera.
#include "kelmor/car_object.h"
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
#include "kernel/debug_font.h"

// The frame's effects: made with the player's camera mode once every car
// has handed its status over, then the brake lights, the effect groups, the
// debris and the smoke.
void clRace::drawEffects_()
{
    if (clEffectManager::isLive()) {
        clEffectManager& fx = clEffectManager::getInstance();
        fx.update(m_camera->getDispMode());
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
    drawEffects_();

    // Until the HUD is built: the race's state as debug text.
    const clGameIo& io = clGameIo::getInstance();
    DebugString(2, 2, "STAGE %d  COUNT %d", static_cast<int>(io.getStageId()), m_cnt);
    if (clRaceService::isLive()) {
        const clGameRule& r = clRaceService::getInstance().getGameRule();
        const nsKelmorGameDef::emPlayerId own = m_active_machine_id;
        DebugString(2, 3, "LAP %d/%d  TIME %.2f  POSITION %d/%d", r.getLapNum(own, true) + 1, r.getMaxTrueLap(),
                    r.getTime(), r.getRank(own) + 1, static_cast<int>(m_car_enemy_object_list.size()) + 1);
        DebugString(2, 4, "BOOST %.2f%s", r.getBoostPower(own), r.isBoostNow(own) ? "  BOOSTING" : "");
    }
    if (const clCarObject* car = m_car_object_list[m_active_machine_id]) {
        const clVector3& p = car->getPosition_();
        DebugString(2, 5, "SPEED %.0f KM/H  AT %.0f %.0f %.0f", car->getSpeedKM_(), p.x, p.y, p.z);
    }
}
