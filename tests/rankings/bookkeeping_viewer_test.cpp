// The bookkeeping viewer over a seeded backup image: the lines it prints,
// read as text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datawriter/demo_tree.h"
#include "kelmor/records/game_backup.h"
#include "kernel/input_device.h"
#include "rankings/rank_fixture.h"
#include "service/bookkeeping_viewer.h"
#include "support/test_support.h"

using namespace nsKelmorGameDef;

namespace {

struct BackupInstaller : clBackup {
    static void install() { sm_instance = new BackupInstaller(); }
};

class BookkeepingViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        BackupInstaller::install();
        stBookkeeping& b = clBackup::getInstance().getBookkeeping();
        // Zeroing the whole block means every count a test leaves unset reads 0, so each expected
        // line depends only on the values that test writes.
        std::memset(&b, 0, sizeof b);
        std::memset(&clBackup::getInstance().getGameIo(), 0, sizeof(stGameIo));
    }
    void TearDown() override
    {
        // The viewer is a singleton that outlives a test unless destroyed here, so each test
        // starts with no instance; OneInstanceAtATime relies on that.
        clBookKeepingViewer::destroyBKViewer();
        clBackup::destroy();
    }
    static stBookkeeping& book() { return clBackup::getInstance().getBookkeeping(); }
    // The text printed at a cell, or "(none)"; "*" after it when yellow.
    static std::string at(int hx, int hy, bool hcolour = false)
    {
        // The first line at the cell wins; "*" is added only when the caller asks for colour and
        // the line is yellow.
        for (const clBookKeepingViewer::stLine& l : clBookKeepingViewer::getInstance()->lines()) {
            if (l.x == hx && l.y == hy) return l.text + (hcolour && l.yellow ? "*" : "");
        }
        // "(none)" keeps a missing cell apart from one printed as an empty string, which is what
        // the no-script check at (5, 27) expects.
        return "(none)";
    }
    void script(const std::string& htext)
    {
        std::string error;
        // The path is relative to the temporary directory that m_cd switched into; the script must
        // be written before initBKViewer for its limits to be read.
        ASSERT_TRUE(demodata::writeFile(m_dir.path() + "/data-kelmor/console/nut/result_time.nut", htext, &error))
            << error;
    }

    testsupport::TempDir m_dir;
    // Declared after m_dir so the directory exists before the working directory changes into it.
    testsupport::ScopedChdir m_cd{m_dir.path()};
};

