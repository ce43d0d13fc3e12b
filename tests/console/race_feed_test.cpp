// The race's HUD feed: a race of the mode built on the test's thread, the
// referee's records set by the test, one feed, and what the console shows.
#include <memory>

#include "carcore/grdcoll.h"
#include "console_fixture.h"
#include "kelmor/car/car_object.h"
#include "kelmor/car/playercar.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/records/race_grade.h"
#include "support/race_harness.h"
#include "support/records.h"

using namespace nsKelmorGameDef;

namespace {

class RaceFeed : public ConsoleTest {
protected:
    void TearDown() override
    {
        m_race.reset();
        raceharness::leaveLink();
        ConsoleTest::TearDown();
    }
    clRace& race(emGameMode hmode, int hversus_entered = 0)
    {
        if (hmode == GAME_MODE_VERSUS) {
            raceharness::enterMatch(hversus_entered);
        }
        startRace(hmode);
        clGameIo::getInstance().setOtherCarMember(2);
        clGroundColl::setGround(clGameIo::getStageParam(STAGE_ID_GRAND_CANYON)->m_grd_header, nullptr);
        m_race = std::make_unique<clRace>();
        // Past the opening animations, as by the start of the race.
        for (int i = 0; i < 400; ++i) console().run(0);
        return *m_race;
    }
    clRaceConsole& console() { return *m_race->getConsole(); }
    int gates() { return static_cast<int>(rule().mimp_lap_line_list.size()); }

    std::unique_ptr<clRace> m_race;
};

const int kLossLook = nsConsoleAnime::l_range[nsConsoleAnime::RANGE_TIME_LIMIT].m_first;
const int* const kTotal = clRaceConsoleLapTime::SLOT_TOTAL;
const int* const kTotalTable = clRaceConsoleLapTime::NumberTable;

}  // namespace

