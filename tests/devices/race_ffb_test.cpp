// Race force feedback against the simulated steering units, checked as the
// frames the units receive.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "devices/device_rig.h"
#include "kelmor/device/device.h"
#include "kelmor/device/steer_dual.h"
#include "kernel/steer_dual_device.h"
#include "sim/steer_units.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture that runs the dual steering force feedback against two simulated units. Start builds the
// stack bottom up and TearDown takes it down top first. m_ffb goes before the device singleton it
// sends through, and the race service goes before the torque level is put back to SDTL_NORMAL,
// which HubPicksTheInertWheel changes.
class RaceFfb : public devicetest::DeviceRig {
protected:
    void TearDown() override
    {
        m_ffb.reset();
        clSteerDualDevice::destroy();
        m_sim.reset();
        devicetest::TestRaceService::remove();
        // The torque level persists between tests, so each test is put back on the normal level
        // here.
        SteerDeviceTrqSet(SDTL_NORMAL);
        DeviceRig::TearDown();
    }

    // Two units on the line; the race's driver and members as given.
    void Start(int current_player, int members)
    {
        // With the steering motor setting true the force feedback starts.
        // InactiveWithoutTheSteeringMotor shows that false leaves it at status -1.
        Configure("STEER_MOTOR <- true\n", 2);
        m_sim = std::make_unique<SimSteerUnits>(2);
        // The simulated units hold the line before the service and the device start, so the first
        // service cycle already has an answering end.
        ASSERT_TRUE(m_sim->open("/dev/tts/0"));
        StartService();
        clSteerDualDevice::create();
        // Each shock gets its own interval and torque, so a sent vibration frame shows which shock
        // produced it. The takedown's 0.8 and 0.9 come out as bytes 101 and 102 in
        // ShockPrecedenceAndTheirVibration.
        m_race = devicetest::TestRaceService::install(current_player, members);
        clSqRaceConf& c = m_race->conf();
        c.m_shock_fragile_hit_interval = 0.1f;
        c.m_shock_fragile_hit_trq = 0.2f;
        c.m_shock_wall_hit_interval = 0.2f;
        c.m_shock_wall_hit_trq = 0.3f;
        c.m_shock_car_hit_interval = 0.4f;
        c.m_shock_car_hit_trq = 0.5f;
        c.m_shock_landing_interval = 0.6f;
        c.m_shock_landing_trq = 0.7f;
        c.m_shock_takedown_interval = 0.8f;
        c.m_shock_takedown_trq = 0.9f;
        // Built last, after the race configuration is in place, and given the cycle clock so every
        // wait it makes runs service cycles instead of sleeping.
        m_ffb = std::make_unique<clSteerDual>(m_cycle_clock);
    }
    void Cycle()
    {
        // One service step, then the units answer it. m_sim is null in the tests that never call
        // Start, so Cycle stays usable there.
        m_step->tick();
        if (m_sim) {
            m_sim->step();
        }
    }
    // One race frame: the force feedback's update, then a service cycle.
    void Frame(int n = 1)
    {
        // The update always comes before the service cycle in each frame, matching the race's
        // order.
        for (int i = 0; i < n; ++i) {
            m_ffb->update();
            Cycle();
        }
    }
    void Running()
    {
        // Bounded at 200 frames, so a unit that never reaches the running status fails the
        // assertion instead of hanging the test. The frames of the bring-up are dropped so a test
        // sees only what follows.
        for (int i = 0; i < 200 && !m_ffb->checkStatus(); ++i) {
            Frame();
        }
        ASSERT_TRUE(m_ffb->checkStatus());
        m_sim->clearFrames();
    }
    // The frames sent from now on, through n race frames.
    std::vector<Bytes> Sent(int n)
    {
        // Clearing first leaves only the frames of these n race frames.
        m_sim->clearFrames();
        Frame(n);
        return m_sim->frames();
    }

    std::unique_ptr<SimSteerUnits> m_sim;
    devicetest::TestRaceService* m_race = nullptr;
    // Any wait the force feedback makes on this clock runs Cycle, so the service and the units
    // advance while it waits. m_sleeps counts those waits, and the stop tests bound it.
    devicetest::CycleClock m_cycle_clock{[this] { Cycle(); }};
    std::unique_ptr<clSteerDual> m_ffb;
};

}  // namespace

