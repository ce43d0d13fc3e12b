#include <gtest/gtest.h>

#include "support/drive_harness.h"

using driveharness::DriveHarness;

class PhysicsStageDrive : public ::testing::TestWithParam<int> {};

// A lap of each stage behind a simple driver: the truck stays on the
// ground grid and no value goes bad on the way.
TEST_P(PhysicsStageDrive, PlayerCompletesALapOnTheGround)
{
    DriveHarness h(GetParam(), 0);
    const int limit = 60 * 180;
    while (h.report().lap_step < 0 && h.report().steps < limit) {
        h.drive(60);
    }
    const auto& r = h.report();
    EXPECT_GE(r.lap_step, 0) << "progress " << r.player_progress << " of " << h.lapLength() << " at "
                             << h.player().m_tns.x << ", " << h.player().m_tns.z;
    EXPECT_EQ(r.player_off_grid, 0);
    EXPECT_EQ(r.nan_hits, 0);
    EXPECT_GT(r.max_speed_kmh, 100.0f);
    // The wheels read the stage's ground kinds on the way round.
    EXPECT_GE(__builtin_popcount(r.player_wheel_attr_seen), 3);
}

// Twenty computer trucks for a minute of game time.
TEST_P(PhysicsStageDrive, TwentyComputerCarsStayOnTheGroundForAMinute)
{
    DriveHarness h(GetParam(), 20);
    h.drive(60 * 60);
    const auto& r = h.report();
    EXPECT_EQ(r.enemy_off_grid, 0);
    EXPECT_EQ(r.nan_hits, 0);
    for (int i = 0; i < h.enemies(); ++i) {
        EXPECT_GT(h.enemy(i).m_speed, 0.0f) << "car " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, PhysicsStageDrive, ::testing::Range(0, driveharness::STAGE_COUNT),
                         [](const ::testing::TestParamInfo<int>& i) { return driveharness::stageName(i.param); });
