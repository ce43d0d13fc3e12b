/*
 * Tests for the computer-driven car. Each test picks a ground through the PhysicsTest helpers,
 * builds a clEnemyCar over a shared record with makeEnemy, drives it with exec(steer, accel,
 * brake, flag) and checks its fields afterwards. SetUp must point the enemy record at engine
 * storage owned by the fixture before copyEnemyCarStatus runs, because the copy fills that storage
 * rather than replacing the pointers. Every car in a test reads the same m_enemy_record, so a
 * change to the record reaches each car built after it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

using physicstest::PhysicsTest;

class PhysicsEnemyCar : public PhysicsTest {
protected:
    // The base SetUp runs first so that the player record is ready. The enemy engine then gets a
    // seven-point list, matching the size of m_enemy_curve.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_enemy_engine.m_list = m_enemy_curve;
        m_enemy_engine.m_member = 7;
        m_enemy_record.m_engine_status = &m_enemy_engine;
        // The test below shows that the copy leaves m_engine_status, m_list and m_member as set
        // here and fills only the curve points and scalar values.
        copyEnemyCarStatus(nsEnemyCarData::CarStatusCarDataDefualt, &m_enemy_record);
    }
    std::unique_ptr<clEnemyCar> makeEnemy(float x, float z, float dir)
    {
        // Slot 4 is fixed. All cars share m_enemy_record, so a record changed earlier in a test
        // carries into the car.
        return std::make_unique<clEnemyCar>(4, &m_enemy_record, x, z, dir);
    }

    stCurve m_enemy_curve[7];
    stEngine1 m_enemy_engine;
    stEnemyCarStatus m_enemy_record;
};

TEST_F(PhysicsEnemyCar, CopyKeepsTheDestinationsEngineStorage)
{
    EXPECT_EQ(m_enemy_record.m_engine_status, &m_enemy_engine);
    EXPECT_EQ(m_enemy_engine.m_list, m_enemy_curve);
    EXPECT_EQ(m_enemy_engine.m_member, 7);
    EXPECT_EQ(m_enemy_engine.m_max_rpm, 5000.0f);
    EXPECT_EQ(m_enemy_curve[6].value, 68.055557f);
    EXPECT_EQ(m_enemy_record.m_drift_angle, 66.0f);
    EXPECT_EQ(m_enemy_record.m_tire_pos[1].x, -7.49896f);

    // A destination with room for fewer points gets no more than it holds.
    stCurve small[4] = {};
    // A four-point list. After the copy m_member is still 4 and small[3] holds a curve key, so the
    // copy filled only as many points as the destination holds.
    stEngine1 engine = {small, 4, 0.0f, 0.0f, 0.0f, 0.0f};
    stEnemyCarStatus rec{};
    rec.m_engine_status = &engine;
    copyEnemyCarStatus(m_enemy_record, &rec);
    EXPECT_EQ(engine.m_list, small);
    EXPECT_EQ(engine.m_member, 4);
    EXPECT_EQ(small[3].key, 2000.0f);
}

// The wheel is read in steps of 1/32, with a dead zone of 0.2, and the
// steering follows by a tenth a step.
TEST_F(PhysicsEnemyCar, SteeringIsQuantisedAndSmoothed)
{
    useFlat(DART1);
    struct Case {
        float input;
        float target;
    };
    // The target is the quantised input, negated. An input of 0.21, just past 0.2, still gives
    // zero, and -1.0 gives full lock of 1.0.
    for (Case c : {Case{0.21f, 0.0f}, Case{0.25f, -0.0625f}, Case{-1.0f, 1.0f}, Case{0.1f, 0.0f}}) {
        auto car = makeEnemy(0, 0, 0);
        car->exec(c.input, 0.0f, 0.0f, true);
        // Steering starts at zero, so a tenth of the way after one step is exactly 0.1 times the
        // target, for example -0.00625 for 0.25.
        EXPECT_NEAR(car->m_steer, c.target * 0.1f, 1e-7f) << c.input;
        for (int i = 0; i < 200; ++i) {
            // After 200 more tenth-steps the remaining gap is 0.9 to the 201st power, far below
            // the 1e-6 tolerance.
            car->exec(c.input, 0.0f, 0.0f, true);
        }
        EXPECT_NEAR(car->m_steer, c.target, 1e-6f) << c.input;
    }
    // Wild values from the driver logic: the quantising must not be undefined
    // for them (the sanitizer build aborts); a huge one passes through, a
    // missing number falls in the dead zone.
    auto wild = makeEnemy(0, 0, 0);
    // One step from zero moves a tenth of the way, so a value of 3e10 must leave m_steer below
    // -1e8.
    wild->exec(3.0e10f, 0.0f, 0.0f, true);
    EXPECT_LT(wild->m_steer, -1.0e8f);
    auto nan = makeEnemy(0, 0, 0);
    nan->exec(std::nanf(""), 0.0f, 0.0f, true);
    EXPECT_EQ(nan->m_steer, 0.0f);
}

// The brake factor shows in the engine load: 4 x (1 - b).
TEST_F(PhysicsEnemyCar, BrakeIsHalvedWithoutTheAccelerator)
{
    useFlat(DART1);
    struct Case {
        float accel;
        float brake;
        float b;
        float rate;
    };
    // The load is 4 x (1 - b). It is 2.8 for b 0.3 and 1.6 for b 0.6, and it is zero with no brake
    // (b 1.0). The engine's target rate equals the accelerator as given.
    for (Case c : {Case{0.0f, 0.4f, 0.3f, 0.0f}, Case{0.5f, 0.4f, 0.6f, 0.5f}, Case{0.7f, 0.0f, 1.0f, 0.7f}}) {
        auto car = makeEnemy(0, 0, 0);
        car->exec(0.0f, c.accel, c.brake, true);
        EXPECT_NEAR(car->m_engine.m_resistance, (1.0f - c.b) * 4.0f, 1e-6f) << c.brake;
        EXPECT_EQ(car->m_engine.m_target_rpm, c.rate) << c.brake;
        EXPECT_EQ(car->m_engine.m_change_scale, 1.0f);
    }
    auto car = makeEnemy(0, 0, 0);
    float rear = car->m_rt_rot;
    // With the last flag false the step leaves the load at zero, sets the change scale to 3 and
    // leaves the rear wheel rotation untouched.
    car->exec(0.0f, 1.0f, 0.0f, false);
    EXPECT_EQ(car->m_engine.m_resistance, 0.0f);
    EXPECT_EQ(car->m_engine.m_change_scale, 3.0f);
    EXPECT_EQ(car->m_rt_rot, rear);
}

TEST_F(PhysicsEnemyCar, BouncesOnLanding)
{
    useFlat(DART1);
    auto car = makeEnemy(0, 0, 0);
    car->m_tns.y = 150.0f;
    // The posture is updated to the raised position before the first step so that both agree.
    car->m_posture.setTrans(&car->m_tns);
    car->exec(0.0f, 0.0f, 0.0f, true);
    unsigned int count = 0;
    int landings = 0;
    for (int i = 0; i < 200 && landings == 0; ++i) {
        // This is the vertical velocity of the step before. The landing step reflects it.
        float fall = car->m_down.y;
        bool flying = car->m_fly;
        car->exec(0.0f, 0.0f, 0.0f, true);
        if (car->m_fly) {
            // The fly counter rises by exactly one on each airborne step.
            EXPECT_EQ(car->m_uFlyCount, ++count);
        }
        if (car->m_landing_effect) {
            ++landings;
            EXPECT_TRUE(flying);
            EXPECT_EQ(car->m_uFlyCount, 0u);
            // The product is formed in double and then rounded to float so the comparison can be
            // exact. A fall of -10 gives a reflect of 8 and an m_reflect of about 0.08.
            float reflect = static_cast<float>(-0.8 * static_cast<double>(fall));
            EXPECT_EQ(car->m_reflect, reflect * 0.00999999f);
            EXPECT_GT(reflect, 0.0f);
        }
    }
    ASSERT_EQ(landings, 1);
    EXPECT_GT(count, 5u);
    car->exec(0.0f, 0.0f, 0.0f, true);
    // The landing effect lasts a single step.
    EXPECT_FALSE(car->m_landing_effect);
}

// A wall along z = 300. The first front hit reflects the velocity off the
// wall; hits within the next 15 steps only turn and remove.
TEST_F(PhysicsEnemyCar, FrontWallReflectsThenWaits)
{
    // The ground ends at z = 300, so that edge is a wall line.
    useGround(physicstest::flatMesh(-1000, -1000, 1000, 300, 0.0f, DART1));
    auto car = makeEnemy(0, 0, 40.0f);
    for (int i = 0; i < 30; ++i) {
        car->exec(0.0f, 0.0f, 0.0f, true);
    }
    // A wait of 0 means the first hit. A wait of 10 means a hit inside the 15-step window.
    for (int wait : {0, 10}) {
        car->m_tns.z = 290.0f;
        // Setting the old position equal to the current one means the wall test starts with no
        // movement from the step before.
        car->m_old_tns = car->m_tns;
        car->m_dir = 40.0f;
        car->calcPosture();
        car->m_steer = -0.5f;
        clVector3 v(10.0f, 0.0f, 30.0f);
        car->setForce(&v);
        car->m_wall_reflect_wait = wait;
        car->m_engine.m_rpm = 2500.0f;
        car->m_wallhit_front = car->m_wallhit = false;
        car->chkWallHit();
        ASSERT_TRUE(car->m_wallhit_front) << wait;
        // The same -0.75 degree turn and 1% rpm cut (2500 to 2475) happen in both cases, and the
        // wait is reset to 15.
        EXPECT_EQ(car->m_dir, 40.0f - 0.75f);
        EXPECT_EQ(car->m_wall_reflect_wait, 15);
        EXPECT_EQ(car->m_engine.m_rpm, 2475.0f);
        EXPECT_EQ(car->m_wall_hit_tire, 0);

        // The expected force is v turned by the same -0.75 degrees about Y. Only on a first hit is
        // it scaled by 0.7 and pushed out along the wall normal. In both cases the part along
        // 0.35n is then removed, scaled by 0.35n again.
        clMatrix r;
        r.identity();
        r.rotateAY(-0.75f * 0.017453292f);
        clVector3 f;
        r.calcVector(&f, &v);
        const clVector3& n = car->m_wall_hit_normal[1];
        if (wait == 0) {
            f *= 0.7f;
            f.add(&n);
        }
        clVector3 n35 = n;
        n35 *= 0.35f;
        float d = f.dot(&n35);
        EXPECT_NEAR(car->m_force.x, f.x - d * n35.x, 1e-4f) << wait;
        EXPECT_NEAR(car->m_force.z, f.z - d * n35.z, 1e-4f) << wait;
    }
}

TEST_F(PhysicsEnemyCar, DrivesAlongAFlatStraight)
{
    useGround(physicstest::flatMesh(-400, -800, 400, 30000, 0.0f, DART1, 800.0f));
    auto car = makeEnemy(0, 0, 0);
    // 600 steps at full throttle. The curve's last point, 68.055557 m/s, times 3.6 is 245 km/h.
    for (int i = 0; i < 60 * 10; ++i) {
        car->exec(0.0f, 1.0f, 0.0f, true);
    }
    // The engine curve ends at 68.055557 m/s.
    EXPECT_NEAR(car->getSpeedKM(), 245.0f, 1.0f);
    EXPECT_NEAR(car->m_tns.x, 0.0f, 1.0f);
    EXPECT_TRUE(car->m_grd[0] && car->m_grd[1] && car->m_grd[2] && car->m_grd[3]);
    // Element 8 of the drawn posture equals that of the physics posture, so the body is drawn
    // without an extra turn.
    EXPECT_EQ(car->m_draw_posture.list[8], car->m_posture.list[8]);
}
