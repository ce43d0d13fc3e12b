#pragma once

#include "kernel/singleton.h"

// Declarations the frame loop needs until the lamps and menu force feedback
// are built.
enum emHeadLedPattern {
    LED_SINGLE_RACE_SHOCK = 0,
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
    static inline emHeadLedPattern sm_last_pattern = LED_SINGLE_RACE_SHOCK;
};

class clMenuLED : public teSingleton<clMenuLED> {
public:
    void exec() {}
};

class clMenuFFB : public teSingleton<clMenuFFB> {
public:
    void exec() {}
    bool m_steer_use = false;
    bool m_on_sw = false;
};
