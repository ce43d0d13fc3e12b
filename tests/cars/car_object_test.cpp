#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kelmor/car/car_collision.h"
#include "kelmor/car/car_data.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/race/race_service.h"
#include "kernel/sq_app_conf.h"
#include "carcore/grdcoll.h"
#include "base/UtilDefs.h"
#include "support/race_harness.h"
#include "race/race_rig.h"
#include "actor_race.h"

using namespace nsKelmorGameDef;

namespace {

using namespace actorrace;

}  // namespace

TEST(CarObject, BrakeDeadZoneAndRecoveryOverride)
{
    ActorRace race;
    clCarObject& car = race.car();
    struct Case {
        float pedal;
        float brake;
    } cases[] = {{0.0f, 0.0f}, {0.2f, 0.0f}, {0.6f, 0.5f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        car.input_(0.3f, 0.5f, c.pedal, false);
        race.frame({0.3f, 0.5f, c.pedal, false});
        EXPECT_FLOAT_EQ(car.getCarLogic_()->m_exec_brake, c.brake) << c.pedal;
        EXPECT_EQ(car.getCarLogic_()->m_exec_steer, 0.3f);
    }

    // During a road recovery the controls are replaced and the boost button
    // does nothing.
    race.rule().setBoostPower(PLAYER_ID_1, 1.0f);
    car.getCarCrash_().setRecoverRoad(clVector3(0.0f, 0.0f, 1.0f), clVector3(1.0f, 0.0f, 0.0f));
    car.setIdleFlag_(false);
    car.input_(-1.0f, 0.0f, 1.0f, true);
    EXPECT_FALSE(race.rule().isBoostNow(PLAYER_ID_1));
    EXPECT_EQ(race.sound().callRecord().m_boost_play, 0);
}

TEST(CarObject, BoostStartsOnlyWithAFullGaugeForThisCabinetsCar)
{
    ActorRace race(STAGE_ID_GRAND_CANYON, 2);
    clGameRule& r = race.rule();
    ASSERT_EQ(clGameIo::getInstance().getActiveMachineId(), PLAYER_ID_1);

    r.setBoostPower(PLAYER_ID_1, 0.99f);
    race.car(0).input_(0.0f, 1.0f, 0.0f, true);
    EXPECT_FALSE(r.isBoostNow(PLAYER_ID_1));

    r.setBoostPower(PLAYER_ID_2, 1.0f);
    race.car(1).input_(0.0f, 1.0f, 0.0f, true);
    EXPECT_FALSE(r.isBoostNow(PLAYER_ID_2)) << "a linked cabinet's car";

    r.setBoostPower(PLAYER_ID_1, 1.0f);
    race.car(0).input_(0.0f, 1.0f, 0.0f, true);
    EXPECT_TRUE(r.isBoostNow(PLAYER_ID_1));
    EXPECT_EQ(race.sound().callRecord().m_boost_play, 1);
    EXPECT_EQ(r.getBoostUseCount(PLAYER_ID_1), 1);

    r.setBoostPower(PLAYER_ID_1, 1.0f);
    race.car(0).input_(0.0f, 1.0f, 0.0f, true);
    EXPECT_EQ(r.getBoostUseCount(PLAYER_ID_1), 1) << "already boosting";
    EXPECT_EQ(race.sound().callRecord().m_boost_play, 1);
}

TEST(CarObject, ReverseRunTurnsBackTowardTheCourse)
{
    struct Case {
        float deg;  // the car's heading away from the course
        float turn;
    } cases[] = {{180.0f, 130.1f}, {70.0f, 0.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        float a = c.deg * 0.017453292f;
        float t = clCarObject::calcReverseRunTurn(std::sin(a), std::cos(a), 0.0f, 1.0f);
        EXPECT_NEAR(t, c.turn, 0.05f) << c.deg;
    }
    // Facing 100 degrees off to either side, the turn goes back toward the
    // course the short way.
    float left = clCarObject::calcReverseRunTurn(std::sin(1.745f), std::cos(1.745f), 0.0f, 1.0f);
    float right = clCarObject::calcReverseRunTurn(-std::sin(1.745f), std::cos(1.745f), 0.0f, 1.0f);
    EXPECT_NE(left, 0.0f);
    EXPECT_FLOAT_EQ(left, -right);
}

TEST(CarObject, FrameRateSetsThePhysicsStepsPerFrame)
{
    // The same inputs: one frame at 30 frames a second is two at 60.
    std::vector<float> at60;
    {
        ActorRace race;
        for (int i = 0; i < 4; ++i) race.frame({0.1f, 1.0f, 0.0f, false});
        const clVector3& p = race.car().getCarLogic_()->m_tns;
        at60 = {p.x, p.y, p.z};
    }
    clSqAppConf::create();
    struct Case {
        int fps;
        int frames;
        bool same;
    } cases[] = {{30, 2, true}, {120, 4, true}};
    for (const Case& c : cases) {
        const_cast<clSqAppConf&>(clSqAppConf::getInstance()).m_frame_count = c.fps;
        ActorRace race;
        for (int i = 0; i < c.frames; ++i) race.frame({0.1f, 1.0f, 0.0f, false});
        const clVector3& p = race.car().getCarLogic_()->m_tns;
        // Above 60 frames a second the car still steps once a frame.
        EXPECT_EQ(std::vector<float>({p.x, p.y, p.z}), at60) << c.fps;
    }
    clSqAppConf::destroy();
}

TEST(CarObject, BoostBlendTakesTenFramesUpAndThirtyDown)
{
    ActorRace race;
    clCarObject& car = race.car();
    const stEngine1& normal = *nsCarData::CarStatusCarData.m_engine_status;
    const stEngine1& boost = *nsCarData::BoostCarStatusCarData.m_engine_status;
    // The demo scripts differ in the engine's torque curve.
    int k = 0;
    while (k < std::min(normal.m_member, boost.m_member) && normal.m_list[k].value == boost.m_list[k].value) ++k;
    ASSERT_LT(k, std::min(normal.m_member, boost.m_member));
    auto value = [&] { return car.getCarStatus_().m_engine_status->m_list[k].value; };
    race.rule().setBoostPower(PLAYER_ID_1, 1.0f);
    race.frame({0.0f, 1.0f, 0.0f, true});
    for (int i = 1; i < 9; ++i) race.frame({0.0f, 1.0f, 0.0f, false});
    EXPECT_LT(car.getBoostPer_(), 1.0f);
    EXPECT_NE(value(), boost.m_list[k].value);
    race.frame({0.0f, 1.0f, 0.0f, false});
    ASSERT_TRUE(race.rule().isBoostNow(PLAYER_ID_1));
    EXPECT_FLOAT_EQ(car.getBoostPer_(), 1.0f);
    // The blend covers the points both curves have.
    const stEngine1& e = *car.getCarStatus_().m_engine_status;
    EXPECT_EQ(e.m_member, std::min(normal.m_member, boost.m_member));
    for (int i = 0; i < e.m_member; ++i) {
        EXPECT_FLOAT_EQ(e.m_list[i].value, boost.m_list[i].value) << i;
    }

    // The engine leaves its boost table on the first frame after the end.
    race.rule().endBoost(PLAYER_ID_1);
    race.frame();
    EXPECT_NE(value(), boost.m_list[k].value);
    EXPECT_NE(value(), normal.m_list[k].value);
    for (int i = 1; i < 29; ++i) race.frame();
    EXPECT_GT(car.getBoostPer_(), 0.0f);
    race.frame();
    EXPECT_EQ(car.getBoostPer_(), 0.0f);
    EXPECT_FLOAT_EQ(value(), normal.m_list[k].value);
}

TEST(CarObject, TwoBreakablesAddBothAndSlowOnceByTheSmallerFactor)
{
    const int frames = 30;
    auto run = [&](bool hhits, float* hforce, int* hpoints, float* hgauge, int* hhud) {
        ActorRace race;
        nsFragile::_stFragile a = testsupport::boxKind(nsFragile::FRAGILE_ID_G01);
        a.m_score_point = 100;
        a.m_boost_point = 0.1f;
        a.m_slowdown = 0.5f;
        nsFragile::_stFragile b = testsupport::boxKind(nsFragile::FRAGILE_ID_G02);
        b.m_score_point = 250;
        b.m_boost_point = 0.2f;
        b.m_slowdown = 0.8f;
        for (int i = 0; i < frames; ++i) {
            if (hhits && i == frames - 1) {
                // Two objects where the car stands: its next move hits both.
                const clVector3& at = race.car().getCarLogic_()->m_tns;
                race.m_fragile->place(a, {at.x, at.y - 5.0f, at.z});
                race.m_fragile->place(b, {at.x, at.y - 5.0f, at.z});
            }
            race.frame({0.0f, 1.0f, 0.0f, false});
        }
        *hforce = race.car().getCarLogic_()->m_force.length();
        *hpoints = race.rule().getPoint(PLAYER_ID_1, -1);
        *hgauge = race.rule().getBoostPower(PLAYER_ID_1);
        *hhud = race.car().getFragileHitBoostPoint_();
    };
    float f0, f1, g0, g1;
    int p0, p1, h0, h1;
    run(false, &f0, &p0, &g0, &h0);
    run(true, &f1, &p1, &g1, &h1);
    ASSERT_GT(f0, 0.0f);
    EXPECT_FLOAT_EQ(f1, f0 * 0.5f);
    EXPECT_GT(p1, p0);
    EXPECT_GT(g1, g0);
    EXPECT_EQ(h1, 30);
}

TEST(LandingJudge, GradesFromSteadinessAndDistance)
{
    ActorRace race;
    clPlayerCar& car = *race.car().getCarLogic_();
    struct Case {
        float distance;   // along the plane normal, in reference distances
        float roll;       // radians of roll before landing
        emSpecialJumpStatus grade;
    } cases[] = {
        {1.0f, 0.0f, SPECIAL_JUMP_STATUS_SUCCESS_LV3},
        {1.05f, 0.0f, SPECIAL_JUMP_STATUS_SUCCESS_LV4},
        {1.0f, 0.5f, SPECIAL_JUMP_STATUS_SUCCESS_LV1},
        {2.0f, 0.6f, SPECIAL_JUMP_STATUS_NO},
    };
    for (const Case& c : cases) {
        clCarLandingJudge judge(car);
        const clVector3 start = car.m_tns;
        judge.start(clVector3(0.0f, 0.0f, 1.0f), 100.0f);
        for (int i = 0; i < 8; ++i) judge.update(false);
        clMatrix keep = car.m_posture;
        if (c.roll != 0.0f) {
            car.m_posture.rotateAZ(c.roll);
        }
        car.m_tns.z += c.distance * 100.0f;
        judge.end();
        EXPECT_EQ(judge.getJudge(), c.grade) << c.distance;
        car.m_tns = start;
        car.m_posture = keep;
    }
}

TEST(CarObject, HitsBetweenPlayerCarsTakeOneFaceInOrder)
{
    ActorRace race(STAGE_ID_GRAND_CANYON, 2);
    clCarObject& a = race.car(0);
    race.frame();
    clRaceCarCollitionReaction& react = clRaceService::getInstance().getRaceCarCollitionReaction();
    const V zero(0.0f), push(0.5f, 0.0f, 0.0f);

    // Left and front together: only the side-by-side push, no reaction.
    const clRaceCarCollitionReaction::sReaction before = react.getReaction(PLAYER_ID_1);
    a.resetCarHitResult_();
    a.setCarHitState_(clOBB::OBB_ID_F, PLAYER_ID_2, zero, push);
    a.setCarHitState_(clOBB::OBB_ID_L, PLAYER_ID_2, zero, push);
    a.updateCarHitResult_();
    EXPECT_EQ(a.getPrevHitSurface_(), clOBB::OBB_ID_L);
    EXPECT_TRUE(a.isHitCar_());
    EXPECT_EQ(react.getReaction(PLAYER_ID_1).mode, before.mode);
    EXPECT_EQ(react.getReaction(PLAYER_ID_1).time, before.time);

    // A held back contact is evaluated on alternate frames.
    std::vector<int> faces;
    for (int i = 0; i < 4; ++i) {
        a.resetCarHitResult_();
        a.setCarHitState_(clOBB::OBB_ID_B, PLAYER_ID_2, zero, push);
        a.updateCarHitResult_();
        faces.push_back(a.getPrevHitSurface_());
        EXPECT_TRUE(a.isHitCar_());
    }
    EXPECT_EQ(faces, std::vector<int>({clOBB::OBB_ID_B, 6, clOBB::OBB_ID_B, 6}));

    // A face above 5 is ignored.
    a.resetCarHitResult_();
    a.setCarHitState_(static_cast<clOBB::emObbSurfaceIndex>(9), PLAYER_ID_2, zero, push);
    a.updateCarHitResult_();
    EXPECT_FALSE(a.isHitCar_());
}

TEST(CarObject, BoostingRamSpinsTheVictimAndBooksOneTakedown)
{
    ActorRace race(STAGE_ID_GRAND_CANYON, 2);
    clCarObject& own = race.car(0);
    clCarObject& victim = race.car(1);
    race.frame();
    clGameRule& r = race.rule();
    r.setBoostPower(PLAYER_ID_1, 1.0f);
    ASSERT_TRUE(r.startBoost(PLAYER_ID_1));
    r.setCarForce(PLAYER_ID_1, V(0.0f, 0.0f, 30.0f));
    const V zero(0.0f), push(0.0f, 0.0f, -0.5f);

    victim.resetCarHitResult_();
    victim.setCarHitState_(clOBB::OBB_ID_B, PLAYER_ID_1, zero, push);
    victim.updateCarHitResult_();
    EXPECT_EQ(victim.getCarCrash_().getMode(), clCarCrash<clPlayerCar>::CRASH_MODE_SPIN);
    EXPECT_EQ(r.getPlayerCarTakeDownCount(PLAYER_ID_1, -1), 1);
    EXPECT_EQ(r.mimp_car_list[PLAYER_ID_1].m_solo_work[0].m_takedown_count[PLAYER_ID_2], 1);
    EXPECT_EQ(ActorRace::orbs(), 1);
    EXPECT_TRUE(clCarObject::isTakeDownFlag());
    EXPECT_EQ(race.sound().callRecord().m_enemy_attack, 1);

    // Within 26 frames the same car is not taken down again.
    for (int i = 0; i < 25; ++i) {
        own.update_();
        victim.resetCarHitResult_();
        victim.setCarHitState_(clOBB::OBB_ID_B, PLAYER_ID_1, zero, push);
        victim.updateCarHitResult_();
    }
    EXPECT_EQ(r.getPlayerCarTakeDownCount(PLAYER_ID_1, -1), 1);
    own.update_();
    own.update_();
    EXPECT_EQ(clCarObject::getTakeDownLastTarget(), -1);
}

TEST(CarObject, BothBoostingNeitherSpins)
{
    ActorRace race(STAGE_ID_GRAND_CANYON, 2);
    clCarObject& victim = race.car(1);
    race.frame();
    clGameRule& r = race.rule();
    for (emPlayerId id : {PLAYER_ID_1, PLAYER_ID_2}) {
        r.setBoostPower(id, 1.0f);
        ASSERT_TRUE(r.startBoost(id));
    }
    victim.resetCarHitResult_();
    victim.setCarHitState_(clOBB::OBB_ID_B, PLAYER_ID_1, V(0.0f), V(0.0f, 0.0f, -0.5f));
    victim.updateCarHitResult_();
    EXPECT_EQ(victim.getCarCrash_().getMode(), clCarCrash<clPlayerCar>::CRASH_MODE_NOTHING);
    EXPECT_FALSE(clRaceService::getInstance().getRaceCarCollitionReaction().getReaction(PLAYER_ID_2).mode !=
                 CAR_COLLITION_MODE_TERMINAL);
    EXPECT_EQ(r.getPlayerCarTakeDownCount(PLAYER_ID_1, -1), 0);
}

TEST(CarObject, ComputerCarTakedownOncePerWindow)
{
    ActorRace race;
    clCarObject& own = race.car();
    race.frame();
    clGameRule& r = race.rule();
    r.setBoostPower(PLAYER_ID_1, 1.0f);
    ASSERT_TRUE(r.startBoost(PLAYER_ID_1));
    const float before = r.getBoostPower(PLAYER_ID_1);
    for (int i = 0; i < 3; ++i) {
        own.resetCarHitResult_();
        own.setCarHitState_(clOBB::OBB_ID_F, static_cast<emPlayerId>(PLAYER_COM_TOP), V(0.0f), V(0.0f));
        own.updateCarHitResult_();
    }
    EXPECT_EQ(r.getOtherCarTakeDownCount(PLAYER_ID_1, -1), 1);
    EXPECT_EQ(ActorRace::orbs(), 1);
    EXPECT_GE(r.getBoostPower(PLAYER_ID_1), before);
}

namespace {

struct WallRun {
    clCarCrash<clPlayerCar>::emCrashMode mode = clCarCrash<clPlayerCar>::CRASH_MODE_NOTHING;
    bool hit = false;
    float angle = 0.0f;
    int voices = 0;
    bool boosting_after = false;
};

// Turns the car off the course toward the stage's side wall and holds its
// speed until it meets the wall.
WallRun driveIntoWall(float hturn, float hkmh, bool hboost)
{
    ActorRace race;
    clCarObject& car = race.car();
    clPlayerCar& p = *car.getCarLogic_();
    race.frame();
    p.setDirection(p.m_dir + hturn);
    if (hboost) {
        race.rule().setBoostPower(PLAYER_ID_1, 1.0f);
    }
    race.frame({0.0f, 1.0f, 0.0f, hboost});
    WallRun w;
    for (int i = 0; i < 300 && !car.isHitWall_(); ++i) {
        setSpeed(car, hkmh);
        race.frame({0.0f, 1.0f, 0.0f, false});
    }
    w.hit = car.isHitWall_();
    w.angle = p.m_wall_hit_angle;
    w.mode = car.getCarCrash_().getMode();
    w.voices = race.sound().callRecord().m_voice_spin;
    w.boosting_after = race.rule().isBoostNow(PLAYER_ID_1);
    return w;
}

}  // namespace

TEST(CarObject, WallCrashStartsASpinOrARoadRecovery)
{
    typedef clCarCrash<clPlayerCar> C;
    struct Case {
        float turn;  // degrees off the course, toward the wall
        float kmh;
        bool boost;
        C::emCrashMode mode;
        int voices;
    } cases[] = {
        {90.0f, 120.0f, true, C::CRASH_MODE_SPIN, 1},
        {90.0f, 60.0f, false, C::CRASH_MODE_RECOVER_ROAD, 0},
        {50.0f, 120.0f, true, C::CRASH_MODE_SPIN, 1},
        {50.0f, 120.0f, false, C::CRASH_MODE_NOTHING, 0},
    };
    for (const Case& c : cases) {
        WallRun w = driveIntoWall(c.turn, c.kmh, c.boost);
        ASSERT_TRUE(w.hit) << c.turn;
        EXPECT_EQ(w.mode, c.mode) << c.turn << " " << c.kmh << " angle " << w.angle;
        EXPECT_EQ(w.voices, c.voices) << c.turn;
        EXPECT_FALSE(w.boosting_after) << c.turn;
    }
}

TEST(CarObject, RacesEveryStageWithGradedJumps)
{
    for (int stage = STAGE_ID_TOP; stage <= STAGE_ID_END; ++stage) {
        ActorRace race(stage);
        race.m_clock = false;
        clCarObject& car = race.car();
        clGameRule& r = race.rule();
        const int nan_start = NaNcounter.load();
        int station = -1;
        int starts = 0;
        bool was_jumping = false;
        int frames = 0;
        int lap_frames = 0;
        for (; frames < 30000 && r.getRaceStatus(PLAYER_ID_1) != RACE_STATUS_GOAL; ++frames) {
            In in = race.driver(0, &station);
            in.boost = r.isBoostPowerFull(PLAYER_ID_1);
            if (car.isJumpAction_()) {
                // Pedals and wheel left alone in the air: held, they tilt the
                // truck into a landing without a grade.
                in.steer = in.accel = in.brake = 0.0f;
            }
            race.frame(in);
            if (car.isJumpAction_() && !was_jumping) {
                ++starts;
            }
            was_jumping = car.isJumpAction_();
        }
        ASSERT_EQ(r.getRaceStatus(PLAYER_ID_1), RACE_STATUS_GOAL) << stage << " lap " << r.getLap(PLAYER_ID_1, true);
        EXPECT_GT(r.getBoostUseCount(PLAYER_ID_1), 0) << stage;
        EXPECT_GT(starts, 0) << stage;
        // Every start is booked: graded, landed without grade, or (a wall in
        // the start frame included) aborted; a jump may still be in the air at
        // the goal.
        const int open = car.isJumpAction_() ? 1 : 0;
        EXPECT_GE(r.getSpecialJumpCount(PLAYER_ID_1, true) + r.getSpecialJumpCount(PLAYER_ID_1, false), starts - open)
            << stage;
        EXPECT_GT(r.getSpecialJumpCount(PLAYER_ID_1, true), 0) << stage;
        EXPECT_GT(frames, 1000) << stage;
        // After the goal the car drives itself along the route: a lap of
        // route planes, crossed in turn, on the ground grid all the way.
        race.frame();
        const clAutoDrive<clPlayerCar>* ad = car.getAutoDrive_();
        ASSERT_NE(ad, nullptr) << stage;
        ASSERT_TRUE(ad->m_ready) << stage;
        const clDrive& drive = clRaceService::getInstance().getDrive();
        int lap = 0;
        for (const clDrive::clPlane& p : drive.getPlaneList()) lap += p.m_plane_no % 10 <= 1 ? 1 : 0;
        int crossed = 0, off_grid = 0;
        int plane = ad->m_drive_prev_pass_plane_idx;
        for (int i = 0; i < 40000 && crossed < lap; ++i) {
            race.frame();
            if (ad->m_drive_prev_pass_plane_idx != plane) {
                plane = ad->m_drive_prev_pass_plane_idx;
                ++crossed;
            }
            float h = 0.0f;
            off_grid += clGroundColl::chkPoint(&car.getCarLogic_()->m_tns, &h, nullptr, nullptr) ? 0 : 1;
        }
        EXPECT_EQ(crossed, lap) << stage;
        EXPECT_EQ(off_grid, 0) << stage;
        EXPECT_EQ(NaNcounter.load() - nan_start, 0) << stage;
        (void)lap_frames;
    }
}

namespace {

// The ground's climb along the truck's heading (the sine of its slope)
// where the truck will be a few frames on.
float groundClimbAhead(const clPlayerCar& hcar)
{
    const float* m = hcar.m_posture.list;
    const float len = std::sqrt(m[8] * m[8] + m[10] * m[10]);
    const float fx = m[8] / len, fz = m[10] / len;
    const float x = hcar.m_tns.x + hcar.m_force.x * 0.3f, z = hcar.m_tns.z + hcar.m_force.z * 0.3f;
    float h[2] = {0.0f, 0.0f};
    for (int i = 0; i < 2; ++i) {
        const float d = i == 0 ? -60.0f : 60.0f;
        clVector3 p(x + fx * d, hcar.m_tns.y + 200.0f, z + fz * d);
        if (!clGroundColl::chkPoint(&p, &h[i], nullptr, nullptr)) return 0.0f;
    }
    const float slope = (h[1] - h[0]) / 120.0f;
    return slope / std::sqrt(1.0f + slope * slope);
}

}  // namespace

// The tilt constants are half-angles in radians a frame, scaled by the truck
// model's factor: one frame of full accelerator in the air, against one of
// none from the same state, turns the Q2 truck (factor 0.55) by
// 2 x 0.55 x 0.02 = 0.022 rad about its left axis; a full wheel, whose
// dead zone leaves (1 - 0.2) x 1.25 = 1, turns it as far about its forward
// axis.
TEST(CarObject, OneFrameOfTiltTurnsTheTruckByTwiceItsHalfAngle)
{
    struct Case {
        In in;
        int axis;  // the posture row that turns: 8 forward (pitch), 0 left (roll)
    } cases[] = {{{0.0f, 1.0f, 0.0f, false}, 8}, {{1.0f, 0.0f, 0.0f, false}, 0}};
    for (const Case& c : cases) {
        float rows[2][3];
        for (int run = 0; run < 2; ++run) {
            ActorRace race;
            race.m_clock = false;
            clCarObject& car = race.car();
            race.frame();
            racerig::placeTruck(car, STAGE_ID_GRAND_CANYON, 8.4f, 0.0f, 8.6f, 0.0f);
            setSpeed(car, 0.0f);
            race.frame();
            race.frame();
            int station = -1;
            for (int f = 0; f < 600 && !car.isJumpAction_(); ++f) {
                setSpeed(car, 150.0f);
                race.frame(race.driver(0, &station));
            }
            ASSERT_TRUE(car.isJumpAction_());
            // Past the wait in which the accelerator does not tilt.
            for (int f = 0; f < 15; ++f) race.frame();
            ASSERT_TRUE(car.isJumpAction_() && car.chkFly_());
            race.frame(run == 0 ? c.in : In{});
            const float* m = car.getCarLogic_()->m_posture.list;
            for (int k = 0; k < 3; ++k) rows[run][k] = m[c.axis + k];
        }
        const float dot = rows[0][0] * rows[1][0] + rows[0][1] * rows[1][1] + rows[0][2] * rows[1][2];
        EXPECT_NEAR(std::acos(std::min(dot, 1.0f)), 0.022f, 0.001f) << "axis row " << c.axis;
    }
}

namespace {

// The last station at or before a panel's u: the ramp's lip.
const course::Station& lipStation(const course::Built& hb, float hu)
{
    const course::Station* lip = &hb.stations[0];
    for (const course::Station& st : hb.stations) {
        if (st.u <= hu && hu - st.u < 0.2f) lip = &st;
    }
    return *lip;
}

// A truck on a stage, set down before one jump panel at a time.
struct PanelRig {
    explicit PanelRig(int hstage) : stage(hstage), race(hstage)
    {
        loaded = racerig::loadStageCourse(hstage, &c, &b);
        race.m_clock = false;
        race.frame();
        // The truck standing on its grid place: placing starts from it.
        on_grid = race.car().getCarLogic_()->m_posture;
    }
    // On the road a little before the panel, hoffset across, standing for
    // two frames so no crossing spans the move.
    // A heading hturn (radians, left +) off the road's direction at the
    // panel sets the truck 50 / tan(hturn) along the road before the panel
    // instead, to cross it 50 further across than it starts.
    void place(const course::Panel& hpanel, float hoffset, float hturn = 0.0f)
    {
        clCarObject& car = race.car();
        clMatrix grid = on_grid;
        car.getCarLogic_()->setPostureWithTranslate(&grid);
        if (hturn == 0.0f) {
            racerig::placeTruck(car, static_cast<emStageId>(stage), hpanel.u - 0.2f, hoffset, hpanel.u, hoffset);
        } else {
            const course::Station& lip = lipStation(b, hpanel.u);
            const float back = lip.s - 50.0f / std::tan(std::fabs(hturn));
            size_t k = size_t(&lip - b.stations.data());
            while (k > 0 && b.stations[k].s > back) --k;
            const course::Station& st = b.stations[k];
            const course::Station& next = b.stations[k + 1];
            const float u = st.u + (next.u - st.u) * (back - st.s) / (next.s - st.s);
            racerig::placeTruckHeading(car, c, b, u, hoffset, std::atan2(lip.tx, lip.tz) + hturn);
        }
        setSpeed(car, 0.0f);
        race.frame();
        race.frame();
    }
    // Where along the course the jump started.
    float startU()
    {
        const clVector3& at = race.car().getPosition_();
        return b.stations[size_t(course::nearestStation(b, at.x, at.z, -1))].u;
    }
    // Lets the truck settle before the next run.
    void settle()
    {
        race.rule().setSpecialJumpStatus(PLAYER_ID_1, SPECIAL_JUMP_STATUS_NOTHING);
        for (int f = 0;
             f < 600 && race.car().getCarCrash_().getMode() != clCarObject::tdCrash::CRASH_MODE_NOTHING; ++f) {
            race.frame();
        }
    }

    int stage;
    course::Course c;
    course::Built b;
    bool loaded = false;
    ActorRace race;
    clMatrix on_grid;
};

}  // namespace

// Each jump panel of each stage is crossed at a held speed, once with the
// controls left alone in the air and once by a driver who pitches the truck
// to the ground it will land on. No flight ends against a wall, the driver
// who levels the truck always lands graded, and between them every grade
// occurs.
TEST(CarObject, EveryJumpPanelLandsAndEveryGradeOccurs)
{
    const char* const names[] = {"grd", "jun", "ice", "fac"};
    std::set<int> grades;
    for (int stage = STAGE_ID_TOP; stage <= STAGE_ID_END; ++stage) {
        SCOPED_TRACE(names[stage]);
        PanelRig rig(stage);
        ASSERT_TRUE(rig.loaded);
        ASSERT_EQ(int(rig.c.panels.size()), course::panelCount(stage));
        ActorRace& race = rig.race;
        clCarObject& car = race.car();
        clGameRule& r = race.rule();
        for (const course::Panel& panel : rig.c.panels) {
            for (float kmh : {150.0f, 260.0f}) {
                for (bool level : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "panel at " << panel.u << ", " << kmh << " km/h"
                                                    << (level ? ", levelled" : ", hands off"));
                    rig.place(panel, 0.0f);
                    int station = -1;
                    int f = 0;
                    for (; f < 600 && !car.isJumpAction_(); ++f) {
                        setSpeed(car, kmh);
                        race.frame(race.driver(0, &station));
                    }
                    ASSERT_TRUE(car.isJumpAction_()) << "no jump";
                    ASSERT_NEAR(rig.startU(), panel.u, 0.1f) << "the jump started elsewhere";
                    for (f = 0; f < 600 && car.isJumpAction_(); ++f) {
                        In in;
                        if (level) {
                            const clPlayerCar& p = *car.getCarLogic_();
                            const float a = std::clamp(8.0f * (groundClimbAhead(p) - p.m_posture.list[9]), -1.0f, 1.0f);
                            in.accel = std::max(a, 0.0f);
                            in.brake = std::max(-a, 0.0f);
                        }
                        race.frame(in);
                    }
                    ASSERT_FALSE(car.isJumpAction_()) << "still in the air";
                    const emSpecialJumpStatus s = r.getSpecialJumpStatus(PLAYER_ID_1);
                    EXPECT_NE(s, SPECIAL_JUMP_STATUS_CRASH) << "a wall in the air";
                    if (level) {
                        EXPECT_GE(s, SPECIAL_JUMP_STATUS_SUCCESS_LV1) << "landed without a grade";
                    }
                    grades.insert(s);
                    rig.settle();
                }
            }
        }
    }
    for (int g = SPECIAL_JUMP_STATUS_SUCCESS_LV1; g <= SPECIAL_JUMP_STATUS_SUCCESS_LV4; ++g) {
        EXPECT_EQ(grades.count(g), 1u) << "grade LV" << g - SPECIAL_JUMP_STATUS_SUCCESS_LV1 + 1 << " never reached";
    }
}

namespace {

// The point 13 ahead of the truck along its forward axis, the one whose
// path crosses the jump panels.
clVector3 frontPoint(const clPlayerCar& hcar)
{
    const float* m = hcar.m_posture.list;
    return clVector3(hcar.m_tns.x + 13.0f * m[8], hcar.m_tns.y + 13.0f * m[9], hcar.m_tns.z + 13.0f * m[10]);
}

// Holds the truck's speed along its own travel, so that on a ramp it keeps
// the climb the ramp gave it; from standing, along its heading.
void holdSpeed(clCarObject& hcar, float hkmh)
{
    clPlayerCar& p = *hcar.getCarLogic_();
    clVector3 f = p.m_force;
    const float len = f.length();
    if (len < 1.0f) {
        setSpeed(hcar, hkmh);
        return;
    }
    f *= hkmh / 3.6f / len;
    p.setForce(&f);
}

}  // namespace

namespace {

// Left (+) or right (-) of the centre line at station hst, as the course
// lays its road across.
float acrossOffset(const course::Station& hst, float hx, float hz)
{
    return (hx - hst.x) * hst.tz - (hz - hst.z) * hst.tx;
}

// The offsets a panel is crossed at: the centre line, 100 and 150 to either
// side, and the road's edges less a truck's width, the lines a racing
// driver takes.
std::vector<float> crossingOffsets(const course::Built& hb, float hu, float* hwidth)
{
    const course::Station* lip = &lipStation(hb, hu);
    *hwidth = lip->width;
    std::vector<float> out = {0.0f, 100.0f, -100.0f, 150.0f, -150.0f};
    for (float side : {1.0f, -1.0f}) {
        const float edge = lip->shift + side * (lip->width * 0.5f - 20.0f);
        if (std::fabs(edge) > 155.0f) out.push_back(edge);
    }
    return out;
}

}  // namespace

namespace {

// A line over a panel: where the truck starts across the road, and its
// heading off the road's direction at the lip, left (+). A heading of 0
// holds the line with the centre-line driver; any other is held with the
// wheel straight, a line change over the ramp that crosses the panel 50
// further across than it starts.
struct Crossing {
    float offset;
    float degrees;
};

// Whether each wheel of the truck stands over the road: ground under it, and
// inside the road's edges at the station nearest it (over a bridge the
// other road lies under the deck's edges). Says which wheel is off and where.
bool wheelsOnRoad(const course::Built& hb, const clPlayerCar& hp, int hstation, std::string* hwhy)
{
    for (int i = 0; i < 4; ++i) {
        const clVector3& w = hp.m_tire[i];
        float h = 0.0f;
        stVector3 normal;
        tdGroundAttribute attr = 0;
        const course::Station& st = hb.stations[size_t(course::nearestStation(hb, w.x, w.z, hstation))];
        const float off = acrossOffset(st, w.x, w.z);
        const bool ground = clGroundColl::chkPointHeightDifference(&w, 20.0f, &h, &normal, &attr);
        if (!ground || std::fabs(off - st.shift) > st.width * 0.5f) {
            *hwhy = testing::PrintToString(i) + (ground ? " past the edge, " : " over no ground, ") +
                    testing::PrintToString(off) + " off the centre line at " + testing::PrintToString(st.u) +
                    " on a road " + testing::PrintToString(st.width) + " wide";
            return false;
        }
    }
    return true;
}

}  // namespace

// Every jump panel of a stage crossed at the entry speeds from 110 to 260
// km/h: on the centre line, 100 and 150 to either side of it and next to
// either edge, holding the line, and from the centre line and 100 to either
// side heading 9 degrees off the road's direction either way, a line change
// over the ramp. The truck's speed is held until it takes off, then the
// driver lets go of the wheel, once hands off and once with the accelerator
// held. No flight ends against a wall; every one comes down ahead, each
// wheel over the road, and a driver who then takes a line within 100 of the
// centre keeps the truck on the road for three seconds. A truck that the
// ramp slows to 100 km/h or less before the panel gets no jump: a jump
// starts only above 100 km/h.
class CarObjectJumps : public ::testing::TestWithParam<int> {};

TEST_P(CarObjectJumps, EveryPanelLandsAtEveryEntrySpeed)
{
    PanelRig rig(GetParam());
    ASSERT_TRUE(rig.loaded);
    ActorRace& race = rig.race;
    clCarObject& car = race.car();
    const course::Built& b = rig.b;
    const clPlayerCar& p = *car.getCarLogic_();
    int flights = 0;
    int crossings = 0;
    for (const course::Panel& panel : rig.c.panels) {
        float width = 0.0f;
        std::vector<Crossing> lines;
        for (float offset : crossingOffsets(b, panel.u, &width)) lines.push_back({offset, 0.0f});
        // The road leaves room for a truck 150 to either side of its centre.
        ASSERT_GE(width, 340.0f) << "panel at " << panel.u;
        for (float offset : {0.0f, 100.0f, -100.0f}) {
            for (float degrees : {9.0f, -9.0f}) lines.push_back({offset, degrees});
        }
        for (const Crossing& line : lines) {
            const bool angled = line.degrees != 0.0f;
            // Held lines every 10 km/h, both ways; line changes every 10
            // km/h, the accelerator held at every other speed.
            for (int run = 0; run < 16 * 2; run += angled ? 2 : 1) {
                const int kmh = 110 + 10 * (run / 2);
                const bool accel = angled ? (run / 2) % 2 == 1 : run % 2 == 1;
                SCOPED_TRACE(testing::Message() << "panel at " << panel.u << ", from " << line.offset
                                                << " off the centre line heading " << line.degrees << " degrees, "
                                                << kmh << " km/h" << (accel ? ", accelerator held" : ", hands off"));
                ++crossings;
                rig.place(panel, line.offset, line.degrees * float(M_PI) / 180.0f);
                int station = -1;
                // The speed the start was judged on, as the truck's front
                // crossed the panel: the crossing's kick of 10 x (the panel's
                // normal + the travel's direction) comes after the judgement,
                // so it is taken off again.
                float judged = -1.0f;
                for (int f = 0; f < 600 && !car.isJumpAction_(); ++f) {
                    holdSpeed(car, static_cast<float>(kmh));
                    const clVector3 before = frontPoint(p);
                    driveharness::Inputs d =
                        race.m_race->drive().driverInputs(p.m_tns, p.m_dir, p.m_speed, &station, line.offset);
                    race.frame(In{angled ? 0.0f : d.steer, d.accel, d.brake, false});
                    stVector3 hit, normal;
                    float distance = 0.0f;
                    if (judged < 0.0f && clRaceService::getInstance().getJumpActionAreaManager().chkCarFrontPoint(
                                             frontPoint(p), before, hit, normal, &distance)) {
                        clVector3 v = p.m_force;
                        clVector3 kick(normal.x * 10.0f, normal.y * 10.0f, normal.z * 10.0f);
                        v.sub(&kick);
                        judged = (v.length() - 10.0f) * 3.6f;
                    }
                    if (b.stations[size_t(station)].u > panel.u + 0.2f) break;
                }
                if (!car.isJumpAction_()) {
                    ASSERT_GE(judged, 0.0f) << "the panel was never crossed";
                    EXPECT_LE(judged, 100.0f) << "no jump above 100 km/h";
                    continue;
                }
                ++flights;
                ASSERT_NEAR(rig.startU(), panel.u, 0.1f) << "the jump started elsewhere";
                const course::Station& lip = b.stations[size_t(station)];
                EXPECT_LE(std::fabs(acrossOffset(lip, p.m_tns.x, p.m_tns.z) - lip.shift), lip.width * 0.5f - 10.0f)
                    << "took off with a wheel past the edge";
                for (int f = 0; f < 600 && car.isJumpAction_(); ++f) {
                    In in;
                    in.accel = accel ? 1.0f : 0.0f;
                    race.frame(in);
                    station = course::nearestStation(b, p.m_tns.x, p.m_tns.z, station);
                }
                ASSERT_FALSE(car.isJumpAction_()) << "still in the air";
                if (race.rule().getSpecialJumpStatus(PLAYER_ID_1) == SPECIAL_JUMP_STATUS_CRASH) {
                    const course::Station& at = b.stations[size_t(station)];
                    ADD_FAILURE() << "a wall in the air at " << at.u << ", " << acrossOffset(at, p.m_tns.x, p.m_tns.z)
                                  << " off the centre line on a road " << at.width << " wide";
                    rig.settle();
                    continue;
                }
                // Where it came down: ahead of the lip, each wheel over the
                // road.
                EXPECT_GT(b.stations[size_t(station)].u, panel.u) << "came down behind the lip";
                std::string why;
                EXPECT_TRUE(wheelsOnRoad(b, p, station, &why)) << "came down with wheel " << why;
                // Then, off the accelerator, on a line back within 100 of the
                // centre for three seconds.
                const float back = std::clamp(line.offset, -100.0f, 100.0f);
                for (int f = 0; f < 180 && why.empty(); ++f) {
                    driveharness::Inputs d =
                        race.m_race->drive().driverInputs(p.m_tns, p.m_dir, p.m_speed, &station, back);
                    race.frame(In{d.steer, 0.0f, d.brake, false});
                    if (!wheelsOnRoad(b, p, station, &why)) {
                        ADD_FAILURE() << "wheel " << why << ", " << f << " frames after touchdown";
                    }
                }
                rig.settle();
            }
        }
    }
    // Nearly every crossing flies: only the slowest may stay below the start speed.
    EXPECT_GE(flights, crossings * 15 / 16);
}

INSTANTIATE_TEST_SUITE_P(Stages, CarObjectJumps, ::testing::Range(int(STAGE_ID_TOP), int(STAGE_ID_END) + 1),
                         [](const ::testing::TestParamInfo<int>& i) { return driveharness::stageName(i.param); });

namespace {

struct Pose {
    float m[16];
    float tns[3];
};

// 600 frames of two player cars; car 2 leans into car 1 at the start.
std::vector<std::vector<Pose>> runTwoCars(std::vector<std::vector<In>>* hinputs, int* hcontacts)
{
    ActorRace race(STAGE_ID_GRAND_CANYON, 2);
    const bool replay = !hinputs->empty();
    int stations[2] = {-1, -1};
    std::vector<std::vector<Pose>> poses;
    for (int f = 0; f < 600; ++f) {
        std::vector<In> in;
        if (replay) {
            in = (*hinputs)[f];
        } else {
            in = {race.driver(0, &stations[0]), race.driver(1, &stations[1])};
            if (f < 120) in[1].steer = -0.6f;
            hinputs->push_back(in);
        }
        race.frame(in);
        std::vector<Pose> row;
        for (int i = 0; i < 2; ++i) {
            const clPlayerCar& p = *race.car(i).getCarLogic_();
            Pose q;
            std::memcpy(q.m, p.m_posture.list, sizeof q.m);
            q.tns[0] = p.m_tns.x;
            q.tns[1] = p.m_tns.y;
            q.tns[2] = p.m_tns.z;
            row.push_back(q);
            *hcontacts += race.car(i).isHitCar_() ? 1 : 0;
        }
        poses.push_back(row);
    }
    return poses;
}

}  // namespace

TEST(CarObject, ReplayedInputsGiveTheSameRaceBitForBit)
{
    std::vector<std::vector<In>> inputs;
    int contacts = 0;
    std::vector<std::vector<Pose>> first = runTwoCars(&inputs, &contacts);
    ASSERT_GT(contacts, 0);
    {
        ActorRace other(STAGE_ID_END, 2);
        int station = -1;
        for (int i = 0; i < 200; ++i) other.frame({other.driver(0, &station)});
    }
    int again = 0;
    std::vector<std::vector<Pose>> second = runTwoCars(&inputs, &again);
    EXPECT_EQ(again, contacts);
    for (size_t f = 0; f < first.size(); ++f) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(std::memcmp(&first[f][i], &second[f][i], sizeof(Pose)), 0) << "frame " << f << " car " << i;
        }
    }
}

