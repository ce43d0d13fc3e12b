#pragma once

#include "support/gl_window.h"

namespace graphicstest {

// A 64 x 64 GL window held for the whole test program: Mesa keeps a little
// memory of each shader variant it compiles until the program ends, which a
// window closed between tests would show as a leak of ours.
inline bool holdWindow()
{
    static testsupport::GlWindow* s_window = nullptr;
    if (s_window == nullptr) {
        s_window = new testsupport::GlWindow();
        if (!s_window->open(64, 64)) {
            return false;
        }
    }
    return s_window->isOpen();
}

}  // namespace graphicstest
