/*
 * Checks how the computer-car link manager packs records into a block and reads them back in. A
 * block starts with its byte size and record count as little-endian 32-bit words, followed by
 * 44-byte records in slot order. setPacket() checks the whole block before it replaces the stored
 * records. getCommData() finds a record by its player_id and removes it when asked. The helper
 * that turns a rotation matrix into the x, y and z angles sent on the link is checked by
 * rebuilding the rotation from its result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "carcore/mmath.h"
#include "kelmor/race/race_enemycar_comm_manager.h"

using namespace nsKelmorGameDef;
using nsSystem::nsMath::clVector3f;

namespace {

// A record for slot id whose position, posture and force are built from base, so each packed float
// shows which record it came from.
stEnemyCarCommData record(int id, float base)
{
    stEnemyCarCommData d;
    clearEnemyCarCommData(&d, static_cast<emPlayerId>(id));
    d.position = clVector3f(base, base + 1.0f, base + 2.0f);
    d.posture = clVector3f(0.1f, 0.2f, 0.3f);
    d.force = clVector3f(-base, 0.5f, 2.0f);
    return d;
}

// Reads a little-endian word; the top byte is widened to uint32 first so shifting it by 24 cannot
// overflow an int.
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// memcpy reinterprets the word's bits as a float without breaking aliasing rules.
float f32(const uint8_t* p)
{
    uint32_t v = u32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// The receiver's rotation: about x, then y, then z.
clMatrix rotXYZ(float hx, float hy, float hz)
{
    // The reference rotation and the rebuilt one both come from this function, so the comparison
    // does not depend on mul's operand order.
    clMatrix rx, ry, rz, t, m;
    rx.identity();
    ry.identity();
    rz.identity();
    rx.rotateAX(hx);
    ry.rotateAY(hy);
    rz.rotateAZ(hz);
    rx.mul(&t, &ry);
    t.mul(&m, &rz);
    return m;
}

}  // namespace

TEST(EnemyComm, PacksUsedSlotsInOrderLittleEndian)
{
    clRaceEnemyCarCommManager m;
    size_t size = 0;
    const uint8_t* b = m.getPacket(&size);
    // An empty manager's block holds a size of zero and a count of zero.
    EXPECT_EQ(u32(b), 0u);
    EXPECT_EQ(u32(b + 4), 0u);

    stEnemyCarCommData r23 = record(23, 3.0f);
    r23.car_hit_f = 1;
    m.setCommData(r23);
    m.setCommData(record(9, 2.0f));
    m.setCommData(record(5, 1.0f));
    m.setCommData(record(2, 9.0f));  // a player car has no record on the link
    b = m.getPacket(&size);
    // 8 header bytes + 3 records * 44 = 140; records come out in id order 5, 9, 23, whatever order
    // they were set in.
    ASSERT_EQ(size, 140u);
    EXPECT_EQ(u32(b), 140u);
    EXPECT_EQ(u32(b + 4), 3u);
    const int ids[3] = {5, 9, 23};
    for (int i = 0; i < 3; ++i) {
        // Within a record, offset 0 is the id, 4 is position x, 20 is posture y and 28 is force x,
        // which record() set to base, 0.2 and -base.
        const uint8_t* r = b + 8 + 44 * i;
        EXPECT_EQ(u32(r), static_cast<uint32_t>(ids[i]));
        EXPECT_EQ(f32(r + 4), static_cast<float>(i + 1));
        EXPECT_EQ(f32(r + 20), 0.2f);
        EXPECT_EQ(f32(r + 28), -static_cast<float>(i + 1));
    }
    // The flags word sits at offset 40 of the third record.
    EXPECT_EQ(u32(b + 8 + 88 + 40), 2u) << "car_hit_f is bit 1";

    // The block drives another cabinet's manager.
    clRaceEnemyCarCommManager other;
    ASSERT_TRUE(other.setPacket(b, size));
    stEnemyCarCommData got;
    clearEnemyCarCommData(&got, static_cast<emPlayerId>(9));
    // With false the record is only read, so it is still there to be taken with true.
    ASSERT_TRUE(other.getCommData(&got, false));
    EXPECT_EQ(got.position, clVector3f(2.0f, 3.0f, 4.0f));
    ASSERT_TRUE(other.getCommData(&got, true));
    EXPECT_FALSE(other.getCommData(&got, true)) << "a record is taken once";
    got.player_id = static_cast<emPlayerId>(23);
    ASSERT_TRUE(other.getCommData(&got, true));
    EXPECT_EQ(got.car_hit_f, 1u);
    got.player_id = static_cast<emPlayerId>(1);
    EXPECT_FALSE(other.getCommData(&got, true));
    // An id with no record and a null pointer both return false.
    EXPECT_FALSE(other.getCommData(nullptr, true));
}

TEST(EnemyComm, RefusesMalformedBlocks)
{
    clRaceEnemyCarCommManager src;
    src.setCommData(record(6, 1.0f));
    size_t size = 0;
    const uint8_t* b = src.getPacket(&size);
    ASSERT_EQ(size, 52u) << "a one-record block is a whole block";
    std::vector<uint8_t> good(b, b + size);

    clRaceEnemyCarCommManager m;
    m.setCommData(record(7, 5.0f));
    // still7 reads the record that was set before any bad block, to show that a refused block
    // changes nothing.
    auto still7 = [&]() {
        stEnemyCarCommData d;
        clearEnemyCarCommData(&d, static_cast<emPlayerId>(7));
        return m.getCommData(&d, false);
    };
    // Each case writes one little-endian word into the header at offset 0 (size) or 4 (count) and
    // passes len bytes. The cases are counts of 0, 21 and 0xffffffff, a size of 96 against 52
    // bytes, a block one byte short, and a block shorter than the 8-byte header.
    struct {
        const char* what;
        size_t offset;
        uint32_t value;
        size_t len;
    } bad[] = {
        {"no records", 4, 0, 52},        {"21 records", 4, 21, 52},      {"size disagrees", 0, 96, 52},
        {"negative count", 4, 0xffffffffu, 52}, {"truncated", 0, 52, 51}, {"header only", 0, 52, 7},
    };
    for (const auto& c : bad) {
        std::vector<uint8_t> v = good;
        v[c.offset] = static_cast<uint8_t>(c.value);
        v[c.offset + 1] = static_cast<uint8_t>(c.value >> 8);
        v[c.offset + 2] = static_cast<uint8_t>(c.value >> 16);
        v[c.offset + 3] = static_cast<uint8_t>(c.value >> 24);
        EXPECT_FALSE(m.setPacket(v.data(), c.len)) << c.what;
        EXPECT_TRUE(still7()) << c.what << " leaves the slots as they were";
    }

    // Records naming no computer slot or holding non-finite values are skipped.
    std::vector<uint8_t> v = good;
    // Byte 8 is the record's id; 3 is a player slot.
    v[8] = 3;
    EXPECT_TRUE(m.setPacket(v.data(), v.size()));
    EXPECT_FALSE(still7()) << "an accepted block empties the other slots";
    stEnemyCarCommData d;
    clearEnemyCarCommData(&d, static_cast<emPlayerId>(3));
    EXPECT_FALSE(m.getCommData(&d, true));
    v = good;
    float nan = std::numeric_limits<float>::quiet_NaN();
    // Offset 32 of the record is force y; a NaN there drops the record even though the block is
    // accepted.
    std::memcpy(&v[8 + 32], &nan, 4);
    EXPECT_TRUE(m.setPacket(v.data(), v.size()));
    d.player_id = static_cast<emPlayerId>(6);
    EXPECT_FALSE(m.getCommData(&d, true));
    // The unaltered block brings record 6 back.
    EXPECT_TRUE(m.setPacket(good.data(), good.size()));
    EXPECT_TRUE(m.getCommData(&d, true));
}

TEST(EnemyComm, AnglesRoundTrip)
{
    struct {
        float x, y, z;
    } cases[] = {
        {0.3f, -0.4f, 1.2f}, {-1.0f, 0.7f, -2.5f}, {2.6f, 0.2f, 0.4f} /* the pi - x branch */, {0.0f, 0.0f, 0.0f},
        {-2.9f, -1.2f, 3.0f},
    };
    for (const auto& c : cases) {
        clMatrix m = rotXYZ(c.x, c.y, c.z);
        clVector3f a = enemyCarCommAngles(m.list, 9.0f);
        // Compare the rotations rebuilt from the angles: angles may wrap.
        clMatrix bm = rotXYZ(a.m_x, a.m_y, a.m_z);
        // Elements 0 to 10 cover the three rotation rows of the 4x4 list; elements 3 and 7 are 0
        // in both.
        for (int i = 0; i < 11; ++i) {
            EXPECT_NEAR(bm.list[i], m.list[i], 1e-5f) << c.x << " " << c.y << " " << c.z << " element " << i;
        }
    }
    // Left axis along z: no x from it, z from the up axis.
    clMatrix m;
    m.identity();
    // A -90 degree turn about y; setting element 2 to 1 then puts the left axis along z.
    m.rotateAY(-1.5707964f);
    float up_rot[16];
    std::memcpy(up_rot, m.list, sizeof up_rot);
    up_rot[2] = 1.0f;
    clVector3f a = enemyCarCommAngles(up_rot, 9.0f);
    EXPECT_EQ(a.m_x, 0.0f);
    EXPECT_NEAR(a.m_y, -1.5707964f, 1e-6f);
    EXPECT_NEAR(a.m_z, std::atan2(-up_rot[4], up_rot[5]), 1e-6f);
    // Out-of-range inputs are clamped, never NaN.
    float wild[16] = {0.0f, 0.0f, 1.5f, 0.0f, 0.0f, 1.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0, 0, 0, 1};
    a = enemyCarCommAngles(wild, 0.25f);
    EXPECT_TRUE(std::isfinite(a.m_x) && std::isfinite(a.m_y) && std::isfinite(a.m_z));
    wild[2] = 0.5f;
    // With element 2 at 0.5 the x angle comes back as the 0.25 passed in.
    EXPECT_EQ(enemyCarCommAngles(wild, 0.25f).m_x, 0.25f) << "x keeps the previous value";
}
