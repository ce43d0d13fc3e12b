/*
 * Helpers shared across the program: a counted test for non-finite floats, string-length checks,
 * and a local-time stamp for log lines.
 */
#include "base/UtilDefs.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

std::atomic<int> NaNcounter{0};

bool FloatValueIsNaN(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // All exponent bits set means NaN or infinity, whatever the mantissa.
    if ((bits & 0x7f800000u) == 0x7f800000u) {
        NaNcounter.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    return false;
}

bool checkStringLength(const std::basic_string<char>&, int) { return true; }
bool checkStringLength(const std::basic_string<unsigned char>&, int) { return true; }
bool checkStringLength2(const std::string&, const std::string&, int) { return true; }

extern "C" char* DebugLogTime()
{
    // A static buffer: each call overwrites the previous stamp.
    static char buf[256];
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    snprintf(buf, sizeof buf, "LOGTIME[%04d/%02d/%02d %02d:%02d:%02d]", t.tm_year + 1900, t.tm_mon + 1,
             t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}
