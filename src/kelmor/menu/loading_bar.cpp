/*
 * Drives three looping sprite animations as one gauge. setOffset stores the progress, update
 * places the black layer by that progress before stepping all three animations, and draw draws
 * them in the order a, black, b.
 */
#include "kelmor/menu/loading_bar.h"

#include "sprite/sprite_id.h"

clLoadingBar::clLoadingBar(clSpriteManager* hsprite_manager)
    : m_loading_a(hsprite_manager), m_loading_black(hsprite_manager), m_loading_b(hsprite_manager)
{
    m_loading_a.setAnime(nsSpriteId::ANIME_ID_SEL_TIPS_LOADING_A, ANM_FLOOP, 0, 0, 10000);
    m_loading_black.setAnime(nsSpriteId::ANIME_ID_SEL_TIPS_LOADING_BLACK, ANM_FLOOP, 0, 0, 10000);
    m_loading_b.setAnime(nsSpriteId::ANIME_ID_SEL_TIPS_LOADING_B, ANM_FLOOP, 0, 0, 10000);
    m_loading_a.loadSprite();
    m_loading_black.loadSprite();
    m_loading_b.loadSprite();
}

clLoadingBar::~clLoadingBar()
{
    m_loading_a.freeSprite();
    m_loading_black.freeSprite();
    m_loading_b.freeSprite();
}

void clLoadingBar::setOffset(float hoffset)
{
    // Not a number reads as no progress.
    m_offset = hoffset > 1.0f ? 1.0f : (hoffset > 0.0f ? hoffset : 0.0f);
}

void clLoadingBar::update()
{
    m_loading_a.setPosition(m_offset_x, m_offset_y);
    // The black layer moves 600 pixels over the full range: an offset of 0.5 puts it 300 pixels to
    // the right of the bar.
    m_loading_black.setPosition(600.0f * m_offset + m_offset_x, m_offset_y);
    m_loading_b.setPosition(m_offset_x, m_offset_y);
    m_loading_a.update();
    m_loading_black.update();
    m_loading_b.update();
}

void clLoadingBar::draw()
{
    m_loading_a.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    m_loading_black.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    m_loading_b.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
}
