/*
 * Evaluates keyframed motion curves at a given frame, and maps a playing frame into a motion's
 * range. nnCalcMotionFrame turns the caller's frame into one the keys cover, using the motion's
 * repeat mode. Each nnInterpolate* function then finds the last key at or before that frame with a
 * binary search, and either holds that key or blends it with the next one. Key arrays must hold at
 * least one key, sorted by ascending frame. Float, Angle32, Angle16, quaternion and integer keys
 * share the same search and hold-last helpers and differ only in how two keys are blended;
 * rotation keys can also be turned into quaternions in the node's rotation order.
 */
#include <cmath>

#include "base/saturate.h"
#include "nn/nnmath.h"
#include "nn/nnmotion.h"

NNS_NODEUSRMOT_CALLBACK_FUNC nngNodeUserMotionCallbackFunc = nullptr;
// Number of frames a trigger stays live: nnCalcMotionFrame extends a trigger motion's end by it,
// and nnInterpolateTriggerU1 reports a key for this long after the key's frame.
Float nngNodeUserMotionTriggerTime = 1.0f;

Sint32 nnTruncateToSint32(Float f)
{
    return saturateToInt32(f);
}

// Drops the fraction, so 3.7 gives 3, but clamps first because converting an out-of-range Float to
// Uint32 is undefined; 4294967296.0 or more gives UINT32_MAX.
Uint32 nnTruncateToUint32(Float f)
{
    // The negated compare also catches NaN, so NaN, zero and negatives all give 0.
    if (!(f > 0.0f)) {
        return 0;
    }
    if (f >= 4294967296.0f) {
        return UINT32_MAX;
    }
    return Uint32(f);
}

