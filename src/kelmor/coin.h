#pragma once

#include "kernel/singleton.h"

// Declaration the frame loop needs until the coin display is built.
class clCoin : public teSingleton<clCoin> {
public:
    void draw_() {}
    void update_() {}
    bool isEnoughCredit() { return false; }
    void setJumpFlag(bool) {}
    void clearJumpMode() {}
};
