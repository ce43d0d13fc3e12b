/*
 * Tests clAppSystem against a FakeClock. SetUp creates the singleton with the wall clock 0.9 s
 * into a second, and TearDown destroys it, so every test starts from a fresh instance. getTime
 * hands out only the whole seconds crossed since its previous call, measured on the clock's
 * advancing time. addRunTime adds elapsed seconds to a caller's total without wrapping.
 */
#include <gtest/gtest.h>

#include <thread>

#include "kernel/app_system.h"
#include "support/test_support.h"

using testsupport::FakeClock;

namespace {

class FrameworkAppSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Construction at 0.9 s past a whole second of the wall clock.
        m_clock.setWall(1700000000LL * 1000000 + 900000);
        clAppSystem::create(m_clock);
    }
    void TearDown() override { clAppSystem::destroy(); }
    FakeClock m_clock;
};

}  // namespace

TEST_F(FrameworkAppSystem, RunTimeAddsUpInWholeSeconds)
{
    clAppSystem& app = clAppSystem::getInstance();
    m_clock.advance(50000);  // still inside the same second
    EXPECT_EQ(app.getTime(), 0u);
    m_clock.advance(60000);  // across the boundary, a few ms later
    EXPECT_EQ(app.getTime(), 1u);
    m_clock.advance(10000);
    EXPECT_EQ(app.getTime(), 0u);

    // Starts at 1 for the second already reported above; the fraction left by each call carries
    // into the next, so all the calls together lose nothing of the elapsed time.
    uint32_t sum = 1;
    for (int i = 0; i < 100; ++i) {
        m_clock.advance(337000);
        sum += app.getTime();
    }
    // 0.9 s + 0.12 s + 33.7 s since the construction's second began.
    EXPECT_EQ(sum, 34u);
}

TEST_F(FrameworkAppSystem, WallClockStepsDoNotDisturbRunTime)
{
    clAppSystem& app = clAppSystem::getInstance();
    m_clock.advance(2000000);
    m_clock.stepWall(-3600LL * 1000000);  // set back one hour
    // 0.9 s plus 2 s of advance gives 2 even though the wall was set back; wall steps never reach
    // the run time.
    EXPECT_EQ(app.getTime(), 2u);
    m_clock.advance(1000000);
    EXPECT_EQ(app.getTime(), 1u);
    m_clock.stepWall(86400LL * 1000000);  // forward one day
    EXPECT_EQ(app.getTime(), 0u);
}

TEST_F(FrameworkAppSystem, TotalRunTimeSaturates)
{
    clAppSystem& app = clAppSystem::getInstance();
    uint32_t total = 4294967290u;
    m_clock.advance(10000000);
    // Adding the 10 s just advanced would pass 4294967295, so the total stops there, and the
    // second call cannot raise it further.
    app.addRunTime(total);
    EXPECT_EQ(total, 4294967295u);
    m_clock.advance(5000000);
    app.addRunTime(total);
    EXPECT_EQ(total, 4294967295u);
    EXPECT_EQ(clAppSystem::addSaturated(10, 20), 30u);
}

TEST_F(FrameworkAppSystem, VersionMainThreadAndCollect)
{
    clAppSystem& app = clAppSystem::getInstance();
    EXPECT_EQ(app.getVersion(), 0u);
    app.setMajorVersion(1);
    app.setMinorVersion(3);
    // Major sits in the high 16 bits and minor in the low 16: 1 x 65536 + 3 = 65539.
    EXPECT_EQ(app.getVersion(), 65539u);
    app.setMinorVersion(0x10005);  // stored in 16 bits
    EXPECT_EQ(app.getMinorVersion(), 5);

    // Only the thread that ran create in SetUp, here the test's own thread, answers true.
    EXPECT_TRUE(app.isMainThread());
    bool other = true;
    std::thread([&] { other = app.isMainThread(); }).join();
    EXPECT_FALSE(other);

    app.collectCacheMemory();
    app.setRegionCode(REGION_CODE_US);
    EXPECT_EQ(app.getRegionCode(), REGION_CODE_US);
}
