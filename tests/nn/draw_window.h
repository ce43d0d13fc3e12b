#pragma once

#include "support/gl_window.h"

namespace nntest {

// One window for every drawing test of this program, open until it ends:
// Mesa keeps a few driver blocks of a drawn-to context that closing it loses.
// Configures the system for its size and clears to black.
void openDrawWindow(int w, int h);

}  // namespace nntest
