#include "draw_window.h"

#include <GL/gl.h>

#include "nn/nnsystem.h"

namespace nntest {

void openDrawWindow(int w, int h)
{
    static testsupport::GlWindow* window = new testsupport::GlWindow();
    static int openW = 0, openH = 0;
    if (!window->isOpen() || openW != w || openH != h) {
        window->open(w, h);
        openW = w;
        openH = h;
    }
    NNS_CONFIG_GL cfg = {w, h};
    nnConfigureSystemGL(&cfg);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace nntest