TEST_F(BookkeepingViewer, CountsTimesAndPercentagesReadAsTheScreenShowsThem)
{
    stBookkeeping& b = book();
    // Counts over 9999 print as 9999, and the continue count shows in the brackets, as with 7
    // plays and 2 continues on the race mode line.
    b.m_stage[0].m_mode[0].m_play_count = 12345;
    b.m_stage[1].m_mode[1].m_play_count = 7;
    b.m_stage[1].m_mode[1].m_continue_count = 2;
    b.m_stage[2].m_mode[1].m_play_count = 9995;
    // 90061 seconds is 86400 + 3600 + 60 + 1, so the line reads 1D 1H 1M 1S.
    clBackup::getInstance().getGameIo().m_total_time = 90061;
    // 4294967295 seconds is 49710 days with 23295 left over, which is 6H 28M 15S.
    b.m_total_play_time = 0xFFFFFFFFu;
    // An average above 100 prints as 99.90%, while the highest of exactly 100 prints as 100.00%.
    b.m_teamwork.m_average_teamwork = 100.5f;
    b.m_teamwork.m_highest_teamwork = 100.0f;
    b.m_teamwork.m_worst_teamwork = 9.5f;
    b.m_teamwork.m_percent_hist[3] = 70000;
    // Stage 1 single: 5 landings, 2 bad, 1 crash; stage 2: 10, 3 bad.
    b.m_stage[0].m_num_landing[0] = 5;
    // Per the expected rows, BAD is landings minus counts [0][0] and [0][4]: 5 - 2 - 1 = 2 for
    // stage 1 and 10 - 7 = 3 for stage 2.
    b.m_stage[0].m_num_landing_count[0][0] = 2;
    b.m_stage[0].m_num_landing_count[0][4] = 1;
    b.m_stage[1].m_num_landing[0] = 10;
    b.m_stage[1].m_num_landing_count[0][0] = 7;
    b.m_stage[2].m_num_play[0] = 12345;
    // The average is 150 boosts per play, and it prints capped at 99.9.
    b.m_stage[2].m_num_boost_use[0] = 12345 * 150;
    b.m_car_selected[1][2] = 4;
    clBookKeepingViewer::initBKViewer();

    struct Case {
        int x, y;
        const char* text;
    } cases[] = {
        {5, 1, "<<< BOOK KEEPING MENU >>>"},
        {5, 12, "TIME ATTACK GAMES     9999(   0)"},
        {5, 13, "RACE MODE GAMES       9999(   2)"},
        {5, 20, "TOTAL GAMES           9999(   2)"},
        {5, 22, "TOTAL TIME        1D  1H  1M  1S"},
        {5, 23, "PLAY TIME        49710D  6H 28M 15S"},
        {5, 46, " 30%  --  39%       9999"},
        {5, 54, "AVERAGE TEAMWORK  99.90%"},
        {5, 55, "HIGHEST TEAMWORK 100.00%"},
        {5, 56, "WORST TEAMWORK     9.50%"},
        {55, 5, "    NUMBER OF PLAY      0     0  9999     0 "},
        {55, 7, "     AVG BOOST USE    0.0   0.0  99.9   0.0 "},
        {55, 12, "               BAD      2     3     0     0 "},
        {55, 18, "    AVG LANDING OK    39%   70%    0%    0% "},
        {55, 22, "TIME ATTACK     0     0     4     0     0     0"},
        {55, 25, "     <VERSUS MODE>"},
        {55, 20, "<CAR SELECT>  Q1A   Q1B   Q2A   Q2B   Q3A   Q3B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(at(c.x, c.y), c.text) << c.x << ", " << c.y;
    }
    // No script: the time bands stay empty.
    EXPECT_EQ(at(5, 27), "");
}

// Band limits from the script, a missing key reading as 0.
TEST_F(BookkeepingViewer, TimeBandsFromTheScript)
{
    // RACE_PLAY_TIME_2 is missing, so it reads as 0, and the third band ends at 0 - 1 seconds,
    // shown as 0M-1S.
    script("RACE_PLAY_TIME_0 <- 60;\nRACE_PLAY_TIME_1 <- 90;\n");
    book().m_play_average_count[0] = 3;
    book().m_play_average_count[1] = 4;
    book().m_play_average_count[10] = 123456;
    book().m_total_play_time = 700;
    // 125 seconds prints as 2M 5S.
    book().m_longest_play_time = 125;
    clBookKeepingViewer::initBKViewer();
    EXPECT_EQ(at(5, 27), "0M00S -- 0M59S             3");
    EXPECT_EQ(at(5, 28), "1M00S -- 1M29S             4");
    EXPECT_EQ(at(5, 29), "1M30S -- 0M-1S             0");
    EXPECT_EQ(at(5, 37), "OVER     0M00S         123456");
    EXPECT_EQ(at(5, 38), "AVERAGE PLAY TIME     0M  0S ");
    EXPECT_EQ(at(5, 39), "LONGEST PLAY TIME     2M  5S ");
}

TEST_F(BookkeepingViewer, OneInstanceAtATime)
{
    clBookKeepingViewer::destroyBKViewer();  // none yet: nothing happens
    EXPECT_EQ(clBookKeepingViewer::getInstance(), nullptr);
    book().m_stage[3].m_mode[2].m_play_count = 5;
    clBookKeepingViewer::initBKViewer();
    clBookKeepingViewer* first = clBookKeepingViewer::getInstance();
    book().m_stage[3].m_mode[2].m_play_count = 6;
    // A second init keeps the existing instance and its first fill, so the 6 written before it
    // never shows.
    clBookKeepingViewer::initBKViewer();
    EXPECT_EQ(clBookKeepingViewer::getInstance(), first);
    EXPECT_EQ(at(5, 14), "VS MODE GAMES            5(   0)") << "the first fill stays";
    clBookKeepingViewer::destroyBKViewer();
    EXPECT_EQ(clBookKeepingViewer::getInstance(), nullptr);
}

// While a race runs, the debug pad's switch 0x4 shows the live table: the
// current mode's block counts the race in progress as a play and is drawn
// yellow, the other block shows the live values in white; when the race
// has ended the next frame shows the saved image again.
TEST_F(BookkeepingViewer, RealTimeModeShowsThePlayInProgress)
{
    clInputDevice::create();
    auto* pad = new ranktest::Pad();
    clInputDevice& devices = clInputDevice::getInstance();
    // One device, the debug pad as a cabinet's last device is.
    for (clInputInterface*& d : devices.m_device_list) {
        delete d;
        d = nullptr;
    }
    devices.m_device_list[0] = pad;
    devices.m_numMaxDevices = 1;
    devices.m_debugPadID = 0;
    ranktest::RaceInProgress race(GAME_MODE_SINGLE, emStageId(1));
    ASSERT_TRUE(race.live());
    stBookkeeping& live = clBookkeeping::getInstance().getBookkeepingWork();
    live.m_stage[1].m_num_play[0] = 4;
    live.m_stage[1].m_num_play[1] = 6;
    book().m_stage[1].m_num_play[0] = 2;
    clBookKeepingViewer::initBKViewer();
    clBookKeepingViewer& v = *clBookKeepingViewer::getInstance();
    const int single = 5, versus = 27;  // the rows of NUMBER OF PLAY

    v.calc();
    EXPECT_FALSE(v.isRealTimeMode()) << "no press, no switch";
    EXPECT_EQ(at(55, single, true), "    NUMBER OF PLAY      0     2     0     0 ");
    pad->frame(0x4);
    v.calc();
    ASSERT_TRUE(v.isRealTimeMode());
    // The single block is the current mode's: the live 4 plus the race in progress makes 5, drawn
    // yellow. The versus block shows the live 6 in white.
    EXPECT_EQ(at(55, single, true), "    NUMBER OF PLAY      0     5     0     0 *");
    EXPECT_EQ(at(55, versus, true), "    NUMBER OF PLAY      0     6     0     0 ");
    pad->frame(0x4);
    v.calc();
    // The switch flips on a new press only, so a second frame with 0x4 still down leaves real-time
    // mode on.
    EXPECT_TRUE(v.isRealTimeMode()) << "a held switch flips it once";

    race.end();
    // Once the race has ended, the next calc leaves real-time mode and shows the saved image
    // again: 2 in the single block and 0 in the versus block.
    v.calc();
    EXPECT_FALSE(v.isRealTimeMode());
    EXPECT_EQ(at(55, single, true), "    NUMBER OF PLAY      0     2     0     0 ");
    EXPECT_EQ(at(55, versus, true), "    NUMBER OF PLAY      0     0     0     0 ");
    clInputDevice::destroy();
}

// A race without input devices: the switch cannot be read, one message says
// so, and the viewer goes on.
TEST_F(BookkeepingViewer, RealTimeSwitchWithoutInputDevicesSaysSoOnce)
{
    ranktest::RaceInProgress race(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    ASSERT_TRUE(race.live());
    clBookKeepingViewer::initBKViewer();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) clBookKeepingViewer::getInstance()->calc();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(clBookKeepingViewer::getInstance()->isRealTimeMode());
    // Matching first and last positions means the message appears at most once over the three
    // calls; the next check makes sure it appears at all.
    EXPECT_EQ(said.find("bookkeeping viewer: no input devices"), said.rfind("bookkeeping viewer: no input devices"));
    EXPECT_NE(said.find("bookkeeping viewer: no input devices"), std::string::npos);
}

TEST_F(BookkeepingViewer, TimeConvertSplitsSeconds)
{
    clBookKeepingViewer::initBKViewer();
    clBookKeepingViewer::stBookkeepTimeDate d{};
    clBookKeepingViewer::getInstance()->TimeConvert(&d, 90061);
    EXPECT_EQ(d.Day, 1);
    EXPECT_EQ(d.Hour, 1);
    EXPECT_EQ(d.Minutes, 1);
    EXPECT_EQ(d.Second, 1);
    // A null destination is passed; the test expects only that the call returns.
    clBookKeepingViewer::getInstance()->TimeConvert(nullptr, 5);
}

}  // namespace
