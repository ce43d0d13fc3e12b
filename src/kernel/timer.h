#pragma once

#include <sys/time.h>

// A stopwatch on the time of day, and the time of day of the last buffer
// swap, which input recording and the play bookkeeping read.
class clTimer {
public:
    void startReal()
    {
        gettimeofday(&m_top_tv, nullptr);
        m_top = double(m_top_tv.tv_sec) + double(m_top_tv.tv_usec) * 1e-6;
    }
    // Microseconds since startReal(); 0 before it.
    long getRealDiff_nMicro() const
    {
        if (m_top < 0.0) {
            return 0;
        }
        timeval now;
        gettimeofday(&now, nullptr);
        return (now.tv_sec - m_top_tv.tv_sec) * 1000000L + (now.tv_usec - m_top_tv.tv_usec);
    }

    double m_top = -1.0;
    timeval m_top_tv{};

    static inline timeval frameTod{};
};
