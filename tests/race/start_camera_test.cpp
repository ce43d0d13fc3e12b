/*
 * Checks the race's start and point cameras against camera tables written for each test, then
 * against the demo tables from the data writer. Each test runs between the app configuration's
 * create and destroy; table() puts a CSV under data-kelmor/camera in the test's temporary folder,
 * and the cameras' init calls read it from there. Results are read from the cameras' public fields
 * and from the race camera view's matrices after setup. The last two tests bring in the demo
 * courses, ground grids, wall planes and mileage model to check that the demo tables cover every
 * plane of the lap and see the car.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "datawriter/course.h"
#include "datawriter/demo_tree.h"
#include "datawriter/drive_models.h"
#include "datawriter/race_views.h"
#include "kelmor/coll/collision_head.h"
#include "kelmor/drive/drive_mileage.h"
#include "kelmor/race/point_camera.h"
#include "kelmor/race/race_camera_view.h"
#include "kelmor/race/start_befor_camera.h"
#include "kelmor/race/start_camera.h"
#include "kernel/sq_app_conf.h"
#include "kernel/view.h"
#include "service/csv_load.h"
#include "support/test_support.h"
#include "support/race_harness.h"

using namespace nsKelmorGameDef;

namespace {

// The canyon's tables, written by the test; lines as the race reads them.
class StartCamera : public ::testing::Test {
protected:
    void SetUp() override { clSqAppConf::create("none/kernel.nut"); }
    void TearDown() override { clSqAppConf::destroy(); }

    // ASSERT_TRUE inside this void helper returns only from the helper, so a failed write lets the
    // calling test go on with whatever table was there before.
    void table(const std::string& hname, const std::string& htext)
    {
        std::string error;
        ASSERT_TRUE(demodata::writeFile(m_dir / ("data-kelmor/camera/" + hname), htext, &error)) << error;
    }
    // A before-race table: fly-in, then one block per mode with distinct start vectors.
    void beforeTable()
    {
        // Fly-in rows are start, check point and look-at. In the single block, the three rows
        // after each heading give one value per shot: start vectors, moves, and centres as
        // mode,x,y,z. The ta block and the versus block's columns 5 to 7 hold other modes' start
        // vectors; the versus centres sit from column 8.
        table("race_before_camera_canyon.csv",
              "fly-in\n"
              "100,200,300\n"
              "190,110,480\n"
              "0,0,1000\n"
              "single\n"
              "0,-10,-100\n"
              "50,-5,0\n"
              "0,-20,80\n"
              "moves\n"
              "0.2,0.0,0.5\n"
              "0.0,0.1,1.0\n"
              "0.0,0.0,-1.0\n"
              "centres\n"
              "0,1.0,8.0,2.0,,1\n"
              "1,500.0,60.0,700.0,,0\n"
              "2,9.0,9.0,9.0,,0\n"
              "ta\n"
              "11,0,0\n12,0,0\n13,0,0\n"
              "m\n"
              "0,0,0\n0,0,0\n0,0,0\n"
              "c\n"
              "2,0,0,0,,0\n2,0,0,0,,0\n2,0,0,0,,0\n"
              "versus\n"
              ",,,,21,0,0\n,,,,22,0,0\n,,,,23,0,0\n"
              "m\n"
              ",,,,0,0,0\n,,,,0,0,0\n,,,,0,0,0\n"
              "c\n"
              ",,,,,,,1,7.0,8.0,9.0,,0\n,,,,,,,2,0,0,0,,0\n,,,,,,,2,0,0,0,,0\n");
    }
    // A car at (10, 0, 20) heading along +x (its forward axis, row 2, is +x).
    static clMatrix carPosture()
    {
        // The quarter turn about y swings the forward axis onto +x, so a car-local z offset of 30
        // lands at world x 10 + 30.
        clMatrix m;
        m.identity();
        m.rotateAY(1.5707963f);
        m.setTrans(10.0f, 0.0f, 20.0f);
        return m;
    }
    static clVector3 eyeOfView()
    {
        // Elements 12 to 14 of the inverse camera matrix are its translation, the eye in world
        // space.
        const NNS_MATRIX& w = raceCameraView().getInvertCameraMatrix();
        return clVector3(w.M[12], w.M[13], w.M[14]);
    }

    testsupport::TempDir m_dir;
    testsupport::WorkingFolder m_in{m_dir.path()};
};

// With tol 0 the check passes only on exact equality, since EXPECT_NEAR accepts |a - b| <= tol.
void expectNear(const clVector3& a, const clVector3& b, float tol, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace

TEST_F(StartCamera, FlyInGlidesPastTheEndPointAndStops)
{
    beforeTable();
    clStartBeforCamera fly;
    fly.init(STAGE_ID_GRAND_CANYON, 0, nullptr);
    expectNear(fly.m_camera_pos, clVector3(100, 200, 300), 0.0f, "start");
    // Counts run 180 down to 1. After them the eye sits at start + 2 * (check - start) =
    // (100,200,300) + 2 * (90,-90,180) = (280,20,660).
    for (int i = 0; i < 180; ++i) fly.update(360 - i - 180);
    expectNear(fly.m_camera_pos, clVector3(280, 20, 660), 1e-2f, "twice the path");
    // Once count 0 has been seen, a later positive count leaves the eye where it is.
    fly.update(0);
    clVector3 stopped = fly.m_camera_pos;
    fly.update(5);
    expectNear(fly.m_camera_pos, stopped, 0.0f, "stopped");

    fly.setup();
    expectNear(eyeOfView(), stopped, 1e-3f, "view eye");
    // The view axis (-z of the camera) points at the look-at point.
    const NNS_MATRIX& w = raceCameraView().getInvertCameraMatrix();
    clVector3 to(0.0f - stopped.x, 0.0f - stopped.y, 1000.0f - stopped.z);
    to.normalize();
    // The negated third row is the camera's forward; its dot product with the unit direction to
    // (0,0,1000) is 1 only when they line up.
    EXPECT_NEAR(-w.M[8] * to.x - w.M[9] * to.y - w.M[10] * to.z, 1.0f, 1e-5f);
    EXPECT_NEAR(w.M[1], 0.0f, 1e-6f);  // no roll: the x axis stays level

    // A missing table: the eye at the origin, going nowhere.
    clStartBeforCamera none;
    // No ice table is written in this test.
    none.init(STAGE_ID_ICE_SNOW, 0, nullptr);
    none.update(10);
    expectNear(none.m_camera_pos, clVector3(0, 0, 0), 0.0f, "no table");
}

TEST_F(StartCamera, ShotsFollowTheCountAndEaseOut)
{
    beforeTable();
    clMatrix car = carPosture();
    clStartCamera s;
    // The fourth argument becomes m_play_menber_num and the fifth turns on the mirror, as the last
    // mode test shows.
    s.init(0, &car, STAGE_ID_GRAND_CANYON, 0, false);
    // Start vectors are turned into world axes; centres by their modes.
    clVector3 st0;
    car.calcVector3(&st0, 0.0f, -10.0f, -100.0f);
    expectNear(s.m_camera_st_pos[0], st0, 1e-4f, "shot 0 vector");
    // Mode 0 adds its offset (1,8,2) to the car's place (10,0,20), giving (11,8,22); mode 1 takes
    // its numbers as they stand; mode 2 is the car's own place.
    expectNear(s.m_center_pos[0], clVector3(11.0f, 8.0f, 22.0f), 1e-5f, "centre mode 0");
    expectNear(s.m_center_pos[1], clVector3(500.0f, 60.0f, 700.0f), 1e-5f, "centre mode 1");
    expectNear(s.m_center_pos[2], clVector3(10.0f, 0.0f, 20.0f), 1e-5f, "centre mode 2");

    // Outside 1..180 nothing moves, and no shot means no view.
    const NNS_MATRIX before = raceCameraView().getCameraMatrix();
    // 181 and 0 fall outside 1..180: no shot starts, and set_up leaves the view matrix the same
    // byte for byte.
    s.up_date(181);
    s.up_date(0);
    s.set_up();
    EXPECT_EQ(s.m_befor_cnt_id, 0);
    EXPECT_EQ(std::memcmp(&before, &raceCameraView().getCameraMatrix(), sizeof before), 0);

    // Shot ids count down, so 180 starts shot id 3 with a = 1.5. Its move is (a² * 0.2, 0, a *
    // 0.5) = (0.45, 0, 0.75), turned by the car posture and added to the start vector.
    s.up_date(180);
    EXPECT_EQ(s.m_befor_cnt_id, 3);
    EXPECT_FLOAT_EQ(s.m_acceleration, 1.5f);
    clVector3 move;
    car.calcVector3(&move, 2.25f * 0.2f, 0.0f, 1.5f * 0.5f);  // x uses a squared on shot 0
    clVector3 want = st0;
    want.add(&move);
    expectNear(s.m_distance, want, 1e-4f, "first step");
    // These 39 calls raise a by 0.5 each, from 1.5 to 21. At 140 it drops to 10.5, half of that.
    for (int cnt = 179; cnt > 140; --cnt) s.up_date(cnt);
    EXPECT_FLOAT_EQ(s.m_acceleration, 21.0f);
    s.up_date(140);
    EXPECT_FLOAT_EQ(s.m_acceleration, 10.5f);

    // Shot 1 starts at 119 with its own vector, and a = 1.5 after the call.
    for (int cnt = 139; cnt >= 119; --cnt) s.up_date(cnt);
    EXPECT_EQ(s.m_befor_cnt_id, 2);
    EXPECT_FLOAT_EQ(s.m_acceleration, 1.5f);
    clVector3 st1, mv1;
    car.calcVector3(&st1, 50.0f, -5.0f, 0.0f);
    car.calcVector3(&mv1, 0.0f, 0.15f, 1.5f);
    st1.add(&mv1);
    expectNear(s.m_distance, st1, 1e-4f, "shot 1");
    // 59 starts the last shot, id 1.
    s.up_date(59);
    EXPECT_EQ(s.m_befor_cnt_id, 1);
}

TEST_F(StartCamera, ShakeFlipsEveryCallStartingBelow)
{
    beforeTable();
    clMatrix car = carPosture();
    clStartCamera s;
    s.init(0, &car, STAGE_ID_GRAND_CANYON, 0, false);
    s.up_date(180);
    const clVector3& c = s.m_center_pos[0];
    // The eye is the centre less m_distance, so this difference is the eye's height before any
    // shake.
    float base = c.y - s.m_distance.y;
    float signs[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
    // Each set_up moves the eye 0.05 off that height, below first, then above, and so on.
    for (float sign : signs) {
        s.set_up();
        EXPECT_NEAR(eyeOfView().y, base + sign * 0.05f, 1e-4f);
    }
    EXPECT_NEAR(eyeOfView().x, c.x - s.m_distance.x, 1e-3f);
}

TEST_F(StartCamera, ModesReadTheirBlocksAndMirrorFlipsX)
{
    beforeTable();
    clMatrix car;
    car.identity();
    struct Case {
        int mode;
        float x0;
    } cases[] = {{0, 0.0f}, {1, 11.0f}, {2, 21.0f}, {3, 0.0f}, {-1, 0.0f}};
    for (const Case& k : cases) {
        clStartCamera s;
        s.init(k.mode, &car, STAGE_ID_GRAND_CANYON, 0, false);
        EXPECT_EQ(s.m_camera_st_pos[0].x, k.x0) << k.mode;
    }
    clStartCamera v;
    v.init(2, &car, STAGE_ID_GRAND_CANYON, 0, false);
    expectNear(v.m_center_pos[0], clVector3(7.0f, 8.0f, 9.0f), 0.0f, "versus centre");
    clStartCamera m;
    // The mirror negates x of the start vector: 11 becomes -11.
    m.init(1, &car, STAGE_ID_GRAND_CANYON, 1, true);
    EXPECT_EQ(m.m_camera_st_pos[0].x, -11.0f);
    EXPECT_EQ(m.m_mirror, -1.0f);
    EXPECT_EQ(m.m_play_menber_num, 1);
}

TEST_F(StartCamera, BadCellsReadAsZero)
{
    // Every cell is read as an integer: text and the value too big for an int give 0, 7.9 gives 7,
    // 1e40 gives its leading 1, nan gives 0, and an empty cell gives 0.
    table("race_before_camera_mountain.csv",
          "h\nabc,99999999999999999999,7.9\n1e40,nan,-3\n,,\n");
    clStartBeforCamera fly;
    fly.init(STAGE_ID_JUNGLE_MOUNTAIN, 0, nullptr);
    expectNear(fly.m_camera_check_point[0], clVector3(0, 0, 7), 0.0f, "checked ints");
    // An integer cell converts its leading digits, as base-10 conversion does.
    expectNear(fly.m_camera_check_point[1], clVector3(1, 0, -3), 0.0f, "leading digits");
}

TEST_F(StartCamera, PointCameraStretchesAndKinds)
{
    table("race_after_camera_canyon.csv",
          "from,to,kind,x,y,z\n"
          "10,20,0,1,2,3\n"
          "15,30,1,4,5,6\n");
    // init copies this eye into the point camera before any update.
    clVector3 eye(-1546.1f, 93.4f, -3834.8f);
    clPointCameraManage m;
    m.init(STAGE_ID_GRAND_CANYON, &eye);
    expectNear(m.m_point_camera.m_CameraPos, eye, 0.0f, "starting eye");
    // 17 lies in both 10..20 and 15..30; the first entry in table order wins.
    EXPECT_EQ(m.findEntry(17), 0);
    EXPECT_EQ(m.findEntry(25), 1);
    EXPECT_EQ(m.findEntry(31), -1);
    // Slots past the read rows stay zero, so entry 2 covers plane 0 alone, and no entry covers -1.
    EXPECT_EQ(m.findEntry(0), 2);  // a clear entry covers 0 to 0
    EXPECT_EQ(m.findEntry(-1), -1);

    // Without a race the mileage is not ready (plane -1): no entry, the camera stays.
    clMatrix car;
    car.identity();
    car.setTrans(5.0f, 0.0f, 5.0f);
    // With no race the mileage plane stays -1, which no entry of this table covers.
    m.update(&car);
    EXPECT_EQ(m.m_now_index, -1);
    EXPECT_EQ(m.get_now_camera_kind(), -1);
    expectNear(m.m_point_camera.m_CameraPos, eye, 0.0f, "kept");
}

TEST_F(StartCamera, PointCameraKindsPlaceEyeAndTarget)
{
    // Stretches of plane -1 are chosen while the mileage is not ready.
    struct Case {
        const char* line;
        clVector3 eye, target;
        bool placed;
    } cases[] = {
        {"-1,-1,0,100,50,-20", {100, 50, -20}, {10, 0, 20}, true},
        {"-1,-1,1,0,10,30", {40, 10, 20}, {10, 0, 20}, true},  // 30 along the car's +x heading
        {"-1,-1,2,0,0,0", {30.7f, 8.7f, 20}, {31.7f, 8.7f, 20}, true},
        {"-1,-1,3,9,9,9", {-7, -7, -7}, {0, 0, 0}, false},
    };
    for (const Case& k : cases) {
        table("race_after_camera_ice.csv", std::string("h\n") + k.line + "\n");
        clVector3 eye(-7.0f, -7.0f, -7.0f);
        clPointCameraManage m;
        m.init(STAGE_ID_ICE_SNOW, &eye);
        clMatrix car = carPosture();
        m.update(&car);
        EXPECT_EQ(m.m_now_index, 0) << k.line;
        // Character 6 of each line is the kind digit, as in "-1,-1,0".
        EXPECT_EQ(m.get_now_camera_kind(), k.line[6] - '0') << k.line;
        expectNear(m.m_point_camera.m_CameraPos, k.eye, 1e-4f, k.line);
        expectNear(m.m_point_camera.m_PointLocal, k.target, 1e-4f, k.line);
        // Element 12 is the posture's x translation: the car's 10 once a kind places the camera.
        EXPECT_EQ(m.m_point_camera.m_Posture.list[12], k.placed ? 10.0f : 0.0f) << k.line;
    }
}

TEST_F(StartCamera, PointTableReadsAtMostEightyEntries)
{
    std::string text = "h\n";
    // Row i covers planes i*10+1 to i*10+5, so row 79 is 791..795 and row 80, which would hold
    // 803, is not read.
    for (int i = 0; i < 85; ++i) text += std::to_string(i * 10 + 1) + "," + std::to_string(i * 10 + 5) + ",0,1,1,1\n";
    table("race_after_camera_factory.csv", text);
    clVector3 eye(0, 0, 0);
    clPointCameraManage m;
    m.init(STAGE_ID_FACTORY, &eye);
    EXPECT_EQ(m.m_camera_date[79].plane[0], 791);
    EXPECT_EQ(m.findEntry(803), -1);
    EXPECT_EQ(m.findEntry(793), 79);
}

TEST_F(StartCamera, DemoTablesCoverTheLap)
{
    std::string error;
    ASSERT_TRUE(raceharness::copyWritten("race-views", demodata::writeRaceViewData, m_dir.path(), &error)) << error;
    const char* names[4] = {"canyon", "mountain", "ice", "factory"};
    for (int st = 0; st < 4; ++st) {
        clStartBeforCamera fly;
        fly.init(static_cast<emStageId>(st), 0, nullptr);
        // The fly-in's first check point must start higher than the point it looks at.
        EXPECT_GT(fly.m_camera_check_point[0].y, fly.m_scrutiny_point.y) << st;  // from above
        clPointCameraManage m;
        clVector3 eye(0, 0, 0);
        m.init(static_cast<emStageId>(st), &eye);
        // This only checks that the table file is there and reads cleanly; the entries come from
        // m.
        clCsvLoad csv((std::string("data-kelmor/camera/race_after_camera_") + names[st] + ".csv").c_str());
        ASSERT_FALSE(csv.isError());
        // Every plane from 0 to the last stretch's end has a camera.
        int last = 0;
        for (const stPointCameraDate& e : m.m_camera_date) last = std::max(last, e.plane[1]);
        EXPECT_GT(last, 8) << st;
        // Planes with no covering stretch would leave the camera without an entry there.
        for (int p = 0; p <= last; ++p) EXPECT_GE(m.findEntry(p), 0) << st << " plane " << p;
    }
}

// A car anywhere round the lap (on the centre line and halfway out to either
// side), seen by the fixed point camera the race picks for it by its
// mileage plane: the camera stands over ground, above it, and the line to
// the car meets no car wall. The compiled stage tables and the mileage
// model are the race's own.
TEST_F(StartCamera, DemoPointCamerasSeeTheCarOverTheGround)
{
    std::string error;
    ASSERT_TRUE(raceharness::copyWritten("race-views", demodata::writeRaceViewData, m_dir.path(), &error)) << error;
    ASSERT_TRUE(raceharness::copyWritten("drive-models", demodata::writeDriveModels, m_dir.path(), &error)) << error;
    const struct {
        const char* course;
        const stGroundCollHeader* grid;
        const stPlaneHeader* walls;
    } stages[4] = {{"grd", &cgrd_grd_data, &cgrdw_grd_data},
                   {"jun", &cgrd_jun_data, &cgrdw_jun_data},
                   {"ice", &cgrd_ice_data, &cgrdw_ice_data},
                   {"fac", &cgrd_fac_data, &cgrdw_fac_data}};
    for (int st = 0; st < 4; ++st) {
        course::Course c;
        ASSERT_TRUE(course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/" + stages[st].course + ".course",
                                       &c, &error))
            << error;
        const course::Built b = course::buildCourse(c);
        clGroundColl::setGround(stages[st].grid, nullptr);
        clPlaneHitManager walls(*stages[st].walls, 0);
        clDriveMileage mileage(static_cast<emStageId>(st));
        ASSERT_TRUE(mileage.isInitialized()) << st;
        clPointCameraManage m;
        clVector3 start(0, 0, 0);
        m.init(static_cast<emStageId>(st), &start);

        int looked = 0, blocked = 0, unsupported = 0;
        std::string first;
        // Each lane's forward plane is followed from the last as the race does,
        // so a car under the jungle's deck keeps to its own road's planes.
        int forward[3] = {-1, -1, -1};
        // Samples every 15 units of the built course. Lanes are the centre line and a quarter of
        // the width to either side, offset along (tz, -tx) and raised 6 above it.
        for (float s = 0.0f; s < b.length; s += 15.0f) {
            const course::Station at = course::stationAt(b, s);
            for (int lane = 0; lane < 3; ++lane) {
                const float side = lane == 0 ? 0.0f : (lane == 1 ? 0.25f : -0.25f);
                const clVector3 car(at.x + at.tz * side * at.width, at.y + 6.0f, at.z - at.tx * side * at.width);
                forward[lane] = mileage.getForwardPlaneIndexFrom(forward[lane], clDriveMileage::clVector3f(car.x, car.y, car.z));
                const int entry = m.findEntry(forward[lane]);
                // Only kind 0 entries are checked, since only they give the eye as a fixed world
                // point.
                if (entry < 0 || m.m_camera_date[entry].camera_kind != 0) continue;
                const stVector3& eye = m.m_camera_date[entry].point_pos;
                ++looked;
                float ground = 0.0f;
                stVector3 probe = eye;
                // The eye counts as unsupported if no ground lies under it or the ground reaches
                // its height.
                if (!clGroundColl::chkPointHeightDifference(&probe, 0.0f, &ground, nullptr, nullptr) ||
                    ground >= eye.y) {
                    ++unsupported;
                }
                stVector3 hit, normal;
                // The sight line is tested from both ends; only the first block is kept for the
                // failure message.
                if (walls.chk(eye, car, hit, normal) || walls.chk(car, eye, hit, normal)) {
                    if (blocked++ == 0) {
                        first = (testing::Message() << "s " << s << " side " << side << " entry " << entry).GetString();
                    }
                }
            }
        }
        EXPECT_GT(looked, 300) << st;
        EXPECT_EQ(blocked, 0) << stages[st].course << ", first at " << first;
        EXPECT_EQ(unsupported, 0) << stages[st].course;
        // Clears the grid so the next stage or test does not collide against this one.
        clGroundColl::setGround(nullptr, nullptr);
    }
}
