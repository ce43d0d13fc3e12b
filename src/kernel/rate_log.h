#pragma once

#include <cstdint>

#include "base/clock.h"

// Messages that outside traffic can repeat at any rate (a stranger on the
// link, a peer's dropped packets): at most one line a period, the lines held
// back counted into the next one printed.
class clRateLog {
public:
    explicit clRateLog(clClock& clock = clClock::system(), int64_t period_us = 1000000);

    void say(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Every line asked for, printed or held back.
    int64_t count() const { return m_count; }

private:
    clClock& m_clock;
    int64_t m_period_us;
    int64_t m_last_us = 0;
    bool m_said = false;
    int64_t m_held = 0;
    int64_t m_count = 0;
};
