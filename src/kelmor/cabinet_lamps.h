#pragma once

#include "kernel/singleton.h"

// Declarations the frame loop needs until the lamps, menu force feedback,
// seat alerts and device-recovery display are built.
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

class clMotionControlAlert : public teSingleton<clMotionControlAlert> {
public:
    void draw() {}
    void run() {}
};

class clKelmorDeviceRecoverMotion : public teSingleton<clKelmorDeviceRecoverMotion> {
public:
    void draw() {}
    void run() {}
};
