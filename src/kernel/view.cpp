#include "kernel/view.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cmath>
#include <cstdio>

#include "base/conf.h"
#include "base/saturate.h"
#include "nn/nnlight.h"
#include "nn/nnmath.h"
#include "nn/nnsystem.h"

float clView::sm_global_aspect_scale = 1.0f;

clView::clView()
    : m_fov(45.0f),
      m_far(1000000.0f),
      m_near(1.0f),
      m_aspect(float(nsConf::SCREEN_XSIZE) / float(nsConf::SCREEN_YSIZE)),
      m_left(0),
      m_top(0),
      m_width(nsConf::SCREEN_XSIZE),
      m_height(nsConf::SCREEN_YSIZE),
      m_center_x(0.0f),
      m_center_y(0.0f),
      m_make(false),
      m_projection_matrix{},
      _kCameraType(kCAMERA_DIRECT_MATRIX),
      _sCameraTargetRoll{},
      _sCameraTargetUpVec{}
{
    make();
    nnMakeUnitMatrix(&m_camera_matrix);
    nnMakeUnitMatrix(&m_invert_camera_matrix);
}

void clView::setDrawRect(int left, int top, int width, int height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

void clView::getDrawRect(int* left, int* top, int* width, int* height) const
{
    *left = m_left;
    *top = m_top;
    *width = m_width;
    *height = m_height;
}

void clView::setCameraMatrix(const NNS_MATRIX& m)
{
    _kCameraType = kCAMERA_DIRECT_MATRIX;
    m_camera_matrix = m;
    nnInvertMatrix(&m_invert_camera_matrix, &m_camera_matrix);
}

void clView::setCameraMatrix(const NNS_MATRIX& m, const NNS_MATRIX& inv)
{
    _kCameraType = kCAMERA_DIRECT_MATRIX;
    m_camera_matrix = m;
    m_invert_camera_matrix = inv;
}

void clView::make()
{
    m_make = true;
    // Outside (0, 180) degrees the projection turns over or collapses: the
    // last good angle stays, while aspect, clip and centre still apply.
    Angle32 angle = m_fov_angle;
    const bool fov_good = m_fov > 0.0f && m_fov < 180.0f;
    if (fov_good) {
        // Angle32: 65,536 a turn, truncated (45 degrees is 0x1FFF).
        angle = saturateToInt32(m_fov * 182.04443f, m_fov_angle);
    } else {
        sayOnce_(REFUSED_FOV);
    }
    NNS_MATRIX44 perspective;
    nnMakePerspectiveMatrix(&perspective, angle, m_aspect, m_near, m_far);
    NNS_MATRIX44 projection;
    nnMultiplyTranslationMatrix44(&projection, m_center_x, m_center_y, 0.0f, &perspective);
    // A field of view under an angle unit, an aspect or clip range of zero
    // divides by zero: the view keeps the projection it had rather than draw
    // nothing or garbage.
    for (float e : projection.M) {
        if (!std::isfinite(e)) {
            sayOnce_(REFUSED_PROJECTION);
            return;
        }
    }
    m_fov_angle = angle;
    m_projection_matrix = projection;
}

void clView::sayOnce_(unsigned hcause)
{
    if ((m_said & hcause) != 0) {
        return;
    }
    m_said |= hcause;
    if (hcause == REFUSED_FOV) {
        std::fprintf(stderr, "view: field of view %g is outside 0 to 180 degrees; the last good angle is kept\n",
                     double(m_fov));
        return;
    }
    std::fprintf(stderr,
                 "view: field of view %g, aspect %g and clip %g to %g give no projection; the last one is kept\n",
                 double(m_fov), double(m_aspect), double(m_near), double(m_far));
}

void clView::setup()
{
    // GL is the main thread's: a fiber's setup waits for the frame's begin.
    if (glXGetCurrentContext() == nullptr) {
        m_setup_pending = true;
        return;
    }
    m_setup_pending = false;
    if (!m_make) {
        make();
    }
    glViewport(m_left, m_top, m_width, m_height);
    nnSetProjection(&m_projection_matrix, NNE_PROJECTION_TYPE_PERSPECTIVE);
    nnSetLightMatrix(&m_camera_matrix);
    const NNS_VECTOR2D rect[2] = {{float(m_left), float(m_top)},
                                  {float(m_left + m_width), float(m_top + m_height)}};
    nnSetClipScreenCoordinates(rect);
    nnSetClipZ(m_near, m_far);
}

void clView::clearBuffer(bool color, bool depth)
{
    GLbitfield mask = (color ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0);
    if (mask != 0) {
        glClear(mask);
    }
}
