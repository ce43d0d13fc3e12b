// The race picture, until it is built: the stage seen from the race camera.
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_after_decl.h"
#include "kelmor/race/race_camera_decl.h"
#include "kelmor/race/stage.h"

void clRace::draw()
{
    if (m_rank_manager_create && m_rank_manager == nullptr) {
        m_rank_manager = std::make_unique<clRankManager>(clGameIo::getInstance().getStageId(), false);
    }
    m_camera->setup(false);
    m_stage->updateDrawShadowStage();
    m_stage->updateDrawStage();
    m_stage->updateDrawSky();
    m_stage->updateStageDropShadow();
    m_stage->drawSky(DRAW_MODE_ALL);
    m_stage->drawStageAndView(DRAW_MODE_OPAQUE);
    m_stage->drawStageAndShadow(DRAW_MODE_OPAQUE, false);
    m_stage->drawStageAndShadow(DRAW_MODE_ALPHA, false);
    m_stage->drawStageAndView(DRAW_MODE_ALPHA);
}
