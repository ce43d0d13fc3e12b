#pragma once

#include <cstdint>

// A car's engine state as it crosses the cabinet link: five 32-bit floats,
// little-endian, no padding.
struct stPlayerCarPacket {
    static constexpr int SIZE = 20;

    float m_rpm = 0.0f;
    float m_torque = 0.0f;
    float m_target_rpm = 0.0f;
    float m_resistance = 0.0f;
    float m_change_scale = 0.0f;

    // Writes SIZE bytes; returns SIZE.
    int serialize(uint8_t* hbuf) const;
    // Reads SIZE bytes; returns SIZE.
    int realize(const uint8_t* hbuf);
};
