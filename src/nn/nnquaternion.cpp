/*
 * Quaternion arithmetic, construction and interpolation for NNS_QUATERNION, with angles in Angle32
 * units where, as nnSinCos shows, 0x10000 is one turn. Builders from Euler angles, an axis or a
 * matrix give rotation quaternions. Log and exp convert to and from an angle-times-axis form,
 * which nnSplineQuaternion uses to make the control points for nnSquadQuaternion. Most routines
 * read their inputs into locals or go through blend before writing, so dst may alias an input.
 */
#include <cmath>

#include "base/saturate.h"
#include "nn/nnmath.h"

namespace {

// acos in double, clamped so a component a hair above 1 does not give NaN.
double acosClamped(Float v)
{
    double d = v;
    if (d > 1.0) {
        d = 1.0;
    } else if (d < -1.0) {
        d = -1.0;
    }
    return std::acos(d);
}

void halfSinCos(Angle32 a, Float* s, Float* c)
{
    // A zero angle returns exactly 0 and 1 instead of the polynomial values.
    if (a == 0) {
        *s = 0.0f;
        *c = 1.0f;
        return;
    }
    // Half the angle, as rotation quaternions need; the shift keeps the sign of negative angles.
    nnSinCos(a >> 1, s, c);
}

Float dot4(const NNS_QUATERNION* a, const NNS_QUATERNION* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

void blend(NNS_QUATERNION* dst, const NNS_QUATERNION* a, Float wa, const NNS_QUATERNION* b, Float wb)
{
    Float x = wa * a->x + wb * b->x;
    Float y = wa * a->y + wb * b->y;
    Float z = wa * a->z + wb * b->z;
    Float w = wa * a->w + wb * b->w;
    dst->x = x;
    dst->y = y;
    dst->z = z;
    dst->w = w;
}

}  // namespace

void nnMakeUnitQuaternion(NNS_QUATERNION* dst)
{
    dst->x = dst->y = dst->z = 0.0f;
    dst->w = 1.0f;
}

void nnCopyQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* src)
{
    *dst = *src;
}

void nnMultiplyQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* quat1,
                          const NNS_QUATERNION* quat2)
{
    Float x1 = quat1->x, y1 = quat1->y, z1 = quat1->z, w1 = quat1->w;
    Float x2 = quat2->x, y2 = quat2->y, z2 = quat2->z, w2 = quat2->w;
    // Hamilton product quat1 * quat2, taken from locals so dst may alias either input.
    dst->x = w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2;
    dst->y = w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2;
    dst->z = w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2;
    dst->w = w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2;
}

NNE_BOOL nnInvertQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* src)
{
    Float n = dot4(src, src);
    // A zero quaternion has no inverse: dst becomes all zeros and NNE_FALSE is returned, as in
    // nnNormalizeQuaternion.
    if (n == 0.0f) {
        dst->x = dst->y = dst->z = dst->w = 0.0f;
        return NNE_FALSE;
    }
    Float x = src->x, y = src->y, z = src->z, w = src->w;
    // Conjugate over the squared norm; for a unit quaternion that is just the conjugate, e.g.
    // (0.6, 0, 0, 0.8) gives (-0.6, 0, 0, 0.8).
    dst->x = -x / n;
    dst->y = -y / n;
    dst->z = -z / n;
    dst->w = w / n;
    return NNE_TRUE;
}

NNE_BOOL nnNormalizeQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* src)
{
    Float n = dot4(src, src);
    if (n == 0.0f) {
        dst->x = dst->y = dst->z = dst->w = 0.0f;
        return NNE_FALSE;
    }
    Float r = nnInvertSqrt(n);
    dst->x = src->x * r;
    dst->y = src->y * r;
    dst->z = src->z * r;
    dst->w = src->w * r;
    return NNE_TRUE;
}

void nnMakeRotateXYZQuaternion(NNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz)
{
    Float sx, cx, sy, cy, sz, cz;
    halfSinCos(rx, &sx, &cx);
    halfSinCos(ry, &sy, &cy);
    halfSinCos(rz, &sz, &cz);
    // The three Euler builders share the half-angle terms and differ only in the signs of the
    // cross terms, which set the order in which the axis rotations compose.
    dst->x = sx * cy * cz - cx * sy * sz;
    dst->y = cx * sy * cz + sx * cy * sz;
    dst->z = cx * cy * sz - sx * sy * cz;
    dst->w = cx * cy * cz + sx * sy * sz;
}

