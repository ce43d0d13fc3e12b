#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

using physicstest::PhysicsTest;

class PhysicsPlayerTire : public PhysicsTest {};
class PhysicsPlayerWall : public PhysicsTest {};

namespace {

// An upright car at rest whose body centre is at height y.
void placeLevel(clPlayerCar& car, float y)
{
    car.m_force.zero();
    car.m_tns.y = y;
    car.m_posture.identity();
    car.m_posture.setTrans(&car.m_tns);
}

}  // namespace

// Wheel radius 4 on ground at height 10; the contact point sits m_sus (2.5)
// below the mount point.
TEST_F(PhysicsPlayerTire, WheelContactAndSuspensionTarget)
{
    struct Case {
        const char* what;
        float body_y;
        bool grounded;
        float sus_l;  // from a target of 1
        float sus_m;  // from 1
        float tire_y;
    };
    const Case cases[] = {
        {"rim exactly on the ground hangs", 16.5f, false, 1.75f, 0.9f, 16.5f},
        {"0.3 deep holds, target 60 % toward 2.2", 16.2f, true, 1.0f + (2.2f - 1.0f) * 0.6f, 0.9f, 16.5f},
        {"deeper than the suspension cuts the target", 13.5f, true, 0.100000024f, 4.0f, 16.5f},
        {"well above hangs", 30.0f, false, 1.75f, 0.9f, 30.0f},
    };
    useFlat(DART1, 10.0f);
    for (const Case& c : cases) {
        auto car = makePlayer(0, 0, 0);
        placeLevel(*car, c.body_y);
        for (int i = 0; i < 4; ++i) {
            car->m_sus_l[i] = 1.0f;
            car->m_sus_m[i] = 1.0f;
        }
        car->execTireAction();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(car->m_grd[i], c.grounded) << c.what << " wheel " << i;
            EXPECT_NEAR(car->m_sus_l[i], c.sus_l, 2e-5f) << c.what;
            EXPECT_NEAR(car->m_sus_m[i], c.sus_m, 2e-5f) << c.what;
            EXPECT_EQ(car->m_tire[i].y, c.tire_y) << c.what;
            EXPECT_EQ(car->m_attr[i], DART1) << c.what;
        }
        if (c.grounded) {
            EXPECT_EQ(car->m_grip_normal.y, 1.0f) << c.what;
        }
    }
}

TEST_F(PhysicsPlayerTire, StandingCarWearsAwayItsFallSpeed)
{
    useFlat(DART1, 0.0f);
    auto car = makePlayer(0, 0, 0);
    placeLevel(*car, 6.2f);
    car->m_down.y = -0.5f;
    car->execTireAction();
    EXPECT_EQ(car->m_down.y, m_record.m_gravity[0]);
    car->m_down.y = -5.0f;
    car->execTireAction();
    EXPECT_NEAR(car->m_down.y, -3.9f, 1e-6f);
}

TEST_F(PhysicsPlayerTire, WheelWithNoGroundKeepsItsLastHeight)
{
    useFlat(DART1, 0.0f, 100.0f);
    auto car = makePlayer(0, 0, 0);
    placeLevel(*car, 6.2f);
    car->execTireAction();
    ASSERT_EQ(car->m_grdY[0], 0.0f);
    // Far outside the grid: every wheel keeps its last ground and the truck
    // counts as standing, though no wheel adds a ground normal.
    car->m_tns.x = 5000.0f;
    car->m_posture.setTrans(&car->m_tns);
    car->m_grdY[0] = 3.0f;
    car->execTireAction();
    EXPECT_TRUE(car->m_grd[0]);
    EXPECT_EQ(car->m_tire[0].y, 3.0f);
    EXPECT_EQ(car->m_sus_m[0], 0.0f);
    EXPECT_EQ(car->m_grip_normal.y, car->m_posture.list[5]);
}

