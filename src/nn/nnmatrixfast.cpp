/*
 * Applies operators to a matrix in place. Translate and scale touch only the entries their factor
 * changes, never row 3 or M[15]. The rotations call the two-argument forms with dst equal to src,
 * where copyRest returns at once and only the mixed columns are rewritten.
 */
#include "nn/nnmath.h"

void nnTranslateMatrixFast(NNS_MATRIX* mtx, Float x, Float y, Float z)
{
    Float* m = mtx->M;
    // Example: a unit 3×3 with translation (1, 1, 1), and x = 2, y = z = 0, gives m[12] = 3.
    m[12] += m[0] * x + m[4] * y + m[8] * z;
    m[13] += m[1] * x + m[5] * y + m[9] * z;
    m[14] += m[2] * x + m[6] * y + m[10] * z;
}

void nnScaleMatrixFast(NNS_MATRIX* mtx, Float x, Float y, Float z)
{
    Float* m = mtx->M;
    m[0] *= x;
    m[1] *= x;
    m[2] *= x;
    m[4] *= y;
    m[5] *= y;
    m[6] *= y;
    m[8] *= z;
    m[9] *= z;
    m[10] *= z;
}

void nnRotateXYZMatrixFast(NNS_MATRIX* mtx, Angle32 ax, Angle32 ay, Angle32 az)
{
    nnRotateXYZMatrix(mtx, mtx, ax, ay, az);
}

void nnRotateXZYMatrixFast(NNS_MATRIX* mtx, Angle32 ax, Angle32 ay, Angle32 az)
{
    nnRotateXZYMatrix(mtx, mtx, ax, ay, az);
}

void nnRotateZXYMatrixFast(NNS_MATRIX* mtx, Angle32 ax, Angle32 ay, Angle32 az)
{
    nnRotateZXYMatrix(mtx, mtx, ax, ay, az);
}

void nnRotateXMatrixSinCosFast(NNS_MATRIX* mtx, Float s, Float c)
{
    nnRotateXMatrixSinCos(mtx, mtx, s, c);
}

void nnRotateYMatrixSinCosFast(NNS_MATRIX* mtx, Float s, Float c)
{
    nnRotateYMatrixSinCos(mtx, mtx, s, c);
}

void nnRotateZMatrixSinCosFast(NNS_MATRIX* mtx, Float s, Float c)
{
    nnRotateZMatrixSinCos(mtx, mtx, s, c);
}

void nnNormalizeColumn(NNS_MATRIX* mtx, Sint32 clm)
{
    Float* c = &mtx->M[4 * clm];
    // k is the reciprocal length: column (3, 4, 0) has squared length 25, so k = 0.2 and the
    // column becomes (0.6, 0.8, 0).
    Float k = nnInvertSqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    c[0] *= k;
    c[1] *= k;
    c[2] *= k;
}

void nnCopyMatrix33(NNS_MATRIX* dst, const NNS_MATRIX* src)
{
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            dst->M[4 * c + r] = src->M[4 * c + r];
        }
    }
}
