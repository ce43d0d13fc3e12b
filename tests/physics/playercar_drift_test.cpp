#include <gtest/gtest.h>

#include <cmath>

#include "kernel/input_device.h"
#include "kelmor/race/race_service.h"
#include "physics_fixture.h"

using physicstest::PhysicsTest;
using namespace nsPlayerCarDrift;

class PhysicsDrift : public PhysicsTest {};

namespace {

class WheelAt : public clInputInterface {
public:
    explicit WheelAt(float hax) : m_ax(hax) {}
    float getGameAnalogAX() const override { return m_ax; }
    float m_ax;
};

}  // namespace

// Brake at 60 km/h, then hold the accelerator and steer hard on frame j.
TEST_F(PhysicsDrift, EntryWindowLastsEightFramesAfterTheBrake)
{
    for (int j : {1, 8, 9}) {
        auto car = makePlayer(0, 0, 0);
        execDriftMode(*car, 60.0f, 0.0f, 0.3f, 0.0f);
        ASSERT_EQ(car->m_iDriftModeStep, 1);
        for (int k = 1; k < j; ++k) {
            execDriftMode(*car, 60.0f, 1.0f, 0.0f, 0.0f);
        }
        execDriftMode(*car, 60.0f, 1.0f, 0.0f, 0.8f);
        EXPECT_EQ(car->m_bDriftStartFlag, j <= 8) << "frame " << j;
        if (j > 8) {
            EXPECT_EQ(car->m_iDriftModeStep, 0);
        }
    }
}

TEST_F(PhysicsDrift, NeedsSpeedForTheBrakeAndTheSteer)
{
    auto car = makePlayer(0, 0, 0);
    execDriftMode(*car, 50.0f, 0.0f, 0.3f, 0.0f);  // not above 50 km/h
    EXPECT_EQ(car->m_iDriftModeStep, 0);
    execDriftMode(*car, 60.0f, 0.0f, 0.2f, 0.0f);  // brake not above 0.2
    EXPECT_EQ(car->m_iDriftModeStep, 0);
    execDriftMode(*car, 60.0f, 0.0f, 0.3f, 0.0f);
    execDriftMode(*car, 60.0f, 0.5f, 0.0f, 0.8f);  // accelerator not above 0.5
    execDriftMode(*car, 60.0f, 1.0f, 0.0f, 0.7f);  // steering not above 0.7
    EXPECT_FALSE(car->m_bDriftStartFlag);
    execDriftMode(*car, 60.0f, 1.0f, 0.0f, -0.75f);
    EXPECT_TRUE(car->m_bDriftStartFlag);
    EXPECT_EQ(car->m_fDriftStartSpeed, 60.0f);
}

