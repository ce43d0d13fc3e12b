// The steering device on the service thread against the simulated units,
// over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "devices/device_rig.h"
#include "kernel/steer_dual_device.h"
#include "sim/steer_units.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture for the steering device against simulated units on a pseudo-terminal. The device is a
// singleton, created in Start and destroyed in TearDown. Table-driven tests call TearDown then
// SetUp after each case, so every case begins with a fresh device, fresh units and a clean line.
class SteerDevice : public devicetest::DeviceRig {
protected:
    void TearDown() override
    {
        // The device goes first, while the simulated units still exist. The torque level is then
        // set back to SDTL_NORMAL so that no test passes a changed level on to the next.
        clSteerDualDevice::destroy();
        m_sim.reset();
        SteerDeviceTrqSet(SDTL_NORMAL);
        DeviceRig::TearDown();
    }

    // handles: the configuration's number; units: how many the line has.
    void Start(int handles, int units, clSerialInterface* port = nullptr, bool with_sim = true,
               const char* kernel_nut = "STEER_MOTOR <- true\n")
    {
        // The configuration is loaded before the units or the service exist. Its handle count
        // decides whether the device builds one-unit or two-unit frames.
        Configure(kernel_nut, handles);
        if (with_sim) {
            // The units get the I/O board only when a test has already started the JVS rig, as the
            // wheel test does. Otherwise they have no board to report positions to.
            m_sim = std::make_unique<SimSteerUnits>(units, m_bus ? &Board() : nullptr);
            // The units sit on /dev/tts/0, the same path the device names in its error message
            // when the line's far end goes away.
            ASSERT_TRUE(m_sim->open("/dev/tts/0"));
        }
        StartService();
        // A null port lets the device open its own line. A test passes a port only to shape what
        // sending does.
        clSteerDualDevice::create(port);
    }
    clSteerDualDevice& Dev() { return clSteerDualDevice::getInstance(); }

    // One service cycle, then the units answer what came.
    void Cycle()
    {
        // The service cycle runs first so its frame is on the line before the units step and
        // answer it. In the other order the units would see nothing to reply to.
        m_step->tick();
        if (m_sim) {
            m_sim->step();
        }
    }
    // Cycles until the line is idle again after the start-up exchange.
    void Settle()
    {
        // Both units are marked in use. The first cycle sends the start-up exchange and the second
        // reads its reply, so wait() must then be OK. The frames are cleared so later checks see
        // only the test's own traffic.
        Dev().setUseFlag(true, true);
        Cycle();
        Cycle();
        ASSERT_EQ(Dev().wait(), SDRC_OK);
        m_sim->clearFrames();
    }
    Bytes LastFrame()
    {
        // Returns an empty vector when nothing went out, so an equality check fails cleanly
        // instead of reading past the end.
        auto f = m_sim->frames();
        return f.empty() ? Bytes{} : f.back();
    }

    std::unique_ptr<SimSteerUnits> m_sim;
};

// Only the port id is set; every other line setting keeps its default.
clSerialParam steeringLine()
{
    clSerialParam p;
    p.m_pid = nsSerial::DEVID_PORT0;
    return p;
}

}  // namespace

