#pragma once

#include "kernel/singleton.h"

#include "kelmor/head_led.h"
#include "kelmor/race/race_led.h"

// Declarations the frame loop needs until the menu lamps and force feedback
// are built.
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
