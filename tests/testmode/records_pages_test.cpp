/*
 * Checks the test-mode bookkeeping pages and the backup data clear page by driving the menus frame
 * by frame and reading the text grid they print. The fixture plants the platform's coin record in
 * backup memory before the boards start. The tests then fill the game's bookkeeping counters and
 * compare each printed row, and often a reference screenshot, with numbers traced from those
 * counters. The clear tests fill every record, press YES or NO, and compare the stored backup
 * image with one worked out from the image before, including the case where every memory write
 * fails.
 */
#include <ctime>

#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/records/ranking_memory.h"
#include "kelmor/testmode/bookkeeping_detail_menu.h"
#include "base/root_path.h"
#include "platform/am_sysdata.h"
#include "platform/arcade/tcl_bookkeeping_menu.h"
#include "testmode/test_pages_fixture.h"

using namespace testmodetest;

namespace {

// Rows of the game test menu that the tests move the cursor to with Choose.
const int kBookkeepingRow = 10, kClearRow = 11;
// Backup data clear rows.
const int kYesRow = 6, kNoRow = 7, kGuideRow = 9, kGuide2Row = 10;

// Adds to the page rig a way to set up and read back the coin record, and a substring check on a
// printed row.
class TestModeRecords : public PagesRig {
protected:
    // The platform's coin record in backup memory before the boards start.
    void CoinRecord(const AM_CREDIT_BOOKKEEPING& coins)
    {
        // The lambda keeps its own copy of the coins and runs later, before the boards start; it
        // opens and closes the backup layer itself, so the record is already stored when the start
        // reads it.
        m_beforeStart = [coins] {
            amBackupInit();
            ASSERT_EQ(1, bcLibInit());
            // Starting from the platform's default record means only the bookkeeping part differs
            // from what a fresh machine would hold.
            AM_SYSDATA_BACKUP record{};
            amSysData_InitBackup(&record);
            record.m_Bookkeeping = coins;
            ASSERT_EQ(0, amBackupRecordWriteDup(&record, amSysDataRecord_Backup));
            bcLibExit();
            amBackupExit();
        };
    }
    // EXPECT rather than ASSERT because gtest's ASSERT needs a void function; if the read fails,
    // the zero-initialised record is returned and Zero would report true.
    static AM_CREDIT_BOOKKEEPING StoredCoins()
    {
        AM_SYSDATA_BACKUP record{};
        EXPECT_EQ(amBackupRecordReadDup(amSysDataRecord_Backup, &record), 0);
        return record.m_Bookkeeping;
    }
    // Compares every byte, padding included, with a value-initialised record.
    static bool Zero(const AM_CREDIT_BOOKKEEPING& b)
    {
        const AM_CREDIT_BOOKKEEPING zero{};
        return std::memcmp(&b, &zero, sizeof b) == 0;
    }
    // Matches anywhere in the row, so the left margin and any trailing columns are not checked.
    bool Shows(int r, const std::string& text) const { return m_grid.row(r).find(text) != std::string::npos; }
};

}  // namespace

