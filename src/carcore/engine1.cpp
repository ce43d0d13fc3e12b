/*
 * Steps one car's engine each time exec is called. With throttle above the gear's open threshold,
 * or resistance set, rpm moves toward the target by a fixed step, and torque is read off the
 * gear's curve. Otherwise, road speed drives rpm backward through the same curve. The record array
 * is indexed by m_gear and is only read.
 */
#include "carcore/engine1.h"

#include <algorithm>

clEngine1::clEngine1(const stEngine1* hengine, int hmember) : m_engine(hengine), m_member(hmember)
{
    init();
}

void clEngine1::init()
{
    m_rpm = 0.0f;
    m_target_rpm = 0.0f;
    m_torque = 0.0f;
    m_gear = 0;
    m_resistance = 0.0f;
    m_change_scale = 1.0f;
    m_up = true;
    m_reverse = false;
}

void clEngine1::setRPM(float hrpm)
{
    // Capped at the current gear's maximum; there is no lower bound.
    m_rpm = std::min(hrpm, m_engine[m_gear].m_max_rpm);
}

void clEngine1::exec(float hspeed)
{
    const stEngine1& rec = m_engine[m_gear];
    if (m_target_rpm > rec.m_open_accel || m_resistance > 0.0f) {
        m_up = true;
        // m_target_rpm is a fraction of the gear's maximum. For example, 0.5 with a maximum of
        // 8000 aims at 4000, and with a step d of 200 an rpm of 3000 becomes 3200.
        float target = m_target_rpm * rec.m_max_rpm;
        float d = rec.m_change_value * m_change_scale;
        // Resistance pulls rpm down by resistance times d first, floored at 0, before the move
        // toward the target.
        m_rpm = std::max(m_rpm - m_resistance * d, 0.0f);
        if (target > m_rpm) {
            m_rpm = std::min(m_rpm + d, target);
        } else if (target < m_rpm) {
            m_rpm = std::max(m_rpm - d, target);
        }
        m_rpm = std::min(m_rpm, rec.m_max_rpm);
        calcTorque();
        return;
    }
    // Off the throttle the engine speed follows the wheels.
    m_up = false;
    if (hspeed > 0.0f) {
        // Scales hspeed by 1/3.6 (km/h to m/s) and subtracts the gear's resistance, floored at 0.
        // This value also becomes the torque.
        float v = std::max(hspeed * 0.2777778f - rec.m_resist_force, 0.0f);
        m_torque = v;
        // Inverts the curve: the rpm whose speed is v.
        calcRPMFromSpeed(v);
    } else {
        m_torque = 0.0f;
        m_rpm = 0.0f;
    }
}

// The lookups write 0 for an input at or below 0 and leave the result alone
// when the curve is too short.
void clEngine1::calcTorque()
{
    const stEngine1& rec = m_engine[m_gear];
    clCurveCatmullRom::calcCurve(rec.m_list, rec.m_member, m_rpm, &m_torque);
}

void clEngine1::calcRPMFromSpeed(float hspeed)
{
    const stEngine1& rec = m_engine[m_gear];
    clCurveCatmullRom::calcCurve2(rec.m_list, rec.m_member, hspeed, &m_rpm);
}
