#pragma once

#include "sprite/sprite_anime.h"

class clSpriteManager;

// The tips screen's loading gauge: a black sheet slides right off the bar as
// the loading goes on.
class clLoadingBar {
public:
    explicit clLoadingBar(clSpriteManager* hsprite_manager);
    virtual ~clLoadingBar();

    // Progress 0 to 1; outside values are clamped.
    void setOffset(float hoffset);
    float getOffset() const { return m_offset; }
    void update();
    void draw();

private:
    clSpriteAnime m_loading_a;
    clSpriteAnime m_loading_black;
    clSpriteAnime m_loading_b;
    float m_offset_x = 0.0f;
    float m_offset_y = 0.0f;
    float m_offset = 0.0f;
};
