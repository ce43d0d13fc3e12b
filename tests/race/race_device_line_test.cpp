// A whole race through the real device hub: the race runs on its fiber under
// the frame loop, the steering units and the seat controller are simulated
// at the far ends of their serial lines, and the test reads what they got.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "devices/device_rig.h"
#include "graphics/held_window.h"
#include "kelmor/car/grd_attr_data.h"
#include "kelmor/device/kelmor_device-motion_stop.h"
#include "kelmor/race/race.h"
#include "kelmor/race/seq_race.h"
#include "kelmor/records/game_backup.h"
#include "kernel/steer_device_packet.h"
#include "kernel/steer_dual_device.h"
#include "race/race_rig.h"
#include "service/application.h"
#include "sim/steer_units.h"

using namespace nsKelmorGameDef;

namespace {

using Bytes = std::vector<uint8_t>;

using racerig::currentRace;

// A cabinet whose motion is switched on, so a played race starts the seat.
class MotionBackup : public clBackup {
public:
    static void install()
    {
        clBackup::destroy();
        MotionBackup* b = new MotionBackup();
        b->m_data.m_hard_setting.m_motion_level = 1;
        sm_instance = b;
    }
};

// What one race frame showed and what the devices received after it.
struct FrameSeen {
    int cnt = 0;
    emRaceStatus status = RACE_STATUS_RUNNING;
    bool fly = false;
    bool wall = false;
    bool car_hit = false;
    bool jump_action = false;
    tdGroundAttribute left = 0, right = 0;
    std::vector<Bytes> steer;  // frames the steering units took in this frame's cycle
    int seat_torques = 0;      // torque commands the seat controller took
    bool seat_servo = false;
    bool seat_lamp = false;
};

class RaceDeviceLine : public devicetest::SeatRig {
protected:
    void SetUp() override
    {
        SeatRig::SetUp();
        ASSERT_TRUE(graphicstest::holdWindow());
        l_error_in = false;
        clApplication::create();
    }
    void TearDown() override
    {
        // The service ends before the far ends it steps go.
        if (m_step) {
            m_step->release();
            clSignalService::destroy();
        }
        clMotionControlAlert::destroy();
        clGrdAttrData::destroy();
        clSteerDualDevice::destroy();
        clBackup::destroy();
        clApplication::destroy();
        SteerDeviceTrqSet(SDTL_NORMAL);
        SeatRig::TearDown();
        m_steer_sim.reset();
    }

    // The cabinet as start-up leaves it: the I/O board, the seat found and
    // centred, the steering units on their line, motion on.
    void Cabinet()
    {
        m_steer_sim = std::make_unique<SimSteerUnits>(2);
        ASSERT_TRUE(m_steer_sim->open("/dev/tts/0"));
        StartSeat("STEER_MOTOR <- true\nSHEET <- true\n");
        Bringup();
        ASSERT_TRUE(clSteerDualDevice::create());
        MotionBackup::install();
        ASSERT_TRUE(clMotionControlAlert::create(true, true));
    }

    // One device cycle after a race frame: the service's tick, then both far ends.
    void Cycle(FrameSeen* hseen)
    {
        const size_t steer_before = m_steer_sim->frames().size();
        const size_t seat_before = m_sim->frames().size();
        m_step->tick();
        m_steer_sim->step();
        m_sim->step();
        const auto steer = m_steer_sim->frames();
        hseen->steer.assign(steer.begin() + long(steer_before), steer.end());
        const auto seat = m_sim->frames();
        for (size_t i = seat_before; i < seat.size(); ++i) {
            hseen->seat_torques += seat[i][0] == 0x84;
        }
        hseen->seat_servo = m_sim->servo();
        hseen->seat_lamp = clJVS::getGOut(0x40) == 0x40;
        // Neither log may roll over while a frame's share is taken from it.
        if (steer.size() > 2000) m_steer_sim->clearFrames();
        if (seat.size() > 2000) m_sim->clearFrames();
    }