TEST_F(RaceFfb, BringUpSettlesSendsTheStartCurveThenTheServo)
{
    Start(0, 1);
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    // The status counts one per settling frame, so twenty frames give 20.
    EXPECT_EQ(m_ffb->getStatus(), 20) << "twenty frames of settling";
    for (const Bytes& f : m_sim->frames()) {
        ASSERT_EQ(f[0], 0xFD) << "nothing but the idle command while settling";
    }
    // Unit 0 now answers with an error byte. The status stays at 20 and the start curve is sent
    // again.
    m_sim->setReply(0, 0x22);  // the first answer is an error: back to 20
    Frame();
    // A frame carries unit 0's command in bytes 0 to 2 and unit 1's in bytes 3 to 5, which is how
    // the later tests split frames by unit.
    EXPECT_EQ(m_sim->frames().back(), (Bytes{0xF1, 0x00, 0x00, 0x7D, 0x00, 0x00, 0x0C})) << "unit 1 not in use";
    Frame(2);
    EXPECT_EQ(m_ffb->getStatus(), 20);
    // With the error reply taken back, the bring-up runs on from the start curve to status 24.
    m_sim->setReply(0, -1);
    m_sim->clearFrames();
    for (int i = 0; i < 20 && !m_ffb->checkStatus(); ++i) {
        Frame();
    }
    EXPECT_EQ(m_ffb->getStatus(), 24);
    const auto frames = m_sim->frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.front()[0], 0xF1) << "the start curve again";
    // Servo on for the driver's handle only (one member).
    bool servo = false;
    for (const Bytes& f : frames) {
        // Servo on is a code 0x80 frame with 1 in unit 0's slot, and unit 1 is left at the
        // not-in-use value.
        servo = servo || f == Bytes{0x80, 0x01, 0x01, 0x7D, 0x00, 0x00, 0x7D};
    }
    EXPECT_TRUE(servo);
    EXPECT_TRUE(m_sim->servo(0));
    EXPECT_FALSE(m_sim->servo(1));
}

TEST_F(RaceFfb, FivePhaseCycleOneCommandPerAcknowledgedFrame)
{
    Start(0, 2);
    Running();
    // The centre 0.5 travels in the code 7 frame as a value split over bytes 1 and 2, seven bits
    // each.
    m_ffb->setCenter(0, 0.5f);
    m_ffb->setViscosity(0.3f, 0.4f);
    std::vector<int> codes;
    std::vector<int> phases;
    for (int i = 0; i < 20; ++i) {
        const int before = m_ffb->getPhase(0);
        m_sim->clearFrames();
        Frame();
        const auto f = m_sim->frames();
        // A phase is recorded only on the frames where it moved, so phases counts the acknowledged
        // frames.
        if (m_ffb->getPhase(0) != before) {
            phases.push_back(before);
        }
        for (const Bytes& b : f) {
            // The top bit is masked off, so the servo command 0x80 reads as 0 and the torque curve
            // 0xF1 reads as 113.
            codes.push_back(b[0] & 0x7F);
            if ((b[0] & 0x7F) == 7) {
                EXPECT_EQ((b[1] << 7) | b[2], 64) << "centre 0.5 is initCenter 64";
            }
        }
    }
    // The frames of the cycle: vibrate, viscosity, centre, torque curve, servo.
    ASSERT_GE(codes.size(), 6u);
    size_t start = 0;
    // The cycle can be anywhere after Running, so the check starts at the first vibration (code
    // 5).
    while (start < codes.size() && codes[start] != 5) {
        ++start;
    }
    ASSERT_LE(start + 5, codes.size());
    EXPECT_EQ(std::vector<int>(codes.begin() + long(start), codes.begin() + long(start) + 5),
              (std::vector<int>{5, 6, 7, 113, 0}));
    // A frame whose exchange is still waiting moves no phase: ten of the
    // twenty frames were acknowledged.
    EXPECT_EQ(phases.size(), 10u);
}

