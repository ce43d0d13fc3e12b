#pragma once

#include "kelmor/menu/menu_sprite_load.h"
#include "sprite/sprite_anime.h"

class clSpriteManager;

// A countdown in seconds, stepped once a frame, that sounds the menu alarm on
// entering each of its last whole seconds.
class clCountDownTimer {
public:
    // halarm: the whole second the alarm starts at; negative for none.
    clCountDownTimer(int htime, int halarm);
    virtual ~clCountDownTimer() {}

    void start() { m_start = true; }
    void stop() { m_start = false; }
    void reset(int htime);
    void setFloat(float ht);
    float getFloat() const { return m_fTime; }
    void clear();
    int time() const;
    bool isTimeout() const { return m_fTime <= 0.0f; }
    void update();

private:
    int m_alart_time;
    float m_fTime;
    int m_nLastSec = -1;
    bool m_start = false;
};

// Seconds a frame of the application configuration.
float menuFramePeriod();

// A quad of one colour over the whole screen.
void fillScreen(float hr, float hg, float hb, float ha);

// One row of a widget's animation table: play mode, first frame, frame count
// (0: to the end of the animation).
struct stAnimData {
    ANM anm;
    int start;
    int size;
};

// Restarts a widget's animation on a row of its table.
void startAnimRow(clSpriteAnime& hanim, int hanime_id, const stAnimData& hrow);
// Draws one widget animation through the menu core's layers and flushes them.
void drawThroughMenuCore(clSpriteAnime& hanim);
// The menu core's main sprite layer, or null without a core.
clSpriteManager* menuMainLayer();

// The wait-entry and continue countdowns: a time clamped to 0..99, and its
// digits put in the units placeholder given and the tens placeholder.
int clampWidgetTime(int ht);
void setTimeDigits(clSpriteAnime& hanim, int htime, int hunits_slot);
