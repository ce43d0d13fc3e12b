#pragma once

#include <memory>

#include "kernel/error_disp.h"
#include "kernel/steer_device_packet.h"
#include "service/steer_error_disp.h"

class clSteerDualDevice;

// The steering units brought from power-up to use: reset and self-checked,
// with retries, a unit that fails its check left out. Stepped once a frame:
// by the boot with its error screen (which first checks the input
// calibration), and by the steering test page without one.
class clSteerInit {
public:
    explicit clSteerInit(bool herror_check = true);
    ~clSteerInit();

    // One pass; true when the stage is over: done, or failed (at once
    // without the error screen, else when that screen is over).
    bool run();
    void draw();
    emErrorId checkError();
    bool isError() const { return m_error; }
    emErrorId getErrorId() const { return m_error_disp != nullptr ? m_error_disp->getErrorId() : ERROR_ID_NO; }

    static constexpr const char* MARKER_PATH = "/var/tmp/steer_init";

private:
    void setError_();
    void retry_();

    const bool m_error_check;
    clSteerDualDevice& m_steer_device;
    std::unique_ptr<clSteerErrorDisp> m_error_disp;
    int m_flick = 0;
    int m_mode = 0;
    int m_retry = 6;
    bool m_error = false;
    emSteerDeviceResultCode m_result = SDRC_WAIT;
    int m_wait = 240;
};
