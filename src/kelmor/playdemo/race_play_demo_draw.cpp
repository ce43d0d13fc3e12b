// The picture of the replay behind the ending.
#include "kelmor/playdemo/race_play_demo.h"

#include "kelmor/race/camera.h"
#include "kelmor/race/point_camera.h"
#include "kelmor/race/race_light.h"
#include "kelmor/race/stage.h"
#include "kelmor/race/start_befor_camera.h"
#include "kelmor/race/start_camera.h"
#include "kernel/debug_font.h"
#include "kernel/draw_object.h"

void clRacePlayDemo::draw()
{
    if (!m_bDrawFlag) {
        return;
    }
    DebugString(3, 3, "Count = %+d( %+d )", m_iFrameCount, m_iFrameCount / 60);
    DebugString(3, 4, "Frame = %+d( %+d )", m_load_log_frame, m_load_log_frame / 60);
    clGraphics& g = clGraphics::getInstance();
    g.pushView(true);
    if (!m_bCameraStop) {
        m_camera->setup(m_bCockpitCamera);
    }
    if (nsGameReplay::l_end) {
        m_race_point_camera->setup();
        if (m_start_wait_2 > 180) {
            m_start_befor_camera->setup();
        } else if (m_start_wait_2 >= 1) {
            m_start_camera->set_up();
        }
    }
    DrawObjectClipFlagSet(m_start_wait_2 <= 354);
    m_race_light->putLight();
    m_stage->updateDrawShadowStage();
    m_stage->updateDrawStage();
    m_stage->updateDrawSky();
    m_stage->updateStageDropShadow();
    m_stage->drawStageAndView(DRAW_MODE_OPAQUE);
    m_stage->drawSky(DRAW_MODE_ALL);
    g.popView();
    m_flip ^= 1;
    ++m_iFrameCount;
}

void clRacePlayDemo::drawCarAndShadow(nsKelmorGameDef::emPlayerId, emDrawMode, bool) {}
