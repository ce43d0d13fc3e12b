/*
 * Evaluates keyframe tracks stored as flat float arrays and turns them into channel values and a
 * model transform. Both evaluators first find the keys around the frame with findSpan, then
 * interpolate linearly or along a cubic Bezier curve whose frame coordinate is inverted by
 * bisection. Camera and model records give each channel a track kind, a track pointer and a
 * default, which channelValue combines.
 */
#include "kelmor/menu/motion_track.h"

#include <cmath>

#include "nn/nnmath.h"
#include "nn/nnmotion.h"

namespace {

// A key's frame ends the track when negative or not a number.
bool isEnd(float hframe) { return !(hframe >= 0.0f); }

// Where a frame lies on a track of keys `stride` floats wide: the key at or
// before it and the key after it, or one key whose value is the answer.
struct stSpan {
    const float* a;
    const float* b;  // null: a's value holds
};

// A frame at or before the first key gives that key alone, one past the last key gives the last
// key, and one equal to a key gives that key; otherwise the pair around it, so keys at 0, 10 and
// 20 with frame 15 give the keys at 10 and 20.
stSpan findSpan(float hframe, const float* hkeys, int hstride)
{
    // A NaN frame is not greater than the first key: the first value holds.
    if (!(hframe > hkeys[0])) {
        return {hkeys, nullptr};
    }
    const float* cur = hkeys;
    for (;;) {
        const float* next = cur + hstride;
        if (isEnd(next[0])) {
            return {cur, nullptr};
        }
        if (hframe == next[0]) {
            return {next, nullptr};
        }
        if (hframe < next[0]) {
            return {cur, next};
        }
        cur = next;
    }
}

// The curve parameter whose frame coordinate is hframe, by halving the
// Bezier curve of frames x0..x3.
float InvertParamCubic(float hframe, float x0, float x1, float x2, float x3)
{
    float lo = 0.0f;
    float hi = 1.0f;
    for (int i = 0; i < 100; ++i) {
        // De Casteljau split at the middle: w is the curve point at parameter mid, and a to e are
        // the control points of the two halves.
        const float a = (x0 + x1) * 0.5f;
        const float b = (x1 + x2) * 0.5f;
        const float c = (x2 + x3) * 0.5f;
        const float d = (a + b) * 0.5f;
        const float e = (b + c) * 0.5f;
        const float w = (d + e) * 0.5f;
        const float mid = (lo + hi) * 0.5f;
        if (std::fabs(static_cast<double>(w) - static_cast<double>(hframe)) < 1e-9) {
            return mid;
        }
        // Keeps the half whose frame range holds hframe, which relies on frames rising along the
        // curve.
        if (hframe > w) {
            lo = mid;
            x0 = w;
            x1 = e;
            x2 = c;
        } else {
            hi = mid;
            x1 = a;
            x2 = d;
            x3 = w;
        }
    }
    return (lo + hi) * 0.5f;
}

Angle32 toAngle(float hradian) { return nnTruncateToSint32(hradian * 10430.378f); }

}  // namespace

float GetLinearValue(float hframe, const float* hvalues)
{
    const stSpan s = findSpan(hframe, hvalues, 2);
    if (s.b == nullptr) {
        return s.a[1];
    }
    const float fa = s.a[0];
    const float va = s.a[1];
    const float fb = s.b[0];
    const float vb = s.b[1];
    // Keys (0, 10) and (10, 30) at frame 5 give 10 + 20 × 0.5 = 20.
    return va + (vb - va) * ((hframe - fa) / (fb - fa));
}

float GetCubicValue(float hframe, const float* hvalues)
{
    const stSpan s = findSpan(hframe, hvalues, 6);
    if (s.b == nullptr) {
        return s.a[1];
    }
    const float* k = s.a;
    const float* n = s.b;
    float u;
    // Frames within 1e-20 of either key skip the search; the clamp below keeps any result within 0
    // to 1.
    if (static_cast<double>(hframe) - static_cast<double>(k[0]) < 1e-20) {
        u = 0.0f;
    } else if (static_cast<double>(n[0]) - static_cast<double>(hframe) < 1e-20) {
        u = 1.0f;
    } else {
        // Frame control points are the first key's frame plus its out_dx and the next key's frame
        // plus its in_dx.
        u = InvertParamCubic(hframe, k[0], k[0] + k[4], n[0] + n[2], n[0]);
    }
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    const float y0 = k[1];
    const float y1 = k[1] + k[5];
    const float y2 = n[1] + n[3];
    const float y3 = n[1];
    const float g = 3.0f * (y1 - y0);
    const float h = 3.0f * (y2 - y1);
    // The cubic Bezier in Horner form with g = 3(y1 − y0) and h = 3(y2 − y1); y = 0, 0, 10, 10 at
    // u = 0.5 gives 5.
    return (((y3 - y0 - h) * u + (h - g)) * u + g) * u + y0;
}

namespace {

float channelValue(nsMotionTrack::emType htype, const float* hlist, float hdef, float hframe)
{
    if (hlist != nullptr) {
        if (htype == nsMotionTrack::LINEAR) {
            return GetLinearValue(hframe, hlist);
        }
        if (htype == nsMotionTrack::CUBIC) {
            return GetCubicValue(hframe, hlist);
        }
    }
    // Reached for a null track or any kind other than LINEAR and CUBIC.
    return hdef;
}

}  // namespace

float stCameraMotionData::getValue(emMember hmember, float hframe) const
{
    return channelValue(type[hmember], list[hmember], def[hmember], hframe);
}

float stModelMotionData::getValue(emMember hmember, float hframe) const
{
    return channelValue(type[hmember], list[hmember], def[hmember], hframe);
}

void stModelMotionData::makeRotateMatrix(float hframe, NNS_MATRIX* hout) const
{
    // Each angle is a channel value scaled by a fixed factor and truncated to Angle32 by toAngle.
    nnMakeRotateZMatrix(hout, toAngle(getValue(ROTATION_Z, hframe)));
    nnRotateYMatrix(hout, hout, toAngle(getValue(ROTATION_Y, hframe)));
    nnRotateXMatrix(hout, hout, toAngle(getValue(ROTATION_X, hframe)));
}

void stModelMotionData::makeMatrix(float hframe, NNS_MATRIX* hout) const
{
    makeRotateMatrix(hframe, hout);
    nnScaleMatrix(hout, hout, getValue(SCALING_X, hframe), getValue(SCALING_Y, hframe), getValue(SCALING_Z, hframe));
    // Translation is written straight into elements 12 to 14, replacing what rotation and scaling
    // left there.
    hout->M[12] = getValue(TRANSLATION_X, hframe);
    hout->M[13] = getValue(TRANSLATION_Y, hframe);
    hout->M[14] = getValue(TRANSLATION_Z, hframe);
}