void nnMakeRotateXZYQuaternion(NNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz)
{
    Float sx, cx, sy, cy, sz, cz;
    halfSinCos(rx, &sx, &cx);
    halfSinCos(ry, &sy, &cy);
    halfSinCos(rz, &sz, &cz);
    dst->x = sx * cy * cz + cx * sy * sz;
    dst->y = cx * sy * cz + sx * cy * sz;
    dst->z = cx * cy * sz - sx * sy * cz;
    dst->w = cx * cy * cz - sx * sy * sz;
}

void nnMakeRotateZXYQuaternion(NNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz)
{
    Float sx, cx, sy, cy, sz, cz;
    halfSinCos(rx, &sx, &cx);
    halfSinCos(ry, &sy, &cy);
    halfSinCos(rz, &sz, &cz);
    dst->x = sx * cy * cz + cx * sy * sz;
    dst->y = cx * sy * cz - sx * cy * sz;
    dst->z = cx * cy * sz - sx * sy * cz;
    dst->w = cx * cy * cz + sx * sy * sz;
}

void nnMakeRotateAxisQuaternion(NNS_QUATERNION* dst, Float vx, Float vy, Float vz, Angle32 ang)
{
    NNS_VECTOR v = {vx, vy, vz};
    nnNormalizeVector(&v, &v);
    Float s, c;
    nnSinCos(ang >> 1, &s, &c);
    dst->x = s * v.x;
    dst->y = s * v.y;
    dst->z = s * v.z;
    dst->w = c;
}

void nnMakeRotateMatrixQuaternion(NNS_QUATERNION* dst, const NNS_MATRIX* mtx)
{
    // Column-major access: element (r, c) lives at M[4c + r].
    auto m = [mtx](int r, int c) { return mtx->M[4 * c + r]; };
    Float tr = m(0, 0) + m(1, 1) + m(2, 2);
    // With a positive trace, w is taken from it; the identity gives tr = 3, s = 2, w = 1 and x = y
    // = z = 0.
    if (tr > 0.0f) {
        Float s = nnSqrt(tr + 1.0f);
        dst->w = s * 0.5f;
        s = 0.5f / s;
        dst->x = (m(2, 1) - m(1, 2)) * s;
        dst->y = (m(0, 2) - m(2, 0)) * s;
        dst->z = (m(1, 0) - m(0, 1)) * s;
        return;
    }
    static const int next[3] = {1, 2, 0};
    // Otherwise the largest diagonal element picks the component computed directly, keeping the
    // square root away from zero; j and k follow it cyclically.
    int i = 0;
    if (m(1, 1) > m(0, 0)) {
        i = 1;
    }
    if (m(2, 2) > m(i, i)) {
        i = 2;
    }
    int j = next[i];
    int k = next[j];
    Float q[3];
    Float s = nnSqrt(m(i, i) - (m(j, j) + m(k, k)) + 1.0f);
    q[i] = s * 0.5f;
    if (s != 0.0f) {
        s = 0.5f / s;
    }
    dst->w = (m(k, j) - m(j, k)) * s;
    q[j] = (m(j, i) + m(i, j)) * s;
    q[k] = (m(k, i) + m(i, k)) * s;
    dst->x = q[0];
    dst->y = q[1];
    dst->z = q[2];
}

void nnExpQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* src)
{
    Float x = src->x, y = src->y, z = src->z;
    // xyz is read as angle times unit axis, in radians; w is ignored.
    Float theta = nnSqrt(x * x + y * y + z * z);
    Float s, c;
    // The radian length is turned into Angle32 units for nnSinCos, whose sine scales the axis and
    // whose cosine becomes w.
    nnSinCos(saturateToInt32(theta * NN_RAD_TO_ANGLE), &s, &c);
    if (theta > 0.0f) {
        Float inv = 1.0f / theta;
        dst->x = x * s * inv;
        dst->y = y * s * inv;
        dst->z = z * s * inv;
    } else {
        dst->x = dst->y = dst->z = 0.0f;
    }
    dst->w = c;
}

void nnLogQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* src)
{
    // The half-angle comes from acos(w), scaled into an Angle32 value; a w of 1 gives theta 0,
    // sine 0 and the all-zero result.
    Angle32 theta = saturateToInt32(acosClamped(src->w) * 10430.3779296875);
    Float s = nnSin(theta);
    if (s > 0.0f) {
        // theta goes back to radians, so the output is angle times unit axis, the inverse of
        // nnExpQuaternion for unit input.
        Float k = static_cast<Float>(theta) * NN_ANGLE_TO_RAD;
        Float inv = 1.0f / s;
        dst->x = src->x * k * inv;
        dst->y = src->y * k * inv;
        dst->z = src->z * k * inv;
        dst->w = 0.0f;
    } else {
        dst->x = dst->y = dst->z = dst->w = 0.0f;
    }
}

void nnSlerpQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* quat1,
                       const NNS_QUATERNION* quat2, Float t)
{
    Float cos = dot4(quat1, quat2);
    Float sign = 1.0f;
    // Flipping the sign of quat2's weight takes the shorter arc, since q and -q are the same
    // rotation.
    if (cos < 0.0f) {
        cos = -cos;
        sign = -1.0f;
    }
    Float w1, w2;
    // Nearly parallel inputs use plain linear weights.
    if (cos >= 0.99998999f) {
        w1 = 1.0f - t;
        w2 = sign * t;
    } else {
        // Approximates the slerp weights; r rescales e*quat1 + f*quat2 to unit length for unit
        // inputs, since its squared length is e*e + f*f + 2ef cos. At t = 0, k = 0, e = 1 and f =
        // 0, so quat1 results; at t = 1, e = 0 and f = 1.
        Float k = (2.0f - 2.828427f * nnInvertSqrt(cos + 1.0f)) * t;
        Float e = (1.0f - k) * (1.0f - t);
        Float f = t - k * (1.0f - t);
        Float r = nnInvertSqrt(e * e + f * f + 2.0f * e * f * cos);
        w1 = e * r;
        w2 = f * r * sign;
    }
    blend(dst, quat1, w1, quat2, w2);
}

void nnSlerpNoInvQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* q1,
                            const NNS_QUATERNION* q2, Float t)
{
    Float cos = dot4(q1, q2);
    Float w1, w2;
    // Within |cos| <= 0.98 the exact sine-ratio weights are used, with no sign flip; beyond that,
    // linear weights without renormalising.
    if (cos >= -0.98f && cos <= 0.98f) {
        Angle32 theta = saturateToInt32(acosClamped(cos) * 10430.3779296875);
        Float th = static_cast<Float>(theta);
        Float r = 1.0f / nnSin(theta);
        w1 = nnSin(saturateToInt32((1.0f - t) * th)) * r;
        w2 = nnSin(saturateToInt32(t * th)) * r;
    } else {
        w1 = 1.0f - t;
        w2 = t;
    }
    blend(dst, q1, w1, q2, w2);
}

void nnSquadQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* quat1,
                       const NNS_QUATERNION* quata, const NNS_QUATERNION* quatb,
                       const NNS_QUATERNION* quat2, Float t)
{
    NNS_QUATERNION a, b;
    nnSlerpQuaternion(&a, quat1, quat2, t);
    nnSlerpQuaternion(&b, quata, quatb, t);
    // Squad: a slerp between the two paths with parameter 2t(1 - t), which is 0 at both ends, so
    // the curve passes through quat1 and quat2.
    nnSlerpQuaternion(dst, &a, &b, 2.0f * t * (1.0f - t));
}

void nnSplineQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* quatprev,
                        const NNS_QUATERNION* quat, const NNS_QUATERNION* quatnext)
{
    NNS_QUATERNION inv, a, b, e;
    nnInvertQuaternion(&inv, quat);
    nnMultiplyQuaternion(&a, &inv, quatprev);
    nnLogQuaternion(&a, &a);
    nnMultiplyQuaternion(&b, &inv, quatnext);
    nnLogQuaternion(&b, &b);
    // Control point quat * exp(-(log(inv*prev) + log(inv*next)) / 4), the inner point that squad
    // needs at quat.
    NNS_QUATERNION sum = {(a.x + b.x) * -0.25f, (a.y + b.y) * -0.25f, (a.z + b.z) * -0.25f,
                          (a.w + b.w) * -0.25f};
    nnExpQuaternion(&e, &sum);
    nnMultiplyQuaternion(dst, quat, &e);
}

void nnLerpQuaternion(NNS_QUATERNION* dst, const NNS_QUATERNION* quat1,
                      const NNS_QUATERNION* quat2, Float t)
{
    NNS_QUATERNION q;
    // Same shorter-arc sign choice as slerp, then renormalised; a zero sum gives the zero
    // quaternion.
    Float w2 = dot4(quat1, quat2) > 0.0f ? t : -t;
    blend(&q, quat1, 1.0f - t, quat2, w2);
    nnNormalizeQuaternion(dst, &q);
}
