/*
 * Declares the wait entry background, whose emState values double as rows of its animation table.
 * Each object owns one animation; sprites load and free per animation id through the static calls.
 */
#pragma once

#include <memory>

#include "sprite/sprite_anime.h"

// The wait entry's background and frame.
class clMenuWaitEntryBack {
public:
    // In ST_NONE the widget neither updates nor draws.
    enum emState {
        ST_NONE = -1,
        ST_IN = 0,
        ST_LOOP = 1,
        ST_READY = 2,
        ST_READY_LOOP = 3,
        ST_ENTRY = 4,
        ST_ENTRY_LOOP = 5,
        ST_CANCEL = 6,
        ST_CANCEL_LOOP = 7,
        ST_DECIDE_VS = 8,
        ST_DECIDE_VS_LOOP = 9,
    };

    clMenuWaitEntryBack();
    ~clMenuWaitEntryBack() {}

    void setState(emState hs);
    emState getState() const { return m_state; }
    void update();
    bool isBound() const;
    void draw();
    void setOtherPlayerBox(bool hshow);
    clSpriteAnime* getAnim() { return m_anim.get(); }

    static void loadSprite();
    static void freeSprite();

private:
    emState m_state = ST_NONE;
    std::unique_ptr<clSpriteAnime> m_anim;
};
