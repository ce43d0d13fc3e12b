#pragma once

#include "kernel/singleton.h"

// Declaration the frame loop needs until the JVS manager is built.
class clJVS : public teSingleton<clJVS> {
public:
    void idle() {}
    void update() {}
    bool checkTestSwitch() { return false; }
    void clearTestSwitch() {}
    bool checkStartSwitch() { return false; }
    void clearStartSwitch() {}
};
