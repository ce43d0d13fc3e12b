#include <gtest/gtest.h>

#include <GL/glx.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "datawriter/course_grid.h"
#include "datawriter/demo_tree.h"
#include "datawriter/race_views.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/race_camera_view.h"
#include "kelmor/race/sq_race_conf.h"
#include "kernel/sq_app_conf.h"
#include "kernel/view.h"
#include "nn/nnmath.h"
#include "support/test_support.h"
#include "support/race_harness.h"

using namespace nsKelmorGameDef;

namespace {

const float PI = 3.14159265358979323846f;

// A camera for car 0 on a script of our own, with no ground and no walls
// unless a test lays them.
class RaceCamera : public ::testing::Test {
protected:
    void SetUp() override { clSqAppConf::create("none/kernel.nut"); }
    void TearDown() override
    {
        clGroundColl::setGround(nullptr, nullptr);
        clPlaneHitLayerManager::destroy();
        clSqAppConf::destroy();
    }

    // The script holds only these keys; every other constant is 0.
    clCamera& make(const std::string& hkeys)
    {
        std::string error;
        EXPECT_TRUE(demodata::writeFile(m_dir / "data-kelmor/config/camera_q1r_conf.nut", hkeys, &error)) << error;
        m_camera.reset(new clCamera(m_race_conf, CAR_ID_Q1_A, 0, 0, 640, 480));
        return *m_camera;
    }
    void ground(const std::vector<coursegrid::Triangle>& hmesh)
    {
        m_grid = coursegrid::buildGroundGrid(hmesh);
        ASSERT_TRUE(m_grid);
        clGroundColl::setGround(m_grid->header(), nullptr);
    }
    // A flat quad at height y, as two triangles.
    static void quad(std::vector<coursegrid::Triangle>* m, float x0, float z0, float x1, float z1, float y,
                     tdGroundAttribute a)
    {
        m->push_back({{{x0, y, z0}, {x1, y, z1}, {x1, y, z0}}, a});
        m->push_back({{{x0, y, z0}, {x0, y, z1}, {x1, y, z1}}, a});
    }
    static clMatrix at(float x, float y, float z, float yaw = 0.0f)
    {
        clMatrix m;
        m.identity();
        m.rotateAY(yaw);
        m.setTrans(x, y, z);
        return m;
    }
    static clVector3 worldPos(const clCamera& c)
    {
        const clMatrix& w = c.getWorldMatrix();
        return clVector3(w.list[12], w.list[13], w.list[14]);
    }

    testsupport::TempDir m_dir;
    testsupport::WorkingFolder m_in{m_dir.path()};
    clSqRaceConf m_race_conf{"/dev/null", "/dev/null"};
    std::unique_ptr<clCamera> m_camera;
    std::unique_ptr<coursegrid::GroundGrid> m_grid;
};

const char* kChase = "RACE_CAMERA_POS_X <- 0\nRACE_CAMERA_POS_Y <- 30\nRACE_CAMERA_POS_Z <- 100\n";

}  // namespace

