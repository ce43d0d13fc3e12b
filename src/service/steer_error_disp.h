#pragma once

#include "kernel/error_disp.h"

// The steering stage's error screen: an unrecognised drive board is shown
// for a while and then passed over, every other error holds the boot.
class clSteerErrorDisp {
public:
    explicit clSteerErrorDisp(emErrorId herror_id);

    // True when the screen is over.
    bool run();
    void draw();
    // Frames a screen is shown, or -1 for one that stays until the test switch.
    static int getWaitTime(emErrorId herror_id);
    emErrorId getErrorId() const { return m_error_id; }

private:
    emErrorId m_error_id;
    int m_wait;
    bool m_skip;
};
