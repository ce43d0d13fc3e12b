// The race picture, until it is built: the stage seen from the race camera.
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_after_decl.h"
#include "kelmor/race/race_camera_decl.h"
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
