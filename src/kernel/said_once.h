#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/clock.h"

// Says each message once a while: a file that every model names is reported
// once per load, not once per model, and said again by a load after the
// quiet period. Keys of files are taken with the working folder in front, so
// the same relative name under another folder is another file.
class clSaidOnce {
public:
    explicit clSaidOnce(int64_t hquiet_us = 60 * 1000000LL, clClock& hclock = clClock::system())
        : m_quiet_us(hquiet_us), m_clock(hclock)
    {
    }

    // True when hkey was not said within the quiet period; it counts as said.
    bool first(const std::string& hkey);
    bool firstFile(const std::string& hpath);

private:
    int64_t m_quiet_us;
    clClock& m_clock;
    std::map<std::string, int64_t> m_said;
};
