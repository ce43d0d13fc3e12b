/*
 * Matrix, Euler-angle and quaternion math for the vehicle code, all on row-major 4x4 float arrays.
 * Products go through a temporary matrix, so the output is never written while its inputs are
 * still being read. The axis rotations build a plain rotation and put it in front of the current
 * matrix; the translation row stays as it was. normalizeYZ rebuilds an orthonormal basis from the
 * X and Z rows, and EularcalculateYZX uses it before it reads angles out.
 */
#include "carcore/mmath.h"

namespace {

// Squared length through the float check, then 1/length scaling; a zero or
// non-number length leaves the zero vector.
void normalizeRow(float* v)
{
    float l2 = (v[0] * v[0] + v[1] * v[1]) + v[2] * v[2];
    mathChk(l2);
    float len = std::sqrt(l2);
    mathChk(len);
    if (len > 0.0f) {
        float inv = 1.0f / len;
        v[0] *= inv; v[1] *= inv; v[2] *= inv;
    } else {
        v[0] = 0.0f; v[1] = 0.0f; v[2] = 0.0f;
    }
    mathChk(v[0]); mathChk(v[1]); mathChk(v[2]);
}

// r = a x b on bare 3-float rows; r must not be a or b, because a later line reads components that
// an earlier line may have overwritten.
void crossRow(float* r, const float* a, const float* b)
{
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// Scales only the 3x3 rotation block; the translation row (12..14) and column 3 are left as they
// are.
void clMatrix::scaleRot(float hsc)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            list[r * 4 + c] *= hsc;
        }
    }
    check();
}

void clMatrix::transpose3()
{
    // Swaps the three pairs off the diagonal of the 3x3 block (1/4, 2/8, 6/9), so the translation
    // row stays in place.
    float t;
    t = list[1]; list[1] = list[4]; list[4] = t;
    t = list[2]; list[2] = list[8]; list[8] = t;
    t = list[6]; list[6] = list[9]; list[9] = t;
}

void clMatrix::mul(clMatrix* hret, const clMatrix* hm) const
{
    const float* a = list;
    const float* b = hm->list;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Row i of this times column j of hm, added in two pairs; hret is filled while both
            // inputs are still read.
            hret->list[i * 4 + j] = (a[i * 4 + 0] * b[0 + j] + a[i * 4 + 1] * b[4 + j]) +
                                    (a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j]);
        }
    }
    hret->check();
}

void clMatrix::mul(const clMatrix* hm)
{
    // Goes through tmp because mul writes hret while it still reads this.
    clMatrix tmp;
    mul(&tmp, hm);
    init(&tmp);
}

namespace {

void rotateBy(clMatrix* self, const clMatrix& r)
{
    clMatrix tmp;
    // tmp = r x self: with row vectors the rotation acts first, in the matrix's own axes. Row 3 of
    // r is (0,0,0,1), so row 3 of the result equals self's translation row.
    r.mul(&tmp, self);
    self->init(&tmp);
}

}  // namespace

void clMatrix::rotateAX(float hang)
{
    float c = std::cos(hang);
    float s = std::sin(hang);
    clMatrix r;
    r.identity();
    // Row-vector turn about X: y' = y*c - z*s and z' = y*s + z*c, with x and w untouched.
    r.list[5] = c; r.list[6] = s;
    r.list[9] = -s; r.list[10] = c;
    rotateBy(this, r);
}

void clMatrix::rotateAY(float hang)
{
    float c = std::cos(hang);
    float s = std::sin(hang);
    clMatrix r;
    r.identity();
    r.list[0] = c; r.list[2] = -s;
    r.list[8] = s; r.list[10] = c;
    rotateBy(this, r);
}

void clMatrix::rotateAZ(float hang)
{
    float c = std::cos(hang);
    float s = std::sin(hang);
    clMatrix r;
    r.identity();
    r.list[0] = c; r.list[1] = s;
    r.list[4] = -s; r.list[5] = c;
    rotateBy(this, r);
}

void clMatrix::normalizeYZ()
{
    float X[3] = {list[0], list[1], list[2]};
    float Z[3] = {list[8], list[9], list[10]};
    float Y2[3];
    float X2[3];
    // Y2 = Z x X, then X2 = Y2 x Z. Z keeps its direction and X is turned until it is square to
    // both, so a skewed basis becomes orthogonal before all three rows are scaled to unit length.
    crossRow(Y2, Z, X);
    crossRow(X2, Y2, Z);
    normalizeRow(X2);
    normalizeRow(Y2);
    normalizeRow(Z);
    for (int c = 0; c < 3; ++c) {
        list[c] = X2[c];
        list[4 + c] = Y2[c];
        list[8 + c] = Z[c];
    }
}

