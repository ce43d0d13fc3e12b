// The pages of the cabinet's moving parts on the running stack: the force
// feedback and seat pages driving the simulated units and seat over their
// pseudo-terminals (the wheels, limit switches and slant read back through
// the simulated I/O board), and the actuator and control board pages over a
// seat that records what it is told.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/device_rig.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/testmode/my_actuator_test.h"
#include "kelmor/testmode/my_control_bd_information.h"
#include "kelmor/testmode/my_seat_motion_test_menu.h"
#include "kelmor/testmode/my_steering_force_feedback_menu.h"
#include "kernel/input_jvs.h"
#include "base/root_path.h"
#include "kernel/steer_device_packet.h"
#include "kernel/steer_dual_device.h"
#include "service/sheet_init_mdx.h"
#include "service/wakeup_marker.h"
#include "sim/steer_units.h"
#include "testmode/recording_seat.h"
#include "testmode/test_pages_fixture.h"

using namespace testmodetest;

namespace {

using Bytes = std::vector<uint8_t>;

const int kServo = 0, kInitCenter = 7, kHalfPoint = 113, kReset = 127;
// The servo command's value: its first byte 1, the second on or off.
const int kServoOn = (1 << 7) | 1, kServoOff = 1 << 7;

// The cabinet's moving parts on the service thread: the seat and both
// steering units on their lines, the I/O board reporting the wheels.
class MotionCabinet : public devicetest::SeatRig {
protected:
    void TearDown() override
    {
        clSteerDualDevice::destroy();
        m_units.reset();
        SteerDeviceTrqSet(SDTL_NORMAL);
        SeatRig::TearDown();
    }
    void StartCabinet(int)
    {
        StartSeat("SHEET <- true\nSTEER_MOTOR <- true\n");
        m_units = std::make_unique<SimSteerUnits>(2, &Board());
        ASSERT_TRUE(m_units->open("/dev/tts/0"));
        clSteerDualDevice::create();
        for (int h = 0; h < 2; ++h) {
            clInputJVS::setDefaultCenter(h, 0x8000, 0x5000);
        }
    }
    // One exchange on every line; what the units were sent is kept.
    void Cycle()
    {
        if (!m_service_stalled) {
            m_step->tick();
        }
        clJVS::update();
        clInputDevice::getInstance().exec();
        clInputDoubleCore::getInstance().update();
        m_sim->step();
        m_units->step();
        for (const Bytes& f : m_units->frames()) {
            m_frames.push_back(f);
        }
        m_units->clearFrames();
    }
    // A frame is a cycle, and the pages' clock moves with it.
    void Frame()
    {
        Cycle();
        m_cycle.advance();
    }

    std::unique_ptr<SimSteerUnits> m_units;
    std::vector<Bytes> m_frames;
    // The service thread makes no step: the seat and the wheels stand still.
    bool m_service_stalled = false;
    devicetest::CycleClock m_cycle{[this] { Cycle(); }};
};

class MotionPages : public PagesRigOn<MotionCabinet> {
protected:
    // The page's waits on the units run the cabinet a cycle a pause.
    clClock& PageClock() override { return m_cycle; }
    // The commands one unit was sent (code and 14-bit value), dummies left out.
    std::vector<std::pair<int, int>> Sent(int unit) const
    {
        std::vector<std::pair<int, int>> out;
        for (const Bytes& f : m_frames) {
            const int code = f[unit * 3] & 0x7F;
            if (f.size() >= 7 && code != 125) {
                out.push_back({code, (f[unit * 3 + 1] << 7) | f[unit * 3 + 2]});
            }
        }
        return out;
    }
    int Count(int unit, int code) const
    {
        const auto s = Sent(unit);
        return int(std::count_if(s.begin(), s.end(), [&](const std::pair<int, int>& c) { return c.first == code; }));
    }
    bool Got(int unit, int code, int value) const
    {
        const auto s = Sent(unit);
        return std::find(s.begin(), s.end(), std::make_pair(code, value)) != s.end();
    }
    // A step of a page's INITIALIZE: the line chosen and frames run until
    // reached holds (null: nothing chosen); then TEST and SERVICE in one frame.
    struct JobStep {
        const char* step;
        std::function<bool()> reached;
    };
    void BothAt(int init_row, const JobStep& s)
    {
        CursorTo(init_row);
        if (s.reached != nullptr) {
            Test();
            ASSERT_TRUE(StepUntil(s.reached, 4000));
        }
        Press(true, true);
        Step();
    }
    // Frames until done() holds; false after limit.
    bool StepUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i) {
            Step();
        }
        return done();
    }
};

