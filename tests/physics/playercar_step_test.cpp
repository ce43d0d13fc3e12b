/*
 * Tests for a single step of the player car. They cover steering shaped per car model and
 * two-player mode, steering lag through ground slip on ice, pedal shaping, idle steps, top speed,
 * flight and landing, the traction offset range, turning at standstill and speed-scale stepping.
 * Each car is built over the fixture's record with makePlayer on a ground chosen by useFlat or
 * useGround. The clGameIo singleton is destroyed or created here to choose the mode, and TearDown
 * destroys it after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

using namespace nsKelmorGameDef;
using physicstest::PhysicsTest;

class PhysicsPlayerStep : public PhysicsTest {};

namespace {

struct SteerCase {
    const char* what;
    emCarId car;
    bool unison;
    float input;
    // Each case runs one step from rest, so the steering kept equals the shaped input.
    float shaped;  // the steering the step keeps; the input is negated
};

// An input of 0.325 gives -0.375 on the Q3 curve but -0.4 in unison mode, so unison mode replaces
// the model's own curve.
const SteerCase kSteerCases[] = {
    {"dead zone", CAR_ID_Q2_A, false, 0.05f, 0.0f},
    {"full lock", CAR_ID_Q2_A, false, 1.0f, -1.0f},
    {"full lock other way", CAR_ID_Q2_B, false, -1.0f, 1.0f},
    {"Q1 curve at 0.5", CAR_ID_Q1_A, false, 0.55f, -0.375f},
    {"Q3 curve at 0.25", CAR_ID_Q3_B, false, 0.325f, -0.375f},
    {"unison curve at 0.25", CAR_ID_Q1_A, true, 0.325f, -0.4f},
};

}  // namespace

TEST_F(PhysicsPlayerStep, ShapesTheSteeringPerModel)
{
    useFlat(DART1);
    for (const SteerCase& c : kSteerCases) {
        // Destroying the singleton stops a unison setting from an earlier case reaching a later
        // one. It is created again only for unison cases.
        clGameIo::destroy();
        if (c.unison) {
            clGameIo::create();
            clGameIo::getInstance().m_sub_mode_2p = SUBMODE_2P_UNISON_MODE;
        }
        auto car = makePlayer(0, 0, 0, c.car);
        car->exec(c.input, 0.0f, 0.0f, true);
        EXPECT_NEAR(car->m_steer, c.shaped, 2e-6f) << c.what;
        // The displayed steering is 0.4 times the steering kept. Full lock of -1 shows as -0.4.
        EXPECT_NEAR(car->m_disp_steer, 0.4f * c.shaped, 2e-6f) << c.what;
    }
    // The ending run uses the model's own curve even for a unison car.
    clGameIo::getInstance().m_ending = true;
    auto car = makePlayer(0, 0, 0, CAR_ID_Q1_A);
    car->exec(0.55f, 0.0f, 0.0f, true);
    EXPECT_NEAR(car->m_steer, -0.375f, 2e-6f);
}

TEST_F(PhysicsPlayerStep, LagsTheSteeringOnIce)
{
    useFlat(ICE1);
    auto car = makePlayer(0, 0, 0);
    settle(*car);
    ASSERT_EQ(car->m_grdid, ICE1);
    EXPECT_EQ(car->m_fGroundSlip, 0.5f);
    useFlat(DART1);
    settle(*car);  // the body attribute is read at the end of a step
    EXPECT_EQ(car->m_fGroundSlip, 0.1f);
    useFlat(ICE1);
    // One step on ice lets the car read the ground id while its slip is still 0.1, which is where
    // the model below starts.
    car->exec(0.0f, 0.0f, 0.0f, true);
    ASSERT_EQ(car->m_grdid, ICE1);
    float slip = 0.1f;
    float steer = car->m_steer;
    for (int i = 0; i < 40; ++i) {
        car->exec(1.0f, 0.0f, 0.0f, true);
        // Slip rises by 1/60 each step, bounded to 0.1 to 0.5, and the steering moves that
        // fraction of the way to -1. The first step moves 0.1166667 of the gap, and slip reaches
        // 0.5 after 24 steps.
        slip = std::fmax(std::fmin(slip + 0.016666668f, 0.5f), 0.1f);
        steer = steer + (-1.0f - steer) * slip;
        ASSERT_EQ(car->m_fGroundSlip, slip) << "step " << i;
        ASSERT_EQ(car->m_steer, steer) << "step " << i;
    }
    EXPECT_EQ(car->m_fGroundSlip, 0.5f);

    // Off the ice the slip wears away by 1/120 a step and the wheel acts at once.
    useFlat(DART1);
    // With slip falling by 1/120, the 0.4 drop from 0.5 to 0.1 takes 48 steps, well within these
    // 60.
    for (int i = 0; i < 60; ++i) {
        float hsteer = (i % 2) ? 0.5f : -0.5f;
        car->exec(hsteer, 0.0f, 0.0f, true);
        if (i > 0) {
            // From the second step the steering matches the negated input at 0.44444448 at once,
            // showing no lag.
            EXPECT_NEAR(car->m_steer, -hsteer > 0 ? 0.44444448f : -0.44444448f, 1e-6f);
        }
    }
    EXPECT_EQ(car->m_fGroundSlip, 0.1f);
}

TEST_F(PhysicsPlayerStep, ShapesThePedals)
{
    struct Case {
        const char* what;
        float speed;  // m/s
        float accel;
        float brake;
        float a;  // shaped accelerator, seen as the engine's rate
        float b;  // brake after the low-speed limit, seen in the engine load
    };
    // 5 m/s is 18 km/h, under 50 km/h, and 20 m/s is 72 km/h. The accelerator is reshaped: 0.02
    // gives 0.2 and 0.5 gives 1.0.
    const Case cases[] = {
        {"brake limited below 50 km/h", 5.0f, 1.0f, 0.3f, 0.9f, 0.1f},
        {"brake kept above 50 km/h", 20.0f, 1.0f, 0.3f, 0.7f, 0.3f},
        {"small accelerator", 20.0f, 0.02f, 0.0f, 0.2f, 0.0f},
        {"brake alone", 20.0f, 0.0f, 0.5f, 0.0f, 0.5f},
        {"accelerator from half", 5.0f, 0.5f, 0.0f, 1.0f, 0.0f},
    };
    useFlat(DART1);
    for (const Case& c : cases) {
        auto car = makePlayer(0, 0, 0);
        settle(*car);
        // The velocity is set after settling so that the measured step starts at exactly this
        // speed.
        clVector3 v(0.0f, 0.0f, c.speed);
        car->setForce(&v);
        car->exec(0.0f, c.accel, c.brake, true);
        EXPECT_NEAR(car->m_engine.m_target_rpm, c.a, 1e-6f) << c.what;
        // The engine load is the brake after limiting, times grip, times 4.
        EXPECT_NEAR(car->m_engine.m_resistance, c.b * car->m_grip * 4.0f, 1e-5f) << c.what;
        EXPECT_EQ(car->m_engine.m_change_scale, 1.0f) << c.what;
    }
}

TEST_F(PhysicsPlayerStep, IdleLeavesTheRearWheelsAndEasesTheEngine)
{
    useFlat(DART1);
    auto car = makePlayer(0, 0, 0);
    settle(*car);
    float rear = car->m_rt_rot;
    // With the last flag false, the rear wheels are left as they were and the engine eases with a
    // change scale of 3.
    car->exec(0.0f, 1.0f, 0.0f, false);
    EXPECT_EQ(car->m_rt_rot, rear);
    EXPECT_EQ(car->m_engine.m_change_scale, 3.0f);
    EXPECT_EQ(car->m_engine.m_resistance, 0.0f);
}

// On a long flat straight the truck tops out at the engine curve's last
// point, 55.555557 m/s.
TEST_F(PhysicsPlayerStep, TopSpeedComesFromTheEngineCurve)
{
    useGround(physicstest::flatMesh(-400, -800, 400, 30000, 0.0f, DART1, 800.0f));
    auto car = makePlayer(0, 0, 0);
    float top = 0.0f;
    // 2400 steps at full throttle. 55.555557 m/s times 3.6 is the 200 km/h checked in m_speed.
    for (int i = 0; i < 60 * 40; ++i) {
        car->exec(0.0f, 1.0f, 0.0f, true);
        top = std::fmax(top, car->m_speed);
    }
    EXPECT_EQ(car->m_engine.m_rpm, 5000.0f);
    EXPECT_NEAR(car->m_speed, 200.0f, 0.5f);
    // The peak speed over the run may exceed 200 by at most 0.01, so there is no overshoot.
    EXPECT_LE(top, 200.01f);
    EXPECT_NEAR(car->m_tns.x, 0.0f, 1.0f);
    EXPECT_FALSE(car->m_wallhit);
}

// Dropped from height: flight while all wheels hang, velocity only decays,
// and exactly one step carries the landing.
TEST_F(PhysicsPlayerStep, FliesAndLandsOnce)
{
    useFlat(DART1, 0.0f);
    auto car = makePlayer(0, 0, 0);
    car->m_tns.y = 120.0f;
    // The old position matches the raised one, so the first step sees no jump.
    car->m_old_tns = car->m_tns;
    clVector3 v(0.0f, 0.0f, 20.0f);
    car->setForce(&v);
    car->exec(0.0f, 1.0f, 0.0f, true);
    ASSERT_FALSE(car->m_grd[0] || car->m_grd[1] || car->m_grd[2] || car->m_grd[3]);

    int flying = 0;
    int landings = 0;
    float last_y = car->m_tns.y;
    for (int i = 0; i < 200; ++i) {
        bool was_flying = car->m_fly;
        int off = 0;
        // This counts the wheels off the ground before the step. Only steps that start with all
        // four off are checked as flight.
        for (bool g : car->m_grd) off += g ? 0 : 1;
        clVector3 before = car->m_force;
        car->exec(0.3f, 1.0f, 0.0f, true);
        if (off == 4) {
            ++flying;
            EXPECT_TRUE(car->m_fly);
            // A landing effect may not appear on an airborne step unless the car was already
            // flying.
            EXPECT_FALSE(car->m_landing_effect && !was_flying);
            // Only the air resistance touches the velocity in the air.
            clVector3 expect = before;
            clVector3 loss = before;
            // The expected z velocity is before.z minus before.z times the air resistance, and it
            // must match exactly.
            loss *= m_record.m_mair_resistance;
            expect.sub(&loss);
            EXPECT_EQ(car->m_force.z, expect.z) << "step " << i;
            EXPECT_LT(car->m_tns.y, last_y);
        }
        landings += car->m_landing_effect ? 1 : 0;
        last_y = car->m_tns.y;
    }
    EXPECT_GT(flying, 10);
    EXPECT_EQ(landings, 1);
    EXPECT_FALSE(car->m_fly);
    EXPECT_TRUE(car->m_grd[0] && car->m_grd[1] && car->m_grd[2] && car->m_grd[3]);
    EXPECT_LT(car->m_tns.y, 10.0f);
}

TEST_F(PhysicsPlayerStep, KeepsTheTractionOffsetInRange)
{
    useFlat(DART1);
    // A large inverse force value pushes the offset hard. On each of the 20 steps it must stay
    // within -10 to 100.
    m_record.m_inverse_force_mue = 1000.0f;
    auto car = makePlayer(0, 0, 0);
    settle(*car);
    clVector3 v(0.0f, 0.0f, -30.0f);  // rolling backward against full throttle
    car->setForce(&v);
    for (int i = 0; i < 20; ++i) {
        car->exec(0.0f, 1.0f, 0.0f, true);
        ASSERT_LE(car->m_mue_offset, 100.0f);
        ASSERT_GE(car->m_mue_offset, -10.0f);
    }
}

TEST_F(PhysicsPlayerStep, StandingStillDoesNotTurn)
{
    useFlat(DART1);
    auto car = makePlayer(0, 0, 30.0f);
    settle(*car);
    // With zero velocity, a full-lock step must leave the heading unchanged.
    car->m_force.zero();
    float dir = car->m_dir;
    car->exec(1.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(car->m_dir, dir);
}

TEST_F(PhysicsPlayerStep, SpeedScaleStepsByAThirtieth)
{
    useFlat(DART1);
    auto car = makePlayer(0, 0, 0);
    car->m_effective_ground_attribute_flag = false;  // keep the target as set
    float seen[4];
    // The target is reset to 0.98 before each step. From 1 a step of 1/30 lands on 0.96666664,
    // below the target, and the next step returns to 1.0, so the pattern alternates.
    for (float& s : seen) {
        car->m_target_spd_scale = 0.98f;
        car->exec(0.0f, 0.0f, 0.0f, true);
        s = car->m_spd_scale;
    }
    EXPECT_NEAR(seen[0], 0.96666664f, 1e-6f);
    EXPECT_EQ(seen[1], 1.0f);
    EXPECT_NEAR(seen[2], 0.96666664f, 1e-6f);
    EXPECT_EQ(seen[3], 1.0f);
}
