#pragma once

#include "kernel/error_disp.h"

class clWakeupInit;

// The boot's link stage: the link started, this cabinet announced, every
// configured cabinet waited for, their settings, versions and board regions
// compared, and the shared settings taken over from the cabinets.
class clNetInit {
public:
    enum emErrorInit {
        ERROR_INIT_NO = 0,
        ERROR_INIT_1304 = 1,  // a cabinet runs another version
        ERROR_INIT_1305 = 2,  // a cabinet has another board region
        ERROR_INIT_TERMINAL = 3,
    };

    // The stage, in the boot's frames; false when the boot is to end here.
    bool run(clWakeupInit& hboot);
    // The version and region check of the connected cabinets.
    emErrorInit check();
    // The cabinets' colours, cabinet 1's difficulty and winner-continue rule
    // and the largest server id, into the game; false, changing nothing,
    // while cabinet 1's information has not arrived.
    bool takeOver();

    // Boot frames the stage waits for the cabinets at most (two minutes).
    static constexpr int FRAME_LIMIT = 7200;

private:
    // Shows a link error until the test switch; always false.
    bool holdError_(clWakeupInit& hboot, emErrorId herror_id, bool hstop_link);
    bool pause_(clWakeupInit& hboot, int hframes);

    emErrorInit m_error = ERROR_INIT_NO;
    bool m_appears[ERROR_INIT_TERMINAL] = {};
};

// The link stage's screen: each cabinet's row (this one bright, the others
// grey) and, while the totals agree, a turning bar.
void DispNetInit(const char* const* hrows, int hcount, int hown, int hframe, bool hspinner);
