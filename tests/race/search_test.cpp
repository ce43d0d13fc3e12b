/*
 * Exercises the car radars and search fans against the referee's car records. Each radar is built
 * from a small script whose getCarOperationParam sets the ring radii, azimuth, half-opening and
 * apex offset. Other cars are placed by writing their positions into the rule, and update() counts
 * those inside the shape, nearest first. The fan tests report which side of the search direction a
 * car lies on. The race's operation manager is checked both as the race service builds it and as
 * built from a missing script.
 */
#include <gtest/gtest.h>

#include <string>

#include "datawriter/car_hit_scripts.h"
#include "kelmor/car/car_search.h"
#include "kelmor/race/race_car_operation_manager.h"
#include "rule_fixture.h"
#include "support/drive_harness.h"

using namespace nsKelmorGameDef;

namespace {

// Radars and fans over the referee's records of a race on the canyon: car 0
// (the drive harness's player truck) at the origin facing +z, the others
// placed by writing their records.
class Search : public RuleTest {
protected:
    void SetUp() override
    {
        RuleTest::SetUp();
        start(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
        m_drive.reset(new driveharness::DriveHarness(driveharness::STAGE_GRD, 0));
        // The harness's player truck is the radar's own car. Its translation and posture are reset
        // and copied into the rule's record for car 0, so the search starts at the origin with
        // identity orientation.
        clPlayerCar& c = m_drive->player();
        c.m_tns.init(0.0f, 0.0f, 0.0f);
        c.m_posture.identity();
        rule().setCarPosition(P(0), V(0, 0, 0));
        rule().setCarPosture(P(0), c.m_posture);
    }
    void TearDown() override
    {
        m_drive.reset();
        RuleTest::TearDown();
    }
    // A radar of car 0 shaped by a script whose function sets these values.
    clCarSearch<clPlayerCar> radar(float hout, float hin, float hazimuth, float hangle, float hoffset)
    {
        char text[512];
        std::snprintf(text, sizeof text,
                      "function getCarOperationParam(id)\n{\n"
                      "  SEARCH_FAN_OUT_RANGE <- %g\n  SEARCH_FAN_IN_RANGE <- %g\n  SEARCH_FAN_AZIMUTH <- %g\n"
                      "  SEARCH_FAN_ANGLE <- %g\n  SEARCH_FAN_OFFSET_CENTER <- %g\n}\n",
                      hout, hin, hazimuth, hangle, hoffset);
        write("radar.nut", text);
        return clCarSearch<clPlayerCar>(SR_ID_BRAKE_FAN, &m_drive->player(), (m_dir / "radar.nut").c_str());
    }
    // Cars stand at height 5, but results report height 0, so only x and z decide a case.
    void place(int hid, float hx, float hz) { rule().setCarPosition(P(hid), V(hx, 5.0f, hz)); }

    std::unique_ptr<driveharness::DriveHarness> m_drive;
};

TEST_F(Search, RadarRingAndFan)
{
    // With offset 50, the car at (30, 0) is found although it lies 90 degrees off +z. Seen from an
    // apex 50 behind the car, it is about 31 degrees off and 58.3 away, inside the 60 degree
    // half-opening and the ring.
    struct Case {
        const char* what;
        float angle, offset;
        float x, z;
        bool found;
    } cases[] = {
        {"on the inner radius", 30, 0, 0, 20, true},
        {"on the outer radius", 30, 0, 0, 100, true},
        {"inside the inner radius", 30, 0, 0, 19.9f, false},
        {"beyond the outer radius", 30, 0, 0, 100.1f, false},
        {"outside the half-opening", 30, 0, 40, 40, false},
        {"inside the half-opening", 30, 0, 20, 40, true},
        {"half-opening 0 finds nothing", 0, 0, 0, 50, false},
        {"180 degrees: beside the car", 180, 0, 50, 0, true},
        {"180 degrees: behind, off the line", 180, 0, 1, -50, true},
        {"180 degrees: exactly behind on the line", 180, 0, 0, -50, false},
        {"360 degrees finds nothing", 360, 0, 0, 50, false},
        {"offset apex: a car beside", 60, 50, 30, 0, true},
        {"no offset: the same car is outside", 60, 0, 30, 0, false},
    };
    for (const Case& c : cases) {
        // A fresh radar is built for each case, with inner radius 20, outer 100 and azimuth 0.
        // Both radii count as inside. (40, 40) is 45 degrees off +z and falls outside a 30 degree
        // half-opening, while (20, 40), about 26.6 degrees off, is inside.
        clCarSearch<clPlayerCar> r = radar(100, 20, 0, c.angle, c.offset);
        place(5, c.x, c.z);
        EXPECT_EQ(r.update(), c.found ? 1 : 0) << c.what;
        if (c.found) {
            EXPECT_EQ(r.getResultShortest().player_id, 5) << c.what;
            EXPECT_FLOAT_EQ(r.getResultShortest().pos.m_y, 0.0f) << c.what;
        }
    }
}

TEST_F(Search, RadarListsNearestFirstFromTheCar)
{
    // The fan has outer 200, inner 40, half-opening 60 and an offset apex. Cars 9 (150 ahead), 4
    // (30 beside) and 12 (about 80.2 ahead, at -x) all fall inside, and the results come sorted by
    // distance from the car itself.
    clCarSearch<clPlayerCar> r = radar(200, 40, 0, 60, 50);
    place(9, 0, 150);
    place(4, 30, 0);    // beside: in the fan through the offset apex, 30 from the car
    place(12, -5, 80);
    // Slot 7 is never written: not in use. The own slot is never reported.
    ASSERT_EQ(r.update(), 3);
    EXPECT_EQ(r.getResult(0).player_id, 4);
    EXPECT_FLOAT_EQ(r.getResult(0).distance, 30.0f);  // below the inner radius: measured from the car
    // lf is 1 for a car on the +x side and -1 for one on the -x side; dir is the unit direction to
    // the car, here along +x.
    EXPECT_EQ(r.getResult(0).lf, 1);
    EXPECT_NEAR(r.getResult(0).dir.m_x, 1.0f, 1e-6f);
    EXPECT_EQ(r.getResult(1).player_id, 12);
    EXPECT_EQ(r.getResult(1).lf, -1);
    EXPECT_EQ(r.getResult(2).player_id, 9);
    EXPECT_EQ(r.getResult(-1).player_id, 4);
    EXPECT_EQ(r.getResult(3).player_id, 4);
    // Moving two cars behind leaves only car 9, which becomes the shortest.
    place(4, 0, -100);
    place(12, 0, -100);
    ASSERT_EQ(r.update(), 1);
    EXPECT_EQ(r.getResultShortest().player_id, 9);
    EXPECT_EQ(r.getResult(1).player_id, 9);  // past the count: the first
}

TEST_F(Search, RadarShapesFromTheDemoScript)
{
    write("data-kelmor/config/car_operation.nut", demodata::carOperationNutText());
    clCarSearch<clPlayerCar> brake(SR_ID_BRAKE_FAN, &m_drive->player());
    clCarSearch<clPlayerCar> evasion(SR_ID_EVASION_FAN, &m_drive->player());
    EXPECT_FLOAT_EQ(brake.getOutRange(), 300.0f);
    EXPECT_FLOAT_EQ(brake.getAngle(), 20.0f);
    EXPECT_FLOAT_EQ(evasion.getOutRange(), 160.0f);
    EXPECT_FLOAT_EQ(evasion.getOffsetCenter(), 30.0f);

    // Values are clamped as they are read.
    write("clamp.nut", "function getCarOperationParam(id) { SEARCH_FAN_OUT_RANGE <- 5000.0\n"
                       "SEARCH_FAN_IN_RANGE <- 9000.0\nSEARCH_FAN_AZIMUTH <- -400.0\nSEARCH_FAN_ANGLE <- -3.0\n"
                       "SEARCH_FAN_OFFSET_CENTER <- 800.0 }\n");
    clCarSearch<clPlayerCar> c(SR_ID_EVASION_FAN, &m_drive->player(), (m_dir / "clamp.nut").c_str());
    // Each value is clamped on read: both ranges to at most 2000, azimuth to at least -180,
    // half-opening to at least 0, and apex offset to at most 500.
    EXPECT_FLOAT_EQ(c.getOutRange(), 2000.0f);
    EXPECT_FLOAT_EQ(c.getInRange(), 2000.0f);
    EXPECT_FLOAT_EQ(c.getAzimuth(), -180.0f);
    EXPECT_FLOAT_EQ(c.getAngle(), 0.0f);
    EXPECT_FLOAT_EQ(c.getOffsetCenter(), 500.0f);

    testing::internal::CaptureStderr();
    // A missing script is named on stderr and leaves a radar that finds no car, even one 50 ahead.
    clCarSearch<clPlayerCar> none(SR_ID_BRAKE_FAN, &m_drive->player(), (m_dir / "absent.nut").c_str());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("absent.nut"), std::string::npos);
    place(5, 0, 50);
    EXPECT_EQ(none.update(), 0);
}

TEST_F(Search, FanSides)
{
    clSearchFan fan;
    // One car 3 is placed per case. update(ahead) records its side for getSearchAnotherCar, while
    // searchCar asks directly. The two disagree on the radii: update counts a car exactly at 20 or
    // 100, and searchCar does not.
    fan.init(P(0), 100.0f, 20.0f, 60.0f, 0.0f);
    const V ahead(0, 0, 1);
    struct Case {
        const char* what;
        float x, z;
        emSearchDirection update, search;
    } cases[] = {
        {"straight ahead: the right half is asked first", 0, 50, SD_RIGHT, SD_RIGHT},
        {"inside the inner radius", 0, 10, SD_NON, SD_NON},
        {"exactly on the outer radius", 0, 100, SD_RIGHT, SD_NON},
        {"exactly on the inner radius", 0, 20, SD_RIGHT, SD_NON},
        {"behind", 0, -50, SD_NON, SD_NON},
    };
    for (const Case& c : cases) {
        place(3, c.x, c.z);
        fan.update(ahead);
        EXPECT_EQ(fan.getSearchAnotherCar(), c.update) << c.what;
        EXPECT_EQ(fan.searchCar(P(3), ahead), c.search) << c.what;
    }
    // The two halves lie on either side of the search direction.
    place(3, 30, 40);
    fan.update(ahead);
    emSearchDirection one = fan.getSearchAnotherCar();
    place(3, -30, 40);
    fan.update(ahead);
    emSearchDirection other = fan.getSearchAnotherCar();
    EXPECT_NE(one, SD_NON);
    EXPECT_NE(other, SD_NON);
    EXPECT_NE(one, other);
    // The fan's own car is never reported against itself.
    EXPECT_EQ(fan.searchCar(P(0), ahead), SD_NON);
    // Several cars: the lowest slot decides.
    place(2, -30, 40);
    place(3, 30, 40);
    fan.update(ahead);
    // Car 2 at -30 and car 3 at +30 lie on opposite sides; the reported side is car 2's, so the
    // lowest slot decides.
    EXPECT_EQ(fan.getSearchAnotherCar(), other);
}

TEST_F(Search, OperationManagerIsInertDuringARace)
{
    // The race service built it from the race folder's script.
    const clRaceCarOperationManager& m = clRaceService::getInstance().getRaceCarOperationManager();
    // Fan 7 was read from the race folder's script: outer range 400, half-opening 60.
    EXPECT_FLOAT_EQ(m.getSearchFan(7).getOutRange(), 400.0f);
    EXPECT_FLOAT_EQ(m.getSearchFan(7).getAngle(), 60.0f);
    place(5, 0, 50);
    // Before any update call, every slot reads SD_NON, even with car 5 straight ahead of car 0.
    // searcCar also gives SD_NON, both for car 5 and for car 0 itself.
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(m.getSearchAnotherCar(P(i)), SD_NON) << i;
    }
    clRaceCarOperationManager& mm = clRaceService::getInstance().getRaceCarOperationManager();
    EXPECT_EQ(mm.searcCar(P(0), P(5)), SD_NON);
    EXPECT_EQ(mm.searcCar(P(0), P(0)), SD_NON);
    // Its update, were it called, would see car 5 ahead of car 0.
    mm.update();
    EXPECT_EQ(mm.getSearchAnotherCar(P(0)), SD_RIGHT);

    // Without its script it says so, and its fans of radius 0 find nothing.
    testing::internal::CaptureStderr();
    // Built from a missing path, the manager names the file on stderr. Its fans have radius 0, so
    // an update still leaves car 0 at SD_NON.
    clRaceCarOperationManager none((m_dir / "absent.nut").c_str());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("absent.nut"), std::string::npos);
    none.update();
    EXPECT_EQ(none.getSearchAnotherCar(P(0)), SD_NON);
}

}  // namespace
