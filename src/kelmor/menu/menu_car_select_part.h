/*
 * Declares the car-select panel of one car: a dummy box placed by its owner that holds its own
 * sprite animation, a state from emState and a show flag. setImageReplace and getAnim reach the
 * animation directly, and loadSprite and freeSprite are class-wide.
 */
#pragma once

#include <memory>

#include "sprite/sprite_anime.h"
#include "sprite/sprite_anime_replace.h"

// The panel of one car on the car select, placed as a box by its owner.
class clMenuCarSelectPart : public clSpriteAnimeDummyBox {
public:
    enum emState {
        ST_NONE = -1,
        ST_IN = 0,
        ST_LOOP_OFF = 1,
        ST_SWITCH_OFF_ON = 2,
        ST_LOOP_ON = 3,
        ST_SWITCH_ON_OFF = 4,
        ST_DICIDE = 5,
        ST_DICIDE_OTHER = 6,
        ST_NOT_DICIDE = 7,
    };

    clMenuCarSelectPart();
    ~clMenuCarSelectPart() override;

    void setState(emState hs);
    emState getState() const { return m_state; }
    void update();
    bool isBound() const;
    void draw();
    void setImageReplace(int hsrc, int hdst) { m_anim->setImageReplace(hsrc, hdst); }
    void setShow(bool hshow) { m_show = hshow; }
    bool getShow() const { return m_show; }
    const clSpriteAnime& getAnim() const { return *m_anim; }

    static void loadSprite();
    static void freeSprite();

private:
    bool m_show = true;
    emState m_state = ST_NONE;
    // setImageReplace and getAnim dereference this with no null check, so it must hold an
    // animation before either runs.
    std::unique_ptr<clSpriteAnime> m_anim;
};