TEST_F(TestModeRecords, BookkeepingChainShowsCoinsGamesAndPlayTimes)
{
    // Band k from 1 to 9 gets 60*(k+1) seconds, so band 1 is 120 and band 9 is 600.
    std::filesystem::create_directories(m_dir.path() + "/work/data-kelmor/console/nut");
    {
        // Band 0's key missing; the others 120 s to 600 s.
        std::ofstream nut(m_dir.path() + "/work/data-kelmor/console/nut/result_time.nut");
        for (int k = 1; k < 10; ++k) {
            nut << "RACE_PLAY_TIME_" << k << " <- " << 60 * (k + 1) << "\n";
        }
    }
    // The captions are looked up relative to the working directory, which stays at the work folder
    // while this object lives.
    testsupport::WorkingFolder cwd(m_dir.path() + "/work");
    AM_CREDIT_BOOKKEEPING coins{};
    coins.CoinChute[0] = 5;
    // Values above 9999 check clamping: chute 2 at 12345 and service credits at 10000 both print
    // as 9999.
    coins.CoinChute[1] = 12345;
    coins.TotalCoin = 20;
    coins.CoinCredit = 9999;
    coins.ServiceCredit = 10000;
    coins.TotalCredit = 3;
    CoinRecord(coins);
    // 90061 seconds is 86400 + 3600 + 60 + 1, printed as 1D 1H 1M 1S; the play time of 3661 below
    // prints as 0D 1H 1M 1S.
    Open({"total_time=90061"});
    stBookkeeping& k = clBackup::getInstance().getBookkeeping();
    // Mode 0 over four stages gives 4000 time attack games with 4 continues; mode 3 gives 10000
    // two-player race games, shown as 9999, and the total of 20000 is clamped the same way.
    for (int s = 0; s < 4; ++s) {
        k.m_stage[s].m_mode[0].m_play_count = 1000;
        k.m_stage[s].m_mode[0].m_continue_count = 1;
        k.m_stage[s].m_mode[3].m_play_count = 2500;
    }
    k.m_stage[0].m_mode[1].m_play_count = 3000;
    k.m_stage[3].m_mode[2].m_play_count = 3000;
    k.m_total_play_time = 3661;
    k.m_play_average_count[0] = 3;
    k.m_play_average_count[1] = 12;
    k.m_play_average_count[10] = 1;
    k.m_longest_play_time = 1000;
    k.m_shortest_play_time = 5;
    k.m_stage[0].m_motion_stop_count = 3;
    // Stop presses are summed over stages without the 9999 clamp: 3 + 65535 prints as 65538.
    k.m_stage[3].m_motion_stop_count = 65535;
    k.m_stage[1].m_motion_resume_count = 2;
    OpenMenus();  // the band captions are read when the menus are built

    Choose(kBookkeepingRow);
    Step();
    EXPECT_EQ(m_grid.row(2), sp(19) + "BOOKKEEPING 1/2");
    struct Line {
        int row;
        const char* text;
    };
    // Each row's expected text follows an eleven-space left margin.
    const Line first[] = {
        {4, "COIN1                         5"},  {5, "COIN2                      9999"},
        {6, "TOTAL COINS                  20"},  {8, "COIN CREDITS               9999"},
        {9, "SERVICE CREDITS            9999"},  {10, "TOTAL CREDITS                 3"},
        {12, "< ONE PLAYER GAMES >"},            {13, "TIME ATTACK GAMES    4000(   4)"},
        {14, "RACE MODE GAMES      3000(   0)"}, {15, "VS MODE GAMES        3000(   0)"},
        {17, "< TWO PLAYERS GAMES >"},           {18, "RACE MODE GAMES      9999(   0)"},
        {19, "VS MODE GAMES           0(   0)"}, {21, "TOTAL GAMES          9999(   4)"},
        {23, "TOTAL TIME       1D  1H  1M  1S"}, {24, "PLAY TIME        0D  1H  1M  1S"},
    };
    for (const Line& l : first) {
        EXPECT_EQ(m_grid.row(l.row), sp(11) + l.text);
    }
    clearPrint();
    expectReference(shoot(*m_root), "bookkeeping_1");
    // Coins counted while the page is shown appear on it.
    Board().insertCoin(1, 2);
    // Three frames pass before the two new coins show as 20 + 2 = 22.
    Step();
    Step();
    Step();
    EXPECT_EQ(m_grid.row(6), sp(11) + "TOTAL COINS                  22");

    Test();
    Step();
    EXPECT_NE(m_grid.row(2).find("BOOKKEEPING 2/2"), std::string::npos);
    // Band 0 has no caption key, so it reads as 0 seconds and its upper end as 0 - 1, shown as
    // 0M-1S; band 1 runs from 0 to 119 s and band 2 from 120 to 179 s. The average is 3661 s over
    // 3 + 12 + 1 = 16 plays, truncated to 228 s, or 3M 48S; the longest, 1000 s, is 16M 40S.
    const Line second[] = {
        {5, "0M00S -- 0M-1S       3"},  {6, "0M00S -- 1M59S      12"},  {7, "2M00S -- 2M59S       0"},
        {14, "9M00S -- 9M59S       0"}, {15, "OVER     10M00S       1"}, {17, "AVERAGE PLAY TIME     3M 48S"},
        {18, "LONGEST PLAY TIME    16M 40S"}, {19, "SHORTEST PLAY TIME    0M  5S"},
        {21, "MOTION STOP PRESSED  65538"}, {22, "MOTION STOP RESUMED     2"},
    };
    for (const Line& l : second) {
        EXPECT_TRUE(Shows(l.row, l.text)) << m_grid.row(l.row) << " / " << l.text;
    }
    clearPrint();
    expectReference(shoot(*m_root), "bookkeeping_2");
    // TEST on the last page returns to the menu with the cursor left on the bookkeeping row.
    Test();
    Step();
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
    EXPECT_EQ(CursorRow(), kBookkeepingRow);
    // With the cursor there, TEST opens bookkeeping again, on page 1 rather than on page 2 where
    // it was left.
    Test();
    Step();
    EXPECT_EQ(m_grid.row(2), sp(19) + "BOOKKEEPING 1/2") << "every entry starts again at 1/2";
}

