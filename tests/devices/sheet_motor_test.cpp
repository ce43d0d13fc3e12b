// The seat motor board: its frames, its replies, the seat's position and
// limit switches, and the start-up handshake against the simulated controller.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "devices/device_rig.h"
#include "kernel/sheet_motor_device.h"
#include "sim/seat_controller.h"

namespace {

using Bytes = std::vector<uint8_t>;

class SeatMotor : public devicetest::DeviceRig {
protected:
    void TearDown() override
    {
        m_dev.reset();
        m_sim.reset();
        DeviceRig::TearDown();
    }

    // boards: I/O boards on the bus (0: none answers).
    void Start(int boards, const char* kernel_nut = "")
    {
        JvsRig::Start(boards);
        Configure(kernel_nut);
        m_sim = std::make_unique<SimSeat>(boards > 0 ? &Board() : nullptr);
        ASSERT_TRUE(m_sim->open("/dev/tts/1"));
        m_dev = std::make_unique<clSheetMotorDevice>();
    }
    // A change on the board reaches the main thread's copy of the I/O state.
    void Refresh()
    {
        JvsRig::Tick();
        JvsRig::Tick();
        clJVS::update();
    }

    std::unique_ptr<SimSeat> m_sim;
    std::unique_ptr<clSheetMotorDevice> m_dev;
};

}  // namespace

TEST_F(SeatMotor, CommandsGoOutAsFourByteFrames)
{
    Start(1);
    using D = clSheetMotorDevice;
    struct Case {
        const char* what;
        std::function<void(D&)> send;
        Bytes frame;
    } cases[] = {
        {"servo off", [](D& d) { d.servoOff(); }, {0x80, 0x00, 0x00, 0x00}},
        {"servo on", [](D& d) { d.servoOn(); }, {0x80, 0x00, 0x01, 0x01}},
        {"set-up 1", [](D& d) { d.PutSCI(0x017F7F); }, {0x81, 0x7F, 0x7F, 0x01}},
        {"set-up 2", [](D& d) { d.PutSCI(0x020054); }, {0x82, 0x00, 0x54, 0x56}},
        {"set-up 3", [](D& d) { d.PutSCI(0x037F20); }, {0x83, 0x7F, 0x20, 0x5C}},
        {"torque 0", [](D& d) { d.setDirectTRQ(D::kTQ_DOWN, 0); }, {0x84, 0x01, 0x00, 0x05}},
        {"torque +127", [](D& d) { d.setDirectTRQ(D::kTQ_DOWN, 127); }, {0x84, 0x01, 0x7F, 0x7A}},
        {"torque -127", [](D& d) { d.setDirectTRQ(D::kTQ_UP, 127); }, {0x84, 0x00, 0x01, 0x05}},
        {"torque +64", [](D& d) { d.PutSCI(0x040140); }, {0x84, 0x01, 0x40, 0x45}},
        {"up 200 clamps to -127", [](D& d) { d.setDirectTRQ(D::kTQ_UP, 200); }, {0x84, 0x00, 0x01, 0x05}},
        {"negative power is 0", [](D& d) { d.setDirectTRQ(D::kTQ_UP, -5); }, {0x84, 0x01, 0x00, 0x05}},
        {"set centre", [](D& d) { d.PutSCI(0x700000); }, {0xF0, 0x00, 0x00, 0x70}},
        {"self check weak", [](D& d) { d.PutSCI(0x7C0020); }, {0xFC, 0x00, 0x20, 0x5C}},
        {"self check strong", [](D& d) { d.PutSCI(0x7C0060); }, {0xFC, 0x00, 0x60, 0x1C}},
        {"status request", [](D& d) { d.dummy(); }, {0xFD, 0x00, 0x00, 0x7D}},
        {"reset", [](D& d) { d.PutSCI(0x7F0000); }, {0xFF, 0x00, 0x00, 0x7F}},
    };
    for (const Case& c : cases) {
        m_sim->clearFrames();
        c.send(*m_dev);
        m_sim->step();
        const auto frames = m_sim->frames();
        ASSERT_EQ(frames.size(), 1u) << c.what;
        EXPECT_EQ(frames[0], c.frame) << c.what;
        EXPECT_FALSE(m_dev->isSendError()) << c.what;
    }
    m_dev->setDirectTRQ(clSheetMotorDevice::kTQ_UP, 200);
    EXPECT_EQ(m_dev->getLastTorque(), -127);
    m_dev->setDirectTRQ(clSheetMotorDevice::kTQ_DOWN, 64);
    EXPECT_EQ(m_dev->getLastTorque(), 64);
    m_dev->servoOn();
    EXPECT_TRUE(m_dev->isServoOn());
}

