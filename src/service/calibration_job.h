#pragma once

#include <functional>
#include <memory>

#include "kernel/error_disp.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "service/calibration.h"

class clSteerDualDevice;
class clSteerErrorDisp;

// Drives each force-feedback wheel to the centre stored in the input
// calibration and tells its unit that this is its centre: servo on, no
// self-centring, damping, small pushes until the raw position is the centre,
// then the wheels parked. Runs as a fiber of the frame loop and is its own
// draw callback while it runs.
class clCalibrationJob : public clFiber, public clGraphics::clCallback {
public:
    clCalibrationJob();
    ~clCalibrationJob() override;

    void* run(void* hparam) override;
    void draw() override;

    // The error to show for the units' state, ERROR_ID_NO when all is well.
    static emErrorId checkError();
    bool setServoEnable(bool hon);
    bool initViscosity(float hmax_accel, float hsaturate);

    // Per wheel: 0 searching, 1 centre found, 2 done. Read by the boot.
    static int sm_center_set[2];
    static bool sm_error;

    // The next direct-torque byte for a wheel at x (previously at hold_x)
    // whose centre is target: 128 (none) at the centre and wherever the wheel
    // crosses it; else one step more each frame the wheel does not come,
    // within 125..131. Below 128 turns toward higher readings.
    static unsigned int turnTorque(int htarget, int hx, int hold_x, unsigned int htrq);

    static constexpr int TOTAL_WAIT = 900;

private:
    // Queues under the device lock and waits by the retry rule; false when
    // the retries are used up.
    bool waitRetry_(const std::function<void()>& hqueue);
    void centringStep_();
    void queueTorque_();
    // Parks both wheels, each step only after the one before succeeded.
    bool park_();
    // The ends: each shows its error screen until it is over.
    void errorEnd_(bool hpark);
    void timeOutEnd_();
    void showError_();
    // Leaves the frame loop: the sequence exits and the fiber ends.
    void end_();

    clCalibration m_calibration;
    std::unique_ptr<clSteerErrorDisp> m_error_disp;
    clSteerDualDevice& m_steer_device;
    int m_flick = 0;
    int m_mode = 0;
    int m_total_wait = TOTAL_WAIT;
    unsigned int m_turn_trq[2] = {128, 128};
    int m_old_x[2];
    // A unit takes one command a frame: the centre value and the set-centre
    // go in two acknowledged frames, and a resend repeats what was sent.
    enum emCenterCommand { CENTER_COMMAND_NONE, CENTER_COMMAND_INIT, CENTER_COMMAND_SET };
    emCenterCommand m_center_command[2] = {CENTER_COMMAND_NONE, CENTER_COMMAND_NONE};
    unsigned char m_center_x[2] = {0, 0};
};