TEST_F(TestModeRecords, UnlinkedPagesShowTeamworkStagesAndThePlaceholder)
{
    // Default settings; these pages are checked on their own.
    Open({});
    stBookkeeping& k = clBackup::getInstance().getBookkeeping();
    // Bands 0 to 8 hold their own index; band 9 holds 12345 and prints as 9999, as does the play
    // count of 20000.
    for (int i = 0; i < 9; ++i) {
        k.m_teamwork.m_percent_hist[i] = uint32_t(i);
    }
    k.m_teamwork.m_percent_hist[9] = 12345;
    k.m_teamwork.m_play_count = 20000;
    // An average of 100.0 prints as 100.00%, but the highest ratio of 150.0 is capped and prints
    // as 99.90%.
    k.m_teamwork.m_average_teamwork = 100.0f;
    k.m_teamwork.m_highest_teamwork = 150.0f;
    k.m_teamwork.m_worst_teamwork = 0.5f;
    stStage* st = k.m_stage;
    // Two plays: 300 boosts average 150 and print as 99.9, while stage 2's exact 100 prints 100.0;
    // 3 takedowns over 2 plays give 1.5.
    st[0].m_num_play[0] = 2;
    st[0].m_num_boost_use[0] = 300;  // 150 a play
    st[0].m_num_other_takedown[0] = 3;
    st[0].m_num_landing[0] = 8;
    const uint32_t grades[5] = {1, 2, 1, 1, 1};  // BAD 8 - 6 = 2; OK (1 - 3/8) = 62.5 %
    // The OK ratio of 62.5 % prints truncated, as 62%.
    for (int g = 0; g < 5; ++g) {
        st[0].m_num_landing_count[0][g] = grades[g];
    }
    st[1].m_num_play[0] = 1;
    st[1].m_num_boost_use[0] = 100;  // exactly 100.0
    st[1].m_num_landing[0] = 10;     // no grade: all BAD
    // 12345 plays print as 9999.
    st[3].m_num_play[0] = 12345;
    st[0].m_num_play[1] = 4;
    // 2 rival takedowns over 4 versus plays print as 0.5.
    st[0].m_num_rival_takedown[1] = 2;
    // Car counts for single-mode race, the last clamped to 9999; the time attack row stays at
    // zero.
    const uint32_t cars[6] = {1, 2, 3, 4, 5, 12345};
    std::memcpy(k.m_car_selected[0], cars, sizeof cars);
    k.m_car_selected[2][0] = 7;

    // The pages are pushed straight onto the root menu, not reached through the bookkeeping chain;
    // two frames let them draw.
    BOOKKEEPING_TEAMWORK_MENU teamwork;
    m_root->AddMenu(&teamwork);
    Step();
    Step();
    struct Line {
        int row;
        const char* text;
    };
    const Line team[] = {
        {2, "BOOKKEEPING 3/5"}, {4, "<UNISON MODE>"}, {7, "00% --  09%     0"}, {16, "90% -- 100%  9999"},
        {17, "TOTAL PLAY  9999"}, {19, "AVERAGE TEAMWORK RATIO  100.00%"},
        {20, "HIGHEST TEAMWORK RATIO   99.90%"}, {21, "WORST TEAMWORK RATIO    0.50%"},
    };
    for (const Line& l : team) {
        EXPECT_TRUE(Shows(l.row, l.text)) << m_grid.row(l.row) << " / " << l.text;
    }
    clearPrint();
    expectReference(shoot(*m_root), "bookkeeping_3");
    // TEST closes the page at once: the menu title is checked with no frame in between.
    Test();
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");

    // One page class serves both modes; the printed headers show 0 gives the single counters and 1
    // the versus ones.
    BOOKKEEPING_STAGE_MENU single(0), versus(1);
    m_root->AddMenu(&single);
    Step();
    Step();
    const Line four[] = {
        {2, "BOOKKEEPING 4/5"},
        {4, "<SINGLE MODE>"},
        {6, "STAGE    <1>   <2>   <3>   <4>"},
        {7, "NUMBER OF PLAY      2     1     0  9999"},
        {10, "AVG BOOST USE   99.9  100.0   0.0   0.0"},
        {11, "AVG TAKEDOWN    1.5   0.0   0.0   0.0"},
        {12, "NO TAKEDOWN GAMES      0     0     0     0"},
        {15, "BAD      2    10     0     0"},
        {21, "AVG LANDING OK    62%    0%    0%    0%"},
        {24, "RACE MODE     1     2     3     4     5  9999"},
        {25, "TIME ATTACK     0     0     0     0     0     0"},
    };
    for (const Line& l : four) {
        EXPECT_TRUE(Shows(l.row, l.text)) << m_grid.row(l.row) << " / " << l.text;
    }
    clearPrint();
    expectReference(shoot(*m_root), "bookkeeping_4");
    Test();
    m_root->AddMenu(&versus);
    Step();
    Step();
    const Line five[] = {
        {2, "BOOKKEEPING 5/5"},
        {4, "<VERSUS MODE>"},
        {7, "NUMBER OF PLAY      4     0     0     0"},
        {11, "AVG O/C TAKEDOWN    0.0   0.0   0.0   0.0"},
        {12, "AVG RIVAL TAKEDOWN    0.5   0.0   0.0   0.0"},
        {16, "BAD      0     0     0     0"},
        {25, "                7     0     0     0     0     0"},
    };
    for (const Line& l : five) {
        EXPECT_TRUE(Shows(l.row, l.text)) << m_grid.row(l.row) << " / " << l.text;
    }
    // The versus page prints a single car line, so row 26 stays empty.
    EXPECT_EQ(m_grid.row(26), "") << "one car line";
    clearPrint();
    expectReference(shoot(*m_root), "bookkeeping_5");
    Test();

    // The platform's own chain: its pages close on the decide press only.
    TCL_BOOKKEEPING_MENU chain;
    // What the platform chain prints to stdout is captured and dropped, keeping it out of the test
    // log.
    m_root->AddMenu(&chain);
    testing::internal::CaptureStdout();
    Step();
    Step();
    // DECIDE followed by an empty event is one press and release; after it the chain shows its
    // second, placeholder page.
    m_root->OnTick(TCL_EVENT_DECIDE);
    m_root->OnTick(0);
    Step();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Shows(2, "BOOKKEEPING 2/2"));
    EXPECT_TRUE(Shows(4, "UNDER CONSTRUCTION"));
    clearPrint();
    expectReference(shoot(*m_root), "bookkeeping_dummy");
}

