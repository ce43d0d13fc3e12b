#pragma once

#include <memory>

#include "sprite/sprite_anime.h"

class clSpriteManager;

// The credit prompt: insert coin, insert more coins or press start, with the
// credits needed. A new request first lets the part on show finish.
class clMenuWaitEntryCredit {
public:
    enum emState {
        ST_NONE = -1,
        ST_INS_COIN = 0,
        ST_INS_MORE_COIN = 1,
        ST_PRESS_START = 2,
    };

    // hmng null: drawn through the menu core's main layer.
    clMenuWaitEntryCredit(int hneed_credit, clSpriteManager* hmng, bool hcontinue);
    ~clMenuWaitEntryCredit() {}

    void setNeedCredit(int hn);
    void setState(emState hs) { m_state = hs; }
    emState getState() const { return m_state; }
    // The part of the animation on show (0 to 8), -1 for none.
    int getPart() const { return m_anim_st; }
    void update();
    void draw();
    const clSpriteAnime& getAnim() const { return *m_anim; }

    static void loadSprite();
    static void freeSprite();

private:
    void startPart(int hpart);

    const bool _bContinue;
    emState m_state = ST_NONE;
    std::unique_ptr<clSpriteAnime> m_anim;
    int m_anim_st = -1;
    int m_need_credit = 0;
    clSpriteManager* m_sprite_manager;
};
