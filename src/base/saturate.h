#pragma once

#include <cstdint>

// A float or double to a 32-bit integer as a cast truncates, toward zero, but
// defined for every input: values past the type's range saturate at its ends
// and a NaN gives hnan. A plain cast of such values is undefined.
inline int32_t saturateToInt32(double hv, int32_t hnan = 0)
{
    if (hv != hv) {
        return hnan;
    }
    if (hv >= 2147483647.0) {
        return INT32_MAX;
    }
    if (hv <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(hv);
}
