/*
 * Drives the wait entry background: the state picks a row of ANIM_DATA, update() hands one-shot
 * rows over to the loop row after them, and draw() renders through the menu core. In ST_NONE
 * neither update() nor draw() does anything.
 */
#include "kelmor/menu/menu_wait_entry_back.h"

#include "kelmor/menu/menu_util.h"
#include "sprite/sprite_id.h"

namespace {

using namespace nsSpriteId;

// Rows are indexed by emState 0 to 9, and each odd row is the loop that the row before it hands
// over to.
const stAnimData ANIM_DATA[10] = {
    {ANM_FEND, 1, 39},    {ANM_FLOOP, 41, 59},  {ANM_FLOOP, 141, 19}, {ANM_FLOOP, 161, 59}, {ANM_FEND, 221, 29},
    {ANM_FLOOP, 251, 59}, {ANM_FEND, 311, 29},  {ANM_FLOOP, 341, 59}, {ANM_FEND, 401, 29},  {ANM_FLOOP, 431, 59},
};

}  // namespace

clMenuWaitEntryBack::clMenuWaitEntryBack() : m_anim(std::make_unique<clSpriteAnime>(menuMainLayer())) {}

void clMenuWaitEntryBack::setState(emState hs)
{
    m_state = hs;
    // ST_NONE leaves the animation as it was, but nothing updates or draws it any more.
    if (hs != ST_NONE) {
        startAnimRow(*m_anim, ANIME_ID_SEL_WAIT_CUS, ANIM_DATA[hs]);
    }
}

void clMenuWaitEntryBack::update()
{
    if (m_state == ST_NONE) {
        return;
    }
    // The one-shot states (and the ready state at its first wrap) go on to
    // the loop that follows them in the table.
    const bool one_shot = m_state == ST_IN || m_state == ST_READY || m_state == ST_ENTRY || m_state == ST_CANCEL ||
                          m_state == ST_DECIDE_VS;
    if (one_shot && m_anim->isBound()) {
        setState(static_cast<emState>(m_state + 1));
    }
    m_anim->update();
}

// With no state, the widget counts as finished.
bool clMenuWaitEntryBack::isBound() const { return m_state == ST_NONE || m_anim->isBound(); }

void clMenuWaitEntryBack::draw()
{
    if (m_state != ST_NONE) {
        drawThroughMenuCore(*m_anim);
    }
}

void clMenuWaitEntryBack::setOtherPlayerBox(bool hshow)
{
    m_anim->setImageReplace(IMAGE_ID_SEL_WAIT_WINDOW2, hshow ? IMAGE_ID_SEL_WAIT_WINDOW2 : IMAGE_ID_HIDE);
}

void clMenuWaitEntryBack::loadSprite() { loadAnimeSprites(ANIME_ID_SEL_WAIT_CUS); }

void clMenuWaitEntryBack::freeSprite() { freeAnimeSprites(ANIME_ID_SEL_WAIT_CUS); }
