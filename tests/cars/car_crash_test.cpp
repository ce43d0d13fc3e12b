/*
 * Exercises clCarCrash, the spin and road-recovery states of one car, on the player and a computer
 * car of a drive harness. setSpinCrash or setRecoverRoad picks the mode, each update() moves the
 * car one step and returns whether the state still acts, and a request for the other mode is
 * ignored while one runs. The tests read turns as the change in the car's m_dir per update, in
 * degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kelmor/car/car_crash.h"
#include "support/drive_harness.h"

namespace {

// Degrees the car turns in one update at full spin, as these tests measure it.
const float RATE = 15.428572f;

// Unit heading for an angle in degrees: 0 is +z and 90 is +x.
clVector3 heading(float hdeg)
{
    float r = hdeg * 0.017453292f;
    return clVector3(std::sin(r), 0.0f, std::cos(r));
}

class CarCrash : public ::testing::Test {
protected:
    driveharness::DriveHarness m_drive{driveharness::STAGE_GRD, 1};
    clPlayerCar& car() { return m_drive.player(); }
    clEnemyCar& enemy() { return m_drive.enemy(0); }
};

// A spin of size 1 or more turns at the full RATE with the spin's sign; 0.4 starts at 0.9 times
// RATE and, after 30 more steps, turns 0.4 times RATE.
TEST_F(CarCrash, SpinTurnRate)
{
    struct Case {
        float spin;
        float first, settled;
    } cases[] = {
        {1.0f, RATE, RATE},
        {-2.0f, -RATE, -RATE},
        {0.4f, RATE * 0.9f, RATE * 0.4f},  // about 6.17 degrees per step
        {-0.4f, -RATE * 0.9f, -RATE * 0.4f},
    };
    for (const Case& c : cases) {
        // A new crash each case on the same car, which keeps the heading the earlier cases left.
        clCarCrash<clPlayerCar> crash(&car());
        // A long timer keeps the spin going whatever the heading.
        crash.setSpinCrash(heading(car().m_dir), clVector3(0, 0, 0), c.spin, 100);
        ASSERT_EQ(crash.getMode(), clCarCrash<clPlayerCar>::CRASH_MODE_SPIN);
        float before = car().m_dir;
        ASSERT_TRUE(crash.update());
        EXPECT_NEAR(car().m_dir - before, c.first, 1e-3f) << c.spin;
        for (int i = 0; i < 30; ++i) {
            before = car().m_dir;
            ASSERT_TRUE(crash.update());
        }
        EXPECT_NEAR(car().m_dir - before, c.settled, 1e-3f) << c.spin;
        EXPECT_TRUE(crash.isAction());
    }
}

TEST_F(CarCrash, SpinWithTimerZeroEndsWhenFacingTheCourse)
{
    // After one full-rate turn the car faces 5 degrees off the course.
    clCarCrash<clPlayerCar> crash(&car());
    car().m_engine.setRPM(10.0f);
    // Timer 0 ends the spin once the car faces the course: with the course RATE - 5 degrees ahead,
    // the first turn of RATE passes it by 5 and ends the spin.
    crash.setSpinCrash(heading(car().m_dir + RATE - 5.0f), clVector3(0, 0, 0), 1.0f, 0);
    EXPECT_FALSE(crash.update());
    EXPECT_EQ(crash.getMode(), clCarCrash<clPlayerCar>::CRASH_MODE_NOTHING);
    const clEngine1& e = car().m_engine;
    // At the end the engine rpm equals the current gear's maximum, which the test caps at 1e7.
    EXPECT_FLOAT_EQ(e.m_rpm, std::fmin(e.m_engine[e.m_gear].m_max_rpm, 1e7f));

    // 30 degrees short after the turn: it turns on until it faces the course.
    clCarCrash<clPlayerCar> again(&car());
    // With the course RATE + 30 ahead, the second turn still leaves 30 - RATE, about 14.6 degrees,
    // and the third update ends it.
    again.setSpinCrash(heading(car().m_dir + RATE + 30.0f), clVector3(0, 0, 0), 1.0f, 0);
    int steps = 1;
    while (again.update()) ++steps;
    EXPECT_EQ(steps, 3);
}

TEST_F(CarCrash, SpinOfZeroEnds)
{
    clCarCrash<clPlayerCar> crash(&car());
    // Facing away from the course: a shrinking turn never gets there.
    crash.setSpinCrash(heading(car().m_dir + 180.0f), clVector3(0, 0, 0), 0.0f, 10);
    testing::internal::CaptureStderr();
    // The cap of 100000 only keeps the loop finite; the state must end within SPIN_STEP_LIMIT + 20
    // steps and report it with a message containing "spin".
    int steps = 0;
    while (crash.update() && steps < 100000) ++steps;
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_LT(steps, clCarCrash<clPlayerCar>::SPIN_STEP_LIMIT + 20);
    EXPECT_NE(said.find("spin"), std::string::npos);
    EXPECT_EQ(crash.getMode(), clCarCrash<clPlayerCar>::CRASH_MODE_NOTHING);
}

TEST_F(CarCrash, HighSpeedSpinTurnsByTheAngleToTheCourse)
{
    // The turn is the angle itself, always the same way: a course behind on
    // the other side takes a second step.
    struct Case {
        float off;
        int steps;
    } cases[] = {{180.0f, 1}, {45.0f, 1}, {179.99f, 1}, {-90.0f, 2}};
    for (const Case& c : cases) {
        clCarCrash<clPlayerCar> crash(&car());
        crash.setHightSpeedMode(true);
        float target = car().m_dir + c.off;
        crash.setSpinCrash(heading(target), clVector3(1, 0, 0), 0.0f, 5);
        int steps = 1;
        while (crash.update() && steps < 10) ++steps;
        EXPECT_EQ(steps, c.steps) << c.off;
        ASSERT_TRUE(std::isfinite(car().m_dir)) << c.off;
        // Dot of the car's level heading with the target; above 0.98 means within about 11.5
        // degrees of it.
        float f = car().m_posture.list[8] * std::sin(target * 0.017453292f) +
                  car().m_posture.list[10] * std::cos(target * 0.017453292f);
        EXPECT_GT(f, 0.98f) << c.off;
    }
    // The slide does not decay, and a high-speed spin ends when its timer does.
    clCarCrash<clPlayerCar> crash(&car());
    crash.setHightSpeedMode(true);
    crash.setSpinCrash(heading(car().m_dir), clVector3(1, 0, 0), 0.0f, 3);
    // With timer 3 the third update ends the spin, and the slide x of 1 is still 1 afterwards.
    EXPECT_TRUE(crash.update());
    EXPECT_TRUE(crash.update());
    EXPECT_FALSE(crash.update());
    EXPECT_FLOAT_EQ(crash.getSpinCrash().m_move_vector.x, 1.0f);
}

TEST_F(CarCrash, RoadRecovery)
{
    struct Case {
        const char* what;
        float road;   // course direction, degrees from the car's heading
        float slide;  // x of the slide
        float turn;   // degrees per step
    } cases[] = {
        {"course to the left of the heading, slide on that side", 30.0f, 1.0f, 2.0f},
        {"the same course, slide on the other side: not turned", 30.0f, -1.0f, 0.0f},
        {"course to the right, slide that side", -30.0f, -1.0f, -2.0f},
        {"course to the right, slide the other side: not turned", -30.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Reset to heading 0 so each case's course angle is measured from the same heading.
        m_drive.player().setDirection(0.0f);
        clCarCrash<clPlayerCar> crash(&car());
        // The slide's y of 3 is dropped when the recovery is set.
        crash.setRecoverRoad(heading(c.road), clVector3(c.slide, 3.0f, 0.0f));
        ASSERT_EQ(crash.getMode(), clCarCrash<clPlayerCar>::CRASH_MODE_RECOVER_ROAD) << c.what;
        EXPECT_FLOAT_EQ(crash.getRecoverRoad().m_move_vector.y, 0.0f) << c.what;
        float before = car().m_dir;
        ASSERT_TRUE(crash.update()) << c.what;
        // The car turns 2 degrees toward the course only when the slide's x is on the course's
        // side; otherwise it does not turn.
        EXPECT_NEAR(car().m_dir - before, c.turn, 1e-4f) << c.what;
        // A spin asked for during a recovery changes nothing.
        crash.setSpinCrash(heading(0.0f), clVector3(0, 0, 0), 1.0f, 0);
        EXPECT_EQ(crash.getMode(), clCarCrash<clPlayerCar>::CRASH_MODE_RECOVER_ROAD) << c.what;
        int steps = 1;
        while (crash.update()) ++steps;
        // steps counts the first update and each later one that returned true; the update that
        // returned false is the 46th.
        EXPECT_EQ(steps + 1, 46) << c.what;  // the 46th step ends it
        EXPECT_EQ(crash.getMode(), clCarCrash<clPlayerCar>::CRASH_MODE_NOTHING) << c.what;
    }
}

TEST_F(CarCrash, RecoveryAskedForDuringASpinChangesNothing)
{
    clCarCrash<clEnemyCar> crash(&enemy());
    crash.setSpinCrash(heading(enemy().m_dir), clVector3(0, 0, 0), 1.0f, 30);
    crash.setRecoverRoad(heading(enemy().m_dir + 90.0f), clVector3(1, 0, 0));
    EXPECT_EQ(crash.getMode(), clCarCrash<clEnemyCar>::CRASH_MODE_SPIN);
    EXPECT_TRUE(crash.isAction());
}

TEST_F(CarCrash, ForceClearingByCarKind)
{
    car().m_force.init(3.0f, -4.0f, 5.0f);
    clCarCrash<clPlayerCar> pc(&car());
    pc.setSpinCrash(heading(car().m_dir), clVector3(0, 0, 0), 1.0f, 10);
    // Set again after setSpinCrash, so what is checked is what update() does to it.
    car().m_force.init(3.0f, -4.0f, 5.0f);
    pc.update();
    // For the player car the spin step clears the whole force.
    EXPECT_FLOAT_EQ(car().m_force.x, 0.0f);
    EXPECT_FLOAT_EQ(car().m_force.y, 0.0f);
    EXPECT_FLOAT_EQ(car().m_force.z, 0.0f);

    // The computer car keeps falling while it spins.
    enemy().m_force.init(3.0f, -4.0f, 5.0f);
    clCarCrash<clEnemyCar> ec(&enemy());
    ec.setSpinCrash(heading(enemy().m_dir), clVector3(0, 0, 0), 1.0f, 10);
    enemy().m_force.init(3.0f, -4.0f, 5.0f);
    float dir = enemy().m_dir;
    ec.update();
    EXPECT_FLOAT_EQ(enemy().m_force.x, 0.0f);
    // The computer car keeps its vertical part, and its posture's heading follows the new m_dir.
    EXPECT_FLOAT_EQ(enemy().m_force.y, -4.0f);
    EXPECT_FLOAT_EQ(enemy().m_force.z, 0.0f);
    EXPECT_NEAR(enemy().m_dir - dir, RATE, 1e-3f);
    EXPECT_NEAR(enemy().m_posture.list[8], std::sin(enemy().m_dir * 0.017453292f), 1e-4f);
}

TEST_F(CarCrash, SpinSlidesTheCarAndKeepsItsCameraPosture)
{
    clCarCrash<clPlayerCar> crash(&car());
    clVector3 slide(0.0f, 0.0f, 2.0f);
    // The course at heading 90 is +x; the side flag is set for it.
    crash.setSpinCrash(heading(90.0f), slide, 1.0f, 50);
    EXPECT_TRUE(crash.getSideFlag());
    const clMatrix& cam = crash.getCameraMatrix();
    // The camera matrix's heading entries read +x, the course heading given here.
    EXPECT_NEAR(cam.list[8], 1.0f, 1e-5f);
    EXPECT_NEAR(cam.list[10], 0.0f, 1e-5f);
    crash.update();
    // The slide decays by 0.98 each update: 2 becomes 1.96.
    EXPECT_NEAR(crash.getSpinCrash().m_move_vector.z, 2.0f * 0.98f, 1e-5f);
    // cam refers into the crash and is read after the update: its translation x follows the car.
    EXPECT_FLOAT_EQ(cam.list[12], car().m_tns.x);
}

}  // namespace
