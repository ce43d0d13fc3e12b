// The menus' wheel power against the simulated steering units.
#include <gtest/gtest.h>

#include <functional>

#include "devices/device_rig.h"
#include "kelmor/menu/menu_ffb.h"
#include "kernel/steer_dual_device.h"
#include "sim/steer_units.h"

namespace {

// Drives the menu wheel power over simulated steering units on a serial port. m_poll runs Cycle
// each time the controller waits on it, so waitOffPower moves the simulated units forward, and its
// sleeps and clock can be counted.
class MenuFfb : public devicetest::DeviceRig {
protected:
    // Takes things down in the reverse order of Start: the controller, the steering device, the
    // units, then the rig.
    void TearDown() override
    {
        clMenuFFB::destroy();
        clSteerDualDevice::destroy();
        m_sim.reset();
        DeviceRig::TearDown();
    }
    // With hdevice false no steering device is created, which leaves the controller nothing to
    // drive.
    void Start(bool hdevice = true)
    {
        Configure("STEER_MOTOR <- true\n", 2);
        m_sim = std::make_unique<SimSteerUnits>(2);
        ASSERT_TRUE(m_sim->open("/dev/tts/0"));
        StartService();
        ASSERT_TRUE(JvsRig::Start(1));
        if (hdevice) {
            clSteerDualDevice::create();
        }
        clMenuFFB::create(m_poll);
    }
    clMenuFFB& Ffb() { return clMenuFFB::getInstance(); }
    void Cycle()
    {
        m_step->tick();
        m_sim->step();
    }
    // Frames of the frame loop: the step while a power-on is in force.
    void Frame(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // exec runs only while steering is in use and a power-on is in force, as in the frame
            // loop. The units are cycled every frame either way.
            if (Ffb().isSteerUse() && Ffb().isOnSwitch()) {
                Ffb().exec();
            }
            Cycle();
        }
    }

    std::unique_ptr<SimSteerUnits> m_sim;
    devicetest::CycleClock m_poll{[this] { Cycle(); }};
};

TEST_F(MenuFfb, PowersTheNamedWheelAndParksInTwoSteps)
{
    Start();
    ASSERT_TRUE(Ffb().isSteerUse());
    EXPECT_TRUE(Ffb().onPower(true, false));
    // A second power-on while one is in force changes nothing.
    EXPECT_TRUE(Ffb().onPower(false, true));
    // Wheel 1 was not named by the first power-on, and the second call left its request off.
    EXPECT_EQ(Ffb().getRequest(1), clMenuFFB::STATUS_OFF);
    Frame(2);
    // Two frames have passed with no answer yet, because the first poll comes only on the third
    // step.
    EXPECT_EQ(Ffb().getFrame(), 0) << "the first poll is the third step";
    Frame(4);
    EXPECT_GT(Ffb().getFrame(), 0);
    EXPECT_EQ(Ffb().getNow(0), clMenuFFB::STATUS_ON);
    EXPECT_EQ(Ffb().getNow(1), clMenuFFB::STATUS_OFF);
    EXPECT_TRUE(m_sim->servo(0));
    EXPECT_FALSE(m_sim->servo(1));
    EXPECT_TRUE(clSteerDualDevice::getInstance().getUseFlag(0));
    EXPECT_FALSE(clSteerDualDevice::getInstance().getUseFlag(1));

    Ffb().offPower();
    Frame();
    // Parking takes two frames: the servo is switched off first, then the use flag is cleared.
    EXPECT_EQ(Ffb().getNow(0), clMenuFFB::STATUS_OFF_WAIT) << "servo off first";
    EXPECT_TRUE(Ffb().isOnSwitch());
    Frame();
    EXPECT_EQ(Ffb().getNow(0), clMenuFFB::STATUS_OFF) << "then the use flag";
    EXPECT_FALSE(Ffb().isOnSwitch());
    // The units and the device lag the controller's state, so a few more frames pass before
    // checking them.
    Frame(3);
    EXPECT_FALSE(m_sim->servo(0));
    EXPECT_FALSE(clSteerDualDevice::getInstance().getUseFlag(0));
}

