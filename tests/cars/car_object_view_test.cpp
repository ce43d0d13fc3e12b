#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actor_race.h"
#include "carcore/grdcoll.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/race_camera_view.h"
#include "kernel/sq_app_conf.h"
#include "kernel/view.h"
#include "nn/nnmath.h"
#include "support/gl_window.h"

using namespace nsKelmorGameDef;
using namespace actorrace;

namespace {

clSqAppConf& appConf() { return const_cast<clSqAppConf&>(clSqAppConf::getInstance()); }

// The application constants for one test, restored afterwards.
class AppConfScope {
public:
    AppConfScope() : m_saved(clSqAppConf::isLive() ? clSqAppConf::getInstance() : clSqAppConf("none.nut"))
    {
        m_made = !clSqAppConf::isLive();
        if (m_made) clSqAppConf::create("none.nut");
    }
    ~AppConfScope()
    {
        if (m_made) {
            clSqAppConf::destroy();
        } else {
            appConf().m_acceleration = m_saved.m_acceleration;
            appConf().m_change_xz = m_saved.m_change_xz;
            appConf().m_motion_gravity = m_saved.m_motion_gravity;
        }
    }

private:
    clSqAppConf m_saved;
    bool m_made = false;
};

// A position at hbearing degrees off the car's heading, hdist away.
clVector3 atBearing(const clCarObject& hcar, float hbearing, float hdist)
{
    const clPlayerCar& p = *hcar.getCarLogic_();
    float a = (p.m_dir + hbearing) / 57.29578f;
    return clVector3(p.m_tns.x + std::sin(a) * hdist, p.m_tns.y, p.m_tns.z + std::cos(a) * hdist);
}

}  // namespace

TEST(CarSeatRecord, AccelerationAxesAndPosition)
{
    AppConfScope conf;
    ActorRace race;
    clCarObject& car = race.car();
    clPlayerCar& p = *car.getCarLogic_();
    appConf().m_motion_gravity = 9.8f;
    struct Case {
        bool acceleration, change_xz;
        clVector3 nv;
        clVector3 acc;
    } cases[] = {
        {true, false, {0, 0, 0}, {0, 9.8f, 0}},  // at rest on level ground: the weight along up
        {true, false, {1, 5, 3}, {1, 9.8f, 3}},  // the part along up is dropped
        {false, false, {1, 5, 3}, {1, 14.8f, 3}},
        {false, true, {1, 5, 3}, {3, 14.8f, 1}},  // x and z swapped, nothing else
    };
    for (const Case& k : cases) {
        appConf().m_acceleration = k.acceleration;
        appConf().m_change_xz = k.change_xz;
        p.m_posture.identity();
        p.m_cam_posture.identity();
        p.m_cam_posture.setTrans(1.0f, 2.0f, 3.0f);
        p.m_nv = k.nv;
        stKSCarData d;
        car.getKSCarData_(&d);
        EXPECT_NEAR(d.m_acc[0], k.acc.x, 1e-5f) << k.acceleration << k.change_xz;
        EXPECT_NEAR(d.m_acc[1], k.acc.y, 1e-5f) << k.acceleration << k.change_xz;
        EXPECT_NEAR(d.m_acc[2], k.acc.z, 1e-5f) << k.acceleration << k.change_xz;
        EXPECT_EQ(d.m_tns[0], 3.0f);
        EXPECT_EQ(d.m_tns[1], 2.0f);
        EXPECT_EQ(d.m_tns[2], 1.0f);
    }
    stKSCarData d;
    car.getKSCarData_(&d);
    EXPECT_EQ(d.m_last_landing_dist, 0.0f);  // before any jump
    EXPECT_FALSE(d.m_fly);
    EXPECT_EQ(d.m_sp_mot, KSSM_NO);
    EXPECT_EQ(d.m_coll_id, KSCI_NO);
}

