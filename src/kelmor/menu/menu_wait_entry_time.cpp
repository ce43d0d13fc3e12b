/*
 * Shows the wait entry countdown. setState plays the in or out row together with the digits;
 * setTime restarts a tick animation and the digits only when the clamped time changes.
 */
#include "kelmor/menu/menu_wait_entry_time.h"

#include "kelmor/menu/menu_util.h"
#include "sprite/sprite_id.h"

namespace {

using namespace nsSpriteId;

const stAnimData ANIM_DATA[2] = {{ANM_FEND, 1, 39}, {ANM_FEND, 220, 20}};

}  // namespace

// An out-of-range time is clamped, so 150 becomes 99.
clMenuWaitEntryTime::clMenuWaitEntryTime(int htime)
    : m_anim(std::make_unique<clSpriteAnime>(menuMainLayer())), m_time(clampWidgetTime(htime))
{
}

void clMenuWaitEntryTime::setState(emState hs)
{
    m_state = hs;
    if (hs == ST_NONE) {
        return;
    }
    startAnimRow(*m_anim, ANIME_ID_SEL_WAIT_TIME, ANIM_DATA[hs]);
    // The units digit goes in placeholder 4 for the out row and in placeholder 5 otherwise.
    setTimeDigits(*m_anim, m_time, hs == ST_OUT ? IMAGE_ID_SEL_WAIT_TIME_4 : IMAGE_ID_SEL_WAIT_TIME_5);
}

void clMenuWaitEntryTime::setTime(int ht)
{
    const int t = clampWidgetTime(ht);
    // Calling this every frame with the same time leaves the playing animation alone.
    if (t == m_time) {
        return;
    }
    // The last five seconds have their alarm look.
    m_anim->setAnime(ANIME_ID_SEL_WAIT_TIME, ANM_FEND, t <= 5 ? 101 : 41, t <= 5 ? 39 : 59, 10000);
    setTimeDigits(*m_anim, t, IMAGE_ID_SEL_WAIT_TIME_5);
    m_time = t;
}

void clMenuWaitEntryTime::update()
{
    if (m_state != ST_NONE) {
        m_anim->update();
    }
}

bool clMenuWaitEntryTime::isBound() const { return m_state == ST_NONE || m_anim->isBound(); }

void clMenuWaitEntryTime::draw()
{
    if (m_state != ST_NONE) {
        drawThroughMenuCore(*m_anim);
    }
}

void clMenuWaitEntryTime::loadSprite() { loadAnimeSprites(ANIME_ID_SEL_WAIT_TIME); }

void clMenuWaitEntryTime::freeSprite() { freeAnimeSprites(ANIME_ID_SEL_WAIT_TIME); }