// Top menu rows and the force feedback page's rows.
const int kSteeringRow = 7, kSeatRow = 8;
const int kForceRow = 4, kInitRow = 5, kLeftLeftRow = 8, kLeftCenterRow = 9, kRightLeftRow = 13, kExitRow = 17;
const std::string kForce = "FORCE            ", kInit = "INITIALIZE       ";

}  // namespace

TEST_F(MotionPages, ForceFeedbackInitialisesThenTurnsEachWheel)
{
    Open({"torque=0"});
    Choose(kSteeringRow);
    Step();
    EXPECT_EQ(m_grid.row(2), sp(15) + "STEERING FORCE FEEDBACK");
    EXPECT_EQ(CursorRow(), kExitRow) << "the cursor starts on EXIT";
    EXPECT_EQ(Value(kInitRow, kInit), "INCOMPLETE");
    EXPECT_EQ(Value(kForceRow, kForce), "SOFT") << "a stored level of 0 shows SOFT";
    // ... and leaving stores it as SOFT.
    Choose(kExitRow);
    EXPECT_EQ(clBackup::getInstance().getHardSetting().m_trq_level, SDTL_SOFT);
    Choose(kSteeringRow);
    Step();
    EXPECT_EQ(Value(kLeftLeftRow, "LEFT             "), "--");
    EXPECT_TRUE(Grey(kLeftLeftRow, 30));

    // FORCE while INCOMPLETE changes only the level: nothing reaches the units.
    m_frames.clear();
    Choose(kForceRow);
    Step();
    EXPECT_EQ(Value(kForceRow, kForce), "NORMAL");
    EXPECT_TRUE(Sent(0).empty() && Sent(1).empty());
    Choose(kForceRow);
    Step();
    EXPECT_EQ(Value(kForceRow, kForce), "SOFT");

    // INITIALIZE: blinking 15 on, 15 off; EXIT refused meanwhile. A hand
    // holds the left wheel off its centre so the centring takes its time.
    m_units->setPosition(0, (0x7C * 256 + 128 - 32768) / 32767.0f);
    m_units->setHeld(0, true);
    m_frames.clear();
    Choose(kInitRow);
    std::vector<bool> shown;
    for (int i = 0; i < 30 && Value(kInitRow, kInit) != "COMPLETED"; ++i) {
        Step();
        shown.push_back(Value(kInitRow, kInit) == "INITIALIZING");
    }
    ASSERT_EQ(shown.size(), 30u) << "still initialising";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 15);
    CursorTo(kExitRow);
    Test();
    EXPECT_EQ(m_grid.row(2), sp(15) + "STEERING FORCE FEEDBACK") << "EXIT refused while initialising";
    m_units->setHeld(0, false);
    ASSERT_TRUE(StepUntil([&] { return Value(kInitRow, kInit) == "COMPLETED"; }, 2000));
    // Servos off, every position OFF. (The middle then queued for both
    // wheels goes out as a dummy: the units are out of use once unpowered.)
    for (int u = 0; u < 2; ++u) {
        EXPECT_TRUE(Got(u, kServo, kServoOff)) << "unit " << u;
        EXPECT_FALSE(Got(u, kInitCenter, 0xFF)) << "unit " << u;
    }
    EXPECT_FALSE(m_units->servo(0));
    EXPECT_FALSE(m_units->servo(1));
    for (int r : {8, 9, 10, 13, 14, 15}) {
        EXPECT_EQ(m_grid.row(r).substr(m_grid.row(r).size() - 3), "OFF") << "row " << r;
    }

    // LEFT for the left player: its wheel is driven to 0xFF, as the board reads.
    Choose(kLeftLeftRow);
    Step();
    EXPECT_EQ(Value(kLeftLeftRow, "LEFT             "), "ON");
    EXPECT_TRUE(m_units->servo(0));
    EXPECT_FALSE(m_units->servo(1));
    EXPECT_TRUE(Got(0, kInitCenter, 0xFF));
    EXPECT_TRUE(StepUntil([&] { return clInputDevice::get(0)->getRealAX() == 0xFF; }, 1500));
    clearPrint();
    expectReference(shoot(*m_root), "force_feedback_left");

    // FORCE with the left wheel on LEFT: servo (on, off) and both half
    // points twice, then the wheels' positions again. The right unit is out
    // of use, so only the left one hears it.
    m_frames.clear();
    Choose(kForceRow);
    Step();
    EXPECT_EQ(Value(kForceRow, kForce), "NORMAL");
    EXPECT_EQ(Count(0, kHalfPoint), 2);
    EXPECT_EQ(Count(0, kServo), 2);
    EXPECT_TRUE(Got(0, kServo, kServoOn));
    EXPECT_TRUE(Got(0, kInitCenter, 0xFF));
    EXPECT_TRUE(Sent(1).empty());
    EXPECT_TRUE(m_units->servo(0));
    EXPECT_FALSE(m_units->servo(1));

    // The same position again sets it back: servo off.
    m_frames.clear();
    Choose(kLeftLeftRow);
    Step();
    EXPECT_EQ(Value(kLeftLeftRow, "LEFT             "), "OFF");
    EXPECT_TRUE(Got(0, kServo, kServoOff));
    EXPECT_FALSE(m_units->servo(0));

    // Leaving stores the level; the next visit starts INCOMPLETE again.
    Choose(kExitRow);
    Step();
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
    EXPECT_EQ(clBackup::getInstance().getHardSetting().m_trq_level, SDTL_NORMAL);
    EXPECT_TRUE(clBackup::getInstance().isWriteRequest());
    Choose(kSteeringRow);
    Step();
    EXPECT_EQ(Value(kInitRow, kInit), "INCOMPLETE");
    EXPECT_EQ(Value(kForceRow, kForce), "NORMAL");
    clearPrint();
    expectReference(shoot(*m_root), "force_feedback_incomplete");
}