    // From now on the service runs by itself with both far ends answering
    // between its ticks, so the race's end (the wheels' stop sequence, which
    // polls on the machine's clock) is answered.
    void RunFree()
    {
        if (m_free) return;
        m_free = true;
        m_step->release([this] {
            m_steer_sim->step();
            m_sim->step();
        });
    }

    std::unique_ptr<SimSteerUnits> m_steer_sim;
    bool m_free = false;
};

// Frames of the race sequence until done() holds or the race has run hframes
// frames; then the sequence ends.
void RaceUntil(racerig::World& hworld, int hframes, const std::function<bool(clRace&)>& done)
{
    int frames = 0;
    hworld.pad(0).on_frame = [&]() {
        clRace* race = currentRace();
        if (race == nullptr) return;
        if (done(*race) || ++frames >= hframes) {
            clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
        }
    };
    SeqSingleRace();
    hworld.pad(0).on_frame = nullptr;
}

// The force-feedback frame a unit gets for these values.
Bytes unitCommand(void (clSteerDeviceSendPacket::*hset)(float, float), float ha, float hb)
{
    clSteerDeviceSendPacket p;
    (p.*hset)(ha, hb);
    return {p.getCode(), p.getParam(0), p.getParam(1)};
}

Bytes unit0(const Bytes& hframe) { return {uint8_t(hframe[0] & 0x7F), hframe[1], hframe[2]}; }

float clamp01(float hv) { return hv < 0.0f ? 0.0f : (hv > 1.0f ? 1.0f : hv); }

}  // namespace

