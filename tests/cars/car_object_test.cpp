#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "kelmor/car_collision.h"
#include "kelmor/car_data.h"
#include "kelmor/car_enemy_object.h"
#include "kelmor/car_object.h"
#include "kelmor/race/race_service.h"
#include "kernel/sq_app_conf.h"
#include "support/race_harness.h"

using namespace nsKelmorGameDef;

namespace {

typedef nsSystem::nsMath::clVector3f V;

struct In {
    float steer = 0.0f, accel = 0.0f, brake = 0.0f;
    bool boost = false;
};

// A race on a real stage with player car actors in the race frame's order:
// input and step for every actor, then their hit pass, then the referee.
class ActorRace {
public:
    explicit ActorRace(int hstage = STAGE_ID_GRAND_CANYON, int hplayers = 1)
    {
        raceharness::Setup s;
        s.stage = hstage;
        s.computer_cars = 0;
        m_race = std::make_unique<raceharness::RaceHarness>(s);
        clCarCollision::clear();
        clBoostBonusManager::sm_orbs.clear();
        clFragileManager::sm_pending.clear();
        for (int i = 0; i < hplayers; ++i) {
            add(static_cast<emPlayerId>(i));
        }
    }
    ~ActorRace()
    {
        clCarCollision::clear();
        m_cars.clear();
    }

    clCarObject& add(emPlayerId hid)
    {
        stGridSetting g = clGameIo::getInstance().getGridSettingParam(hid);
        clCarObjectParam p;
        p.m_player_id = hid;
        p.m_car_id = CAR_ID_Q2_A;
        p.m_x = g.m_x;
        p.m_z = g.m_z;
        p.m_dir = g.m_dir;
        m_cars.push_back(std::make_unique<clCarObject>(hid, p, true));
        clCarCollision::addRegistCar(m_cars.back().get());
        rule().setRaceStatus(hid, RACE_STATUS_RUNNING);
        return *m_cars.back();
    }

    clCarObject& car(int i = 0) { return *m_cars[i]; }
    clGameRule& rule() { return m_race->rule(); }
    clRaceSound& sound() { return clRaceService::getInstance().getRaceSound(); }

    void frame(const std::vector<In>& hin)
    {
        for (size_t i = 0; i < m_cars.size(); ++i) {
            In in = i < hin.size() ? hin[i] : In{};
            m_cars[i]->setIdleFlag_(false);
            m_cars[i]->input_(in.steer, in.accel, in.brake, in.boost);
        }
        for (auto& c : m_cars) c->update_();
        for (auto& c : m_cars) c->updateHit();
        rule().update(true);
    }
    void frame(const In& hin = In{}) { frame(std::vector<In>{hin}); }

    // The centre-line driver's inputs for car i.
    In driver(int i, int* hstation)
    {
        const clPlayerCar& p = *m_cars[i]->getCarLogic_();
        driveharness::Inputs d = m_race->drive().driverInputs(p.m_tns, p.m_dir, p.m_speed, hstation);
        In in;
        in.steer = d.steer;
        in.accel = d.accel;
        in.brake = d.brake;
        return in;
    }

    std::unique_ptr<raceharness::RaceHarness> m_race;
    std::vector<std::unique_ptr<clCarObject>> m_cars;
};

float speedKmh(const clCarObject& hcar) { return hcar.getCarLogic_()->m_force.length() * 3.6f; }

void setSpeed(clCarObject& hcar, float hkmh)
{
    clPlayerCar& p = *hcar.getCarLogic_();
    clVector3 f(p.m_posture.list[8], 0.0f, p.m_posture.list[10]);
    f.normalize();
    f *= hkmh / 3.6f;
    p.setForce(&f);
}

bool samePose(const clPlayerCar& ha, const clPlayerCar& hb)
{
    return std::memcmp(ha.m_posture.list, hb.m_posture.list, sizeof(ha.m_posture.list)) == 0 &&
           std::memcmp(&ha.m_force, &hb.m_force, sizeof(stVector3)) == 0;
}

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
    EXPECT_EQ(race.sound().m_boost_play, 0);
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
    EXPECT_EQ(race.sound().m_boost_play, 1);
    EXPECT_EQ(r.getBoostUseCount(PLAYER_ID_1), 1);

    r.setBoostPower(PLAYER_ID_1, 1.0f);
    race.car(0).input_(0.0f, 1.0f, 0.0f, true);
    EXPECT_EQ(r.getBoostUseCount(PLAYER_ID_1), 1) << "already boosting";
    EXPECT_EQ(race.sound().m_boost_play, 1);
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
        for (int i = 0; i < frames; ++i) {
            if (hhits && i == frames - 1) {
                clFragileManager::sm_pending = {
                    {false, clVector3(0.0f, 0.0f, 0.0f), 100, 0.1f, 0.5f, false},
                    {false, clVector3(0.0f, 0.0f, 0.0f), 250, 0.2f, 0.8f, false},
                };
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
    EXPECT_EQ(clBoostBonusManager::sm_orbs.size(), 1u);
    EXPECT_TRUE(clCarObject::isTakeDownFlag());
    EXPECT_EQ(race.sound().m_enemy_attack, 1);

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
    EXPECT_EQ(clBoostBonusManager::sm_orbs.size(), 1u);
    EXPECT_GE(r.getBoostPower(PLAYER_ID_1), before);
}
