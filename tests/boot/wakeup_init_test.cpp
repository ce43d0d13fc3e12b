// The boot against the simulated cabinet: a healthy boot traced on the
// seat's status and the steering line, the faults each stage shows, the test
// switch in each stage, and the end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "boot/boot_rig.h"
#include "kernel/kelmor_device-sheet.h"
#include "kernel/input_device.h"
#include "base/root_path.h"
#include "service/calibration_job.h"

using namespace boottest;

namespace {

class Boot : public BootRig {
protected:
    bool Marker(const char* path)
    {
        struct stat st;
        return lstat(RootPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    int RawPosition(int unit) { return clInputDevice::get(unsigned(unit))->getRealAX(); }
};

// Where each wanted command first appears in a unit's commands, each after
// the one before; -1 for one that never comes in that order.
std::vector<int> FindInOrder(const std::vector<Command>& got, const std::vector<Command>& want)
{
    std::vector<int> at;
    size_t from = 0;
    for (const Command& w : want) {
        size_t i = from;
        while (i < got.size() && !(got[i].code == w.code && (w.value < 0 || got[i].value == w.value))) {
            ++i;
        }
        at.push_back(i < got.size() ? int(i) : -1);
        from = i < got.size() ? i + 1 : got.size();
    }
    return at;
}

}  // namespace

TEST_F(Boot, HealthyBootBringsSeatAndWheelsToTheirStart)
{
    StartCabinet();
    // The left wheel stands left of its centre, the right one right of it.
    m_units->setPosition(0, -0.06f);
    m_units->setPosition(1, 0.05f);
    Cycle();
    clBackup::getInstance().getGameIo().m_difficulty = 3;  // to see the image written
    int seat_frames = 0;
    m_watch = [&] {
        const int status = clKelmorSheetDevice::getInstance().getGameStatus();
        seat_frames += status == KSGS_MOTIONBD_COMMUNICATION_CHECK || status == KSGS_MOTIONBD_NEUTRAL_POSITION;
    };
    auto boot = MakeBoot();
    testing::internal::CaptureStderr();
    boot->run();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(boot->jumpTestMode());
    EXPECT_FALSE(boot->isFailed());
    // The seat stage: the board's check (23 s) and the limit search (8 s),
    // said nothing about.
    EXPECT_GT(seat_frames, 29 * 60);
    EXPECT_LT(seat_frames, 33 * 60);
    EXPECT_EQ(log.find("seat"), std::string::npos) << log;

    const std::vector<int> statuses = {KSGS_MOTIONBD_COMMUNICATION_CHECK, KSGS_MOTIONBD_NEUTRAL_POSITION,
                                       KSGS_HANDLE_INITIALIZE, KSGS_ADVERTISE};
    std::vector<int> seen = m_seat_statuses;
    seen.push_back(clKelmorSheetDevice::getInstance().getGameStatus());
    seen.erase(std::remove(seen.begin(), seen.end(), int(KSGS_NO)), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen, statuses);

    for (int u = 0; u < 2; ++u) {
        SCOPED_TRACE(u);
        const std::vector<Command> got = UnitCommands(m_steer_frames, u);
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const Command& c) { return c.code == 127; }), 1)
            << "one reset";
        // Reset, self check at 24, servo on, the flat curve, damping, pushes,
        // the centre value and set-centre, then the park: no push, no
        // damping, servo off.
        const std::vector<Command> want = {{127, -1}, {124, (1 << 7) | 24}, {0, (1 << 7) | 1}, {113, 0},
                                           {6, -1},   {4, -1},              {7, 128},         {112, 0},
                                           {4, 128},  {6, -1},              {0, 1 << 7}};
        const std::vector<int> at = FindInOrder(got, want);
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_GE(at[i], 0) << "command " << want[i].code << " in its place (" << i << ")";
        }
        // The pushes before the centre is found step away from 128 toward the centre.
        std::vector<int> pushes;
        for (int i = at[5]; i >= 0 && i < at[6]; ++i) {
            if (got[i].code == 4 && (pushes.empty() || pushes.back() != got[i].value)) {
                pushes.push_back(got[i].value);
            }
        }
        const std::vector<int> toward = u == 0 ? std::vector<int>{127, 126, 125} : std::vector<int>{129, 130, 131};
        ASSERT_GE(pushes.size(), 3u);
        EXPECT_EQ(std::vector<int>(pushes.begin(), pushes.begin() + 3), toward);
        EXPECT_EQ(clCalibrationJob::sm_center_set[u], 2);
        EXPECT_TRUE(clSteerDualDevice::getInstance().isInitCenter(u));
        EXPECT_FALSE(m_units->servo(u));
    }
    // A stored centre of 0x8000 is the raw position 128.
    EXPECT_EQ(RawPosition(0), 128);
    EXPECT_EQ(RawPosition(1), 128);
    EXPECT_FALSE(clCalibrationJob::sm_error);
    EXPECT_TRUE(Marker("/var/tmp/motion_board_init"));
    EXPECT_TRUE(Marker("/var/tmp/steer_init"));
    // The image was written: a fresh read finds the change.
    clBackup::destroy();
    ASSERT_TRUE(clBackup::create());
    EXPECT_EQ(clBackup::getInstance().getGameIo().m_difficulty, 3);
}