TEST_F(SeatMotor, RepliesAssembleIntoOneValue)
{
    Start(1);
    struct Case {
        Bytes reply;
        uint32_t value;
    } cases[] = {
        {{}, 0xFFFFFFFF},
        {{0x04}, 0x04},
        {{0x00}, 0x00},
        {{0x12, 0x34}, 0x12340000},
        {{0x12, 0x34, 0x56}, 0x12345600},
        {{0x12, 0x34, 0x56, 0x78}, 0x12345678},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_sim->pty().write(c.reply));
        EXPECT_EQ(m_dev->checkResponse(), c.value);
        EXPECT_EQ(m_dev->getResponse(), c.value);
    }
    // More than four bytes: the rest is stray, and dropped so the next
    // reply is read alone.
    ASSERT_TRUE(m_sim->pty().write({1, 2, 3, 4, 5}));
    EXPECT_EQ(m_dev->GetSCI(), 0x01020304u);
    EXPECT_EQ(m_dev->GetSCI(), 0xFFFFFFFFu);

    // The controller answers a status request with its state.
    m_dev->dummy();
    m_sim->step();
    EXPECT_EQ(m_dev->checkResponse(), static_cast<uint32_t>(SimSeat::ST_UNCHECKED));
}

TEST_F(SeatMotor, OnItsOwnThreadTheControllerAnswersNoSoonerThanTheLineCarries)
{
    // The service step reads right after its request, so it must get the
    // previous request's reply, as on a real line: a reply in the same
    // instant would be read one step, missed the next. A request and its
    // one-byte reply are 5 bytes of 10 bits at 38400 baud: 1302 us.
    Start(1);
    m_sim->start();
    for (int i = 0; i < 5; ++i) {
        const auto sent = std::chrono::steady_clock::now();
        m_dev->dummy();
        const auto deadline = sent + std::chrono::seconds(10);
        uint32_t r = 0xFFFFFFFF;
        while (r == 0xFFFFFFFF && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            r = m_dev->checkResponse();
        }
        const auto took = std::chrono::steady_clock::now() - sent;
        EXPECT_EQ(r, static_cast<uint32_t>(SimSeat::ST_UNCHECKED)) << "request " << i;
        EXPECT_GE(std::chrono::duration_cast<std::chrono::microseconds>(took).count(), 1302) << "request " << i;
    }
    m_sim->stop();
}

TEST_F(SeatMotor, PositionAndCentreFollowTheSeatVolume)
{
    Start(1);
    struct Case {
        int up, down, volume;
        float position;
    } cases[] = {
        {240, 15, 127, -0.0044444f}, {240, 15, 240, 1.0f}, {240, 15, 15, -1.0f},
        {200, 50, 125, 0.0f},        {100, 100, 30, 0.0f},  // equal limits
    };
    for (const Case& c : cases) {
        m_dev->setUpLimit(c.up);
        m_dev->setDownLimit(c.down);
        m_sim->setVolumeOverride(c.volume);
        m_sim->step();
        Refresh();
        EXPECT_EQ(m_dev->getDirectVolume(), c.volume);
        EXPECT_NEAR(m_dev->getPosition(), c.position, 1e-5f) << c.volume;
    }
    m_dev->setUpLimit(240);
    m_dev->setDownLimit(15);
    EXPECT_EQ(m_dev->getCenter(), 128);
    m_dev->setUpLimit(201);
    m_dev->setDownLimit(50);
    EXPECT_EQ(m_dev->getCenter(), 126);
}

TEST_F(SeatMotor, LimitSwitchesReadTouchedWhenTheirBitDrops)
{
    Start(1);
    struct Case {
        float volume;
        bool up, down;
    } cases[] = {{128, false, false}, {SimSeat::kTop, true, false}, {SimSeat::kBottom, false, true}};
    for (const Case& c : cases) {
        m_sim->setVolume(c.volume);
        m_sim->step();
        Refresh();
        EXPECT_EQ(m_dev->isUpLimitTouched(), c.up) << c.volume;
        EXPECT_EQ(m_dev->isDownLimitTouched(), c.down) << c.volume;
    }
    const ARCADE_CONTEXT ctx = clJVS::getContext();
    EXPECT_EQ(ctx.m_JvsNode[0].Digital[0][0].Now & 0x04, 0x00) << "down switch touched: bit clear";
    EXPECT_EQ(ctx.m_JvsNode[0].Digital[1][0].Now & 0x80, 0x80);
}