TEST_F(PhysicsDrift, StrengthRampsToFullInThirtyStepsAndOnlyThenWallsEndIt)
{
    auto car = makePlayer(0, 0, 0);
    startDrift(*car, 80.0f);
    car->m_wallhit_front = true;
    car->m_dir_ofs = 20.0f;
    for (int i = 1; i <= 29; ++i) {
        execDriftMode(*car, 80.0f, 1.0f, 0.0f, 0.0f);
        ASSERT_LT(car->m_fDriftActionParam, 1.0f) << i;
        ASSERT_TRUE(car->m_bDriftStartFlag) << i;
    }
    execDriftMode(*car, 80.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(car->m_fDriftActionParam, 1.0f);
    EXPECT_FALSE(car->m_bDriftStartFlag);
    // Ended, the strength falls again.
    execDriftMode(*car, 80.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_LT(car->m_fDriftActionParam, 1.0f);
}

TEST_F(PhysicsDrift, EndsBelowTheStartSpeed)
{
    auto car = makePlayer(0, 0, 0);
    startDrift(*car, 80.0f);
    execDriftMode(*car, 55.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(car->m_bDriftStartFlag);
    execDriftMode(*car, 49.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(car->m_bDriftStartFlag);
    EXPECT_EQ(car->m_fDriftStartSpeed, 0.0f);
}

// Each swing of the offset across to the other side cuts the allowed
// steps below the end angle by a quarter.
TEST_F(PhysicsDrift, EndCounterShortensWithEachSwing)
{
    auto car = makePlayer(0, 0, 0);
    startDrift(*car, 80.0f);
    for (int i = 0; i < 30; ++i) {
        car->m_dir_ofs = 10.0f;
        execDriftMode(*car, 80.0f, 1.0f, 0.0f, 0.0f);
    }
    car->m_dir_ofs = 3.0f;
    execDriftMode(*car, 80.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(car->m_iDriftEndCheck, 1);
    EXPECT_EQ(car->m_iDriftEndCounter, 1);
    car->m_dir_ofs = -10.0f;
    execDriftMode(*car, 80.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(car->m_iDriftEndCount, 23);
    EXPECT_EQ(car->m_iDriftEndCounter, 0);
    // 23 steps below the angle are allowed; the 24th ends the drift.
    car->m_dir_ofs = -2.0f;
    for (int i = 0; i < 23; ++i) {
        execDriftMode(*car, 80.0f, 1.0f, 0.0f, 0.0f);
    }
    EXPECT_TRUE(car->m_bDriftStartFlag);
    execDriftMode(*car, 80.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(car->m_bDriftStartFlag);
    EXPECT_EQ(car->m_iDriftEndCount, 30);
}

// 150 steps at 10 degrees and 170 km/h, then the offset settles at 3
// degrees until the end counter runs out.
TEST_F(PhysicsDrift, VoiceOnlyForTheCabinetsOwnCar)
{
    if (!clGameIo::isLive()) clGameIo::create();
    ASSERT_TRUE(clRaceService::create(true));
    struct ServiceGone {
        ~ServiceGone() { clRaceService::destroy(); }
    } gone;
    for (int slot : {0, 1}) {
        std::vector<int>& voices = clRaceService::getInstance().getRaceSound().callRecord().m_voices;
        voices.clear();
        auto car = makePlayer(0, 0, 0, nsKelmorGameDef::CAR_ID_Q2_A, slot);
        startDrift(*car, 170.0f);
        car->m_dir_ofs = 10.0f;
        for (int i = 0; i < 150; ++i) {
            execDriftMode(*car, 170.0f, 1.0f, 0.0f, 0.0f);
        }
        car->m_dir_ofs = 3.0f;
        int steps = 0;
        while (car->m_bDriftStartFlag && steps < 100) {
            execDriftMode(*car, 170.0f, 1.0f, 0.0f, 0.0f);
            ++steps;
        }
        EXPECT_EQ(steps, 31);
        EXPECT_EQ(voices, slot == 0 ? std::vector<int>{129} : std::vector<int>{}) << "slot " << slot;
    }
}

TEST_F(PhysicsDrift, SpeedLimitAndYawOffset)
{
    auto car = makePlayer(0, 0, 0);
    startDrift(*car, 30.0f);
    car->m_dir_ofs = 20.0f;
    EXPECT_EQ(limitSpeed(*car, 40.0f), 40.0f - 10.0f * 2.0f);
    car->m_dir_ofs = 50.0f;
    EXPECT_EQ(limitSpeed(*car, 40.0f), 10.0f);  // the pull is at most three times the excess
    EXPECT_EQ(limitSpeed(*car, 25.0f), 25.0f);

    // Steering into the offset's side turns twice as far; against it, 0.3.
    car->m_steer = 0.5f;
    car->m_dir_ofs = 10.0f;
    car->m_dir = 0.0f;
    turn(*car, 1.0f);
    EXPECT_NEAR(car->m_dir, 2.0f, 1e-6f);
    EXPECT_NEAR(car->m_dir_ofs, 10.0f + (200.0f - 10.0f) * 0.002f, 1e-5f);
    car->m_steer = -0.5f;
    car->m_dir = 0.0f;
    turn(*car, 1.0f);
    EXPECT_NEAR(car->m_dir, -0.3f, 1e-6f);
    car->m_dir_ofs = 69.9f;
    car->m_steer = 1.0f;
    turn(*car, 90.0f);
    EXPECT_EQ(car->m_dir_ofs, 70.0f);
}

// Offset 60 with the velocity 10 degrees off the heading: the body turn
// shown is limited to 50 degrees.
TEST_F(PhysicsDrift, BodyTurnIsLimitedByTheSlipAngle)
{
    auto car = makePlayer(0, 0, 0);
    car->m_posture.identity();
    car->m_dir_ofs = 60.0f;
    car->m_fDriftActionParam = 1.0f;
    car->m_fGroundSlip = 0.1f;
    float a = 10.0f * 0.017453292f;
    clVector3 v(std::sin(a) * 30.0f, 0.0f, std::cos(a) * 30.0f);
    car->setForce(&v);
    for (int i = 0; i < 40; ++i) {
        car->m_draw_posture = car->m_posture;
        motionAngle(*car);
    }
    EXPECT_NEAR(car->m_fDriftMotionAngle, 50.0f, 1e-3f);
    EXPECT_NEAR(car->m_draw_posture.list[8], std::sin(50.0f * 0.017453292f), 1e-4f);
}

// Through the whole step: brake at speed, then throttle and full lock.
TEST_F(PhysicsDrift, StepStartsTheDriftAndSlidesWithTheOffset)
{
    useFlat(DART1, 0.0f, 4000.0f);
    auto car = makePlayer(0, -3000, 0);
    while (car->m_speed < 120.0f) {
        car->exec(0.0f, 1.0f, 0.0f, true);
    }
    car->exec(0.0f, 0.0f, 0.3f, true);
    car->exec(1.0f, 1.0f, 0.0f, true);
    ASSERT_TRUE(car->m_bDriftStartFlag);
    for (int i = 0; i < 30; ++i) {
        car->exec(1.0f, 1.0f, 0.0f, true);
    }
    EXPECT_EQ(car->m_fDriftActionParam, 1.0f);
    EXPECT_TRUE(car->m_skid_flag);
    EXPECT_LT(car->m_dir_ofs, -1.0f);  // steering right, the offset swings right
    EXPECT_NE(car->m_fDriftMotionAngle, 0.0f);
    car->hit(true);
    EXPECT_FALSE(car->m_bDriftStartFlag);
}

// Two players steering one car start the drift by turning both wheels fully
// the same way.
TEST_F(PhysicsDrift, UnisonWheelsStartTheDrift)
{
    struct Case {
        bool unison;
        float w0;
        float w1;
        bool starts;
    };
    const Case cases[] = {
        {true, 0.8f, 0.8f, true},    {true, -0.9f, -0.76f, true}, {true, 0.8f, 0.6f, false},
        {true, 0.8f, -0.8f, false},  {false, 0.8f, 0.8f, false},
    };
    auto car = makePlayer(0, 0, 0);
    // Without input devices there is nothing to read.
    clGameIo::create();
    clGameIo::getInstance().m_sub_mode_2p = nsKelmorGameDef::SUBMODE_2P_UNISON_MODE;
    execDriftMode(*car, 80.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(car->m_bDriftStartFlag);

    clInputDevice::create();
    clInputDevice& dev = clInputDevice::getInstance();
    for (const Case& c : cases) {
        clGameIo::getInstance().m_sub_mode_2p =
            c.unison ? nsKelmorGameDef::SUBMODE_2P_UNISON_MODE : nsKelmorGameDef::SUBMODE_2P_DRIVER_CHANGE;
        delete dev.m_device_list[0];
        delete dev.m_device_list[1];
        dev.m_device_list[0] = new WheelAt(c.w0);
        dev.m_device_list[1] = new WheelAt(c.w1);
        endDrift(*car);
        execDriftMode(*car, 80.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(car->m_bDriftStartFlag, c.starts) << c.w0 << " " << c.w1;
    }
    clInputDevice::destroy();
}