TEST(CarObject, JumpActionFromStartToBookedLanding)
{
    ActorRace race;
    clCarObject& car = race.car();
    clGameRule& r = race.rule();
    int station = -1;
    int f = 0;
    for (; f < 20000 && !car.isJumpAction_(); ++f) race.frame(race.driver(0, &station));
    ASSERT_TRUE(car.isJumpAction_()) << "no jump on the stage";
    EXPECT_GT(speedKmh(car), 90.0f);
    EXPECT_EQ(car.getRoadStatus_(false), KSRS_JUMP);
    EXPECT_EQ(r.getSpecialJumpStatus(PLAYER_ID_1), SPECIAL_JUMP_STATUS_NOW);

    // Full wheel in the air: the car never leans past 44 degrees.
    int flight = 0;
    for (; flight < 600 && car.isJumpAction_(); ++flight) {
        In in = race.driver(0, &station);
        in.steer = 1.0f;
        race.frame(in);
        if (car.isJumpAction_() && car.getCarLogic_()->m_fly) {
            EXPECT_GT(car.getCarLogic_()->m_posture.list[5], 0.7193f - 1e-3f) << "frame " << flight;
        }
    }
    ASSERT_FALSE(car.isJumpAction_());
    EXPECT_GT(flight, 1);
    EXPECT_TRUE(clCarObject::isLandingFlag());
    EXPECT_NE(r.getSpecialJumpStatus(PLAYER_ID_1), SPECIAL_JUMP_STATUS_NOW);
    EXPECT_EQ(r.getSpecialJumpCount(PLAYER_ID_1, true) + r.getSpecialJumpCount(PLAYER_ID_1, false), 1);

    // The seat feels the landing for two frames.
    std::vector<bool> landing;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) race.frame(race.driver(0, &station));
        landing.push_back(car.getRoadStatus_(false) == KSRS_LANDING && car.getRoadStatus_(true) == KSRS_LANDING);
    }
    EXPECT_EQ(landing, std::vector<bool>({true, true, false}));

    // Still pending (nothing here reads it); a car made for the next race
    // starts with none, so it cannot shake the wheel there.
    ASSERT_TRUE(clCarObject::isLandingFlag());
    race.add(PLAYER_ID_2);
    EXPECT_FALSE(clCarObject::isLandingFlag());
}

