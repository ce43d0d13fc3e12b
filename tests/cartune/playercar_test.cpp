/*
 * Tests clPlayerCar: its constructor defaults and placement, the base script for its sliding
 * shares, engine state sent through the player car packet, its small inline operations, and
 * resting on each stage's ground. The fixture gives every car its own copy of the stock car
 * status, engine record and seven-point curve, so a test that changes them leaves
 * nsCarData::CarStatusCarData untouched. Ground collision is cleared in both setup and teardown,
 * so only the stage test sees a grid.
 */
#include <cmath>
#include <cstring>

#include "carcore/grdcoll.h"
#include "datawriter/course.h"
#include "kelmor/coll/collision_head.h"
#include "cartune_fixture.h"
#include "kelmor/car/car_data.h"
#include "kelmor/car/playercar.h"

namespace {

class CarPlayerCar : public CarTuneTest {
protected:
    void SetUp() override
    {
        CarTuneTest::SetUp();
        // With no grid set, a new car stays at height 0.
        clGroundColl::setGround(nullptr, nullptr);
        // A working record of its own, as the race car object makes it.
        m_status = nsCarData::CarStatusCarData;
        m_engine = *m_status.m_engine_status;
        std::memcpy(m_curve, m_engine.m_list, sizeof m_curve);
        m_engine.m_list = m_curve;
        m_status.m_engine_status = &m_engine;
    }
    void TearDown() override
    {
        clGroundColl::setGround(nullptr, nullptr);
        CarTuneTest::TearDown();
    }

    // Cars keep pointers into these members, so every car in a test must be gone before the
    // fixture is destroyed.
    stCarStatus m_status;
    stEngine1 m_engine;
    stCurve m_curve[7];
};

}  // namespace

TEST_F(CarPlayerCar, BuiltWithItsDefaults)
{
    // Arguments are player id, status, x, z, heading in degrees and car id.
    clPlayerCar car(2, &m_status, 12.0f, -30.0f, 90.0f, nsKelmorGameDef::CAR_ID_Q2_A);
    EXPECT_EQ(car.m_playerid, 2);
    EXPECT_EQ(car.m_car_status, &m_status);
    EXPECT_EQ(car.m_car_id, nsKelmorGameDef::CAR_ID_Q2_A);
    EXPECT_EQ(car.m_engine.m_engine, &m_engine);
    EXPECT_EQ(car.m_engine.m_change_scale, 1.0f);

    // No ground: the car stays at height 0.
    EXPECT_EQ(car.m_tns.x, 12.0f);
    EXPECT_EQ(car.m_tns.y, 0.0f);
    EXPECT_EQ(car.m_tns.z, -30.0f);
    // Heading 90 degrees: forward is +x, and m_dir = atan2(forward.x, forward.z).
    EXPECT_NEAR(car.m_posture.list[8], 1.0f, 1e-6f);
    EXPECT_NEAR(car.m_posture.list[10], 0.0f, 1e-6f);
    EXPECT_NEAR(std::atan2(car.m_posture.list[8], car.m_posture.list[10]) * 57.29578f, 90.0f, 1e-4f);
    // The draw posture starts as an exact copy of the posture.
    EXPECT_EQ(std::memcmp(&car.m_draw_posture, &car.m_posture, sizeof(clMatrix)), 0);
    EXPECT_EQ(car.m_cam_posture.list[10], 1.0f);
    EXPECT_EQ(car.m_old_dir, 90.0f);
    {
        // The heading turns into radians in double precision, as every other
        // heading of the car does; a float product is one ulp off here.
        clPlayerCar turned(0, &m_status, 0.0f, 0.0f, -359.5f, nsKelmorGameDef::CAR_ID_Q1_A);
        clMatrix expected;
        expected.identity();
        // The expected matrix uses the same double-precision turn to radians, so the bytes compare
        // equal.
        expected.rotateAY(static_cast<float>(-359.5 * 0.017453292519943295));
        EXPECT_EQ(std::memcmp(&turned.m_posture, &expected, sizeof(clMatrix)), 0);
    }

    // These are the start counts the ground bump test gets for seeds 0, 100, 200 and 300, matching
    // wheel i seeded with 100 × i.
    const int counts[4] = {346, 1548, 2750, 1184};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(car.m_grd[i]);
        EXPECT_EQ(car.m_sus[i], 2.5f);
        EXPECT_EQ(car.m_cGroundBump[i].m_eTargetCar, nsGameRace::enTARGET_CAR_PLAYER);
        EXPECT_EQ(car.m_cGroundBump[i].m_iBumpSamplingFrame, counts[i]) << "wheel " << i;
    }
    EXPECT_EQ(car.m_grdid, DART1);
    EXPECT_EQ(car.m_grip_normal.y, 1.0f);
    EXPECT_EQ(car.m_contact.m_limit, 3.0f);
    EXPECT_EQ(car.m_contact.m_resist, 0.95f);
    EXPECT_EQ(car.m_gravity_lim, 157.5f);
    EXPECT_EQ(car.m_body_scale, 1.3f);
    EXPECT_EQ(car.m_hitwait, 1.0f);
    EXPECT_TRUE(car.m_effective_ground_attribute_flag);
    EXPECT_EQ(car.m_limited_landing_wait, 10);
    EXPECT_EQ(car.m_iDriftEndCount, 30);
    EXPECT_EQ(car.m_fDriftMode_Max, 70.0f);
    EXPECT_EQ(car.m_fDriftMode_SpeedScale, 0.04f);
    // No player_car_base.nut here: the built-in sliding shares.
    EXPECT_EQ(car.m_fGroundSlipResistPer, 0.6f);
    EXPECT_EQ(car.m_fGroundSlipReactionPer, 0.8f);
    EXPECT_EQ(car.m_fGroundSlipBodyAnglePer, 1.3f);
}

