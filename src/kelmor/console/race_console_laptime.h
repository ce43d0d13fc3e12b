/*
 * Declares the lap time part: digit-to-image tables, the placeholder set of each clock, one total
 * clock, four lap lines with their states and one top-time clock.
 */
#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "base/game_def-kelmor.h"

class clSpriteManager;

// The total race time as m:ss.sss in every mode; in time attack also one
// line per lap (up to four) and the top time.
class clRaceConsoleLapTime {
public:
    static const int LAP_LINE_NUM = 4;
    // Each table maps a digit from 0 to 9 to an image.
    static const int NumberTable[10];
    static const int NumberTableAdd[10];
    static const int NumberTableLap[10];
    static const int NumberTpTime[10];
    static const int NumberTpTime_Add[10];
    // Placeholders in the digit order m, 10 s, s, 1/10, 1/100, 1/1000.
    static const int SLOT_TOTAL[6];
    static const int SLOT_TOTAL_ADD[6];
    static const int SLOT_LAP_RUN[6];
    static const int SLOT_LAP_FIX[6];
    // Placeholder that takes the line's lap number.
    static const int SLOT_LAP_NUMBER = 2628;
    static const int SLOT_TOP[6];
    static const int SLOT_TOP_ADD[6];

    clRaceConsoleLapTime(clSpriteManager* hsprite_manager, nsKelmorGameDef::emGameMode hmode);
    virtual ~clRaceConsoleLapTime();

    void update();
    void draw();
    void setTotalTime(float seconds);
    void setZoneTime(float seconds);
    void setTrueLapTime(float seconds, int lap);
    void setTopTime(float seconds);
    // Takes a time and does nothing with it.
    void setTrueTime(float) {}

    const clConsoleAnimObj& totalTime() const { return *m_anim_total_time; }
    // Null outside time attack; i must be 0 to 3 here and in getZoneTimeState().
    const clConsoleAnimObj* zoneTime(int i) const { return m_anim_zone_time[i].get(); }
    const clConsoleAnimObj* topTime() const { return m_anim_top_time.get(); }
    int getZoneTimeState(int i) const { return kZoneTimeState[i]; }
    int getNowLap() const { return _nNowLap; }

private:
    std::unique_ptr<clConsoleAnimObj> m_anim_total_time;
    std::unique_ptr<clConsoleAnimObj> m_anim_zone_time[LAP_LINE_NUM];
    std::unique_ptr<clConsoleAnimObj> m_anim_top_time;
    float m_zone_time_stack[LAP_LINE_NUM] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Per line: 0 hidden, 1 running, 2 fixed.
    int kZoneTimeState[LAP_LINE_NUM] = {0, 0, 0, 0};
    nsKelmorGameDef::emGameMode m_game_mode;
    // Index of the running line; it stays at 3 after the last line is fixed.
    int _nNowLap = 0;
};