TEST_F(Boot, FaultsShowTheirNumberedScreen)
{
    struct Case {
        const char* what;
        emErrorId shown;
        bool held;  // until the test switch; else the boot goes on by itself
        bool seat;
        std::function<void()> before;  // with the cabinet made, before the boot
        std::function<void()> each;     // every frame
        std::vector<int> cost;
        std::function<void(JvsBus&)> bus;
    };
    const Case cases[] = {
        {"cost entry 1 below entry 0", ERROR_ID_1003, true, false, nullptr, nullptr, {2, 1}, nullptr},
        {"the same with the I/O board silent", ERROR_ID_11, true, false, nullptr, nullptr, {2, 1},
         [](JvsBus& b) { b.board(0).setSilent(true); }},
        {"an I/O board with too few channels", ERROR_ID_12, true, false, nullptr, nullptr, {},
         [](JvsBus& b) { b.board(0).setFeatures(2, 2); }},
        {"a steering centre of 0x6000", ERROR_ID_1011, true, false, [this] { SetCalibration(0x6000); },
         nullptr, {}, nullptr},
        {"an accelerator reading 0 at rest", ERROR_ID_1011, true, false,
         [this] { SetCalibration(0x8000, 0, 0xFD00); }, nullptr, {}, nullptr},
        {"the seat motor board failing its bring-up", ERROR_ID_1111, true, true, [this] { m_sim->setOverCurrent(true); }, nullptr,
         {}, nullptr},
        // Within the rig's frame limit: not after the handshake's minute.
        {"a dead seat line", ERROR_ID_1111, true, true, [this] { m_sim->setSilent(true); }, nullptr, {}, nullptr},
        {"a silent steering board", ERROR_ID_1201, false, false, [this] { m_units->setSilent(true); },
         nullptr, {}, nullptr},
        {"the left wheel stuck off its centre", ERROR_ID_1212, true, false, nullptr,
         [this] { m_units->setPosition(0, -0.06f); }, {}, nullptr},
        {"the right wheel stuck once the left is done", ERROR_ID_1222, true, false, nullptr,
         [this] { m_units->setPosition(1, 0.06f); }, {}, nullptr},
        {"left over-current", ERROR_ID_1214, true, false, [this] { m_units->setReply(0, 0x22); }, nullptr, {},
         nullptr},
        {"left over-heating", ERROR_ID_1215, true, false, [this] { m_units->setReply(0, 0x33); }, nullptr, {},
         nullptr},
        {"right over-current", ERROR_ID_1224, true, false, [this] { m_units->setReply(1, 0x22); }, nullptr, {},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_prepare_bus = c.bus;
        StartCabinet("SHEET <- true\nSTEER_MOTOR <- true\n", c.cost.empty() ? nullptr : c.cost.data());
        if (c.before) {
            c.before();
        }
        // Memory holds 1, the image in the boot's hands 3: a write shows.
        clBackup::getInstance().getGameIo().m_difficulty = 1;
        ASSERT_TRUE(clBackup::getInstance().write());
        clBackup::getInstance().getGameIo().m_difficulty = 3;
        // A held screen is pressed away after 400 frames (longer than any timed one).
        m_watch = [&] {
            if (c.each) {
                c.each();
            }
            if (c.held && m_press_at < 0 && Shown(c.shown) >= 400) {
                m_press_at = m_frames + 1;
                // Without the I/O board no switch is heard: the input devices
                // going away ends the boot as a failure instead.
                if (c.shown == ERROR_ID_11) {
                    clInputDevice::destroy();
                }
            }
        };
        auto boot = MakeBoot(false, c.seat);
        boot->run();
        EXPECT_GE(Shown(c.shown), c.held ? 400 : 300);
        for (emErrorId other : m_shown) {
            EXPECT_TRUE(other == ERROR_ID_NO || other == c.shown) << "error " << other << " shown";
            if (other != ERROR_ID_NO && other != c.shown) {
                break;
            }
        }
        EXPECT_EQ(boot->jumpTestMode() || boot->isFailed(), c.held);
        if (c.seat) {
            EXPECT_FALSE(Marker("/var/tmp/motion_board_init"));
        }
        // Only a boot that went through writes the image.
        boot.reset();
        clBackup::destroy();
        ASSERT_TRUE(clBackup::create());
        EXPECT_EQ(clBackup::getInstance().getGameIo().m_difficulty == 3, !c.held);
        TearDown();
        SetUp();
        m_frames = 0;
        m_press_at = -1;
        m_shown.clear();
        m_watch = nullptr;
    }
}

// A seat line full of garbage: what holds the boot in its seat stage is said
// once. Replies with the board's failure bits fail the check at once; a
// reply that reads "busy" for ever holds it until the board's check gives up
// after its minute, with a word on what the boot waits for before that.
TEST_F(Boot, SeatLineFullOfGarbageSaysOnceWhatHoldsTheBoot)
{
    struct Case {
        const char* what;
        int byte;  // every byte of the garbage; -1 for random bytes
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"random bytes", -1, {"boot: Error 1111 on the seat: the boot holds until the test switch\n"}},
        {"0x55 for ever", 0x55,
         {"boot: the seat's start-up has not ended after 50 s: still waiting in KSGS_MOTIONBD_COMMUNICATION_CHECK "
          "for the motor board to report ready (its check gives up after a minute)\n",
          "boot: Error 1111 on the seat: the boot holds until the test switch\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartCabinet("SHEET <- true\nSTEER_MOTOR <- true\n");
        m_sim->setSilent(true);
        m_frame_limit = 5000;
        uint32_t seed = 12345;
        m_watch = [&] {
            Bytes garbage(16);
            for (uint8_t& b : garbage) {
                seed = seed * 1103515245u + 12345u;
                b = c.byte >= 0 ? uint8_t(c.byte) : uint8_t(seed >> 16);
            }
            m_sim->pty().write(garbage);
            if (m_press_at < 0 && Shown(ERROR_ID_1111) >= 120) {
                m_press_at = m_frames + 1;
            }
        };
        auto boot = MakeBoot(false, true, false);
        testing::internal::CaptureStderr();
        boot->run();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(boot->jumpTestMode());
        EXPECT_GE(Shown(ERROR_ID_1111), 120);
        size_t at = 0;
        for (const std::string& line : c.said) {
            const size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << "in order in:\n" << log;
            at = found + line.size();
        }
        size_t boot_lines = 0;
        for (size_t i = log.find("boot:"); i != std::string::npos; i = log.find("boot:", i + 1)) {
            ++boot_lines;
        }
        EXPECT_EQ(boot_lines, c.said.size()) << "each said once:\n" << log;
        boot.reset();
        TearDown();
        SetUp();
        m_frames = 0;
        m_press_at = -1;
        m_shown.clear();
        m_watch = nullptr;
    }
}

namespace {

// The wheel position whose raw 8-bit reading is hraw.
float PositionFor(int hraw)
{
    return float(hraw * 256 + 128 - 32768) / 32767.0f;
}

// A unit's pushes in order, repeats folded.
std::vector<int> Pushes(const std::vector<Bytes>& hframes, int hunit)
{
    std::vector<int> out;
    for (const Command& c : UnitCommands(hframes, hunit)) {
        if (c.code == 4 && (out.empty() || out.back() != c.value)) {
            out.push_back(c.value);
        }
    }
    return out;
}

}  // namespace

TEST_F(Boot, CentringPushesOneStepPerAcknowledgedFrame)
{
    StartCabinet();
    // The left wheel is held by hand: stuck left of centre until the push is
    // at its strongest, then moving toward the centre, then across it and
    // stuck again, then let go. The right wheel stands at its centre.
    enum { STUCK, MOVING, CROSSED, FREE } phase = STUCK;
    int raw = 120;
    int phase_frames = 0;
    std::vector<int> moving_pushes;
    m_watch = [&] {
        const std::vector<int> pushes = Pushes(m_steer_frames, 0);
        ++phase_frames;
        if (phase == STUCK && !pushes.empty() && pushes.back() == 125 && phase_frames > 60) {
            phase = MOVING;
            phase_frames = 0;
        } else if (phase == MOVING) {
            if (phase_frames % 10 == 0) {
                ++raw;
            }
            if (raw == 125) {
                moving_pushes = pushes;
                phase = CROSSED;
                raw = 136;
                phase_frames = 0;
            }
        } else if (phase == CROSSED && !pushes.empty() && pushes.back() == 131 && phase_frames > 60) {
            phase = FREE;
        }
        if (phase != FREE) {
            m_units->setPosition(0, PositionFor(raw));
        }
    };
    m_units->setPosition(0, PositionFor(raw));
    auto boot = MakeBoot(false, false);
    boot->run();
    EXPECT_FALSE(boot->jumpTestMode());
    EXPECT_EQ(phase, FREE);
    // Stuck: 127, 126, 125, then held; moving the right way keeps 125.
    EXPECT_EQ(moving_pushes, (std::vector<int>{127, 126, 125}));
    // Across the centre: back to 128 first, then the other way.
    const std::vector<int> pushes = Pushes(m_steer_frames, 0);
    ASSERT_GE(pushes.size(), 7u);
    EXPECT_EQ(std::vector<int>(pushes.begin(), pushes.begin() + 7), (std::vector<int>{127, 126, 125, 128, 129, 130, 131}));
    EXPECT_EQ(clCalibrationJob::sm_center_set[0], 2);
    // The right wheel, at its centre from the first step, is never pushed.
    EXPECT_EQ(Pushes(m_steer_frames, 1), (std::vector<int>{128}));
}

TEST_F(Boot, TestSwitchInEachStageEndsTheBootUnwritten)
{
    struct Case {
        const char* what;
        bool seat;
        bool steer;
        // When to press, asked every frame.
        std::function<bool()> press;
    };
    const Case cases[] = {
        {"the seat stage", true, true, [this] { return m_frames == 20; }},
        {"the steering stage", false, true, [this] { return m_frames == 5; }},
        {"the centring", false, true,
         [this] { return Marker("/var/tmp/steer_init") && clCalibrationJob::sm_center_set[0] == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartCabinet();
        m_units->setPosition(0, -0.06f);  // the centring takes a while
        clBackup::getInstance().getGameIo().m_difficulty = 1;
        ASSERT_TRUE(clBackup::getInstance().write());
        clBackup::getInstance().getGameIo().m_difficulty = 3;
        m_watch = [&] {
            if (m_press_at < 0 && c.press()) {
                m_press_at = m_frames + 1;
            }
        };
        auto boot = MakeBoot(false, c.seat, c.steer);
        boot->run();
        EXPECT_TRUE(boot->jumpTestMode());
        EXPECT_GE(m_press_at, 0);
        EXPECT_LE(m_frames - m_press_at, 3) << "the boot ends within the frame that sees the switch";
        EXPECT_NE(clKelmorSheetDevice::getInstance().getGameStatus(), KSGS_ADVERTISE);
        boot.reset();
        clBackup::destroy();
        ASSERT_TRUE(clBackup::create());
        EXPECT_EQ(clBackup::getInstance().getGameIo().m_difficulty, 1) << "nothing written";
        TearDown();
        SetUp();
        m_frames = 0;
        m_press_at = -1;
        m_watch = nullptr;
    }
}

TEST_F(Boot, TestModeFormReturnsAtOnce)
{
    StartCabinet();
    SetCalibration(0x6000);  // an error the game's boot would hold on
    const int status = clKelmorSheetDevice::getInstance().getGameStatus();
    clWakeupInit boot(false, false, false, false, true);
    boot.run();
    EXPECT_EQ(m_frames, 0);
    EXPECT_FALSE(boot.jumpTestMode());
    EXPECT_EQ(clKelmorSheetDevice::getInstance().getGameStatus(), status);
}

TEST_F(Boot, CentringGivesUpOnTheSeventhRefusedExchangeInARow)
{
    // Unit 0 refuses n exchanges in a row once the centring pushes: six are
    // retried away, the seventh ends the centring with its receive error.
    for (int refused : {6, 7}) {
        SCOPED_TRACE(refused);
        StartCabinet();
        m_units->setPosition(0, PositionFor(100));
        int fault_from = -1;
        m_watch = [&] {
            if (fault_from < 0) {
                const std::vector<Command> got = UnitCommands(m_steer_frames, 0);
                if (std::any_of(got.begin(), got.end(), [](const Command& c) { return c.code == 4; })) {
                    fault_from = int(m_steer_frames.size());
                    m_units->setReply(0, 0xEE);
                }
            } else if (int(m_steer_frames.size()) - fault_from >= refused) {
                m_units->setReply(0, -1);
            }
        };
        auto boot = MakeBoot(false, false);
        boot->run();
        ASSERT_GE(fault_from, 0) << "the centring never pushed";
        EXPECT_EQ(Shown(ERROR_ID_1211) > 0, refused == 7);
        EXPECT_EQ(clCalibrationJob::sm_error, refused == 7);
        EXPECT_EQ(clCalibrationJob::sm_center_set[0] == 2, refused == 6);
        boot.reset();
        TearDown();
        SetUp();
        m_frames = 0;
        m_press_at = -1;
        m_shown.clear();
        m_steer_frames.clear();
        m_watch = nullptr;
    }
}
