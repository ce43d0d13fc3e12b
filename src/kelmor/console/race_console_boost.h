/*
 * Declares the boost dial class, the numbered states its drawing depends on, and read-only
 * accessors to its state, ring angle, animations and owned sprite manager.
 */
#pragma once

#include <memory>

#include "kelmor/console/console_object.h"

class clSpriteManager;

// The boost dial at the lower right: the ring fills with the boost fraction,
// a full gauge is announced and waits, a burning boost loops, a bonus
// flashes; the speed shows as three digits in km/h or mph.
class clRaceConsoleBoost {
public:
    // The numeric values matter because draw tests m_boost_state against 1 to 8 directly;
    // renumbering changes which meter layer shows.
    enum _emBoostAnimState {
        ANM_ST_START = 0,
        ANM_ST_CHAGE = 1,
        ANM_ST_ACTION1 = 2,
        ANM_ST_ACTION2 = 3,
        ANM_ST_ACTION3 = 4,
        ANM_ST_ACTION4 = 5,
        ANM_ST_BOOST_FULL = 6,
        ANM_ST_BOOST_KEEP = 7,
        ANM_ST_BOOST_ON = 8,
        ANM_ST_BOOST_END = 9,
    };
    enum _emBoostState1 {
        BST_ST1_START = 0,
        BST_ST1_CHAGE = 1,
        BST_ST1_FULL_KEEP = 2,
        BST_ST1_BOOST_ON = 3,
    };
    // Multiplied into the speed before it is split into digits.
    static const float SPEED_METER_KM;
    static const float SPEED_METER_MILE;
    static const int l_number_sprite[10];
    // The speed slots: hundreds, tens, ones.
    static const int SLOT_SPEED[3];
    // Count of flat mask sprites; MASK_DATA has one row per mask.
    static const int MASK_NUM = 4;

    explicit clRaceConsoleBoost(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsoleBoost();

    void setBoostGauge(float hboost_per, bool hboost_flag);
    void setSpeedMeter(int hspeed);
    void setSoundFlag(bool h) { m_play_sound = h; }
    bool getSoundFlag() const { return m_play_sound; }
    void update();
    void draw();

    _emBoostAnimState getBoostState() const { return m_boost_state; }
    float getGageRotation() const { return m_gage_rotation; }
    const clConsoleAnimObj& gauge() const { return *m_anim_boost_gauge; }
    const clConsoleAnimObj& gauge2() const { return *m_anim_boost_gauge2; }
    const clConsoleAnimObj& meterMask2() const { return *m_anim_boost_meter_mask2; }
    const clSpriteManager& ownSpriteManager() const { return *m_sprite_manager; }

private:
    void playBoth_(nsConsoleAnime::emRange hrange1, nsConsoleAnime::emRange hrange2);

    // Fixed at construction to one of the two unit constants.
    const float m_speed_meter;
    std::unique_ptr<clConsoleAnimObj> m_anim_boost_gauge;
    std::unique_ptr<clConsoleAnimObj> m_anim_boost_gauge2;
    std::unique_ptr<clConsoleAnimObj> m_anim_boost_meter_normal;
    std::unique_ptr<clConsoleAnimObj> m_anim_boost_meter_wheel;
    std::unique_ptr<clConsoleAnimObj> m_anim_boost_meter_full;
    std::unique_ptr<clConsoleAnimObj> m_anim_boost_meter_mask;
    std::unique_ptr<clConsoleAnimObj> m_anim_boost_meter_mask2;
    std::unique_ptr<clConsoleSprObj> m_spr_boost_meter_mask3[MASK_NUM];
    // Starts in charging, and only setBoostGauge advances it.
    _emBoostAnimState m_boost_state = ANM_ST_CHAGE;
    _emBoostState1 m_boost_gauge_state = BST_ST1_CHAGE;
    // Ring angle in degrees, from 180 when empty down to 0 when full.
    float m_gage_rotation = 0.0f;
    // Sprite manager the two gauge animations were created on; this object does not own it.
    const clSpriteManager* m_parent_sprite_manager;
    std::unique_ptr<clSpriteManager> m_sprite_manager;
    // Indexes the two-entry position tables, so it must be 0 or 1.
    int m_driver = 0;
    // When false, reaching a full gauge plays no sound.
    bool m_play_sound = true;
};
