/*
 * Backs clClock::system() with the POSIX monotonic and real-time clocks, read in microseconds.
 */
#include "base/clock.h"

#include <ctime>

namespace {

class clSystemClock : public clClock {
public:
    int64_t monotonicUs() override { return read(CLOCK_MONOTONIC); }
    int64_t wallUs() override { return read(CLOCK_REALTIME); }
    void sleepUs(int64_t us) override
    {
        if (us <= 0) {
            return;
        }
        timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
        // When interrupted, nanosleep writes the time left into ts, so the loop sleeps only for
        // the remainder.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }

private:
    static int64_t read(clockid_t id)
    {
        timespec ts;
        clock_gettime(id, &ts);
        // Seconds times a million, plus nanoseconds truncated to whole microseconds.
        return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
    }
};

}  // namespace

clClock& clClock::system()
{
    static clSystemClock clock;
    return clock;
}