TEST(RaceCameraConf, ScriptByCarAndTransformedKeys)
{
    EXPECT_STREQ(clSqRaceCameraConf::scriptName(5), "data-kelmor/config/camera_q3s_conf.nut");
    for (int id : {0, 6, 23, -1}) {
        EXPECT_STREQ(clSqRaceCameraConf::scriptName(id), "data-kelmor/config/camera_q1r_conf.nut") << id;
    }

    struct Case {
        const char* value;
        float fov_per;
        bool flying;
    } cases[] = {{"1.5", 0.5f, true}, {"0.2", 0.0f, true}, {"9", 5.0f, true}, {"0.0", 0.0f, false},
                 {"0.01", 0.0f, true}};
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        testsupport::WorkingFolder in(dir.path());
        std::string error;
        std::string text = std::string("BOOST_FOV_B_VIEW_PER <- ") + c.value + "\nBOOST_FOV_D_VIEW_PER <- " + c.value +
                           "\nCAMERA_QUAKE_FLAG_FLYING <- " + c.value + "\nRACE_CAMERA_FOV <- 55\n" +
                           "RACE_CAMERA_DELAY <- \"slow\"\n";
        ASSERT_TRUE(demodata::writeFile(dir / "data-kelmor/config/camera_q3s_conf.nut", text, &error)) << error;
        clSqRaceCameraConf conf(CAR_ID_Q3_B);
        EXPECT_FLOAT_EQ(conf.m_fBoostFovBViewPer, c.fov_per) << c.value;
        EXPECT_FLOAT_EQ(conf.m_fBoostFovDViewPer, c.fov_per) << c.value;
        EXPECT_EQ(conf.m_bQuakeFlagFlying, c.flying) << c.value;
        EXPECT_EQ(conf.m_race_camera_fov, 55.0f);  // an integer is accepted
        EXPECT_EQ(conf.m_race_camera_delay, 0.0f);  // a non-number reads as 0
    }
}

TEST(RaceCameraConf, DemoScriptsGiveAChaseAndABonnetCamera)
{
    testsupport::TempDir dir;
    testsupport::WorkingFolder in(dir.path());
    std::string error;
    ASSERT_TRUE(raceharness::copyWritten("race-views", demodata::writeRaceViewData, dir.path(), &error)) << error;
    for (int id = 0; id < 6; ++id) {
        clSqRaceCameraConf c(static_cast<emCarId>(id));
        EXPECT_GT(c.m_race_camera_pos_y, 20.0f);
        EXPECT_GT(c.m_race_camera_pos_z, 80.0f);  // behind: +z of the turned frame
        EXPECT_GT(c.m_race_cockpit_camera_pos_y, 10.0f);
        EXPECT_GT(c.m_race_camera_fov, 0.0f);
        EXPECT_GT(c.m_race_bonnet_camera_fov, 0.0f);
        EXPECT_GT(c.m_race_camera_delay_max, 0.0f);
        EXPECT_GT(c.m_fQuakeAttenuation, 0.0f);
        EXPECT_LT(c.m_fQuakeAttenuation, 1.0f);
    }
}

TEST_F(RaceCamera, ChaseSitsAtTheConfiguredPointLessFiveAtRest)
{
    clCamera& c = make(kChase);
    c.setQuakeEnableFalg(false);
    c.setPostureMatrix(at(10.0f, 0.0f, 20.0f));
    c.setup(true);
    // The camera frame is the car's turned by half a turn: local +z is behind.
    EXPECT_NEAR(c.getPositionX(), 10.0f, 1e-4f);
    EXPECT_NEAR(c.getPositionY(), 30.0f, 1e-4f);
    EXPECT_NEAR(c.getPositionZ(), 20.0f - 95.0f, 1e-3f);
    EXPECT_EQ(c.getDispMode(), 0);

    // With the lagged speed at 125 or more the camera is the full 100 back.
    c.setSpeed(250.0f);
    for (int i = 0; i < 30; ++i) c.update(false, false);
    c.setup(false);
    EXPECT_NEAR(c.getPositionZ(), 20.0f - 100.0f, 1e-3f);
}

