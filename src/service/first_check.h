#pragma once

#include "kernel/error_disp.h"

// The boot's first check: the operator's credit and network settings and the
// I/O board, judged once when the boot is made.
class clFirstCheck {
public:
    clFirstCheck();
    emErrorId getErrorId() const { return m_error_id; }

private:
    emErrorId m_error_id;
};
