/*
 * Converts a car's engine state to a fixed 20-byte image and back, one float at each of offsets 0,
 * 4, 8, 12 and 16. The layout does not depend on the host's byte order or struct padding. Both
 * buffers must hold at least SIZE bytes.
 */
#include "base/playercar_packet.h"

#include <cstring>

namespace {

// memcpy reads the float's bits without an aliasing breach, and the bytes are then written lowest
// first.
void putFloat(uint8_t* p, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

float getFloat(const uint8_t* p)
{
    // Assembles the bytes lowest first, the reverse of putFloat, so the bits round-trip exactly.
    uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

}  // namespace

int stPlayerCarPacket::serialize(uint8_t* hbuf) const
{
    putFloat(hbuf + 0, m_rpm);
    putFloat(hbuf + 4, m_torque);
    putFloat(hbuf + 8, m_target_rpm);
    putFloat(hbuf + 12, m_resistance);
    putFloat(hbuf + 16, m_change_scale);
    return SIZE;
}

int stPlayerCarPacket::realize(const uint8_t* hbuf)
{
    m_rpm = getFloat(hbuf + 0);
    m_torque = getFloat(hbuf + 4);
    m_target_rpm = getFloat(hbuf + 8);
    m_resistance = getFloat(hbuf + 12);
    m_change_scale = getFloat(hbuf + 16);
    return SIZE;
}
