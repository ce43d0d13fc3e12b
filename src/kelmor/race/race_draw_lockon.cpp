// The lock-on markers: a billboard over each targeted rival. Apart from the
// race picture because the primitive layer's names clash with the course
// meshes' own.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "kelmor/race/race.h"
#include "nn/nndrawprim.h"
#include "nn/nnmath.h"

void clRace::drawLockOnBegin_()
{
    // Markers draw over everything: the depth test always passes and depth writes are off.
    // drawLockOnEnd_ restores the mask and LEQUAL, so the two calls must pair.
    nnSetPrimitive3DDepthFuncGL(GL_ALWAYS);
    nnSetPrimitive3DDepthMaskGL(GL_FALSE);
}

void clRace::drawLockOnEnd_()
{
    nnSetPrimitive3DDepthMaskGL(GL_TRUE);
    nnSetPrimitive3DDepthFuncGL(GL_LEQUAL);
}

void clRace::drawLockOnMarker_(const clVector3& hpos, const NNS_MATRIX& hview, int hstate, int hcount)
{
    float scale = 1.0f;
    int spin = 0;
    // Colour bytes red, green, blue, alpha.
    uint8_t alpha = 0xFF;
    // In state 1 the size pulses 1 ± 0.2 over 15 counts (24° steps). It spins 18° per count over
    // 20 counts, in 65536-per-turn units, at alpha 0x60. In other states the first 10 counts show
    // a faint quad at 2.5 scale, then full size, fully opaque.
    if (hstate == 1) {
        scale = 1.0f + 0.2f * std::sin(float(hcount % 15) * 23.999998f * 3.14159265f / 180.0f);
        spin = int(float(hcount % 20) * 18.0f * 65536.0f / 360.0f);
        alpha = 0x60;
    } else if (hcount < 10) {
        scale = 2.5f;
        alpha = 0x30;
    }
    NNS_RGBA8888 col;
    const uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, alpha};
    std::memcpy(&col, bytes, sizeof col);
    NNS_PRIM3D_PCT quad[4] = {
        {{-14.0f, 14.0f, 0.0f}, col, {0.0f, 1.0f}},
        {{-14.0f, -14.0f, 0.0f}, col, {0.0f, 0.0f}},
        {{14.0f, 14.0f, 0.0f}, col, {1.0f, 1.0f}},
        {{14.0f, -14.0f, 0.0f}, col, {1.0f, 0.0f}},
    };
    // Scale, spin about the quad's axis, face the camera, then stand at the
    // target.
    NNS_MATRIX m, r, billboard;
    nnMakeScaleMatrix(&m, scale, scale, scale);
    nnMakeRotateZMatrix(&r, spin);
    nnMultiplyMatrix(&m, &r, &m);
    nnMakeUnitMatrix(&billboard);
    // The transpose of the view's 3×3 rotation cancels the camera's rotation, so the quad faces
    // the camera.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            billboard.M[i * 4 + j] = hview.M[j * 4 + i];
        }
    }
    nnMultiplyMatrix(&m, &billboard, &m);
    NNS_MATRIX t;
    nnMakeTranslateMatrix(&t, hpos.x, hpos.y, hpos.z);
    nnMultiplyMatrix(&m, &t, &m);
    nnRotateZMatrix(&m, &m, 0x3FFF);
    nnMultiplyMatrix(&m, &hview, &m);
    nnSetPrimitive3DMatrix(&m);
    nnSetPrimitiveBlend(NNE_PRIM_BLEND_BLEND);
    // Uses texture 0 of the lock-on texture list.
    nnSetPrimitiveTexNum(m_lock_on_texture_list, 0);
    nnSetPrimitiveTexState(NNE_PRIM_TEXBLEND_MODULATE, NNE_PRIM_TEXCOORD_UV, NNE_PRIM_TEXWRAP_REPEAT,
                           NNE_PRIM_TEXWRAP_REPEAT);
    nnBeginDrawPrimitive3D(NNE_PRIM3D_FMT_PCT, NNE_PRIM_ALPHABLEND_ON, NNE_PRIM_LIGHT_DISABLE, NNE_PRIM_CULL_NONE);
    nnDrawPrimitive3D(NNE_PRIM_TRIANGLE_STRIP, quad, 4);
    nnEndDrawPrimitive3D();
}
