#pragma once

#include "carcore/vector3f.h"

namespace nsSystem {
namespace nsMath {

struct clVector4f {
    float m_x;
    float m_y;
    float m_z;
    float m_w;
};

// Row-major 4x4 float matrix acting on column vectors: element 4r + c is row r,
// column c; the translation sits in elements 3, 7 and 11.
class clMatrix44f {
public:
    float m_list[16];

    clMatrix44f() { identity(); }
    clMatrix44f(float h00, float h01, float h02, float h03, float h10, float h11, float h12, float h13,
                float h20, float h21, float h22, float h23, float h30, float h31, float h32, float h33)
    {
        set(h00, h01, h02, h03, h10, h11, h12, h13, h20, h21, h22, h23, h30, h31, h32, h33);
    }

    void identity();
    void set(float h00, float h01, float h02, float h03, float h10, float h11, float h12, float h13,
             float h20, float h21, float h22, float h23, float h30, float h31, float h32, float h33);
    void setRow(int hrow, const clVector4f& hvec);
    void setTranslate(const clVector3f& hpos);

    clMatrix44f operator*(const clMatrix44f& hmat) const;
    // Inverse of a rigid rotation: the rotation block transposed, the
    // translation negated (exact only without translation).
    void inverse2(clMatrix44f* hdst) const;
    clMatrix44f inverse() const;
    float determinant() const;
    // Re-orthonormalises the rotation block, keeping row 0's direction.
    void computeZX();
};

}  // namespace nsMath
}  // namespace nsSystem
