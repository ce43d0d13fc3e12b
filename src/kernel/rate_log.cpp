/*
 * Prints a formatted line to standard error at most once a period, counting the lines dropped
 * meanwhile and adding that count to the next line printed.
 */
#include "kernel/rate_log.h"

#include <cstdarg>
#include <cstdio>

clRateLog::clRateLog(clClock& clock, int64_t period_us) : m_clock(clock), m_period_us(period_us) {}

void clRateLog::say(const char* fmt, ...)
{
    ++m_count;
    const int64_t now = m_clock.monotonicUs();
    // m_said makes the first call print whatever m_last_us holds.
    if (m_said && now - m_last_us < m_period_us) {
        ++m_held;
        return;
    }
    char line[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    if (m_held > 0) {
        std::fprintf(stderr, "%s (and %lld more like it since the last)\n", line, static_cast<long long>(m_held));
    } else {
        std::fprintf(stderr, "%s\n", line);
    }
    m_said = true;
    m_last_us = now;
    m_held = 0;
}
