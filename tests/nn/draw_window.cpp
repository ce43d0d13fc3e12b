#include "draw_window.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <vector>

#include "nn/nnsystem.h"

namespace nntest {

void openDrawWindow()
{
    // Windows whose context was lost stay here, unclosed: their display is gone.
    static std::vector<testsupport::GlWindow*>* windows = new std::vector<testsupport::GlWindow*>();
    static GLXContext context = nullptr;
    if (windows->empty() || glXGetCurrentContext() != context || context == nullptr) {
        windows->push_back(new testsupport::GlWindow());
        windows->back()->open(kDrawW, kDrawH);
        context = glXGetCurrentContext();
    }
    NNS_CONFIG_GL cfg = {kDrawW, kDrawH};
    nnConfigureSystemGL(&cfg);
    glViewport(0, 0, kDrawW, kDrawH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace nntest