TEST_F(RaceCamera, ViewHoldsTheInverseOfTheCameraMatrix)
{
    clCamera& c = make(std::string(kChase) + "RACE_CAMERA_FOV <- 50\nRACE_CAMERA_ROT_X <- -6\n");
    c.setPostureMatrix(at(-300.0f, 12.0f, 800.0f, 0.7f));
    c.setup(true);
    const clView& v = raceCameraView();
    NNS_MATRIX w;
    std::memcpy(w.M, c.getWorldMatrix().list, sizeof w.M);
    NNS_MATRIX prod;
    nnMultiplyMatrix(&prod, &v.getCameraMatrix(), &w);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(prod.M[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-4f) << i;
        EXPECT_EQ(v.getInvertCameraMatrix().M[i], w.M[i]) << i;
    }
    EXPECT_EQ(v.m_width, 640);
    EXPECT_EQ(v.m_height, 480);
    EXPECT_EQ(v.m_near, 1.0f);
    EXPECT_EQ(v.m_far, 100000.0f);
    EXPECT_FLOAT_EQ(v.m_fov, 50.0f);
    // The new projection is built where GL is current; else at the main
    // thread's next setup. Another test may have left the program's window.
    EXPECT_EQ(v.m_make, glXGetCurrentContext() != nullptr);
    // The view axis (-z of W) looks forward along the car and slightly down.
    const float* m = c.getWorldMatrix().list;
    EXPECT_GT(-m[8] * std::sin(0.7f) + -m[10] * std::cos(0.7f), 0.9f);
    EXPECT_GT(m[9], 0.0f);
}

TEST_F(RaceCamera, FollowFactorIsTheClampedRate)
{
    struct Case {
        float grip;
        float factor;
    } cases[] = {{1.0f, 0.2f}, {0.2f, 0.1f}, {0.5f, 0.125f}};
    for (const Case& k : cases) {
        clCamera& c = make(std::string(kChase) +
                           "RACE_CAMERA_DELAY <- 0.5\nRACE_CAMERA_DELAY_MIN <- 0.1\nRACE_CAMERA_DELAY_MAX <- 0.2\n");
        c.setQuakeEnableFalg(false);
        c.setPostureMatrix(at(0.0f, 0.0f, 0.0f));
        c.setup(true);
        clMatrix before = c.m_camera_matrix2;
        c.setGrip(k.grip);
        c.setPostureMatrix(at(0.0f, 0.0f, 0.0f, PI / 2.0f));
        c.setup(false);
        // The target's view axis after the turn, levelled.
        clMatrix t = at(0.0f, 0.0f, 0.0f, PI / 2.0f);
        t.rotateAY(PI);
        clVector3 e(before.list[8] + (t.list[8] - before.list[8]) * k.factor,
                    before.list[9] + (t.list[9] - before.list[9]) * k.factor,
                    before.list[10] + (t.list[10] - before.list[10]) * k.factor);
        e.normalize();
        EXPECT_NEAR(c.m_camera_matrix2.list[8], e.x, 1e-5f) << k.grip;
        EXPECT_NEAR(c.m_camera_matrix2.list[10], e.z, 1e-5f) << k.grip;
    }
}

TEST_F(RaceCamera, InitSnapsAndMissingConstantsKeepTheOrientation)
{
    clCamera& c = make("");
    c.setPostureMatrix(at(0.0f, 0.0f, 0.0f, 1.0f));
    c.setup(true);
    clMatrix t = at(0.0f, 0.0f, 0.0f, 1.0f);
    t.rotateAY(PI);
    for (int i : {0, 2, 8, 10}) EXPECT_NEAR(c.m_camera_matrix2.list[i], t.list[i], 1e-6f);
    // Every constant 0: the factor is 0, the camera keeps its start and sits on the car.
    c.setPostureMatrix(at(50.0f, 5.0f, 60.0f, -1.0f));
    c.setup(false);
    for (int i : {0, 2, 8, 10}) EXPECT_NEAR(c.m_camera_matrix2.list[i], t.list[i], 1e-6f);
    // At rest the camera is 5 units nearer than its (zero) offset: just ahead of the car.
    EXPECT_NEAR(std::hypot(c.getPositionX() - 50.0f, c.getPositionZ() - 60.0f), 5.0f, 1e-4f);
    EXPECT_NEAR(c.getPositionY(), 5.0f, 1e-4f);
}

