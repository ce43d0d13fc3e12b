#pragma once

#include <cstddef>

// Opens of the data tree's files, counted by the bench program's own open and
// fopen in front of the C library's: how many files, and how many of them
// were opened more than once.
void OpenCountStart();
void OpenCountStop(size_t* hfiles, size_t* hreopened);
