#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/drive_harness.h"

namespace {

// The fixed input script: straight, a weave, a brake and a full-lock drift
// attempt, then a run with the driver's pedals but the script's wheel.
driveharness::Inputs scriptAt(int i)
{
    if (i < 120) return {0.0f, 1.0f, 0.0f};
    if (i < 200) return {(i / 20) % 2 ? 0.6f : -0.6f, 1.0f, 0.0f};
    if (i == 200) return {0.0f, 0.0f, 0.3f};
    if (i < 260) return {1.0f, 1.0f, 0.0f};
    if (i < 300) return {-0.4f, 0.5f, 0.0f};
    if (i < 360) return {0.0f, 0.0f, 0.8f};
    return {((i / 30) % 3 - 1) * 0.5f, i % 7 == 0 ? 0.3f : 1.0f, 0.0f};
}

std::string goldenPath()
{
    return std::string(KELMOR_SOURCE_DIR) + "/tests/physics/golden_trajectory.txt";
}

// Every 20th step: the player's position, heading and speed and the first
// computer car's position, in hexadecimal so that the comparison is exact.
std::string runScript()
{
    driveharness::DriveHarness h(driveharness::STAGE_GRD, 3);
    std::ostringstream out;
    char line[512];
    for (int i = 0; i < 600; ++i) {
        h.step(scriptAt(i));
        if (i % 20 == 19) {
            const clPlayerCar& p = h.player();
            const clEnemyCar& e = h.enemy(0);
            std::snprintf(line, sizeof line, "%d %a %a %a %a %a %a %a %a %a\n", i + 1, p.m_tns.x, p.m_tns.y,
                          p.m_tns.z, p.m_dir, p.m_speed, e.m_tns.x, e.m_tns.y, e.m_tns.z, e.m_dir);
            out << line;
        }
    }
    EXPECT_EQ(h.report().nan_hits, 0);
    return out.str();
}

}  // namespace

// Any change to the physics that moves a car changes this file; rewrite it
// deliberately with KELMOR_WRITE_GOLDEN=1.
TEST(PhysicsGolden, SixHundredStepsFollowTheStoredTrajectory)
{
    std::string now = runScript();
    if (std::getenv("KELMOR_WRITE_GOLDEN") != nullptr) {
        std::ofstream(goldenPath()) << now;
        GTEST_SKIP() << "wrote " << goldenPath();
    }
    std::ifstream in(goldenPath());
    ASSERT_TRUE(in) << goldenPath();
    std::stringstream stored;
    stored << in.rdbuf();
    std::istringstream a(stored.str());
    std::istringstream b(now);
    std::string la;
    std::string lb;
    int n = 0;
    while (std::getline(a, la)) {
        ASSERT_TRUE(std::getline(b, lb)) << "run ended before line " << n;
        ASSERT_EQ(la, lb) << "first difference at line " << n;
        ++n;
    }
    EXPECT_EQ(n, 30);
}