TEST_F(RaceFeed, BeforeTheFirstGate)
{
    clRace& r = race(GAME_MODE_SINGLE);
    clGameRule::clCarWork& w = ownCar();
    ASSERT_EQ(w.m_lap, -1);
    rule().setTime(75.4321f);
    w.m_lap_time[0] = 12.345f;
    w.m_lap_time[1] = 40.0f;  // not yet a section of the race
    w.m_rank = 4;
    rule().m_add_time = 0;
    r.updateConsole();

    EXPECT_EQ(timeDigits(*console().time()), std::vector<int>({-1, 7, 5}));
    EXPECT_EQ(clock(console().lapTime()->totalTime(), kTotal, kTotalTable, true), std::vector<int>({0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(console().timeExtend()->isAnimation());
    EXPECT_EQ(console().lapCount()->getNowLap(), 1) << "the first lap";
    EXPECT_EQ(console().position()->getNowPosition(), 5);
    EXPECT_EQ(sound().callRecord().m_countup_starts, 0);

    // The start line: lap 0 still, the first section under way.
    w.m_lap = 0;
    w.m_lap_update = true;
    r.updateConsole();
    EXPECT_EQ(console().lapCount()->getNowLap(), 1);
    EXPECT_EQ(clock(console().lapTime()->totalTime(), kTotal, kTotalTable, true), std::vector<int>({0, 1, 2, 3, 4, 5}));

    // The next gate adds 7 seconds, shown with the section just closed.
    w.m_lap = 1;
    w.m_lap_update = false;
    rule().m_add_time = 7;
    r.updateConsole();
    EXPECT_TRUE(console().timeExtend()->isAnimation());
    EXPECT_EQ(clock(console().lapTime()->totalTime(), kTotal, kTotalTable, true), std::vector<int>({0, 5, 2, 3, 4, 5}));

    // A whole lap later the counter moves on.
    w.m_lap = gates();
    w.m_lap_update = true;
    r.updateConsole();
    EXPECT_EQ(console().lapCount()->getNowLap(), 2);
}

TEST_F(RaceFeed, SpeedRankAndBoostOfTheOwnCar)
{
    clRace& r = race(GAME_MODE_SINGLE);
    clGameRule::clCarWork& w = ownCar();
    w.m_rank = 0;
    w.m_boost_power = 1.0f;
    r.getCar(own())->getCarLogic_()->m_force = clVector3(0.0f, 0.0f, 123.9f / 3.6f);
    r.updateConsole();
    EXPECT_EQ(console().position()->getNowPosition(), 1);
    EXPECT_EQ(console().boost()->getBoostState(), clRaceConsoleBoost::ANM_ST_BOOST_FULL);
    const int digits[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown(console().boost()->gauge2(), clRaceConsoleBoost::SLOT_SPEED[i]),
                  clRaceConsoleBoost::l_number_sprite[digits[i]]);
    }
    EXPECT_EQ(rule().m_speed, 123) << "the referee keeps the speed shown";
}

TEST_F(RaceFeed, LossTimeOnlyInVersus)
{
    // Single: the race-wide status says loss time (it never should); the
    // clock stands and no loss-time look starts.
    {
        clRace& r = race(GAME_MODE_SINGLE);
        rule().setTime(42.0f);
        r.updateConsole();
        rule().m_race_status = RACE_STATUS_LOSS_TIME;
        rule().setTime(30.0f);
        rule().setLossTime(9.0f);
        ownCar().m_race_status = RACE_STATUS_GOAL;
        r.updateConsole();
        EXPECT_EQ(timeDigits(*console().time()), std::vector<int>({-1, 4, 2}));
        EXPECT_LT(console().time()->anim().anime().getFrame(), kLossLook) << "no loss-time look";
        m_race.reset();
    }
    // Versus: the first finisher starts the loss time; the clock shows it.
    {
        clRace& r = race(GAME_MODE_VERSUS, 2);
        rule().m_race_status = RACE_STATUS_LOSS_TIME;
        rule().setLossTime(9.0f);
        rule().mimp_car_list[PLAYER_ID_2].m_race_status = RACE_STATUS_GOAL;
        r.updateConsole();
        EXPECT_GE(console().time()->anim().anime().getFrame(), kLossLook) << "the loss-time look";
        EXPECT_TRUE(console().time()->isRedLine());
        EXPECT_EQ(timeDigits(*console().time()), std::vector<int>({-1, -1, 9}));
    }
}

TEST_F(RaceFeed, TimeAttackZoneTimeRestartsEachLap)
{
    clRace& r = race(GAME_MODE_TIMEATTACK);
    const int g = gates();
    ASSERT_GE(g, 1);
    clGameRule::clCarWork& w = ownCar();
    const int* run = clRaceConsoleLapTime::SLOT_LAP_RUN;
    const int* fix = clRaceConsoleLapTime::SLOT_LAP_FIX;
    const int* table = clRaceConsoleLapTime::NumberTableLap;
    const clRaceConsoleLapTime& lt = *console().lapTime();

    // Before the start line the running section's time is not a lap's time.
    ASSERT_EQ(w.m_lap, -1);
    w.m_lap_time[0] = 6.5f;
    r.updateConsole();
    EXPECT_EQ(clock(*lt.zoneTime(0), run, table, true), std::vector<int>({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(clock(lt.totalTime(), kTotal, kTotalTable, true), std::vector<int>({0, 0, 6, 5, 0, 0}));

    // The start line crossed: lap 0 under way, 10 s into it.
    w.m_lap = 0;
    w.m_lap_update = true;
    w.m_lap_time[0] = 10.0f;
    w.m_lap_time[g] = 0.25f;  // the next lap's: not counted yet
    r.updateConsole();
    EXPECT_EQ(clock(*lt.zoneTime(0), run, table, true), std::vector<int>({0, 1, 0, 0, 0, 0}));

    // Lap 0 closed at 30 s, lap 1 begun.
    w.m_lap_time[g - 1] += 20.0f;
    w.m_lap = g;
    r.updateConsole();
    EXPECT_EQ(lt.getZoneTimeState(0), 2);
    EXPECT_EQ(clock(*lt.zoneTime(0), fix, table, true), std::vector<int>({0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(clock(*lt.zoneTime(1), run, table, true), std::vector<int>({0, 0, 0, 2, 5, 0}));
    EXPECT_EQ(clock(lt.totalTime(), kTotal, kTotalTable, true), std::vector<int>({0, 3, 0, 2, 5, 0}));

    // The next gate extends the time: the extension shows the section it closed.
    w.m_lap_time[g] = 4.5f;
    w.m_lap = g + 1;
    w.m_lap_update = false;
    rule().m_add_time = 3;
    r.updateConsole();
    const int extend[6] = {2634, 2125, 2631, 2630, 2629, 2628};
    EXPECT_EQ(clock(console().timeExtend()->anim(), extend, clRaceConsoleTimeExtend::NumberTbl3_uv, true),
              std::vector<int>({0, 0, 4, 5, 0, 0}));
}

TEST_F(RaceFeed, TimeAttackTopTimeHeldToTheClock)
{
    testsupport::setStageRecord(STAGE_ID_GRAND_CANYON, 700000);
    race(GAME_MODE_TIMEATTACK);
    testsupport::dropGrades();
    EXPECT_EQ(clock(*console().lapTime()->topTime(), clRaceConsoleLapTime::SLOT_TOP, clRaceConsoleLapTime::NumberTpTime,
                    false),
              std::vector<int>({9, 5, 9, 9, 9, 9}));
}
