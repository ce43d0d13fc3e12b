/*
 * Combines NNS_MATRIX44 values with an operator on the left, column by column; the projection
 * product reads a fixed subset of projmtx and treats src as affine.
 */
#include "nn/nnmath.h"

void nnMultiplyProjectionMatrix(NNS_MATRIX44* dst, const NNS_MATRIX44* projmtx,
                                const NNS_MATRIX* src)
{
    const Float* e = projmtx->M;
    const Float* s = src->M;
    NNS_MATRIX44 t;
    for (int c = 0; c < 4; ++c) {
        t.M[4 * c + 0] = e[0] * s[4 * c + 0];
        t.M[4 * c + 1] = e[5] * s[4 * c + 1];
        t.M[4 * c + 2] = e[10] * s[4 * c + 2];
        // e[11] is projmtx's row 3, column 2, so the result's w row is e[11] times src's z row,
        // with e[15] added in column 3.
        t.M[4 * c + 3] = e[11] * s[4 * c + 2];
    }
    t.M[12] = t.M[12] + e[12];
    t.M[13] = t.M[13] + e[13];
    t.M[14] = t.M[14] + e[14];
    t.M[15] = t.M[15] + e[15];
    *dst = t;
}

void nnMultiplyTranslationMatrix44(NNS_MATRIX44* dst, Float x, Float y, Float z,
                                   const NNS_MATRIX44* src)
{
    const Float k[3] = {x, y, z};
    for (int c = 0; c < 4; ++c) {
        // w is read before the column is rewritten, so dst may be src.
        Float w = src->M[4 * c + 3];
        for (int r = 0; r < 3; ++r) {
            dst->M[4 * c + r] = src->M[4 * c + r] + k[r] * w;
        }
        dst->M[4 * c + 3] = w;
    }
}

void nnMultiplyScalingMatrix44(NNS_MATRIX44* dst, Float x, Float y, Float z,
                               const NNS_MATRIX44* src)
{
    const Float k[3] = {x, y, z};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            dst->M[4 * c + r] = src->M[4 * c + r] * k[r];
        }
        dst->M[4 * c + 3] = src->M[4 * c + 3];
    }
}
