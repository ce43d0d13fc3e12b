#pragma once

#include <memory>

#include "sprite/sprite_anime.h"
#include "sprite/sprite_anime_replace.h"

class clSpriteManager;

// A player's panel of the wait entry and the versus continue: one animation
// drawn as three layers (shapes, colour overlays, texts), placed as a box.
// The two widgets differ in their text image, wins number and sprite manager.
class clMenuPlayerPanel : public clSpriteAnimeDummyBox {
public:
    enum emNumber {
        NUM_1 = 0,
        NUM_2 = 1,
        NUM_3 = 2,
        NUM_4 = 3,
    };
    enum emState {
        ST_NONE = -1,
        ST_IN = 0,
        ST_LOOP = 1,
        ST_PLAYING = 2,
        ST_ENTRY = 3,
        ST_ENTRY_LOOP = 4,
        ST_OUT = 5,
    };

    void setState(emState hs);
    emState getState() const { return m_state; }
    void update();
    bool isBound() const;
    const clSpriteAnime& getLayer(int hlayer) const { return *m_anim[hlayer]; }

    static void loadSprite();
    static void freeSprite();

protected:
    // hwins < 0: the wait entry's panel (no wins, its own entry text), on
    // the menu core's main layer. Otherwise the continue panel, on hmng or,
    // when that is null, on a sprite manager of its own.
    clMenuPlayerPanel(emNumber hnumber, bool hactive, int hwins, clSpriteManager* hmng);
    ~clMenuPlayerPanel() override;
    void placeLayers();

    std::unique_ptr<clSpriteManager> m_own_mng;
    clSpriteManager* m_spr_mng;
    emNumber m_number;
    emState m_state = ST_NONE;
    float m_count = 0.0f;
    std::unique_ptr<clSpriteAnime> m_anim[3];
    bool m_active;
};

class clMenuWaitEntryPart : public clMenuPlayerPanel {
public:
    clMenuWaitEntryPart(emNumber hnumber, bool hactive);
    void draw();
};

class clMenuContinuePart : public clMenuPlayerPanel {
public:
    // hmng null: the panel draws on a sprite manager of its own.
    clMenuContinuePart(emNumber hnumber, int hwins, bool hactive, clSpriteManager* hmng);
    void draw();
};
