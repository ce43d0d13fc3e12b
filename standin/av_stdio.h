#pragma once

#include <cstdint>
#include <cstdio>

// FFmpeg's read and seek callbacks over an open stdio file, for the stand-ins
// that hand FFmpeg a file they opened themselves (never by name, so a FIFO or
// a device at a data path is refused before FFmpeg sees it).
int avStdioRead(std::FILE* f, uint8_t* buf, int size);
int64_t avStdioSeek(std::FILE* f, int64_t offset, int whence);
