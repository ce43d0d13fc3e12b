#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Opens a path for reading only when it is a regular file, and without
// waiting: a FIFO with no writer or a device would block an ordinary open or
// read for ever. The descriptor and the file's size, or -1: `*notRegular`
// then tells a FIFO, device, socket or folder from a missing or unreadable
// file.
int openRegularFile(const char* path, long long* size, bool* notRegular = nullptr);

// Reads up to n bytes, fewer only at the end of the file; -1 on an error.
long long readFully(int fd, void* buffer, size_t n);

// The data loaders' way in: a regular file of at most maxSize bytes, or false
// with *error naming the path and why it was refused.
bool readRegularFile(const char* path, long long maxSize, std::string* bytes, std::string* error);

// The same for a file read as it plays: an open stream and its size, or null.
std::FILE* openRegularStream(const char* path, long long maxSize, long long* size, std::string* error);
