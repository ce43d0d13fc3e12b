/*
 * Keeps one GL window open across the drawing tests and opens a new one only when the current GLX
 * context is no longer the one it recorded. It then sets up a perspective with a single light and
 * reads the back buffer back as bytes. Call openDrawWindow first, because the other two act on
 * whatever context is current.
 */
#include "draw_window.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <vector>

#include "nn/nnlight.h"
#include "nn/nnmath.h"
#include "nn/nnsystem.h"

namespace nntest {

void openDrawWindow()
{
    // Windows whose context was lost stay here, unclosed: their display is gone.
    static std::vector<testsupport::GlWindow*>* windows = new std::vector<testsupport::GlWindow*>();
    static GLXContext context = nullptr;
    // A window is opened on the first call, when no context has been recorded, or when another
    // window has made a different context current; earlier windows stay in the vector.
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

void perspectiveAndOneLight(float hx, float hy, float hz)
{
    NNS_MATRIX44 proj;
    nnMakePerspectiveMatrix(&proj, 0x2000, Float(kDrawW) / kDrawH, 1.0f, 100.0f);
    nnSetProjection(&proj, NNE_PROJECTION_TYPE_PERSPECTIVE);
    nnInitLight();
    nnSetLightMatrix(nullptr);
    nnSetLightSwitch(0, NNE_TRUE);
    nnSetLightDirection(0, hx, hy, hz);
    nnPutLightSettings();
}

std::vector<uint8_t> readBack()
{
    std::vector<uint8_t> px(size_t(kDrawW * kDrawH * 4));
    glReadBuffer(GL_BACK);
    // A pack alignment of 1 keeps the rows tight, so the data fits px exactly: 64 * 48 * 4 = 12288
    // bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kDrawW, kDrawH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

}  // namespace nntest