// Values in the base script override the built-in shares, a key that is missing keeps its own
// default, and a script that fails to parse keeps all the defaults.
TEST_F(CarPlayerCar, BaseScriptSetsTheSlidingShares)
{
    write("data-kelmor/car_data3/player_car_base.nut",
          "PLAYERCAR_GROUND_SLIP_RESIST_PER <- 0.5;\nPLAYERCAR_GROUND_SLIP_BODYANGLE_PER <- 2;\n");
    {
        clPlayerCar car(0, &m_status, 0.0f, 0.0f, 0.0f, nsKelmorGameDef::CAR_ID_Q1_A);
        EXPECT_EQ(car.m_fGroundSlipResistPer, 0.5f);
        EXPECT_EQ(car.m_fGroundSlipReactionPer, 0.8f) << "a missing key keeps its default";
        EXPECT_EQ(car.m_fGroundSlipBodyAnglePer, 2.0f);
    }
    write("data-kelmor/car_data3/player_car_base.nut", "PLAYERCAR_GROUND_SLIP_RESIST_PER <- ;\n");
    {
        clPlayerCar car(0, &m_status, 0.0f, 0.0f, 0.0f, nsKelmorGameDef::CAR_ID_Q1_A);
        EXPECT_EQ(car.m_fGroundSlipResistPer, 0.6f) << "a broken script keeps the defaults";
    }
    writeDemoTree();
    // Stderr is captured so that any warning about a missing key makes the check fail.
    testing::internal::CaptureStderr();
    clPlayerCar car(0, &m_status, 0.0f, 0.0f, 0.0f, nsKelmorGameDef::CAR_ID_Q1_A);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the demo script has every key";
    EXPECT_FLOAT_EQ(car.m_fGroundSlipBodyAnglePer, 1.3f);
}

// Engine state goes from getPlayerCarData through serialize and realize into setPlayerCarData on a
// car with another player id and car id.
TEST_F(CarPlayerCar, EngineStateCrossesTheLink)
{
    clPlayerCar local(0, &m_status, 0.0f, 0.0f, 0.0f, nsKelmorGameDef::CAR_ID_Q1_A);
    local.m_engine.m_rpm = 3210.5f;
    local.m_engine.m_torque = 30.25f;
    local.m_engine.m_target_rpm = 0.75f;
    local.m_engine.m_resistance = 0.125f;
    local.m_engine.m_change_scale = 3.0f;
    stPlayerCarPacket out;
    local.getPlayerCarData(&out);
    uint8_t wire[stPlayerCarPacket::SIZE];
    out.serialize(wire);

    stPlayerCarPacket in;
    in.realize(wire);
    clPlayerCar remote(1, &m_status, 0.0f, 0.0f, 0.0f, nsKelmorGameDef::CAR_ID_Q1_B);
    remote.setPlayerCarData(&in);
    EXPECT_EQ(remote.m_engine.m_rpm, 3210.5f);
    EXPECT_EQ(remote.m_engine.m_torque, 30.25f);
    EXPECT_EQ(remote.m_engine.m_target_rpm, 0.75f);
    EXPECT_EQ(remote.m_engine.m_resistance, 0.125f);
    EXPECT_EQ(remote.m_engine.m_change_scale, 3.0f);

    in.m_rpm = 9000.0f;
    remote.setPlayerCarData(&in);
    // The 5000 comes from the stock engine record copied in SetUp.
    EXPECT_EQ(remote.m_engine.m_rpm, 5000.0f) << "held to the engine's top speed";
}

