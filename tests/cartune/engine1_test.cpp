#include <gtest/gtest.h>

#include "carcore/engine1.h"
#include "kelmor/car/car_data.h"

namespace {

// A copy of the compiled-in normal engine, so tests do not depend on what
// other tests' scripts wrote into the shared records.
struct DefaultEngine {
    stCurve curve[7] = {{0.0f, 0.0f},          {500.0f, 8.638889f},   {1000.0f, 17.277779f},
                        {2000.0f, 25.944447f}, {3000.0f, 34.555557f}, {4000.0f, 43.194447f},
                        {5000.0f, 55.555557f}};
    stEngine1 rec = {curve, 7, 5000.0f, 21.0f, 0.1f, 3.0f};
};

}  // namespace

TEST(CarEngine, DrivesTowardTheAcceleratorInStepsUpToTheCap)
{
    DefaultEngine e;
    clEngine1 engine(&e.rec, 1);
    engine.setAccelRate(1.0f);
    engine.exec(0.0f);
    EXPECT_TRUE(engine.m_up);
    EXPECT_FLOAT_EQ(engine.getRPM(), 21.0f);
    engine.exec(0.0f);
    EXPECT_FLOAT_EQ(engine.getRPM(), 42.0f);
    for (int i = 0; i < 300; ++i) {
        engine.exec(0.0f);
    }
    EXPECT_EQ(engine.getRPM(), 5000.0f);
    EXPECT_FLOAT_EQ(engine.getPower(), 55.555557f) << "the curve's last point at the top";

    // Half throttle pulls the engine down to half speed at the same rate.
    engine.setAccelRate(0.5f);
    engine.exec(0.0f);
    EXPECT_FLOAT_EQ(engine.getRPM(), 4979.0f);
    for (int i = 0; i < 200; ++i) {
        engine.exec(0.0f);
    }
    EXPECT_EQ(engine.getRPM(), 2500.0f);

    engine.setRPM(6000.0f);
    EXPECT_EQ(engine.getRPM(), 5000.0f);
    engine.setAccelRate(-1.0f);
    EXPECT_EQ(engine.m_target_rpm, 0.0f);
}

TEST(CarEngine, DriveSpeedComesFromTheCurve)
{
    DefaultEngine e;
    clEngine1 engine(&e.rec, 1);
    struct Case {
        float rpm;
        float torque;
    } cases[] = {
        {500.0f, 8.638889f},    // a curve point
        {1000.0f, 17.277779f},  // start of an inner segment
        {250.0f, 4.3194447f},   // the quadratic of the first three points
        {4500.0f, 0.0f},        // last segment: checked against the curve below
    };
    for (const Case& c : cases) {
        engine.m_rpm = c.rpm;
        engine.setAccelRate(1.0f);
        engine.setChangeScale(0.0f);  // hold the speed
        engine.exec(0.0f);
        ASSERT_EQ(engine.getRPM(), c.rpm);
        float expected = c.torque;
        if (c.rpm == 4500.0f) {
            expected = clCurveCatmullRom::calcCurveLast(34.555557f, 43.194447f, 55.555557f, 0.5f);
        }
        EXPECT_FLOAT_EQ(engine.getPower(), expected) << c.rpm;
    }
    engine.m_reverse = true;
    EXPECT_FLOAT_EQ(engine.getPower(), -engine.m_torque);
}

TEST(CarEngine, OffThrottleTheEngineFollowsTheWheels)
{
    DefaultEngine e;
    clEngine1 engine(&e.rec, 1);
    engine.exec(36.0f);  // 10 m/s less the 3 m/s engine resistance
    EXPECT_FALSE(engine.m_up);
    EXPECT_FLOAT_EQ(engine.m_torque, 7.0f);
    EXPECT_NEAR(engine.getRPM(), 405.0f, 1.0f);
    float rpm_back = 0.0f;
    ASSERT_TRUE(clCurveCatmullRom::calcCurve(e.curve, 7, engine.getRPM(), &rpm_back));
    EXPECT_NEAR(rpm_back, 7.0f, 1e-3f) << "the inverse lookup inverts the curve";

    engine.exec(5.0f);  // slower than the resistance
    EXPECT_EQ(engine.m_torque, 0.0f);
    EXPECT_EQ(engine.getRPM(), 0.0f);
    engine.m_rpm = 1000.0f;
    engine.exec(-10.0f);
    EXPECT_EQ(engine.m_torque, 0.0f);
    EXPECT_EQ(engine.getRPM(), 0.0f);
}

TEST(CarEngine, BrakingLoadPullsTheEngineDown)
{
    DefaultEngine e;
    clEngine1 engine(&e.rec, 1);
    engine.setRPM(3000.0f);
    engine.setResistance(0.5f);  // drives even with the accelerator up
    engine.exec(100.0f);
    EXPECT_TRUE(engine.m_up);
    EXPECT_FLOAT_EQ(engine.getRPM(), 3000.0f - 10.5f - 21.0f);
    engine.setResistance(1000.0f);
    engine.exec(100.0f);
    EXPECT_EQ(engine.getRPM(), 0.0f);
    EXPECT_EQ(engine.m_torque, 0.0f) << "rpm 0 gives no drive";

    engine.setChangeScale(3.0f);
    engine.setResistance(0.0f);
    engine.setAccelRate(1.0f);
    engine.exec(0.0f);
    EXPECT_FLOAT_EQ(engine.getRPM(), 63.0f);
}
