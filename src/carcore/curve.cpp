/*
 * Interpolates short (key, value) tables. calcCurve looks up a value by key and calcCurve2 looks
 * up a key by value, both through one search. The search uses a quadratic piece on the first
 * segment, the Catmull-Rom cubic in the middle, and holds the last value at or past the final
 * point.
 */
#include "carcore/curve.h"

// These are uniform Catmull-Rom weights: t = 0 gives hx1 and t = 1 gives hx2, with hx0 and hx3
// shaping only the slopes.
float clCurveCatmullRom::calcCurve(float hx0, float hx1, float hx2, float hx3, float ht)
{
    float t = ht;
    float t2 = t * t;
    float t3 = t2 * t;
    return hx0 * (-0.5f * t3 + t2 - 0.5f * t) + hx1 * (1.5f * t3 - 2.5f * t2 + 1.0f) +
           hx2 * (-1.5f * t3 + 2.0f * t2 + 0.5f * t) + hx3 * (0.5f * t3 - 0.5f * t2);
}

// A parabola through hx1, hx2 and hx3 at t = 0, 1 and 2.
float clCurveCatmullRom::calcCurveTop(float hx1, float hx2, float hx3, float ht)
{
    float t = ht;
    float t2 = t * t;
    return hx1 * (0.5f * t2 - 1.5f * t + 1.0f) + hx2 * (2.0f * t - t2) + hx3 * (0.5f * t2 - 0.5f * t);
}

// A parabola through hx0, hx1 and hx2 at t = -1, 0 and 1.
float clCurveCatmullRom::calcCurveLast(float hx0, float hx1, float hx2, float ht)
{
    float t = ht;
    float t2 = t * t;
    return hx0 * (0.5f * t2 - 0.5f * t) + hx1 * (1.0f - t2) + hx2 * 0.5f * (t + t2);
}

namespace {

// Shared by both lookups: X is searched, Y interpolated.
template <class GetX, class GetY>
bool lookup(int n, float x, float* hret, GetX X, GetY Y)
{
    // Fewer than four points returns false and leaves *hret untouched.
    if (n <= 3) {
        return false;
    }
    // Written as a negated test so that NaN also lands here, along with any x at or below 0.
    if (!(x > 0.0f)) {
        *hret = 0.0f;
        return false;
    }
    // A key between 0 and X(0) gives a negative t, so the first parabola is extended backwards.
    if (x < X(1)) {
        float t = (x - X(0)) / (X(1) - X(0));
        *hret = clCurveCatmullRom::calcCurveTop(Y(0), Y(1), Y(2), t);
        return true;
    }
    if (x >= X(n - 1)) {
        *hret = Y(n - 1);
        return true;
    }
    if (x >= X(n - 2)) {
        float t = (x - X(n - 2)) / (X(n - 1) - X(n - 2));
        *hret = clCurveCatmullRom::calcCurveLast(Y(n - 3), Y(n - 2), Y(n - 1), t);
        return true;
    }
    // A rising table stops the search by n - 2; a broken one (a value that is
    // not a number, fed by a script) must not walk past the table.
    int i = 2;
    // Finds the first i from 2 with x < X(i). For keys 0, 1000, 2000, 3000, 4000 and x = 1500, the
    // loop stops at i = 2, t = 0.5, and the cubic uses Y(0) to Y(3).
    while (i < n - 2 && !(x < X(i))) {
        ++i;
    }
    float t = (x - X(i - 1)) / (X(i) - X(i - 1));
    *hret = clCurveCatmullRom::calcCurve(Y(i - 2), Y(i - 1), Y(i), Y(i + 1), t);
    return true;
}

}  // namespace

bool clCurveCatmullRom::calcCurve(const stCurve* hlist, int hnum, float hkey, float* hret)
{
    return lookup(hnum, hkey, hret, [hlist](int i) { return hlist[i].key; },
                  [hlist](int i) { return hlist[i].value; });
}

// The roles are swapped: values are searched and keys are returned.
bool clCurveCatmullRom::calcCurve2(const stCurve* hlist, int hnum, float hvalue, float* hret)
{
    return lookup(hnum, hvalue, hret, [hlist](int i) { return hlist[i].value; },
                  [hlist](int i) { return hlist[i].key; });
}