TEST_F(SeatMotor, ReversedSensorSettingReadsTouchedWhenTheBitIsSet)
{
    Start(1, "SHEET_LIMIT_SENSOR_REVERSED <- true\n");
    m_sim->setReversedSensors(true);
    m_sim->setVolume(SimSeat::kTop);
    m_sim->step();
    Refresh();
    EXPECT_EQ(clJVS::getContext().m_JvsNode[0].Digital[1][0].Now & 0x80, 0x80);
    EXPECT_TRUE(m_dev->isUpLimitTouched());
    EXPECT_FALSE(m_dev->isDownLimitTouched());
}

TEST_F(SeatMotor, SeatMovesUnderTorqueOnlyWithMotorPower)
{
    Start(1);
    // Ready the controller by hand: reset, self check with power.
    clJVS::seatLock(true);
    Refresh();
    m_dev->PutSCI(0x7F0000);
    for (int i = 0; i < 30; ++i) m_sim->step();
    m_dev->PutSCI(0x7C0020);
    for (int i = 0; i < 60; ++i) m_sim->step();
    ASSERT_EQ(m_sim->state(), SimSeat::ST_READY);
    m_dev->servoOn();
    m_dev->setDirectTRQ(clSheetMotorDevice::kTQ_UP, 127);
    const float before = m_sim->volume();
    for (int i = 0; i < 10; ++i) m_sim->step();
    EXPECT_GT(m_sim->volume(), before + 10.0f) << "a negative torque lifts the seat";
    for (int i = 0; i < 200; ++i) m_sim->step();
    EXPECT_EQ(m_sim->volume(), SimSeat::kTop) << "the end stop holds it";

    clJVS::seatLock(false);
    Refresh();
    m_dev->setDirectTRQ(clSheetMotorDevice::kTQ_DOWN, 127);
    for (int i = 0; i < 20; ++i) m_sim->step();
    EXPECT_EQ(m_sim->volume(), SimSeat::kTop) << "no power, no motion";
}

namespace {

// When each kind of frame went out during a handshake: the timer value at
// the start of the call that sent it.
struct HandshakeLog {
    std::map<std::string, std::vector<int>> at;
    std::vector<bool> power;  // the board's motor-power output after each call
    int calls = 0;
    bool done = false;
    Bytes last;
};

std::string frameName(const Bytes& f)
{
    switch (f[0]) {
    case 0x80: return f[2] ? "servo on" : "servo off";
    case 0x81:
    case 0x82:
    case 0x83: return "set-up";
    case 0xF0: return "centre";
    case 0xFC: return f[2] == 0x20 ? "self check" : "strong self check";
    case 0xFD: return "status";
    case 0xFF: return "reset";
    default: return "other";
    }
}

}  // namespace

class SeatHandshake : public SeatMotor {
protected:
    HandshakeLog Run(int max_calls = 20000)
    {
        HandshakeLog log;
        m_sim->clearFrames();
        while (!log.done && log.calls < max_calls) {
            const int t = m_dev->getInitTimer();
            log.done = m_dev->initPolling();
            ++log.calls;
            JvsRig::Tick();
            m_sim->step();
            log.power.push_back(m_sim->power());
            for (const Bytes& f : m_sim->frames()) {
                log.at[frameName(f)].push_back(t);
                log.last = f;
            }
            m_sim->clearFrames();
        }
        return log;
    }
};