TEST_F(RaceCamera, BoostPulseAndFieldOfView)
{
    clCamera& c = make(std::string(kChase) +
                       "BOOST_EFFECT_B_VIEW_PER <- 0.5\nBOOST_MODE_TO_BOOST_PER <- 0.1\n"
                       "BOOST_EFFECT_ATTENUATION_PER <- 0.9\nRACE_CAMERA_FOV <- 60\n");
    c.setQuakeEnableFalg(false);
    c.setPostureMatrix(at(0.0f, 0.0f, 0.0f));
    c.setBoost(true);
    EXPECT_EQ(c.m_boost_effect_per, 1.0f);
    c.m_boost_mode_per = 1.0f;
    c.update(false, false);
    EXPECT_FLOAT_EQ(c.m_boost_mode_per, 0.6f);
    EXPECT_FLOAT_EQ(c.m_boost_effect_per, 0.9f);

    c.update(false, false);
    c.update(false, false);
    ASSERT_EQ(c.m_boost_frame, 3);
    c.setup(true);
    EXPECT_NEAR(c.getFov(), 0.6068f * 60.0f, 0.01f);
    for (int i = 0; i < 4; ++i) c.update(false, false);
    c.setup(false);
    EXPECT_NEAR(c.getFov(), 60.0f, 1e-4f);
    // The boost's end restarts the nod and the pulse.
    c.setBoost(false);
    EXPECT_EQ(c.m_boost_pitch_per, 0.0f);
    EXPECT_EQ(c.m_boost_effect_per, 1.0f);
    c.update(false, false);
    EXPECT_EQ(c.m_boost_frame, 0);
}

TEST_F(RaceCamera, ViewButtonHoldAndJumpChooseTheShownView)
{
    clCamera& c = make(kChase);
    c.setPostureMatrix(at(0.0f, 0.0f, 0.0f));
    c.update(true, false);
    c.setup(true);
    EXPECT_EQ(c.getCameraMode(), 1);
    EXPECT_EQ(c.getDispMode(), 1);
    c.update(true, false);
    EXPECT_EQ(c.getCameraMode(), 0);

    // A hold: five updates up, eight down; the bonnet view only at 0.
    c.update(true, false);
    c.setTargetDistanceScale(1.0f);
    for (int i = 0; i < 4; ++i) c.update(false, false);
    EXPECT_LT(c.m_distance_scale, 1.0f);
    c.update(false, false);
    EXPECT_EQ(c.m_distance_scale, 1.0f);
    c.setTargetDistanceScale(0.0f);
    for (int i = 0; i < 7; ++i) {
        c.update(false, false);
        c.setup(false);
        EXPECT_EQ(c.getDispMode(), 0) << i;
    }
    c.update(false, false);
    c.setup(false);
    EXPECT_EQ(c.m_distance_scale, 0.0f);
    EXPECT_EQ(c.getDispMode(), 1);

    // A jump shows the chase view until it is over.
    c.setJumpFrame(0.3f);
    c.setup(false);
    EXPECT_EQ(c.getDispMode(), 0);
    c.setJumpFrame(0.0f);
    c.setup(false);
    EXPECT_EQ(c.getDispMode(), 1);

    // The point cameras force the chase mode; after setMode(0) the button is dead.
    c.update(false, true);
    EXPECT_EQ(c.getCameraMode(), 0);
    c.setMode(0);
    c.update(true, false);
    c.update(true, false);
    c.update(true, false);
    EXPECT_EQ(c.getCameraMode(), 0);
}

