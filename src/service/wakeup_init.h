#pragma once

#include <functional>
#include <memory>

#include "kernel/error_disp.h"

class clFirstCheck;
class clJvsInit;
class clSteerInit;
class clSheetInitMDX;
class clNetInit;

// The cabinet's boot: the settings and the I/O board checked, the seat and
// the force-feedback wheels brought to their start, the linked cabinets
// agreed, each fault a numbered screen held until the test switch. Every
// stage draws its own frames; only the wheels' centring runs in the frame
// loop of the application.
class clWakeupInit {
public:
    clWakeupInit(bool hjvs_init, bool hsteer_init, bool hnetwork_init, bool hsheet_init, bool htest_mode);
    ~clWakeupInit();

    void run();
    // The operator asked for the test mode during the boot.
    bool jumpTestMode() const { return m_jump_test_mode; }
    // A boot frame found no input devices: start-up shuts down and ends with code 1.
    bool isFailed() const { return m_failed; }

    // One boot frame drawing hdraw; hbetween runs after the I/O board's
    // update and before the input devices'. False (and the boot failed)
    // without input devices.
    bool frame(const std::function<void()>& hdraw, const std::function<void()>& hbetween = nullptr);
    // The test switch after a frame: true (the boot jumps to the test mode)
    // when it was pressed; hlatch: the I/O board's latched switch counts too.
    bool testSwitch(bool hlatch = true);
    // A boot frame and the test switch: false when the boot is to end here.
    bool frameAndSwitch(const std::function<void()>& hdraw, bool hlatch = true);

    // Boot frames a one-second pause lasts.
    static constexpr int SECOND_FRAMES = 60;

private:
    bool runSteering_();

    const bool m_test_mode;
    const bool m_jvs_init;
    const bool m_network_init;
    const bool m_sheet_init;
    bool m_steer_init = false;
    std::unique_ptr<clFirstCheck> m_first_check;
    std::unique_ptr<clJvsInit> m_jvs;
    std::unique_ptr<clSteerInit> m_steer;
    std::unique_ptr<clSheetInitMDX> m_sheet;
    std::unique_ptr<clNetInit> m_net;
    bool m_jump_test_mode = false;
    bool m_failed = false;
};