TEST(CarObject, NoJumpActionBelowAHundred)
{
    ActorRace race;
    race.m_clock = false;
    clCarObject& car = race.car();
    int station = -1;
    int jumps = 0;
    for (int f = 0; f < 8000; ++f) {
        In in = race.driver(0, &station);
        if (speedKmh(car) > 90.0f) in.accel = 0.0f;
        race.frame(in);
        jumps += car.isJumpAction_() ? 1 : 0;
    }
    EXPECT_GT(race.rule().getLap(PLAYER_ID_1, true), 0);
    EXPECT_EQ(jumps, 0);
}

namespace {

// One approach to the stage's jump panels, the inputs recorded on the first
// run and replayed on the second; with hpanels false the stage has none, so
// the two runs part only where a panel acted on the car.
struct KickRun {
    std::vector<clVector3> force;
    std::vector<bool> spinning;
    std::vector<clVector3> panel_normal;  // of a panel the front crossed in the frame, else 0
    int jump_frames = 0;
    int first_jump = -1;
};

KickRun approachPanels(bool hpanels, float hlimit_kmh, int hspin_at, int hframes, std::vector<In>* hinputs)
{
    ActorRace race;
    race.m_clock = false;
    if (!hpanels) clRaceService::getInstance().m_jump_action_area_manager.reset(new clJumpActionAreaManager(0));
    clCarObject& car = race.car();
    const bool replay = !hinputs->empty();
    int station = -1;
    KickRun k;
    for (int f = 0; f < hframes; ++f) {
        In in;
        if (replay) {
            in = (*hinputs)[static_cast<size_t>(f)];
        } else {
            in = race.driver(0, &station);
            if (speedKmh(car) > hlimit_kmh) in.accel = 0.0f;
            hinputs->push_back(in);
        }
        if (f == hspin_at) {
            const float* m = car.getCarLogic_()->m_posture.list;
            clVector3 road(m[8], 0.0f, m[10]);
            road.normalize();
            clVector3 push = road;
            push *= 100.0f / 30.0f;
            car.getCarCrash_().setSpinCrash(road, push, 0.05f, 10);
        }
        const float* pm = car.getCarLogic_()->m_posture.list;
        const clVector3& t = car.getCarLogic_()->m_tns;
        stVector3 prev = {t.x + 13.0f * pm[8], t.y + 13.0f * pm[9], t.z + 13.0f * pm[10]};
        race.frame(in);
        stVector3 front = {t.x + 13.0f * pm[8], t.y + 13.0f * pm[9], t.z + 13.0f * pm[10]};
        stVector3 hit, normal = {0.0f, 0.0f, 0.0f};
        float distance = 0.0f;
        if (!clRaceService::getInstance().getJumpActionAreaManager().chkCarFrontPoint(front, prev, hit, normal,
                                                                                       &distance)) {
            normal = {0.0f, 0.0f, 0.0f};
        }
        k.panel_normal.push_back(clVector3(normal.x, normal.y, normal.z));
        k.force.push_back(car.getCarLogic_()->m_force);
        k.spinning.push_back(car.getCarCrash_().getMode() == clCarCrash<clPlayerCar>::CRASH_MODE_SPIN);
        k.jump_frames += car.isJumpAction_() ? 1 : 0;
        if (car.isJumpAction_() && k.first_jump < 0) k.first_jump = f;
    }
    return k;
}

// The first frame at which the runs part, or -1.
int firstKick(const KickRun& ha, const KickRun& hb)
{
    for (size_t f = 0; f < ha.force.size() && f < hb.force.size(); ++f) {
        const clVector3& a = ha.force[f];
        const clVector3& b = hb.force[f];
        if (a.x != b.x || a.y != b.y || a.z != b.z) return static_cast<int>(f);
    }
    return -1;
}

// How far the runs' difference is from a kick of 10 x (the motion's
// direction + the crossed panel's normal).
float offKick(const clVector3& hwith, const clVector3& hwithout, const clVector3& hnormal)
{
    clVector3 kick = hwithout;
    kick.normalize();
    kick.add(&hnormal);
    kick *= 10.0f;
    clVector3 d = hwith;
    d.sub(&hwithout);
    d.sub(&kick);
    return d.length();
}

}  // namespace

