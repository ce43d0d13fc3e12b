/*
 * The overlay is driven by m_state. State 1 darkens the screen to half over about ten updates.
 * State 2 plays the waiting message in until it is bound, then state 3 loops it. decide runs the
 * message out (state 4), plays the stage-name animation in (state 5), then loops it (state 6). end
 * fades everything out over about ten updates (state 7) and returns to idle (state 0). update
 * advances the state before stepping the animations, and draw picks the animation by state.
 */
#include "kelmor/menu/menu_stage_select_decide.h"

#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/menu_util.h"
#include "sprite/sprite_id.h"

namespace {

using namespace nsSpriteId;

// The name image of each stage.
const int STAGE_DATA[4] = {IMAGE_ID_SEL_STAGE_NAME_L_CAN, IMAGE_ID_SEL_STAGE_NAME_L_JUN, IMAGE_ID_SEL_STAGE_NAME_L_VAL,
                           IMAGE_ID_SEL_STAGE_NAME_L_HIL};

}  // namespace

clMenuStageSelectDecide::clMenuStageSelectDecide()
    : m_anim_wait(std::make_unique<clSpriteAnime>(menuMainLayer())),
      m_anim_decide(std::make_unique<clSpriteAnime>(menuMainLayer()))
{
    m_anim_wait->setAnime(ANIME_ID_SEL_CAR_SELECT_MES_WAIT, ANM_STOP, 1, 0, 10000);
    m_anim_decide->setAnime(ANIME_ID_SEL_STAGE_SELECT_VS_DECIDE, ANM_STOP, 1, 0, 10000);
}

void clMenuStageSelectDecide::start()
{
    // Resetting both animations lets the overlay be started again after an earlier decide.
    m_anim_wait->setAnime(ANIME_ID_SEL_CAR_SELECT_MES_WAIT, ANM_STOP, 1, 0, 10000);
    m_anim_decide->setAnime(ANIME_ID_SEL_STAGE_SELECT_VS_DECIDE, ANM_STOP, 1, 0, 10000);
    m_state = 1;
    m_count = 0.0f;
}

void clMenuStageSelectDecide::decide(nsKelmorGameDef::emStageId hstage)
{
    // State 4 waits for this run-out to be bound before the stage name plays.
    m_anim_wait->setAnime(ANIME_ID_SEL_CAR_SELECT_MES_WAIT, ANM_BEND, 1, 15, 10000);
    const int stage = static_cast<int>(hstage);
    // The placeholder name image is swapped for the chosen stage's name, for example stage 2 gives
    // STAGE_DATA[2]. Ids outside 0 to 3 hide it.
    m_anim_decide->setImageReplace(IMAGE_ID_SEL_STAGE_NAME_L_CAN,
                                   stage >= 0 && stage < 4 ? STAGE_DATA[stage] : IMAGE_ID_HIDE);
    m_state = 4;
    m_count = 0.0f;
}

void clMenuStageSelectDecide::end()
{
    m_state = 7;
    m_count = 0.0f;
}

void clMenuStageSelectDecide::update()
{
    switch (m_state) {
    case 0:
        return;
    case 1:
        // The count doubles as the darkening rate; draw uses 0.5 * m_count, so alpha climbs from 0
        // to 0.5.
        m_count += 0.1f;
        if (m_count >= 1.0f) {
            m_anim_wait->setAnime(ANIME_ID_SEL_CAR_SELECT_MES_WAIT, ANM_FEND, 1, 15, 10000);
            m_state = 2;
            m_count = 0.0f;
        }
        break;
    case 2:
        if (m_anim_wait->isBound()) {
            m_anim_wait->setAnime(ANIME_ID_SEL_CAR_SELECT_MES_WAIT, ANM_FLOOP, 16, 60, 10000);
            m_state = 3;
        }
        break;
    case 4:
        if (m_anim_wait->isBound()) {
            m_anim_decide->setAnime(ANIME_ID_SEL_STAGE_SELECT_VS_DECIDE, ANM_FEND, 1, 15, 10000);
            m_state = 5;
        }
        break;
    case 5:
        if (m_anim_decide->isBound()) {
            m_anim_decide->setAnime(ANIME_ID_SEL_STAGE_SELECT_VS_DECIDE, ANM_FLOOP, 16, 60, 10000);
            m_state = 6;
        }
        break;
    case 7:
        m_count += 0.1f;
        if (m_count >= 1.0f) {
            m_state = 0;
            m_count = 0.0f;
        }
        break;
    default:
        break;
    }
    // When state 7 reaches 0, the animations stop being stepped from the same update.
    if (m_state != 0) {
        m_anim_wait->update();
        m_anim_decide->update();
    }
}

void clMenuStageSelectDecide::draw()
{
    // Nothing is drawn when idle or without a menu core.
    if (m_state == 0 || !clMenuCore::isLive()) {
        return;
    }
    clMenuCore& core = clMenuCore::getInstance();
    if (m_state == 1) {
        fillScreen(0.0f, 0.0f, 0.0f, 0.5f * m_count);
        return;
    }
    const bool fading = m_state == 7;
    // For example, a count of 0.4 in state 7 gives a backdrop of 0.3 and draws the name at 0.6.
    fillScreen(0.0f, 0.0f, 0.0f, fading ? (1.0f - m_count) * 0.5f : 0.5f);
    core.beginSprite();
    // States 2 to 4 show the waiting message; states 5 to 7 show the stage name.
    if (m_state <= 4) {
        m_anim_wait->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    } else if (fading) {
        m_anim_decide->draw(nsSprite::BLEND_MODE_SRC_ALPHA_DES_INVERTSRC_ALPHA, 1.0f - m_count);
    } else {
        m_anim_decide->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
    core.endSprite();
    core.drawSprite(false, false);
}

void clMenuStageSelectDecide::loadSprite()
{
    loadAnimeSprites(ANIME_ID_SEL_CAR_SELECT_MES_WAIT);
    loadAnimeSprites(ANIME_ID_SEL_STAGE_SELECT_VS_DECIDE);
}

void clMenuStageSelectDecide::freeSprite()
{
    freeAnimeSprites(ANIME_ID_SEL_CAR_SELECT_MES_WAIT);
    freeAnimeSprites(ANIME_ID_SEL_STAGE_SELECT_VS_DECIDE);
}