// A rear wheel on a jump ramp with the rear axle raised above half the
// wheelbase does not hold the car below 90 km/h.
TEST_F(PhysicsPlayerTire, RearWheelOnARampHoldsOnlyAtSpeed)
{
    useFlat(JUMP1 | DART1, 0.0f);
    for (float kmh : {60.0f, 95.0f}) {
        auto car = makePlayer(0, 0, 0);
        car->m_posture.identity();
        car->m_posture.rotateAX(0.7f);  // nose down by 40 degrees
        clVector3 rear;
        car->m_posture.calcVector(&rear, &m_record.m_tire_pos[2]);
        ASSERT_GT(rear.y, 0.0f);
        // The rear rim 0.5 into the ground.
        car->m_tns.y = 4.0f - 0.5f - (rear.y - car->m_posture.list[5] * 2.5f);
        car->m_posture.setTrans(&car->m_tns);
        clVector3 v(0.0f, 0.0f, kmh / 3.6f);
        car->setForce(&v);
        car->execTireAction();
        EXPECT_TRUE(car->m_bTireOnJumpBoard) << kmh;
        EXPECT_EQ(car->m_grd[2], kmh >= 90.0f) << kmh;
        EXPECT_EQ(car->m_grd[3], kmh >= 90.0f) << kmh;
    }
}

TEST_F(PhysicsPlayerTire, PostureFollowsTheHeading)
{
    useFlat(DART1);
    auto car = makePlayer(0, 0, 0);
    struct Case {
        float dir;
    };
    for (float dir : {0.0f, 90.0f, 180.0f, -135.0f}) {
        car->m_posture.identity();
        car->m_dir = dir;
        car->calcPosture();
        float rad = dir * 0.017453292f;
        EXPECT_NEAR(car->m_posture.list[8], std::sin(rad), 2e-4f) << dir;
        EXPECT_NEAR(car->m_posture.list[10], std::cos(rad), 2e-4f) << dir;
        EXPECT_NEAR(car->m_posture.list[5], 1.0f, 1e-6f) << dir;
        EXPECT_EQ(car->m_posture.list[12], car->m_tns.x);
    }
    // setDirection turns the body once however often it is told; only
    // rotateDirection turns the velocity.
    clVector3 v(0.0f, 0.0f, 10.0f);
    car->setForce(&v);
    car->m_posture.identity();
    car->m_dir = 0.0f;
    car->setDirection(30.0f);
    car->setDirection(30.0f);
    EXPECT_NEAR(car->m_posture.list[8], 0.5f, 1e-6f);
    EXPECT_EQ(car->m_force.z, 10.0f);
    car->rotateDirection(-30.0f);
    EXPECT_EQ(car->m_dir, 0.0f);
    EXPECT_NEAR(car->m_force.x, -5.0f, 1e-5f);
    EXPECT_NEAR(car->m_posture.list[8], 0.0f, 1e-6f);
}

TEST_F(PhysicsPlayerTire, SlopeForceFollowsTheGround)
{
    m_record.m_velocity = 2.0f;
    m_record.m_slope_velocity = 5.0f;
    auto car = makePlayer(0, 0, 0);
    car->m_cam_posture.identity();
    car->m_cam_posture.rotateAX(0.3f);
    float ux = car->m_cam_posture.list[4], uy = car->m_cam_posture.list[5], uz = car->m_cam_posture.list[6];
    struct Case {
        tdGroundAttribute attr;
        float v;
    };
    for (Case c : {Case{DART1, 2.0f}, Case{SLOPE | DART1, 5.0f}, Case{JUMP1, 0.0f}}) {
        car->m_left_grdid = car->m_right_grdid = c.attr;
        clVector3 f;
        car->calcSF(&f);
        EXPECT_EQ(f.x, -c.v * uy * ux);
        EXPECT_EQ(f.y, c.v - c.v * uy * uy);
        EXPECT_EQ(f.z, -c.v * uy * uz);
    }
}