// Below 100 km/h, or at speed but spinning, a panel gives no jump action,
// only its kick.
TEST(CarObject, PanelOnlyKicksBelowAHundredOrWhileSpinning)
{
    std::vector<In> slow;
    KickRun with = approachPanels(true, 90.0f, -1, 8000, &slow);
    KickRun without = approachPanels(false, 90.0f, -1, 8000, &slow);
    int f = firstKick(with, without);
    ASSERT_GE(f, 0) << "never crossed a panel";
    EXPECT_EQ(with.jump_frames, 0);
    ASSERT_GT(with.panel_normal[f].length(), 0.0f) << "frame " << f;
    EXPECT_LT(offKick(with.force[f], without.force[f], with.panel_normal[f]), 1e-3f) << "frame " << f;

    // At full speed the car jumps at some frame; spinning from just before
    // it, it only gets the kick there. (A spin clears the car's force each
    // step, so a spinning car is slow too.)
    std::vector<In> fast;
    const int start = approachPanels(true, 1000.0f, -1, 20000, &fast).first_jump;
    ASSERT_GT(start, 3) << "no jump on the stage";
    fast.resize(static_cast<size_t>(start + 30));
    KickRun spun = approachPanels(true, 1000.0f, start - 3, start + 30, &fast);
    KickRun spun_bare = approachPanels(false, 1000.0f, start - 3, start + 30, &fast);
    f = firstKick(spun, spun_bare);
    ASSERT_GE(f, 0) << "the spinning car crossed no panel";
    EXPECT_TRUE(spun_bare.spinning[f]) << "frame " << f;
    EXPECT_EQ(spun.jump_frames, 0);
    ASSERT_GT(spun.panel_normal[f].length(), 0.0f) << "frame " << f;
    EXPECT_LT(offKick(spun.force[f], spun_bare.force[f], spun.panel_normal[f]), 1e-3f) << "frame " << f;
}

