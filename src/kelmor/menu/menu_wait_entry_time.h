/*
 * Declares the wait entry countdown, which keeps its time clamped to 0..99 and owns one animation.
 * Its sprites load and free per animation id through the static calls.
 */
#pragma once

#include <memory>

#include "sprite/sprite_anime.h"

// The two-digit countdown of the wait entry.
class clMenuWaitEntryTime {
public:
    // ST_IN and ST_OUT index the animation table.
    enum emState {
        ST_NONE = -1,
        ST_IN = 0,
        ST_OUT = 1,
    };

    explicit clMenuWaitEntryTime(int htime);
    ~clMenuWaitEntryTime() {}

    void setState(emState hs);
    emState getState() const { return m_state; }
    void setTime(int ht);
    int getTime() const { return m_time; }
    void update();
    bool isBound() const;
    void draw();
    const clSpriteAnime& getAnim() const { return *m_anim; }

    static void loadSprite();
    static void freeSprite();

private:
    void setDigits(int hunits_slot);

    emState m_state = ST_NONE;
    std::unique_ptr<clSpriteAnime> m_anim;
    int m_time;
};
