#pragma once

// Writes the frame-buffer rectangle (hx, hy, hw, hh) to hfile as a 24-bit
// BMP. False, with a message naming the file, when it cannot be written.
// Main thread only (reads GL).
bool SavePixelsBMP(const char* hfile, int hx, int hy, int hw, int hh);