// A wall met in the air starts neither a spin nor a road recovery, boosting
// or not.
TEST(CarObject, WallCrashInTheAirDoesNothing)
{
    for (bool boost : {true, false}) {
        ActorRace race;
        clCarObject& car = race.car();
        int station = -1;
        for (int f = 0; f < 20000 && !car.isJumpAction_(); ++f) race.frame(race.driver(0, &station));
        ASSERT_TRUE(car.isJumpAction_());
        clPlayerCar& p = *car.getCarLogic_();
        p.setDirection(p.m_dir + 90.0f);
        if (boost) race.rule().setBoostPower(PLAYER_ID_1, 1.0f);
        race.frame({0.0f, 1.0f, 0.0f, boost});
        EXPECT_EQ(race.rule().isBoostNow(PLAYER_ID_1), boost);
        bool airborne = false;
        for (int i = 0; i < 300 && car.isJumpAction_() && !car.isHitWall_(); ++i) {
            setSpeed(car, 120.0f);
            race.frame({0.0f, 1.0f, 0.0f, false});
            airborne = p.m_fly || p.m_bTireOnJumpBoard;
        }
        ASSERT_TRUE(car.isHitWall_()) << "landed first";
        EXPECT_TRUE(airborne);
        EXPECT_EQ(car.getCarCrash_().getMode(), clCarCrash<clPlayerCar>::CRASH_MODE_NOTHING) << boost;
        EXPECT_EQ(race.sound().callRecord().m_voice_spin, 0) << boost;
    }
}

