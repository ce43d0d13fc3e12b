// The box body the flying pieces of broken objects ride on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/UtilDefs.h"
#include "service/rigid.h"

namespace {

using nsSystem::nsMath::clMatrix44f;
using nsSystem::nsMath::clQuaternionf;
using nsSystem::nsMath::clRigidBodyTensorBox;
using nsSystem::nsMath::clVector3f;

clRigidBodyTensorBox makeBody(const clVector3f& hedge, float hmass, const clQuaternionf& hq = clQuaternionf())
{
    clRigidBodyTensorBox b;
    b.initialize(hedge, clVector3f(0.0f, 0.0f, 0.0f), hmass, hq);
    return b;
}

// M x p for a point p (column vector, translation applied).
clVector3f apply(const clMatrix44f& m, const clVector3f& p)
{
    const float* e = m.m_list;
    return clVector3f(e[0] * p.m_x + e[1] * p.m_y + e[2] * p.m_z + e[3],
                      e[4] * p.m_x + e[5] * p.m_y + e[6] * p.m_z + e[7],
                      e[8] * p.m_x + e[9] * p.m_y + e[10] * p.m_z + e[11]);
}

TEST(RigidBody, ForceMovesAndDampingShrinksMomentum)
{
    clRigidBodyTensorBox b = makeBody(clVector3f(1.0f, 1.0f, 1.0f), 2.0f);
    b.addForce(clVector3f(120.0f, 0.0f, 0.0f));
    b.update();
    EXPECT_NEAR(b.m_power.m_x, 1.94f, 1e-5f);
    EXPECT_NEAR(b.m_position.m_x, 0.97833f, 1e-5f);
    EXPECT_EQ(b.m_position.m_y, 0.0f);
    // The gathered force is spent by the step.
    EXPECT_EQ(b.m_force.m_x, 0.0f);

    // Without force the momentum keeps 97 percent per step, and the momentum
    // over the mass is the whole displacement.
    const float before = b.m_position.m_x;
    b.update();
    EXPECT_NEAR(b.m_power.m_x, 1.94f * 0.97f, 1e-5f);
    EXPECT_NEAR(b.m_position.m_x - before, 1.94f * 0.97f / 2.0f, 1e-5f);
}

TEST(RigidBody, TorqueTurnsTheBodyAboutItsAxis)
{
    // A cube of mass 6 and edge 1 has the moments 1, so the angular velocity
    // equals the angular momentum.
    clRigidBodyTensorBox b = makeBody(clVector3f(1.0f, 1.0f, 1.0f), 6.0f);
    // Lever arm (1, 0, 0) and force (0, 0, -60) give the torque (0, 60, 0).
    b.addForce(clVector3f(1.0f, 0.0f, 0.0f), clVector3f(0.0f, 0.0f, -60.0f), false);
    b.update();
    EXPECT_NEAR(b.m_l.m_y, 0.99f, 1e-5f);
    EXPECT_NEAR(b.m_w.m_y, 0.99f, 1e-5f);
    EXPECT_NEAR(b.m_w.m_x, 0.0f, 1e-6f);

    // Turned by 0.99 / 60 radians about Y: (1, 0, 0) swings towards -Z.
    const float a = 0.99f / 60.0f;
    const clVector3f p = apply(b.getPostureMatrix(), clVector3f(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p.m_x, std::cos(a) + b.m_position.m_x, 1e-5f);
    EXPECT_NEAR(p.m_z, -std::sin(a) + b.m_position.m_z, 1e-5f);
    // The old posture holds the start of the step, without translation.
    EXPECT_EQ(b.m_old_posture_matrix.m_list[0], 1.0f);
    EXPECT_EQ(b.m_old_posture_matrix.m_list[3], 0.0f);
}

TEST(RigidBody, BoxMomentsAndInverse)
{
    clRigidBodyTensorBox b = makeBody(clVector3f(2.0f, 4.0f, 6.0f), 12.0f);
    const auto& t = b.m_tensor_param;
    EXPECT_FLOAT_EQ(t.m_i.m_x, 52.0f);
    EXPECT_FLOAT_EQ(t.m_i.m_y, 40.0f);
    EXPECT_FLOAT_EQ(t.m_i.m_z, 20.0f);
    EXPECT_FLOAT_EQ(t.getInvertMass(), 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(t.getInvertMatrix().m_list[0], 1.0f / 52.0f);
    EXPECT_FLOAT_EQ(t.getInvertMatrix().m_list[5], 1.0f / 40.0f);
    EXPECT_FLOAT_EQ(t.getInvertMatrix().m_list[10], 1.0f / 20.0f);
    EXPECT_TRUE(t.m_init);
    EXPECT_FALSE(t.m_update);
}

TEST(RigidBody, NoSpinKeepsThePostureBitForBit)
{
    clQuaternionf q;
    q.set(0.1f, 0.7f, -0.3f, 0.6403124f);
    clRigidBodyTensorBox b = makeBody(clVector3f(1.0f, 2.0f, 3.0f), 4.0f, q);
    clQuaternionf qw;
    qw.set(0.25f, 0.5f, 0.25f, 0.8f);
    b.m_qw = qw;
    b.setPosition(clVector3f(5.0f, 6.0f, 7.0f));
    for (int i = 0; i < 10; ++i) {
        b.addForce(clVector3f(3.0f, -50.0f, 1.0f));
        b.update();
    }
    EXPECT_EQ(std::memcmp(&b.m_posture, &q, sizeof q), 0);
    EXPECT_EQ(std::memcmp(&b.m_qw, &qw, sizeof qw), 0);
    // The drawn matrix carries the position; the old one does not.
    EXPECT_EQ(b.getPostureMatrix().m_list[3], b.m_position.m_x);
    EXPECT_EQ(b.getPostureMatrix().m_list[7], b.m_position.m_y);
    EXPECT_EQ(b.getPostureMatrix().m_list[11], b.m_position.m_z);
    EXPECT_EQ(b.m_old_posture_matrix.m_list[3], 0.0f);
    EXPECT_EQ(b.m_old_posture_matrix.m_list[7], 0.0f);
}

TEST(RigidBody, QuaternionMatrixAndRigidInverse)
{
    clQuaternionf q;
    clMatrix44f m;
    q.getMatrix(&m);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.m_list[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    }

    // 90 degrees about Y maps X to -Z.
    const float s = std::sin(0.7853982f);
    q.set(0.0f, s, 0.0f, std::cos(0.7853982f));
    q.getMatrix(&m);
    const clVector3f p = apply(m, clVector3f(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p.m_x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.m_y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.m_z, -1.0f, 1e-6f);

    // The cheap inverse transposes the rotation and negates the translation.
    m.setTranslate(clVector3f(1.0f, 2.0f, 3.0f));
    clMatrix44f inv;
    m.inverse2(&inv);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(inv.m_list[4 * r + c], m.m_list[4 * c + r]);
        }
    }
    EXPECT_EQ(inv.m_list[3], -1.0f);
    EXPECT_EQ(inv.m_list[7], -2.0f);
    EXPECT_EQ(inv.m_list[11], -3.0f);
}

TEST(RigidBody, GeneralInverseAndProduct)
{
    const clMatrix44f m(2.0f, 1.0f, 0.0f, 3.0f, 0.0f, 3.0f, 1.0f, -1.0f, 1.0f, 0.0f, 4.0f, 2.0f, 0.0f, 0.0f, 0.0f,
                        1.0f);
    EXPECT_FLOAT_EQ(m.determinant(), 25.0f);
    const clMatrix44f id = m * m.inverse();
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(id.m_list[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-6f) << i;
    }
    // Row-by-column product, not the transposed one.
    const clMatrix44f a(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const clMatrix44f b(1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ((a * b).m_list[0], 7.0f);
    EXPECT_EQ((a * b).m_list[1], 2.0f);
    EXPECT_EQ((a * b).m_list[4], 3.0f);
}

TEST(RigidBody, ComputeZXKeepsXAndSquaresTheRest)
{
    // X along +X, a skewed Z: Z is bent to be perpendicular, Y completes it.
    clMatrix44f m(2.0f, 0.0f, 0.0f, 7.0f, 0.0f, 0.0f, 0.0f, 8.0f, 0.5f, 0.0f, 1.0f, 9.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    m.computeZX();
    const float want[12] = {1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9};
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(m.m_list[i], want[i], 1e-6f) << i;
    }
    // Parallel X and Z leave an all-zero rotation block.
    clMatrix44f p(1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    p.computeZX();
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
        EXPECT_EQ(p.m_list[i], 0.0f) << i;
    }
}

TEST(RigidBody, ZeroMassIsCountedNotChanged)
{
    const int before = NaNcounter.load();
    clRigidBodyTensorBox b = makeBody(clVector3f(1.0f, 1.0f, 1.0f), 0.0f);
    EXPECT_TRUE(std::isinf(b.m_tensor_param.getInvertMass()));
    EXPECT_GT(NaNcounter.load(), before);
}

}  // namespace
