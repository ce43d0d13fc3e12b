/*
 * Checks the lap counter and the start, time-up and finish animations. The tests call their
 * setters, step update, then read animation frames, loop flags and the pictures in named slots.
 * The lap counter ignores setLap until its 170-frame opening is over, so most tests run the
 * opening first. setLap takes the laps completed, so setLap(1) makes the current lap 2.
 */
#include "console_fixture.h"
#include "kelmor/console/race_console_lap_count.h"
#include "kelmor/console/race_console_start_finish.h"

namespace {

class ConsoleLapCount : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        startRace(nsKelmorGameDef::GAME_MODE_SINGLE);
    }
    static void frames(clRaceConsoleLapCount& c, int n)
    {
        for (int i = 0; i < n; ++i) c.update();
    }
    // 170 updates cover the counter's opening; a setLap before then is ignored.
    static void opening(clRaceConsoleLapCount& c) { frames(c, 170); }
};

TEST_F(ConsoleLapCount, OneLapRaceGoesStraightToTheFinalLapAndLoops)
{
    clRaceConsoleLapCount c(nullptr, nsKelmorGameDef::GAME_MODE_SINGLE);
    // With one lap the counter starts at the final-lap frame 271, and no lap change is needed.
    c.setTotalLap(1);
    EXPECT_EQ(c.counter().anime().getFrame(), 271);
    EXPECT_EQ(shown(c.counter(), clRaceConsoleLapCount::SLOT_TOTAL), 2519);
    frames(c, 40);
    EXPECT_GE(c.counter().anime().getDrawFrame(), 301);
    EXPECT_EQ(c.counter().anime().getAnm(), ANM_FLOOP);
}

TEST_F(ConsoleLapCount, ThreeLapsChangeThenCallTheFinalLap)
{
    clRaceConsoleLapCount c(nullptr, nsKelmorGameDef::GAME_MODE_SINGLE);
    c.setTotalLap(3);
    EXPECT_EQ(shown(c.counter(), clRaceConsoleLapCount::SLOT_TOTAL), 519);
    c.setLap(1);  // during the opening: nothing
    EXPECT_EQ(c.getNowLap(), 1);
    opening(c);
    // Completing lap 1 starts the change to lap 2 at frame 201, with old and new digits set.
    c.setLap(1);
    EXPECT_EQ(c.getNowLap(), 2);
    EXPECT_EQ(c.counter().anime().getFrame(), 201);
    EXPECT_EQ(shown(c.counter(), clRaceConsoleLapCount::SLOT_OLD), 2519);
    EXPECT_EQ(shown(c.counter(), clRaceConsoleLapCount::SLOT_NEW), 967);
    EXPECT_EQ(shown(c.counter(), clRaceConsoleLapCount::SLOT_NEW_ADD), 1580);
    EXPECT_EQ(sound().callRecord().m_final_lap, 0);
    frames(c, 40);
    // Completing lap 2 of 3 makes the final lap. The counter goes to frame 271, the final-lap
    // sound plays once, and the banner's erase animation starts at frame 1; the banner is gone
    // after 90 frames.
    c.setLap(2);
    EXPECT_EQ(c.counter().anime().getFrame(), 271);
    EXPECT_EQ(shown(c.counter(), clRaceConsoleLapCount::SLOT_NEW), 519);
    EXPECT_EQ(shown(c.counter(), clRaceConsoleLapCount::SLOT_TOTAL_ADD), 1697);
    EXPECT_EQ(sound().callRecord().m_final_lap, 1);
    EXPECT_EQ(c.banner().anime().getFrame(), 1);
    EXPECT_EQ(c.banner().anime().getAnm(), ANM_FERASE);
    frames(c, 90);
    EXPECT_TRUE(c.banner().anime().getFlag() & clSpriteAnime::FLAG_ERASE) << "the banner is gone";
    EXPECT_EQ(c.counter().anime().getAnm(), ANM_FLOOP);
}

TEST_F(ConsoleLapCount, LapsAndTotalsOfFiveOrMoreShowNoDigit)
{
    clRaceConsoleLapCount c(nullptr, nsKelmorGameDef::GAME_MODE_SINGLE);
    // Zero, negative totals and totals of 5 and more all leave the total slot at the value 1
    // instead of a digit picture.
    for (int total : {0, -2, 5, 6, 9, 1000000}) {
        c.setTotalLap(total);
        EXPECT_EQ(shown(c.counter(), clRaceConsoleLapCount::SLOT_TOTAL), 1) << total;
    }
    {
        // The final lap of six laps: 6 over no total digit, not over "1".
        clRaceConsoleLapCount six(nullptr, nsKelmorGameDef::GAME_MODE_SINGLE);
        six.setTotalLap(6);
        opening(six);
        six.setLap(5);
        EXPECT_FALSE(six.banner().anime().getFlag() & clSpriteAnime::FLAG_ERASE) << "the final-lap banner plays";
        EXPECT_EQ(shown(six.counter(), clRaceConsoleLapCount::SLOT_TOTAL), 1);
        EXPECT_EQ(shown(six.counter(), clRaceConsoleLapCount::SLOT_TOTAL_ADD), 1);
    }
    c.setTotalLap(9);
    opening(c);
    c.setLap(5);
    EXPECT_EQ(shown(c.counter(), clRaceConsoleLapCount::SLOT_OLD), 1);
    EXPECT_EQ(shown(c.counter(), clRaceConsoleLapCount::SLOT_NEW), 1);
    frames(c, 40);
    // A negative lap shows picture 2519, the same as the total slot of a one-lap race.
    c.setLap(-7);
    EXPECT_EQ(shown(c.counter(), clRaceConsoleLapCount::SLOT_NEW), 2519);
}

class ConsoleStartFinish : public ConsoleTest {};

TEST_F(ConsoleStartFinish, OneAnimationAtATimeEachPlayedOnce)
{
    clRaceConsoleStartFinish sf(nullptr);
    // -1 means that no start animation is running.
    EXPECT_EQ(sf.getNowFrame_StartObj(), -1);
    sf.setStart();
    EXPECT_EQ(sf.getNowFrame_StartObj(), 1);
    EXPECT_EQ(shown(sf.startObj(), 2475), UV(170));
    for (int i = 0; i < 200; ++i) sf.update();
    EXPECT_GT(sf.getNowFrame_StartObj(), 180);
    // Time-up replaces the start animation: the state becomes 1 and the start frame goes back to
    // -1.
    sf.setTimeUp();
    EXPECT_EQ(sf.getDispState(), 1);
    EXPECT_EQ(sf.getNowFrame_StartObj(), -1);
    sf.update();
    const int frame = sf.timeUpObj().anime().getFrame();
    sf.setTimeUp();
    EXPECT_EQ(sf.timeUpObj().anime().getFrame(), frame) << "a second time-up restarts nothing";
    // The goal animation starts at frame 30 and is over within 400 updates, leaving state -1 with
    // nothing drawn.
    sf.setFinish();
    EXPECT_EQ(sf.goalObj().anime().getFrame(), 30);
    EXPECT_EQ(shown(sf.goalObj(), 713), UV(80));
    for (int i = 0; i < 400; ++i) sf.update();
    EXPECT_EQ(sf.getDispState(), -1) << "after the goal animation nothing is drawn";
}

}  // namespace
