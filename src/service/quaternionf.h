#pragma once

#include "service/matrix44f.h"

namespace nsSystem {
namespace nsMath {

// Rotation quaternion: (m_x, m_y, m_z) the vector part, m_w the scalar part.
class clQuaternionf {
public:
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
    float m_w = 1.0f;

    void identity() { set(0.0f, 0.0f, 0.0f, 1.0f); }
    void set(float hx, float hy, float hz, float hw)
    {
        m_x = hx;
        m_y = hy;
        m_z = hz;
        m_w = hw;
    }
    // The rotation matrix of this unit quaternion, for column vectors.
    void getMatrix(clMatrix44f* hdst) const;
    // Hamilton product: this = this * hquat.
    clQuaternionf& operator*=(const clQuaternionf& hquat);
    void normalize();
};

}  // namespace nsMath
}  // namespace nsSystem