bool clMatrix::calcEulerXYZ(float* rx, float* ry, float* rz) const
{
    const float* m = list;
    *ry = -std::asin(m[2]);
    float c = std::cos(*ry);
    // m[2] outside [-1,1] makes asin give NaN, so c is NaN and this branch is taken as well. At c
    // == 0, X and Z turn about the same axis: all of the turn goes into rz and rx is 0.
    if (c == 0.0f || std::isnan(c)) {
        *rz = std::atan2(-m[4], m[5]);
        *rx = 0.0f;
        return true;
    }
    *rz = std::atan2(m[1], m[0]);
    // If t falls outside [-1,1], *rx keeps whatever the caller passed in.
    float t = m[6] / c;
    if (t >= -1.0f && t <= 1.0f) {
        *rx = std::asin(t);
        // A negative m[10] puts the X angle past a quarter turn, so it is mirrored to pi - rx.
        if (m[10] < 0.0f) {
            *rx = 3.1415927f - *rx;
        }
    }
    return true;
}

void clQuaternion::setVectorToQuaternion(float hx, float hy, float hz, float hangle)
{
    // Half-angle form; (hx, hy, hz) must be a unit axis. For example, hangle = pi gives w =
    // cos(pi/2), about 0, and x, y, z equal to the axis.
    float a = hangle / 2.0f;
    float s = std::sin(a);
    x = hx * s;
    y = hy * s;
    z = hz * s;
    w = std::cos(a);
    mathChk(x); mathChk(y); mathChk(z); mathChk(w);
}

void clQuaternion::mul(float hx, float hy, float hz, float hw)
{
    float ax = x, ay = y, az = z, aw = w;
    x = aw * hx + ax * hw + az * hy - ay * hz;
    y = aw * hy + ay * hw + ax * hz - az * hx;
    z = aw * hz + az * hw + ay * hx - ax * hy;
    w = aw * hw - ax * hx - ay * hy - az * hz;
    mathChk(x); mathChk(y); mathChk(z); mathChk(w);
}

void clQuaternion::getMatrix3(clMatrix* hret) const
{
    // Standard unit-quaternion rotation in row-vector form. Entries 3, 7, 11 and row 3 are not
    // written, so hret keeps its translation.
    float* m = hret->list;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y + z * w);
    m[2] = 2.0f * (x * z - y * w);
    m[4] = 2.0f * (x * y - z * w);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z + x * w);
    m[8] = 2.0f * (x * z + y * w);
    m[9] = 2.0f * (y * z - x * w);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    for (int i = 0; i < 16; ++i) mathChk(m[i]);
}

void EularcalculateYZX(const clMatrix& hm, float* hrx, float* hry, float* hrz)
{
    const float kTwoPi = 6.2831855f;
    // Works on a normalized copy, so hm itself is not changed.
    clMatrix n(&hm);
    n.normalizeYZ();
    const float* m = n.list;
    float a = std::asin(m[1]);
    float c = std::cos(-a);
    float Y;
    float Z;
    // The same gimbal test as calcEulerXYZ. In that case the whole turn goes into the X result and
    // the Y result is -0.
    if (c != 0.0f && !std::isnan(c)) {
        float t = m[2] / c;
        // Clamped so that float error just beyond +-1 cannot turn asin into NaN.
        if (t > 1.0f) t = 1.0f;
        if (t < -1.0f) t = -1.0f;
        float b = std::asin(t);
        if (m[0] < 0.0f) {
            b = static_cast<float>(3.141592653589793 - static_cast<double>(b));
        }
        float r = std::atan2(m[9], m[5]);
        Y = -b;
        Z = -r;
        while (Y < 0.0f) Y += kTwoPi;
    } else {
        float r = std::atan2(-m[6], m[10]);
        Z = -r;
        Y = -0.0f;
    }
    while (a < 0.0f) a += kTwoPi;
    while (Z < 0.0f) Z += kTwoPi;
    *hrx = Z;
    *hry = Y;
    *hrz = a;
}
