#pragma once

#include <sys/time.h>

#include <cstdint>

#include "base/clock.h"

// A stopwatch, and the time of the last buffer swap, which input recording
// and the race data read. Both run on the monotonic clock the frame loop
// paces on: linked cabinets compare these times within half a second, and a
// step of the time of day would age or freshen every sample at once.
class clTimer {
public:
    void startReal(clClock& hclock = clClock::system())
    {
        m_clock = &hclock;
        m_top_tv = toTimeval(hclock.monotonicUs());
        m_top = double(m_top_tv.tv_sec) + double(m_top_tv.tv_usec) * 1e-6;
    }
    // Microseconds since startReal(); 0 before it.
    long getRealDiff_nMicro() const
    {
        if (m_top < 0.0 || m_clock == nullptr) {
            return 0;
        }
        const timeval now = toTimeval(m_clock->monotonicUs());
        return (now.tv_sec - m_top_tv.tv_sec) * 1000000L + (now.tv_usec - m_top_tv.tv_usec);
    }
    // Called by the frame loop right after each swap.
    static void markFrame(clClock& hclock) { frameTod = toTimeval(hclock.monotonicUs()); }

    double m_top = -1.0;
    timeval m_top_tv{};

    static inline timeval frameTod{};

private:
    static timeval toTimeval(int64_t us)
    {
        timeval tv;
        tv.tv_sec = time_t(us / 1000000);
        tv.tv_usec = suseconds_t(us % 1000000);
        return tv;
    }

    clClock* m_clock = nullptr;
};