TEST_F(SeatHandshake, SendsItsFramesAtTheStatedCallsWithMotorPowerFollowing)
{
    Start(1);
    m_dev->startInitialize();
    const HandshakeLog log = Run();
    ASSERT_TRUE(log.done);
    EXPECT_TRUE(m_dev->isInitialized());
    EXPECT_FALSE(m_dev->hasError());
    EXPECT_FALSE(m_dev->isInitTimeout());

    EXPECT_EQ(log.at.at("reset"), std::vector<int>{61});
    EXPECT_EQ(log.at.at("set-up"), (std::vector<int>{241, 241, 241}));
    EXPECT_EQ(log.at.at("self check"), std::vector<int>{301});
    EXPECT_EQ(log.at.count("strong self check"), 0u);
    EXPECT_EQ(log.at.at("status").front(), 122);
    // Sixty status requests while the board starts, up to the set-up wait.
    EXPECT_EQ(log.at.at("status")[59], 181);
    const int on = log.at.at("servo on").at(0);
    const int centre = log.at.at("centre").at(0);
    const int off = log.at.at("servo off").at(0);
    // Ready was seen at t4: servo on after 600 + t4 + 60, then 300 and 60 more.
    const int t4 = on - 661;
    EXPECT_GT(t4, 301);
    EXPECT_LT(t4, 600);
    EXPECT_EQ(log.at.at("status").back(), t4) << "the status requests stop once ready";
    EXPECT_EQ(centre, on + 300);
    EXPECT_EQ(off, centre + 60);
    EXPECT_EQ(log.calls, off + 1);

    ASSERT_FALSE(log.power.empty());
    EXPECT_TRUE(log.power[0]) << "power on at the first call";
    EXPECT_TRUE(log.power[static_cast<size_t>(off - 1)]) << "on until the servo goes off";
    EXPECT_FALSE(log.power.back());
    EXPECT_EQ(m_sim->resets(), 1);
    EXPECT_EQ(m_sim->setups(), 3);
    EXPECT_EQ(m_sim->centres(), 1);
    EXPECT_FALSE(m_sim->servo());
}

TEST_F(SeatHandshake, AHeavySeatPassesTheStrongSelfCheck)
{
    Start(1);
    m_sim->setHeavy(true);
    m_dev->startInitialize();
    const HandshakeLog log = Run();
    EXPECT_TRUE(m_dev->isInitialized());
    EXPECT_EQ(log.at.at("strong self check"), std::vector<int>{601});
}

TEST_F(SeatHandshake, EndsAsStatedOnEveryFault)
{
    struct Case {
        const char* what;
        int boards;
        std::function<void(SimSeat&)> fault;
        bool error, timeout;
        int calls;   // calls until it ended (call k starts with the timer at k - 1)
        int resets;  // reset frames the controller saw
    } cases[] = {
        {"no I/O board", 0, [](SimSeat&) {}, true, false, 1, 0},
                // The first status request of step 3 (timer 122) finds no reply yet;
        // the second finds the state, the next call ends the check.
        {"over-current", 1, [](SimSeat& s) { s.setOverCurrent(true); }, true, false, 125, 1},
        {"over-heat", 1, [](SimSeat& s) { s.setOverHeat(true); }, true, false, 125, 1},
        // The eleventh empty reply, read at timer 133, ends it.
        {"empty replies", 1, [](SimSeat& s) { s.setEmptyReplies(true); }, true, true, 134, 1},
        // Not one reply to the status requests up to the set-up wait (timer 181).
        {"silence", 1, [](SimSeat& s) { s.setSilent(true); }, true, true, 182, 1},
        // Every self check fails: four tries of 902 calls, then the end.
        {"encoder", 1, [](SimSeat& s) { s.setEncoderError(true); }, true, false, 4 * 902 + 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.boards);
        c.fault(*m_sim);
        m_dev->startInitialize();
        const HandshakeLog log = Run();
        EXPECT_TRUE(log.done);
        EXPECT_EQ(m_dev->hasError(), c.error);
        EXPECT_EQ(m_dev->isInitTimeout(), c.timeout);
        EXPECT_FALSE(m_dev->isInitialized());
        EXPECT_EQ(log.calls, c.calls);
        EXPECT_EQ(m_sim->resets(), c.resets);
        EXPECT_FALSE(m_sim->power()) << "the power goes off at the end";
        if (c.boards > 0) {
            EXPECT_FALSE(m_sim->servo());
            EXPECT_EQ(log.last, (Bytes{0x80, 0x00, 0x00, 0x00}));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SeatHandshake, EachBoardCheckCountsItsOwnEmptyReplies)
{
    Start(1);
    m_sim->setEmptyReplies(true);
    m_dev->startInitialize();
    const int first = Run().calls;
    ASSERT_TRUE(m_dev->isInitTimeout());
    m_dev->checkResponse();  // the answer to the last request of the first check
    m_dev->startInitialize();
    EXPECT_EQ(Run().calls, first) << "a later check starts its count afresh";
}