// Each case builds a device with as many units as the configuration has handles, queues at most
// one command, and checks the frame after a single cycle. A one-unit frame is four bytes, a
// two-unit frame seven.
TEST_F(SteerDevice, FramesOnTheWireForOneAndTwoUnits)
{
    struct Case {
        const char* what;
        int handles;
        bool use0, use1;
        void (*queue)(clSteerDualDevice&);
        Bytes frame;
    } cases[] = {
        {"one unit idle", 1, true, false, [](clSteerDualDevice&) {}, {0xFD, 0x00, 0x00, 0x7D}},
        {"one unit servo on", 1, true, true, [](clSteerDualDevice& d) { d.setServoEnable(true, true); },
         {0x80, 0x01, 0x01, 0x00}},
        {"one unit set centre", 1, true, false, [](clSteerDualDevice& d) { d.setCenter(0); },
         {0xF0, 0x00, 0x00, 0x70}},
        {"two units idle", 2, true, true, [](clSteerDualDevice&) {}, {0xFD, 0x00, 0x00, 0x7D, 0x00, 0x00, 0x00}},
        {"two units servo on", 2, true, true, [](clSteerDualDevice& d) { d.setServoEnable(true, true); },
         {0x80, 0x01, 0x01, 0x00, 0x01, 0x01, 0x00}},
        {"servo on and off in one step", 2, true, true,
         [](clSteerDualDevice& d) { d.setServoEnable(true, false); }, {0x80, 0x01, 0x01, 0x00, 0x01, 0x00, 0x01}},
        {"unit 1 not in use gets the dummy", 2, true, false,
         [](clSteerDualDevice& d) { d.setServoEnable(true, true); }, {0x80, 0x01, 0x01, 0x7D, 0x00, 0x00, 0x7D}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.handles, c.handles);
        Dev().setUseFlag(c.use0, c.use1);
        c.queue(Dev());
        Cycle();
        EXPECT_EQ(LastFrame(), c.frame);
        TearDown();
        SetUp();
    }
}

// A command queued while idle goes out on the next cycle and its reply is read on the cycle after.
// After that the line drops back to the idle status frame.
TEST_F(SteerDevice, CommandQueuedWhileIdleIsAcknowledgedTwoCyclesLater)
{
    Start(2, 2);
    EXPECT_EQ(Dev().wait(), SDRC_WAIT) << "nothing acknowledged yet";
    Settle();
    Dev().setCenter(0);
    EXPECT_EQ(Dev().wait(), SDRC_WAIT);
    EXPECT_EQ(Dev().getStatus(0), SDRC_WAIT);
    Cycle();
    EXPECT_EQ(LastFrame(), (Bytes{0xF0, 0x00, 0x00, 0x7D, 0x00, 0x00, 0x0D}));
    EXPECT_EQ(Dev().wait(), SDRC_WAIT);
    Cycle();
    EXPECT_EQ(Dev().wait(), SDRC_OK);
    EXPECT_EQ(Dev().getStatus(0), SDRC_OK);
    EXPECT_EQ(Dev().getStatus(1), SDRC_OK);
    Cycle();
    EXPECT_EQ(LastFrame()[0], 0xFD) << "an acknowledged command is not sent again";
}

// Each new torque replaces the queued one before its reply arrives, so no reply matches the newest
// frame until the queueing stops. The torque travels in two 7-bit bytes: 149 is 1 × 128 + 21,
// giving 0x01 then 0x15.
TEST_F(SteerDevice, ContinuousQueueingAcknowledgesOnlyTheNewestFrame)
{
    Start(2, 2);
    Settle();
    for (int v = 140; v < 150; ++v) {
        Dev().setDirectTRQ(0, static_cast<unsigned char>(v));
        Cycle();
        EXPECT_EQ(Dev().wait(), SDRC_WAIT) << "every reply belongs to a superseded command";
    }
    Cycle();
    Cycle();
    EXPECT_EQ(Dev().wait(), SDRC_OK);
    const Bytes acked = LastFrame();
    EXPECT_EQ(acked[0], 0x84);
    EXPECT_EQ((acked[1] << 7) | acked[2], 149) << "the acknowledged frame carries the newest torque";
    Cycle();
    EXPECT_EQ(LastFrame()[0], 0xFD);
}

