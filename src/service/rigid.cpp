/*
 * Steps a box-shaped rigid body at a fixed 1/60 s. clTensorBox2 builds the box's inertia tensor
 * from its edges, mass and shift, and caches its inverse and the inverse mass.
 * clRigidBodyTensorBox collects force and torque through addForce. Each update turns them into
 * damped linear and angular momentum, moves the position, rotates the posture quaternion and
 * rebuilds the posture matrix, then clears the force and torque. initialize must run before
 * update, because update divides by the cached mass and tensor.
 */
#include "service/rigid.h"

#include <cmath>

namespace nsSystem {
namespace nsMath {

// One step of 1/60 s; update adds force and torque times this.
const float clRigidBodyTensorBox::DELTA_TIME = 0.016666668f;
// Each step removes this fraction (3%) of the linear momentum, after the new force has been added.
const float clRigidBodyTensorBox::P_REGISTANCE = 0.03f;
// Each step removes this fraction (1%) of the angular momentum.
const float clRigidBodyTensorBox::L_REGISTANCE = 0.01f;

void clTensorBox2::initialize(const clVector3f& hedge, const clVector3f& hshift, float hmass)
{
    m_edge = hedge;
    m_shift = hshift;
    m_mass = hmass;
    m_init = true;
    // setupI must come first, since setup reads the m_i it fills.
    setupI();
    setup();
}

void clTensorBox2::setupI()
{
    const clVector3f& e = m_edge;
    // k is mass/12, the factor of a uniform box about its centre. For example, mass 12 and edges
    // (1,2,3) give m_i = (13, 10, 5).
    const float k = m_mass * 0.083333336f;
    m_i.set(k * (e.m_y * e.m_y + e.m_z * e.m_z), k * (e.m_z * e.m_z + e.m_x * e.m_x),
            k * (e.m_x * e.m_x + e.m_y * e.m_y));
    // update reads this cached inverse mass for its position step.
    m_inv_mass = 1.0f / m_mass;
    mathChk(m_inv_mass);
    m_update = true;
}

void clTensorBox2::setup()
{
    const clVector3f& s = m_shift;
    const float m = m_mass;
    // With a zero shift the off-diagonal terms vanish, and the tensor is just the diagonal of m_i.
    const float ixx = m_i.m_x - m * (s.m_y * s.m_y + s.m_z * s.m_z);
    const float iyy = m_i.m_y - m * (s.m_z * s.m_z + s.m_x * s.m_x);
    const float izz = m_i.m_z - m * (s.m_x * s.m_x + s.m_y * s.m_y);
    const float ixy = m * s.m_x * s.m_y;
    const float ixz = m * s.m_x * s.m_z;
    const float iyz = m * s.m_y * s.m_z;
    // Padding with a 1 in the corner keeps the 4×4 invertible, and puts the 3×3 inverse in the
    // top-left block of inverse().
    m_tensor.set(ixx, ixy, ixz, 0.0f, ixy, iyy, iyz, 0.0f, ixz, iyz, izz, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    m_inv_tensor = m_tensor.inverse();
    m_update = false;
}

void clRigidBodyTensorBox::initialize(const clVector3f& hedge, const clVector3f& hshift, float hmass,
                                      const clQuaternionf& hposture)
{
    // The tensor is set up first, so the cached inverses exist before any update.
    m_tensor_param.initialize(hedge, hshift, hmass);
    m_posture = hposture;
    m_position.zero();
    m_power.zero();
    m_force.zero();
    m_torque.zero();
    m_l.zero();
    m_w.zero();
    m_posture_matrix.identity();
    m_inv_posture_matrix.identity();
    m_old_posture_matrix.identity();
    m_qw.identity();
    init();
}

void clRigidBodyTensorBox::init()
{
    m_posture.getMatrix(&m_posture_matrix);
    m_posture_matrix.computeZX();
    // The old matrix starts equal to the current one, so the first step has no false previous
    // posture.
    m_old_posture_matrix = m_posture_matrix;
    m_posture_matrix.inverse2(&m_inv_posture_matrix);
}

void clRigidBodyTensorBox::addForce(const clVector3f& hposition, const clVector3f& hforce, bool)
{
    m_force += hforce;
    // Torque is lever arm × force. For example, arm (1,0,0) and force (0,1,0) add a torque of
    // (0,0,1).
    m_torque += hposition.cross(hforce);
}

void clRigidBodyTensorBox::update()
{
    // Momentum gains force·dt and then loses 3%. For example, a force of 60 from rest leaves a
    // momentum of 1 × 0.97 = 0.97.
    m_power += m_force * DELTA_TIME;
    m_l += m_torque * DELTA_TIME;
    m_power -= m_power * P_REGISTANCE;
    m_l -= m_l * L_REGISTANCE;

    // The matrices are rebuilt from the quaternion so that the inverse used below matches the
    // current posture.
    m_posture.getMatrix(&m_posture_matrix);
    m_posture_matrix.computeZX();
    m_posture_matrix.inverse2(&m_inv_posture_matrix);

    // Inverse inertia turned into world axes.
    const clMatrix44f w = (m_posture_matrix * m_tensor_param.getInvertMatrix()) * m_inv_posture_matrix;
    // Indices 0–2, 4–6 and 8–10 take the 3×3 part of the 4×4 list, so any translation is ignored.
    const float* r = w.m_list;
    // Angular velocity is the world-axis inverse inertia times the angular momentum.
    m_w.set(r[0] * m_l.m_x + r[1] * m_l.m_y + r[2] * m_l.m_z, r[4] * m_l.m_x + r[5] * m_l.m_y + r[6] * m_l.m_z,
            r[8] * m_l.m_x + r[9] * m_l.m_y + r[10] * m_l.m_z);

    // The momentum over the mass is the step's displacement; the force adds
    // DELTA_TIME^2 / 2 of acceleration.
    const float inv_mass = m_tensor_param.getInvertMass();
    // For example, mass 2 and momentum (1,0,0) move the body 0.5 along x in a step.
    m_position += m_power * inv_mass + m_force * (inv_mass * 0.00013888889f);

    const float w2 = m_w.calcLength2();
    // A zero angular velocity skips the rotation, which would otherwise divide by a zero length.
    if (w2 > 0.0f) {
        const float len = std::sqrt(w2);
        // The factor is half of DELTA_TIME, so theta is the quaternion's half-angle. For example,
        // |ω| = 120 gives theta 1, a 2-radian turn in one step.
        const float theta = len * 0.008333334f;
        // sin(theta)/len scales ω to a unit axis times sin(theta).
        const float s = std::sin(theta) / len;
        mathChk(s);
        m_qw.set(s * m_w.m_x, s * m_w.m_y, s * m_w.m_z, std::cos(theta));
        m_posture *= m_qw;
        // Normalising after each product keeps rounding from drifting the quaternion off unit
        // length.
        m_posture.normalize();
    }

    // The previous step's matrix is kept before being overwritten.
    m_old_posture_matrix = m_posture_matrix;
    m_posture.getMatrix(&m_posture_matrix);
    m_posture_matrix.computeZX();
    // Only the forward matrix gets the translation; the inverse was built earlier, from the
    // rotation alone.
    m_posture_matrix.setTranslate(m_position);

    // Forces and torques count for one step only, so callers add them again before each update.
    m_force.zero();
    m_torque.zero();
}

}  // namespace nsMath
}  // namespace nsSystem
