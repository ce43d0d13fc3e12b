/*
 * Keeps the overlay's state number, its fade counter and its two animations. The owner moves the
 * state with start, decide and end, and calls update and draw. isBound reports the idle and the
 * two looping states, where the overlay waits for its owner.
 */
#pragma once

#include <memory>

#include "base/game_def-kelmor.h"
#include "sprite/sprite_anime.h"

// The versus stage select's darkening overlay: the waiting message, then the
// decided stage's name.
class clMenuStageSelectDecide {
public:
    clMenuStageSelectDecide();
    ~clMenuStageSelectDecide() {}

    void start();
    void decide(nsKelmorGameDef::emStageId hstage);
    void end();
    void update();
    bool isBound() const { return m_state == 0 || m_state == 3 || m_state == 6; }
    void draw();
    int getState() const { return m_state; }
    const clSpriteAnime& getDecideAnim() const { return *m_anim_decide; }

    static void loadSprite();
    static void freeSprite();

private:
    int m_state = 0;
    float m_count = 0.0f;
    std::unique_ptr<clSpriteAnime> m_anim_wait;
    std::unique_ptr<clSpriteAnime> m_anim_decide;
};