// The port lets only 3 of the 7 bytes through on the first cycle. The other 4 follow on the next,
// and the reply is awaited only from then on.
TEST_F(SteerDevice, PartialSendFinishesInTheNextCycle)
{
    auto* port = new devicetest::ShortSendPort(steeringLine());
    Start(2, 2, port);
    Settle();
    port->limitNextSend(3);
    Dev().setServoEnable(true, true);
    Cycle();
    EXPECT_TRUE(m_sim->frames().empty()) << "3 of 7 bytes are not a frame";
    Cycle();
    EXPECT_EQ(LastFrame(), (Bytes{0x80, 0x01, 0x01, 0x00, 0x01, 0x01, 0x00}));
    EXPECT_EQ(Dev().wait(), SDRC_WAIT) << "the reply is expected only after the rest went out";
    Cycle();
    EXPECT_EQ(Dev().wait(), SDRC_OK);
    EXPECT_TRUE(m_sim->servo(0));
    EXPECT_TRUE(m_sim->servo(1));
}

// The cycle that sends is not counted. Thirteen silent receive cycles pass without an error and
// the fourteenth sets it. The error then persists: neither a late reply nor answering units clear
// it.
TEST_F(SteerDevice, NoReplySetsTheErrorOnThe14thReceiveCycleForGood)
{
    Start(2, 2);
    Settle();
    m_sim->setSilent(true);
    Dev().setCenter(0);
    Cycle();  // sent
    for (int i = 1; i <= 13; ++i) {
        Cycle();
        ASSERT_FALSE(Dev().isError()) << "receive cycle " << i;
    }
    Cycle();
    EXPECT_TRUE(Dev().isError());
    // The reply then completes: acknowledged, but the error stays.
    ASSERT_TRUE(m_sim->pty().write({0x00, 0x00}));
    Cycle();
    EXPECT_EQ(Dev().wait(), SDRC_NG);
    EXPECT_EQ(Dev().getStatus(0), SDRC_NG);
    m_sim->setSilent(false);
    for (int i = 0; i < 4; ++i) {
        Cycle();
    }
    EXPECT_TRUE(Dev().isError());
    EXPECT_EQ(Dev().wait(), SDRC_NG);
}

// With no steering motor configured, twenty silent cycles raise no error and the command simply
// stays waiting.
TEST_F(SteerDevice, TimeOutIsReportedOnlyWithTheSteeringMotorFitted)
{
    Start(2, 2, nullptr, true, "STEER_MOTOR <- false\n");
    Settle();
    m_sim->setSilent(true);
    Dev().setCenter(0);
    for (int i = 0; i < 20; ++i) {
        Cycle();
    }
    EXPECT_FALSE(Dev().isError());
    EXPECT_EQ(Dev().wait(), SDRC_WAIT);
}

// In a one-unit cabinet, commands for unit 1 never reach the frame, which stays the four-byte idle
// one. Unit 1's status still turns OK because its reply byte reads 0.
TEST_F(SteerDevice, OneUnitCabinetIgnoresUnit1)
{
    Start(1, 1);
    Settle();
    Dev().setCenter(1);
    Dev().setSelfCheck(1, 30);
    EXPECT_EQ(Dev().getStatus(1), SDRC_WAIT);
    Cycle();
    EXPECT_EQ(LastFrame(), (Bytes{0xFD, 0x00, 0x00, 0x7D}));
    Cycle();
    EXPECT_EQ(Dev().wait(), SDRC_OK) << "unit 1's reply byte reads 0";
    EXPECT_EQ(Dev().getStatus(1), SDRC_OK);
    Cycle();
    EXPECT_EQ(LastFrame(), (Bytes{0xFD, 0x00, 0x00, 0x7D}));
}

// After the reset frame for both units, the next frame is the idle status request, so the reset is
// not repeated.
TEST_F(SteerDevice, ResetGoesOutOnce)
{
    Start(2, 2);
    Settle();
    Dev().setReset(0);
    Dev().setReset(1);
    Cycle();
    EXPECT_EQ(LastFrame(), (Bytes{0xFF, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00}));
    Cycle();
    Cycle();
    const auto frames = m_sim->frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[1][0], 0xFD);
    EXPECT_EQ(frames[1][3], 0x7D);
}

