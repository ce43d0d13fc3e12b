/*
 * Tests the computer car actor clCarEnemyObject in races on real stages and in a flat test world:
 * construction and its reports to the referee, lock-on counting, idle and crash controls, the
 * mirrored display, engine control, wall rays and the fallback control they feed, the radars, hit
 * reactions, jump panels, link records between two cabinets, and route driving by drive planes and
 * pass points. EnemyRace runs frames in the race order; FlatWorld replaces the ground and wall
 * layer so ray results rest only on the walls a test lays; placeRecord puts another car into the
 * referee without an actor so the radars can see it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "datawriter/course_grid.h"
#include "kelmor/car/car_collision.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/race/race_service.h"
#include "netbox/network.h"
#include "support/race_harness.h"

using namespace nsKelmorGameDef;

namespace {

typedef nsSystem::nsMath::clVector3f V;

// A race on a real stage with computer car actors in the race frame's
// order: input and step for every actor, then the hit pass, then the
// referee. The harness's player truck stands in slot 0.
class EnemyRace {
public:
    // No computer cars come from the harness; the cars under test are added by hand, and the
    // collision list starts empty.
    explicit EnemyRace(int hstage = STAGE_ID_GRAND_CANYON, emGameMode hmode = GAME_MODE_SINGLE, int hversus = 0)
    {
        raceharness::Setup s;
        s.stage = hstage;
        s.computer_cars = 0;
        s.mode = hmode;
        s.versus_players = hversus;
        m_race = std::make_unique<raceharness::RaceHarness>(s);
        clCarCollision::clear();
    }
    ~EnemyRace()
    {
        // Cleared before the cars go, since it was handed their pointers.
        clCarCollision::clear();
        m_cars.clear();
    }

    clCarEnemyObject& addAt(emPlayerId hid, float hx, float hz, float hdir)
    {
        // A parameter record for a Q2_A car at a chosen place and heading in degrees.
        clCarObjectParam p;
        p.m_player_id = hid;
        p.m_car_id = CAR_ID_Q2_A;
        p.m_x = hx;
        p.m_z = hz;
        p.m_dir = hdir;
        m_cars.push_back(std::make_unique<clCarEnemyObject>(hid, p, true));
        // Registered for hits and marked running, so the referee counts it live.
        clCarCollision::addRegistCar(m_cars.back().get());
        rule().setRaceStatus(hid, RACE_STATUS_RUNNING);
        return *m_cars.back();
    }
    clCarEnemyObject& add(emPlayerId hid)
    {
        // The grid slot of that id from the game settings, so the car starts where the race puts
        // it.
        stGridSetting g = clGameIo::getInstance().getGridSettingParam(hid);
        return addAt(hid, g.m_x, g.m_z, g.m_dir);
    }

    void frame()
    {
        for (auto& c : m_cars) {
            // Zero inputs each frame, so the actor drives by its own decisions; the idle flag
            // comes from m_idle before the step.
            c->input(0.0f, 0.0f, 0.0f, false);
            c->setIdleFlag(m_idle);
            c->update();
        }
        // All cars step before any hit is checked; the referee runs last.
        for (auto& c : m_cars) c->updateHit();
        rule().update(true);
    }

    clCarEnemyObject& car(int i = 0) { return *m_cars[i]; }
    // Cars made from now on drive by their wall rays.
    void dropRoute() { clRaceService::getInstance().getDrive().m_initialized = false; }
    clGameRule& rule() { return m_race->rule(); }

    // A referee record for a car slot no actor drives.
    void placeRecord(emPlayerId hid, const V& hpos, float hkmh_along_z)
    {
        // An identity posture, so the record heads along +z; its force is km/h over 3.6 along z,
        // so 100 km/h gives 27.78.
        clMatrix m;
        m.identity();
        m.setTrans(hpos.m_x, hpos.m_y, hpos.m_z);
        rule().setCarPosition(hid, hpos);
        rule().setCarPosture(hid, m);
        rule().setCarForce(hid, V(0.0f, 0.0f, hkmh_along_z / 3.6f));
    }

    std::unique_ptr<raceharness::RaceHarness> m_race;
    std::vector<std::unique_ptr<clCarEnemyObject>> m_cars;
    bool m_idle = false;
};

// A flat, open world in place of the stage's ground, with only the walls a
// test lays: vertical quads from p0 to p1 that face the right of that run.
class FlatWorld {
public:
    FlatWorld()
    {
        // Tiles of 400 from -4000 to 4000 on each axis, 20 by 20 tiles, each split into two
        // triangles at height 0.
        std::vector<coursegrid::Triangle> mesh;
        const float h = 4000.0f, tile = 400.0f;
        for (float x = -h; x < h; x += tile) {
            for (float z = -h; z < h; z += tile) {
                mesh.push_back({{{x, 0, z}, {x + tile, 0, z + tile}, {x + tile, 0, z}}, 1});
                mesh.push_back({{{x, 0, z}, {x, 0, z + tile}, {x + tile, 0, z + tile}}, 1});
            }
        }
        m_grid = coursegrid::buildGroundGrid(mesh);
        // The ground now comes from this grid, and an empty wall layer is laid so no stage wall is
        // left.
        clGroundColl::setGround(m_grid->header(), nullptr);
        setWalls({});
    }

    struct Wall {
        float x0, z0, x1, z1;
    };
    void setWalls(const std::vector<Wall>& hwalls)
    {
        // Each wall is a quad from height -50 to 100 between its two ends.
        m_walls.clear();
        for (const Wall& w : hwalls) {
            m_walls.push_back({{{w.x0, -50, w.z0}, {w.x1, -50, w.z1}, {w.x1, 100, w.z1}, {w.x0, 100, w.z0}}, 4});
        }
        // The layer manager is made anew each call, so only this call's walls stand; the header
        // points at m_walls' storage, which the object keeps.
        clPlaneHitLayerManager::destroy();
        stPlaneHeader head = {m_walls.data(), static_cast<int>(m_walls.size())};
        clPlaneHitLayerManager::create()->createLayer(PLANE_LAYER_ID_GROUND, head, 16);
    }
    // Walls beside a car at the origin heading +z (its left is +x).
    static Wall leftWall(float hd) { return {hd, -3000, hd, 3000}; }
    static Wall rightWall(float hd) { return {-hd, 3000, -hd, -3000}; }
    static Wall wallAhead(float hd) { return {3000, hd, -3000, hd}; }

private:
    std::unique_ptr<coursegrid::GroundGrid> m_grid;
    std::vector<stPlane> m_walls;
};

void setEnemySpeed(clEnemyCar& hcar, float hkmh)
{
    // Posture entries 8 and 10 give the level heading, scaled to km/h over 3.6, so 90 km/h gives
    // length 25.
    clVector3 f(hcar.m_posture.list[8], 0.0f, hcar.m_posture.list[10]);
    f.normalize();
    f *= hkmh / 3.6f;
    hcar.setForce(&f);
}

}  // namespace

TEST(EnemyCar, ConstructionReportsTheCarAndOwnsItsTuning)
{
    EnemyRace race;
    clCarEnemyObject& car = race.add(static_cast<emPlayerId>(7));
    clGameRule& r = race.rule();
    ASSERT_TRUE(r.isCarLive(static_cast<emPlayerId>(7)));
    float x, y, z;
    r.getCarPosition(static_cast<emPlayerId>(7), &x, &y, &z);
    // The referee's position for the new car matches the actor's.
    EXPECT_EQ(x, car.getPosition().x);
    EXPECT_EQ(z, car.getPosition().z);

    // The copy owns its engine record: the manager's row stays as loaded.
    const stEnemyCarStatus& row =
        clRaceService::getInstance().getRaceEnamyCarStatusManager().getStatus(static_cast<emPlayerId>(7));
    stEnemyCarStatus& own = car.getCarStatus_();
    // The copy's engine record is a separate object with the same members and values, so the
    // change below reaches only the copy.
    ASSERT_NE(own.m_engine_status, row.m_engine_status);
    ASSERT_EQ(own.m_engine_status->m_member, row.m_engine_status->m_member);
    EXPECT_EQ(own.m_engine_status->m_list[2].value, row.m_engine_status->m_list[2].value);
    own.m_engine_status->m_list[2].value += 1.0f;
    EXPECT_NE(own.m_engine_status->m_list[2].value, row.m_engine_status->m_list[2].value);

    EXPECT_EQ(car.getEvasionBrakeLimitMin_(), 30.0f) << "from the demo car operation script";

    // The box follows the model scale of the copy.
    own.m_model_scale = {2.0f, 0.5f, 1.0f};
    // A frame is stepped so the box takes the new scale.
    race.frame();
    const clOBB& box = *car.getObbPtr();
    // Scales 2 left, 0.5 up and 1 along give half-lengths 24, 5 and 24; the radius is the length
    // of those three.
    EXPECT_EQ(box.getLengthLeft(), 24.0f);
    EXPECT_EQ(box.getLengthUp(), 5.0f);
    EXPECT_EQ(box.getLengthAt(), 24.0f);
    EXPECT_FLOAT_EQ(box.getRadius(), std::sqrt(24.0f * 24.0f + 5.0f * 5.0f + 24.0f * 24.0f));

    // The engine sound follows the car; it stops with the actor.
    clRaceSound& sound = clRaceService::getInstance().getRaceSound();
    // The race's only car takes the first sound record.
    EXPECT_EQ(sound.callRecord().m_position[0][0], car.getPosition().z);
    // The sound record stores z before x in its position row.
    EXPECT_EQ(sound.callRecord().m_position[0][2], car.getPosition().x);
    race.m_cars.clear();
    // Freeing the actor stops the engine sound.
    EXPECT_EQ(sound.callRecord().m_engine_stop, 1);
}

TEST(EnemyCar, NotLiveCarsAreNotSteppedAndLockOnCounts)
{
    EnemyRace race;
    clCarEnemyObject& car = race.add(static_cast<emPlayerId>(4));
    // A slot marked unused is not live, and ten frames leave the car where it was.
    race.rule().mimp_car_list[4].m_used = false;
    const clVector3 before = car.getPosition();
    for (int i = 0; i < 10; ++i) race.frame();
    EXPECT_EQ(car.getPosition().z, before.z);
    EXPECT_FALSE(race.rule().isCarLive(static_cast<emPlayerId>(4)));

    race.rule().mimp_car_list[4].m_used = true;
    // Lock-on counting: the count rises by one each frame while the state is nonzero, setting the
    // same state again keeps it, a new state resets it to 0, and state 0 does not count.
    car.setLockOnState(1);
    race.frame();
    race.frame();
    EXPECT_EQ(car.getLockOnStateCount(), 2);
    car.setLockOnState(1);
    race.frame();
    EXPECT_EQ(car.getLockOnStateCount(), 3) << "the same state keeps counting";
    car.setLockOnState(2);
    EXPECT_EQ(car.getLockOnStateCount(), 0);
    car.setLockOnState(0);
    race.frame();
    EXPECT_EQ(car.getLockOnStateCount(), 0);
}

TEST(EnemyCar, IdleCarsDoNotTurnAndCrashedCarsGetNoControls)
{
    EnemyRace race;
    FlatWorld world;
    // A wall 40 to the left makes the wall-ray control steer 0.6, so there is a steer to see.
    world.setWalls({FlatWorld::leftWall(40.0f)});  // the fallback steers right at 0.6
    // Dropped before the car is made, so the car drives by its wall rays.
    race.dropRoute();
    clCarEnemyObject& car = race.addAt(static_cast<emPlayerId>(4), 0.0f, 0.0f, 0.0f);
    clEnemyCar& p = *car.getCarLogic_();

    race.m_idle = true;
    const float dir = p.m_dir;
    race.frame();
    EXPECT_EQ(car.getSteer_(), 0.6f);
    // While idle the car applies a tenth of its steer decision, 0.06, with full accelerator, yet
    // barely turns.
    EXPECT_FLOAT_EQ(p.m_exec_steer, 0.06f);
    EXPECT_EQ(p.m_exec_accel, 1.0f);
    EXPECT_NEAR(p.m_dir, dir, 0.5f) << "no direct turn before the start";

    race.m_idle = false;
    race.frame();
    // Once running, the 0.6 steer lowers m_dir by more than a degree in one frame.
    EXPECT_LT(p.m_dir, dir - 1.0f) << "a positive steer turns away from the left";

    // A spin leaves the car no controls at all and sets the referee's crash flag for its slot.
    car.getCarCrash_().setSpinCrash(clVector3(0.0f, 0.0f, 1.0f), clVector3(1.0f, 0.0f, 0.0f), 0.5f, 30);
    race.frame();
    EXPECT_EQ(p.m_exec_steer, 0.0f);
    EXPECT_EQ(p.m_exec_accel, 0.0f);
    EXPECT_EQ(p.m_exec_brake, 0.0f);
    EXPECT_TRUE(race.rule().mimp_car_list[4].m_crash);
}

TEST(EnemyCar, MirroredStartFlipsOnlyTheDisplay)
{
    EnemyRace race;
    clCarEnemyObject& car = race.add(static_cast<emPlayerId>(4));
    race.frame();
    // The display posture is 8 times the camera posture: M[0] is 8 times list[0], and M[13] is the
    // camera's height less 4.
    const float x0 = car.getCarDisp_().m_posture_matrix.M[0];
    const float cam0 = car.getCarLogic_()->m_cam_posture.list[0];
    EXPECT_FLOAT_EQ(x0, 8.0f * cam0);
    EXPECT_FLOAT_EQ(car.getCarDisp_().m_posture_matrix.M[13], car.getCarLogic_()->m_cam_posture.list[13] - 4.0f);

    // With mirror mode and the start flip the display's M[0] and its steer, 0.075 times the logic
    // steer, change sign, while M[5] keeps its sign.
    clGameIo::getInstance().setMirrorMode(true);
    clGameIo::getInstance().setMirrorModeStartFlip(true);
    race.frame();
    const clEnemyCar& p = *car.getCarLogic_();
    EXPECT_FLOAT_EQ(car.getCarDisp_().m_posture_matrix.M[0], -8.0f * p.m_cam_posture.list[0]);
    EXPECT_FLOAT_EQ(car.getCarDisp_().m_posture_matrix.M[5], 8.0f * p.m_cam_posture.list[5]);
    EXPECT_FLOAT_EQ(car.getCarDisp_().m_steer, -0.075f * p.m_steer);
}

TEST(EnemyCar, EngineControlIsAFifthOfTheRpmWithin0To800)
{
    struct Case {
        float rpm;
        int ctrl;
    } cases[] = {{-10.0f, 0}, {0.0f, 0}, {1002.0f, 200}, {3999.0f, 799}, {4000.0f, 800}, {1.0e12f, 800}};
    for (const Case& c : cases) {
        EXPECT_EQ(clCarEnemyObject::engineControl_(c.rpm), c.ctrl) << c.rpm;
    }
}

TEST(EnemyCar, WallRaysFindTheNearestWallAtEveryLength)
{
    EnemyRace race;
    FlatWorld world;
    clCarEnemyObject& car = race.addAt(static_cast<emPlayerId>(4), 0.0f, 0.0f, 0.0f);
    // The rays start 15 above the car's position.
    const float y = car.getPosition().y + 15.0f;

    // No wall yet: both rays zero, so the left counts as roomier with range 0.
    clCarEnemyObject::stEvasionChkWall w;
    // No wall: both rays are 0, dir 1 names the left and range is 0.
    car.evasionChkWall_(&w);
    EXPECT_EQ(w.dir, 1);
    EXPECT_EQ(w.range, 0.0f);

    // A wall in each length's reach, and one beyond the last: the layer
    // stops a ray 2 short of the wall.
    for (float d : {150.0f, 199.0f, 350.0f, 599.0f, 750.0f, 950.0f}) {
        // Each distance lies in reach of some ray length; the hit stops 2 short, so a wall at 150
        // reads 148.
        world.setWalls({FlatWorld::leftWall(d)});
        car.evasionChkWall_(&w);
        const nsCarSearch::clRay& l = car.getLeftRay_();
        EXPECT_NEAR(l.m_length, d - 2.0f, 0.01f) << d;
        EXPECT_NEAR(l.m_end.m_x, d - 2.0f, 0.01f) << d;
        EXPECT_EQ(l.m_end.m_y, y);
        EXPECT_NEAR(l.m_dir.m_x, 1.0f, 1e-6f);
        // dir points to the side with the longer ray and range holds the shorter one; the right
        // ray is still 0 here.
        EXPECT_EQ(w.dir, 1);
        EXPECT_EQ(w.range, 0.0f) << "the right ray was never found";
    }
    world.setWalls({FlatWorld::leftWall(1100.0f)});
    car.evasionChkWall_(&w);
    // 1100 is out of reach: no hit keeps the last left ray, 950 - 2 = 948.
    EXPECT_NEAR(car.getLeftRay_().m_length, 948.0f, 0.01f) << "no hit within 1000 keeps the last wall";

    // A right wall found once is compared from then on.
    world.setWalls({FlatWorld::rightWall(300.0f)});
    car.evasionChkWall_(&w);
    EXPECT_NEAR(car.getRightRay_().m_length, 298.0f, 0.01f);
    EXPECT_NEAR(car.getRightRay_().m_dir.m_x, -1.0f, 1e-6f);
    EXPECT_EQ(w.dir, 1);
    // With the left ray 948 kept and the right 298, the left is roomier and range is the right's
    // 298.
    EXPECT_NEAR(w.range, 298.0f, 0.01f);
    world.setWalls({FlatWorld::leftWall(100.0f)});
    car.evasionChkWall_(&w);
    // A left wall at 100 gives 98, now shorter than the right's kept 298, so dir turns to -1 and
    // range to 98.
    EXPECT_EQ(w.dir, -1);
    EXPECT_NEAR(w.range, 98.0f, 0.01f);
}

TEST(EnemyCar, RadarEvasionSteersAwayUnlessTheWallOnThatSideIsClose)
{
    EnemyRace race;
    FlatWorld world;
    clCarEnemyObject& car = race.addAt(static_cast<emPlayerId>(4), 0.0f, 0.0f, 0.0f);
    const emPlayerId other = static_cast<emPlayerId>(9);
    // left: the other car on this car's left (+x); right: on its right.
    struct Case {
        float side;
        float steer;
        int wall_dir;
        float range;
        float expect;
    } cases[] = {
        {1.0f, 0.0f, 1, 50.0f, -1.0f},  {1.0f, 0.0f, 1, 51.0f, 1.0f},   {1.0f, 0.5f, 1, 10.0f, 0.5f},
        {1.0f, -0.5f, 1, 50.0f, -0.5f}, {1.0f, -0.5f, -1, 10.0f, 1.0f}, {1.0f, -0.5f, 1, 51.0f, 1.0f},
        {-1.0f, 0.0f, -1, 50.0f, 1.0f}, {-1.0f, 0.0f, -1, 51.0f, -1.0f}, {-1.0f, -0.5f, -1, 10.0f, -0.5f},
        {-1.0f, 0.5f, -1, 50.0f, 0.5f}, {-1.0f, 0.5f, 1, 10.0f, -1.0f},
    };
    // With the other car 60 ahead and 15 to one side, the steer becomes full away from it: +1 for
    // a car on the left, -1 for one on the right. When the wall on that away side is 50 or nearer
    // (range at most 50, dir pointing the other way), a car already steering keeps its steer and
    // one going straight steers fully toward the other car's side instead; 51 counts as clear.
    for (const Case& c : cases) {
        // At 100 km/h the other is not slow enough to brake for.
        race.placeRecord(other, V(15.0f * c.side, 0.0f, 60.0f), 100.0f);
        car.setDecisions_(c.steer, 1.0f, 0.0f);
        clCarEnemyObject::stEvasionChkWall w;
        w.dir = c.wall_dir;
        w.range = c.range;
        car.updateRadarEvasion_(w);
        EXPECT_EQ(car.getSteer_(), c.expect) << c.side << " " << c.steer << " " << c.wall_dir << " " << c.range;
        // Evasion leaves the accelerator at 1.
        EXPECT_EQ(car.getAccel_(), 1.0f);
    }

    // An obstacle slower than 30 km/h brakes a car above 90 km/h only.
    struct Brake {
        float own;
        float other;
        float brake;
    } brakes[] = {{91.0f, 29.0f, 1.0f}, {90.0f, 29.0f, 0.0f}, {120.0f, 31.0f, 0.0f}};
    // Braking needs both the other under 30 km/h and this car above 90; 90 itself, or an other at
    // 31, does not brake, and the accelerator stays 1 either way.
    for (const Brake& b : brakes) {
        race.placeRecord(other, V(15.0f, 0.0f, 60.0f), b.other);
        setEnemySpeed(*car.getCarLogic_(), b.own);
        car.setDecisions_(0.0f, 1.0f, 0.0f);
        car.updateRadarEvasion_(clCarEnemyObject::stEvasionChkWall());
        EXPECT_EQ(car.getBrake_(), b.brake) << b.own << " " << b.other;
        EXPECT_EQ(car.getAccel_(), 1.0f);
    }

    // Nobody in the fan: nothing changes.
    race.placeRecord(other, V(0.0f, 0.0f, -300.0f), 0.0f);
    // 300 behind is outside the radar's forward area, so the steer decision stays.
    car.setDecisions_(0.25f, 1.0f, 0.0f);
    car.updateRadarEvasion_(clCarEnemyObject::stEvasionChkWall());
    EXPECT_EQ(car.getSteer_(), 0.25f);
}

TEST(EnemyCar, BrakeRadarBrakesBehindASlowerCarThatStillMoves)
{
    EnemyRace race;
    FlatWorld world;
    clCarEnemyObject& car = race.addAt(static_cast<emPlayerId>(4), 0.0f, 0.0f, 0.0f);
    const emPlayerId other = static_cast<emPlayerId>(12);
    struct Case {
        float other;
        bool brakes;
    } cases[] = {{60.0f, true}, {99.0f, true}, {100.0f, false}, {130.0f, false}, {31.0f, true}, {29.0f, false}};
    // With this car at 100 km/h and the other 120 ahead, it brakes for 31, 60 and 99 km/h but not
    // for 29, 100 or 130; braking also drops the accelerator to 0.
    for (const Case& c : cases) {
        race.placeRecord(other, V(0.0f, 0.0f, 120.0f), c.other);
        setEnemySpeed(*car.getCarLogic_(), 100.0f);
        car.setDecisions_(0.0f, 1.0f, 0.0f);
        car.updateRadarBrake_();
        EXPECT_EQ(car.getBrake_(), c.brakes ? 1.0f : 0.0f) << c.other;
        EXPECT_EQ(car.getAccel_(), c.brakes ? 0.0f : 1.0f) << c.other;
    }
}

TEST(EnemyCar, FallbackControlSteersByFourWallRays)
{
    EnemyRace race;
    FlatWorld world;
    clCarEnemyObject& car = race.addAt(static_cast<emPlayerId>(4), 0.0f, 0.0f, 0.0f);
    typedef FlatWorld W;
    struct Case {
        const char* name;
        std::vector<W::Wall> walls;
        float steer;
    } cases[] = {
        {"open road", {}, 0.0f},
        {"left wall", {W::leftWall(40.0f)}, 0.6f},
        {"right wall", {W::rightWall(40.0f)}, -0.6f},
        {"right wall nearer", {W::leftWall(60.0f), W::rightWall(40.0f)}, -0.6f},
        {"left wall nearer", {W::leftWall(40.0f), W::rightWall(60.0f)}, 0.6f},
        {"both sides equal, right way blocked", {W::leftWall(40.0f), W::rightWall(40.0f), {-2.0f, 500.0f, -5.0f, 500.0f}}, 0.0f},
        // Head-on: both forward rays equally far, the left one decides.
        {"wall ahead", {W::wallAhead(300.0f)}, -1.0f},
        // A slanted wall ahead, nearer on the left: turn right, away from it.
        {"slanted wall", {{300.0f, 200.0f, -300.0f, 500.0f}}, 1.0f},
        {"slanted other way", {{300.0f, 500.0f, -300.0f, 200.0f}}, -1.0f},
        {"side and ahead", {W::rightWall(40.0f), W::wallAhead(300.0f)}, -1.0f},
    };
    // One side wall steers 0.6 away from it, the nearer wall deciding when there are two; equal
    // sides with the right way blocked ahead give 0; a wall ahead gives a full steer of 1, away
    // from the side where it is nearer.
    for (const Case& c : cases) {
        world.setWalls(c.walls);
        // At 10 km/h the speed rule does not brake, so each case reads accel 1 and brake 0.
        setEnemySpeed(*car.getCarLogic_(), 10.0f);
        car.updateControl_();
        EXPECT_EQ(car.getSteer_(), c.steer) << c.name;
        EXPECT_EQ(car.getAccel_(), 1.0f) << c.name;
        EXPECT_EQ(car.getBrake_(), 0.0f) << c.name;
    }

    // Fast and turning: brake; fast and straight: full accelerator.
    world.setWalls({W::leftWall(40.0f)});
    setEnemySpeed(*car.getCarLogic_(), 44.0f * 3.6f);  // squared 1936
    // At 44 m/s while steering 0.6 the control brakes instead of accelerating; with no wall, and
    // so no steer, it accelerates fully at the same speed.
    car.updateControl_();
    EXPECT_EQ(car.getSteer_(), 0.6f);
    EXPECT_EQ(car.getAccel_(), 0.0f);
    EXPECT_EQ(car.getBrake_(), 1.0f);
    world.setWalls({});
    car.updateControl_();
    EXPECT_EQ(car.getAccel_(), 1.0f);
    EXPECT_EQ(car.getBrake_(), 0.0f);
}

TEST(EnemyCar, HitsReactByFaceAndTheOtherCarsKind)
{
    EnemyRace race;
    FlatWorld world;
    clRaceCarCollitionReaction& react = clRaceService::getInstance().getRaceCarCollitionReaction();
    clGameRule& r = race.rule();
    const emPlayerId comp = static_cast<emPlayerId>(5);
    const emPlayerId player = PLAYER_ID_1;
    // The computer and player slots get records 30 to the side at 50 km/h, and the player slot is
    // marked running.
    race.placeRecord(comp, V(30.0f, 0.0f, 0.0f), 50.0f);
    race.placeRecord(player, V(30.0f, 0.0f, 0.0f), 50.0f);
    r.setRaceStatus(player, RACE_STATUS_RUNNING);

    struct Case {
        std::vector<clOBB::emObbSurfaceIndex> faces;
        emPlayerId other;
        bool boost;
        bool spin_enable;
        bool spinning;
        int mode;        // this car's reaction afterwards
        bool pushed;
        bool spins;
        int attacks;     // the other car's attack count gained
        bool front_flag;
    } cases[] = {
        {{clOBB::OBB_ID_L}, comp, false, true, false, CAR_COLLITION_MODE_EE_FORWARD, true, false, 0, false},
        {{clOBB::OBB_ID_R}, player, false, true, false, CAR_COLLITION_MODE_EP_FORWARD, true, false, 0, false},
        {{clOBB::OBB_ID_F}, comp, false, true, false, CAR_COLLITION_MODE_EE_BACK, true, false, 0, true},
        {{clOBB::OBB_ID_F}, player, false, true, false, CAR_COLLITION_MODE_PE_BACK, true, false, 0, true},
        {{clOBB::OBB_ID_B}, comp, false, true, false, CAR_COLLITION_MODE_EE_FORWARD, true, false, 0, false},
        {{clOBB::OBB_ID_B}, player, false, true, false, CAR_COLLITION_MODE_EP_FORWARD, true, false, 0, false},
        // Left and front together: only the left counts.
        {{clOBB::OBB_ID_F, clOBB::OBB_ID_L}, comp, false, true, false, CAR_COLLITION_MODE_EE_FORWARD, true, false, 0,
         false},
        // Top and bottom are never evaluated.
        {{clOBB::OBB_ID_U, clOBB::OBB_ID_D}, comp, false, true, false, CAR_COLLITION_MODE_TERMINAL, false, false, 0,
         false},
        // A boosting player rams: takedown spin, counted, its reaction cancelled.
        {{clOBB::OBB_ID_L}, player, true, true, false, CAR_COLLITION_MODE_TERMINAL, false, true, 1, false},
        // A car that may not spin gets the ordinary reaction.
        {{clOBB::OBB_ID_L}, player, true, false, false, CAR_COLLITION_MODE_EP_FORWARD, true, false, 0, false},
        // Already spinning: nothing at all.
        {{clOBB::OBB_ID_B}, player, true, true, true, CAR_COLLITION_MODE_TERMINAL, false, true, 0, false},
        // Spinning and hit by a computer car: no reaction, still pushed.
        {{clOBB::OBB_ID_B}, comp, false, true, true, CAR_COLLITION_MODE_TERMINAL, true, true, 0, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        // A fresh car each case: no spin, no link flag.
        race.m_cars.clear();
        clCarCollision::clear();
        clCarEnemyObject& car = race.addAt(static_cast<emPlayerId>(4), 0.0f, 0.0f, 0.0f);
        // spin_enable on the copy decides whether a ram may spin this car.
        car.getCarStatus_().m_spin_enable = c.spin_enable;
        r.mimp_car_list[player].m_boost_now = c.boost;
        // Both reactions are cancelled so nothing carries over from the last case; the player then
        // gets one that a counted ram can be seen to end.
        react.cancel(car.getPlayerId());
        react.cancel(player);
        react.setReaction(player, CAR_COLLITION_MODE_PP_BACK, V(0.0f), V(0.0f, 0.0f, 10.0f), V(0.0f));
        if (c.spinning) {
            car.getCarCrash_().setSpinCrash(clVector3(0.0f, 0.0f, 1.0f), clVector3(1.0f, 0.0f, 0.0f), 0.5f, 30);
        }
        // The attack count is read first so only this case's gain is compared.
        const int attacks = r.mimp_car_list[c.other].m_attack_count;
        const clVector3 before = car.getPosition();
        car.resetCarHitResult_();
        for (clOBB::emObbSurfaceIndex f : c.faces) {
            // Each face reports a hit by the other car with a push of 2 along x.
            car.setCarHitState(f, c.other, V(0.0f), V(2.0f, 0.0f, 0.0f));
        }
        car.updateCarHitResult_();
        EXPECT_EQ(react.getReaction(car.getPlayerId()).mode, c.mode) << i;
        EXPECT_EQ(car.getPosition().x != before.x, c.pushed) << i;
        if (c.pushed) {
            // A push of 2 along x moves the car 1.6 the other way, in its place and its posture's
            // translation alike.
            EXPECT_FLOAT_EQ(car.getPosition().x, before.x - 1.6f) << i;
            EXPECT_FLOAT_EQ(car.getCarLogic_()->m_posture.list[12], before.x - 1.6f) << i;
        }
        // A spin is expected for the boosting ram onto a car allowed to spin, and in the cases
        // already spinning.
        EXPECT_EQ(car.getCarCrash_().getMode() == clCarEnemyObject::tdCrash::CRASH_MODE_SPIN, c.spins) << i;
        // A counted ram adds one to the rammer's attack count.
        EXPECT_EQ(r.mimp_car_list[c.other].m_attack_count - attacks, c.attacks) << i;
        if (c.other == player && c.attacks > 0) {
            EXPECT_EQ(react.getReaction(player).mode, CAR_COLLITION_MODE_TERMINAL) << "the rammer's reaction ends";
        }
        // Only a front hit sets the front flag in the link record.
        EXPECT_EQ(car.getSendCommData_().car_hit_f != 0, c.front_flag) << i;
    }
}

namespace {

// A computer car set on a line through the stage's first jump panel, its
// front point hfrom before the panel (negative: beyond it), heading along
// the course, at the given speed.
struct PanelRun {
    clVector3 centre;
    clVector3 along;  // the course direction through the panel

    explicit PanelRun(const clJumpActionAreaManager& harea)
    {
        const stJumpActionPlane& p = harea.getPlane(0).m_plane;
        centre.zero();
        for (const stVector3& v : p.m_p) {
            // The centre is the mean of the panel's four corners.
            centre.x += v.x * 0.25f;
            centre.y += v.y * 0.25f;
            centre.z += v.z * 0.25f;
        }
        // The panel reports the opposite of this normal, and a crossing
        // against the reported one starts a jump.
        const clVector3& n = harea.getPlane(0).m_hit.m_normal;
        // The course direction is the normal laid flat and made unit length.
        along.init(n.x, 0.0f, n.z);
        along.normalize();
    }
    // Puts the car's front point hfront before the panel, facing hfacing
    // times the course direction.
    void place(clEnemyCar& hcar, float hfront, float hfacing) const
    {
        // The heading in degrees from the facing direction, atan2 of x over z so that heading 0 is
        // +z.
        const float dir = std::atan2(along.x * hfacing, along.z * hfacing) * 57.29578f;
        clMatrix m;
        m.identity();
        m.rotateAY(dir * 0.017453292f);
        const float* f = m.list;
        // The car's centre stands 13 behind its front point along its heading, so hfront is
        // measured from the front point.
        clVector3 p(centre.x - along.x * hfront - 13.0f * f[8], centre.y, centre.z - along.z * hfront - 13.0f * f[10]);
        m.setTrans(&p);
        hcar.setPostureWithTranslate(&m);
    }
};

// The force along the car's heading whose length times 3.6 is exactly hkmh
// in single precision.
float exactForce(float hkmh)
{
    // Starts at kmh / 3.6 and steps one float at a time down while the product is too large and up
    // while too small, so f * 3.6 lands on kmh when some float does; the callers assert that it
    // did.
    float f = hkmh / 3.6f;
    while (f * 3.6f > hkmh) f = std::nextafter(f, 0.0f);
    while (f * 3.6f < hkmh) f = std::nextafter(f, 100.0f);
    return f;
}

}  // namespace

TEST(EnemyCar, JumpActionStartsOnlyForwardAbove100AndEndsAtLanding)
{
    EnemyRace race;
    // The stage's first jump panel.
    const PanelRun run(clRaceService::getInstance().getJumpActionAreaManager());
    struct Case {
        float kmh;
        float facing;  // 1 along the course, -1 backwards
        bool starts;
    } cases[] = {{100.0f, 1.0f, false}, {101.0f, 1.0f, true}, {150.0f, -1.0f, false}};
    for (const Case& c : cases) {
        race.m_cars.clear();
        clCarCollision::clear();
        clCarEnemyObject& car = race.add(static_cast<emPlayerId>(4));
        clEnemyCar& p = *car.getCarLogic_();
        // Forward: from 10 before the panel to 10 beyond; backwards the
        // reverse, facing back down the course.
        run.place(p, c.facing > 0.0f ? 10.0f : -10.0f, c.facing);
        // The first call sees the car before the panel and the second after it, so the crossing
        // falls between them.
        car.updateJumpAction_();
        run.place(p, c.facing > 0.0f ? -10.0f : 10.0f, c.facing);
        // An exact force, so 100 km/h really reads 100, as the assert checks.
        const float f = exactForce(c.kmh);
        clVector3 v(0.0f, 0.0f, f);  // only the length counts
        p.setForce(&v);
        ASSERT_EQ(p.m_force.length() * 3.6f, c.kmh);
        // A downward force is set so the test can see a started jump clear it to 0.
        p.m_down.y = -3.0f;
        car.updateJumpAction_();
        // Exactly 100 does not start a jump and 101 does; a car crossing backwards does not, even
        // at 150.
        EXPECT_EQ(car.isJumpAction_(), c.starts) << c.kmh << " " << c.facing;
        EXPECT_EQ(p.m_down.y, c.starts ? 0.0f : -3.0f);
        if (!c.starts) {
            continue;
        }
        // Air control: full accelerator pitches the car about its left
        // axis by the scale, within the limit (0.02 rad of the demo script).
        car.setDecisions_(0.0f, 1.0f, 0.0f);
        p.m_fly = true;
        const clMatrix before = p.m_posture;
        car.updateJumpAction_();
        const float* a = before.list;
        const float* b = p.m_posture.list;
        // The heading axis moved by 0.02 rad: the old and new headings dot to cos 0.02.
        EXPECT_NEAR(a[8] * b[8] + a[9] * b[9] + a[10] * b[10], std::cos(0.02f), 1e-6f);
        // The left axis stays put, and so does the translation.
        EXPECT_NEAR(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], 1.0f, 1e-5f) << "about the left axis";
        EXPECT_EQ(b[12], a[12]);
        EXPECT_NEAR(p.m_dir, std::atan2(b[8], b[10]) * 57.29578f, 1e-3f);
        // Landing ends it; the next crossing may start another.
        p.m_fly = false;
        // Landing is flying ended with the landing effect set.
        p.m_landing_effect = true;
        car.updateJumpAction_();
        EXPECT_FALSE(car.isJumpAction_());
    }

    // Flying without a jump action: no air control.
    race.m_cars.clear();
    clCarCollision::clear();
    clCarEnemyObject& car = race.add(static_cast<emPlayerId>(4));
    clEnemyCar& p = *car.getCarLogic_();
    // Flying without a started jump leaves all 16 posture entries as they were.
    p.m_fly = true;
    car.setDecisions_(1.0f, 1.0f, 0.0f);
    const clMatrix before = p.m_posture;
    car.updateJumpAction_();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.m_posture.list[i], before.list[i]);
}

namespace {

bool takeRecord(emPlayerId hid, stEnemyCarCommData* hout)
{
    // The id picks whose record to fetch; true takes it out, so a second fetch of it fails.
    hout->player_id = hid;
    return clRaceService::getInstance().getRaceEnemyCarCommManager().getCommData(hout, true);
}

}  // namespace

TEST(EnemyCarLink, OnlyTheDrivingCabinetOfAVersusRaceSends)
{
    {
        EnemyRace single;
        single.add(static_cast<emPlayerId>(4));
        single.frame();
        stEnemyCarCommData d;
        EXPECT_FALSE(takeRecord(static_cast<emPlayerId>(4), &d)) << "a single race sends nothing";
    }

    EnemyRace race(STAGE_ID_GRAND_CANYON, GAME_MODE_VERSUS, 2);
    clCarEnemyObject& car = race.add(static_cast<emPlayerId>(6));
    clGameIo& io = clGameIo::getInstance();
    struct Case {
        bool machine0_in_room;  // in a room this cabinet is not in
        emPlayerId own;
        bool sends;
    } cases[] = {
        {false, PLAYER_ID_1, true},
        {false, PLAYER_ID_2, false},
        {true, PLAYER_ID_1, false},
        {true, PLAYER_ID_2, true},
    };
    for (const Case& c : cases) {
        if (c.machine0_in_room) {
            clNetwork::getInstance().getClientReceiver().requestIn(0);
        }
        // The cabinet this race acts as; without machine 0 in a room only PLAYER_ID_1 sends, with
        // it only PLAYER_ID_2 does.
        io.setActiveMachineId(c.own);
        race.frame();
        stEnemyCarCommData d;
        ASSERT_EQ(takeRecord(car.getPlayerId(), &d), c.sends) << c.machine0_in_room << " " << c.own;
        if (!c.sends) {
            continue;
        }
        const clEnemyCar& p = *car.getCarLogic_();
        EXPECT_EQ(d.player_id, car.getPlayerId());
        EXPECT_EQ(d.position.m_x, p.m_tns.x);
        EXPECT_EQ(d.position.m_z, p.m_tns.z);
        EXPECT_EQ(d.force.m_z, p.m_force.z);
        // The record's angles are those enemyCarCommAngles gives for the car's posture with 0.
        const V a = enemyCarCommAngles(p.m_posture.list, 0.0f);
        EXPECT_EQ(d.posture.m_y, a.m_y);
        EXPECT_EQ(d.posture.m_z, a.m_z);
    }

    // A front hit flags every later record.
    io.setActiveMachineId(PLAYER_ID_2);
    car.resetCarHitResult_();
    // A front hit from slot 9.
    car.setCarHitState(clOBB::OBB_ID_F, static_cast<emPlayerId>(9), V(0.0f), V(0.0f));
    car.updateCarHitResult_();
    for (int i = 0; i < 3; ++i) {
        race.frame();
        stEnemyCarCommData d;
        ASSERT_TRUE(takeRecord(car.getPlayerId(), &d));
        // car_hit_f stays 1 in each of the three frames' records.
        EXPECT_EQ(d.car_hit_f, 1u);
        EXPECT_EQ(d.bit_flags, 2u) << "no other flag is sent";
    }
}

TEST(EnemyCarLink, AReceivedRecordPullsTheCarAFifthOfTheWayOnce)
{
    EnemyRace race(STAGE_ID_GRAND_CANYON, GAME_MODE_VERSUS, 2);
    clCarEnemyObject& car = race.add(static_cast<emPlayerId>(5));
    clRaceEnemyCarCommManager& comm = clRaceService::getInstance().getRaceEnemyCarCommManager();
    clEnemyCar& p = *car.getCarLogic_();
    const clVector3 start = p.m_tns;

    // Nothing received: nothing changes.
    car.updateCommRecv();
    EXPECT_EQ(p.m_tns.x, start.x);

    stEnemyCarCommData d;
    // A cleared record for this car with only force and posture filled, so its position is the
    // origin.
    clearEnemyCarCommData(&d, car.getPlayerId());
    d.force = V(1.0f, 2.0f, 3.0f);
    d.posture = V(0.1f, 0.7f, -0.2f);
    comm.setCommData(d);
    car.updateCommRecv();
    EXPECT_EQ(p.m_tns.x, start.x) << "a record at the origin is ignored";
    EXPECT_EQ(p.m_force.x, 0.0f);
    stEnemyCarCommData left;
    EXPECT_FALSE(takeRecord(car.getPlayerId(), &left)) << "and taken out";

    // Offsets of 100, 10 and -50 from the car's place.
    d.position = V(start.x + 100.0f, start.y + 10.0f, start.z - 50.0f);
    comm.setCommData(d);
    car.updateCommRecv();
    // The car moves a fifth of the way: 100 becomes 20, 10 becomes 2 and -50 becomes -10.
    EXPECT_FLOAT_EQ(p.m_tns.x, start.x + 20.0f);
    EXPECT_FLOAT_EQ(p.m_tns.y, start.y + 2.0f);
    EXPECT_FLOAT_EQ(p.m_tns.z, start.z - 10.0f);
    // m_old_tns keeps the place before the pull, and the posture's translation follows the new
    // one.
    EXPECT_EQ(p.m_old_tns.x, start.x);
    EXPECT_EQ(p.m_posture.list[12], p.m_tns.x);
    // The force is taken whole from the record.
    EXPECT_EQ(p.m_force.y, 2.0f);
    // The posture is rebuilt from the record's angles, and m_dir from its heading.
    const V back = enemyCarCommAngles(p.m_posture.list, 0.0f);
    EXPECT_NEAR(back.m_x, 0.1f, 1e-5f);
    EXPECT_NEAR(back.m_y, 0.7f, 1e-5f);
    EXPECT_NEAR(back.m_z, -0.2f, 1e-5f);
    EXPECT_NEAR(p.m_dir, std::atan2(p.m_posture.list[8], p.m_posture.list[10]) * 57.29578f, 1e-3f);

    // Used once.
    const float x = p.m_tns.x;
    car.updateCommRecv();
    EXPECT_EQ(p.m_tns.x, x);
}

TEST(EnemyCarLink, BlocksFromTheDrivingCabinetSteerASecondRace)
{
    const int frames = 90;
    const int cars = 3;
    std::vector<std::vector<uint8_t>> blocks;
    // One list of sent positions per frame, one entry per car.
    std::vector<std::vector<V>> owner(frames);
    {
        EnemyRace race(STAGE_ID_JUNGLE_MOUNTAIN, GAME_MODE_VERSUS, 2);
        clGameIo::getInstance().setActiveMachineId(PLAYER_ID_1);
        for (int i = 0; i < cars; ++i) race.add(static_cast<emPlayerId>(PLAYER_COM_TOP + i));
        clRaceEnemyCarCommManager& comm = clRaceService::getInstance().getRaceEnemyCarCommManager();
        // Three computer cars run 90 frames with this race acting as PLAYER_ID_1.
        for (int f = 0; f < frames; ++f) {
            race.frame();
            size_t size = 0;
            // The packet this frame sends, copied so it outlives the race.
            const uint8_t* b = comm.getPacket(&size);
            blocks.emplace_back(b, b + size);
            // What was sent: the place after the step, before any push.
            for (int i = 0; i < cars; ++i) {
                stEnemyCarCommData d;
                d.player_id = static_cast<emPlayerId>(PLAYER_COM_TOP + i);
                // false reads the record without taking it out.
                ASSERT_TRUE(comm.getCommData(&d, false));
                owner[f].push_back(d.position);
            }
        }
    }
    // 8 bytes plus 44 for each car: 140 for three.
    ASSERT_EQ(blocks.front().size(), 8u + 44u * cars);

    // The second cabinet: one frame's block acts in the next frame.
    EnemyRace race(STAGE_ID_JUNGLE_MOUNTAIN, GAME_MODE_VERSUS, 2);
    // The same stage and cars, this time acting as PLAYER_ID_2.
    clGameIo::getInstance().setActiveMachineId(PLAYER_ID_2);
    for (int i = 0; i < cars; ++i) race.add(static_cast<emPlayerId>(PLAYER_COM_TOP + i));
    // Pushed apart, so the pull shows.
    race.car(1).getCarLogic_()->m_tns.x += 30.0f;
    clRaceEnemyCarCommManager& comm = clRaceService::getInstance().getRaceEnemyCarCommManager();
    float worst = 0.0f;
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < cars; ++i) {
            clCarEnemyObject& car = race.car(i);
            const clVector3 before = car.getPosition();
            // The block set at the end of frame f - 1 acts here, before frame f steps.
            car.updateCommRecv();
            if (f == 0) {
                continue;
            }
            const V& r = owner[f - 1][i];
            const clVector3& after = car.getPosition();
            const float d0 = (V(before.x, before.y, before.z) - r).calcLength();
            const float d1 = (V(after.x, after.y, after.z) - r).calcLength();
            // Each pull leaves 0.8 of the distance to the position sent in the frame before, a
            // fifth taken off; the tolerance allows for float error.
            EXPECT_NEAR(d1, 0.8f * d0, 1e-3f + d0 * 1e-5f) << f << " " << i;
            worst = std::max(worst, d1);
        }
        race.frame();
        ASSERT_TRUE(comm.setPacket(blocks[f].data(), blocks[f].size()));
    }
    EXPECT_LT(worst, 30.0f) << "the copies follow the driving cabinet's cars";
}

TEST(EnemyCarRoute, FactorySpeedLimitsByMode)
{
    // A default pass point status with its mode and first two parameters set.
    auto status = [](emPassPointStatusMode hmode, float ha, float hb) {
        stPassPointStatus s = clPassPoint::defaultStatus();
        s.mode = hmode;
        s.param[0] = ha;
        s.param[1] = hb;
        return s;
    };
    struct Case {
        int stage;
        stPassPointStatus st;
        float kmh;
        float tmp_add;  // length of the add force before
        float accel, brake;
        float add_after;  // its length after
    } cases[] = {
        {STAGE_ID_FACTORY, status(PPSM_MODE0, 100.0f, 0.0f), 101.0f, 0.0f, 0.0f, 1.0f, 0.0f},
        {STAGE_ID_FACTORY, status(PPSM_MODE0, 100.0f, 0.0f), 100.0f, 0.0f, 1.0f, 0.0f, 0.0f},
        // No add force yet: the whole force, vertical part too, is pushed.
        {STAGE_ID_FACTORY, status(PPSM_MODE1, 100.0f, 0.0f), 99.0f, 0.0f, 1.0f, 0.0f,
         std::sqrt(99.0f / 3.6f * 99.0f / 3.6f + 49.0f) + 1.388889f},
        {STAGE_ID_FACTORY, status(PPSM_MODE1, 100.0f, 0.0f), 99.0f, 5.0f, 1.0f, 0.0f, 5.0f + 1.388889f},
        {STAGE_ID_FACTORY, status(PPSM_MODE1, 100.0f, 0.0f), 100.0f, 5.0f, 1.0f, 0.0f, 5.0f},
        {STAGE_ID_FACTORY, status(PPSM_MODE2, 100.0f, 80.0f), 130.0f, 5.0f, 0.0f, 1.0f, 5.0f},
        {STAGE_ID_FACTORY, status(PPSM_MODE2, 100.0f, 80.0f), 90.0f, 5.0f, 1.0f, 0.0f, 5.0f},
        {STAGE_ID_FACTORY, status(PPSM_MODE2, 100.0f, 80.0f), 100.0f, 5.0f, 1.0f, 0.0f, 5.0f},
        {STAGE_ID_FACTORY, status(PPSM_MODE2, 100.0f, 80.0f), 80.0f, 5.0f, 1.0f, 0.0f, 5.0f},
        {STAGE_ID_FACTORY, status(PPSM_MODE2, 100.0f, 80.0f), 70.0f, 5.0f, 1.0f, 0.0f, 5.0f + 1.388889f},
        {STAGE_ID_FACTORY, status(PPSM_TERMINAL, 1.0f, 1000.0f), 70.0f, 5.0f, 1.0f, 0.0f, 5.0f},
        {STAGE_ID_GRAND_CANYON, status(PPSM_MODE0, 100.0f, 0.0f), 150.0f, 0.0f, 1.0f, 0.0f, 0.0f},
        {STAGE_ID_ICE_SNOW, status(PPSM_MODE1, 100.0f, 0.0f), 50.0f, 5.0f, 1.0f, 0.0f, 5.0f},
    };
    // Only the stage id changes between cases; the car stays in the factory race.
    EnemyRace race(STAGE_ID_FACTORY);
    clCarEnemyObject& car = race.add(static_cast<emPlayerId>(4));
    clEnemyCar& p = *car.getCarLogic_();
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        clGameIo::getInstance().setStageId(static_cast<emStageId>(c.stage));
        // Straight along x, with a vertical part the rule does not count.
        clVector3 f(exactForce(c.kmh), 7.0f, 0.0f);
        ASSERT_EQ(f.x * 3.6f, c.kmh) << "an exact speed for the equal cases";
        // The force is exact along x, with a vertical part of 7 that the speed rule leaves out.
        p.setForce(&f);
        clVector3 a(0.0f, 0.0f, c.tmp_add);
        p.setTmpAddForce(&a);
        car.setDecisions_(0.0f, 1.0f, 0.0f);
        // Mode 0 brakes above param 0 but not at it; mode 1 below param 0 adds 1.388889 to the add
        // force's length but not at it; mode 2 brakes above param 0, adds below param 1 and keeps
        // the controls between and at both; terminal mode and other stages change nothing. With no
        // add force yet, mode 1 first takes the whole force, its vertical 7 included.
        car.updateSpeedLimit_(c.st);
        EXPECT_EQ(car.getAccel_(), c.accel) << i;
        EXPECT_EQ(car.getBrake_(), c.brake) << i;
        EXPECT_NEAR(p.m_tmp_add_force.length(), c.add_after, 1e-4f) << i;
    }
}

TEST(EnemyCarRoute, SteerHasADeadZoneOf002)
{
    struct Case {
        float d, steer;
    } cases[] = {{0.0f, 0.0f}, {0.0199f, 0.0f}, {-0.0199f, 0.0f}, {0.02f, -0.02f}, {-0.02f, 0.02f}, {0.7f, -0.7f}};
    for (const Case& c : cases) {
        // Inside ±0.02 the steer is 0; from 0.02 on it is the dot negated, so 0.7 gives -0.7.
        EXPECT_EQ(clCarEnemyObject::steerFromDot_(c.d), c.steer) << c.d;
    }
}

TEST(EnemyCarRoute, StartsAtItsStartPlaneAndTakesTheFirstPassPointAhead)
{
    EnemyRace race(STAGE_ID_GRAND_CANYON);
    const clDrive& drive = clRaceService::getInstance().getDrive();
    const clDriveLoadNodeList& nodes = *drive.m_drive_node_list;
    const emPlayerId id = static_cast<emPlayerId>(5);
    clCarEnemyObject& car = race.add(id);
    ASSERT_TRUE(car.isRouteDriving_());
    const int pattern = drive.getPassPatternIndex(id, false);
    // Slot 5 drives route 5 % 3 = 2.
    EXPECT_EQ(pattern, 5 % 3) << "the slot's route from the tuning table";

    // The first pass point of the car's route among a plane's followers.
    auto firstPoint = [&](int hplane, V* hat) {
        // Followers in list order; a negative index and a follower with no pass point on this
        // route are skipped, and the first found wins.
        for (int k : drive.getPlane(hplane)->m_next_plane_idx_list) {
            const int pp = k >= 0 ? nodes.getPassPointIndex(pattern, k) : -1;
            if (pp >= 0) {
                *hat = nodes.getPassPointPos(pattern, pp);
                return true;
            }
        }
        return false;
    };
    // The start plane, looked up by name, must exist and be the car's first plane, with the target
    // at the first pass point after it.
    const int start = nodes.getPlaneIndex("drive_0001_");
    ASSERT_GE(start, 0);
    EXPECT_EQ(car.getDrivePlaneIndex_(), start);
    V at;
    ASSERT_TRUE(firstPoint(start, &at));
    EXPECT_EQ(car.getDriveTarget_().m_x, at.m_x);
    EXPECT_EQ(car.getDriveTarget_().m_z, at.m_z);

    // Driving on: each new plane is a follower of the last, and the target
    // the first pass point after it.
    int plane = start;
    int changes = 0;
    // Up to 600 frames or six plane changes, whichever comes first.
    for (int f = 0; f < 600 && changes < 6; ++f) {
        race.frame();
        if (car.getDrivePlaneIndex_() == plane) {
            continue;
        }
        const std::vector<int>& next = drive.getPlane(plane)->m_next_plane_idx_list;
        // Each new plane is among the last plane's followers.
        EXPECT_NE(std::find(next.begin(), next.end(), car.getDrivePlaneIndex_()), next.end()) << f;
        plane = car.getDrivePlaneIndex_();
        if (firstPoint(plane, &at)) {
            EXPECT_EQ(car.getDriveTarget_().m_x, at.m_x) << f;
            EXPECT_EQ(car.getDriveTarget_().m_z, at.m_z) << f;
        }
        ++changes;
    }
    EXPECT_EQ(changes, 6);

    // Pushed back across its current plane: same plane, same target.
    const V target = car.getDriveTarget_();
    const clDrive::clPlane& cur = *drive.getPlane(plane);
    clEnemyCar& p = *car.getCarLogic_();
    clMatrix m = p.m_posture;
    // 60 behind the current plane's centre against its normal, at the car's height, keeping the
    // posture.
    clVector3 back(cur.m_center.m_x - cur.normal3d.m_x * 60.0f, p.m_tns.y, cur.m_center.m_z - cur.normal3d.m_z * 60.0f);
    m.setTrans(&back);
    p.setPostureWithTranslate(&m);
    race.frame();
    // Crossing back keeps both the plane and the target.
    EXPECT_EQ(car.getDrivePlaneIndex_(), plane);
    EXPECT_EQ(car.getDriveTarget_().m_x, target.m_x);
}

TEST(EnemyCarRoute, AStageWithoutItsStartPlaneDrivesByWallRays)
{
    EnemyRace race(STAGE_ID_GRAND_CANYON);
    // The jungle's start plane is not among the canyon's route planes.
    clGameIo::getInstance().setStageId(STAGE_ID_JUNGLE_MOUNTAIN);
    // The stage id is switched before the car is made, so construction looks for the jungle's
    // start plane.
    testing::internal::CaptureStderr();
    clCarEnemyObject& car = race.add(static_cast<emPlayerId>(4));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(car.isRouteDriving_());
    // The failure names the plane it looked for on stderr.
    EXPECT_NE(err.find("drive_0030_"), std::string::npos) << err;
    // Switched back; the car then drives without a route and passes 50 km/h within 120 frames.
    clGameIo::getInstance().setStageId(STAGE_ID_GRAND_CANYON);
    for (int i = 0; i < 120; ++i) race.frame();
    EXPECT_GT(car.getCarLogic_()->m_force.length() * 3.6f, 50.0f) << "it still drives";
}

TEST(EnemyCarRoute, StartDashSkipsTheRadarsButNotTheAirRules)
{
    EnemyRace race(STAGE_ID_GRAND_CANYON);
    clRaceCarBattleManager& battle = clRaceService::getInstance().getRaceCarBattleManager();
    // One truck in its start dash, one not, each with a slower car close
    // ahead in its brake radar.
    int dash = -1, normal = -1;
    // The first computer slot in its start dash and the first not in it.
    for (int id = PLAYER_COM_TOP; id <= PLAYER_COM_END; ++id) {
        const bool d = battle.getBattleMode(static_cast<emPlayerId>(id)) == BATTLE_MODE_START_DASH;
        if (d && dash < 0) dash = id;
        if (!d && normal < 0) normal = id;
    }
    ASSERT_GE(dash, 0);
    ASSERT_GE(normal, 0);
    for (int id : {dash, normal}) {
        race.m_cars.clear();
        clCarCollision::clear();
        clCarEnemyObject& car = race.add(static_cast<emPlayerId>(id));
        const clVector3 at = car.getPosition();
        const float* m = car.getCarLogic_()->m_posture.list;
        // The next slot, wrapping from the last to the first, stands 100 ahead at 60 km/h.
        const emPlayerId ahead = static_cast<emPlayerId>(id == PLAYER_COM_END ? PLAYER_COM_TOP : id + 1);
        race.placeRecord(ahead, V(at.x + 100.0f * m[8], at.y, at.z + 100.0f * m[10]), 60.0f);
        // This car's own referee force is 100 km/h along its heading.
        race.rule().setCarForce(car.getPlayerId(), V(m[8] * 100.0f / 3.6f, 0.0f, m[10] * 100.0f / 3.6f));
        race.frame();
        // The dash car skips the brake radar and does not brake; the other brakes.
        EXPECT_EQ(car.getBrake_(), id == dash ? 0.0f : 1.0f) << id;
    }
}

TEST(EnemyCarRoute, InTheAirTheCarHoldsItsSteerAndEasesOffWhenTilted)
{
    EnemyRace race(STAGE_ID_GRAND_CANYON);
    struct Case {
        unsigned fly_count;
        bool fly;
        float pitch;  // radians about the left axis
        float steer_zero;
        float accel;
    } cases[] = {
        {5, true, 0.0f, true, 1.0f},   // long in the air, level: no steer, full accelerator
        {5, true, 0.4f, true, 0.0f},   // tilted past 20 degrees: off the accelerator
        {5, true, 0.3f, true, 1.0f},   // within 20 degrees
        {1, true, 0.4f, false, 0.0f},  // just left the ground: steers, no accelerator
    };
    for (const Case& c : cases) {
        race.m_cars.clear();
        clCarCollision::clear();
        clCarEnemyObject& fresh = race.add(static_cast<emPlayerId>(4));
        ASSERT_TRUE(fresh.isRouteDriving_());
        // The 20 degree limit is asserted so the pitches 0.3 and 0.4 rad, about 17 and 23 degrees,
        // lie either side of it.
        ASSERT_EQ(fresh.getCarStatus_().m_jump_accel_limit_angle, 20.0f);
        clEnemyCar& q = *fresh.getCarLogic_();
        // Aim it off its target so that the route asks for a steer.
        q.rotateDirection(30.0f);
        // Turned 30 degrees off so the route asks for a steer.
        clMatrix tilt;
        tilt.identity();
        tilt.rotateAX(c.pitch);
        clMatrix m;
        // The pitch is applied to the car's posture, keeping its place.
        tilt.mul(&m, &q.m_posture);
        m.setTrans(&q.m_tns);
        q.m_posture = m;
        q.m_uFlyCount = c.fly_count;
        q.m_fly = c.fly;
        race.frame();
        // After five flying frames the steer is 0 and the accelerator is off only past 20 degrees
        // of pitch; after one the steer still acts.
        EXPECT_EQ(fresh.getSteer_() == 0.0f, c.steer_zero) << c.fly_count << " " << c.pitch;
        EXPECT_EQ(fresh.getAccel_(), c.accel) << c.fly_count << " " << c.pitch;
    }
}
