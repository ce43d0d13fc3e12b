// The motion seat on the simulated seat controller: statuses and their entry
// actions, the service step's error codes, the limit search and the motions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "devices/device_rig.h"
#include "kelmor/device/kelmor_device-sheetMDX.h"
#include "sim/seat_controller.h"

namespace {

// Fixture for the motion seat on the simulated controller. Start and Bringup run the rig's board
// check and limit search, and Race walks the race statuses. TearDown first removes a race service
// that a test may have installed, then the rig.
class SeatDevice : public devicetest::SeatRig {
protected:
    void TearDown() override
    {
        devicetest::TestRaceService::remove();
        SeatRig::TearDown();
    }

    void Start(const char* kernel_nut = "") { StartSeat(kernel_nut); }
    // The board check and the limit search, then the attract screens.
    void Bringup()
    {
        SeatRig::Bringup();
        // One step after setting advertise runs its entry action before the test continues.
        Seat().setGameStatus(KSGS_ADVERTISE, true);
        Step();
    }
    // A race: waiting, running, ended.
    void Race()
    {
        // The three race statuses go in one after the other with no step between them. The
        // low-power tests count races this way, with the clock advanced between them.
        Seat().setGameStatus(KSGS_PLAY_WAIT, true);
        Seat().setGameStatus(KSGS_PLAY, true);
        Seat().setGameStatus(KSGS_PLAY_END, true);
    }

    // The motor-power output as the game sets it (the controller sees it
    // with the next request to the I/O board).
    bool PowerOut() { return clJVS::isSeatLock(); }
};

}  // namespace

TEST_F(SeatDevice, BoardCheckAndLimitSearchFindTheTravel)
{
    Start();
    std::vector<int> volumes;
    std::vector<clKelmorSheetDeviceMDX::emKelmorSheetMotorInitSeq> seqs;
    Seat().setGameStatus(KSGS_MOTIONBD_COMMUNICATION_CHECK, true);
    // The communication check runs until the controller reports the unit initialized.
    ASSERT_TRUE(StepUntil([&] { return Seat().getReceiveActuatorStatus() == KSAS_UNIT_INITIALIZED; }));
    EXPECT_FALSE(PowerOut()) << "the handshake ends powered down";
    Seat().setGameStatus(KSGS_MOTIONBD_NEUTRAL_POSITION, true);
    // The service step is split by hand: tick, record what the step read and its search stage,
    // then the I/O board update and the controller's step. Bounded at 900 steps.
    for (int i = 0; i < 900 && Seat().getReceiveActuatorStatus() != KSAS_NEUTRAL_POSITION; ++i) {
        m_step->tick();
        volumes.push_back(Seat().motorDevice().getDirectVolume());  // what this step read
        seqs.push_back(Seat().getMotorInitSeq());
        clJVS::update();
        m_sim->step();
    }
    ASSERT_EQ(Seat().getReceiveActuatorStatus(), KSAS_NEUTRAL_POSITION);
    using S = clKelmorSheetDeviceMDX;
    // Index of the first step that showed stage s, or -1 if it never did.
    auto first = [&](S::emKelmorSheetMotorInitSeq s) {
        for (size_t i = 0; i < seqs.size(); ++i) {
            if (seqs[i] == s) return static_cast<int>(i);
        }
        return -1;
    };
    const int down_limit = first(S::KSIS_SEARCH_DOWN_LIMIT);
    const int centre = first(S::KSIS_SEARCH_CENTER);
    const int finish = first(S::KSIS_SEARCH_FINISH);
    ASSERT_GT(first(S::KSIS_SEARCH_UP_LIMIT), -1) << "from the middle it drives up first";
    ASSERT_GT(down_limit, 0);
    ASSERT_GT(centre, 0);
    ASSERT_GT(finish, 0);
    // As checked: the up limit is the volume read on the first down-limit step minus 2, and the
    // down limit is the volume on the first centre step plus 8.
    EXPECT_EQ(Seat().motorDevice().getUpLimit(), volumes[size_t(down_limit)] - 2);
    EXPECT_EQ(Seat().motorDevice().getDownLimit(), volumes[size_t(centre)] + 8);
    EXPECT_GE(volumes[size_t(down_limit)], static_cast<int>(SimSeat::kUpSwitch) - 2);
    EXPECT_LE(volumes[size_t(centre)], static_cast<int>(SimSeat::kDownSwitch) + 2);
    // The step that passes the centre shows FINISH; neutral is reported once
    // the step count exceeds it by 180, in the 181st step after it.
    EXPECT_EQ(static_cast<int>(seqs.size()) - 1 - finish, 181);
    // After the search the seat stands within 4 of the found centre.
    EXPECT_GT(m_sim->volume(), Seat().motorDevice().getCenter() - 4.0f);
    EXPECT_FALSE(PowerOut()) << "the seat waits powered down";
    EXPECT_EQ(Seat().getMDXErrorCode(), KSME_NONE);
}

