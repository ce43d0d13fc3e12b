/*
 * Small value types for the car math: a 3-float vector, a 16-float matrix and a quaternion. Each
 * has a plain struct for storage and a class that adds methods but no data, so castClass can
 * reinterpret stored structs in place. The methods check every result they compute with mathChk,
 * which reports values that are not finite but changes nothing, so a NaN keeps flowing to the
 * caller. Matrix and quaternion methods that are not inline are defined in mmath.cpp.
 */
#pragma once

#include <cmath>

#include "base/UtilDefs.h"

// Vehicle math: row vectors, row-major 4x4 matrices (row 3 is the position),
// rotation quaternions. Single precision throughout; every computed value
// goes past the float check, which only counts non-finite values.

inline void mathChk(float v)
{
    // Only reports; the value is not changed or replaced, and the caller goes on using it.
    if (!std::isfinite(v)) {
        FloatValueIsNaN(v);
    }
}

struct stVector3 {
    float x;
    float y;
    float z;
};

// Adds no data members, so a stVector3 cast to clVector3 has the same layout.
class clVector3 : public stVector3 {
public:
    // Leaves x, y and z uninitialised.
    clVector3() {}
    clVector3(float hx, float hy, float hz) { x = hx; y = hy; z = hz; }
    explicit clVector3(const stVector3* hvec) { x = hvec->x; y = hvec->y; z = hvec->z; }

    static clVector3* castClass(stVector3* hvec) { return static_cast<clVector3*>(hvec); }
    static const clVector3* castClass(const stVector3* hvec) { return static_cast<const clVector3*>(hvec); }

    void zero() { x = 0.0f; y = 0.0f; z = 0.0f; }
    void init(float hx, float hy, float hz) { x = hx; y = hy; z = hz; }
    void init(const stVector3* hvec) { x = hvec->x; y = hvec->y; z = hvec->z; }

    float dot(const clVector3* hv) const
    {
        float px = x * hv->x;
        float py = y * hv->y;
        float pz = z * hv->z;
        mathChk(px);
        mathChk(py);
        mathChk(pz);
        // The order of the sum is fixed as (x + y) + z.
        float r = (px + py) + pz;
        mathChk(r);
        return r;
    }
    clVector3 cross(const clVector3* hv) const
    {
        clVector3 r(y * hv->z - z * hv->y, z * hv->x - x * hv->z, x * hv->y - y * hv->x);
        r.check();
        return r;
    }
    void cross(const clVector3* hv1, const clVector3* hv2)
    {
        // All three components are computed before anything is written, so hv1 or hv2 may be this.
        float rx = hv1->y * hv2->z - hv1->z * hv2->y;
        float ry = hv1->z * hv2->x - hv1->x * hv2->z;
        float rz = hv1->x * hv2->y - hv1->y * hv2->x;
        x = rx; y = ry; z = rz;
        check();
    }
    float calcLength2() const
    {
        float r = (x * x + y * y) + z * z;
        mathChk(r);
        return r;
    }
    float length2() const { return calcLength2(); }
    float calcLength() const
    {
        float r = std::sqrt(calcLength2());
        mathChk(r);
        return r;
    }
    float length() const { return calcLength(); }
    // Returns the length from before scaling. For example, (3,0,4) returns 5 and becomes
    // (0.6,0,0.8). A zero or NaN length fails len > 0 and leaves the zero vector with result 0.
    float normalize()
    {
        float len = calcLength();
        if (len > 0.0f) {
            float inv = 1.0f / len;
            x *= inv; y *= inv; z *= inv;
            check();
            return len;
        }
        zero();
        return 0.0f;
    }
    clVector3& operator*=(float hs)
    {
        x *= hs; y *= hs; z *= hs;
        check();
        return *this;
    }
    void scaler(float hs) { *this *= hs; }
    void add(const stVector3* hvec)
    {
        x += hvec->x; y += hvec->y; z += hvec->z;
        check();
    }
    void sub(const clVector3* hvec)
    {
        x -= hvec->x; y -= hvec->y; z -= hvec->z;
        check();
    }
    // Removes the part along a unit normal; returns that part's length.
    float velocity(const clVector3* hnormal)
    {
        // For example, (2,3,0) with normal (0,1,0) returns 3 and is left as (2,0,0).
        float l = dot(hnormal);
        x -= l * hnormal->x; y -= l * hnormal->y; z -= l * hnormal->z;
        check();
        return l;
    }
    void reflect(const clVector3& hnormal, const clVector3& hincident)
    {
        // r = i - 2(i.n)n; hnormal must be unit length. For example, i = (1,-1,0) and n = (0,1,0)
        // give p = -2 and r = (1,1,0). p is taken before any write and each line reads only its
        // own component, so hincident may be this.
        float p = 2.0f * hincident.dot(&hnormal);
        mathChk(p);
        x = hincident.x - p * hnormal.x;
        y = hincident.y - p * hnormal.y;
        z = hincident.z - p * hnormal.z;
        check();
    }

private:
    void check() const { mathChk(x); mathChk(y); mathChk(z); }
};

