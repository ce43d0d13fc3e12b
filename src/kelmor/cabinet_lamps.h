#pragma once

#include "kernel/singleton.h"

// Declarations the frame loop needs until the head and race lamps are built.
enum emHeadLedPattern {
    LED_LOGO = 0,
    LED_TITLE = 1,
    LED_DEMO = 2,
    LED_TIPS = 3,
    LED_MENU = 4,
    LED_GAME_OVER = 5,
    LED_SINGLE_RACE = 6,
    LED_SINGLE_RACE_SHOCK = 7,
    LED_NOT_SINGLE_RACE = 8,
    LED_RESULT = 9,
    LED_OUT = 10,
    LED_NO_ACTION = 11,
    LED_TERMINAL = 12,
};

class clHeadLed : public teSingleton<clHeadLed> {
public:
    void run() {}
    // Counted until the lamps are built; called with or without an instance.
    static void init(emHeadLedPattern hpattern, int)
    {
        ++sm_init_count;
        sm_last_pattern = hpattern;
    }
    static inline int sm_init_count = 0;
    static inline emHeadLedPattern sm_last_pattern = LED_NO_ACTION;
    // The stop state the race gives every frame (the car stands).
    static void setStop(bool hstop) { sm_stop = hstop; }
    static inline bool sm_stop = false;
};

// The race lamps (driver, boost and view-change lamps), counted until built.
class clgameLED {
public:
    void run(int hplayer, bool hview_only)
    {
        ++m_run_count;
        m_last_player = hplayer;
        m_last_view_only = hview_only;
    }
    int m_unison = 0;
    int m_run_count = 0;
    int m_last_player = -1;
    bool m_last_view_only = false;
};