TEST_F(SeatDevice, LimitSearchFromTheTopSwitchBacksOffFirst)
{
    Start();
    Seat().setGameStatus(KSGS_MOTIONBD_COMMUNICATION_CHECK, true);
    ASSERT_TRUE(StepUntil([&] { return Seat().getReceiveActuatorStatus() == KSAS_UNIT_INITIALIZED; }));
    // With the seat on the top switch, three steps let that reading reach the seat before the
    // search starts.
    m_sim->setVolume(SimSeat::kTop);
    Step(3);
    Seat().setGameStatus(KSGS_MOTIONBD_NEUTRAL_POSITION, true);
    Step();
    EXPECT_EQ(Seat().getMotorInitSeq(), clKelmorSheetDeviceMDX::KSIS_SEARCH_UP_START);
    EXPECT_GT(m_sim->torque(), 0) << "down, off the switch";
    ASSERT_TRUE(StepUntil([&] { return Seat().getReceiveActuatorStatus() == KSAS_NEUTRAL_POSITION; }));
}

TEST_F(SeatDevice, StuckSwitchesFailTheLimitSearchWithTheSensorError)
{
    struct Case {
        const char* what;
        bool up, down;
    } cases[] = {{"up stuck", true, false}, {"down stuck", false, true}, {"both stuck", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh rig, so the loop does its own TearDown and SetUp around it.
        Start();
        Seat().setGameStatus(KSGS_MOTIONBD_COMMUNICATION_CHECK, true);
        ASSERT_TRUE(StepUntil([&] { return Seat().getReceiveActuatorStatus() == KSAS_UNIT_INITIALIZED; }));
        // The switches are set stuck only after the handshake, so the sensor fault shows up in the
        // limit search and not in the board check.
        m_sim->setStuckUp(c.up);
        m_sim->setStuckDown(c.down);
        Step(3);
        Seat().setGameStatus(KSGS_MOTIONBD_NEUTRAL_POSITION, true);
        ASSERT_TRUE(StepUntil([&] { return Seat().getMotorInitSeq() == clKelmorSheetDeviceMDX::KSIS_SEARCH_ERROR; }));
        EXPECT_EQ(Seat().getReceiveActuatorStatus(), KSAS_NO_FINISH_INITIALIZE);
        EXPECT_EQ(Seat().getMDXErrorCode(), KSME_SEAT_SENSOR_ERROR);
        EXPECT_FALSE(PowerOut());
        TearDown();
        SetUp();
    }
}

TEST_F(SeatDevice, EntryActionsOfTheStatuses)
{
    Start();
    Bringup();
    clKelmorSheetDeviceMDX& s = Seat();

    s.setGameStatus(KSGS_ADVERTISE_TITLE_CALL, true);
    // The title call's entry action turns on both the servo and the motor power.
    Step();
    EXPECT_TRUE(m_sim->servo());
    EXPECT_TRUE(PowerOut());
    Step(10);
    s.setGameStatus(KSGS_ADVERTISE_TITLE_CALL, true);  // repeated: nothing, the call runs on
    Step(10);
    s.setGameStatus(KSGS_ADVERTISE_TITLE_CALL_CANCEL, true);
    Step();
    EXPECT_FALSE(m_sim->servo());
    EXPECT_FALSE(PowerOut());

    s.setGameStatus(KSGS_PLAY_WAIT, true);
    // transData sends the outputs without a service step, so the lamp bit is on the I/O board at
    // once.
    s.transData();
    EXPECT_EQ(clJVS::getGOut(0x40), 0x40) << "the seat lamp is on while a race waits";
    EXPECT_FALSE(s.isActive());
    // raceStart, not the PLAY status, is what powers the seat and makes it active.
    s.raceStart();
    Step();
    EXPECT_TRUE(m_sim->servo());
    EXPECT_TRUE(PowerOut());
    EXPECT_TRUE(s.isActive());
    s.setGameStatus(KSGS_PLAY, true);
    Step(4);
    EXPECT_TRUE(PowerOut()) << "a race keeps it powered";
    s.setGameStatus(KSGS_PLAY_END, true);
    s.transData();
    EXPECT_EQ(clJVS::getGOut(0x40), 0) << "lamp off at the end";
    EXPECT_FALSE(s.isActive());
    // After PLAY_END the seat drives back to the middle and stays powered until it arrives. It is
    // given up to 600 steps to get there.
    EXPECT_TRUE(s.isMotion()) << "still powered until it is back in the middle";
    ASSERT_TRUE(StepUntil([&] { return !s.isMotion(); }, 600));
    EXPECT_FALSE(PowerOut());
    EXPECT_LT(std::fabs(s.motorDevice().getPosition()), 0.05f);
    // After arrival the motion stop timer reads 59: the arrival step takes one count off it.
    EXPECT_EQ(s.getMotionStopTimer(), 59) << "the arrival step counts once";

    s.setGameStatus(KSGS_ENTER_TEST_MODE, true);
    Step();
    EXPECT_FALSE(PowerOut());
    EXPECT_FALSE(m_sim->servo());
    // The name table entries for these two statuses are pinned as they stand.
    EXPECT_EQ(s.getGameStatusName(KSGS_TRY_AGAIN), std::string("KSGS_TRTY_AGAIN"));
    EXPECT_EQ(s.getGameStatusName(KSGS_EXIT_TEST_MODE), std::string("KSGS_GB_MCB_DISCONNECT"));
}

TEST_F(SeatDevice, FirstErrorCodeIsKeptAndCutsTheServo)
{
    Start();
    Bringup();
    Seat().setGameStatus(KSGS_ADVERTISE_TITLE_CALL, true);
    Step(2);
    m_sim->setOverCurrent(true);
    // Three steps carry the over-current from the controller to the seat's error code.
    Step(3);
    EXPECT_EQ(Seat().getMDXErrorCode(), KSME_MOTOR_OVER_CURRENT_ERROR);
    EXPECT_FALSE(PowerOut());
    m_sim->setOverCurrent(false);
    m_sim->setEncoderError(true);
    Step(3);
    EXPECT_EQ(Seat().getMDXErrorCode(), KSME_MOTOR_OVER_CURRENT_ERROR) << "an encoder fault after it";
    EXPECT_FALSE(m_sim->servo());
}

TEST_F(SeatDevice, MoreThanThirtyMissingRepliesInARowAreTheCommunicationError)
{
    Start();
    Bringup();
    m_sim->setSilent(true);
    // 25 silent steps, then 3 with replies, then 25 silent again: the replies in between reset the
    // count. Seven more silent steps make 32 in a row, over 30, and the error follows.
    Step(25);
    m_sim->setSilent(false);
    Step(3);
    m_sim->setSilent(true);
    Step(25);
    EXPECT_EQ(Seat().getMDXErrorCode(), KSME_NONE) << "gaps with replies between them do not add up";
    Step(7);
    EXPECT_EQ(Seat().getMDXErrorCode(), KSME_DRIVERBOARD_COMM_ERROR);
}

TEST_F(SeatDevice, VolumeOutOfRangeCutsThePower)
{
    struct Case {
        int volume;
        bool error;
    } cases[] = {{15, true}, {16, false}, {239, false}, {240, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        Start();
        Bringup();
        Seat().setGameStatus(KSGS_ADVERTISE_TITLE_CALL, true);
        Step(2);
        ASSERT_TRUE(PowerOut());
        m_sim->setVolumeOverride(c.volume);
        Step(5);  // through the I/O board to the seat
        EXPECT_EQ(Seat().getMDXErrorCode(), c.error ? KSME_SEAT_VOLUME_ABNORMAL : KSME_NONE);
        EXPECT_EQ(PowerOut(), !c.error);
        TearDown();
        SetUp();
    }
}

TEST_F(SeatDevice, BothLimitSwitchesTouchedIsTheSensorError)
{
    Start();
    Bringup();
    m_sim->setStuckUp(true);
    m_sim->setStuckDown(true);
    clSheetMotorDevice& m = Seat().motorDevice();
    ASSERT_TRUE(StepUntil([&] { return m.isUpLimitTouched() && m.isDownLimitTouched(); }));
    // Ten steps with both switches touched are tolerated, and the eleventh raises the sensor
    // error.
    Step(10);
    EXPECT_FALSE(Seat().getReceiveData().m_sensor_error) << "ten steps are not yet an error";
    Step();
    EXPECT_TRUE(Seat().getReceiveData().m_sensor_error);
    EXPECT_EQ(Seat().getMDXErrorCode(), KSME_SEAT_SENSOR_ERROR);
}

TEST_F(SeatDevice, FourQuickRacesInARowSetLowPowerAndAPauseClearsIt)
{
    Start();
    Race();  // the first race: no race before it
    for (int i = 0; i < 3; ++i) {
        // The clock counts microseconds, so this is 89 s between race starts. Three quick starts
        // leave the mode off and the fourth turns it on. A pause of 301 s clears it.
        m_clock.advance(89 * 1000000LL);
        Race();
        EXPECT_FALSE(Seat().isSeatLowPowerMode()) << "quick start " << i + 1;
    }
    m_clock.advance(89 * 1000000LL);
    Race();
    EXPECT_TRUE(Seat().isSeatLowPowerMode()) << "the fourth quick start";
    m_clock.advance(301 * 1000000LL);
    Race();
    EXPECT_FALSE(Seat().isSeatLowPowerMode());
}

TEST_F(SeatDevice, APauseOfNinetySecondsStartsTheCountAgain)
{
    Start();
    Race();
    for (int i = 0; i < 3; ++i) {
        m_clock.advance(60 * 1000000LL);
        Race();
    }
    // After three 60 s gaps, a 90 s gap starts the count again, so 89 s counts as quick and 90 s
    // does not.
    m_clock.advance(90 * 1000000LL);
    Race();
    EXPECT_FALSE(Seat().isSeatLowPowerMode());
}

TEST_F(SeatDevice, PitchTargets)
{
    Start();
    struct Case {
        float pitch, target;
    } cases[] = {{0.0f, 0.0f}, {10.0f, -0.70710678f}, {350.0f, 0.70710678f}, {30.0f, -1.2247449f}, {180.0f, 3.0f}};
    for (const Case& c : cases) {
        Seat().setAngle(c.pitch, 0.0f, 0.0f);
        EXPECT_NEAR(Seat().pitchTarget(), c.target, 1e-5f) << c.pitch;
    }
}

TEST_F(SeatDevice, RaceStepTorqueAtHalfRate)
{
    struct Case {
        float pitch;  // degrees; the seat stands in the middle
        bool low_power;
        int torque;
    } cases[] = {
        {0.002f, false, 6},     // 0.01 below the seat
        {0.002f, true, 4},
        {20.0f, false, 127},    // 1 below
        {20.0f, true, 83},
        {30.0f, false, 127},    // limited to -1
        {340.0f, false, -127},  // 1 above: up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        Start();
        Bringup();
        if (c.low_power) {
            // Five races 30 s apart make four quick starts, which turns on low power.
            for (int i = 0; i < 5; ++i) {
                m_clock.advance(30 * 1000000LL);
                Race();
            }
            ASSERT_TRUE(Seat().isSeatLowPowerMode());
        }
        // Limits that put volume 125 exactly in the middle.
        Seat().motorDevice().setUpLimit(200);
        Seat().motorDevice().setDownLimit(50);
        m_sim->setVolumeOverride(125);
        Step(2);
        Seat().setAngle(c.pitch, 0.0f, 0.0f);
        Seat().setGameStatus(KSGS_PLAY_WAIT, true);
        Seat().setGameStatus(KSGS_PLAY, true);
        m_sim->clearFrames();
        // Eight service steps are four race steps, one torque command each.
        Step(8);
        int torques = 0;
        for (const auto& f : m_sim->frames()) {
            torques += f[0] == 0x84;
        }
        EXPECT_EQ(torques, 4) << "one torque command every second step";
        // torque() is the last torque the controller received, so it reflects the fourth race
        // step.
        EXPECT_EQ(m_sim->torque(), c.torque);
        TearDown();
        SetUp();
    }
}

TEST_F(SeatDevice, ShocksTakePrecedenceAndRestartAfterHalfAnInterval)
{
    Start();
    devicetest::TestRaceService* race = devicetest::TestRaceService::install(0, 1);
    clSqRaceConf& conf = race->conf();
    conf.m_sheet_shock_car_hit_interval = 1.0f;  // 40 race steps
    conf.m_sheet_shock_car_hit_trq = 0.5f;
    conf.m_sheet_shock_wall_hit_interval = 0.5f;
    conf.m_sheet_shock_wall_hit_trq = 0.3f;
    conf.m_sheet_shock_landing_interval = 2.0f;
    conf.m_sheet_shock_landing_trq = 1.0f;
    // A fixed seed makes the random shock length the same on every run.
    std::srand(7);
    clKelmorSheetDeviceMDX& s = Seat();
    // No race step runs in this test: the shock term is stepped by hand.
    s.shock(SHEET_SHOCK_TYPE_CAR);
    // The length is 0.7 to 1.29 of the 40-step interval: 28 to 51 steps.
    const int length = s.getShockTime();
    EXPECT_GE(length, 28) << "0.7 to 1.29 intervals of 40 steps";
    EXPECT_LE(length, 51);
    // The first update still uses the full length t: trq 0.5 x 1.5 x sin(2 pi t / 40) x (t / 40)
    // squared. The time drops by one after it, as the next check shows.
    EXPECT_EQ(s.shockUpdate(), 0.5f * 1.5f * std::sin(6.2831853f * length / 40.0f) * (length / 40.0f) *
                                   (length / 40.0f));
    s.shock(SHEET_SHOCK_TYPE_WALL);
    EXPECT_EQ(s.getShockType(), SHEET_SHOCK_TYPE_CAR) << "a weaker shock is ignored";
    s.shock(SHEET_SHOCK_TYPE_CAR);
    EXPECT_EQ(s.getShockTime(), length - 1) << "half an interval or more to go: ignored";
    // Run the shock down below half its 40-step interval, so an equal shock may restart it.
    while (s.getShockTime() >= 20) {
        s.shockUpdate();
    }
    s.shock(SHEET_SHOCK_TYPE_CAR);
    EXPECT_GE(s.getShockTime(), 28) << "less than half to go: it starts again";
    s.shock(SHEET_SHOCK_TYPE_LANDING);
    EXPECT_EQ(s.getShockType(), SHEET_SHOCK_TYPE_LANDING) << "a landing replaces any shock";
    // The landing's interval of 2.0 is 80 steps, and 0.7 of it is 56.
    EXPECT_GE(s.getShockTime(), 56);
    s.shock(SHEET_SHOCK_TYPE_CAR);
    EXPECT_EQ(s.getShockType(), SHEET_SHOCK_TYPE_LANDING);
    int steps = 0;
    // Bounded at 400 updates so a time that never runs out cannot hang the test.
    while (s.getShockTime() > 0 && steps < 400) {
        s.shockUpdate();
        ++steps;
    }
    EXPECT_EQ(s.getShockType(), SHEET_SHOCK_TYPE_NONE) << "the type clears when the time runs out";
    EXPECT_EQ(s.shockUpdate(), 0.0f);
    s.shock(static_cast<emSheetShockType>(7));  // not a shock type
    EXPECT_EQ(s.getShockType(), SHEET_SHOCK_TYPE_NONE);
}

TEST_F(SeatDevice, TitleCallEndsAfter570StepsWithTheServoOff)
{
    Start();
    Bringup();
    Seat().setGameStatus(KSGS_ADVERTISE_TITLE_CALL, true);
    // 300 plus 270 steps is 570, and the call is still running with the servo on. It ends on step
    // 571 and the status falls back to advertise.
    Step(300);
    Seat().setGameStatus(KSGS_ADVERTISE_TITLE_CALL, true);  // repeated: the call runs on, not afresh
    Step(270);
    EXPECT_EQ(Seat().getGameStatus(), KSGS_ADVERTISE_TITLE_CALL);
    EXPECT_TRUE(m_sim->servo());
    Step();
    EXPECT_EQ(Seat().getGameStatus(), KSGS_ADVERTISE);
    EXPECT_FALSE(m_sim->servo());
    EXPECT_FALSE(PowerOut());
}

TEST_F(SeatDevice, DemoRaceMotionPowersDownAfter240RaceSteps)
{
    Start();
    Bringup();
    Seat().setGameStatus(KSGS_ADVERTISE_DEMO_RACE, true);
    Seat().setGameStatus(KSGS_PLAY, true);
    Step(2);
    // The race step runs on every second service step, so two steps give the first demo position,
    // 0.1 x sin(2 pi / 6).
    EXPECT_NEAR(Seat().getAdvSeatPos(), 0.1f * std::sin(6.2831853f / 6.0f), 1e-6f) << "the first race step";
    // 2 + 478 steps are 480, which is 240 race steps, and the seat is still powered. It powers
    // down within the next two steps.
    Step(478);
    EXPECT_TRUE(PowerOut());
    Step(2);
    EXPECT_FALSE(PowerOut());
    EXPECT_FALSE(m_sim->servo());
}

TEST_F(SeatDevice, TestModeMovesRefuseToPushIntoATouchedLimit)
{
    Start();
    Bringup();
    clKelmorSheetDeviceMDX& s = Seat();
    EXPECT_TRUE(s.execTestMode(true));
    Step();
    EXPECT_TRUE(PowerOut());
    m_sim->setStuckUp(true);
    ASSERT_TRUE(StepUntil([&] { return s.motorDevice().isUpLimitTouched(); }));
    // With the up switch touched, a move of +0.05 is refused and a move of -0.3, away from the
    // switch, is taken. A centre move is refused as well.
    EXPECT_FALSE(s.sheetMoveTestMode(0.05f));
    EXPECT_TRUE(s.sheetMoveTestMode(-0.3f));
    EXPECT_FALSE(s.sheetMoveCenterTestMode(0.1f, 0.0f));
    EXPECT_TRUE(s.exitTestMode());
    Step();
    EXPECT_FALSE(PowerOut());
}

// The test mode as the cabinet runs it: the seat's step on a free-running
// service thread, the controller answering on its own thread, and this thread
// polling the seat's errors and moving it once a frame, without the slot lock.
TEST_F(SeatDevice, TestModePollsAndMovesTheSeatWhileItsStepRunsFree)
{
    Start();
    Bringup();
    // From here the controller answers on its own thread.
    m_sim->start();
    // From here the service step runs free, sleeping one service period between steps.
    m_step->release([] { clClock::system().sleepUs(clSignalService::PERIOD_US); });
    KelmorSheetEnterStatus(KSGS_ENTER_TEST_MODE);
    const float start = m_sim->volume();
    ASSERT_TRUE(Seat().execTestMode(true));
    int line_errors = 0;
    float top = start;
    for (int frame = 0; frame < 120; ++frame) {
        clJVS::update();
        clInputDevice::getInstance().exec();
        // Any send, receive or command error on any frame counts, so the total must stay 0.
        line_errors += Seat().isSendError() || Seat().isReceiveError() || Seat().getReceiveCommandError() != KSCDE_NO;
        if (frame < 60) {
            // Sixty frames of small moves, then sixty of centre moves, each followed by one
            // test-mode exec, at about 60 frames a second.
            Seat().sheetMoveTestMode(0.01f);
        } else {
            Seat().sheetMoveCenterTestMode(0.01f, 0.05f);
        }
        Seat().execTestMode(false);
        top = std::max(top, m_sim->volume());
        clClock::system().sleepUs(16666);
    }
    EXPECT_EQ(line_errors, 0);
    EXPECT_GT(top, start + 2.0f) << "the seat moved up";
    EXPECT_TRUE(Seat().exitTestMode());
    // The service thread ends before the controller's, which answers its last step.
    clSignalService::destroy();
    m_sim->stop();
}

TEST_F(SeatDevice, BaseSeatAnswersSoTheParkEndsAtOnce)
{
    // A plain seat with no controller reports every error and motion stop, so waits on it end at
    // once.
    clKelmorSheetDevice::create(KSGS_NO, false);
    clKelmorSheetDevice& s = clKelmorSheetDevice::getInstance();
    EXPECT_TRUE(s.isSendError());
    EXPECT_TRUE(s.isReceiveError());
    EXPECT_TRUE(s.getReceiveServoError());
    EXPECT_TRUE(s.getReceiveCanError());
    EXPECT_TRUE(s.getReceiveMotionStop());
    EXPECT_TRUE(s.wait(KSGS_EXIT_TEST_MODE));
    EXPECT_FALSE(s.getReceiveData().m_motion_stop);
    EXPECT_EQ(s.getReceiveGameStatus(), KSGS_ERROR);
    testsupport::FakeClock clock;
    // Park with a fake clock: one one-second sleep and no poll, returns 0, and leaves the status
    // at exit test mode.
    EXPECT_EQ(KelmorSheetPark(clock), 0);
    EXPECT_EQ(clock.slept(), 1000000) << "one second, then no poll";
    EXPECT_EQ(s.getGameStatus(), KSGS_EXIT_TEST_MODE);
}

TEST_F(SeatDevice, ParkPowersTheSeatDownAndEndsAtOnce)
{
    Start();
    Bringup();
    Seat().setGameStatus(KSGS_ADVERTISE_TITLE_CALL, true);
    Seat().setLamp(true);
    Seat().transData();
    Step(2);
    ASSERT_TRUE(clJVS::isSeatLock());
    // Park from a powered title call drops the power and the lamp and ends at the disconnect
    // status.
    EXPECT_EQ(KelmorSheetPark(m_clock), 0);
    EXPECT_FALSE(clJVS::isSeatLock());
    EXPECT_EQ(clJVS::getGOut(0x40), 0) << "lamp off";
    EXPECT_EQ(Seat().getGameStatus(), KSGS_GB_MCB_DISCONNECT);
}

TEST_F(SeatDevice, BoostShakesTheSeatInPlay)
{
    Start();
    Bringup();
    Seat().motorDevice().setUpLimit(200);
    Seat().motorDevice().setDownLimit(50);
    m_sim->setVolumeOverride(125);  // the middle
    Step(2);
    Seat().setAngle(0.0f, 0.0f, 0.0f);
    Seat().setBoostPower(0.5f);  // a race's boost before this one
    Seat().setGameStatus(KSGS_PLAY_WAIT, true);
    Seat().setGameStatus(KSGS_PLAY, true);
    Step(2);
    // With the boost carried over cleared at the race start, the middle seat gets only the holding
    // torque of 6.
    EXPECT_EQ(std::abs(m_sim->torque()), 6) << "a new race starts without the last one's boost";
    // The race hands the boost over: the seat reads nothing of the race.
    Seat().setBoostPower(1.0f);
    Step(2);
    // The first boost step: 0.4 x (1 + 0.2) x sin(2 pi / 7) above the seat.
    const float b = 0.4f * 1.2f * std::sin(6.2831853f / 7.0f);
    // b is about 0.375, and b x 4 x 64 is about 96.07, cut to 96. The minus sign is the upward
    // direction.
    EXPECT_EQ(m_sim->torque(), -static_cast<int>(b * 4.0f * 64.0f));
    Seat().setBoostPower(0.0f);
    Step(2);
    EXPECT_EQ(std::abs(m_sim->torque()), 6) << "without boost the seat holds the middle";
}

TEST_F(SeatDevice, StrayBytesOnTheLineCostAtMostOneStatusReply)
{
    Start();
    Bringup();
    Seat().setGameStatus(KSGS_ADVERTISE_TITLE_CALL, true);
    Step(2);
    m_sim->setOverCurrent(true);
    // Two reads' worth and more: kept, the backlog would spoil three replies.
    ASSERT_TRUE(m_sim->pty().write(std::vector<uint8_t>(9, 0x00)));
    Step();  // this reply is lost among the stray bytes
    // The reply to this step is lost, so the over-current is not seen yet.
    EXPECT_EQ(Seat().getMDXErrorCode(), KSME_NONE);
    // The next reply is read right (a step more for a slow line).
    EXPECT_TRUE(StepUntil([&] { return Seat().getMDXErrorCode() == KSME_MOTOR_OVER_CURRENT_ERROR; }, 2));
}

TEST_F(SeatDevice, ALineWhoseFarEndWentIsTheCommunicationError)
{
    Start();
    Bringup();
    testing::internal::CaptureStderr();
    // Closing the far end makes every later read fail.
    m_sim->pty().close();
    Step(40);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Seat().getMDXErrorCode(), KSME_DRIVERBOARD_COMM_ERROR);
    // The 40 steps without replies give the communication error, and stderr gets one line for it,
    // not one for each step.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}
