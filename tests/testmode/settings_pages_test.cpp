/*
 * Checks the GAME ASSIGNMENTS and CALIBRATION SETTING pages through PagesRig. Open takes settings
 * strings and a region, Choose and Step enter a page, CursorTo, Test, Service and Press drive it,
 * and m_grid, Grey and CursorRow read what was drawn. Results are read back from clBackup's image,
 * from backup memory after update(), and from the input layer's defaults. The assignment tests
 * cover stepping, wrap-around, grey lines whose flags still toggle, out-of-range stored values,
 * saving on EXIT or on TEST with SERVICE, and write errors. The calibration tests cover which
 * readings may be saved and check that nothing else in the record changes.
 */
#include "kernel/input_jvs.h"
#include "standin/baseboard/baseboard_standin.h"
#include "testmode/test_pages_fixture.h"

using namespace testmodetest;

namespace {

// Top-menu page lines start at row 4, so GAME ASSIGNMENTS, the third, is on row 6 and CALIBRATION
// SETTING, the sixth, on row 9.
const int kAssignRow = 6, kCalibrationRow = 9;
// Game assignments rows.
const int kDifficulty = 4, kVibration = 6, kSpeed = 7, kMotion = 8, kTotal = 9, kLink = 10, kContinue = 11,
          kLanguage = 12;
// Values print from column 33 with two leading blanks, so the first visible character, where
// greyness is checked, is in column 35.
const int kValueColumn = 33;
// EXIT, without and with the export region's language line.
const int kExitJp = 12, kExitEx = 13;

class TestModeSettings : public PagesRig {
protected:
    // The value text of an assignments row, trailing blanks cut.
    std::string Value(int r) const
    {
        const std::string row = m_grid.row(r);
        // A row no longer than the value column gives an empty value.
        return row.size() > size_t(kValueColumn) ? row.substr(kValueColumn) : std::string();
    }
};

// One stepping case: the settings and region to open with, the assignments row, the value shown at
// entry and after each TEST, and whether the value is grey throughout.
struct StepCase {
    const char* name;
    std::vector<std::string> settings;
    int region;
    int row;
    std::vector<const char*> shown;  // at entry, then after each TEST
    bool grey;
};

class AssignmentSteps : public TestModeSettings, public testing::WithParamInterface<StepCase> {};

}  // namespace

TEST_P(AssignmentSteps, TestStepsTheLineUnderTheCursor)
{
    const StepCase& c = GetParam();
    Open(c.settings, c.region);
    Choose(kAssignRow);
    Step();
    CursorTo(c.row);
    for (size_t i = 0; i < c.shown.size(); ++i) {
        // The first value is checked before any press.
        if (i > 0) {
            Test();
        }
        EXPECT_EQ(Value(c.row), c.shown[i]) << "after " << i << " presses";
        EXPECT_EQ(Grey(c.row, kValueColumn + 2), c.grey) << "after " << i << " presses";
    }
}

