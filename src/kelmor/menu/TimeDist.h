#pragma once

#include <memory>

#include "sprite/sprite_anime.h"
#include "sprite/sprite_anime_replace.h"

// The two-digit time of the select screens: red at or below a threshold, and
// a short roll when the value changes.
class clTimeDist : public clSpriteAnimeDummyBox {
public:
    clTimeDist(int hred_time, int htime, float hx, float hy);
    ~clTimeDist() override;

    void setTime(int ht);
    int getTime() const { return m_now_time; }
    void update();
    void draw(nsSprite::emBlendMode hblend, float halpha);
    // The digit shown in a slot image (a global image id), or -1 when hidden.
    int getSlotDigit(int hslot_image) const;

    // The ten digit images, held from the menu core's start to its end.
    static void loadSprite();
    static void freeSprite();

private:
    // Hides the ten slots and puts the digits in those the time uses.
    void showDigits_();

    int m_red_time;
    int m_now_time;
    int m_past_time;
    std::unique_ptr<clSpriteAnime> m_anm;
    int m_frame = 70;
};
