/*
 * Provides the vector arithmetic for both vector types. Each public function forwards to one
 * template. As a result, w of NNS_VECTORFAST is left as it was by everything but nnCopyVectorFast,
 * and nnSetUpVectorFast sets only x, y and z. Matrices are read in the column order NNS_MATRIX is
 * stored in.
 */
#include "nn/nnmath.h"

// The NNS_VECTOR and NNS_VECTORFAST forms share their arithmetic on x, y, z.
namespace {

template <class V>
void add(V* dst, const V* a, const V* b)
{
    // Each output component reads only the same input components, so dst may be one of the inputs.
    dst->x = a->x + b->x;
    dst->y = a->y + b->y;
    dst->z = a->z + b->z;
}

template <class V>
void sub(V* dst, const V* a, const V* b)
{
    dst->x = a->x - b->x;
    dst->y = a->y - b->y;
    dst->z = a->z - b->z;
}

template <class V>
void scale(V* dst, const V* a, Float k)
{
    dst->x = a->x * k;
    dst->y = a->y * k;
    dst->z = a->z * k;
}

template <class V>
void scaleAdd(V* dst, const V* a, const V* b, Float k)
{
    // k scales only b: with a (1,0,0), b (0,2,0) and k 3 the result is (1,6,0).
    dst->x = a->x + k * b->x;
    dst->y = a->y + k * b->y;
    dst->z = a->z + k * b->z;
}

template <class V>
void cross(V* dst, const V* a, const V* b)
{
    // All three results go to locals before any write, so dst may be a or b.
    Float x = a->y * b->z - a->z * b->y;
    Float y = a->z * b->x - a->x * b->z;
    Float z = a->x * b->y - a->y * b->x;
    dst->x = x;
    dst->y = y;
    dst->z = z;
}

template <class V>
Float dot(const V* a, const V* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

template <class V>
Float distSq(const V* a, const V* b)
{
    // Squared distance with no root taken; the Distance functions add nnSqrt on top.
    Float x = b->x - a->x, y = b->y - a->y, z = b->z - a->z;
    return x * x + y * y + z * z;
}

template <class V>
NNE_BOOL normalize(V* dst, const V* src)
{
    Float n = dot(src, src);
    // A zero vector becomes zero and returns NNE_FALSE instead of dividing by zero. For example,
    // (3,4,0) has n 25 and is scaled by nnInvertSqrt(25), 0.2, to (0.6,0.8,0).
    if (n == 0.0f) {
        dst->x = dst->y = dst->z = 0.0f;
        return NNE_FALSE;
    }
    scale(dst, src, nnInvertSqrt(n));
    return NNE_TRUE;
}

template <class V>
void transform(V* dst, const NNS_MATRIX* mtx, const V* src)
{
    const Float* m = mtx->M;
    Float x = src->x, y = src->y, z = src->z;
    // Point transform: column c is M[4c..4c+3], and M[12..14] adds the translation. A pure
    // translation by (5,0,0) maps (1,0,0) to (6,0,0).
    dst->x = m[0] * x + m[4] * y + m[8] * z + m[12];
    dst->y = m[1] * x + m[5] * y + m[9] * z + m[13];
    dst->z = m[2] * x + m[6] * y + m[10] * z + m[14];
}

template <class V>
void transformNormal(V* dst, const NNS_MATRIX* mtx, const V* src)
{
    const Float* m = mtx->M;
    Float x = src->x, y = src->y, z = src->z;
    // Direction transform: the translation is dropped, so the same translation matrix leaves
    // (1,0,0) unchanged. The result is neither normalized nor inverse-transposed.
    dst->x = m[0] * x + m[4] * y + m[8] * z;
    dst->y = m[1] * x + m[5] * y + m[9] * z;
    dst->z = m[2] * x + m[6] * y + m[10] * z;
}

}  // namespace

void nnAddVector(NNS_VECTOR* dst, const NNS_VECTOR* vec1, const NNS_VECTOR* vec2) { add(dst, vec1, vec2); }
void nnSubtractVector(NNS_VECTOR* dst, const NNS_VECTOR* vec1, const NNS_VECTOR* vec2) { sub(dst, vec1, vec2); }
void nnScaleVector(NNS_VECTOR* dst, const NNS_VECTOR* src, Float s) { scale(dst, src, s); }
void nnScaleAddVector(NNS_VECTOR* dst, const NNS_VECTOR* vec1, const NNS_VECTOR* vec2, Float s) { scaleAdd(dst, vec1, vec2, s); }
void nnCrossProductVector(NNS_VECTOR* dst, const NNS_VECTOR* vec1, const NNS_VECTOR* vec2) { cross(dst, vec1, vec2); }
Float nnDotProductVector(const NNS_VECTOR* vec1, const NNS_VECTOR* vec2) { return dot(vec1, vec2); }
Float nnLengthSqVector(const NNS_VECTOR* vec) { return dot(vec, vec); }
Float nnLengthVector(const NNS_VECTOR* vec) { return nnSqrt(dot(vec, vec)); }
Float nnDistanceSqVector(const NNS_VECTOR* vec1, const NNS_VECTOR* vec2) { return distSq(vec1, vec2); }
Float nnDistanceVector(const NNS_VECTOR* vec1, const NNS_VECTOR* vec2) { return nnSqrt(distSq(vec1, vec2)); }
NNE_BOOL nnNormalizeVector(NNS_VECTOR* dst, const NNS_VECTOR* src) { return normalize(dst, src); }
void nnTransformVector(NNS_VECTOR* dst, const NNS_MATRIX* mtx, const NNS_VECTOR* src) { transform(dst, mtx, src); }
void nnTransformNormalVector(NNS_VECTOR* dst, const NNS_MATRIX* mtx, const NNS_VECTOR* src) { transformNormal(dst, mtx, src); }
void nnCopyVector(NNS_VECTOR* dst, const NNS_VECTOR* src) { *dst = *src; }

void nnAddVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* vec1, const NNS_VECTORFAST* vec2) { add(dst, vec1, vec2); }
void nnSubtractVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* vec1, const NNS_VECTORFAST* vec2) { sub(dst, vec1, vec2); }
void nnScaleVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* src, Float s) { scale(dst, src, s); }
void nnScaleAddVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* vec1, const NNS_VECTORFAST* vec2, Float s) { scaleAdd(dst, vec1, vec2, s); }
void nnCrossProductVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* vec1, const NNS_VECTORFAST* vec2) { cross(dst, vec1, vec2); }
Float nnDotProductVectorFast(const NNS_VECTORFAST* vec1, const NNS_VECTORFAST* vec2) { return dot(vec1, vec2); }
Float nnLengthSqVectorFast(const NNS_VECTORFAST* vec) { return dot(vec, vec); }
Float nnLengthVectorFast(const NNS_VECTORFAST* vec) { return nnSqrt(dot(vec, vec)); }
Float nnDistanceSqVectorFast(const NNS_VECTORFAST* vec1, const NNS_VECTORFAST* vec2) { return distSq(vec1, vec2); }
Float nnDistanceVectorFast(const NNS_VECTORFAST* vec1, const NNS_VECTORFAST* vec2) { return nnSqrt(distSq(vec1, vec2)); }
NNE_BOOL nnNormalizeVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* src) { return normalize(dst, src); }
void nnTransformVectorFast(NNS_VECTORFAST* dst, const NNS_MATRIX* mtx, const NNS_VECTORFAST* src) { transform(dst, mtx, src); }
void nnTransformNormalVectorFast(NNS_VECTORFAST* dst, const NNS_MATRIX* mtx, const NNS_VECTORFAST* src) { transformNormal(dst, mtx, src); }
// Unlike the other VectorFast functions, this copies w as well.
void nnCopyVectorFast(NNS_VECTORFAST* dst, const NNS_VECTORFAST* src) { *dst = *src; }

void nnSetUpVectorFast(NNS_VECTORFAST* dst, Float x, Float y, Float z)
{
    dst->x = x;
    dst->y = y;
    dst->z = z;
}