namespace {

const int kSeatInitRow = 5, kUpRow = 6, kDownRow = 7, kNeutralRow = 8, kSeatExitRow = 9, kUpLimitRow = 11,
          kDownLimitRow = 12, kSlantRow = 13;
const std::string kUp = "UP                   ", kDown = "DOWN                 ",
                  kNeutral = "MOVE TO NEUTRAL      ", kSeatInit = "INITIALIZE           ";

}  // namespace

TEST_F(MotionPages, SeatMovesBetweenItsLimitsAndBackToNeutral)
{
    Open({"motion=3"});
    Choose(kSeatRow);
    Step();
    EXPECT_EQ(m_grid.row(2), sp(18) + "SEAT MOTION TEST");
    EXPECT_EQ(CursorRow(), kSeatExitRow);
    EXPECT_EQ(Value(kSeatInitRow, kSeatInit), "INCOMPLETE");
    // Nothing moves before the seat is initialised.
    Choose(kUpRow);
    Step();
    EXPECT_EQ(Value(kUpRow, kUp), "--");
    EXPECT_TRUE(Grey(kUpRow, 13 + 21));

    Choose(kSeatInitRow);
    Step();
    EXPECT_EQ(Value(kSeatInitRow, kSeatInit), "INITIALIZING");
    ASSERT_TRUE(StepUntil([&] { return Value(kSeatInitRow, kSeatInit) == "COMPLETED"; }, 4000));
    EXPECT_EQ(Value(kUpRow, kUp), "OFF");
    // Away from both switches: both bits set, both read OFF.
    EXPECT_EQ(Value(kUpLimitRow, "  UP LIMIT SENSOR      "), "OFF");
    EXPECT_EQ(Value(kDownLimitRow, "  DOWN LIMIT SENSOR    "), "OFF");

    // UP twice starts and stops the climb.
    const float start = m_sim->volume();
    Choose(kUpRow);
    EXPECT_EQ(Value(kUpRow, kUp), "ON");
    for (int i = 0; i < 20; ++i) {
        Step();
    }
    EXPECT_GT(m_sim->volume(), start + 5.0f) << "the seat climbs";
    clearPrint();
    expectReference(shoot(*m_root), "seat_moving");
    Choose(kUpRow);
    EXPECT_EQ(Value(kUpRow, kUp), "OFF");
    // DOWN replaces UP at once.
    Choose(kUpRow);
    Choose(kDownRow);
    EXPECT_EQ(Value(kUpRow, kUp), "OFF");
    EXPECT_EQ(Value(kDownRow, kDown), "ON");
    // Down to the switch: the move stops by itself, the sensor shows it,
    // and pushing further is refused.
    ASSERT_TRUE(StepUntil([&] { return Value(kDownRow, kDown) == "OFF"; }, 2000));
    EXPECT_EQ(Value(kDownLimitRow, "  DOWN LIMIT SENSOR    "), "ON");
    EXPECT_LE(m_sim->volume(), SimSeat::kDownSwitch + 1.0f);
    Choose(kDownRow);
    EXPECT_EQ(Value(kDownRow, kDown), "OFF");

    // Back to neutral: a second choice does not stop it; it ends within 0.05.
    Choose(kNeutralRow);
    EXPECT_EQ(Value(kNeutralRow, kNeutral), "ON");
    Choose(kNeutralRow);
    EXPECT_EQ(Value(kNeutralRow, kNeutral), "ON");
    ASSERT_TRUE(StepUntil([&] { return Value(kNeutralRow, kNeutral) == "OFF"; }, 2000));
    EXPECT_LT(std::abs(Seat().motorDevice().getPosition()), 0.05f);

    // The slant is the top byte of channel 3, two places wide.
    m_sim->setVolumeOverride(0x0A);
    Step();
    Step();
    Step();
    EXPECT_EQ(Value(kSlantRow, "  SEAT SLANT           "), " ah");

    Choose(kSeatExitRow);
    Step();
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
    Step();
    EXPECT_FALSE(m_sim->servo()) << "leaving ends the seat's test mode";
}