// Stored link ids show one higher (link=0 shows 1) and wrap at the machine count. Difficulty wraps
// within its table, and region 2's language steps only between ENGLISH and CHINESE once it leaves
// the stored JAPANESE. Difficulty shows a grey '--' for link id 2 of 2, as VS continue does for a
// single machine.
INSTANTIATE_TEST_SUITE_P(
    TestModeSettings, AssignmentSteps,
    testing::Values(
        StepCase{"total", {"machines=1", "link=0"}, 0, kTotal, {"  1", "  2", "  3", "  4", "  1"}, false},
        StepCase{"link_two", {"machines=2", "link=0"}, 0, kLink, {"  1", "  2", "  1"}, false},
        StepCase{"link_one", {"machines=1", "link=0"}, 0, kLink, {"  1", "  1"}, false},
        StepCase{"difficulty", {"difficulty=3"}, 0, kDifficulty, {"  HARD", "  VERY HARD", "  VERY EASY"}, false},
        StepCase{"difficulty_frozen", {"machines=2", "link=1", "difficulty=1"}, 0, kDifficulty, {"  --", "  --"},
                 true},
        StepCase{"continue_one_machine", {"machines=1", "winner_continue=1"}, 0, kContinue, {"  --", "  --"}, true},
        StepCase{"motion", {"motion=3"}, 0, kMotion, {"  ON", "  OFF", "  ON"}, false},
        StepCase{"speed", {"speed=1"}, 0, kSpeed, {"  MPH", "  KM/H", "  MPH"}, false},
        StepCase{"language", {"language=0"}, 2, kLanguage, {"  JAPANESE", "  ENGLISH", "  CHINESE", "  ENGLISH"},
                 false}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Dropping total machines from 4 to 1 pulls link id 4 down to 1, after which difficulty appears
// again, as NORMAL and not grey.
TEST_F(TestModeSettings, TotalMachineFromFourToOnePullsTheLinkIdDown)
{
    Open({"machines=4", "link=3"});
    Choose(kAssignRow);
    Step();
    EXPECT_EQ(Value(kLink), "  4");
    EXPECT_EQ(Value(kDifficulty), "  --");
    CursorTo(kTotal);
    Test();
    EXPECT_EQ(Value(kTotal), "  1");
    EXPECT_EQ(Value(kLink), "  1");
    EXPECT_EQ(Value(kDifficulty), "  NORMAL");
    EXPECT_FALSE(Grey(kDifficulty, kValueColumn + 2));
}

TEST_F(TestModeSettings, GreyLinesStillToggleTheirStoredFlag)
{
    // LINK ID 2 of 2: VS MODE 1ST CONTINUE shows none, TEST still toggles it.
    Open({"machines=2", "link=1", "winner_continue=0", "motion=0", "adv_motion=1"});
    Choose(kAssignRow);
    Step();
    EXPECT_EQ(Value(kContinue), "  --");
    EXPECT_EQ(Value(kVibration), "  --");
    EXPECT_TRUE(Grey(kVibration, kValueColumn + 2));
    CursorTo(kContinue);
    // TEST on the grey continue line still flips winner_continue from 0 to 1.
    Test();
    CursorTo(kVibration);
    // adv_motion flips from 1 to 0 while vibration still shows '--'.
    Test();
    CursorTo(kMotion);
    // Motion 0 steps to 1, which brings vibration back showing the flipped flag.
    Test();
    EXPECT_EQ(Value(kVibration), "  OFF") << "the toggled flag shows once the motion is on";
    EXPECT_FALSE(Grey(kVibration, kValueColumn + 2));
    CursorTo(kExitJp);
    // EXIT stores the flags; the checks read clBackup's image directly.
    Test();
    const stGameIo& g = clBackup::getInstance().getGameIo();
    EXPECT_EQ(g.m_winner_continue, 1);
    EXPECT_EQ(g.m_adv_motion, 0);
    EXPECT_EQ(clBackup::getInstance().getHardSetting().m_motion_level, 1);
}

TEST_F(TestModeSettings, ExitStoresEveryValueAndARestartShowsThem)
{
    // link=2 shows as 3 of 3, and region 2 adds the language line, so EXIT sits on kExitEx.
    Open({"machines=3", "link=2", "difficulty=3", "motion=2", "speed=1", "language=1", "adv_sound=0",
          "winner_continue=1", "color=0"},
         2);
    Choose(kAssignRow);
    Step();
    clearPrint();
    expectReference(shoot(*m_root), "assignments_ex");
    CursorTo(kSpeed);
    // Speed 1, shown as MPH, steps to KM/H, which is stored as 0.
    Test();
    CursorTo(kLink);
    Test();  // 3 of 3 wraps to 1
    EXPECT_EQ(Value(kLink), "  1");
    // With the link id back at 1, difficulty 3 shows as HARD.
    EXPECT_EQ(Value(kDifficulty), "  HARD");
    CursorTo(kExitEx);
    Test();
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
    clBackup& b = clBackup::getInstance();
    // EXIT only asks for a write; backup memory changes at update().
    EXPECT_TRUE(b.isWriteRequest());
    b.update();  // the frame loop's write
    EXPECT_FALSE(b.isWriteRequest());

    const stBackupData stored = StoredMain();
    EXPECT_EQ(stored.m_hard_setting.m_link_id, 0);
    EXPECT_EQ(stored.m_hard_setting.m_total_machine, 3);
    EXPECT_EQ(stored.m_hard_setting.m_motion_level, 2) << "an unchanged level is written back as it was";
    EXPECT_EQ(stored.m_game_io.m_difficulty, 3);
    EXPECT_EQ(stored.m_game_io.m_speed_meter_mark, 0);
    EXPECT_EQ(stored.m_game_io.m_language_mode, 1);
    EXPECT_EQ(stored.m_game_io.m_adv_sound, 0);
    EXPECT_EQ(stored.m_game_io.m_winner_continue, 1);
    EXPECT_EQ(stored.m_game_io.m_cabinet_color, 2) << "the colour follows the link id of entry (3)";

    // A new process reads them from backup memory.
    m_root.reset();
    // Both menus and the backup singleton are dropped so the restart reads backup memory rather
    // than the old image.
    m_menu.reset();
    clBackup::destroy();
    ASSERT_TRUE(clBackup::create());
    OpenMenus();
    Choose(kAssignRow);
    Step();
    EXPECT_EQ(Value(kLink), "  1");
    EXPECT_EQ(Value(kTotal), "  3");
    EXPECT_EQ(Value(kSpeed), "  KM/H");
    EXPECT_EQ(Value(kDifficulty), "  HARD");
    EXPECT_EQ(Value(kLanguage), "  ENGLISH");
}

TEST_F(TestModeSettings, JapanHasNoLanguageLineAndKeepsTheStoredLanguage)
{
    // Stored language 2 with no language line in this region: TEST on EXIT, where the cursor
    // starts, leaves it at 2.
    Open({"language=2", "difficulty=1"});
    Choose(kAssignRow);
    Step();
    EXPECT_EQ(m_grid.row(kExitJp), sp(11) + "->EXIT");
    clearPrint();
    expectReference(shoot(*m_root), "assignments_jp");
    Test();
    EXPECT_EQ(clBackup::getInstance().getGameIo().m_language_mode, 2);
}

TEST_F(TestModeSettings, AStoredValueOutsideItsTableShowsNoneAndIsKept)
{
    Open({});
    // Damaged in memory after the load's checks: the page must not index with them.
    clBackup& b = clBackup::getInstance();
    b.getGameIo().m_difficulty = 9;
    b.getGameIo().m_language_mode = -4;
    b.getHardSetting().m_link_id = 0;
    // Region EX adds the language line so its bad value is drawn too; the menus are rebuilt to
    // take the region.
    clAppSystem::getInstance().setRegionCode(REGION_CODE_EX);
    OpenMenus();
    Choose(kAssignRow);
    Step();
    EXPECT_EQ(Value(kDifficulty), "  --");
    EXPECT_EQ(Value(kLanguage), "  --");
    CursorTo(kExitEx);
    Test();
    // A link id beyond any machine count is set after the first pass and checked on a second
    // opening.
    b.getHardSetting().m_link_id = 7;
    Choose(kAssignRow);
    Step();
    EXPECT_EQ(Value(kLink), "  --");
    CursorTo(kExitEx);
    Test();
    EXPECT_EQ(b.getGameIo().m_difficulty, 9);
    EXPECT_EQ(b.getGameIo().m_language_mode, -4);
    EXPECT_EQ(b.getHardSetting().m_link_id, 7);
    // Cabinet colour takes the stored link id even when it is out of range: 7 gives 7.
    EXPECT_EQ(b.getGameIo().m_cabinet_color, 7);
}

// TEST and SERVICE in one frame: the line under the cursor steps, the cursor
// moves on, and the exit notice stores every value and asks for a write
// while the page stays; on EXIT the pair leaves.
TEST_F(TestModeSettings, TestAndServiceTogetherStepStoreAndStayOpen)
{
    Open({"difficulty=1", "machines=2", "link=0"});
    Choose(kAssignRow);
    Step();
    struct Case {
        int row;
        const char* shown;  // the row's value after the pair
        int difficulty, total;  // stored by the pair's exit notice
    };
    // Difficulty 1 steps to 2 (NORMAL) and total 2 steps to 3; each time the cursor then rests one
    // row lower.
    const Case cases[] = {
        {kDifficulty, "  NORMAL", 2, 2},
        {kTotal, "  3", 2, 3},
    };
    clBackup& b = clBackup::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        CursorTo(c.row);
        // update() clears any earlier request, so the request seen after the pair is the pair's
        // own.
        b.update();
        ASSERT_FALSE(b.isWriteRequest());
        Press(true, true);
        EXPECT_EQ(m_grid.row(2), sp(18) + "GAME ASSIGNMENTS") << "the page stays";
        EXPECT_EQ(Value(c.row), c.shown);
        EXPECT_EQ(CursorRow(), c.row + 1);
        EXPECT_EQ(b.getGameIo().m_difficulty, c.difficulty);
        EXPECT_EQ(b.getHardSetting().m_total_machine, c.total);
        EXPECT_TRUE(b.isWriteRequest());
    }
    CursorTo(kExitJp);
    // The pair on EXIT leaves the page like TEST does.
    Press(true, true);
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
}

TEST_F(TestModeSettings, AFailedSaveShowsWriteErrorUntilAWriteSucceeds)
{
    auto showsWriteError = [this] {
        // Scans every grid row, since the error line's position is not fixed.
        for (int r = 0; r < Grid::H; ++r) {
            if (m_grid.row(r).find("WRITE ERROR") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    Open({});
    Choose(kAssignRow);
    Step();
    EXPECT_FALSE(showsWriteError());
    // The device takes its settings when it opens: opened again, every write fails.
    bcLibExit();
    bbStandinConfig().SramFailFromWrite = 0;
    ASSERT_EQ(1, bcLibInit());
    CursorTo(kSpeed);
    m_quiet = false;
    testing::internal::CaptureStderr();
    Press(true, true);  // stores while the page stays
    // The failing write happens here, not on the press; Step then draws the page with the error.
    clBackup::getInstance().update();  // the frame loop's write
    Step();
    EXPECT_TRUE(showsWriteError()) << "on the page that saved";
    CursorTo(kExitJp);
    Test();
    // Leaving the page while writes still fail keeps the error on the top menu.
    clBackup::getInstance().update();
    Step();
    testing::internal::GetCapturedStderr();
    m_quiet = true;
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
    EXPECT_TRUE(showsWriteError()) << "on the menu the page returns to";

    bcLibExit();
    // Reopened with the setting at -1, the next update writes and the error clears; the stored
    // speed is the MILE mark set by the earlier press.
    bbStandinConfig().SramFailFromWrite = -1;
    ASSERT_EQ(1, bcLibInit());
    clBackup::getInstance().update();
    Step();
    EXPECT_FALSE(showsWriteError());
    EXPECT_EQ(StoredMain().m_game_io.m_speed_meter_mark, nsKelmorGameDef::SPEED_METER_MARK_MILE);
}

namespace {

// Calibration rows: the menu's lines, then a page's value and choice rows.
const int kSteeringLeft = 4, kGasLeft = 6;
// The pedal page's value, SET and CANCEL rows sit one row below the steering page's, so
// kSteeringCancel and kPedalSet share row 11.
const int kValueRow = 7, kMinRow = 8, kSteeringSet = 10, kSteeringCancel = 11, kPedalSet = 11, kPedalCancel = 12;

class TestModeCalibration : public TestModeSettings {
protected:
    // Stored calibrations the input layer accepts, given to it as start-up would.
    void OpenCalibrated()
    {
        // Centre 0x7000 for both handles; width and pedal ends are set below, with the handle
        // number added so the two handles' values differ.
        Open({"center=0x7000"});
        clBackup& b = clBackup::getInstance();
        for (int h = 0; h < 2; ++h) {
            stVolumeSetting& v = b.getVolumeSetting(unsigned(h));
            v.m_width = 0x5E00;
            v.m_accel[0] = 0x2000 + h;
            v.m_accel[1] = 0xD000 + h;
            v.m_brake[0] = 0x2100 + h;
            v.m_brake[1] = 0xD100 + h;
            // Given to the input layer as start-up would, so its defaults match the image before
            // any page saves.
            clInputJVS::setDefaultCenter(h, v.m_center, v.m_width);
            clInputJVS::setDefaultAccel(h, v.m_accel[0], v.m_accel[1]);
            clInputJVS::setDefaultBrake(h, v.m_brake[0], v.m_brake[1]);
        }
        // Written now so the backup memory compare in the refused cases starts from this image.
        ASSERT_TRUE(b.write());
        ASSERT_FALSE(clInputJVS::isError());
        Choose(kCalibrationRow);
        Step();
    }
    // The first printed cell of a row is grey.
    bool RowGrey(int r) const { return Grey(r, m_grid.firstColumn(r)); }
    // Raw bytes of the whole image, for a compare that catches a change in any field.
    static std::vector<uint8_t> ImageBytes()
    {
        const stBackupData& d = clBackup::getInstance().m_data;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&d);
        return std::vector<uint8_t>(p, p + sizeof d);
    }
};

}  // namespace

// Centres 0x61 to 0x9F may be saved, 0x60 and 0xA0 may not. The row shows the live and stored high
// bytes, and only a saving choice changes the image, backup memory and the input default.
TEST_F(TestModeCalibration, SteeringCentreSavesOnlyInsideItsBounds)
{
    OpenCalibrated();
    struct Case {
        int value;
        bool saves;
    };
    const Case cases[] = {{0x61, true}, {0x9F, true}, {0x60, false}, {0xA0, false}};
    // High byte of the stored 0x7000.
    int stored = 0x70;
    for (const Case& c : cases) {
        // Only the high byte counts: a 0x61 reading (0x6134) is stored as 0x6100.
        Board().setAnalog(0, uint16_t(c.value << 8 | 0x34));
        Board().setAnalog(4, 0x8000);
        Choose(kSteeringLeft);
        Step();
        char shown[32];
        // %2x pads to two columns, so a reading of 0x61 with 0x70 stored shows as "61h (70h)".
        std::snprintf(shown, sizeof shown, "%2xh (%2xh)", unsigned(c.value), unsigned(stored));
        EXPECT_NE(m_grid.row(kValueRow).find(shown), std::string::npos) << m_grid.row(kValueRow);
        EXPECT_EQ(RowGrey(kValueRow), !c.saves) << std::hex << c.value;
        if (c.value == 0xA0) {
            clearPrint();
            expectReference(shoot(*m_root), "calibration_refused");
        }
        const std::vector<uint8_t> image = ImageBytes();
        const std::vector<uint8_t> memory = Sram(kMainAt, sizeof(stBackupData));
        // SERVICE lands on SET when the reading may be saved and on CANCEL otherwise, so the TEST
        // that follows either saves or just leaves.
        Service();
        EXPECT_EQ(CursorRow(), c.saves ? kSteeringSet : kSteeringCancel) << std::hex << c.value;
        Test();
        EXPECT_EQ(CursorRow(), kSteeringLeft) << "back on the calibration menu";
        clBackup& b = clBackup::getInstance();
        if (!c.saves) {
            EXPECT_EQ(ImageBytes(), image) << std::hex << c.value;
            // Even after update(), backup memory must be unchanged.
            b.update();
            EXPECT_EQ(Sram(kMainAt, sizeof(stBackupData)), memory) << std::hex << c.value;
            continue;
        }
        stored = c.value;
        EXPECT_EQ(clInputJVS::getDefault(0).m_center, c.value << 8);
        EXPECT_EQ(clInputJVS::getDefault(0).m_width, 0x5E00);
        EXPECT_EQ(b.getVolumeSetting(0).m_center, c.value << 8);
        EXPECT_EQ(b.getVolumeSetting(1).m_center, 0x7000) << "the other handle is left alone";
        ASSERT_TRUE(b.isWriteRequest());
        b.update();
        EXPECT_EQ(StoredMain().m_steer_device[0].m_center, c.value << 8);
        // The test reads the centre from bytes 12 to 15 of the small image.
        const std::vector<uint8_t> small = Sram(kSmallAt, sizeof(stBackupData2));
        int32_t small_center = 0;
        std::memcpy(&small_center, &small[12], 4);
        EXPECT_EQ(small_center, c.value << 8) << "the small calibration image follows";
    }
    EXPECT_FALSE(clInputJVS::isError());
}

// A window saves with a span of 0x20 (0x10 to 0x30) but not 0x1F. Windows reaching 0xF0 or down to
// 0x0F are refused with that end grey, and an empty window is refused with neither end grey.
TEST_F(TestModeCalibration, PedalWindowSavesWithASpanOf32AwayFromTheEnds)
{
    OpenCalibrated();
    struct Case {
        int rest, swept;
        bool saves, max_grey, min_grey;
    };
    const Case cases[] = {
        {0x10, 0x30, true, false, false},  {0x10, 0x2F, false, false, false}, {0x40, 0xF0, false, true, false},
        {0x80, 0x0F, false, false, true},  {0x50, 0x50, false, false, false},
    };
    // High bytes of handle 0's accel ends, 0x2000 and 0xD000.
    int stored_lo = 0x20, stored_hi = 0xD0;
    for (const Case& c : cases) {
        Board().setAnalog(1, uint16_t(c.rest << 8));
        Step();
        Step();
        Choose(kGasLeft);
        Board().setAnalog(1, uint16_t(c.swept << 8));
        for (int i = 0; i < 3; ++i) {
            Step();
        }
        // MIN and MAX come from the two readings whatever their order: rest 0x80 with sweep 0x0F
        // shows MIN 0F and MAX 80.
        const int lo = c.rest < c.swept ? c.rest : c.swept, hi = c.rest < c.swept ? c.swept : c.rest;
        char max_text[32], min_text[32];
        std::snprintf(max_text, sizeof max_text, "MAX %2xh (%2xh)", unsigned(hi), unsigned(stored_hi));
        std::snprintf(min_text, sizeof min_text, "MIN %2xh (%2xh)", unsigned(lo), unsigned(stored_lo));
        EXPECT_NE(m_grid.row(kValueRow).find(max_text), std::string::npos) << m_grid.row(kValueRow);
        EXPECT_NE(m_grid.row(kMinRow).find(min_text), std::string::npos) << m_grid.row(kMinRow);
        EXPECT_EQ(RowGrey(kValueRow), c.max_grey) << std::hex << c.rest << ".." << c.swept;
        EXPECT_EQ(RowGrey(kMinRow), c.min_grey) << std::hex << c.rest << ".." << c.swept;
        const stBackupData before = clBackup::getInstance().m_data;
        const std::vector<uint8_t> image = ImageBytes();
        Service();
        EXPECT_EQ(CursorRow(), c.saves ? kPedalSet : kPedalCancel);
        Test();
        const stBackupData& after = clBackup::getInstance().m_data;
        if (!c.saves) {
            EXPECT_EQ(ImageBytes(), image) << std::hex << c.rest << ".." << c.swept;
            continue;
        }
        stored_lo = lo;
        stored_hi = hi;
        EXPECT_EQ(clInputJVS::getDefault(0).m_accel[0], lo << 8);
        EXPECT_EQ(clInputJVS::getDefault(0).m_accel[1], hi << 8);
        EXPECT_EQ(after.m_steer_device[0].m_accel[0], lo << 8);
        EXPECT_EQ(after.m_steer_device[0].m_accel[1], hi << 8);
        // Everything else of the record and the other handle as they were.
        stBackupData want = before;
        want.m_steer_device[0].m_accel[0] = lo << 8;
        want.m_steer_device[0].m_accel[1] = hi << 8;
        // After patching the two expected fields, the whole record must match byte for byte, which
        // also covers the other handle.
        EXPECT_EQ(std::memcmp(&want, &after, sizeof want), 0);
        clBackup::getInstance().update();
        EXPECT_EQ(StoredMain().m_steer_device[0].m_accel[1], hi << 8);
    }
    EXPECT_FALSE(clInputJVS::isError());
}
