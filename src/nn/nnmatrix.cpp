/*
 * Implements the NNS_MATRIX operators column by column. A single-axis rotation rewrites only the
 * two columns it mixes, scaling multiplies columns 0–2, and translation folds the offset through
 * the 3×3 part into column 3. The product and the inverses build into a local NNS_MATRIX and
 * assign it last, which lets dst alias an input. The other operators allow dst = src because each
 * element is read before its own slot is written, and copyRest returns at once when working in
 * place.
 */
#include <cstring>

#include "nn/nnmath.h"

namespace {

// Copies what a two-column operator does not compute.
void copyRest(NNS_MATRIX* dst, const NNS_MATRIX* src, int keepColumn)
{
    // In place, the kept column and the translation already hold src's values, so nothing is
    // copied; row 3 is then left as it was rather than reset.
    if (dst == src) {
        return;
    }
    for (int r = 0; r < 3; ++r) {
        dst->M[4 * keepColumn + r] = src->M[4 * keepColumn + r];
    }
    dst->M[12] = src->M[12];
    dst->M[13] = src->M[13];
    dst->M[14] = src->M[14];
    dst->M[3] = dst->M[7] = dst->M[11] = 0.0f;
    dst->M[15] = 1.0f;
}

// dst columns a, b = src column a * c + column b * s, column a * -s + column b * c.
void mixColumns(NNS_MATRIX* dst, const NNS_MATRIX* src, int a, int b, Float s, Float c)
{
    // Both old values of a row are read before either is written, so dst may equal src. With s =
    // 1, c = 0, a = (1, 0, 0) and b = (0, 1, 0), a becomes (0, 1, 0) and b becomes (−1, 0, 0).
    for (int r = 0; r < 3; ++r) {
        Float va = src->M[4 * a + r];
        Float vb = src->M[4 * b + r];
        dst->M[4 * a + r] = va * c + vb * s;
        dst->M[4 * b + r] = va * -s + vb * c;
    }
}

}  // namespace

void nnRotateXMatrixSinCos(NNS_MATRIX* dst, const NNS_MATRIX* src, Float s, Float c)
{
    // dst = src × Rx: column 0 is kept and columns 1 and 2 are mixed.
    copyRest(dst, src, 0);
    mixColumns(dst, src, 1, 2, s, c);
}

void nnRotateYMatrixSinCos(NNS_MATRIX* dst, const NNS_MATRIX* src, Float s, Float c)
{
    // Ry mixes columns 2 and 0: column 0 = c * col0 - s * col2, column 2 = s * col0 + c * col2.
    copyRest(dst, src, 1);
    // Listing column 2 before column 0 yields those signs; passing 0, 2 would turn the other way.
    mixColumns(dst, src, 2, 0, s, c);
}

void nnRotateZMatrixSinCos(NNS_MATRIX* dst, const NNS_MATRIX* src, Float s, Float c)
{
    copyRest(dst, src, 2);
    mixColumns(dst, src, 0, 1, s, c);
}

void nnRotateXMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Angle32 ax)
{
    // A zero angle returns an exact copy without computing sine and cosine, so their rounding
    // never reaches the matrix.
    if (ax == 0) {
        if (dst != src) {
            nnCopyMatrix(dst, src);
        }
        return;
    }
    Float s, c;
    nnSinCos(ax, &s, &c);
    nnRotateXMatrixSinCos(dst, src, s, c);
}

void nnRotateYMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Angle32 ay)
{
    if (ay == 0) {
        if (dst != src) {
            nnCopyMatrix(dst, src);
        }
        return;
    }
    Float s, c;
    nnSinCos(ay, &s, &c);
    nnRotateYMatrixSinCos(dst, src, s, c);
}

void nnRotateZMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Angle32 az)
{
    if (az == 0) {
        if (dst != src) {
            nnCopyMatrix(dst, src);
        }
        return;
    }
    Float s, c;
    nnSinCos(az, &s, &c);
    nnRotateZMatrixSinCos(dst, src, s, c);
}

void nnRotateXYZMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Angle32 ax, Angle32 ay, Angle32 az)
{
    // Only this first step reads src; the later ones run in place on dst, so dst needs no prior
    // contents.
    nnRotateZMatrix(dst, src, az);
    nnRotateYMatrix(dst, dst, ay);
    nnRotateXMatrix(dst, dst, ax);
}

void nnRotateXZYMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Angle32 ax, Angle32 ay, Angle32 az)
{
    nnRotateYMatrix(dst, src, ay);
    nnRotateZMatrix(dst, dst, az);
    nnRotateXMatrix(dst, dst, ax);
}

void nnRotateZXYMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Angle32 ax, Angle32 ay, Angle32 az)
{
    nnRotateYMatrix(dst, src, ay);
    nnRotateXMatrix(dst, dst, ax);
    nnRotateZMatrix(dst, dst, az);
}

void nnRotateAxisMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Float vx, Float vy, Float vz,
                        Angle32 ang)
{
    NNS_MATRIX r;
    nnMakeRotateAxisMatrix(&r, vx, vy, vz, ang);
    nnMultiplyMatrix(dst, src, &r);
}

void nnQuaternionMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, const NNS_QUATERNION* quat)
{
    NNS_MATRIX r;
    nnMakeQuaternionMatrix(&r, quat);
    nnMultiplyMatrix(dst, src, &r);
}

void nnScaleMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Float x, Float y, Float z)
{
    // Example: a unit src with (2, 3, 4) gives diagonal 2, 3, 4 and the same translation, since S
    // on the right leaves column 3 alone.
    const Float k[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            dst->M[4 * c + r] = src->M[4 * c + r] * k[c];
        }
    }
    dst->M[3] = dst->M[7] = dst->M[11] = 0.0f;
    if (dst != src) {
        dst->M[12] = src->M[12];
        dst->M[13] = src->M[13];
        dst->M[14] = src->M[14];
        dst->M[15] = 1.0f;
    }
}

void nnTranslateMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src, Float x, Float y, Float z)
{
    const Float* m = src->M;
    // The new translation is src's 3×3 × (x, y, z) plus src's translation, computed before any
    // write. Example: src scaling by 2 with translation (1, 0, 0), and x = 3, y = z = 0, gives tx
    // = 7.
    Float tx = m[0] * x + m[4] * y + m[8] * z + m[12];
    Float ty = m[1] * x + m[5] * y + m[9] * z + m[13];
    Float tz = m[2] * x + m[6] * y + m[10] * z + m[14];
    if (dst != src) {
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) {
                dst->M[4 * c + r] = m[4 * c + r];
            }
        }
        dst->M[3] = dst->M[7] = dst->M[11] = 0.0f;
    }
    dst->M[12] = tx;
    dst->M[13] = ty;
    dst->M[14] = tz;
    dst->M[15] = 1.0f;
}

void nnMultiplyMatrix(NNS_MATRIX* dst, const NNS_MATRIX* mtx1, const NNS_MATRIX* mtx2)
{
    const Float* a = mtx1->M;
    const Float* b = mtx2->M;
    NNS_MATRIX t;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            // Row r of mtx1 times column c of mtx2 over three terms; mtx2's row 3 is taken as 0,
            // 0, 0, 1, so only column 3 picks up mtx1's translation.
            Float v = a[r] * b[4 * c] + a[4 + r] * b[4 * c + 1] + a[8 + r] * b[4 * c + 2];
            if (c == 3) {
                v = v + a[12 + r];
            }
            t.M[4 * c + r] = v;
        }
        t.M[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
    }
    *dst = t;
}