TEST_F(RaceCamera, HighViewBehindARampOnlyWhenSlow)
{
    struct Case {
        float speed;
        float ramp;  // height of the JUMP1 ground 100 behind the car
        float start;
        float after;
    } cases[] = {
        {60.0f, 5.5f, 0.0f, 1.0f / 30.0f},
        {71.0f, 5.5f, 0.5f, 0.5f - 1.0f / 30.0f},
        {60.0f, 5.0f, 0.5f, 0.5f - 1.0f / 30.0f},  // not more than 5 above the car
    };
    for (const Case& k : cases) {
        std::vector<coursegrid::Triangle> mesh;
        quad(&mesh, -200.0f, -90.0f, 200.0f, 200.0f, 0.0f, DART1);
        quad(&mesh, -200.0f, -110.0f, 200.0f, -90.0f, k.ramp, DART1 | JUMP1);
        quad(&mesh, -200.0f, -300.0f, 200.0f, -110.0f, 0.0f, DART1);
        ground(mesh);
        clCamera& c = make(kChase);
        c.setQuakeEnableFalg(false);
        c.setPostureMatrix(at(0.0f, 0.0f, 0.0f));
        c.setSpeed(k.speed);
        c.m_fUpperCameraPer = k.start;
        c.setup(true);
        EXPECT_NEAR(c.m_fUpperCameraPer, k.after, 1e-6f) << k.speed << " " << k.ramp;
    }
    // Full high view: the camera at (0, 12, 83.375) of a frame pitched -70 degrees.
    clCamera& c = make(kChase);
    c.setPostureMatrix(at(0.0f, 0.0f, 0.0f));
    c.m_fUpperCameraPer = 1.0f;
    c.setFlyingCar(true);
    c.setQuakeEnableFalg(false);
    c.setup(true);
    EXPECT_EQ(c.m_fUpperCameraPer, 1.0f);
    float a = -70.0f * PI / 180.0f;
    EXPECT_NEAR(c.getPositionY(), 12.0f * std::cos(a) - 83.375f * std::sin(a), 1e-3f);
    EXPECT_NEAR(c.getPositionZ(), -(12.0f * std::sin(a) + 83.375f * std::cos(a)), 1e-3f);
}

TEST_F(RaceCamera, KeepsClearOfTheGroundWithoutMovingTheFollowedMatrix)
{
    struct Case {
        tdGroundAttribute attr;
        float clear;
    } cases[] = {{DART1, 4.0f}, {MUD1, 8.0f}, {RIVER1, 8.0f}, {SNOW1, 4.0f}};
    for (const Case& k : cases) {
        std::vector<coursegrid::Triangle> mesh;
        quad(&mesh, -500.0f, -500.0f, 500.0f, 500.0f, 10.0f, k.attr);
        ground(mesh);
        clCamera& c = make("RACE_CAMERA_POS_Y <- 2\nRACE_CAMERA_POS_Z <- 45\n");
        c.setQuakeEnableFalg(false);
        c.setPostureMatrix(at(0.0f, 10.0f, 0.0f));
        c.setup(true);
        EXPECT_NEAR(c.getPositionY(), 12.0f, 1e-4f);
        EXPECT_NEAR(worldPos(c).y, 10.0f + k.clear, 1e-4f) << k.attr;
    }
}