TEST_F(RaceFfb, ShockPrecedenceAndTheirVibration)
{
    Start(0, 1);
    Running();
    m_ffb->shock(0, STEER_SHOCK_TYPE_LANDING);
    // The phase is read at once, before any frame, so the shock resets it synchronously.
    EXPECT_EQ(m_ffb->getPhase(0), 0) << "a shock restarts the cycle at the vibration";
    // Precedence as tested: takedown over landing over car. A car shock during a landing leaves
    // the landing.
    m_ffb->shock(0, STEER_SHOCK_TYPE_CAR);
    EXPECT_EQ(m_ffb->getVibrateType(0), STEER_SHOCK_TYPE_LANDING) << "a weaker shock is ignored";
    m_ffb->shock(0, STEER_SHOCK_TYPE_TAKEDOWN);
    EXPECT_EQ(m_ffb->getVibrateType(0), STEER_SHOCK_TYPE_TAKEDOWN);
    // Wait for an acknowledged frame: it sends the takedown's vibration.
    Bytes sent;
    // Up to four frames, because a frame whose exchange is still waiting sends nothing new.
    for (int i = 0; i < 4 && sent.empty(); ++i) {
        for (const Bytes& f : Sent(1)) {
            if ((f[0] & 0x7F) == 5) sent = f;
        }
    }
    ASSERT_FALSE(sent.empty());
    // 0.8 x 127 is 101.6, and the byte holds 101, so the value is cut, not rounded.
    EXPECT_EQ(sent[1], 101) << "interval 0.8 x 127";
    EXPECT_EQ(sent[2], 102) << "torque 0.9 x K";
    // Five running updates end it; then any shock may start.
    for (int i = 0; i < 12; ++i) {
        Frame();
    }
    EXPECT_EQ(m_ffb->getVibrateType(0), STEER_SHOCK_TYPE_NONE);
    m_ffb->shock(0, STEER_SHOCK_TYPE_FRAGILE);
    EXPECT_EQ(m_ffb->getVibrateType(0), STEER_SHOCK_TYPE_FRAGILE);
    // Type 9 is no shock type: the running fragile shock stays.
    m_ffb->shock(0, static_cast<emSteerShockType>(9));
    EXPECT_EQ(m_ffb->getVibrateType(0), STEER_SHOCK_TYPE_FRAGILE);
}

TEST_F(RaceFfb, DriverChangeFadesByOneFortyFifthPerAcknowledgedFrame)
{
    Start(0, 2);
    Running();
    EXPECT_FLOAT_EQ(m_ffb->getTrqLevel(0), 1.0f);
    EXPECT_FLOAT_EQ(m_ffb->getTrqLevel(1), 0.0f);
    // Changing the race's current player starts the fade from handle 0 to handle 1.
    m_race->getGameRule().m_current_player = 1;
    int acked = 0;
    float level0 = 1.0f;
    while (acked < 10) {
        const float before = m_ffb->getTrqLevel(0);
        Frame();
        // A frame counts only when handle 0's level changed, which is an acknowledged frame. Each
        // one moves the levels by 1/45 in opposite directions, and the curve point follows at
        // level x 0.1; after ten steps handle 0 is at 1 - 10/45, about 0.778.
        if (m_ffb->getTrqLevel(0) != before) {
            ++acked;
            level0 -= 1.0f / 45.0f;
            EXPECT_NEAR(m_ffb->getTrqLevel(0), level0, 1e-5f);
            EXPECT_NEAR(m_ffb->getTrqLevel(1), 1.0f - level0, 1e-5f);
            EXPECT_NEAR(m_ffb->getTarget(0).trq_curve_point, level0 * 0.1f, 1e-6f);
        }
    }
    // A hundred more frames leave room for the remaining 35 fade steps, after which the levels
    // rest at 0 and 1.
    Frame(100);
    EXPECT_FLOAT_EQ(m_ffb->getTrqLevel(0), 0.0f);
    EXPECT_FLOAT_EQ(m_ffb->getTrqLevel(1), 1.0f);
    EXPECT_FLOAT_EQ(m_ffb->getTarget(0).viscosity_max_accel, 0.0f) << "the other handle has no viscosity";
}

TEST_F(RaceFfb, UnisonTorqueOffsetIsClampedToOne)
{
    Start(0, 2);
    // The unison sub mode is set before Running, so the bring-up already runs in it.
    clGameIo::getInstance().setTwoPlayerSubMode(nsKelmorGameDef::SUBMODE_2P_UNISON_MODE);
    Running();
    // The shock on handle 1 asks for a torque scale above one (2.0f). The target that is sent
    // holds 1.0.
    m_ffb->shock(1, 0.3f, 2.0f, 10);
    Bytes curve;
    for (int i = 0; i < 12 && curve.empty(); ++i) {
        for (const Bytes& f : Sent(1)) {
            // Byte 3 is unit 1's slot in the frame, unmasked, so 113 there is the torque curve
            // going to unit 1.
            if (f[3] == 113) curve = f;
        }
    }
    ASSERT_FALSE(curve.empty());
    EXPECT_FLOAT_EQ(m_ffb->getTarget(1).trq_curve_scale, 1.0f);
    EXPECT_FLOAT_EQ(m_ffb->getTarget(0).trq_curve_point, 0.1f) << "level 0 still gets the point in unison";
    EXPECT_EQ(curve[4], 11) << "point 0.1 x K";
    EXPECT_EQ(curve[5], 114) << "scale 1.0 x K";
}