TEST(CarSeatRecord, CollisionsCarsBeforeBreakablesAndBearings)
{
    AppConfScope conf;
    struct Case {
        float bearing;  // of a lone breakable hit; the record keeps half of it
        emKelmorSheetCollisionDirection dir;
    } cases[] = {{60.5f, KSCD_RIGHT}, {58.5f, KSCD_FRONT}, {-122.5f, KSCD_REAR}, {-80.0f, KSCD_LEFT},
                 {150.0f, KSCD_REAR}};
    for (const Case& k : cases) {
        ActorRace race;
        clCarObject& car = race.car();
        // A slow car and a far hit, so the bearing is the one laid.
        setSpeed(car, 30.0f);
        race.frame();
        // An object 400 away whose box, 1000 on a side about it, holds the car.
        nsFragile::_stFragile wide = testsupport::boxKind();
        wide.m_slowdown = 1.0f;
        wide.m_coll_box.p = {-500.0f, -500.0f, -500.0f};
        wide.m_coll_box.v[0] = {1000.0f, 0.0f, 0.0f};
        wide.m_coll_box.v[1] = {0.0f, 1000.0f, 0.0f};
        wide.m_coll_box.v[2] = {0.0f, 0.0f, 1000.0f};
        const clVector3 at = atBearing(car, k.bearing, 400.0f);
        race.m_fragile->place(wide, {at.x, at.y, at.z});
        race.frame();
        stKSCarData d;
        car.getKSCarData_(&d);
        EXPECT_EQ(d.m_coll_id, KSCI_FRAGILE_OBJECT) << k.bearing;
        EXPECT_EQ(d.m_coll_dir, k.dir) << k.bearing;
        int pow = std::max(1, std::min(7, int(car.getForce_().length() * 0.16f)));
        EXPECT_EQ(int(d.m_coll_pow), pow) << k.bearing;

        // A car contact in the same frame wins.
        V zero(0.0f, 0.0f, 0.0f);
        car.setCarHitState_(clOBB::OBB_ID_L, PLAYER_ID_2, zero, zero);
        car.getKSCarData_(&d);
        EXPECT_EQ(d.m_coll_id, KSCI_RIVAL_CAR);
        EXPECT_EQ(d.m_coll_dir, KSCD_LEFT);
        EXPECT_EQ(d.m_coll_pow, KSCP_POWER1);
        car.setCarHitState_(clOBB::OBB_ID_F, static_cast<emPlayerId>(6), zero, zero);
        car.getKSCarData_(&d);
        EXPECT_EQ(d.m_coll_id, KSCI_CPU_CAR);  // front comes before left
        EXPECT_EQ(d.m_coll_dir, KSCD_FRONT);
    }
}

TEST(CarCameraFeed, SpeedAlphaAndShakeFromTheCar)
{
    AppConfScope conf;
    ActorRace race;
    clCarObject& car = race.car();
    clCamera cam(clRaceService::getInstance().getRaceConf(), CAR_ID_Q2_A, 0, 0, 640, 480);
    cam.setCarObject(&car);
    setSpeed(car, 300.0f);
    car.getCamera_(&cam);
    EXPECT_EQ(cam.m_target_speed, 250.0f);
    EXPECT_EQ(car.getObjectAlphaColor_(), 1.0f);
    EXPECT_EQ(cam.m_target_distance_scale, 0.0f);
    // The drift view follows the draw posture when the car does not drift.
    EXPECT_NEAR(cam.m_posture_matrix.list[10], car.getCarLogic_()->m_draw_posture.list[10], 1e-5f);
    EXPECT_EQ(cam.m_fQuakePowerX, 0.0f);

    // Bonnet mode: the engine shakes the bonnet model, within its bound.
    cam.update(true, false);
    std::srand(3);
    car.getCamera_(&cam);
    EXPECT_EQ(cam.getCameraMode(), 1);
    EXPECT_EQ(car.getObjectAlphaColor_(), 1.0f);  // on the ground
    EXPECT_LE(std::fabs(cam.m_fEngineQuakeY), 0.5f * 0.05f + 1e-6f);
    EXPECT_EQ(cam.m_fEngineQuakeX, 0.0f);

    // A wall hit raises the shake to the constants' wall powers.
    race.frame();
    const clSqRaceCameraConf& c = cam.getConf();
    if (car.isHitWall_()) {
        car.getCamera_(&cam);
        EXPECT_GE(cam.m_fQuakePowerX, c.m_fQuakeHitWallX);
    }
    car.getCarLogic_()->m_engine.m_gear = -1;  // no gear: no engine shake, no crash
    car.getCamera_(&cam);
    EXPECT_EQ(cam.m_fEngineQuakeY, 0.0f);
}

