#pragma once

#include "base/clock.h"
#include "base/singleton.h"
#include "service/application.h"

// Powers the force-feedback wheels for the menus and parks them afterwards.
// The frame loop runs exec() while a power-on is in force.
class clMenuFFB : public teSingleton<clMenuFFB>, public clFrameDevice {
public:
    enum emStatus {
        STATUS_ON = 0,
        STATUS_OFF = 1,
        STATUS_OFF_WAIT = 2,
        STATUS_TERMINAL = 3,
    };

    // hclock paces waitOffPower's polls.
    static clMenuFFB* create(clClock& hclock = clClock::system());
    ~clMenuFFB() override;

    bool onPower(bool hleft, bool hright);
    void offPower();
    void exec();
    // Polls once a second until the wheels are parked; gives up after
    // kWaitLimitUs on the clock.
    void waitOffPower();
    void waitOffPower(int64_t hlimit_us);

    bool isSteerUse() const { return m_steer_use; }
    bool isOnSwitch() const { return m_on_sw; }
    // The wheel's menu feel runs only while the wheel is in use and switched on.
    void runFrame() override
    {
        if (isSteerUse() && isOnSwitch()) {
            exec();
        }
    }
    int getFrame() const { return m_frame; }
    emStatus getRequest(int hwheel) const { return m_work[hwheel].m_request; }
    emStatus getNow(int hwheel) const { return m_work[hwheel].m_now; }

    static constexpr int64_t kWaitLimitUs = 10 * 1000000;

private:
    explicit clMenuFFB(clClock& hclock);
    void step();
    void endPower();

    struct stWork {
        emStatus m_request;
        emStatus m_now;
    };

    bool m_steer_use;
    bool m_on_sw = false;
    int m_wait = 0;
    int m_retry_wait = 30;
    int m_frame = 0;
    stWork m_work[2] = {{STATUS_OFF, STATUS_OFF}, {STATUS_OFF, STATUS_OFF}};
    clClock& m_clock;
};
