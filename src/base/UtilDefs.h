#pragma once

#include <atomic>
#include <string>

// Hits of FloatValueIsNaN. Vehicle, effect and drawing code on several threads
// count into it.
extern std::atomic<int> NaNcounter;

// True for a NaN or an infinity (exponent bits all ones); counts the hit and
// changes nothing.
bool FloatValueIsNaN(float value);

bool checkStringLength(const std::basic_string<char>& str, int size);
bool checkStringLength(const std::basic_string<unsigned char>& str, int size);
bool checkStringLength2(const std::string& str0, const std::string& str1, int size);

extern "C" char* DebugLogTime();