TEST_F(RaceFfb, StopSequenceParksBothWheelsAndDropsAUnitThatStopsAnswering)
{
    Start(0, 2);
    Running();
    // Unit 1 answers with an error from here on, so stop meets it in its first stage.
    m_sim->setReply(1, 0x22);
    // stop runs to its end inside this call, through the cycle clock's waits, so the frames it
    // sent are all present afterwards.
    m_ffb->stop();
    EXPECT_FALSE(m_ffb->isInit());
    EXPECT_FALSE(m_ffb->checkStatus() && m_ffb->isInit());
    const auto frames = m_sim->frames();
    // Unit 1 answered its first stage with an error: the later stages go to unit 0 only.
    std::vector<int> unit0, unit1;
    for (const Bytes& f : frames) {
        unit0.push_back(f[0] & 0x7F);
        unit1.push_back(f[3]);
    }
    auto has = [](const std::vector<int>& v, int code) {
        for (int c : v) {
            if (c == code) return true;
        }
        return false;
    };
    EXPECT_TRUE(has(unit0, 5));
    EXPECT_TRUE(has(unit0, 6));
    EXPECT_TRUE(has(unit0, 7));
    EXPECT_TRUE(has(unit1, 5)) << "the first stage went to both";
    EXPECT_FALSE(has(unit1, 7)) << "the centre went to unit 0 only";
    // The last frame is servo off: the same code 0x80 as servo on, with 0 for unit 0.
    EXPECT_EQ(frames.back(), (Bytes{0x80, 0x01, 0x00, 0x7D, 0x00, 0x00, 0x7C}));
    EXPECT_FALSE(m_sim->servo(0));
    EXPECT_FALSE(clSteerDualDevice::getInstance().getUseFlag(0));
    EXPECT_FALSE(clSteerDualDevice::getInstance().getUseFlag(1));
    EXPECT_LT(m_cycle_clock.m_sleeps, 200) << "every wait is bounded";
}

TEST_F(RaceFfb, StopOnADeadLineEndsWithinItsPollLimits)
{
    Start(0, 2);
    Running();
    // A silent line never answers, so every stage of stop can only end on its poll limit.
    m_sim->setSilent(true);
    m_ffb->stop();
    EXPECT_TRUE(clSteerDualDevice::getInstance().isError());
    EXPECT_LT(m_cycle_clock.m_sleeps, 40);
}

TEST_F(RaceFfb, InactiveWithoutTheSteeringMotor)
{
    // No Start here: no units and no race, and m_sim stays null.
    Configure("STEER_MOTOR <- false\n", 2);
    StartService();
    clSteerDualDevice::create();
    m_ffb = std::make_unique<clSteerDual>(m_cycle_clock);
    EXPECT_EQ(m_ffb->getStatus(), -1);
    EXPECT_FALSE(m_ffb->checkStatus());
    m_ffb->update();
    m_ffb->stop();
    // With the motor off, neither update nor stop waits on the clock.
    EXPECT_EQ(m_cycle_clock.m_sleeps, 0);
}

TEST_F(RaceFfb, HubPicksTheInertWheelWithoutTorqueBoardOrHandles)
{
    Configure("STEER_MOTOR <- true\n", 2);
    JvsRig::Start(1);
    StartService();
    clSteerDualDevice::create();
    struct Case {
        emSteerDeviceTRQLevel level;
        int handles;
        bool dual;
    } cases[] = {{SDTL_NORMAL, 2, true}, {SDTL_OFF, 2, false}, {SDTL_SOFT, 0, false}, {SDTL_SOFT, 1, true}};
    for (const Case& c : cases) {
        SteerDeviceTrqSet(c.level);
        int steer = c.handles;
        std::unique_ptr<clSteerInterface> s = clDevice::createSteer(&steer, m_cycle_clock);
        EXPECT_EQ(dynamic_cast<clSteerDual*>(s.get()) != nullptr, c.dual);
        // createSteer writes back the handle count through the pointer: kept for the dual
        // steering, 0 otherwise.
        EXPECT_EQ(steer, c.dual ? c.handles : 0);
        if (auto* d = dynamic_cast<clSteerDual*>(s.get())) {
            d->stop();  // no units on the line: bounded
        }
    }
}