// A wall along z = 300: the flat ground ends there.
TEST_F(PhysicsPlayerWall, FrontHitPushesBackTurnsAndCutsTheRun)
{
    useGround(physicstest::flatMesh(-1000, -1000, 1000, 300, 0.0f, DART1));
    auto car = makePlayer(0, 0, 40.0f);
    settle(*car);
    car->m_tns.z = 290.0f;  // only the front-right corner reaches the wall
    car->m_old_tns = car->m_tns;
    car->calcPosture();
    car->m_steer = -1.0f;
    clVector3 v(10.0f, 0.0f, 30.0f);
    car->setForce(&v);
    car->m_engine.m_rpm = 4000.0f;
    float dir = car->m_dir;
    car->chkWallHit();

    EXPECT_TRUE(car->m_wallhit);
    EXPECT_TRUE(car->m_wallhit_front);
    EXPECT_FALSE(car->m_wallhit_rea);
    EXPECT_EQ(car->m_wall_reflect_wait, 15);
    EXPECT_EQ(car->m_wall_hit_tire, 2);
    EXPECT_EQ(std::fabs(car->m_wall_hit_normal[1].z), 1.0f);  // stored for the front summary
    EXPECT_EQ(car->m_dir, dir - 3.5f);
    EXPECT_EQ(car->m_engine.m_rpm, 3600.0f);
    // The velocity turns with the body, then nothing runs into the wall any
    // more while the run along it stays.
    clMatrix r;
    r.identity();
    r.rotateAY(-3.5f * 0.017453292f);
    clVector3 turned;
    r.calcVector(&turned, &v);
    EXPECT_NEAR(car->m_force.z, 0.0f, 1e-4f);
    EXPECT_NEAR(car->m_force.x, turned.x, 1e-4f);
    // Every body corner is back on this side of the wall.
    clMatrix body(car->m_posture);
    body.scaleRot(car->m_body_scale);
    for (int j = 0; j < 4; ++j) {
        clVector3 c;
        body.calcVector(&c, &m_record.m_tire_pos[j]);
        EXPECT_LT(c.z, 300.0f) << "corner " << j;
    }
}

TEST_F(PhysicsPlayerWall, RearHitOnlyPushesBack)
{
    useGround(physicstest::flatMesh(-1000, -300, 1000, 1000, 0.0f, DART1));
    auto car = makePlayer(0, 0, 0.0f);
    settle(*car);
    car->m_tns.z = -292.0f;
    car->m_old_tns = car->m_tns;
    car->calcPosture();
    clVector3 v(0.0f, 0.0f, -5.0f);
    car->setForce(&v);
    car->m_engine.m_rpm = 4000.0f;
    float dir = car->m_dir;
    car->chkWallHit();
    EXPECT_TRUE(car->m_wallhit_rea);
    EXPECT_FALSE(car->m_wallhit_front);
    EXPECT_GT(car->m_tns.z, -292.0f);
    EXPECT_EQ(car->m_dir, dir);
    EXPECT_EQ(car->m_force.z, -5.0f);
    EXPECT_EQ(car->m_engine.m_rpm, 4000.0f);
}

// Driven into the wall at full steer: the step keeps the truck on its side,
// summarises the front hit and keeps going along the wall.
TEST_F(PhysicsPlayerWall, StepIntoAWallKeepsTheTruckOnItsSide)
{
    useGround(physicstest::flatMesh(-1500, -1000, 1500, 300, 0.0f, DART1));
    auto car = makePlayer(0, 0, 25.0f);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        car->exec(0.0f, 1.0f, 0.0f, true);
        if (car->m_wallhit_front) {
            ++hits;
            EXPECT_NEAR(car->m_wall_hit_ave_normal.length(), 1.0f, 1e-5f);
            EXPECT_LE(std::fabs(car->m_wall_hit_angle), 1.0f);
        }
        ASSERT_LT(car->m_tns.z, 300.0f) << "step " << i;
    }
    EXPECT_GT(hits, 0);
}