NNE_BOOL nnInvertMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src)
{
    const Float* m = src->M;
    // a(r, c) = m[4c + r]
    Float a00 = m[0], a01 = m[4], a02 = m[8];
    Float a10 = m[1], a11 = m[5], a12 = m[9];
    Float a20 = m[2], a21 = m[6], a22 = m[10];
    // Cofactors of the first row: det is expanded along that row, and these cofactors form column
    // 0 of the inverse.
    Float c00 = a11 * a22 - a12 * a21;
    Float c10 = a12 * a20 - a10 * a22;
    Float c20 = a10 * a21 - a11 * a20;
    Float det = a00 * c00 + a01 * c10 + a02 * c20;
    if (det == 0.0f) {
        std::memset(dst->M, 0, sizeof(dst->M));
        return NNE_FALSE;
    }
    // The other entries are the remaining cofactors, transposed, times 1/det, and the translation
    // is −(inverse 3×3 × old translation). Example: scale 2 with translation (4, 0, 0) gives det
    // 8, o[0] = 4/8 = 0.5 and o[12] = −2.
    Float r = 1.0f / det;
    Float tx = m[12], ty = m[13], tz = m[14];
    NNS_MATRIX t;
    Float* o = t.M;
    o[0] = c00 * r;
    o[4] = (a02 * a21 - a01 * a22) * r;
    o[8] = (a01 * a12 - a02 * a11) * r;
    o[1] = c10 * r;
    o[5] = (a00 * a22 - a02 * a20) * r;
    o[9] = (a02 * a10 - a00 * a12) * r;
    o[2] = c20 * r;
    o[6] = (a01 * a20 - a00 * a21) * r;
    o[10] = (a00 * a11 - a01 * a10) * r;
    o[12] = -(o[0] * tx + o[4] * ty + o[8] * tz);
    o[13] = -(o[1] * tx + o[5] * ty + o[9] * tz);
    o[14] = -(o[2] * tx + o[6] * ty + o[10] * tz);
    o[3] = o[7] = o[11] = 0.0f;
    o[15] = 1.0f;
    *dst = t;
    return NNE_TRUE;
}

void nnInvertOrthoMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src)
{
    const Float* m = src->M;
    NNS_MATRIX t;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            t.M[4 * c + r] = m[4 * r + c];
        }
        // Row c of the inverse 3×3 is src's column c, so the translation entry is −(column c · old
        // translation).
        t.M[12 + c] = -(m[4 * c] * m[12] + m[4 * c + 1] * m[13] + m[4 * c + 2] * m[14]);
    }
    t.M[3] = t.M[7] = t.M[11] = 0.0f;
    t.M[15] = 1.0f;
    *dst = t;
}

void nnTransposeMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src)
{
    NNS_MATRIX t;
    nnMakeUnitMatrix(&t);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            t.M[4 * c + r] = src->M[4 * r + c];
        }
    }
    *dst = t;
}

void nnCopyMatrix(NNS_MATRIX* dst, const NNS_MATRIX* src)
{
    std::memmove(dst->M, src->M, sizeof(dst->M));
}

void nnCopyVectorMatrixTranslation(NNS_MATRIX* mtx, const NNS_VECTOR* vec)
{
    // Only rows 0–2 of column 3 change; the 3×3 and M[15] stay.
    mtx->M[12] = vec->x;
    mtx->M[13] = vec->y;
    mtx->M[14] = vec->z;
}

void nnCopyVectorFastMatrixTranslation(NNS_MATRIX* mtx, const NNS_VECTORFAST* vec)
{
    mtx->M[12] = vec->x;
    mtx->M[13] = vec->y;
    mtx->M[14] = vec->z;
}

void nnCopyMatrixTranslationVector(NNS_VECTOR* dst, const NNS_MATRIX* mtx)
{
    dst->x = mtx->M[12];
    dst->y = mtx->M[13];
    dst->z = mtx->M[14];
}

void nnCopyMatrixTranslationVectorFast(NNS_VECTORFAST* dst, const NNS_MATRIX* mtx)
{
    dst->x = mtx->M[12];
    dst->y = mtx->M[13];
    dst->z = mtx->M[14];
}
