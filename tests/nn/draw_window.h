#pragma once

#include <cstdint>
#include <vector>

#include "support/gl_window.h"

namespace nntest {

constexpr int kDrawW = 64, kDrawH = 48;

// One kDrawW x kDrawH window for the drawing tests of this program, left
// open: Mesa keeps a few driver blocks of a drawn-to context that closing it
// loses. A new one is opened when another test's window took the context.
// Configures the system for its size and clears to black.
void openDrawWindow();

// A 45-degree perspective over the window and one parallel light, the
// others off, shining along (hx, hy, hz).
void perspectiveAndOneLight(float hx, float hy, float hz);

// The back buffer's kDrawW x kDrawH RGBA pixels, bottom row first.
std::vector<uint8_t> readBack();

}  // namespace nntest
