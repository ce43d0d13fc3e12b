/*
 * Escapes bytes in one pass over at most hmax of them. The string overload passes the data and
 * size, so a zero byte inside a string is escaped rather than ending the text.
 */
#include "base/log_text.h"

std::string LogText(const char* hbytes, size_t hsize, size_t hmax)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // A null pointer gives an empty string, with no "..." even when hsize is above zero.
    if (hbytes == nullptr) {
        return out;
    }
    // For example, hsize 100 with hmax 80 escapes 80 bytes and then appends "...".
    const size_t n = hsize < hmax ? hsize : hmax;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(hbytes[i]);
        // The backslash is doubled so that a literal "\x41" in the input cannot pass for an
        // escape.
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    if (hsize > n) {
        out += "...";
    }
    return out;
}

std::string LogText(const std::string& hbytes, size_t hmax) { return LogText(hbytes.data(), hbytes.size(), hmax); }
