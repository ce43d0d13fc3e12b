#pragma once

#include <cstdint>

// The program's view of time. Pacing and intervals use the monotonic reading;
// the wall clock is read only where a date or clock time is meant. Code that
// waits or paces takes a clClock so tests can drive time themselves.
class clClock {
public:
    virtual ~clClock() {}
    // Microseconds on a clock that never steps backwards.
    virtual int64_t monotonicUs() = 0;
    // Microseconds since the epoch on the wall clock (can be stepped).
    virtual int64_t wallUs() = 0;
    // Waits about us microseconds (at most; never for ever).
    virtual void sleepUs(int64_t us) = 0;

    // The real clocks of the machine.
    static clClock& system();
};
