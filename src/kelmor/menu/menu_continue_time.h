/*
 * Declares the continue countdown, whose state picks the animation row it plays and whose time
 * both the constructor and setTime clamp.
 */
#pragma once

#include <memory>

#include "sprite/sprite_anime.h"

class clSpriteManager;

// The continue countdown: drawn on a sprite manager given, or one of its own.
class clMenuContinueTime {
public:
    // ST_IN and ST_OUT index the animation table; ST_NONE stops update and draw.
    enum emState {
        ST_NONE = -1,
        ST_IN = 0,
        ST_OUT = 1,
    };

    clMenuContinueTime(int htime, clSpriteManager* hmng);
    ~clMenuContinueTime();

    void setState(emState hs);
    emState getState() const { return m_state; }
    void setTime(int ht);
    int getTime() const { return m_time; }
    void setPosition(float hx, float hy) { m_anim->setPosition(hx, hy); }
    void update();
    bool isBound() const;
    void draw();
    clSpriteAnime* getAnim() { return m_anim.get(); }

    static void loadSprite();
    static void freeSprite();

private:
    clSpriteManager* m_spr_mng;
    bool m_spr_mng_create = false;
    emState m_state = ST_NONE;
    std::unique_ptr<clSpriteAnime> m_anim;
    int m_time;
};
