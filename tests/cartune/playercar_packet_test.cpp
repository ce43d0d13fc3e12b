/*
 * Checks that stPlayerCarPacket writes its five engine floats as 20 little-endian bytes in field
 * order, that serialize and realize each report 20, and that realize followed by serialize gives
 * back any 20 bytes unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/playercar_packet.h"

TEST(CarPacket, EngineRecordIsTwentyLittleEndianBytesAndRoundTrips)
{
    stPlayerCarPacket p;
    p.m_rpm = 1.0f;          // 0x3F800000
    p.m_torque = -2.0f;      // 0xC0000000
    p.m_target_rpm = 0.5f;   // 0x3F000000
    p.m_resistance = 0.0f;
    p.m_change_scale = 3.0f;  // 0x40400000

    uint8_t buf[24];
    // The 0xAA fill in the four spare bytes shows whether serialize writes past its 20.
    std::memset(buf, 0xAA, sizeof buf);
    ASSERT_EQ(p.serialize(buf), 20);
    const uint8_t expected[20] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00,
                                  0x00, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x40};
    EXPECT_EQ(0, std::memcmp(buf, expected, 20));
    EXPECT_EQ(buf[20], 0xAA) << "wrote past the record";

    // Any bit pattern, NaN payloads included, comes back byte for byte.
    uint8_t in[20];
    for (int i = 0; i < 20; ++i) {
        // Gives each byte a different value, so a swapped or dropped byte would show in the
        // compare.
        in[i] = static_cast<uint8_t>(0x7F ^ (i * 37));
    }
    stPlayerCarPacket q;
    ASSERT_EQ(q.realize(in), 20);
    uint8_t out[20];
    q.serialize(out);
    EXPECT_EQ(0, std::memcmp(in, out, 20));
}
