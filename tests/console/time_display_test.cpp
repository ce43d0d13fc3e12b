/*
 * Tests the race console's time readout and lap clocks: each test drives a clock through its
 * setters and per-frame updates, then reads back the shown digits, the animation frames and the
 * recorded sound calls. A look change on the time readout restarts an animation range only after
 * the opening has run out, so most time tests call the helper first. The lap clock tests compare
 * single mode with time attack mode and check which lap lines exist, how a line moves from running
 * to fixed, and how out-of-range times are shown.
 */
#include <limits>
#include <vector>

#include "console_fixture.h"
#include "kelmor/console/race_console_laptime.h"
#include "kelmor/console/race_console_time.h"

namespace {

class ConsoleTime : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        startRace(nsKelmorGameDef::GAME_MODE_SINGLE);
    }
    void openingEnds(clRaceConsoleTime& t)
    {
        // Ninety updates end the opening; before that, setTime changes only the digits.
        for (int i = 0; i < 90; ++i) t.update();
    }
};

TEST_F(ConsoleTime, ShowsDigitsAndTicksOnAFallingSecondOnly)
{
    clRaceConsoleTime t(nullptr);
    openingEnds(t);
    struct Case {
        float seconds;
        std::vector<int> shown;
        bool red;
        std::vector<int> ticks;  // all ticks so far
    };
    // Under ten seconds the leading places go blank (-1) and the look turns red. A tick sounds
    // only when the shown second falls: 9.99 ticks 9, 9.5 still shows 9 and adds none, and 8.9
    // ticks 8. 1e9 caps at 999 without a tick. NaN shows 0 in red and ticks 0 again, because the
    // shown value changed from 999.
    const Case cases[] = {
        {150.7f, {1, 5, 0}, false, {}},
        {10.0f, {-1, 1, 0}, false, {}},
        {9.99f, {-1, -1, 9}, true, {9}},
        {9.5f, {-1, -1, 9}, true, {9}},
        {8.9f, {-1, -1, 8}, true, {9, 8}},
        {-3.0f, {-1, -1, 0}, true, {9, 8, 0}},
        {1e9f, {9, 9, 9}, false, {9, 8, 0}},
        {std::numeric_limits<float>::quiet_NaN(), {-1, -1, 0}, true, {9, 8, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        t.setTime(c.seconds);
        EXPECT_EQ(timeDigits(t), c.shown);
        EXPECT_EQ(t.isRedLine(), c.red);
        // The sound record keeps every tick since the test began, so each case lists the ticks of
        // all cases before it.
        EXPECT_EQ(sound().callRecord().m_time_limit, c.ticks);
    }
}

TEST_F(ConsoleTime, ALookChangeRestartsItsRangeOnceTheOpeningHasEnded)
{
    clRaceConsoleTime t(nullptr);
    t.setTime(50);  // during the opening only digits change
    EXPECT_LT(t.anim().anime().getFrame(), 80);
    openingEnds(t);
    t.setTime(150);
    // Each look has its own range, read here one frame after the restart: three digits at 101, two
    // digits at 301 and red at 401.
    EXPECT_EQ(t.anim().anime().getFrame(), 101);
    t.setTime(50);
    EXPECT_EQ(t.anim().anime().getFrame(), 301);
    for (int i = 0; i < 5; ++i) t.update();
    t.setTime(49);  // same look: no restart
    EXPECT_GT(t.anim().anime().getFrame(), 301);
    t.setTime(150);  // an extension back to three digits
    EXPECT_EQ(t.anim().anime().getFrame(), 101);
    t.setTime(5);
    EXPECT_EQ(t.anim().anime().getFrame(), 401);
    EXPECT_EQ(shown(t.anim(), 817), UV(140));
    EXPECT_EQ(shown(t.anim(), 1164), UV(60));
    t.setTime(12);  // leaving the red look always restarts
    EXPECT_EQ(t.anim().anime().getFrame(), 301);
    EXPECT_EQ(shown(t.anim(), 817), UV(276));
}

TEST_F(ConsoleTime, TheLossTimeLookStartsOnceAndStays)
{
    clRaceConsoleTime t(nullptr);
    openingEnds(t);
    t.startLossTime();
    EXPECT_EQ(t.anim().anime().getFrame(), 401);
    EXPECT_EQ(t.anim().anime().getAnm(), ANM_FLOOP);
    for (int i = 0; i < 5; ++i) t.update();
    t.startLossTime();
    // A second startLossTime keeps the running animation instead of restarting it at 401.
    EXPECT_GT(t.anim().anime().getFrame(), 401);
    t.setTime(5);  // red in loss time keeps the loss colours
    EXPECT_EQ(shown(t.anim(), 817), UV(276));
    const int frame = t.anim().anime().getFrame();
    t.setTime(30);
    t.setTime(5);
    // Leaving red during loss time keeps the loss animation, so the frame is not reset to 301.
    EXPECT_NE(t.anim().anime().getFrame(), 301) << "no restart leaving red in loss time";
    (void)frame;
}

// The lap clock tests start no race.
typedef ConsoleTest ConsoleLapTime;

TEST_F(ConsoleLapTime, ClocksShowMinutesSecondsAndThousandths)
{
    clRaceConsoleLapTime lt(nullptr, nsKelmorGameDef::GAME_MODE_SINGLE);
    struct Case {
        float seconds;
        std::vector<int> shown;
    };
    // 75.4321 shows as 1:15.432. Too large a value, including infinity, caps at 9:59.999, and a
    // negative value shows all zeros.
    const Case cases[] = {
        {75.4321f, {1, 1, 5, 4, 3, 2}},
        {700.0f, {9, 5, 9, 9, 9, 9}},
        {-4.0f, {0, 0, 0, 0, 0, 0}},
        {std::numeric_limits<float>::infinity(), {9, 5, 9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        lt.setTotalTime(c.seconds);
        EXPECT_EQ(clock(lt.totalTime(), clRaceConsoleLapTime::SLOT_TOTAL, clRaceConsoleLapTime::NumberTable, true),
                  c.shown);
        EXPECT_EQ(
            clock(lt.totalTime(), clRaceConsoleLapTime::SLOT_TOTAL_ADD, clRaceConsoleLapTime::NumberTableAdd, true),
            c.shown);
    }
    // Outside time attack there are no lap lines and no top time.
    lt.setZoneTime(12.0f);
    EXPECT_EQ(lt.zoneTime(0), nullptr);
    EXPECT_EQ(lt.topTime(), nullptr);
}

TEST_F(ConsoleLapTime, TimeAttackLapLinesRunAndFix)
{
    clRaceConsoleLapTime lt(nullptr, nsKelmorGameDef::GAME_MODE_TIMEATTACK);
    const int* run = clRaceConsoleLapTime::SLOT_LAP_RUN;
    const int* fix = clRaceConsoleLapTime::SLOT_LAP_FIX;
    const int* table = clRaceConsoleLapTime::NumberTableLap;
    EXPECT_EQ(lt.getZoneTimeState(0), 1);
    EXPECT_EQ(lt.getZoneTimeState(1), 0);
    EXPECT_EQ(clock(*lt.topTime(), clRaceConsoleLapTime::SLOT_TOP, clRaceConsoleLapTime::NumberTpTime, false),
              std::vector<int>({0, 0, 0, 0, 0, 0}));
    lt.setTopTime(83.5f);
    EXPECT_EQ(clock(*lt.topTime(), clRaceConsoleLapTime::SLOT_TOP, clRaceConsoleLapTime::NumberTpTime, false),
              std::vector<int>({1, 2, 3, 5, 0, 0}));
    lt.setZoneTime(12.25f);
    EXPECT_EQ(clock(*lt.zoneTime(0), run, table, true), std::vector<int>({0, 1, 2, 2, 5, 0}));
    EXPECT_EQ(shown(*lt.zoneTime(0), clRaceConsoleLapTime::SLOT_LAP_NUMBER), UV(table[1]));

    lt.setTrueLapTime(30.5f, 0);
    EXPECT_EQ(lt.getZoneTimeState(0), 2);
    EXPECT_EQ(lt.getZoneTimeState(1), 1);
    EXPECT_EQ(lt.zoneTime(0)->anime().getFrame(), 25);
    EXPECT_EQ(lt.zoneTime(1)->anime().getFrame(), 1);
    EXPECT_EQ(clock(*lt.zoneTime(0), fix, table, true), std::vector<int>({0, 3, 0, 5, 0, 0}));
    lt.setZoneTime(2.0f);
    EXPECT_EQ(clock(*lt.zoneTime(1), run, table, true), std::vector<int>({0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(shown(*lt.zoneTime(1), clRaceConsoleLapTime::SLOT_LAP_NUMBER), UV(table[2]));

    lt.setTrueLapTime(31.0f, 1);
    lt.setTrueLapTime(32.0f, 2);
    EXPECT_EQ(lt.getNowLap(), 3);
    // The fourth lap fixes its line and starts none.
    lt.setTrueLapTime(33.0f, 3);
    EXPECT_EQ(lt.getZoneTimeState(3), 2);
    EXPECT_EQ(lt.getNowLap(), 3);
    lt.setZoneTime(1.0f);
    EXPECT_EQ(clock(*lt.zoneTime(3), fix, table, true), std::vector<int>({0, 3, 3, 0, 0, 0}));
    // Other indices are ignored.
    lt.setTrueLapTime(1.0f, 4);
    lt.setTrueLapTime(1.0f, -1);
    EXPECT_EQ(clock(*lt.zoneTime(3), fix, table, true), std::vector<int>({0, 3, 3, 0, 0, 0}));
}

}  // namespace
