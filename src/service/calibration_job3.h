#pragma once

#include "base/clock.h"

class clSteerDualDevice;

// The steering test page's centring: the flat torque curve and damping set
// once (blocking), then each wheel turned by small direct torques, a frame
// at a time, to the centre stored in the input calibration, where its unit
// is told to take it as its centre. run() once a frame until it is true.
class clCalibrationJob3 {
public:
    explicit clCalibrationJob3(clClock& hclock = clClock::system());

    bool run();
    bool isError() const { return m_error; }

    bool initTRQ();
    bool initViscosity(float hmax_accel, float hsaturate);
    // One exchange period, twice over: the set-up's pace.
    void wait1Frame() { m_clock.sleepUs(33333); }

private:
    void centringStep_();
    void queueTorque_();

    clSteerDualDevice& m_steer_device;
    clClock& m_clock;
    bool m_error = false;
    int m_wait = 30;
    int m_retry = 6;
    int m_mode = 0;
    int m_total_wait = 900;
    int m_center_set[2] = {0, 0};
    unsigned int m_turn_trq[2] = {0x80, 0x80};
    int m_old_x[2] = {0x80, 0x80};
};
