/*
 * Tests the blending of a normal and a boost car record. LepCarStatus weights scalar members by a
 * sine weight that goes past 1 at full boost, keeps the mounts and some members from the normal
 * record, and leaves the engine pointer alone. LepCarStatusEngine blends the engine and its curve
 * linearly with the weight capped at 1, and writes only as many curve points as the target has
 * room for.
 */
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "kelmor/car/car_data.h"
#include "own_record.h"

namespace {

// Caps hper at 1, then takes sin times pi/2. At 0.5: sin(0.5) = 0.4794 and 0.4794 * 1.5708 =
// 0.75308. At 1 or 2: 0.84147 * 1.5708 = 1.32178.
float weightOf(float hper)
{
    return static_cast<float>(std::sin(static_cast<double>(std::fmin(hper, 1.0f))) * 1.5707963267948966);
}

}  // namespace

TEST(CarStatus, BoostBlendIsASineWeightThatOvershootsAtFullBoost)
{
    OwnRecord normal(nsCarData::CarStatusCarData);
    OwnRecord boost(nsCarData::BoostCarStatusCarData);
    // The boost values differ from the normal ones so the blend shows. m_ft_radius, m_drift_mode
    // and m_weight must still come out as the normal 4, 0 and 1500.
    boost.status.m_mue = 0.5f;
    boost.status.m_gravity[1] = -1.0f;
    boost.status.m_slope_velocity = 4.0f;
    boost.status.m_ft_radius = 5.0f;  // copied members never take the boost value
    boost.status.m_drift_mode = 1;
    boost.status.m_weight = 900.0f;

    struct Case {
        float hper;
        float t;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.7530799f}, {1.0f, 1.3217795f}, {2.0f, 1.3217795f}};
    for (const Case& c : cases) {
        OwnRecord out(nsCarData::CarStatusCarData);
        stEngine1* keep = out.status.m_engine_status;
        // A null engine pointer before the call, still null after it, shows the blend never writes
        // this member. The record's own pointer is put back at the end of each pass.
        out.status.m_engine_status = nullptr;
        LepCarStatus(normal.status, boost.status, c.hper, &out.status);
        const float t = weightOf(c.hper);
        EXPECT_NEAR(t, c.t, 1e-6f);
        const float u = 1.0f - t;
        // At hper 1, u = -0.3218, so -0.0965 + 0.6609 = 0.5644, which is why the check at the end
        // expects more than 0.5.
        EXPECT_EQ(out.status.m_mue, u * 0.3f + t * 0.5f) << c.hper;
        EXPECT_EQ(out.status.m_gravity[0], u * -0.696f + t * -0.696f) << c.hper;
        EXPECT_EQ(out.status.m_gravity[1], u * -0.696f + t * -1.0f) << c.hper;
        // The normal record's slope velocity is 0, so only the boost term is left.
        EXPECT_EQ(out.status.m_slope_velocity, t * 4.0f) << c.hper;
        EXPECT_EQ(out.status.m_ft_radius, 4.0f);
        EXPECT_EQ(out.status.m_drift_mode, 0);
        EXPECT_EQ(out.status.m_weight, 1500.0f);
        EXPECT_EQ(out.status.m_tire_pos[0].z, 11.68f) << "wheel mounts stay the normal record's";
        EXPECT_EQ(out.status.m_body_pos[1].x, -7.49896f);
        EXPECT_EQ(out.status.m_engine_status, nullptr) << "the engine pointer is not written";
        out.status.m_engine_status = keep;
    }
    OwnRecord out(nsCarData::CarStatusCarData);
    LepCarStatus(normal.status, boost.status, 1.0f, &out.status);
    EXPECT_GT(out.status.m_mue, 0.5f) << "full boost lies beyond the boost record";
}

TEST(CarStatus, EngineBlendIsLinearAndEndsAtTheBoostEngine)
{
    OwnRecord normal(nsCarData::CarStatusCarData);
    OwnRecord boost(nsCarData::BoostCarStatusCarData);
    boost.engine.m_max_rpm = 6000.0f;
    boost.engine.m_change_value = 30.0f;
    for (int i = 0; i < 7; ++i) {
        boost.curve[i].key = 1200.0f * static_cast<float>(i);
        boost.curve[i].value = 2.0f * normal.curve[i].value;
    }

    struct Case {
        float hper, c, w;
    } cases[] = {{0.0f, 1.0f, 0.0f}, {0.25f, 0.75f, 0.25f}, {1.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 1.0f}};
    for (const Case& k : cases) {
        OwnRecord out(nsCarData::CarStatusCarData);
        LepCarStatusEngine(normal.status, boost.status, k.hper, &out.status);
        EXPECT_EQ(out.engine.m_member, 7);
        // At hper 0.25: 0.75 * 5000 + 0.25 * 6000 = 5250.
        EXPECT_EQ(out.engine.m_max_rpm, k.c * 5000.0f + k.w * 6000.0f) << k.hper;
        EXPECT_EQ(out.engine.m_change_value, k.c * 21.0f + k.w * 30.0f) << k.hper;
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(out.curve[i].key, k.c * normal.curve[i].key + k.w * boost.curve[i].key);
            EXPECT_EQ(out.curve[i].value, k.c * normal.curve[i].value + k.w * boost.curve[i].value);
        }
    }

    // A working record with room for fewer points gets only those.
    OwnRecord small(nsCarData::CarStatusCarData, 4);
    // A marker just past the room of 4 points, to prove the blend does not write beyond it.
    small.curve[4] = {-1.0f, -1.0f};
    LepCarStatusEngine(normal.status, boost.status, 1.0f, &small.status);
    EXPECT_EQ(small.engine.m_member, 4);
    // At full weight this is the boost key 1200 * 3.
    EXPECT_EQ(small.curve[3].key, 3600.0f);
    EXPECT_EQ(small.curve[4].key, -1.0f);
}