TEST_F(CarPlayerCar, InlineOperations)
{
    clPlayerCar car(0, &m_status, 0.0f, 0.0f, 0.0f, nsKelmorGameDef::CAR_ID_Q1_A);
    clVector3 push(2.0f, 0.0f, 0.0f);
    // The first push of 2 fits under the contact limit of 3, but the second would make it 4.
    car.addKartContactVector(&push);
    EXPECT_EQ(car.m_contact.m_move.x, 2.0f);
    car.addKartContactVector(&push);
    EXPECT_FLOAT_EQ(car.m_contact.m_move.x, 3.0f) << "the push is held to its limit";

    clVector3 v(3.0f, 0.0f, 4.0f);
    // setForce and then addForce double (3, 0, 4) to (6, 0, 8), whose length 10 times 3.6 gives 36
    // km/h.
    car.setForce(&v);
    car.addForce(&v);
    EXPECT_FLOAT_EQ(car.getSpeedKM(false), 10.0f * 3.6f);
    car.m_engine.m_rpm = 4000.0f;
    // The slowdown factor scales both the speed and the rpm: 36 becomes 18 km/h and 4000 becomes
    // 2000 rpm.
    car.effectSlowdown(0.5f);
    EXPECT_FLOAT_EQ(car.getSpeedKM(false), 5.0f * 3.6f);
    EXPECT_EQ(car.m_engine.m_rpm, 2000.0f);
    // Passing true clears the contact push as well as the speed.
    car.clearForce(true);
    EXPECT_EQ(car.getSpeedKM(false), 0.0f);
    EXPECT_EQ(car.m_contact.m_move.x, 0.0f);

    car.m_skid_flag = true;
    EXPECT_TRUE(car.getSkidFlag());
    car.m_fly = true;
    EXPECT_FALSE(car.getSkidFlag()) << "no skid in the air";

    car.m_bDriftStartFlag = true;
    car.m_iDriftModeStep = 1;
    car.m_iDriftEndCount = 7;
    // A hit ends any drift and sets the end count back to its constructor value of 30.
    car.hit(true);
    EXPECT_FALSE(car.m_bDriftStartFlag);
    EXPECT_EQ(car.m_iDriftModeStep, 0);
    EXPECT_EQ(car.m_iDriftEndCount, 30);

    car.m_limited_landing_wait = 2;
    // Turning limited landing on refills the wait to 10, whatever is left of it.
    car.setLimitedLanding(true);
    EXPECT_TRUE(car.m_limited_landing);
    EXPECT_EQ(car.m_limited_landing_wait, 10);
    car.setLimitedLanding(false);
    EXPECT_FALSE(car.m_limited_landing);
    EXPECT_EQ(car.m_limited_landing_status, LIMITED_LANDING_STATUS_NOTHING);
}

// Loads each stage's course and collision grid and builds a car at each of the first four grid
// places.
TEST_F(CarPlayerCar, RestsOnTheGroundOfEachStage)
{
    const struct {
        const char* st;
        const stGroundCollHeader* grid;
    } stages[] = {{"grd", &cgrd_grd_data}, {"jun", &cgrd_jun_data}, {"ice", &cgrd_ice_data}, {"fac", &cgrd_fac_data}};
    for (const auto& s : stages) {
        course::Course c;
        std::string error;
        // Course files are read from the source tree, so the test needs KELMOR_SOURCE_DIR to point
        // at it.
        ASSERT_TRUE(course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/" + s.st + ".course", &c, &error))
            << error;
        clGroundColl::setGround(s.grid, nullptr);
        const std::vector<course::GridSetting> places = course::gridPlaces(c);
        for (int i = 0; i < 4; ++i) {
            const course::GridSetting& p = places[static_cast<size_t>(i)];
            clPlayerCar car(i, &m_status, p.x, p.z, p.dir, nsKelmorGameDef::CAR_ID_Q1_A);
            // Probes at the car's own height straight under the body centre.
            const stVector3 probe = {p.x, car.m_tns.y, p.z};
            float ground = 0.0f;
            // A surface lies right under the body centre.
            ASSERT_TRUE(clGroundColl::chkPointHeightDifference(&probe, 0.01f, &ground, nullptr, nullptr))
                << s.st << " place " << i;
            EXPECT_NEAR(car.m_tns.y, ground, 1e-3f) << s.st << " place " << i;
            // The course gives one height per grid row; the ground under a
            // place on a sloping start lies within the lookup's 10 units.
            EXPECT_NEAR(car.m_tns.y, p.y, 10.0f) << s.st << " place " << i;
            EXPECT_EQ(car.m_old_tns.y, car.m_tns.y);
            EXPECT_EQ(car.m_dir, p.dir);
        }
    }
}
