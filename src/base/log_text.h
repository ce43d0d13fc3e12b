#pragma once

#include <cstddef>
#include <string>

// Enough for a path or an address line; a longer run is garbage anyway.
constexpr size_t LOG_TEXT_MAX = 80;

// Bytes from outside the program (a file, a serial reply, a script) made fit
// for one log line: printable ASCII as it is, a backslash as "\\", every
// other byte as "\xHH"; past hmax bytes of input the rest is cut and "..."
// added. A garbled file then cannot break the log's lines or the terminal.
std::string LogText(const char* hbytes, size_t hsize, size_t hmax = LOG_TEXT_MAX);
std::string LogText(const std::string& hbytes, size_t hmax = LOG_TEXT_MAX);
