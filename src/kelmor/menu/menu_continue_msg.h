#pragma once

#include <memory>

#include "sprite/sprite_anime.h"

class clSpriteManager;

// The versus continue's result message, on a sprite manager given or one of
// its own; a started message holds its last frame.
class clMenuContinueMsg {
public:
    enum emMsg {
        MSG_SINGLE = 0,
        MSG_REMATCH_2 = 1,
        MSG_REMATCH_3 = 2,
        MSG_REMATCH_4 = 3,
        MSG_NO_CONTINUE = 4,
        MSG_NONE = 5,
    };

    explicit clMenuContinueMsg(clSpriteManager* hmng);
    ~clMenuContinueMsg();

    void start(emMsg hmsg);
    void update();
    bool isBound() const;
    void draw();
    const clSpriteAnime& getAnim() const { return *m_anim; }

private:
    clSpriteManager* m_spr_mng;
    bool m_spr_mng_create = false;
    int m_state = 0;
    std::unique_ptr<clSpriteAnime> m_anim;
};