TEST(CarCameraFeed, BonnetModelFollowsTheCameraAndMirrors)
{
    AppConfScope conf;
    ActorRace race;
    clCarObject& car = race.car();
    clCamera cam(clRaceService::getInstance().getRaceConf(), CAR_ID_Q2_A, 0, 0, 640, 480);
    cam.setCarObject(&car);
    cam.update(true, false);
    car.getCamera_(&cam);
    cam.setQuakeEnableFalg(false);
    cam.setup(true);
    ASSERT_EQ(cam.getDispMode(), 1);
    clCarDisp& disp = *car.getCarDispPtr();
    ASSERT_TRUE(disp.m_use_bonnet_matrix);
    const NNS_MATRIX plain = disp.m_bonnet_matrix;
    // Scale 8 on each axis; the offset is turned half a turn with the model,
    // so it sits 11 along the camera's +z and 13.3 below.
    EXPECT_NEAR(std::sqrt(plain.M[0] * plain.M[0] + plain.M[1] * plain.M[1] + plain.M[2] * plain.M[2]),
                8.0f, 1e-3f);
    const clMatrix& w = cam.getWorldMatrix();
    clVector3 expect;
    w.calcVector(&expect, 0.0f, -13.3f, 11.0f);
    EXPECT_NEAR(plain.M[12], expect.x, 0.5f);
    EXPECT_NEAR(plain.M[13], expect.y, 0.5f);
    EXPECT_NEAR(plain.M[14], expect.z, 0.5f);

    clGameIo::getInstance().setMirrorMode(true);
    clGameIo::getInstance().setMirrorModeStartFlip(true);
    cam.setup(false);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(disp.m_bonnet_matrix.M[i], -plain.M[i], 1e-3f);
    for (int i = 4; i < 11; ++i) EXPECT_NEAR(disp.m_bonnet_matrix.M[i], plain.M[i], 1e-3f);
    clGameIo::getInstance().setMirrorMode(false);
    clGameIo::getInstance().setMirrorModeStartFlip(false);

    // The display's update clears the flag: the chase view shows no bonnet.
    race.frame();
    EXPECT_FALSE(disp.m_use_bonnet_matrix);
    cam.update(true, false);
    cam.setup(false);
    EXPECT_FALSE(disp.m_use_bonnet_matrix);
}

TEST(CarDrawUpdate, ColourEffectDriverAndCameraDistance)
{
    AppConfScope conf;
    ActorRace race;
    clCarObject& car = race.car();
    race.frame();
    // A view whose camera sits 30 behind the car and looks along its heading.
    clCamera cam(clRaceService::getInstance().getRaceConf(), CAR_ID_Q2_A, 0, 0, 640, 480);
    car.getCamera_(&cam);
    cam.setQuakeEnableFalg(false);
    cam.setup(true);
    car.updateDraw_(0);
    ASSERT_NE(car.getEffector_().getCarEffector(), nullptr);
    const clCarEffector& fx = *car.getEffector_().getCarEffector();
    const clCarDisp& disp = *car.getCarDispPtr();
    EXPECT_EQ(disp.m_a, 1.0f);
    EXPECT_EQ(fx.getMatrix().list[12], car.getCarLogic_()->m_draw_posture.list[12]);
    EXPECT_EQ(fx.getBoostCount(), 0);
    const clMatrix& w = cam.getWorldMatrix();
    clVector3 d(car.getPosition_().x - w.list[12], car.getPosition_().y - w.list[13],
                car.getPosition_().z - w.list[14]);
    EXPECT_NEAR(car.getCameraLength2(), d.length2(), 1e-2f);
    EXPECT_EQ(fx.getCameraLength2(), car.getCameraLength2());
    // The car lies ahead of the camera: its view axis (-z of W) points at it.
    EXPECT_LT(car.getCameraVecDot(), 0.0f);

    clVector3 first(fx.getMatrix().list[12], fx.getMatrix().list[13], fx.getMatrix().list[14]);
    setSpeed(car, 80.0f);
    race.frame();
    car.updateDraw_(0);
    EXPECT_EQ(fx.getOldPos().x, first.x);
    EXPECT_EQ(fx.getOldPos().z, first.z);
    car.updateDrawShadow_(0);

    // A ghost keeps the colour its owner gave.
    race.rule().setGhost(PLAYER_ID_1);
    const_cast<clCarDisp&>(disp).setColor_(0.5f, 0.5f, 0.5f, 0.25f);
    car.updateDraw_(0);
    EXPECT_EQ(disp.m_a, 0.25f);
}

