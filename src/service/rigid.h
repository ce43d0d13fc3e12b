#pragma once

#include "service/matrix44f.h"
#include "service/quaternionf.h"

namespace nsSystem {
namespace nsMath {

// Inertia of a uniform box of edges m_edge about a point m_shift off its centre.
class clTensorBox2 {
public:
    clMatrix44f m_tensor;
    clMatrix44f m_inv_tensor;
    clVector3f m_edge{0.0f, 0.0f, 0.0f};
    clVector3f m_shift{0.0f, 0.0f, 0.0f};
    clVector3f m_i{0.0f, 0.0f, 0.0f};
    float m_mass = 0.0f;
    float m_inv_mass = 0.0f;
    bool m_update = false;
    bool m_init = false;

    void initialize(const clVector3f& hedge, const clVector3f& hshift, float hmass);
    void setupI();
    void setup();

    float getMass() const { return m_mass; }
    float getInvertMass() const { return m_inv_mass; }
    const clMatrix44f& getMatrix() const { return m_tensor; }
    const clMatrix44f& getInvertMatrix() const { return m_inv_tensor; }
};

// A box body stepped at 1/60 s with linear and angular damping. The flying
// pieces of broken stage objects read and write m_power and m_position
// between steps.
class clRigidBodyTensorBox {
public:
    static const float DELTA_TIME;
    static const float P_REGISTANCE;
    static const float L_REGISTANCE;

    clTensorBox2 m_tensor_param;
    clQuaternionf m_posture;
    clVector3f m_position{0.0f, 0.0f, 0.0f};
    clMatrix44f m_posture_matrix;
    clMatrix44f m_inv_posture_matrix;
    clMatrix44f m_old_posture_matrix;
    clQuaternionf m_qw;
    clVector3f m_power{0.0f, 0.0f, 0.0f};
    clVector3f m_force{0.0f, 0.0f, 0.0f};
    clVector3f m_torque{0.0f, 0.0f, 0.0f};
    clVector3f m_l{0.0f, 0.0f, 0.0f};
    clVector3f m_w{0.0f, 0.0f, 0.0f};

    void initialize(const clVector3f& hedge, const clVector3f& hshift, float hmass, const clQuaternionf& hposture);
    void init();
    void setPosition(const clVector3f& hposition) { m_position = hposition; }
    void addForce(const clVector3f& hforce) { m_force += hforce; }
    // hposition is the lever arm itself; both the force and its torque are
    // gathered whatever hrot_only says.
    void addForce(const clVector3f& hposition, const clVector3f& hforce, bool hrot_only);
    void update();
    const clMatrix44f& getPostureMatrix() const { return m_posture_matrix; }
};

}  // namespace nsMath
}  // namespace nsSystem