TEST_F(MotionPages, SeatInitialisationErrorShowsErrorAndReturnsTheSeatToTestStatus)
{
    Open({"motion=3"});
    m_sim->setOverCurrent(true);
    Choose(kSeatRow);
    Choose(kSeatInitRow);
    ASSERT_TRUE(StepUntil([&] { return Value(kUpRow, kUp) == "ERROR"; }, 4000));
    EXPECT_EQ(Value(kSeatInitRow, kSeatInit), "INCOMPLETE");
    EXPECT_EQ(Value(kDownRow, kDown), "ERROR");
    EXPECT_EQ(Seat().getGameStatus(), KSGS_ENTER_TEST_MODE);
    // A fresh INITIALIZE is possible again.
    m_sim->setOverCurrent(false);
    Choose(kSeatInitRow);
    EXPECT_EQ(Value(kUpRow, kUp), "--");
}

// TEST and SERVICE pressed in one frame raise the exit notice while the page
// stays; at whatever step of the seat's start-up that comes, the start-up
// stops and the page is INCOMPLETE. Each case's INITIALIZE starts afresh
// from the board check after the one before; the last runs whole.
TEST_F(MotionPages, SeatTestAndServiceTogetherStopTheJobAtEveryStep)
{
    const JobStep cases[] = {
        {"before INITIALIZE", nullptr},
        {"board check", [this] { return Seat().getGameStatus() == KSGS_MOTIONBD_COMMUNICATION_CHECK; }},
        {"neutral search", [this] { return Seat().getGameStatus() == KSGS_MOTIONBD_NEUTRAL_POSITION; }},
        {"completed", [this] { return Value(kSeatInitRow, kSeatInit) == "COMPLETED"; }},
    };
    Open({"motion=3"});
    Choose(kSeatRow);
    for (const JobStep& c : cases) {
        SCOPED_TRACE(c.step);
        BothAt(kSeatInitRow, c);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(m_grid.row(2), sp(18) + "SEAT MOTION TEST") << "the page stays";
        EXPECT_EQ(Value(kSeatInitRow, kSeatInit), "INCOMPLETE");
        EXPECT_EQ(Value(kUpRow, kUp), "--");
        EXPECT_FALSE(m_sim->servo()) << "the seat is out of its test mode";
    }
    Choose(kSeatInitRow);
    ASSERT_TRUE(StepUntil([&] { return Value(kSeatInitRow, kSeatInit) == "COMPLETED"; }, 4000));
    EXPECT_EQ(Value(kUpRow, kUp), "OFF");
    Choose(kSeatExitRow);
    Step();
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
}

