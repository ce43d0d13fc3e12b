/*
 * Converts a quaternion to a rotation matrix, multiplies quaternions and rescales one to unit
 * length. The product and the length pass through mathChk.
 */
#include "service/quaternionf.h"

#include <cmath>
#include <limits>

namespace nsSystem {
namespace nsMath {

void clQuaternionf::getMatrix(clMatrix44f* hdst) const
{
    const float x = m_x;
    const float y = m_y;
    const float z = m_z;
    const float w = m_w;
    // Row-major, column-vector layout with no translation; e.g. (0, 0, 0.7071, 0.7071), 90° about
    // z, gives -1 at element 1 and 1 at element 4, turning x into y. Unit length is not checked.
    hdst->set(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w), 0.0f,
              2.0f * (x * y + z * w), 1.0f - 2.0f * (z * z + x * x), 2.0f * (y * z - x * w), 0.0f,
              2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f,
              0.0f, 0.0f, 0.0f, 1.0f);
}

clQuaternionf& clQuaternionf::operator*=(const clQuaternionf& hquat)
{
    const float x1 = m_x, y1 = m_y, z1 = m_z, w1 = m_w;
    const float x2 = hquat.m_x, y2 = hquat.m_y, z2 = hquat.m_z, w2 = hquat.m_w;
    m_x = w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2;
    m_y = w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2;
    m_z = w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2;
    m_w = w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2;
    mathChk(m_x);
    mathChk(m_y);
    mathChk(m_z);
    mathChk(m_w);
    return *this;
}

void clQuaternionf::normalize()
{
    const float sum = m_x * m_x + m_y * m_y + m_z * m_z + m_w * m_w;
    const float len = sum > 0.0f ? std::sqrt(sum) : 0.0f;
    mathChk(len);
    // A length below float epsilon, such as the zero quaternion's, leaves the values unchanged
    // instead of dividing.
    if (std::fabs(len) >= std::numeric_limits<float>::epsilon()) {
        m_x /= len;
        m_y /= len;
        m_z /= len;
        m_w /= len;
    }
}

}  // namespace nsMath
}  // namespace nsSystem
