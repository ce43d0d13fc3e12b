/*
 * A plain three-float vector whose setters and arithmetic pass every produced component through
 * mathChk; the default constructor and zero() do not. Results are built in a temporary and then
 * assigned, so a vector can be used as its own operand.
 */
#pragma once

#include <cmath>

#include "carcore/mmath.h"

namespace nsSystem {
namespace nsMath {

// The vector of the box, car-to-car collision, routes and breakable objects.
// Not derived from stVector3: where both meet, callers copy by component.
class clVector3f {
public:
    float m_x;
    float m_y;
    float m_z;

    // Leaves the components uninitialized.
    clVector3f() {}
    clVector3f(float hx, float hy, float hz) : m_x(hx), m_y(hy), m_z(hz) {}
    explicit clVector3f(float hval) : m_x(hval), m_y(hval), m_z(hval) {}
    clVector3f(const clVector3f& hv) = default;
    clVector3f& operator=(const clVector3f& hv) = default;

    void set(float hx, float hy, float hz) { m_x = hx; m_y = hy; m_z = hz; check(); }
    void set(const clVector3f& hv) { set(hv.m_x, hv.m_y, hv.m_z); }
    void zero() { m_x = 0.0f; m_y = 0.0f; m_z = 0.0f; }

    float dot(const clVector3f& hv) const
    {
        float r = m_x * hv.m_x + m_y * hv.m_y + m_z * hv.m_z;
        mathChk(r);
        return r;
    }
    clVector3f cross(const clVector3f& hv) const
    {
        clVector3f r(m_y * hv.m_z - m_z * hv.m_y, m_z * hv.m_x - m_x * hv.m_z, m_x * hv.m_y - m_y * hv.m_x);
        r.check();
        return r;
    }
    void cross(const clVector3f& a, const clVector3f& b)
    {
        // Computing into r first lets a or b be *this; writing the components directly would read
        // ones that were already overwritten.
        clVector3f r = a.cross(b);
        *this = r;
    }
    float calcLength2() const
    {
        float r = m_x * m_x + m_y * m_y + m_z * m_z;
        mathChk(r);
        return r;
    }
    float calcLength() const
    {
        float l = calcLength2();
        // The guard returns 0 for a zero or NaN squared length instead of calling sqrt on it.
        float r = l > 0.0f ? std::sqrt(l) : 0.0f;
        mathChk(r);
        return r;
    }
    // A zero or non-number length leaves the vector as it is.
    float normalize()
    {
        float l2 = calcLength2();
        // The negated test catches NaN as well as zero. Example: (3, 0, 4) has squared length 25,
        // so normalize returns 5 and the vector becomes (0.6, 0, 0.8).
        if (!(l2 > 0.0f)) {
            return 0.0f;
        }
        float len = std::sqrt(l2);
        mathChk(len);
        if (len > 0.0f) {
            float inv = 1.0f / len;
            m_x *= inv; m_y *= inv; m_z *= inv;
            check();
        }
        return len;
    }

    clVector3f operator+(const clVector3f& hv) const { return checked(m_x + hv.m_x, m_y + hv.m_y, m_z + hv.m_z); }
    clVector3f operator-(const clVector3f& hv) const { return checked(m_x - hv.m_x, m_y - hv.m_y, m_z - hv.m_z); }
    clVector3f operator-() const { return checked(-m_x, -m_y, -m_z); }
    clVector3f operator*(float hs) const { return checked(m_x * hs, m_y * hs, m_z * hs); }
    clVector3f& operator+=(const clVector3f& hv) { return *this = *this + hv; }
    clVector3f& operator-=(const clVector3f& hv) { return *this = *this - hv; }
    clVector3f& operator*=(float hs) { return *this = *this * hs; }
    bool operator==(const clVector3f& hv) const
    {
        // Each component must match within 0.001, so equality is not transitive: 0 equals 0.0008
        // and 0.0008 equals 0.0016, yet 0 and 0.0016 differ.
        return std::fabs(m_x - hv.m_x) <= 0.001f && std::fabs(m_y - hv.m_y) <= 0.001f &&
               std::fabs(m_z - hv.m_z) <= 0.001f;
    }

private:
    static clVector3f checked(float hx, float hy, float hz)
    {
        clVector3f r(hx, hy, hz);
        r.check();
        return r;
    }
    void check() const { mathChk(m_x); mathChk(m_y); mathChk(m_z); }
};

}  // namespace nsMath
}  // namespace nsSystem