TEST(CarObject, LinkedEngineRecordMustBeFinite)
{
    ActorRace race;
    clCarObject& car = race.car();
    stPlayerCarPacket before;
    car.getPlayerCarData_(&before);
    stPlayerCarPacket bad = before;
    bad.m_rpm = std::nanf("");
    EXPECT_FALSE(car.setPlayerCarData_(bad));
    bad = before;
    bad.m_torque = INFINITY;
    EXPECT_FALSE(car.setPlayerCarData_(bad));
    stPlayerCarPacket after;
    car.getPlayerCarData_(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    stPlayerCarPacket good = before;
    good.m_rpm = 2500.0f;
    EXPECT_TRUE(car.setPlayerCarData_(good));
    car.getPlayerCarData_(&after);
    EXPECT_EQ(after.m_rpm, 2500.0f);
}

TEST(CarObject, WallInTheAirAbortsTheJump)
{
    ActorRace race;
    clCarObject& car = race.car();
    clGameRule& r = race.rule();
    int station = -1;
    for (int f = 0; f < 20000 && !car.isJumpAction_(); ++f) race.frame(race.driver(0, &station));
    ASSERT_TRUE(car.isJumpAction_());
    clPlayerCar& p = *car.getCarLogic_();
    p.setDirection(p.m_dir + 90.0f);
    for (int i = 0; i < 300 && car.isJumpAction_() && !car.isHitWall_(); ++i) {
        setSpeed(car, 120.0f);
        race.frame({0.0f, 1.0f, 0.0f, false});
    }
    ASSERT_TRUE(car.isHitWall_()) << "landed first";
    EXPECT_FALSE(car.isJumpAction_());
    EXPECT_EQ(r.getSpecialJumpStatus(PLAYER_ID_1), SPECIAL_JUMP_STATUS_CRASH);
    EXPECT_EQ(r.getSpecialJumpCount(PLAYER_ID_1, false), 1);
    EXPECT_EQ(r.getSpecialJumpCount(PLAYER_ID_1, true), 0);
}

TEST(CarObject, NoBodyPushWhilePressedAgainstAWall)
{
    ActorRace race(STAGE_ID_GRAND_CANYON, 2);
    clCarObject& car = race.car(0);
    clPlayerCar& p = *car.getCarLogic_();
    race.frame();
    // In the open the other car's body pushes this one.
    const clVector3 open = p.m_tns;
    car.resetCarHitResult_();
    car.setCarHitState_(clOBB::OBB_ID_L, PLAYER_ID_2, V(0.0f), V(1.0f, 0.0f, 0.0f));
    car.updateCarHitResult_();
    EXPECT_TRUE(car.isHitOtherCar_());
    EXPECT_FLOAT_EQ(p.m_tns.x, open.x - 0.8f);

    p.setDirection(p.m_dir + 50.0f);
    for (int i = 0; i < 300 && !car.isHitWall_(); ++i) {
        setSpeed(car, 60.0f);
        race.frame({0.0f, 1.0f, 0.0f, false});
    }
    ASSERT_TRUE(car.isHitWall_());
    const clVector3 at = p.m_tns;
    car.resetCarHitResult_();
    car.setCarHitState_(clOBB::OBB_ID_L, PLAYER_ID_2, V(0.0f), V(3.0f, 0.0f, 3.0f));
    car.updateCarHitResult_();
    EXPECT_TRUE(car.isHitCar_());
    EXPECT_FALSE(car.isHitOtherCar_());
    EXPECT_EQ(std::memcmp(&at, &p.m_tns, sizeof(stVector3)), 0);
}