TEST_F(RaceCamera, WallPushGrowsWhileProbesAreBeyondAndDecays)
{
    clPlaneHitLayerManager::create();
    // A camera wall across z = -120 facing the car (+z), behind the chase camera at z = -95.
    stPlane wall = {{{-200, -50, -120}, {200, -50, -120}, {-200, 200, -120}, {0, 0, 0}}, 3};
    clPlaneHitLayerManager::getInstance().createLayer(PLANE_LAYER_ID_CAMERA, 16);
    clPlaneHitLayerManager::getInstance().getLayer(PLANE_LAYER_ID_CAMERA).addPlane(wall);
    clCamera& c = make(kChase);
    c.setQuakeEnableFalg(false);
    c.setPostureMatrix(at(0.0f, 0.0f, 0.0f));
    c.setup(true);
    float push1 = c.m_vCamWallHitCorrection.z;
    EXPECT_GT(push1, 0.0f);  // toward the car
    EXPECT_NEAR(worldPos(c).z, -95.0f + 0.1f * push1 / 0.9f, 1e-3f);
    EXPECT_NEAR(worldPos(c).x, 0.0f, 1e-4f);  // the side probes cancel
    c.setup(false);
    float push2 = c.m_vCamWallHitCorrection.z;
    EXPECT_GT(push2, push1);
    EXPECT_EQ(c.getPositionZ(), -95.0f);  // the followed matrix is not pushed

    // In the bonnet view no segment is tested, but the push moves and decays.
    c.update(true, false);
    c.setup(false);
    EXPECT_EQ(c.getDispMode(), 1);
    EXPECT_FLOAT_EQ(c.m_vCamWallHitCorrection.z, push2 * 0.9f);
    EXPECT_NEAR(worldPos(c).z, c.getPositionZ() + 0.1f * push2, 1e-3f);

    // A frame with a car that is not a number tests no segment: the push stays finite.
    c.update(true, false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    c.setPostureMatrix(at(nan, 0.0f, 0.0f));
    c.setup(false);
    EXPECT_TRUE(std::isfinite(c.m_vCamWallHitCorrection.x));
    EXPECT_TRUE(std::isfinite(c.m_vCamWallHitCorrection.z));
    c.setPostureMatrix(at(0.0f, 0.0f, 0.0f));
    c.setup(true);
    EXPECT_TRUE(std::isfinite(worldPos(c).z));
}

TEST_F(RaceCamera, WallPushOnlyWithoutJumpGroundUnderTheCamera)
{
    clPlaneHitLayerManager::create();
    stPlane wall = {{{-200, -50, -120}, {200, -50, -120}, {-200, 200, -120}, {0, 0, 0}}, 3};
    clPlaneHitLayerManager::getInstance().createLayer(PLANE_LAYER_ID_CAMERA, 16);
    clPlaneHitLayerManager::getInstance().getLayer(PLANE_LAYER_ID_CAMERA).addPlane(wall);
    struct Case {
        tdGroundAttribute attr;  // 0: the camera stands outside the grid
        bool pushed;
    } cases[] = {{DART1, true}, {DART1 | JUMP1, false}, {0, true}};
    for (const Case& k : cases) {
        std::vector<coursegrid::Triangle> mesh;
        if (k.attr != 0) {
            quad(&mesh, -300.0f, -300.0f, 300.0f, 300.0f, -50.0f, k.attr);
        } else {
            quad(&mesh, 1000.0f, 1000.0f, 1200.0f, 1200.0f, -50.0f, DART1);
        }
        ground(mesh);
        clCamera& c = make(kChase);
        c.setQuakeEnableFalg(false);
        c.setPostureMatrix(at(0.0f, 0.0f, 0.0f));
        c.setup(true);
        EXPECT_EQ(c.m_vCamWallHitCorrection.z > 0.0f, k.pushed) << k.attr;
    }
}

TEST_F(RaceCamera, ShakeDrawsThreeValuesOnlyWhileOn)
{
    clCamera& c = make(std::string(kChase) + "CAMERA_QUAKE_ATTENUATION <- 0.5\nCAMERA_QUAKE_BIRD_VIEW_PER <- 1\n");
    c.setPostureMatrix(at(0.0f, 0.0f, 0.0f));
    c.setSpeed(200.0f);
    std::srand(7);
    std::vector<int> seq;
    for (int i = 0; i < 4; ++i) seq.push_back(std::rand());

    std::srand(7);
    c.setQuakeEnableFalg(false);
    c.setQuake(2.0f, 2.0f, 2.0f);
    c.setup(true);
    c.setup(false);
    EXPECT_EQ(std::rand(), seq[0]);  // nothing drawn
    EXPECT_FLOAT_EQ(c.m_fQuakePowerX, 0.5f);  // the powers still decay

    std::srand(7);
    c.setQuakeEnableFalg(true);
    c.setQuake(1.0f, 3.0f, 0.5f);
    EXPECT_FLOAT_EQ(c.m_fQuakePowerY, 3.0f);
    EXPECT_FLOAT_EQ(c.m_fQuakePowerX, 1.0f);
    c.setup(false);
    EXPECT_EQ(std::rand(), seq[3]);  // three drawn
    // The x offset is (100 - r1 mod 200) * 0.01 * s * power, s = 1 at 120 km/h and above.
    float qx = float(100 - seq[0] % 200) * 0.01f * 1.0f;
    EXPECT_NEAR(c.getPositionX(), -qx, 1e-3f);  // local x is mirrored by the half turn
    EXPECT_NEAR(worldPos(c).x, -qx, 1e-3f);
}

TEST_F(RaceCamera, ShakePowersFromTheConstantsByCause)
{
    clCamera& c = make("CAMERA_QUAKE_BOOST_X <- 0.3\nCAMERA_QUAKE_HIT_CAR_X <- 1.5\nCAMERA_QUAKE_HIT_CAR_Z <- 0.2\n"
                       "CAMERA_QUAKE_HIT_WALL_Y <- 2.0\nCAMERA_QUAKE_HIT_FRAGILE_Z <- 0.7\n");
    c.setQuakeBoost(1, 1, 1);
    c.setQuakeHitCar(1, 1, 1);
    c.setQuakeHitWall(1, 1, 1);
    c.setQuakeHitFragile(1, 1, 1);
    EXPECT_FLOAT_EQ(c.m_fQuakePowerX, 1.5f);
    EXPECT_FLOAT_EQ(c.m_fQuakePowerY, 2.0f);
    EXPECT_FLOAT_EQ(c.m_fQuakePowerZ, 0.7f);
}

// At full drift the view's angle is the base times the drift factor: a factor
// that would take it past a half turn is refused where it is read, so the
// projection the race draws with stays upright and as wide as its numbers.
TEST_F(RaceCamera, FullDriftKeepsAnUprightProjection)
{
    struct Case {
        const char* keys;
        float fov;  // degrees at full drift, by hand
    } cases[] = {
        {"RACE_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 1.5\n", 90.0f},
        {"RACE_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 4\n", 60.0f},
        {"RACE_CAMERA_FOV <- 170\nDRIFT_FOV_PER <- 1.1\n", 170.0f},
        {"RACE_CAMERA_FOV <- 60\nDRIFT_FOV_PER <- 1e30\n", 60.0f},
        {"RACE_CAMERA_FOV <- 60\n", 60.0f},
        {"DRIFT_FOV_PER <- 1.1\n", 45.0f * 1.1f},
        {"RACE_CAMERA_FOV <- \"wide\"\nDRIFT_FOV_PER <- 1.1\n", 45.0f * 1.1f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        testing::internal::CaptureStderr();
        clCamera& c = make(std::string(kChase) +
                           "JUMP_CAMERA_FOV <- 62\nRACE_BONNET_CAMERA_FOV <- 50\nRACE_COCKPIT_CAMERA_FOV <- 50\n"
                           "DRIFT_MODE_TO_DRIFT_PER <- 0.5\n" + k.keys);
        c.setQuakeEnableFalg(false);
        c.setPostureMatrix(at(0.0f, 0.0f, 0.0f));
        c.setDrift(true);
        c.setup(true);
        for (int frame = 0; frame < 4; ++frame) {
            c.update(false, false);
            c.setup(false);
            clView& v = raceCameraView();
            v.make();
            const NNS_MATRIX44& p = v.getProjectionMatrix();
            for (float e : p.M) ASSERT_TRUE(std::isfinite(e));
            // Upright and neither a point nor a line: cot of half the angle.
            if (frame >= 1) {
                EXPECT_NEAR(c.getFov(), k.fov, 1e-3f);
                EXPECT_NEAR(p.M[5], 1.0f / std::tan(k.fov * 0.5f * PI / 180.0f), 2e-3f);
            }
        }
        const std::string said = testing::internal::GetCapturedStderr();
        // The script's fault is said where it is read; the view has none.
        EXPECT_EQ(said.find("view:"), std::string::npos) << said;
    }
}
