/*
 * Drives the continue countdown's animation and its digits. The time is clamped by clampWidgetTime
 * in the constructor and in each setTime. setState plays the ANIM_DATA row for the state and
 * redraws the digits. setTime replays a short run only when the clamped time changes. In ST_NONE,
 * update and draw do nothing and isBound is true.
 */
#include "kelmor/menu/menu_continue_time.h"

#include "kelmor/menu/menu_util.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

namespace {

using namespace nsSpriteId;

// Indexed by emState: ST_IN reads row 0 and ST_OUT row 1. ST_NONE returns before reaching the
// table.
const stAnimData ANIM_DATA[2] = {{ANM_FEND, 1, 39}, {ANM_FEND, 220, 20}};

}  // namespace

clMenuContinueTime::clMenuContinueTime(int htime, clSpriteManager* hmng) : m_spr_mng(hmng), m_time(clampWidgetTime(htime))
{
    if (m_spr_mng == nullptr) {
        m_spr_mng = new clSpriteManager(100);
        m_spr_mng_create = true;
    }
    m_anim = std::make_unique<clSpriteAnime>(m_spr_mng);
}

clMenuContinueTime::~clMenuContinueTime()
{
    if (m_spr_mng_create) {
        delete m_spr_mng;
    }
    m_anim.reset();
}

void clMenuContinueTime::setState(emState hs)
{
    m_state = hs;
    if (hs == ST_NONE) {
        return;
    }
    startAnimRow(*m_anim, ANIME_ID_SEL_CONTINUE_TIME, ANIM_DATA[hs]);
    setTimeDigits(*m_anim, m_time, hs == ST_OUT ? IMAGE_ID_SEL_WAIT_TIME_4 : IMAGE_ID_SEL_WAIT_TIME_5);
}

void clMenuContinueTime::setTime(int ht)
{
    const int t = clampWidgetTime(ht);
    // Calling this each frame with an unchanged time does not restart the animation.
    if (t == m_time) {
        return;
    }
    // A time of 5 or less passes 100 and 40, and a higher time passes 41 and 58, so counting from
    // 6 down to 5 changes the run played.
    m_anim->setAnime(ANIME_ID_SEL_CONTINUE_TIME, ANM_FEND, t <= 5 ? 100 : 41, t <= 5 ? 40 : 58, 10000);
    setTimeDigits(*m_anim, t, IMAGE_ID_SEL_WAIT_TIME_5);
    m_time = t;
}

void clMenuContinueTime::update()
{
    if (m_state != ST_NONE) {
        m_anim->update();
    }
}

bool clMenuContinueTime::isBound() const { return m_state == ST_NONE || m_anim->isBound(); }

void clMenuContinueTime::draw()
{
    if (m_state == ST_NONE) {
        return;
    }
    m_spr_mng->begin();
    m_anim->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    m_spr_mng->end();
    m_spr_mng->draw();
}

void clMenuContinueTime::loadSprite() { loadAnimeSprites(ANIME_ID_SEL_CONTINUE_TIME); }

void clMenuContinueTime::freeSprite() { freeAnimeSprites(ANIME_ID_SEL_CONTINUE_TIME); }
