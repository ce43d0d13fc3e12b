/*
 * Plays one animation of the car-select part, choosing its row by state, and draws it with the
 * position, scale and colour transform read from the getters. ST_NONE stops both updating and
 * drawing, and loadSprite and freeSprite handle that animation's sprites.
 */
#include "kelmor/menu/menu_car_select_part.h"

#include "kelmor/menu/menu_util.h"
#include "sprite/sprite_id.h"

namespace {

// One row per state, indexed by the state value, so any state passed to setState other than
// ST_NONE must be below 8.
const stAnimData ANIM_DATA[8] = {
    {ANM_FEND, 1, 19},    {ANM_FLOOP, 21, 119}, {ANM_FEND, 141, 39}, {ANM_FLOOP, 181, 119},
    {ANM_FEND, 301, 39},  {ANM_FEND, 341, 39},  {ANM_FEND, 381, 38}, {ANM_FLOOP, 420, 0},
};

}  // namespace

clMenuCarSelectPart::clMenuCarSelectPart() : m_anim(std::make_unique<clSpriteAnime>(menuMainLayer())) {}

clMenuCarSelectPart::~clMenuCarSelectPart() {}

void clMenuCarSelectPart::setState(emState hs)
{
    m_state = hs;
    if (hs != ST_NONE) {
        startAnimRow(*m_anim, nsSpriteId::ANIME_ID_SEL_CAR_PART_CAR, ANIM_DATA[hs]);
    }
}

void clMenuCarSelectPart::update()
{
    if (m_state != ST_NONE) {
        m_anim->update();
    }
}

// Reports bound when there is no state to play.
bool clMenuCarSelectPart::isBound() const { return m_state == ST_NONE || m_anim->isBound(); }

void clMenuCarSelectPart::draw()
{
    // Drawing also needs m_show; update keeps stepping the animation while it is hidden.
    if (m_state == ST_NONE || !m_show) {
        return;
    }
    m_anim->setPosition(getPosX(), getPosY());
    m_anim->setScale(getScaleX(), getScaleY());
    m_anim->setColorTransform(getFactorRed(), getFactorGreen(), getFactorBlue(), getFactorAlpha(), getOffsetRed(),
                              getOffsetGreen(), getOffsetBlue(), getOffsetAlpha());
    drawThroughMenuCore(*m_anim);
}

void clMenuCarSelectPart::loadSprite() { loadAnimeSprites(nsSpriteId::ANIME_ID_SEL_CAR_PART_CAR); }

void clMenuCarSelectPart::freeSprite() { freeAnimeSprites(nsSpriteId::ANIME_ID_SEL_CAR_PART_CAR); }