// INITIALIZE on the seat as shipped, and on one too heavy for the gentle
// self check, with the page's clock moving a cycle a frame: the seat's whole
// start-up runs to COMPLETED well inside the page's limit, and nothing is
// said about it.
TEST_F(MotionPages, SeatInitialisationCompletesOnTheFramesClock)
{
    for (const bool heavy : {false, true}) {
        SCOPED_TRACE(heavy ? "a heavy seat" : "the seat as shipped");
        Open({"motion=3"});
        m_sim->setHeavy(heavy);
        Choose(kSeatRow);
        m_quiet = false;
        testing::internal::CaptureStderr();
        const int64_t start = m_cycle.monotonicUs();
        Choose(kSeatInitRow);
        const bool completed = StepUntil([&] { return Value(kSeatInitRow, kSeatInit) == "COMPLETED" ||
                                                      Value(kSeatInitRow, kSeatInit) == "INCOMPLETE"; },
                                         int(SEAT_MOTION_TEST_MENU::INIT_LIMIT_US / devicetest::CycleClock::kCycleUs) + 60);
        const std::string log = testing::internal::GetCapturedStderr();
        m_quiet = true;
        ASSERT_TRUE(completed);
        EXPECT_EQ(Value(kSeatInitRow, kSeatInit), "COMPLETED");
        // The simulated seat's start-up: 31 s as shipped, 45 s when heavy.
        EXPECT_GT(m_cycle.monotonicUs() - start, (heavy ? 40 : 25) * 1000000LL);
        EXPECT_LT(m_cycle.monotonicUs() - start, SEAT_MOTION_TEST_MENU::INIT_LIMIT_US / 2)
            << "the limit sits well past the honest start-up";
        EXPECT_EQ(Value(kUpRow, kUp), "OFF");
        EXPECT_EQ(Seat().getMDXErrorCode(), KSME_NONE);
        EXPECT_EQ(log.find("seat test:"), std::string::npos) << log;
        TearDown();
        SetUp();
    }
}

// Seats that never finish their start-up: a board whose self check never
// ends gives up by itself after its minute, a seat whose service step never
// runs is stopped at the page's limit. Either way the page shows INCOMPLETE
// and ERROR, says why once, EXIT works again, and TEST and SERVICE together
// on INITIALIZE keep the failure's marks, as no job runs.
TEST_F(MotionPages, SeatInitialisationThatNeverEndsFails)
{
    struct Case {
        const char* what;
        std::function<void()> fault;  // once the board's self check runs
        int64_t ends_us;              // from the press's first frame, within a few frames
        const char* said;
    };
    const int64_t board_limit_us = 3600 * devicetest::CycleClock::kCycleUs;
    const Case cases[] = {
        {"a self check that never ends", [this] { m_sim->setEndlessCheck(true); }, board_limit_us,
         "seat test: the seat's initialisation failed with Error 1111\n"},
        {"the seat's service step stalled", [this] { m_service_stalled = true; },
         SEAT_MOTION_TEST_MENU::INIT_LIMIT_US,
         "seat test: the seat's initialisation did not end within 90 s (still in "
         "KSGS_MOTIONBD_COMMUNICATION_CHECK); stopped\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open({"motion=3"});
        Choose(kSeatRow);
        m_quiet = false;
        testing::internal::CaptureStderr();
        const int64_t start = m_cycle.monotonicUs();
        Choose(kSeatInitRow);
        const bool checking = StepUntil([&] { return m_sim->state() == SimSeat::ST_CHECKING; }, 4000);
        // EXIT is refused while the job runs.
        CursorTo(kSeatExitRow);
        Test();
        const std::string page = m_grid.row(2);
        c.fault();
        const bool ended = StepUntil([&] { return Value(kSeatInitRow, kSeatInit) == "INCOMPLETE"; },
                                     int((c.ends_us + 2000000) / devicetest::CycleClock::kCycleUs));
        const int64_t took = m_cycle.monotonicUs() - start;
        m_service_stalled = false;
        const std::string log = testing::internal::GetCapturedStderr();
        m_quiet = true;
        ASSERT_TRUE(checking);
        EXPECT_EQ(page, sp(18) + "SEAT MOTION TEST");
        ASSERT_TRUE(ended);
        EXPECT_GE(took, c.ends_us);
        EXPECT_LE(took, c.ends_us + 8 * devicetest::CycleClock::kCycleUs);
        EXPECT_EQ(Value(kUpRow, kUp), "ERROR");
        EXPECT_EQ(Value(kNeutralRow, kNeutral), "ERROR");
        EXPECT_EQ(Seat().getGameStatus(), KSGS_ENTER_TEST_MODE);
        Step();
        EXPECT_FALSE(m_sim->servo());
        const size_t at = log.find(c.said);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find("seat test:"), at) << log;
        EXPECT_EQ(log.find("seat test:", at + 1), std::string::npos) << "said once: " << log;

        BothAt(kSeatInitRow, {"pair on INITIALIZE", nullptr});
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Value(kSeatInitRow, kSeatInit), "INCOMPLETE");
        EXPECT_EQ(Value(kUpRow, kUp), "ERROR") << "the failed job's marks stay";

        Choose(kSeatExitRow);
        Step();
        EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
        TearDown();
        SetUp();
    }
}