namespace {

// Wrapping 32-bit difference of two angles.
Sint32 angleDiff(Angle32 a, Angle32 b)
{
    // Subtracting as Uint32 makes the wrap well defined. E.g. bit patterns 0x80000010 and
    // 0x7FFFFFF0 give 32, the short way across the wrap, not a large negative number.
    return Sint32(Uint32(a) - Uint32(b));
}

// Keeps only the low 16 bits and reads them as signed, so 40000 becomes -25536; used to wrap
// Angle16 values and frames.
Sint16 toSint16(Sint32 v)
{
    return Sint16(Uint16(Uint32(v)));
}

// The last key whose frame is at most the frame, or key 0.
template <class K>
Sint32 searchKey(const K* vk, Sint32 nKey, Float frame)
{
    Sint32 lo = 0;
    Sint32 hi = nKey;
    // Invariant: vk[lo].Frame <= frame, or lo is 0. Key 0 is never compared, so a frame before the
    // first key still gets 0, and nKey 1 returns 0 without a read. Equal frames resolve to the
    // last of them. E.g. frames 0, 10, 20 and frame 15: mid 1 sets lo to 1, mid 2 sets hi to 2,
    // giving key 1.
    while (hi - lo > 1) {
        Sint32 mid = (lo + hi) / 2;
        if (frame >= vk[mid].Frame) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// Sint16-frame keys are searched with the frame truncated to Sint16.
template <class K>
Sint32 searchKey16(const K* vk, Sint32 nKey, Float frame)
{
    // Truncation saturates and then wraps to 16 bits, so 12.9 searches as 12 and a frame of 40000
    // searches as -25536.
    Sint32 f = toSint16(nnTruncateToSint32(frame));
    Sint32 lo = 0;
    Sint32 hi = nKey;
    while (hi - lo > 1) {
        Sint32 mid = (lo + hi) / 2;
        if (f >= vk[mid].Frame) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// The last key's value, or what `between` makes of the key found and the next.
template <class K, class Out, class Between>
void pairOrLast(const K* vk, Sint32 nKey, Sint32 k, Out* val, Between between)
{
    // Past the last key the value is held. Before the first key, k is 0 and keys 0 and 1 are still
    // blended, with frame outside their span.
    if (k >= nKey - 1) {
        *val = vk[k].Value;
        return;
    }
    *val = between(vk[k], vk[k + 1]);
}

// u of the linear Float kinds: the weight of the first key.
template <class K>
Float weightOfFirst(const K& k1, const K& k2, Float frame)
{
    // E.g. F1 10, F2 20, frame 12: (12 - 20) / (10 - 20) = 0.8, the share taken from the first
    // key; 1 at F1 and 0 at F2.
    return (frame - k2.Frame) / (k1.Frame - k2.Frame);
}

// u of the quaternion kinds: the way from the first key to the second.
template <class K>
Float wayFromFirst(const K& k1, const K& k2, Float frame)
{
    // Opposite sense to weightOfFirst: F1 10, F2 20, frame 12 gives 0.2, with 0 at the first key
    // and 1 at the second.
    return (frame - k1.Frame) / (k2.Frame - k1.Frame);
}

Float wayFromFirst16(const NNS_MOTION_KEY_ROTATION_XYZ_A16& k1, const NNS_MOTION_KEY_ROTATION_XYZ_A16& k2,
                     Float frame)
{
    // Sint16 frames are widened before subtracting, so frames -30000 and 30000 span 60000 without
    // wrapping.
    return (frame - Float(k1.Frame)) / Float(Sint32(k2.Frame) - Sint32(k1.Frame));
}

Float bezierValue(Float v1, Float v2, const NNS_MOTION_BEZIER_HANDLE& h1, const NNS_MOTION_BEZIER_HANDLE& h2,
                  Float f1, Float f2, Float frame)
{
    // First finds the curve parameter t whose time equals frame, then evaluates the value cubic at
    // t. Handle coordinates are offsets from their key: the value cubic starts at v1 with slope
    // 3*o and ends at v2 with slope -3*i, i.e. control values v1 + o and v2 + i.
    Float t = nnSolveBezier(f1, h1.Out.x, f2, h2.In.x, frame);
    Float o = h1.Out.y;
    Float i = h2.In.y;
    // g regroups the coefficients so that t = 1 gives v1 + g + o - i = v2.
    Float g = (v2 - v1) + (i - o);
    return v1 + t * (3.0f * o + t * (3.0f * (g - o) + (-2.0f * g - (i - o)) * t));
}

// Hermite offset from the first key's value.
Float siSplineOffset(Float delta, Float o, Float i, Float f1, Float f2, Float frame)
{
    // Cubic Hermite in u = (frame - f1) / lf. The offset is 0 at f1 and delta at f2, with slopes o
    // and i in value per frame at the two keys, since d/du is lf * o at u 0 and lf * i at u 1.
    Float lf = f2 - f1;
    Float u = (frame - f1) / lf;
    return u * (lf * o + u * (3.0f * delta - (2.0f * o + i) * lf + u * (-2.0f * delta + lf * (o + i))));
}

void quatOfA32(NNS_QUATERNION* q, const NNS_ROTATE_A32& r, NNF_NODETYPE rtype)
{
    nnRotXYZtoQuat(q, r.x, r.y, r.z, rtype);
}

void quatOfA16(NNS_QUATERNION* q, const NNS_ROTATE_A16& r, NNF_NODETYPE rtype)
{
    nnRotXYZtoQuat(q, r.x, r.y, r.z, rtype);
}

// Lerp or slerp over quaternions taken from keys k and k + 1.
template <class K, class ToQuat, class Way>
void blendKeys(const K* vk, Sint32 nKey, Float frame, NNS_QUATERNION* val, ToQuat toQuat, Way way,
               bool slerp, Sint32 k)
{
    // Only the pair found by the caller's search is read. At the last key its quaternion is
    // returned unblended; otherwise u runs from 0 at key k to 1 at key k + 1.
    NNS_QUATERNION q1, q2;
    toQuat(&q1, vk[k]);
    if (k >= nKey - 1) {
        *val = q1;
        return;
    }
    toQuat(&q2, vk[k + 1]);
    Float u = way(vk[k], vk[k + 1], frame);
    if (slerp) {
        nnSlerpQuaternion(val, &q1, &q2, u);
    } else {
        nnLerpQuaternion(val, &q1, &q2, u);
    }
}

template <class K, class ToQuat, class Way>
void squadKeys(const K* vk, Sint32 nKey, Float frame, NNS_QUATERNION* val, ToQuat toQuat, Way way, Sint32 k)
{
    // Squad reads keys k - 1 to k + 2, so the first segment and the last two indices fall back to
    // slerp; e.g. with 4 keys only k 1 uses squad.
    if (k <= 0 || k >= nKey - 2) {
        blendKeys(vk, nKey, frame, val, toQuat, way, true, k);
        return;
    }
    NNS_QUATERNION q[4], qa, qb;
    for (int j = 0; j < 4; ++j) {
        toQuat(&q[j], vk[k - 1 + j]);
    }
    // Inner control quaternions for the segment come from each end key and its two neighbours.
    nnSplineQuaternion(&qa, &q[0], &q[1], &q[2]);
    nnSplineQuaternion(&qb, &q[1], &q[2], &q[3]);
    nnSquadQuaternion(val, &q[1], &qa, &qb, &q[2], way(vk[k], vk[k + 1], frame));
}

// Quaternion keys already hold their value, so conversion is a copy.
auto quatKey = [](NNS_QUATERNION* q, const NNS_MOTION_KEY_QUATERNION& k) { *q = k.Value; };

}  // namespace

Sint32 nnCalcMotionFrame(Float* dstframe, NNF_MOTIONTYPE fType, Float startframe, Float endframe, Float frame)
{
    // The trigger flag is tested before the frame mode, so it wins over any mode bits. The frame
    // passes through unchanged, and 1 means the trigger is live from startframe until triggerTime
    // past endframe.
    if (fType & NNF_MOTIONTYPE_TRIGGER) {
        *dstframe = frame;
        return startframe <= frame && frame < endframe + nngNodeUserMotionTriggerTime ? 1 : 0;
    }
    Float len = endframe - startframe;
    switch (fType & NNF_MOTIONTYPE_FRAME_MASK) {
    case NNF_MOTIONTYPE_INRANGE:
        *dstframe = frame;
        return startframe <= frame && frame < endframe ? 1 : 0;
    case NNF_MOTIONTYPE_CLAMP:
        *dstframe = frame < startframe ? startframe : (frame >= endframe ? endframe : frame);
        return 1;
    case NNF_MOTIONTYPE_REPEAT:
        // Frames in range pass through; others move by whole lengths using the floor of (frame -
        // startframe) / len. E.g. start 0, end 10: frame 23 gives q 2.3, n 2, result 3; frame -3
        // gives q -0.3, truncated to 0, floored to -1, result 7.
        if (startframe <= frame && frame < endframe) {
            *dstframe = frame;
        } else {
            Float q = (frame - startframe) / len;
            Sint32 n = nnTruncateToSint32(q);
            if (q < 0.0f) {
                // Truncation rounds toward zero, so a negative q steps down one to reach the
                // floor; the guard keeps a saturated INT32_MIN from overflowing.
                n -= n > INT32_MIN ? 1 : 0;
            }
            *dstframe = frame - Float(n) * len;
        }
        return 1;
    case NNF_MOTIONTYPE_PINGPONG: {
        // Even periods run forward and odd ones backward. E.g. start 0, end 10: frame 13 gives n 1
        // and 0 - 13 + 2 * 10 = 7; frame 23 gives n 2 and 3. Sint64 keeps n + 1 from overflowing
        // at INT32_MAX.
        Float d = frame - startframe;
        Float q = d / len;
        Sint32 n = nnTruncateToSint32(q);
        if (q < 0.0f) {
            n -= n > INT32_MIN ? 1 : 0;
        }
        if (n & 1) {
            *dstframe = startframe - d + Float(Sint64(n) + 1) * len;
        } else {
            *dstframe = frame - Float(n) * len;
        }
        return 1;
    }
    // Unknown modes pass the frame through and return 0.
    default:
        *dstframe = frame;
        return 0;
    }
}

// Finds t in [0, 1] where the time cubic from f0 to f1 equals frame. The handle offsets are h0
// after f0 and h1 from f1; poly is that cubic minus frame, and slope is its derivative.
Float nnSolveBezier(Float f0, Float h0, Float f1, Float h1, Float frame)
{
    const Float len = f1 - f0;
    // Tolerances scale with the key span: a residual under len / 65536 is accepted, and a slope
    // under it counts as flat.
    const Float eps = len * (1.0f / 65536.0f);
    const Float a = -2.0f * (h1 - h0 + len) - (h1 - h0);
    const Float b = 3.0f * (h1 - h0 + len - h0);
    const Float c = 3.0f * h0;
    const Float d = f0 - frame;
    auto poly = [&](Float t) { return ((a * t + b) * t + c) * t + d; };
    auto slope = [&](Float t) { return (3.0f * a * t + 2.0f * b) * t + c; };
    // A Newton step s counts as converged when |s| < 2^-16, tested as s*s < 2^-32.
    const Float tiny = 1.0f / 4294967296.0f;

    // The linear guess is exact when the handles lie on the straight line, e.g. h0 = len / 3 and
    // h1 = -len / 3.
    Float t = (frame - f0) / len;
    Float v = poly(t);
    if (eps * eps > v * v) {
        return t;
    }
    Float sl = slope(t);
    // A flat or falling start jumps to the end where the root must lie: 0 if the curve is already
    // past frame, 1 if not.
    if (eps > sl) {
        t = v >= 0.0f ? 0.0f : 1.0f;
    } else {
        Float s = v / sl;
        if (s * s < tiny) {
            return t;
        }
        t -= s;
        // Only this first step is clamped to [0, 1].
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    // Up to six more Newton steps; a flat slope or no convergence falls through to bisection.
    for (int count = 1;;) {
        sl = slope(t);
        if (eps > sl) {
            break;
        }
        Float s = poly(t) / sl;
        if (s * s < tiny) {
            return t;
        }
        if (++count >= 8) {
            break;
        }
        t -= s;
    }
    // Bisection restarts from scratch and assumes the time cubic rises over [0, 1]. A negative
    // residual moves the left edge up, and after 16 halvings the step is 2^-17.
    t = 0.5f;
    Float left = 0.0f;
    Float half = 0.5f;
    for (int i = 0; i < 16; ++i) {
        if (poly(t) < 0.0f) {
            left = t;
        }
        half *= 0.5f;
        t = left + half;
    }
    return t;
}

void nnRotXYZtoQuat(NNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz, NNF_NODETYPE rtype)
{
    // rtype is compared for equality, so a value with other bits set as well takes the XYZ order.
    if (rtype == 0x100) {
        nnMakeRotateXZYQuaternion(dst, rx, ry, rz);
    } else if (rtype == 0x400) {
        nnMakeRotateZXYQuaternion(dst, rx, ry, rz);
    } else {
        nnMakeRotateXYZQuaternion(dst, rx, ry, rz);
    }
}

// Float kinds.

void nnInterpolateConstantF1(const NNS_MOTION_KEY_TRANSLATION_X* vk, Sint32 nKey, Float frame, Float* val)
{
    *val = vk[searchKey(vk, nKey, frame)].Value;
}

// value = u * k1 + (1 - u) * k2; e.g. u 0.8 between 5 and 15 gives 7.
void nnInterpolateLinearF1(const NNS_MOTION_KEY_TRANSLATION_X* vk, Sint32 nKey, Float frame, Float* val)
{
    pairOrLast(vk, nKey, searchKey(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        Float u = weightOfFirst(k1, k2, frame);
        return u * k1.Value + (1.0f - u) * k2.Value;
    });
}

// Each key's Bhandle.Out shapes the segment after it and Bhandle.In the segment before it.
void nnInterpolateBezierF1(const NNS_MOTION_KEY_TRANSLATION_X_BEZIER* vk, Sint32 nKey, Float frame, Float* val)
{
    pairOrLast(vk, nKey, searchKey(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        return bezierValue(k1.Value, k2.Value, k1.Bhandle, k2.Bhandle, k1.Frame, k2.Frame, frame);
    });
}

// The first key's out slope and the second key's in slope bound the segment.
void nnInterpolateSISplineF1(const NNS_MOTION_KEY_TRANSLATION_X_SISPLINE* vk, Sint32 nKey, Float frame,
                             Float* val)
{
    pairOrLast(vk, nKey, searchKey(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        return k1.Value +
               siSplineOffset(k2.Value - k1.Value, k1.Shandle.Out, k2.Shandle.In, k1.Frame, k2.Frame, frame);
    });
}

void nnInterpolateConstantF2(const NNS_MOTION_KEY_TEXCOORD* vk, Sint32 nKey, Float frame, NNS_TEXCOORD* val)
{
    *val = vk[searchKey(vk, nKey, frame)].Value;
}

void nnInterpolateLinearF2(const NNS_MOTION_KEY_TEXCOORD* vk, Sint32 nKey, Float frame, NNS_TEXCOORD* val)
{
    pairOrLast(vk, nKey, searchKey(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        Float u = weightOfFirst(k1, k2, frame);
        return NNS_TEXCOORD{u * k1.Value.u + (1.0f - u) * k2.Value.u, u * k1.Value.v + (1.0f - u) * k2.Value.v};
    });
}

void nnInterpolateConstantF3(const NNS_MOTION_KEY_TRANSLATION_XYZ* vk, Sint32 nKey, Float frame, NNS_VECTOR* val)
{
    *val = vk[searchKey(vk, nKey, frame)].Value;
}

void nnInterpolateLinearF3(const NNS_MOTION_KEY_TRANSLATION_XYZ* vk, Sint32 nKey, Float frame, NNS_VECTOR* val)
{
    pairOrLast(vk, nKey, searchKey(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        Float u = weightOfFirst(k1, k2, frame);
        const NNS_VECTOR& a = k1.Value;
        const NNS_VECTOR& b = k2.Value;
        return NNS_VECTOR{u * a.x + (1.0f - u) * b.x, u * a.y + (1.0f - u) * b.y, u * a.z + (1.0f - u) * b.z};
    });
}

// Angle32 kinds.

void nnInterpolateConstantA32_1(const NNS_MOTION_KEY_ROTATION_X* vk, Sint32 nKey, Float frame, Angle32* val)
{
    *val = vk[searchKey(vk, nKey, frame)].Value;
}

// Values are blended as plain Float numbers, not by wrapped difference, and saturated back to
// Sint32; Float keeps 24 bits, so large angles lose low bits.
void nnInterpolateLinearA32_1(const NNS_MOTION_KEY_ROTATION_X* vk, Sint32 nKey, Float frame, Angle32* val)
{
    pairOrLast(vk, nKey, searchKey(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        Float u = weightOfFirst(k1, k2, frame);
        return nnTruncateToSint32(u * Float(k1.Value) + (1.0f - u) * Float(k2.Value));
    });
}

// The Bezier result is saturated to Sint32, not wrapped.
void nnInterpolateBezierA32_1(const NNS_MOTION_KEY_ROTATION_X_BEZIER* vk, Sint32 nKey, Float frame, Angle32* val)
{
    pairOrLast(vk, nKey, searchKey(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        return nnTruncateToSint32(
            bezierValue(Float(k1.Value), Float(k2.Value), k1.Bhandle, k2.Bhandle, k1.Frame, k2.Frame, frame));
    });
}

void nnInterpolateSISplineA32_1(const NNS_MOTION_KEY_ROTATION_X_SISPLINE* vk, Sint32 nKey, Float frame,
                                Angle32* val)
{
    // The difference is wrapped, so a segment crossing the wrap goes the short way; the sum is
    // then saturated.
    pairOrLast(vk, nKey, searchKey(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        Float off = siSplineOffset(Float(angleDiff(k2.Value, k1.Value)), k1.Shandle.Out, k2.Shandle.In, k1.Frame,
                                   k2.Frame, frame);
        return nnTruncateToSint32(Float(k1.Value) + off);
    });
}

void nnInterpolateConstantA32_3(const NNS_MOTION_KEY_ROTATION_XYZ* vk, Sint32 nKey, Float frame,
                                NNS_ROTATE_A32* val)
{
    *val = vk[searchKey(vk, nKey, frame)].Value;
}

void nnInterpolateLinearA32_3(const NNS_MOTION_KEY_ROTATION_XYZ* vk, Sint32 nKey, Float frame, NNS_ROTATE_A32* val)
{
    // Per axis b + diff(a, b) * u with the wrapped difference, so keys either side of the wrap
    // turn the short way; u 1 gives a and u 0 gives b.
    pairOrLast(vk, nKey, searchKey(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        Float u = weightOfFirst(k1, k2, frame);
        const NNS_ROTATE_A32& a = k1.Value;
        const NNS_ROTATE_A32& b = k2.Value;
        return NNS_ROTATE_A32{nnTruncateToSint32(Float(b.x) + Float(angleDiff(a.x, b.x)) * u),
                              nnTruncateToSint32(Float(b.y) + Float(angleDiff(a.y, b.y)) * u),
                              nnTruncateToSint32(Float(b.z) + Float(angleDiff(a.z, b.z)) * u)};
    });
}

namespace {

// Binds rtype so blendKeys and squadKeys can convert keys in the node's rotation order.
auto a32Quat(NNF_NODETYPE rtype)
{
    return [rtype](NNS_QUATERNION* q, const NNS_MOTION_KEY_ROTATION_XYZ& k) { quatOfA32(q, k.Value, rtype); };
}

auto a16Quat(NNF_NODETYPE rtype)
{
    return [rtype](NNS_QUATERNION* q, const NNS_MOTION_KEY_ROTATION_XYZ_A16& k) { quatOfA16(q, k.Value, rtype); };
}

}  // namespace

void nnInterpolateLerpA32_3(const NNS_MOTION_KEY_ROTATION_XYZ* vk, Sint32 nKey, Float frame, NNS_QUATERNION* val,
                            NNF_NODETYPE rtype)
{
    blendKeys(vk, nKey, frame, val, a32Quat(rtype), wayFromFirst<NNS_MOTION_KEY_ROTATION_XYZ>, false,
              searchKey(vk, nKey, frame));
}

void nnInterpolateSlerpA32_3(const NNS_MOTION_KEY_ROTATION_XYZ* vk, Sint32 nKey, Float frame, NNS_QUATERNION* val,
                             NNF_NODETYPE rtype)
{
    blendKeys(vk, nKey, frame, val, a32Quat(rtype), wayFromFirst<NNS_MOTION_KEY_ROTATION_XYZ>, true,
              searchKey(vk, nKey, frame));
}

void nnInterpolateSquadA32_3(const NNS_MOTION_KEY_ROTATION_XYZ* vk, Sint32 nKey, Float frame, NNS_QUATERNION* val,
                             NNF_NODETYPE rtype)
{
    squadKeys(vk, nKey, frame, val, a32Quat(rtype), wayFromFirst<NNS_MOTION_KEY_ROTATION_XYZ>, searchKey(vk, nKey, frame));
}

// Angle16 kinds: Sint16 frames, integer linear.

void nnInterpolateConstantA16_1(const NNS_MOTION_KEY_ROTATION_X_A16* vk, Sint32 nKey, Float frame, Angle16* val)
{
    *val = vk[searchKey16(vk, nKey, frame)].Value;
}

namespace {

// (frame - F2) * 65536 / (F1 - F2) as the 16.16 weight of the first key.
Sint32 weight16(Sint16 f1, Sint16 f2, Float frame)
{
    // E.g. F1 10, F2 20, frame 12: -8 * 65536 / -10 = 52428.8, truncated to 52428, about 0.8 in
    // 16.16.
    return nnTruncateToSint32((frame - Float(f2)) * 65536.0f / Float(Sint32(f1) - Sint32(f2)));
}

Angle16 lerp16(Angle16 v1, Angle16 v2, Sint32 r)
{
    // d is wrapped to Sint16 to take the short way, and the product is widened to Sint64 so r * d
    // cannot overflow. E.g. v1 100, v2 200, r 52428: d -100, (52428 * -100) >> 16 = -80, giving
    // 120. Keys 32000 and -32000 give d -1536 rather than 64000.
    Sint32 d = toSint16(Sint32(v1) - Sint32(v2));
    return toSint16(Sint32(v2) + Sint32((Sint64(r) * d) >> 16));
}

}  // namespace

void nnInterpolateLinearA16_1(const NNS_MOTION_KEY_ROTATION_X_A16* vk, Sint32 nKey, Float frame, Angle16* val)
{
    pairOrLast(vk, nKey, searchKey16(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        return lerp16(k1.Value, k2.Value, weight16(k1.Frame, k2.Frame, frame));
    });
}

void nnInterpolateSISplineA16_1(const NNS_MOTION_KEY_ROTATION_X_A16_SISPLINE* vk, Sint32 nKey, Float frame,
                                Angle16* val)
{
    pairOrLast(vk, nKey, searchKey16(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        // Delta and result are both wrapped to 16 bits, so the spline takes the short way round
        // and the angle stays in range.
        Sint32 delta = toSint16(Sint32(k2.Value) - Sint32(k1.Value));
        Float off =
            siSplineOffset(Float(delta), k1.Shandle.Out, k2.Shandle.In, Float(k1.Frame), Float(k2.Frame), frame);
        return toSint16(nnTruncateToSint32(Float(k1.Value) + off));
    });
}

void nnInterpolateConstantA16_3(const NNS_MOTION_KEY_ROTATION_XYZ_A16* vk, Sint32 nKey, Float frame,
                                NNS_ROTATE_A16* val)
{
    *val = vk[searchKey16(vk, nKey, frame)].Value;
}

void nnInterpolateLinearA16_3(const NNS_MOTION_KEY_ROTATION_XYZ_A16* vk, Sint32 nKey, Float frame,
                              NNS_ROTATE_A16* val)
{
    pairOrLast(vk, nKey, searchKey16(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        // One weight serves all three axes.
        Sint32 r = weight16(k1.Frame, k2.Frame, frame);
        return NNS_ROTATE_A16{lerp16(k1.Value.x, k2.Value.x, r), lerp16(k1.Value.y, k2.Value.y, r),
                              lerp16(k1.Value.z, k2.Value.z, r)};
    });
}

void nnInterpolateLerpA16_3(const NNS_MOTION_KEY_ROTATION_XYZ_A16* vk, Sint32 nKey, Float frame,
                            NNS_QUATERNION* val, NNF_NODETYPE rtype)
{
    blendKeys(vk, nKey, frame, val, a16Quat(rtype), wayFromFirst16, false, searchKey16(vk, nKey, frame));
}

void nnInterpolateSlerpA16_3(const NNS_MOTION_KEY_ROTATION_XYZ_A16* vk, Sint32 nKey, Float frame,
                             NNS_QUATERNION* val, NNF_NODETYPE rtype)
{
    blendKeys(vk, nKey, frame, val, a16Quat(rtype), wayFromFirst16, true, searchKey16(vk, nKey, frame));
}

void nnInterpolateSquadA16_3(const NNS_MOTION_KEY_ROTATION_XYZ_A16* vk, Sint32 nKey, Float frame,
                             NNS_QUATERNION* val, NNF_NODETYPE rtype)
{
    squadKeys(vk, nKey, frame, val, a16Quat(rtype), wayFromFirst16, searchKey16(vk, nKey, frame));
}

// Quaternion keys.

void nnInterpolateConstantQuat_4(const NNS_MOTION_KEY_QUATERNION* vk, Sint32 nKey, Float frame,
                                 NNS_QUATERNION* val)
{
    *val = vk[searchKey(vk, nKey, frame)].Value;
}

void nnInterpolateLerpQuat_4(const NNS_MOTION_KEY_QUATERNION* vk, Sint32 nKey, Float frame, NNS_QUATERNION* val)
{
    blendKeys(vk, nKey, frame, val, quatKey, wayFromFirst<NNS_MOTION_KEY_QUATERNION>, false, searchKey(vk, nKey, frame));
}

void nnInterpolateSlerpQuat_4(const NNS_MOTION_KEY_QUATERNION* vk, Sint32 nKey, Float frame, NNS_QUATERNION* val)
{
    blendKeys(vk, nKey, frame, val, quatKey, wayFromFirst<NNS_MOTION_KEY_QUATERNION>, true, searchKey(vk, nKey, frame));
}

void nnInterpolateSquadQuat_4(const NNS_MOTION_KEY_QUATERNION* vk, Sint32 nKey, Float frame, NNS_QUATERNION* val)
{
    squadKeys(vk, nKey, frame, val, quatKey, wayFromFirst<NNS_MOTION_KEY_QUATERNION>, searchKey(vk, nKey, frame));
}

// Integer kinds.

void nnInterpolateConstantS32_1(const NNS_MOTION_KEY_SINT32* vk, Sint32 nKey, Float frame, Sint32* val)
{
    // Searched with the frame truncated, compared as a Float.
    Float f = Float(toSint16(nnTruncateToSint32(frame)));
    *val = vk[searchKey(vk, nKey, f)].Value;
}

void nnInterpolateConstantU1(const NNS_MOTION_KEY_UINT32* vk, Sint32 nKey, Float frame, Uint32* val)
{
    *val = vk[searchKey(vk, nKey, frame)].Value;
}

// The result is saturated to 0..UINT32_MAX, so extrapolating below zero gives 0.
void nnInterpolateLinearU1(const NNS_MOTION_KEY_UINT32* vk, Sint32 nKey, Float frame, Uint32* val)
{
    pairOrLast(vk, nKey, searchKey(vk, nKey, frame), val, [frame](const auto& k1, const auto& k2) {
        Float u = weightOfFirst(k1, k2, frame);
        return nnTruncateToUint32((1.0f - u) * Float(k2.Value) + u * Float(k1.Value));
    });
}

NNE_BOOL nnInterpolateTriggerU1(const NNS_MOTION_KEY_UINT32* vk, Sint32 nKey, Float frame, Uint32* val)
{
    const NNS_MOTION_KEY_UINT32& k1 = vk[searchKey(vk, nKey, frame)];
    // The key stays live for nngNodeUserMotionTriggerTime frames after its frame, inclusive: a key
    // at 10 with trigger time 1 reports at 11.0 but not at 11.2. A frame before the first key
    // finds key 0 and reports it.
    if (frame > k1.Frame + nngNodeUserMotionTriggerTime) {
        *val = 0;
        return NNE_FALSE;
    }
    *val = k1.Value;
    return NNE_TRUE;
}
