#pragma once

#include <memory>

#include "kernel/error_disp.h"
#include "kernel/steer_device_packet.h"
#include "service/steer_error_disp.h"

class clSteerDualDevice;

// The boot's steering stage: the input calibration checked, then the units
// reset and self-checked, with retries. Stepped once a frame (the boot and
// the test pages).
class clSteerInit {
public:
    clSteerInit();
    ~clSteerInit();

    // One pass; true when the stage is over (done, or its error screen is).
    bool exec();
    void draw();
    emErrorId checkError();
    bool isError() const { return m_error; }
    emErrorId getErrorId() const { return m_error_disp != nullptr ? m_error_disp->getErrorId() : ERROR_ID_NO; }

    static constexpr const char* MARKER_PATH = "/var/tmp/steer_init";

private:
    void setError_();
    void retry_();

    const bool m_error_check = true;
    clSteerDualDevice& m_steer_device;
    std::unique_ptr<clSteerErrorDisp> m_error_disp;
    int m_flick = 0;
    int m_mode = 0;
    int m_retry = 6;
    bool m_error = false;
    emSteerDeviceResultCode m_result = SDRC_WAIT;
    int m_wait = 240;
};
