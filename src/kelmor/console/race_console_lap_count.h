/*
 * Declares the lap counter part with its two animations, its digit tables and the placeholder
 * images its counter animation replaces.
 */
#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "base/game_def-kelmor.h"

class clSpriteManager;

// The lap counter (lap being driven over the total), its lap changes, and on
// the final lap the banner and the final-lap sound.
class clRaceConsoleLapCount {
public:
    static const int nLapNumTable[5];
    static const int nLapNumTable_add[5];
    // Placeholder images in the counter animation for the old lap, the total and the new lap. Each
    // has a second _ADD placeholder written from nLapNumTable_add.
    static const int SLOT_OLD = 967;
    static const int SLOT_TOTAL = 519;
    static const int SLOT_NEW = 1400;
    static const int SLOT_OLD_ADD = 1580;
    static const int SLOT_TOTAL_ADD = 1697;
    static const int SLOT_NEW_ADD = 2367;

    clRaceConsoleLapCount(clSpriteManager* hsprite_manager, nsKelmorGameDef::emGameMode hmode);
    virtual ~clRaceConsoleLapCount();

    void setTotalLap(int total);
    void setLap(int completed);
    void update();
    void draw();

    const clConsoleAnimObj& counter() const { return *m_anim_obj; }
    const clConsoleAnimObj& banner() const { return *m_anim_obj_finallap; }
    int getNowLap() const { return m_now_lap; }
    bool isStartAnimEnd() const { return m_start_anim_end; }

private:
    std::unique_ptr<clConsoleAnimObj> m_anim_obj;
    std::unique_ptr<clConsoleAnimObj> m_anim_obj_finallap;
    nsKelmorGameDef::emGameMode m_game_mode;
    int m_now_lap = 1;
    int m_total_lap = 0;
    bool m_start_flag = true;
    // Set from the counter animation's bound state; setLap() does nothing while this is false.
    bool m_start_anim_end = false;
    // Set when a final range starts; update() clears it when the loop begins.
    bool m_final_lap_flag = false;
};