// The ice stage with the centre-line driver, after a hard right into the
// first wall: what the wheel and the seat get at the start, on the road,
// at the wall and after the goal.
TEST_F(RaceDeviceLine, IceRaceDrivesTheWheelAndTheSeat)
{
    Cabinet();
    racerig::RaceSetupParam s;
    s.stage = STAGE_ID_ICE_SNOW;
    s.computer_cars = 3;  // company on the grid to bump into
    auto world = std::make_unique<racerig::World>(s);
    world->rule().setTime(600.0f);
    clGrdAttrData::create();  // start-up's ground table, from the world's scripts
    racerig::CentreLineDriver driver(s.stage);

    // Each kind of shock reaches a wheel as its own vibration command.
    const clSqRaceConf& conf = clRaceService::getInstance().getRaceConf();
    auto shockCommand = [](float hinterval, float htrq) {
        return unitCommand(&clSteerDeviceSendPacket::setVibrate, hinterval, htrq);
    };
    const Bytes wall_shock = shockCommand(conf.m_shock_wall_hit_interval, conf.m_shock_wall_hit_trq);
    const Bytes car_shock = shockCommand(conf.m_shock_car_hit_interval, conf.m_shock_car_hit_trq);
    const Bytes landing_shock = shockCommand(conf.m_shock_landing_interval, conf.m_shock_landing_trq);
    const Bytes kinds[5] = {wall_shock, car_shock, landing_shock,
                            shockCommand(conf.m_shock_fragile_hit_interval, conf.m_shock_fragile_hit_trq),
                            shockCommand(conf.m_shock_takedown_interval, conf.m_shock_takedown_trq)};
    for (int a = 0; a < 5; ++a) {
        for (int b = a + 1; b < 5; ++b) EXPECT_NE(kinds[a], kinds[b]) << "shock kinds " << a << " and " << b;
    }
    std::vector<FrameSeen> seen;
    int goal_frame = -1;
    // One lap passes the wall, the lake, the snow, the jumps and the other
    // trucks.
    bool shortened = false;
    world->pad(0).on_frame = [&]() {
        clRace* race = currentRace();
        if (race == nullptr || m_free) return;
        racerig::oneLap(*world, &shortened);
        clCarObject* car = race->getCar(race->getActiveMachineId());
        if (car == nullptr) return;
        FrameSeen f;
        f.cnt = race->getCount();
        f.status = world->rule().getRaceStatus();
        f.fly = car->chkFly_();
        f.wall = car->isHitWall_();
        f.car_hit = car->isHitCar_();
        f.jump_action = car->isJumpAction_();
        car->getGroundAttribute_(&f.left, &f.right);
        driver.drive(*car, &world->pad(0));
        // The first seconds after the start: full right, into the wall.
        if (f.cnt <= 0 && f.cnt > -150) {
            world->pad(0).steer = 1.0f;
            world->pad(0).accel = 1.0f;
        }
        Cycle(&f);
        if (f.status == RACE_STATUS_GOAL && goal_frame < 0) goal_frame = int(seen.size());
        seen.push_back(f);
        // The race ends a few frames after its goal, and the wheels' stop
        // sequence waits for answers: from the goal on, the devices run free.
        if (goal_frame >= 0) RunFree();
        if (seen.size() >= 60u * 60u * 8u) {
            RunFree();
            clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
        }
    };
    const emSeqId id = SeqSingleRace();
    world->pad(0).on_frame = nullptr;
    RunFree();
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    ASSERT_GE(goal_frame, 0) << "no goal in " << seen.size() << " frames";

    // The seat: while the count is above 180 it waits with its race lamp
    // lit and is not moved; at 180 it plays (its first torque command at
    // most two cycles later: it steps at half rate, the line answers a cycle
    // on), and its servo goes on at 178.
    int first_play = -1, servo_on = -1;
    for (const FrameSeen& f : seen) {
        if (f.cnt > 180) {
            EXPECT_EQ(f.seat_torques, 0) << "count " << f.cnt;
            EXPECT_FALSE(f.seat_servo) << "count " << f.cnt;
            if (f.cnt < 300) {
                EXPECT_TRUE(f.seat_lamp) << "count " << f.cnt;
            }
        }
        if (first_play < 0 && f.seat_torques > 0) first_play = f.cnt;
        if (servo_on < 0 && f.seat_servo) servo_on = f.cnt;
    }
    EXPECT_LE(first_play, 180);
    EXPECT_GE(first_play, 178);
    EXPECT_LE(servo_on, 178);
    EXPECT_GE(servo_on, 176);
    EXPECT_TRUE(seen[size_t(goal_frame)].seat_servo);

    // The wheel on the road: every viscosity frame sent on one ground is
    // that ground's row (the ice included); a wall hit reaches the wheel as
    // the wall's shock.
    const clGrdAttrData& rows = clGrdAttrData::getInstance();
    std::map<tdGroundAttribute, int> checked;
    int wrong = 0;
    std::string first_wrong;
    int wall_frame = -1, wall_shocks = 0;
    // The last car hit and the last landing from a jump, and the shocks
    // of their own kind that reached the wheel soon after.
    int car_frame = -1, car_hits = 0, car_shocks = 0;
    int landing_frame = -1, landings = 0, landing_shocks = 0;
    for (int i = 1; i < goal_frame; ++i) {
        const FrameSeen& prev = seen[size_t(i - 1)];
        const FrameSeen& f = seen[size_t(i)];
        if (f.wall && wall_frame < 0 && f.cnt <= 0) wall_frame = i;
        if (f.car_hit && f.cnt <= 0) {
            car_frame = i;
            ++car_hits;
        }
        if (prev.jump_action && !f.jump_action) {
            landing_frame = i;
            ++landings;
        }
        for (const Bytes& b : f.steer) {
            const Bytes c = unit0(b);
            if (c[0] == 6 && !f.fly && !prev.fly && f.left == f.right && prev.left == f.left) {
                const stGrdAttrData* row = rows.find(f.left);
                ASSERT_NE(row, nullptr);
                const Bytes want = unitCommand(&clSteerDeviceSendPacket::setViscosity,
                                               clamp01(2.0f * row->m_viscosity_max_accel), clamp01(row->m_viscosity_saturate));
                if (c != want && wrong++ == 0) {
 first_wrong = (testing::Message() << "frame " << i << " ground 0x" << std::hex << f.left << ": " << std::dec
                                                     << int(c[1]) << " " << int(c[2]) << " for " << int(want[1]) << " "
                                                     << int(want[2])).GetString();
                }
                ++checked[f.left];
            }
            if (c[0] == 5 && wall_frame >= 0 && i - wall_frame < 20 && c == wall_shock) {
                ++wall_shocks;
            }
            if (c[0] == 5 && car_frame >= 0 && i - car_frame < 20 && c == car_shock) {
                ++car_shocks;
            }
            if (c[0] == 5 && landing_frame >= 0 && i - landing_frame < 20 && c == landing_shock) {
                ++landing_shocks;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << first_wrong;
    EXPECT_GT(checked[ICE2], 0) << "no viscosity frame on the frozen lake";
    EXPECT_GT(checked[SNOW1], 0);
    ASSERT_GE(wall_frame, 0) << "the car never touched a wall";
    EXPECT_GT(wall_shocks, 0) << "the wall hit at frame " << wall_frame << " never reached the wheel";
    ASSERT_GT(car_hits, 0) << "the car never hit another";
    EXPECT_GT(car_shocks, 0) << car_hits << " car hits, none reached the wheel as a car hit";
    ASSERT_GT(landings, 0) << "no landing from a jump";
    EXPECT_GT(landing_shocks, 0) << landings << " landings, none reached the wheel as a landing";

    // After the race: the wheel was stopped (no vibration or viscosity,
    // centred, servo off) and the seat's race lamp is off.
    EXPECT_EQ(m_steer_sim->vibrationTorque(0), 0.0f);
    EXPECT_EQ(m_steer_sim->viscosity(0), 0.0f);
    EXPECT_EQ(m_steer_sim->centre(0), 0.0f);
    EXPECT_FALSE(m_steer_sim->servo(0));
    EXPECT_EQ(clJVS::getGOut(0x40), 0);
    clSignalService::destroy();
    world.reset();
}

// The seat as the cabinet runs it through a race: its step on a service
// thread that runs by itself (a cycle every 4 ms, the far ends answering
// between), while the race's frames boost the own car. The step reads nothing
// the race's frames write: ThreadSanitizer watches this case.
TEST_F(RaceDeviceLine, SeatStepsOnItsOwnThreadThroughARaceWithABoost)
{
    Cabinet();
    // The attract loop's status, as the boot leaves the seat before a game.
    clKelmorSheetDevice::getInstance().setGameStatus(KSGS_ADVERTISE, true);
    m_free = true;
    m_step->release([this] {
        m_steer_sim->step();
        m_sim->step();
        clClock::system().sleepUs(4000);
    });
    racerig::RaceSetupParam s;
    s.stage = STAGE_ID_GRAND_CANYON;
    s.computer_cars = 0;
    auto world = std::make_unique<racerig::World>(s);
    world->rule().setTime(600.0f);
    clGrdAttrData::create();
    const emPlayerId own = clGameIo::getInstance().getActiveMachineId();
    int torques_in_play = 0;
    bool servo_in_play = false;
    RaceUntil(*world, 60 * 60, [&](clRace& race) {
        world->pad(0).accel = 1.0f;
        // The boost as a race frame writes it, spread over 8 ms of the frame
        // so that seat steps fall between the writes.
        for (int i = 0; i < 8; ++i) {
            world->rule().setBoostPower(own, 1.0f - 0.01f * float(i));
            world->rule().startBoost(own);
            clClock::system().sleepUs(1000);
        }
        for (const auto& f : m_sim->frames()) {
            torques_in_play += race.getCount() <= 180 && f[0] == 0x84;
        }
        servo_in_play = servo_in_play || (race.getCount() <= 170 && m_sim->servo());
        m_sim->clearFrames();
        m_steer_sim->clearFrames();
        return race.getCount() < 60;
    });
    EXPECT_GT(torques_in_play, 0) << "the seat was never moved in play";
    EXPECT_TRUE(servo_in_play);
    EXPECT_EQ(clKelmorSheetDevice::getInstance().getMDXErrorCode(), KSME_NONE);
    clSignalService::destroy();
    world.reset();
}
