// One- and two-bone IK: a joint's bone lies along its local +X axis.
#include <cmath>

#include "nn/nnmath.h"
#include "nn/nnnode.h"

namespace {

// A cosine outside [-1, 1] (an unreachable or folded target) is clamped; a
// triangle with a side of length zero has no angle and counts as straight.
void clampCosine(Float* sin, Float* cos, Float c)
{
    if (c != c) {
        c = 1.0f;
    }
    if (c > 1.0f) {
        *cos = 1.0f;
        *sin = 0.0f;
    } else if (c < -1.0f) {
        *cos = -1.0f;
        *sin = 0.0f;
    } else {
        *cos = c;
        *sin = nnSqrt(1.0f - c * c);
    }
}

Float cosineOf(Float a, Float b, Float c)
{
    Float den = 2.0f * a * b;
    return den != 0.0f ? (a * a + b * b - c * c) / den : 1.0f;
}

// The target in the frame of the parent matrix.
NNS_VECTORFAST localTarget(const NNS_MATRIX* jnt1mtx, const NNS_MATRIX* effmtx)
{
    NNS_MATRIX inv;
    nnInvertMatrix(&inv, jnt1mtx);
    NNS_VECTORFAST t, p;
    nnCopyMatrixTranslationVectorFast(&t, effmtx);
    t.w = 1.0f;
    nnTransformVectorFast(&p, &inv, &t);
    return p;
}

// A joint's stretch along its bone: element 0 of its motion matrix. A motion
// that zeroes it (a quarter turn about Y or Z, a zero X scale) has no stretch
// to take out and put back, and counts as unstretched.
Float stretchOf(const NNS_MATRIX* motmtx)
{
    const Float s = motmtx->M[0];
    return std::isfinite(s) && std::isfinite(1.0f / s) ? s : 1.0f;
}

// R: the identity carrying the 3x3 part of m.
NNS_MATRIX orientationOf(const NNS_MATRIX* m)
{
    NNS_MATRIX r;
    nnMakeUnitMatrix(&r);
    nnCopyMatrix33(&r, m);
    return r;
}

}  // namespace

void nnCalcCosineTheorem(Float* sin, Float* cos, Float a, Float b, Float c)
{
    clampCosine(sin, cos, cosineOf(a, b, c));
}

void nnCalcCosineTheorem2(Float* sin0, Float* cos0, Float* sin1, Float* cos1, Float a, Float b, Float c)
{
    clampCosine(sin0, cos0, cosineOf(a, b, c));
    clampCosine(sin1, cos1, cosineOf(a, c, b));
}

void nnAdjustMatrixXaxis(NNS_MATRIX* mtx, const NNS_VECTORFAST* pos)
{
    Float xy = pos->x * pos->x + pos->y * pos->y;
    Float r = nnSqrt(xy);
    // A target on the local Z axis (or at the origin) gives no direction to
    // turn about Z: the aim is skipped.
    if (r == 0.0f) {
        return;
    }
    nnRotateZMatrixSinCosFast(mtx, pos->y / r, pos->x / r);
    Float n = nnInvertSqrt(xy + pos->z * pos->z);
    nnRotateYMatrixSinCosFast(mtx, -pos->z * n, r * n);
}

void nnCalc1BoneSIIK(NNS_MATRIX* jnt1mtx, NNS_MATRIX* jnt1motmtx, NNS_MATRIX* effmtx, Float lbone1)
{
    NNS_VECTORFAST p = localTarget(jnt1mtx, effmtx);
    nnAdjustMatrixXaxis(jnt1mtx, &p);
    Float sx = stretchOf(jnt1motmtx);
    nnScaleMatrixFast(jnt1motmtx, 1.0f / sx, 1.0f, 1.0f);
    nnMultiplyMatrix(jnt1mtx, jnt1mtx, jnt1motmtx);
    NNS_MATRIX r = orientationOf(effmtx);
    nnCopyMatrix33(effmtx, jnt1mtx);
    NNS_VECTOR tip = {sx * lbone1, 0.0f, 0.0f};
    NNS_VECTOR at;
    nnTransformVector(&at, jnt1mtx, &tip);
    nnCopyVectorMatrixTranslation(effmtx, &at);
    nnMultiplyMatrix(effmtx, effmtx, &r);
    nnScaleMatrixFast(jnt1mtx, sx, 1.0f, 1.0f);
    nnScaleMatrixFast(effmtx, sx, 1.0f, 1.0f);
}

void nnCalc2BoneSIIK(NNS_MATRIX* jnt1mtx, NNS_MATRIX* jnt1motmtx, NNS_MATRIX* jnt2mtx, NNS_MATRIX* jnt2motmtx,
                     NNS_MATRIX* effmtx, Float lbone1, Float lbone2, NNE_BOOL zpref)
{
    NNS_VECTORFAST p = localTarget(jnt1mtx, effmtx);
    Float d = nnSqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    nnAdjustMatrixXaxis(jnt1mtx, &p);
    Float s1 = stretchOf(jnt1motmtx);
    Float s2 = stretchOf(jnt2motmtx);
    nnScaleMatrixFast(jnt1motmtx, 1.0f / s1, 1.0f, 1.0f);
    nnScaleMatrixFast(jnt2motmtx, 1.0f / s2, 1.0f, 1.0f);
    Float l1 = s1 * lbone1;
    Float k = s1 * s2;
    Float l2 = k * lbone2;
    Float sin0, cos0, sin1, cos1;
    nnCalcCosineTheorem2(&sin0, &cos0, &sin1, &cos1, l1, d, l2);

    nnMultiplyMatrix(jnt1mtx, jnt1mtx, jnt1motmtx);
    if (zpref) {
        nnRotateZMatrixSinCosFast(jnt1mtx, sin0, cos0);
        nnTranslateMatrix(jnt2mtx, jnt1mtx, l1, 0.0f, 0.0f);
        nnRotateZMatrixSinCosFast(jnt2mtx, -sin1, -cos1);
    } else {
        nnRotateZMatrixSinCosFast(jnt1mtx, -sin0, cos0);
        nnTranslateMatrix(jnt2mtx, jnt1mtx, l1, 0.0f, 0.0f);
        nnRotateZMatrixSinCosFast(jnt2mtx, sin1, -cos1);
    }
    jnt2motmtx->M[12] = jnt2motmtx->M[13] = jnt2motmtx->M[14] = 0.0f;
    nnMultiplyMatrix(jnt2mtx, jnt2mtx, jnt2motmtx);

    NNS_MATRIX r = orientationOf(effmtx);
    nnCopyMatrix33(effmtx, jnt2mtx);
    if (d > l1 + l2 && l1 != 0.0f) {
        // Out of reach: the tip of the straightened chain.
        for (int i = 12; i < 15; ++i) {
            effmtx->M[i] = ((l2 + l1) * jnt2mtx->M[i] - l2 * jnt1mtx->M[i]) / l1;
        }
    }
    nnMultiplyMatrix(effmtx, effmtx, &r);
    nnScaleMatrixFast(jnt1mtx, s1, 1.0f, 1.0f);
    nnScaleMatrixFast(jnt2mtx, k, 1.0f, 1.0f);
    nnScaleMatrixFast(effmtx, k, 1.0f, 1.0f);
}
