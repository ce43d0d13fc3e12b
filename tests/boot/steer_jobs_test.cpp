// The steering units' start-up and centring jobs as the steering test page
// steps them, against the simulated units over their pseudo-terminal, the
// wheels read back through the simulated I/O board.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boot/boot_rig.h"
#include "devices/device_rig.h"
#include "kernel/input_device.h"
#include "kernel/input_jvs.h"
#include "base/root_path.h"
#include "kernel/steer_dual_device.h"
#include "service/calibration_job3.h"
#include "service/steer_init.h"
#include "sim/steer_units.h"

using boottest::Bytes;
using boottest::Command;
using boottest::UnitCommands;

namespace {

const int kReset = 127, kSelfCheck = 124, kDirect = 4, kViscosity = 6, kSetCenter = 112;

class SteerJobs : public devicetest::DeviceRig {
protected:
    void TearDown() override
    {
        Stop();
        DeviceRig::TearDown();
    }
    // Everything Start made, gone again (a table's next case starts afresh).
    void Stop()
    {
        clSteerDualDevice::destroy();
        m_units.reset();
        SteerDeviceTrqSet(SDTL_NORMAL);
        if (m_step) {
            m_step->release();
            clSignalService::destroy();
            m_step.reset();
        }
        clSqAppConf::destroy();
        clInputDoubleCore::destroy();
        clInputDevice::destroy();
        clJVS::destroy();
    }
    // Both units on their line, the board reporting the wheels, and a
    // calibration whose centre is raw 0x80.
    void Start()
    {
        Configure("STEER_MOTOR <- true\n");
        StartService();
        JvsRig::Start(1);
        m_units = std::make_unique<SimSteerUnits>(2, &Board());
        ASSERT_TRUE(m_units->open("/dev/tts/0"));
        clSteerDualDevice::create();
        for (int h = 0; h < 2; ++h) {
            clInputJVS::setDefaultCenter(h, 0x8000, 0x5000);
        }
        Cycle();
        Cycle();
        m_frames.clear();
    }
    // One exchange: the service tick, the I/O state read, then the units answer and move.
    void Cycle()
    {
        m_step->tick();
        clJVS::update();
        clInputDevice::getInstance().exec();
        m_units->step();
        for (const Bytes& f : m_units->frames()) {
            m_frames.push_back(f);
        }
        m_units->clearFrames();
    }
    clSteerDualDevice& Dev() { return clSteerDualDevice::getInstance(); }
    int Raw(int unit) { return clInputDevice::get(unsigned(unit))->getRealAX(); }
    // The wheel position whose board reading has the top byte raw.
    static float At(int raw) { return (raw * 256 + 128 - 32768) / 32767.0f; }
    int Count(int unit, int code) const
    {
        const std::vector<Command> c = UnitCommands(m_frames, unit);
        return int(std::count_if(c.begin(), c.end(), [&](const Command& x) { return x.code == code; }));
    }
    bool Marker() const
    {
        struct stat st;
        return lstat(RootPath(clSteerInit::MARKER_PATH).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    // Servo on for both wheels, as the page does before the centring.
    void PowerOn()
    {
        Dev().lock();
        Dev().setUseFlag(true, true);
        Dev().setServoEnable(true, true);
        Dev().unlock();
        for (int i = 0; i < 4; ++i) {
            Cycle();
        }
        ASSERT_EQ(Dev().wait(), SDRC_OK);
    }

    // Both wheels held by hand at these readings, as the input device reads them.
    void HoldWheels(int hleft, int hright)
    {
        m_units->setPosition(0, At(hleft));
        m_units->setHeld(0, true);
        m_units->setPosition(1, At(hright));
        m_units->setHeld(1, true);
        for (int i = 0; i < 3; ++i) {
            Cycle();  // the board's reading reaches the input device
        }
    }

    std::unique_ptr<SimSteerUnits> m_units;
    std::vector<Bytes> m_frames;
};

}  // namespace

TEST_F(SteerJobs, InitialisationInTheTestFormRetriesDropsAndFails)
{
    struct Case {
        const char* what;
        std::function<void(SimSteerUnits&)> fault;
        std::function<void(SimSteerUnits&)> each_frame;
        bool error;
        emErrorId id;
        int resets;       // resets unit 0 received
        int self_checks;  // self checks unit 0 received
        bool use1;        // unit 1 in use at the end
    };
    const auto none = [](SimSteerUnits&) {};
    const Case cases[] = {
        {"healthy", none, none, false, ERROR_ID_NO, 1, 1, true},
        // A unit that never hears: reset seven times, then passed over; its
        // self check then fails seven times.
        {"unit 1 deaf", [](SimSteerUnits& u) { u.setReply(1, 0xEE); }, none, true, ERROR_ID_1221, 7, 7, false},
        // A unit whose check fails once is left out and the other goes on.
        {"unit 1 fails its check once", [](SimSteerUnits& u) { u.setReply(1, 0x11); },
         [this](SimSteerUnits& u) {
             if (!Dev().getUseFlag(1)) {
                 u.setReply(1, -1);
             }
         },
         false, ERROR_ID_NO, 1, 2, false},
        // An encoder fault seen in the self check is no sub-error: the unit
        // out of use names it.
        {"unit 1 keeps failing its check", [](SimSteerUnits& u) { u.setReply(1, 0x11); }, none, true, ERROR_ID_1222,
         1, 7, false},
        // Both drop out in the same exchange: unit 0's fault is the one shown.
        {"both fail their check",
         [](SimSteerUnits& u) {
             u.setReply(0, 0x22);
             u.setReply(1, 0x11);
         },
         none, true, ERROR_ID_1214, 1, 1, false},
        {"the line is dead", [](SimSteerUnits& u) { u.setSilent(true); }, none, true, ERROR_ID_1201, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        c.fault(*m_units);
        std::filesystem::remove(RootPath(clSteerInit::MARKER_PATH));
        clSteerInit init(false);
        int frames = 0;
        bool done = false;
        while (frames < 4000) {
            done = init.run();
            if (done || init.isError()) {
                break;
            }
            Cycle();
            c.each_frame(*m_units);
            ++frames;
        }
        ASSERT_LT(frames, 4000) << "the job ends";
        EXPECT_EQ(init.isError(), c.error);
        if (c.error) {
            EXPECT_FALSE(done) << "the failing call itself returns false";
            EXPECT_TRUE(init.run()) << "without the error screen the next call ends it";
        }
        EXPECT_EQ(init.getErrorId(), c.id);
        EXPECT_EQ(Marker(), !c.error) << "the marker is left only by a success";
        EXPECT_EQ(Count(0, kReset), c.resets);
        EXPECT_EQ(Count(0, kSelfCheck), c.self_checks);
        EXPECT_EQ(Dev().getUseFlag(1), c.use1);
        Stop();
    }
}

namespace {

// The direct torques a unit was sent, repeats folded, and where the first
// set-centre came among them (-1 for none).
struct Torques {
    std::vector<int> values;
    int set_centre_after = -1;
    bool torque_with_set_centre = false;
};

Torques UnitTorques(const std::vector<Bytes>& frames, int unit)
{
    Torques t;
    for (const Command& c : UnitCommands(frames, unit)) {
        if (c.code == kSetCenter && t.set_centre_after < 0) {
            t.set_centre_after = int(t.values.size());
        } else if (c.code == kDirect && (t.values.empty() || t.values.back() != c.value)) {
            t.values.push_back(c.value);
        }
    }
    return t;
}

}  // namespace

TEST_F(SteerJobs, CentringPushesHeldWheelAtMost3StepsThenSetsTheCentre)
{
    Start();
    PowerOn();
    HoldWheels(0x7E, 0x80);
    ASSERT_EQ(Raw(0), 0x7E);
    ASSERT_EQ(Raw(1), 0x80);
    devicetest::CycleClock clock([this] { Cycle(); });
    m_frames.clear();
    clCalibrationJob3 job(clock);
    // The set-up blocks in the first call: the flat curve, then damping four times.
    EXPECT_FALSE(job.run());
    EXPECT_EQ(Count(0, kViscosity), 4);
    EXPECT_EQ(Count(1, kViscosity), 4);
    EXPECT_GE(clock.m_sleeps, 7);
    const size_t setup_frames = m_frames.size();
    for (int i = 0; i < 20; ++i) {
        Cycle();
        ASSERT_FALSE(job.run());
    }
    m_units->setHeld(0, false);
    int calls = 0;
    bool done = false;
    for (; calls < 300 && !done; ++calls) {
        Cycle();
        done = job.run();
    }
    ASSERT_TRUE(done);
    EXPECT_FALSE(job.isError());
    Cycle();  // what the last step queued goes out
    const std::vector<Bytes> centring(m_frames.begin() + long(setup_frames), m_frames.end());
    const Torques t0 = UnitTorques(centring, 0);
    // 0x7F, 0x7E, 0x7D while held, never further; none with the set-centre;
    // then only no torque.
    ASSERT_GE(t0.values.size(), 4u);
    EXPECT_EQ(std::vector<int>(t0.values.begin(), t0.values.begin() + 3), (std::vector<int>{0x7F, 0x7E, 0x7D}));
    EXPECT_EQ(*std::min_element(t0.values.begin(), t0.values.end()), 0x7D);
    ASSERT_GE(t0.set_centre_after, 3);
    EXPECT_EQ(std::vector<int>(t0.values.begin() + t0.set_centre_after, t0.values.end()), std::vector<int>{0x80});
    // The wheel at its centre from the first step is never pushed.
    const Torques t1 = UnitTorques(centring, 1);
    EXPECT_EQ(t1.set_centre_after, 0);
    EXPECT_EQ(t1.values, std::vector<int>{0x80});
    EXPECT_NEAR(m_units->centre(0), At(0x80), 0.5f / 128.0f) << "the unit took the stored centre";
}

TEST_F(SteerJobs, CentringOfFreeWheelsCrossingsAndGivingUp)
{
    struct Case {
        const char* what;
        float left, right;                        // where the wheels start (free)
        std::function<void(int call)> each_call;  // a hand or a fault, before each call
        bool error;
        int most_calls;                           // calls after the set-up at most
    };
    const Case cases[] = {
        {"from the left", At(0x70), At(0x78), nullptr, false, 900},
        {"from the right", At(0x90), At(0x88), nullptr, false, 900},
        // Held off centre for good: 900 steps, then the job gives up.
        {"held for ever", At(0x7C), At(0x80),
         [this](int call) {
             if (call == 0) {
                 m_units->setHeld(0, true);
             }
         },
         true, 902},
        // Seven refused exchanges in a row end it (an exchange is answered
        // in the frame after its send).
        {"refused exchanges", At(0x7C), At(0x80),
         [this](int call) {
             if (call == 3) {
                 m_units->setReply(0, 0x22);
             }
         },
         true, 3 + 2 * 7 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        PowerOn();
        m_units->setPosition(0, c.left);
        m_units->setPosition(1, c.right);
        Cycle();
        devicetest::CycleClock clock([this] { Cycle(); });
        clCalibrationJob3 job(clock);
        ASSERT_FALSE(job.run());
        m_frames.clear();
        int calls = 0;
        bool done = false;
        for (; calls < 1000 && !done; ++calls) {
            if (c.each_call) {
                c.each_call(calls);
            }
            Cycle();
            done = job.run();
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(job.isError(), c.error);
        EXPECT_LE(calls, c.most_calls);
        for (int u = 0; u < 2; ++u) {
            const Torques t = UnitTorques(m_frames, u);
            for (int v : t.values) {
                EXPECT_TRUE(v >= 0x7D && v <= 0x83) << "unit " << u << " torque " << v;
            }
            if (!c.error) {
                EXPECT_GE(t.set_centre_after, 0);
                EXPECT_NEAR(m_units->centre(u), At(0x80), 0.5f / 128.0f) << "unit " << u;
            }
        }
        if (c.error && c.each_call && std::string(c.what) == "held for ever") {
            EXPECT_GE(calls, 900) << "900 steps before giving up";
        }
        Stop();
    }
}

TEST_F(SteerJobs, CentringSetsTorqueBackWhenTheWheelCrossesTheCentre)
{
    Start();
    PowerOn();
    HoldWheels(0x7E, 0x80);
    devicetest::CycleClock clock([this] { Cycle(); });
    clCalibrationJob3 job(clock);
    ASSERT_FALSE(job.run());
    m_frames.clear();
    for (int i = 0; i < 6; ++i) {
        Cycle();
        ASSERT_FALSE(job.run());
    }
    // A hand turns it past the centre and holds it there.
    m_units->setPosition(0, At(0x83));
    for (int i = 0; i < 12; ++i) {
        Cycle();
        ASSERT_FALSE(job.run());
    }
    EXPECT_EQ(UnitTorques(m_frames, 0).values, (std::vector<int>{0x7F, 0x7E, 0x7D, 0x80, 0x81, 0x82, 0x83}));
}
