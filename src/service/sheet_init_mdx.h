#pragma once

#include "kernel/error_disp.h"

// The boot's seat stage: the seat's motor board checked, then the seat
// brought to its neutral position. Stepped once a frame (the boot and the
// test pages).
class clSheetInitMDX {
public:
    clSheetInitMDX();

    // True when the stage is over; an error holds it (false) for good.
    bool waitInit();
    // The seat test page's step: the same as the boot's.
    bool run() { return waitInit(); }
    void draw();
    emErrorId getErrorId() const { return m_error_id; }
    bool isErrorStop() const { return m_is_error_stop; }

    static constexpr const char* MARKER_PATH = "/var/tmp/motion_board_init";

private:
    unsigned int m_mode = 0;
    unsigned int m_flick = 0;
    emErrorId m_error_id = ERROR_ID_NO;
    bool m_is_error_stop = false;
};
