/*
 * Declares the per-gear engine table and the engine state that steps through it. clEngine1 keeps a
 * pointer to the caller's record array, which must outlive the object and hold a record at every
 * index that m_gear takes.
 */
#pragma once

#include "carcore/curve.h"

// One engine record per gear: the speed curve (rpm -> m/s) and its limits.
typedef struct _st_engine1_ {
    // The gear's curve, with rpm as keys and speed as values. Lookups need at least four points
    // with keys rising.
    stCurve* m_list;
    int m_member;
    float m_max_rpm;
    float m_change_value;
    // exec drives rpm toward its target only while m_target_rpm is above this value, unless
    // resistance is set.
    float m_open_accel;
    float m_resist_force;
} stEngine1;

// The engine state of one car.
class clEngine1 {
public:
    clEngine1(const stEngine1* hengine, int hmember);

    void init();
    void exec(float hspeed);

    void setRPM(float hrpm);
    float getRPM() const { return m_rpm; }
    void setTorque(float htorque) { m_torque = htorque; }
    void setTargetRPM(float hrpm) { m_target_rpm = hrpm; }
    void setResistance(float hresistance) { m_resistance = hresistance; }
    void setChangeScale(float hscale) { m_change_scale = hscale; }
    // Negative rates and NaN both become 0.
    void setAccelRate(float hrate) { m_target_rpm = hrate > 0.0f ? hrate : 0.0f; }
    // m_reverse only flips the sign that is reported; m_torque itself stays as computed.
    float getPower() const { return m_reverse ? -m_torque : m_torque; }

    int m_gear;
    float m_rpm;
    float m_torque;
    float m_target_rpm;
    float m_resistance;
    float m_change_scale;
    bool m_up;
    bool m_reverse;
    const stEngine1* m_engine;
    int m_member;

private:
    void calcTorque();
    void calcRPMFromSpeed(float hspeed);
};
