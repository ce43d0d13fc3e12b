/*
 * Keeps the projection matrix, its kind, and the side clip planes derived from them as globals.
 * nnSetProjection stores a projection, rebuilds the planes and loads it into GL.
 * nnSetClipScreenCoordinates stores the clip rectangle, both absolute and relative to the screen
 * centre, and also rebuilds the planes. nnSetClipZ only sets the depth limits, which the clip
 * tests read directly.
 */
#include <GL/gl.h>

#include "nn/nnmath.h"
#include "nn/nnsystem.h"

NNS_CLIPPLANE nngClipPlane;
NNS_MATRIX44 nngProjectionMatrix;
NNE_PROJECTION_TYPE nngProjectionType = NNE_PROJECTION_TYPE_PERSPECTIVE;

void nnLoadProjectionMatrixGL(const NNS_MATRIX44* mtx)
{
    // The library's depth row maps onto GL's range as 2 * row 2 + row 3.
    NNS_MATRIX44 m = *mtx;
    for (int i = 0; i < 4; ++i) {
        m.M[4 * i + 2] = 2.0f * m.M[4 * i + 2] + m.M[4 * i + 3];
    }
    glMatrixMode(GL_PROJECTION);
    // The adjusted copy goes to GL; nngProjectionMatrix keeps the library's own form.
    glLoadMatrixf(m.M);
}

void nnSetProjection(const NNS_MATRIX44* mtx, NNE_PROJECTION_TYPE type)
{
    nngProjectionMatrix = *mtx;
    nngProjectionType = type;
    // Must follow the two stores above, because the planes are computed from those globals.
    nnSetClipPlane();
    nnLoadProjectionMatrixGL(mtx);
}

void nnSetClipZ(Float znear, Float zfar)
{
    nngClip2d.n_clip = nngClip3d.n_clip = znear;
    nngClip2d.f_clip = nngClip3d.f_clip = zfar;
}

void nnSetClipScreenCoordinates(const NNS_VECTOR2D* pos)
{
    nngClip2d.x0 = pos[0].x;
    nngClip2d.y0 = pos[0].y;
    nngClip2d.x1 = pos[1].x;
    nngClip2d.y1 = pos[1].y;
    // The 3D rectangle is relative to the screen centre, which the plane formulas divide by.
    nngClip3d.x0 = pos[0].x - nngScreen.cx;
    nngClip3d.y0 = pos[0].y - nngScreen.cy;
    nngClip3d.x1 = pos[1].x - nngScreen.cx;
    nngClip3d.y1 = pos[1].y - nngScreen.cy;
    nnSetClipPlane();
}

namespace {

void unitPlane(NNS_CLIPPLANE_SIDE* p, Float n, Float t)
{
    // Scales the normal (n, t) to unit length; for t = 1 that gives (±0.707, 0.707).
    Float len = nnSqrt(t * t + 1.0f);
    p->n = n / len;
    p->nz = t / len;
}

}  // namespace

void nnSetClipPlane()
{
    const Float* p = nngProjectionMatrix.M;
    const NNS_CLIP& c = nngClip3d;
    const Float cx = nngScreen.cx;
    const Float cy = nngScreen.cy;
    NNS_CLIPPLANE& cp = nngClipPlane;
    if (nngProjectionType == NNE_PROJECTION_TYPE_ORTHO) {
        // In orthographic mode, mul is the rectangle edge as a fraction of the half-screen,
        // divided by the projection's scale p[5] or p[0]. ofs undoes the projection's translation
        // p[13] or p[12].
        cp.Top.mul = (c.y0 / -cy) / p[5];
        cp.Top.ofs = -p[13] / p[5];
        cp.Bottom.mul = -(c.y1 / cy) / p[5];
        cp.Bottom.ofs = -p[13] / p[5];
        cp.Right.mul = (c.x1 / cx) / p[0];
        cp.Right.ofs = -p[12] / p[0];
        cp.Left.mul = (c.x0 / cx) / p[0];
        cp.Left.ofs = -p[12] / p[0];
        return;
    }
    // In perspective mode, each side's slope is the edge as a fraction of the half-screen over the
    // projection scale. For example, x1 = cx with p[0] = 1 gives slope 1 and a Right normal of
    // (0.707, 0.707).
    unitPlane(&cp.Top, 1.0f, (c.y0 / -cy) / p[5]);
    unitPlane(&cp.Bottom, -1.0f, (c.y1 / cy) / p[5]);
    unitPlane(&cp.Right, 1.0f, (c.x1 / cx) / p[0]);
    unitPlane(&cp.Left, -1.0f, (c.x0 / -cx) / p[0]);
}