TEST(CarSound, EngineGroundSquealAndHit)
{
    AppConfScope conf;
    ActorRace race(STAGE_ID_GRAND_CANYON, 2);
    clCarObject& car = race.car(0);
    clPlayerCar& p = *car.getCarLogic_();
    clRaceSound& s = race.sound();
    car.setFocusFlag_(true);
    p.m_engine_over_force = false;

    struct Case {
        float kmh;
        bool fly;
        int ctrl;
    } cases[] = {{0.0f, false, 0},    {100.0f, false, 500}, {200.0f, false, 875},
                 {200.0f, true, 1000}, {1e30f, false, 875},  {1e30f, true, 1000}};
    for (const Case& k : cases) {
        setSpeed(car, k.kmh);
        p.m_fly = k.fly;
        car.updateSound_();
        EXPECT_EQ(s.callRecord().m_engine_ctrl[0], k.ctrl) << k.kmh << k.fly;
        EXPECT_EQ(s.callRecord().m_ctrl_grd, k.ctrl);
        if (k.fly) {
            EXPECT_EQ(s.callRecord().m_grd_attr[0], unsigned(JUMP1));
        }
    }
    EXPECT_EQ(s.getListener().x, p.m_cam_posture.list[14]);
    EXPECT_EQ(s.callRecord().m_position[0][0], p.m_tns.z);

    // The squeal starts once per skid; its control runs 850 to 1000 with the grip.
    p.m_fly = false;
    p.m_skid_flag = true;
    struct Squeal {
        float grip;
        int ctrl;
    } squeals[] = {{0.05f, 1000}, {-0.3f, 850}, {0.01f, 890}, {1e30f, 1000}, {std::nanf(""), 850}};
    int plays = s.callRecord().m_squeal_play;
    for (const Squeal& q : squeals) {
        p.m_grip = q.grip;
        car.updateSound_();
        EXPECT_EQ(s.callRecord().m_ctrl_squeal, q.ctrl) << q.grip;
    }
    EXPECT_EQ(s.callRecord().m_squeal_play, plays + 1);
    int stops = s.callRecord().m_squeal_stop;
    p.m_fly = true;  // in the air: no squeal
    car.updateSound_();
    car.updateSound_();
    EXPECT_EQ(s.callRecord().m_squeal_stop, stops + 1);

    // Another cabinet's car gets its engine from its revolutions, nothing else.
    clCarObject& other = race.car(1);
    int walls = s.callRecord().m_wall_hit_calls;
    other.getCarLogic_()->m_engine.m_rpm = 3000.0f;
    other.updateSound_();
    EXPECT_EQ(s.callRecord().m_engine_ctrl[1], 600);
    EXPECT_EQ(s.callRecord().m_wall_hit_calls, walls);
    other.getCarLogic_()->m_engine.m_rpm = 1e30f;
    other.updateSound_();
    EXPECT_EQ(s.callRecord().m_engine_ctrl[1], 1000) << "held before the conversion";
}

// A lap of every stage with the centre-line driver: the race camera stays
// finite, above the ground under it, and the view holds the inverse of its
// matrix, every frame.
TEST(CarCameraFeed, LapOfEveryStageKeepsTheCameraSound)
{
    AppConfScope conf;
    testsupport::GlWindow win;
    ASSERT_TRUE(win.open(64, 48));
    for (int stage = STAGE_ID_TOP; stage <= STAGE_ID_END; ++stage) {
        ActorRace race(stage);
        race.m_clock = false;
        clCarObject& car = race.car();
        clCamera cam(clRaceService::getInstance().getRaceConf(), CAR_ID_Q2_A, 0, 0, 64, 48);
        cam.setCarObject(&car);
        clGameRule& r = race.rule();
        int station = -1;
        int frames = 0, below = 0, not_finite = 0, bad_view = 0;
        for (; frames < 30000 && r.getRaceStatus(PLAYER_ID_1) != RACE_STATUS_GOAL; ++frames) {
            In in = race.driver(0, &station);
            in.boost = r.isBoostPowerFull(PLAYER_ID_1);
            race.frame(in);
            car.getCamera_(&cam);
            cam.update(frames % 900 == 450, false);  // the view button now and then
            cam.setup(frames == 0);
            const clMatrix& w = cam.getWorldMatrix();
            stVector3 p = {w.list[12], w.list[13], w.list[14]};
            bool finite = true;
            for (float v : w.list) finite = finite && std::isfinite(v);
            not_finite += finite ? 0 : 1;
            float h = 0.0f;
            if (clGroundColl::chkPointHeightDifference(&p, 10.0f, &h, nullptr, nullptr) && p.y < h) ++below;
            if (frames % 97 == 0) {
                NNS_MATRIX wm, prod;
                std::memcpy(wm.M, w.list, sizeof wm.M);
                nnMultiplyMatrix(&prod, &raceCameraView().getCameraMatrix(), &wm);
                for (int i = 0; i < 16; ++i) {
                    if (std::fabs(prod.M[i] - ((i % 5 == 0) ? 1.0f : 0.0f)) > 1e-3f) ++bad_view;
                }
            }
        }
        EXPECT_EQ(r.getRaceStatus(PLAYER_ID_1), RACE_STATUS_GOAL) << stage;
        EXPECT_GT(frames, 600) << stage;
        EXPECT_EQ(not_finite, 0) << stage;
        EXPECT_EQ(below, 0) << stage;
        EXPECT_EQ(bad_view, 0) << stage;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << stage;
    }
}
