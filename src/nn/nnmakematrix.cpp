/*
 * Builds 4x4 transform matrices in place, stored column by column as OpenGL does, so translation
 * sits in M[12] to M[14]. Every builder writes all sixteen elements, so dst need not be
 * initialised. The three-axis rotations build their first factor and apply the rest through
 * nnRotate*Matrix.
 */
#include <cmath>
#include <cstring>

#include "nn/nnmath.h"

void nnMakeUnitMatrix(NNS_MATRIX* dst)
{
    std::memset(dst->M, 0, sizeof(dst->M));
    dst->M[0] = dst->M[5] = dst->M[10] = dst->M[15] = 1.0f;
}

void nnMakeScaleMatrix(NNS_MATRIX* dst, Float x, Float y, Float z)
{
    std::memset(dst->M, 0, sizeof(dst->M));
    dst->M[0] = x;
    dst->M[5] = y;
    dst->M[10] = z;
    dst->M[15] = 1.0f;
}

void nnMakeTranslateMatrix(NNS_MATRIX* dst, Float x, Float y, Float z)
{
    nnMakeUnitMatrix(dst);
    dst->M[12] = x;
    dst->M[13] = y;
    dst->M[14] = z;
}

// Takes the sine and cosine directly, for callers that already have them. With s = 1 and c = 0,
// M[6] becomes 1 and M[9] becomes -1, so the y-axis column turns into +z.
void nnMakeRotateXMatrixSinCos(NNS_MATRIX* mtx, Float s, Float c)
{
    nnMakeUnitMatrix(mtx);
    mtx->M[5] = c;
    mtx->M[6] = s;
    mtx->M[9] = -s;
    mtx->M[10] = c;
}

void nnMakeRotateYMatrixSinCos(NNS_MATRIX* mtx, Float s, Float c)
{
    nnMakeUnitMatrix(mtx);
    mtx->M[0] = c;
    mtx->M[2] = -s;
    mtx->M[8] = s;
    mtx->M[10] = c;
}

void nnMakeRotateZMatrixSinCos(NNS_MATRIX* mtx, Float s, Float c)
{
    nnMakeUnitMatrix(mtx);
    mtx->M[0] = c;
    mtx->M[1] = s;
    mtx->M[4] = -s;
    mtx->M[5] = c;
}

void nnMakeRotateXMatrix(NNS_MATRIX* dst, Angle32 ax)
{
    Float s, c;
    nnSinCos(ax, &s, &c);
    nnMakeRotateXMatrixSinCos(dst, s, c);
}

void nnMakeRotateYMatrix(NNS_MATRIX* dst, Angle32 ay)
{
    Float s, c;
    nnSinCos(ay, &s, &c);
    nnMakeRotateYMatrixSinCos(dst, s, c);
}

void nnMakeRotateZMatrix(NNS_MATRIX* dst, Angle32 az)
{
    Float s, c;
    nnSinCos(az, &s, &c);
    nnMakeRotateZMatrixSinCos(dst, s, c);
}

// The call order fixes the product: Z is built first, then Y and then X are applied. Swapping the
// calls gives a different matrix whenever two of the angles are nonzero.
void nnMakeRotateXYZMatrix(NNS_MATRIX* dst, Angle32 ax, Angle32 ay, Angle32 az)
{
    nnMakeRotateZMatrix(dst, az);
    nnRotateYMatrix(dst, dst, ay);
    nnRotateXMatrix(dst, dst, ax);
}

void nnMakeRotateXZYMatrix(NNS_MATRIX* dst, Angle32 ax, Angle32 ay, Angle32 az)
{
    nnMakeRotateYMatrix(dst, ay);
    nnRotateZMatrix(dst, dst, az);
    nnRotateXMatrix(dst, dst, ax);
}

void nnMakeRotateZXYMatrix(NNS_MATRIX* dst, Angle32 ax, Angle32 ay, Angle32 az)
{
    nnMakeRotateYMatrix(dst, ay);
    nnRotateXMatrix(dst, dst, ax);
    nnRotateZMatrix(dst, dst, az);
}

// The axis is normalised first, so its length does not matter. Trace: axis (0, 0, 5) and a quarter
// turn give z = 1, s = 1, c = 0, t = 1, hence m[1] = 1, m[4] = -1, m[0] = m[5] = 0 and m[10] = 1.
// This is the same matrix as nnMakeRotateZMatrixSinCos with s = 1 and c = 0.
void nnMakeRotateAxisMatrix(NNS_MATRIX* dst, Float vx, Float vy, Float vz, Angle32 ang)
{
    NNS_VECTOR v = {vx, vy, vz};
    nnNormalizeVector(&v, &v);
    Float s, c;
    nnSinCos(ang, &s, &c);
    Float t = 1.0f - c;
    Float x = v.x, y = v.y, z = v.z;
    Float* m = dst->M;
    m[0] = x * x * t + c;
    m[4] = x * y * t - z * s;
    m[8] = x * z * t + y * s;
    m[1] = x * y * t + z * s;
    m[5] = y * y * t + c;
    m[9] = y * z * t - x * s;
    m[2] = x * z * t - y * s;
    m[6] = y * z * t + x * s;
    m[10] = z * z * t + c;
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

// The quaternion is used as given. For one of squared length L, the 3x3 part comes out as the
// rotation scaled by L, so a pure rotation needs a unit quaternion.
void nnMakeQuaternionMatrix(NNS_MATRIX* dst, const NNS_QUATERNION* quat)
{
    Float x = quat->x, y = quat->y, z = quat->z, w = quat->w;
    Float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    Float* m = dst->M;
    m[0] = xx + ww - yy - zz;
    m[4] = 2.0f * (x * y - z * w);
    m[8] = 2.0f * (x * z + y * w);
    m[1] = 2.0f * (x * y + z * w);
    m[5] = yy - zz + ww - xx;
    m[9] = 2.0f * (y * z - x * w);
    m[2] = 2.0f * (x * z - y * w);
    m[6] = 2.0f * (y * z + x * w);
    m[10] = ww - xx - yy + zz;
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void nnMakeOrthoMatrix(NNS_MATRIX44* mtx, Float left, Float right, Float bottom, Float top,
                       Float znear, Float zfar)
{
    Float* m = mtx->M;
    std::memset(m, 0, sizeof(mtx->M));
    m[0] = 2.0f / (right - left);
    m[12] = -(right + left) / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[13] = -(top + bottom) / (top - bottom);
    m[10] = -1.0f / (zfar - znear);
    m[14] = -zfar / (zfar - znear);
    m[15] = 1.0f;
}

// Half of fovy is converted to radians before the tangent is taken. m[11] = -1 makes w equal to
// minus eye z. After the divide, the depth terms map eye z = -znear to -1 and z = -zfar to 0.
void nnMakePerspectiveMatrix(NNS_MATRIX44* mtx, Angle32 fovy, Float aspect, Float znear,
                             Float zfar)
{
    Float* m = mtx->M;
    std::memset(m, 0, sizeof(mtx->M));
    Float half = static_cast<Float>(fovy >> 1) * NN_ANGLE_TO_RAD;
    Float cot = static_cast<Float>(1.0 / static_cast<double>(std::tan(half)));
    double n = znear, f = zfar;
    m[0] = cot / aspect;
    m[5] = cot;
    m[10] = static_cast<Float>(-n / (f - n));
    m[14] = static_cast<Float>(-n * f / (f - n));
    m[11] = -1.0f;
}