namespace {

// The image as the clear must leave it, worked out from the one before.
stBackupData clearedFrom(const stBackupData& before)
{
    // Starts from the old image, so every field not set below, the team ranking's play times among
    // them, is expected unchanged.
    stBackupData want = before;
    std::memset(&want.m_bookkeeping, 0, sizeof want.m_bookkeeping);
    // After the zeroing the steering centres must read 127, not the values OpenFull set.
    want.m_bookkeeping.m_steer_device_center[0] = 127;
    want.m_bookkeeping.m_steer_device_center[1] = 127;
    for (int s = 0; s < 4; ++s) {
        for (int j = 0; j < 20; ++j) {
            stTimeRanking t = want.m_ranking_memory.m_time_ranking[s][j];
            // Rank j gets 210000 + 3000 j, so rank 0 is 210000 and rank 19 is 267000, with the
            // j-th default name and car j % 6.
            t.m_time_attack_time = uint32_t(210000 + 3000 * j);
            std::memcpy(t.m_time_attack_str, clRankingMemory::memo_name_tbl_1P[j], 4);
            t.m_time_attack_car_id = uint8_t(j % 6);
            t.m_time_attack_use_boost_num = 0;
            t.m_time_attack_motion_button = 0;
            want.m_ranking_memory.m_time_ranking[s][j] = t;
            stTeamRanking r = want.m_ranking_memory.m_team_ranking[s][j];
            // Total scores fall by 10000 a rank, from 200000 to 10000 at rank 19, and the team
            // score from 40 to 21.
            r.m_team_work_total_score = uint32_t(200000 - 10000 * j);
            std::memcpy(r.m_team_work_str_1, clRankingMemory::memo_name_tbl_1P[j], 4);
            std::memcpy(r.m_team_work_str_2, clRankingMemory::memo_name_tbl_2P[j], 4);
            r.m_team_work_car_id = uint8_t(j % 6);
            r.m_team_work_team_score = uint8_t(40 - j);
            r.m_team_work_motion_button = 0;
            r.m_team_work_use_boost_num = 0;
            want.m_ranking_memory.m_team_ranking[s][j] = r;
        }
        // Every speed sample is reset to -2 and each stage's init marker to -1.
        for (auto& row : want.m_time_attack_data[s].speed_data) {
            for (int32_t& v : row) v = -2;
        }
        want.m_time_attack_data[s].init_data = -1;
    }
    want.m_game_io.m_total_time = 0;
    want.m_game_io.m_befor_play_difficulty = 5;
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    // The month stamp combines tm_year (years since 1900) times 12 with tm_mon, shifted by 80 and
    // kept in one byte; it uses the clock at check time.
    want.m_game_io.m_teamrank_month = uint8_t((local.tm_mon + 80 + 12 * local.tm_year) % 256);
    return want;
}

// The stored bytes after the record header.
::testing::AssertionResult sameBody(const stBackupData& a, const stBackupData& b)
{
    const uint8_t* pa = reinterpret_cast<const uint8_t*>(&a);
    const uint8_t* pb = reinterpret_cast<const uint8_t*>(&b);
    // Offsets 0 to 11 are the record header and are not compared; the first differing offset is
    // reported.
    for (size_t i = 12; i < sizeof a; ++i) {
        if (pa[i] != pb[i]) {
            return ::testing::AssertionFailure() << "first difference at byte " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

class TestModeClear : public TestModeRecords {
protected:
    // Records full of plays, a saved ghost and coins on the platform record.
    void OpenFull()
    {
        // The time and record entries give the clear ranking data to reset, while the other
        // settings must survive it.
        Open({"difficulty=3", "language=1", "speed=1", "machines=2", "link=1", "color=1", "adv_sound=0",
              "total_time=5000", "month=3", "plays=1:9", "time=2:0:65432:ZED-:3", "record=2", "center=0x7000"});
        clBackup& b = clBackup::getInstance();
        stBookkeeping& k = b.getBookkeeping();
        k.m_stage[2].m_mode[4].m_play_count = 77;
        k.m_teamwork.m_highest_teamwork = 88.0f;
        k.m_car_selected[1][3] = 5;
        k.m_steer_device_center[0] = 40;
        stTeamRanking r = b.getRankingMemory().m_team_ranking[1][4];
        r.m_team_work_time = 123456;
        r.m_team_work_total_score = 1;
        b.getRankingMemory().m_team_ranking[1][4] = r;
        // The counters changed above are written to backup memory before the bookkeeping work copy
        // is made from them.
        ASSERT_TRUE(b.write());
        ASSERT_TRUE(clBookkeeping::create(k));
        // A work counter of 6 that the clear must bring back to 0.
        clBookkeeping::getInstance().getBookkeepingWork().m_stage[0].m_num_play[0] = 6;
        // A ghost file that the clear must delete.
        std::filesystem::create_directories(std::filesystem::path(nsGameReplay::GhostCar_SavedFile(0)).parent_path());
        std::ofstream(nsGameReplay::GhostCar_SavedFile(0)) << "ghost";
        Board().insertCoin(1, 3);
        Settle();
        // Coins are inserted and settled so the platform record is non-zero before the clear.
        ASSERT_FALSE(Zero(StoredCoins()));
    }
};

TEST_F(TestModeClear, YesClearsTheRecordsAndKeepsTheSettings)
{
    OpenFull();
    // Snapshots from before the clear: the main image to derive the expected one, and the small
    // record that must stay byte for byte.
    const stBackupData before = StoredMain();
    const std::vector<uint8_t> small = Sram(kSmallAt, sizeof(stBackupData2));
    Choose(kClearRow);
    Step();
    // The question opens with the cursor on NO; SERVICE moves it to YES.
    EXPECT_EQ(m_grid.row(kYesRow), sp(20) + "  YES (CLEAR)");
    EXPECT_EQ(m_grid.row(kNoRow), sp(20) + "->NO (CANCEL)");
    clearPrint();
    expectReference(shoot(*m_root), "backup_clear_question");
    Service();
    ASSERT_EQ(CursorRow(), kYesRow);

    // The clear runs on the frame of the press; 60 ordinary frames later the
    // menu says it is done.
    Hold(true, false);
    // Up to four frames are allowed for the ghost file to disappear.
    int frames = 0;
    for (; frames < 4 && std::filesystem::exists(nsGameReplay::GhostCar_SavedFile(0)); ++frames) {
        Step();
    }
    ASSERT_FALSE(std::filesystem::exists(nsGameReplay::GhostCar_SavedFile(0))) << "the ghost folder is emptied";
    Hold(false, false);
    // For 60 frames after the release the NO row is unchanged; COMPLETED appears on the 61st.
    for (int i = 1; i <= 60; ++i) {
        Step();
        ASSERT_EQ(m_grid.row(kNoRow), sp(20) + "  NO (CANCEL)") << "frame " << i;
    }
    Step();
    EXPECT_EQ(m_grid.row(kNoRow), sp(20) + "  COMPLETED");
    EXPECT_TRUE(Shows(kGuideRow, "PRESS TEST BUTTON TO EXIT"));
    EXPECT_EQ(m_grid.row(kGuide2Row), "");
    EXPECT_EQ(CursorRow(), kYesRow);
    clearPrint();
    expectReference(shoot(*m_root), "backup_clear_done");

    // Backup memory: exactly the records changed, the settings as they were.
    const stBackupData after = StoredMain();
    EXPECT_TRUE(sameBody(after, clearedFrom(before)));
    EXPECT_EQ(Sram(kSmallAt, sizeof(stBackupData2)), small);
    // After a successful clear no write request is left pending.
    EXPECT_FALSE(clBackup::getInstance().isWriteRequest());
    EXPECT_EQ(clBookkeeping::getInstance().getBookkeepingWork().m_stage[0].m_num_play[0], 0u);
    // The platform record is cleared, and the service ticks keep it so.
    EXPECT_TRUE(Zero(StoredCoins()));
    // Thirty more frames must not bring the old coins back, either into the stored record or into
    // the in-memory platform context.
    for (int i = 0; i < 30; ++i) {
        Frame();
    }
    EXPECT_TRUE(Zero(StoredCoins()));
    EXPECT_TRUE(Zero(clJVS::getContext().m_Backup.m_Bookkeeping));

    Test();
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
}

TEST_F(TestModeClear, NoLeavesEveryByte)
{
    OpenFull();
    // Twice the record size is compared, so the bytes after the first record are checked too.
    const std::vector<uint8_t> main = Sram(kMainAt, 2 * sizeof(stBackupData));
    const std::vector<uint8_t> small = Sram(kSmallAt, 2 * sizeof(stBackupData2));
    const AM_CREDIT_BOOKKEEPING coins = StoredCoins();
    Choose(kClearRow);
    Step();
    // The cursor starts on NO, so TEST here leaves without clearing.
    Test();
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
    // update() gives any pending write its chance to reach memory before the bytes are compared.
    clBackup::getInstance().update();
    EXPECT_EQ(Sram(kMainAt, 2 * sizeof(stBackupData)), main);
    EXPECT_EQ(Sram(kSmallAt, 2 * sizeof(stBackupData2)), small);
    const AM_CREDIT_BOOKKEEPING coins_after = StoredCoins();
    EXPECT_EQ(std::memcmp(&coins, &coins_after, sizeof coins), 0);
    EXPECT_TRUE(std::filesystem::exists(nsGameReplay::GhostCar_SavedFile(0)));
}

TEST_F(TestModeClear, AFailingMemoryShowsTheErrorAndKeepsTheWriteRequested)
{
    OpenFull();
    Choose(kClearRow);
    Step();
    Service();
    // The device takes its settings when it opens: opened again, every write fails.
    bcLibExit();
    bbStandinConfig().SramFailFromWrite = 0;
    ASSERT_EQ(1, bcLibInit());
    // Error output is let through and captured to check the message.
    m_quiet = false;
    testing::internal::CaptureStderr();
    // With the cursor on YES, this TEST starts the clear.
    Test();
    // While the count runs TEST and SERVICE change nothing.
    Test();
    Service();
    EXPECT_EQ(CursorRow(), kYesRow);
    EXPECT_TRUE(Shows(2, "BACKUP DATA CLEAR"));
    // After the 60-frame count the NO row reports the failure.
    for (int i = 0; i < 60; ++i) {
        Step();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    m_quiet = true;
    EXPECT_EQ(m_grid.row(kNoRow), sp(20) + "  WRITE ERROR");
    EXPECT_TRUE(clBackup::getInstance().isWriteRequest()) << "kept for the frame loop to try again";
    EXPECT_NE(err.find("backup clear: the coin and credit record could not be written"), std::string::npos) << err;
    bcLibExit();
    // -1 turns the failures off again before the device is reopened.
    bbStandinConfig().SramFailFromWrite = -1;
    ASSERT_EQ(1, bcLibInit());
    // With writes working again, update() writes the kept request, and the stored total time of 0
    // shows the cleared image landed.
    clBackup::getInstance().update();
    EXPECT_FALSE(clBackup::getInstance().isWriteRequest());
    EXPECT_EQ(StoredMain().m_game_io.m_total_time, 0u);
}