TEST_F(MenuFfb, PendingAnswersStillPark)
{
    Start();
    Ffb().onPower(true, true);
    Frame(4);
    ASSERT_EQ(Ffb().getNow(1), clMenuFFB::STATUS_ON);
    m_sim->setReply(0, 0x44);  // every answer asks for a resend
    m_sim->setReply(1, 0x44);
    Frame(2);
    // Every answer asks for a resend, so the steering device is left waiting when power-off
    // begins.
    ASSERT_EQ(clSteerDualDevice::getInstance().wait(), SDRC_WAIT);
    Ffb().offPower();
    Frame();
    EXPECT_EQ(Ffb().getNow(1), clMenuFFB::STATUS_OFF_WAIT);
    Frame();
    EXPECT_FALSE(Ffb().isOnSwitch());
    // Forty more pending polls would not have ended it either: idle stays idle.
    Frame(40);
    EXPECT_FALSE(Ffb().isOnSwitch());
}

TEST_F(MenuFfb, PowerOffBeforeTheFirstAnswerStillParksWithinTheWait)
{
    Start();
    Ffb().onPower(true, false);
    Ffb().offPower();
    // No answer has come yet, so offPower leaves the request on, and waitOffPower has to finish
    // the parking itself.
    EXPECT_EQ(Ffb().getRequest(0), clMenuFFB::STATUS_ON) << "no answer yet: the request stays";
    Ffb().waitOffPower();
    EXPECT_FALSE(Ffb().isOnSwitch());
    // Three steps to the first poll and two to park, with one to spare.
    EXPECT_LE(m_poll.m_sleeps, 6) << "three steps to the first poll, two to park";
    Frame(3);
    EXPECT_FALSE(m_sim->servo(0));
    EXPECT_FALSE(clSteerDualDevice::getInstance().getUseFlag(0));
}

TEST_F(MenuFfb, WaitIsBoundedWhenTheUnitsNeverAnswer)
{
    Start();
    Ffb().onPower(true, true);
    m_sim->setAbsent(0, true);
    m_sim->setAbsent(1, true);
    Ffb().offPower();
    Ffb().waitOffPower();
    EXPECT_FALSE(Ffb().isOnSwitch());
    // With absent units only the wait's own limit, kWaitLimitUs, can end it. A second of slack is
    // allowed for the last poll.
    EXPECT_LE(m_poll.monotonicUs(), clMenuFFB::kWaitLimitUs + 1000000);
}

// The name entry waits at most three seconds for the wheels.
TEST_F(MenuFfb, WaitEndsAtTheLimitGiven)
{
    Start();
    Ffb().onPower(true, true);
    m_sim->setAbsent(0, true);
    m_sim->setAbsent(1, true);
    Ffb().offPower();
    const int64_t start = m_poll.monotonicUs();
    Ffb().waitOffPower(3 * 1000000);
    EXPECT_FALSE(Ffb().isOnSwitch());
    // The limit given, 3 s, must be reached and overrun by at most one second.
    EXPECT_GE(m_poll.monotonicUs() - start, 3 * 1000000);
    EXPECT_LE(m_poll.monotonicUs() - start, 4 * 1000000);
}

TEST_F(MenuFfb, DoesNothingWithoutASteeringDevice)
{
    Start(false);
    EXPECT_TRUE(Ffb().onPower(true, true));
    EXPECT_FALSE(Ffb().isOnSwitch());
    Frame(5);
    Ffb().offPower();
    Ffb().waitOffPower();
    // With no device there is nothing to park, so waitOffPower never sleeps.
    EXPECT_EQ(m_poll.m_sleeps, 0);
    EXPECT_EQ(Ffb().getRequest(0), clMenuFFB::STATUS_OFF);
}

}  // namespace