TEST_F(MotionPages, ForceFeedbackWithoutTheIoNodeEndsIncomplete)
{
    m_prepare_bus = [](JvsBus& bus) { bus.board(0).setSilent(true); };
    Open({});
    ASSERT_FALSE(clJVS::foundNode());
    STEERING_FORCE_FEEDBACK_MENU page(m_cycle);
    m_root->AddMenu(&page);
    Step();
    page.SetCursor(1);  // INITIALIZE
    // Without the node no switch reaches the menus: TEST pressed at the root.
    m_root->OnTick(TCL_EVENT_SELECT);
    m_root->OnTick(0);
    clearPrint();
    m_root->OnRender(TCL_LOCATOR(11, 2));
    m_grid = Grid();
    EXPECT_EQ(Value(kInitRow, kInit), "INITIALIZING");
    ASSERT_TRUE(StepUntil([&] { return Value(kInitRow, kInit) == "INCOMPLETE"; }, 600));
    EXPECT_EQ(Value(kLeftLeftRow, "LEFT             "), "ERROR");
    EXPECT_FALSE(m_units->servo(0)) << "no power without the node";
    m_root->DeleteMenuPost();
}

// Units that ask for every frame again never answer the reset: it is sent
// seven times, each given the self check's 240 frames, and the job fails.
// A line already in error fails the job in its first step. Either way the
// page shows INCOMPLETE (never a steady INITIALIZING) and ERROR, says why,
// and EXIT leaves.
TEST_F(MotionPages, ForceFeedbackInitialisationFailsOnUnitsThatNeverAnswer)
{
    struct Case {
        const char* what;
        std::function<void()> fault;
        int min_frames, max_frames;  // from the press to INCOMPLETE
        const char* said;
    };
    const Case cases[] = {
        {"both units asking for every frame again",
         [this] {
             m_units->setReply(0, 0x44);
             m_units->setReply(1, 0x44);
         },
         7 * 240, 7 * 242 + 8, "steering: the units did not answer the reset within 240 frames, 7 times\n"},
        {"the line in error at the press",
         [this] {
             // A damaged reply puts the line in error for good.
             m_units->setGarbled(true);
             ASSERT_TRUE(StepUntil([] { return clSteerDualDevice::getInstance().isError(); }, 60));
             m_units->setGarbled(false);
         },
         1, 6, "steering test: INITIALIZE failed: Error 1201\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open({});
        Choose(kSteeringRow);
        Step();
        c.fault();
        ASSERT_FALSE(HasFatalFailure());
        CursorTo(kInitRow);
        m_quiet = false;
        testing::internal::CaptureStderr();
        // The press takes four frames.
        int frames = 4;
        Test();
        const bool ended = StepUntil(
            [&] {
                ++frames;
                return Value(kInitRow, kInit) == "INCOMPLETE";
            },
            c.max_frames + 10);
        // It stays so: no job runs.
        std::vector<std::string> after;
        for (int i = 0; i < 40; ++i) {
            Step();
            after.push_back(Value(kInitRow, kInit));
        }
        const std::string log = testing::internal::GetCapturedStderr();
        m_quiet = true;
        ASSERT_TRUE(ended);
        EXPECT_GE(frames, c.min_frames);
        EXPECT_LE(frames, c.max_frames);
        EXPECT_EQ(std::count(after.begin(), after.end(), "INCOMPLETE"), 40);
        for (int r : {8, 9, 10, 13, 14, 15}) {
            EXPECT_EQ(m_grid.row(r).substr(m_grid.row(r).size() - 5), "ERROR") << "row " << r;
        }
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
        const size_t failed = log.find("steering test: INITIALIZE failed");
        EXPECT_NE(failed, std::string::npos) << log;
        EXPECT_EQ(log.find("steering test: INITIALIZE failed", failed + 1), std::string::npos) << "said once: " << log;
        Choose(kExitRow);
        Step();
        EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU") << "EXIT leaves";
        TearDown();
        SetUp();
    }
}

// TEST and SERVICE pressed in one frame raise the exit notice while the page
// stays; at whatever step of its job that comes, the job stops, the page is
// INCOMPLETE, a new INITIALIZE runs whole and EXIT leaves.
TEST_F(MotionPages, ForceFeedbackTestAndServiceTogetherStopTheJobAtEveryStep)
{
    const JobStep cases[] = {
        {"before INITIALIZE", nullptr},
        {"units' reset and self check", [this] { return !m_units->servo(0); }},
        {"centring under power", [this] { return m_units->servo(0); }},
        {"completed", [this] { return Value(kInitRow, kInit) == "COMPLETED"; }},
    };
    Open({});
    for (const JobStep& c : cases) {
        SCOPED_TRACE(c.step);
        Choose(kSteeringRow);
        // A hand on the left wheel off its centre keeps the centring going.
        m_units->setPosition(0, (0x7C * 256 + 128 - 32768) / 32767.0f);
        m_units->setHeld(0, c.reached != nullptr && std::string(c.step) != "completed");
        BothAt(kInitRow, c);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(m_grid.row(2), sp(15) + "STEERING FORCE FEEDBACK") << "the page stays";
        EXPECT_EQ(Value(kInitRow, kInit), "INCOMPLETE");
        EXPECT_FALSE(m_units->servo(0));
        EXPECT_FALSE(m_units->servo(1));

        m_units->setHeld(0, false);
        m_frames.clear();
        Choose(kInitRow);
        ASSERT_TRUE(StepUntil([&] { return Value(kInitRow, kInit) == "COMPLETED"; }, 2000));
        EXPECT_GT(Count(0, kReset), 0) << "INITIALIZE starts from the units' reset";
        EXPECT_GT(Count(1, kReset), 0);
        Choose(kExitRow);
        Step();
        EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
    }
}

namespace {

class SeatBoardPages : public PagesRig {
protected:
    void TearDown() override
    {
        m_root.reset();
        clKelmorSheetDevice::destroy();
        PagesRig::TearDown();
    }
    // The top menu with the page pushed over it, the seat as set.
    void OpenPage(TCL_MENU& page, const char* motion, bool marker)
    {
        Open({motion});
        if (marker) {
            ASSERT_TRUE(WakeupMarkerCreate(clSheetInitMDX::MARKER_PATH));
        }
        m_root->AddMenu(&page);
        Step();
    }
    // TEST held (the SELECT bit) or released, with SERVICE pressed or not.
    void Frame(bool test, bool service)
    {
        Hold(test, service);
        Step();
    }

    // Everything OpenPage made, gone again (a table's next case starts afresh).
    void ClosePage()
    {
        m_root.reset();
        m_menu.reset();
        std::filesystem::remove(RootPath(clSheetInitMDX::MARKER_PATH));
        clBackup::destroy();
        clAppSystem::destroy();
        clInputDoubleCore::destroy();
        clInputDevice::destroy();
        clJVS::destroy();
    }

    RecordingSeat& m_seat = InstallSeat();

private:
    static RecordingSeat& InstallSeat()
    {
        RecordingSeat& s = RecordingSeat::install();
        s.serial_error = false;
        s.servo_can_error = false;
        return s;
    }
};

// Actuator page rows.
const int kLeftUpRow = 4, kRightUpRow = 6, kActExitRow = 9, kBeltRow = 11, kFloorRow = 12, kMotionRow = 13,
          kNeutralPosRow = 14;

}  // namespace

TEST_F(SeatBoardPages, ActuatorOrdersOneMoveAHoldAndGuardsItsExit)
{
    ACTUATOR_TEST_MENU page;
    m_seat.belt = KSSB_ALL;
    m_seat.floor = KSFS_BIT_NO;
    OpenPage(page, "motion=3", true);
    EXPECT_EQ(m_grid.row(2), sp(20) + "ACTUATOR TEST");
    EXPECT_EQ(CursorRow(), kActExitRow);
    EXPECT_EQ(m_grid.row(kBeltRow), sp(11) + "SEAT BELT:LOCK");
    EXPECT_EQ(m_grid.row(kFloorRow), sp(11) + "FLOOR SENSOR:OFF");
    EXPECT_EQ(m_grid.row(kMotionRow), sp(11) + "MOTION CONTROL:ON");
    EXPECT_EQ(m_grid.row(kNeutralPosRow), sp(11) + "NEUTRAL POSITION:ON");
    clearPrint();
    expectReference(shoot(*m_root), "actuator");

    // SERVICE on EXIT goes to LEFT UP; two more to RIGHT UP.
    CursorTo(kLeftUpRow);
    CursorTo(kRightUpRow);
    // TEST held: one order at the start, with SERVICE pressed meanwhile the
    // cursor stays; released: one stop.
    m_seat.orders.clear();
    for (int i = 0; i < 5; ++i) {
        Frame(true, i == 2 || i == 3);
    }
    EXPECT_EQ(CursorRow(), kRightUpRow) << "SERVICE during the hold keeps the cursor";
    EXPECT_EQ(Value(kRightUpRow, "RIGHT UP             "), "ON");
    EXPECT_EQ(m_seat.orders, (std::vector<std::string>{"move 3", "send"}));
    Frame(false, false);
    Frame(false, false);
    EXPECT_EQ(m_seat.orders, (std::vector<std::string>{"move 3", "send", "move 0", "send"}));

    // Away from neutral EXIT is grey and refused.
    m_seat.actuator = KSAS_MOVE;
    CursorTo(kActExitRow);
    EXPECT_TRUE(Grey(kActExitRow, int(m_grid.row(kActExitRow).find("EXIT"))));
    EXPECT_EQ(Value(kNeutralPosRow, "NEUTRAL POSITION:"), "OFF");
    Test();
    EXPECT_EQ(m_grid.row(2), sp(20) + "ACTUATOR TEST");
    m_seat.actuator = KSAS_NEUTRAL_POSITION;
    Test();
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
}

TEST_F(SeatBoardPages, ActuatorMotionLineAndWithoutItsMarker)
{
    struct Case {
        const char* what;
        const char* motion;
        bool marker, serial_error;
        const char* line;
        const char* belt;
    };
    const Case cases[] = {
        {"motion off beats serial errors", "motion=0", true, true, "OFF", "UNKNOWN"},
        {"serial errors", "motion=3", true, true, "COMMUNICATION ERROR", "UNLOCK"},
        {"no marker", "motion=3", false, false, "INITIALIZE ERROR", "UNKNOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ACTUATOR_TEST_MENU page;
        m_seat.serial_error = c.serial_error;
        m_seat.orders.clear();
        OpenPage(page, c.motion, c.marker);
        Step();
        EXPECT_EQ(Value(kMotionRow, "MOTION CONTROL:"), c.line);
        EXPECT_EQ(Value(kBeltRow, "SEAT BELT:"), c.belt);
        // Without communication TEST sends nothing.
        if (std::string(c.belt) == "UNKNOWN") {
            CursorTo(kLeftUpRow);
            Frame(true, false);
            Frame(false, false);
            EXPECT_TRUE(m_seat.orders.empty());
            EXPECT_EQ(Value(kLeftUpRow, "LEFT UP              "), "--");
        }
        ClosePage();
    }
}

TEST_F(SeatBoardPages, ControlBoardShowsTheVersionOrWhyNot)
{
    struct Case {
        const char* what;
        const char* motion;
        bool marker;
        unsigned char major, minor;
        const char* shown;  // the ';' is not drawn
    };
    const Case cases[] = {
        {"version", "motion=3", true, 1, 23, "VERSION 1.23"},
        {"no marker", "motion=3", false, 1, 23, "COMMUNICATION ERROR"},
        {"no answer", "motion=3", true, 0xFF, 0, "COMMUNICATION ERROR"},
        {"motion off wins", "motion=0", true, 0xFF, 0, "COMMUNICATIONOFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CONTROL_DB_INFORMATION_MENU page;
        m_seat.major = c.major;
        m_seat.minor = c.minor;
        OpenPage(page, c.motion, c.marker);
        EXPECT_EQ(m_grid.row(2), sp(15) + "CONTROL BD INFORMATION");
        const std::string row = m_grid.row(5);
        EXPECT_EQ(row.substr(row.find_first_not_of(' ')), c.shown);
        if (std::string(c.what) == "version") {
            clearPrint();
            expectReference(shoot(*m_root), "control_board");
        }
        // TEST leaves at once.
        Test();
        EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
        ClosePage();
    }
}
