/*
 * Shows a notice while the seat returns to rest after a race. setFlag raises or lowers the notice
 * and reloads its counters; it ignores calls when no seat is configured or the flag is unchanged.
 * run, called once a frame, selects the animation and arms 90 frames of drawing while the flag is
 * up. draw spends those frames.
 */
#include "kelmor/device/kelmor_device-recovery_motion.h"

#include "kernel/sq_app_conf.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

bool clKelmorDeviceRecoverMotion::create()
{
    if (sm_instance == nullptr) {
        sm_instance = new clKelmorDeviceRecoverMotion();
    }
    return true;
}

// Both animations draw through this one sprite manager, so it must outlive them.
clKelmorDeviceRecoverMotion::clKelmorDeviceRecoverMotion()
    : m_sprite_manager(std::make_unique<clSpriteManager>(16)),
      m_stop(std::make_unique<clSpriteAnime>(m_sprite_manager.get())),
      m_move(std::make_unique<clSpriteAnime>(m_sprite_manager.get()))
{
    m_stop->setAnime(nsSpriteId::ANIME_ID_SEL_ERROR, ANM_FLOOP, 0, 90, 10000);
    m_stop->setImageReplace(765, 2348);
    m_move->setAnime(nsSpriteId::ANIME_ID_SEL_ERROR, ANM_FLOOP, 0, 90, 10000);
    m_move->setImageReplace(765, 2345);
    m_main_loop_wait = clSqAppConf::getInstance().m_advertize_recover_positon_timer;
    clFrameDevice::attach(SLOT_RECOVER_MOTION, this);
}

clKelmorDeviceRecoverMotion::~clKelmorDeviceRecoverMotion()
{
    clFrameDevice::detach(SLOT_RECOVER_MOTION, this);
    // The animations are released before the manager they draw through.
    m_move.reset();
    m_stop.reset();
    m_sprite_manager.reset();
}

void clKelmorDeviceRecoverMotion::setFlag(bool b)
{
    if (!clSqAppConf::getInstance().m_sheet || m_flag == b) {
        return;
    }
    m_flag = b;
    m_main_loop_wait = clSqAppConf::getInstance().m_advertize_recover_positon_timer;
    m_safty_wait = 90;
    // -1 hides the notice until the next run selects an animation.
    m_disp = -1;
}

void clKelmorDeviceRecoverMotion::draw()
{
    // Draws nothing before run selects an animation, after the armed frames are spent, or while
    // the flag is down.
    if (m_disp < 0 || m_draw_time <= 0 || !m_flag) {
        return;
    }
    --m_draw_time;
    clSpriteAnime& a = m_disp == 0 ? *m_stop : *m_move;
    m_sprite_manager->begin();
    a.update();
    a.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    m_sprite_manager->end();
    m_sprite_manager->draw();
}

void clKelmorDeviceRecoverMotion::run()
{
    m_disp = 1;
    // Re-armed every frame, so drawing continues for as long as the flag stays up and run keeps
    // being called.
    m_draw_time = m_flag ? 90 : 0;
}