struct stMatrix {
    float list[16];
};

// Element (row r, column c) is list[r*4 + c]; the default constructor leaves all 16 values
// uninitialised.
class clMatrix : public stMatrix {
public:
    clMatrix() {}
    explicit clMatrix(const clMatrix* hm) { init(hm); }
    clMatrix(const clMatrix& hm) : stMatrix(hm) {}
    clMatrix& operator=(const clMatrix& hm) { init(&hm); return *this; }
    clMatrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
             float m8, float m9, float m10, float m11, float m12, float m13, float m14, float m15)
    {
        float v[16] = {m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15};
        for (int i = 0; i < 16; ++i) list[i] = v[i];
    }

    static clMatrix* castClass(stMatrix* hm) { return static_cast<clMatrix*>(hm); }
    static const clMatrix* castClass(const stMatrix* hm) { return static_cast<const clMatrix*>(hm); }

    void init(const clMatrix* hm) { for (int i = 0; i < 16; ++i) list[i] = hm->list[i]; }
    void identity()
    {
        // i % 5 == 0 matches indices 0, 5, 10 and 15, which is the diagonal.
        for (int i = 0; i < 16; ++i) list[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    void setTrans(float hx, float hy, float hz)
    {
        list[12] = hx; list[13] = hy; list[14] = hz;
        check();
    }
    void setTrans(const stVector3* hvec) { setTrans(hvec->x, hvec->y, hvec->z); }
    void getTrans(stVector3* hret) const { hret->x = list[12]; hret->y = list[13]; hret->z = list[14]; }
    void scaleRot(float hsc);
    void transpose3();

    void calcVector(stVector3* hret, float hx, float hy, float hz) const
    {
        const float* m = list;
        // Transforms a point: the vector times the 3x3 block, plus the translation row.
        float rx = hx * m[0] + hy * m[4] + hz * m[8] + m[12];
        float ry = hx * m[1] + hy * m[5] + hz * m[9] + m[13];
        float rz = hx * m[2] + hy * m[6] + hz * m[10] + m[14];
        hret->x = rx; hret->y = ry; hret->z = rz;
        mathChk(rx); mathChk(ry); mathChk(rz);
    }
    void calcVector(stVector3* hret, const stVector3* hvec) const { calcVector(hret, hvec->x, hvec->y, hvec->z); }
    void calcVector3(stVector3* hret, float hx, float hy, float hz) const
    {
        const float* m = list;
        // Transforms a direction: the 3x3 block only, with no translation.
        float rx = hx * m[0] + hy * m[4] + hz * m[8];
        float ry = hx * m[1] + hy * m[5] + hz * m[9];
        float rz = hx * m[2] + hy * m[6] + hz * m[10];
        hret->x = rx; hret->y = ry; hret->z = rz;
        mathChk(rx); mathChk(ry); mathChk(rz);
    }
    void calcVector3(stVector3* hret, const stVector3* hvec) const { calcVector3(hret, hvec->x, hvec->y, hvec->z); }

    void rotateAX(float hang);
    void rotateAY(float hang);
    void rotateAZ(float hang);
    // this = this x hm (this applied first).
    void mul(const clMatrix* hm);
    // hret = this x hm; hret must be a third matrix.
    void mul(clMatrix* hret, const clMatrix* hm) const;
    void normalizeYZ();
    bool calcEulerXYZ(float* rx, float* ry, float* rz) const;

private:
    // Checks all 16 entries, including column 3 and row 3.
    void check() const { for (int i = 0; i < 16; ++i) mathChk(list[i]); }
};

struct stQuaternion {
    float x;
    float y;
    float z;
    float w;
};

class clQuaternion : public stQuaternion {
public:
    // Starts as all zeros, not as the identity rotation (w is 0).
    clQuaternion() { x = 0.0f; y = 0.0f; z = 0.0f; w = 0.0f; }
    virtual ~clQuaternion() {}

    void setVectorToQuaternion(float hx, float hy, float hz, float hangle);
    void mul(const stQuaternion* hq) { mul(hq->x, hq->y, hq->z, hq->w); }
    // this = h (x) this: the result turns by this first, then by h.
    void mul(float hx, float hy, float hz, float hw);
    // Writes only the 3x3 block of hret (row-vector form).
    void getMatrix3(clMatrix* hret) const;
};

// Writes the Euler angles in [0, 2*pi) of an orthonormalized copy of hm.
void EularcalculateYZX(const clMatrix& hm, float* hrx, float* hry, float* hrz);