// Each case sets one unit's reply code and runs twenty cycles. Code 0x22 maps to MOTOR_TROUBLE1
// and 0x33 to MOTOR_TROUBLE2, 0xEE to a receive error and 0x11 to an encoder error. Code 0x44
// leaves the command waiting. wait() is checked only when no communication error was raised.
TEST_F(SteerDevice, UnitRepliesBecomeResultsAndErrors)
{
    struct Case {
        const char* what;
        void (*fault)(SimSteerUnits&);
        emSteerDeviceResultCode wait;
        emSteerDeviceErrorId error0, error1;
        bool sub0;
        bool comm_error;
    } cases[] = {
        {"over-current on unit 1", [](SimSteerUnits& s) { s.setReply(1, 0x22); }, SDRC_NG, SD_ERROR_ID_NO,
         SD_ERROR_ID_MOTOR_TROUBLE1, false, false},
        {"over-heat on unit 0", [](SimSteerUnits& s) { s.setReply(0, 0x33); }, SDRC_NG,
         SD_ERROR_ID_MOTOR_TROUBLE2, SD_ERROR_ID_NO, true, false},
        {"receive error", [](SimSteerUnits& s) { s.setReply(0, 0xEE); }, SDRC_NG, SD_ERROR_ID_RECEIVE,
         SD_ERROR_ID_NO, true, false},
        {"encoder", [](SimSteerUnits& s) { s.setReply(0, 0x11); }, SDRC_NG, SD_ERROR_ID_ENCODER, SD_ERROR_ID_NO,
         true, false},
        {"resend", [](SimSteerUnits& s) { s.setReply(0, 0x44); }, SDRC_WAIT, SD_ERROR_ID_NO, SD_ERROR_ID_NO,
         false, false},
        // A damaged reply is the line's fault, not a unit's.
        {"garbled", [](SimSteerUnits& s) { s.setGarbled(true); }, SDRC_NG, SD_ERROR_ID_NO, SD_ERROR_ID_NO, true,
         true},
        {"partial", [](SimSteerUnits& s) { s.setPartial(true); }, SDRC_WAIT, SD_ERROR_ID_NO, SD_ERROR_ID_NO,
         false, true},
        {"unit 1 absent", [](SimSteerUnits& s) { s.setAbsent(1, true); }, SDRC_WAIT, SD_ERROR_ID_NO,
         SD_ERROR_ID_NO, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(2, 2);
        Settle();
        c.fault(*m_sim);
        Dev().setCenter(0);
        for (int i = 0; i < 20; ++i) {
            Cycle();
        }
        EXPECT_EQ(Dev().isError(), c.comm_error);
        // With a communication error raised, wait() is not checked at all.
        if (!c.comm_error) {
            EXPECT_EQ(Dev().wait(), c.wait);
        }
        EXPECT_EQ(Dev().getSubErrorId(0), c.error0);
        EXPECT_EQ(Dev().getSubErrorId(1), c.error1);
        EXPECT_EQ(Dev().isSubError(0), c.sub0);
        TearDown();
        SetUp();
    }
}

// During a self check an encoder reply marks the sub-error but leaves its id at NO, and the self
// check is sent again. Only after an OK reply acknowledges it does 0x11 report ENCODER again.
TEST_F(SteerDevice, SelfCheckMasksAnEncoderReplyUntilTheUnitAnswersOk)
{
    Start(2, 2);
    Settle();
    m_sim->setReply(0, 0x11);
    Dev().setSelfCheck(0, 40);
    Cycle();
    EXPECT_EQ(LastFrame()[0], 0xFC);
    Cycle();
    EXPECT_TRUE(Dev().isSubError(0));
    EXPECT_EQ(Dev().getSubErrorId(0), SD_ERROR_ID_NO) << "no encoder error during a self check";
    m_sim->setReply(0, -1);
    Cycle();
    EXPECT_EQ(LastFrame()[0], 0xFC) << "the self check was not acknowledged: it goes again";
    Cycle();
    EXPECT_EQ(Dev().wait(), SDRC_OK);
    m_sim->setReply(0, 0x11);
    Cycle();
    Cycle();
    EXPECT_EQ(Dev().getSubErrorId(0), SD_ERROR_ID_ENCODER);
}

// Once stopped, every query reads OK even with a motor fault pending, no frame is sent, and lock
// and unlock still return.
TEST_F(SteerDevice, AfterStopEveryResultReadsAsStopped)
{
    Start(2, 2);
    Settle();
    m_sim->setReply(0, 0x22);
    Dev().setCenter(0);
    Cycle();
    Cycle();
    ASSERT_EQ(Dev().wait(), SDRC_NG);
    ASSERT_TRUE(Dev().isSubError(0));
    Dev().stop();
    EXPECT_TRUE(Dev().isStop());
    Dev().setDirectTRQ(0, 200);
    EXPECT_EQ(Dev().wait(), SDRC_OK);
    EXPECT_EQ(Dev().getStatus(0), SDRC_OK);
    EXPECT_EQ(Dev().getStatus(1), SDRC_OK);
    EXPECT_FALSE(Dev().isSubError(0));
    EXPECT_EQ(Dev().getSubErrorId(0), SD_ERROR_ID_NO);
    const size_t sent = m_sim->frames().size();
    Cycle();
    Cycle();
    EXPECT_EQ(m_sim->frames().size(), sent) << "a stopped device sends nothing";
    Dev().lock();  // no slot to lock any more
    Dev().unlock();
}

// Without the simulated units nothing exists at /dev/tts/0, so the line never opens. Forty cycles
// later there is still no error and the command is still waiting.
TEST_F(SteerDevice, PortThatDoesNotOpenNeverRaisesAnError)
{
    Start(2, 2, nullptr, false);
    Dev().setUseFlag(true, true);
    Dev().setCenter(0);
    for (int i = 0; i < 40; ++i) {
        Cycle();
    }
    EXPECT_FALSE(Dev().isError());
    EXPECT_EQ(Dev().wait(), SDRC_WAIT);
}

// While this thread holds the lock, its two commands collect into one frame. The other thread's
// call blocks until unlock, and its command shows up in the same frame's later bytes.
TEST_F(SteerDevice, LockedCommandsShareOneFrameAndOtherThreadsStillLock)
{
    Start(2, 2);
    Settle();
    Dev().lock();
    Dev().setCenter(0);
    // Another thread's call waits for the lock instead of slipping in.
    std::atomic<bool> done{false};
    std::thread other([&] {
        Dev().setDirectTRQ(1, 192);
        done = true;
    });
    Dev().initCenter(1, 64);
    // done is still false while the lock is held, which shows the other thread's call has not yet
    // returned.
    EXPECT_FALSE(done.load());
    Dev().unlock();
    other.join();
    Cycle();
    EXPECT_EQ(LastFrame()[0], 0xF0);
    EXPECT_EQ(LastFrame()[3], 0x04) << "the other thread's command came after unlock";
    EXPECT_EQ(LastFrame()[4], 0x01);
    EXPECT_EQ(LastFrame()[5], 0x40);
    EXPECT_TRUE(Dev().getUseFlag(1));
    Dev().setInitCenterFlag(1, true);
    EXPECT_TRUE(Dev().isInitCenter(1));
    EXPECT_FALSE(Dev().isInitCenter(0));
}

TEST_F(SteerDevice, WheelFollowsTheForcesAndTheBoardReportsIt)
{
    // The board starts before Start so that m_bus is set and the units get a board to report wheel
    // positions to.
    JvsRig::Start(1);  // the I/O board
    Start(2, 2);
    Settle();
    Dev().setServoEnable(true, true);
    Cycle();
    Cycle();
    Dev().lock();
    // Below 128 turns the wheel toward higher readings (the boot's centring
    // pushes a wheel left of its centre with 127, 126, 125).
    Dev().setDirectTRQ(0, 60);   // pushes right
    // 128 is zero torque: 60 is 68 below it and pushes right, 200 is 72 above and pushes left.
    Dev().setDirectTRQ(1, 200);  // pushes left
    Dev().unlock();
    for (int i = 0; i < 30; ++i) {
        Cycle();
        JvsRig::Tick();
    }
    EXPECT_GT(m_sim->position(0), 0.5f);
    EXPECT_LT(m_sim->position(1), -0.5f);
    clJVS::update();
    const ARCADE_CONTEXT c = clJVS::getContext();
    // Only the high byte of each analog reading is compared, so small differences in the low byte
    // do not matter.
    EXPECT_EQ(c.m_JvsNode[0].Analog[0].Now >> 8, SimSteerUnits::analogValue(m_sim->position(0)) >> 8);
    EXPECT_EQ(c.m_JvsNode[0].Analog[4].Now >> 8, SimSteerUnits::analogValue(m_sim->position(1)) >> 8);

    // Torque off and a centring spring bring unit 0 back; unit 1 without power stays.
    Dev().lock();
    Dev().setDirectTRQ(0, 128);
    Dev().setServoEnable(true, false);
    Dev().unlock();
    Cycle();
    Cycle();
    Dev().setTRQCurveHalfPoint(0, 0.1f, 1.0f);
    // Unit 1's servo is now off, so its position must stay exactly where it was while unit 0 is
    // centred.
    const float held = m_sim->position(1);
    for (int i = 0; i < 120; ++i) {
        Cycle();
    }
    EXPECT_LT(std::fabs(m_sim->position(0)), 0.2f);
    EXPECT_FLOAT_EQ(m_sim->position(1), held);
}

// Unit 1 answers 0x33 throughout, so after recovery every cycle must read OK for unit 0 and
// MOTOR_TROUBLE2 for unit 1.
TEST_F(SteerDevice, AStrayByteCostsAtMostOneExchange)
{
    // The byte comes before a frame goes out, or between the frame and its reply.
    for (bool before_frame : {true, false}) {
        SCOPED_TRACE(before_frame ? "before the frame" : "before the reply");
        Start(2, 2);
        Settle();
        m_sim->setReply(1, 0x33);
        Dev().setCenter(0);
        if (before_frame) {
            ASSERT_TRUE(m_sim->pty().write({0x00}));
            Cycle();
        } else {
            // The frame goes out first, then the stray byte, then the units answer, so the byte
            // lands between the frame and its reply.
            m_step->tick();
            ASSERT_TRUE(m_sim->pty().write({0x00}));
            m_sim->step();
        }
        // The exchange the byte spoilt, then the next: the units' idle
        // frames go on, and every reply from then on is read right.
        for (int i = 0; i < 4; ++i) {
            Cycle();
        }
        for (int i = 0; i < 8; ++i) {
            Cycle();
            EXPECT_EQ(Dev().getStatus(0), SDRC_OK) << "cycle " << i;
            EXPECT_EQ(Dev().getStatus(1), SDRC_NG) << "cycle " << i;
            EXPECT_EQ(Dev().getSubErrorId(0), SD_ERROR_ID_NO) << "cycle " << i;
            EXPECT_EQ(Dev().getSubErrorId(1), SD_ERROR_ID_MOTOR_TROUBLE2) << "cycle " << i;
        }
        EXPECT_FALSE(Dev().isError());
        TearDown();
        SetUp();
    }
}

// Closing the far end must give the communication error within three cycles. Across thirty more
// cycles it must appear on stderr exactly once, as a single line naming the device path.
TEST_F(SteerDevice, ALineWhoseFarEndWentIsTheCommunicationErrorOnce)
{
    Start(2, 2);
    Settle();
    testing::internal::CaptureStderr();
    m_sim->pty().close();
    Dev().setCenter(0);
    for (int i = 0; i < 3; ++i) {
        Cycle();
    }
    EXPECT_TRUE(Dev().isError());
    for (int i = 0; i < 30; ++i) {
        Cycle();
    }
    EXPECT_TRUE(Dev().isError());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("/dev/tts/0"), std::string::npos) << said;
}
