#pragma once

#include <vector>

// What the result screens must show, worked out here from the published
// tables and rules, never by the screens' own routines.
namespace expected {

// The result panels' digit pictures 0 to 9.
const int kResultDigit[10] = {1761, 1548, 576, 2392, 96, 1762, 2052, 2028, 2517, 738};
// Grade letters SSS to E.
const int kGradeImage[8] = {1817, 1907, 62, 492, 371, 1069, 2543, 1891};
// Grade bounds in seconds per stage, best first.
const float kGradeBound[4][7] = {
    {136.999f, 139.999f, 142.999f, 149.999f, 157.999f, 164.999f, 179.999f},
    {145.999f, 148.999f, 151.999f, 159.999f, 167.999f, 174.999f, 189.999f},
    {149.999f, 152.999f, 155.999f, 159.999f, 164.999f, 179.999f, 189.999f},
    {182.999f, 184.999f, 186.999f, 195.999f, 199.999f, 204.999f, 209.999f},
};

// The grade of a finished race: the number of bounds the time exceeds.
inline int grade(int hstage, float hseconds)
{
    int g = 0;
    while (g < 7 && hseconds > kGradeBound[hstage][g]) ++g;
    return g;
}

// A time as seven digits, tens of minutes first: -1 for a blank tens of
// minutes. Milliseconds are the single-precision product, truncated.
inline std::vector<int> clock(float hseconds)
{
    const float product = hseconds * 1000.0f;
    long ms = product <= 0.0f ? 0 : long(product);
    if (ms > 5999999) ms = 5999999;
    const long tens_min = ms / 600000, min = ms / 60000 % 10, sec = ms % 60000;
    return {tens_min == 0 ? -1 : int(tens_min), int(min), int(sec / 10000), int(sec / 1000 % 10),
            int(sec / 100 % 10),  int(sec / 10 % 10), int(sec % 10)};
}

// Points as seven digits, millions first: -1 for the blank leading zeros;
// the units always show.
inline std::vector<int> points(long hvalue)
{
    std::vector<int> d(7, -1);
    bool lead = true;
    for (int i = 0; i < 7; ++i) {
        long place = 1;
        for (int k = i; k < 6; ++k) place *= 10;
        const int digit = int(hvalue / place % 10);
        lead = lead && digit == 0 && i < 6;
        d[size_t(i)] = lead ? -1 : digit;
    }
    return d;
}

}  // namespace expected
