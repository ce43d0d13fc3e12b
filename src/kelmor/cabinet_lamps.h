#pragma once

#include "kernel/singleton.h"

// Declarations the frame loop needs until the lamps and menu force feedback
// are built.
class clHeadLed : public teSingleton<clHeadLed> {
public:
    void run() {}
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
