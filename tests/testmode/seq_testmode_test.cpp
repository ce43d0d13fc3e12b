/*
 * Drives the test-mode sequence and its menus against a rig of JVS boards and backup records,
 * checking what reaches the screen grid, stderr, stdout and the board outputs. TestModeRig builds
 * the rig for each test and tears down the singletons the tests create. The switch test reads
 * events straight from the JVS context frame by frame. The sequence tests run SeqTestMode with a
 * ScriptFiber in a fiber slot ahead of it, so in each frame the script sets the board, ticks JVS
 * and yields to the test mode. The sequence ends once the sequencer leaves SEQ_ID_NOTHING, which
 * also ends the script fiber, and countLines turns the event log on stderr into counts of frames.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "jvs/jvs_rig.h"
#include "kelmor/device/cabinet_lamps.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/testmode/demodraw.h"
#include "kelmor/testmode/my_game_test_menu.h"
#include "kelmor/testmode/my_tcl_test.h"
#include "kelmor/testmode/seq_testmode.h"
#include "platform/amBackup.h"
#include "platform/arcade/tcl_bookkeeping_menu.h"
#include "platform/arcade/tcl_data.h"
#include "service/application.h"
#include "support/picture.h"
#include "testmode/recording_seat.h"
#include "testmode/testmode_screen.h"

using testmodetest::Grid;
using testmodetest::RecordingSeat;

namespace {

// Holds a fiber slot until it is killed.
class IdleFiber : public clFiber {
public:
    // Never returns, so the slot stays taken for the whole test; yielding on each pass lets the
    // other fibers run.
    void* run(void*) override
    {
        for (;;) {
            yield();
        }
    }
};

// Runs beside the test mode, ahead of it in the fiber slots: each frame it
// acts on the board by a script, then makes the service thread's JVS tick.
class ScriptFiber : public clFiber {
public:
    explicit ScriptFiber(std::function<void(int)> script) : m_script(std::move(script)) {}
    void* run(void*) override
    {
        // The condition is checked before every frame, so once anything (the test mode or the
        // script itself) moves the sequencer off SEQ_ID_NOTHING, the fiber returns without running
        // the script again.
        for (int frame = 0; clApplication::getInstance().getSequencer()->getSeqId() == SEQ_ID_NOTHING; ++frame) {
            m_script(frame);
            // Ticking JVS after the script means the test mode's read in the same frame already
            // sees the switches the script has just set.
            clJVS::signalFunction_(&clJVS::getInstance());
            yield();
        }
        return nullptr;
    }

private:
    std::function<void(int)> m_script;
};

class TestModeRig : public JvsRig {
protected:
    void SetUp() override
    {
        JvsRig::SetUp();
        // Called on the class rather than on a menu, so it sets what every MY_GAME_TEST_MENU in
        // the test sees; each test starts from -1.
        MY_GAME_TEST_MENU::SetBaseboardAnswer(-1);
    }
    void TearDown() override
    {
        // Singletons a test may have made are destroyed before the JVS rig's own teardown; destroy
        // is called whether or not this test created them.
        clHeadLed::destroy();
        clKelmorSheetDevice::destroy();
        clApplication::destroy();
        JvsRig::TearDown();
    }
};

// Counts each place where line followed by a newline occurs in text, so a match need not start a
// line; restarting one character past each hit also counts overlaps, and empty text gives 0.
int countLines(const std::string& text, const std::string& line)
{
    int n = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

// Each input source must map onto TCL_EVENT_DOWN and TCL_EVENT_SELECT on every frame it stays
// held, with one stderr line per event per frame.
TEST_F(TestModeRig, SwitchesBecomeTheTwoButtonsOneLinePerHeldFrame)
{
    ASSERT_TRUE(Start(2));
    struct Case {
        const char* name;
        std::function<void()> press;
        TCL_EVENT want;
    };
    // Only node 0's START acts as SELECT, node 1's START gives no event, and TEST with SERVICE
    // together sets both bits.
    const Case cases[] = {
        {"push switch SERVICE", [] { portioStandinSetSwitches(0x02); }, TCL_EVENT_DOWN},
        {"push switch TEST", [] { portioStandinSetSwitches(0x01); }, TCL_EVENT_SELECT},
        {"node 0 SERVICE", [this] { Board(0).setSwitch(0, 0, 0x40); }, TCL_EVENT_DOWN},
        {"node 1 SERVICE", [this] { Board(1).setSwitch(0, 0, 0x40); }, TCL_EVENT_DOWN},
        {"node 0 view switch", [this] { Board(0).setSwitch(0, 0, 0x10); }, TCL_EVENT_DOWN},
        {"node 0 TEST", [this] { Board(0).setSystem(0x80); }, TCL_EVENT_SELECT},
        {"node 1 TEST", [this] { Board(1).setSystem(0x80); }, TCL_EVENT_SELECT},
        {"node 0 START", [this] { Board(0).setSwitch(0, 0, 0x80); }, TCL_EVENT_SELECT},
        {"node 1 START", [this] { Board(1).setSwitch(0, 0, 0x80); }, 0},
        {"node 0 TEST and SERVICE",
         [this] {
             Board(0).setSystem(0x80);
             Board(0).setSwitch(0, 0, 0x40);
         },
         TCL_EVENT_DOWN | TCL_EVENT_SELECT},
    };
    for (const Case& c : cases) {
        // Every switch source on both boards is cleared first, so one case's press cannot carry
        // into the next.
        portioStandinSetSwitches(0);
        for (int b = 0; b < 2; ++b) {
            Board(b).setSystem(0);
            Board(b).setSwitch(0, 0, 0);
        }
        c.press();
        // Settle lets the press reach the JVS context before the first read.
        Settle();
        testing::internal::CaptureStderr();
        // The event must repeat on each of the three held frames rather than fire once, so each
        // wanted event name is logged exactly three times.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(clTestMode::MakeEvent(clJVS::getContext()), c.want) << c.name;
            Frame();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(countLines(err, "TCL_EVENT_DOWN"), (c.want & TCL_EVENT_DOWN) ? 3 : 0) << c.name;
        EXPECT_EQ(countLines(err, "TCL_EVENT_SELECT"), (c.want & TCL_EVENT_SELECT) ? 3 : 0) << c.name;
    }
}

// A menu with one LED item is entered with an empty tick; each DECIDE flips the item's byte (0 to
// 1, then back to 0) and the matching board LED bit, which reads 0 while the LED is lit.
TEST_F(TestModeRig, LampItemHandsItsByteToTheBoardLeds)
{
    ASSERT_TRUE(Start(1));
    TCL_TEST root;
    TCL_MENU menu;
    Uint8 leds = 0;
    TCL_OUTPUT_LED_ITEM lamp("LED 0", 1);
    lamp.SetLedOutPointer(&leds);
    menu.AddItem(&lamp);
    menu.SetCursor(0);
    root.AddMenu(&menu);
    root.OnTick(0);
    const uint16_t gpio_leds = 0x0500 + 0x0C;
    const uint32_t led0 = 0x00080000;  // driven low to light
    root.OnTick(TCL_EVENT_DECIDE);
    EXPECT_EQ(leds, 0x01);
    EXPECT_EQ(portioStandinRegister(gpio_leds) & led0, 0u);
    // An empty tick comes first, so the second DECIDE arrives as a press of its own.
    root.OnTick(0);
    root.OnTick(TCL_EVENT_DECIDE);
    EXPECT_EQ(leds, 0x00);
    EXPECT_EQ(portioStandinRegister(gpio_leds) & led0, led0);
}

// Saving the config for network index 2 must land in the Eth1 record and leave Eth0 without the
// address that was written.
TEST_F(TestModeRig, NetworkIndexTwoSharesTheSecondRecord)
{
    ASSERT_TRUE(Start(1));
    AM_SYSDATA_NETWORK mine{};
    mine.m_IpAddress = 0x0200000A;
    TCL_NETWORK_CONFIG debug(2, &mine);
    ASSERT_EQ(debug.Save(), 0);
    AM_SYSDATA_NETWORK eth0{}, eth1{};
    EXPECT_EQ(amBackupRecordReadDup(amSysDataRecord_Eth1, &eth1), 0);
    EXPECT_EQ(eth1.m_IpAddress, 0x0200000Au);
    // The Eth0 read's result is not checked; only its address must differ.
    amBackupRecordReadDup(amSysDataRecord_Eth0, &eth0);
    EXPECT_NE(eth0.m_IpAddress, 0x0200000Au);
}

TEST_F(TestModeRig, TopMenuAndCreditPageShowTheirLines)
{
    ASSERT_TRUE(testmodetest::holdScreen());
    ASSERT_TRUE(Start(1));
    testmodetest::clearPrint();
    DemoDraw draw;
    MY_TCL_TEST root;
    MY_GAME_TEST_MENU menu;
    EXPECT_TRUE(menu.GetBaseboard()) << "the stand-in's driver node opens";
    bbStandinConfig().bMissing = true;
    EXPECT_FALSE(MY_GAME_TEST_MENU().GetBaseboard());
    // Cleared again so the menus built later see the driver.
    bbStandinConfig().bMissing = false;
    const char* const lines[] = {"INPUT TEST",       "OUTPUT TEST",         "GAME ASSIGNMENTS",
                                 "STEERING FORCE FEEDBACK", "SEAT MOTION TEST", "CALIBRATION SETTING",
                                 "BOOKKEEPING",      "BACKUP DATA CLEAR"};
    // With the baseboard driver all eight pages; without it the records' two are left out.
    struct Case {
        bool baseboard;
        int pages;
        const char* picture;
    };
    // Each case builds its menu while bMissing holds the case's value and clears it straight
    // after, so the six-line layout relies on the menu choosing its lines when it is constructed.
    for (const Case& c : {Case{true, 8, "top_menu"}, Case{false, 6, "top_menu_no_baseboard"}}) {
        SCOPED_TRACE(c.picture);
        bbStandinConfig().bMissing = !c.baseboard;
        MY_GAME_TEST_MENU top;
        bbStandinConfig().bMissing = false;
        MY_TCL_TEST stack;
        stack.AddMenu(&top);
        stack.OnTick(0);
        testmodetest::clearPrint();
        stack.OnRender(TCL_LOCATOR(11, 2));
        Grid g;
        // Title on row 2, page lines from row 4 at column 13, EXIT on the row after the last page
        // with its arrow two columns further left. With 8 pages EXIT is row 12 and the help lines
        // rows 14 and 16; with 6 pages they are rows 10, 12 and 14.
        EXPECT_EQ(g.row(2), std::string(19, ' ') + "GAME TEST MENU");
        for (int i = 0; i < c.pages; ++i) {
            EXPECT_EQ(g.row(4 + i), std::string(13, ' ') + lines[i]);
        }
        // On EXIT the cursor index is one past the page count: 9 with eight pages, 7 with six.
        EXPECT_EQ(top.GetCursor(), c.pages + 1) << "the cursor starts on EXIT";
        EXPECT_EQ(g.row(4 + c.pages), std::string(11, ' ') + "->EXIT");
        EXPECT_EQ(g.row(6 + c.pages), std::string(13, ' ') + "SELECT WITH SERVICE BUTTON");
        EXPECT_EQ(g.row(8 + c.pages), std::string(16, ' ') + "AND PRESS TEST BUTTON");
        testmodetest::clearPrint();
        // clearPrint comes first so the shot holds only what shoot renders.
        testmodetest::expectReference(testmodetest::shoot(stack), c.picture);
    }
    root.AddMenu(&menu);
    root.OnTick(0);
    // SERVICE on EXIT wraps to the first page line.
    root.OnTick(TCL_EVENT_DOWN);
    // Index 1 is the first page line, so SERVICE wraps from EXIT back to the top.
    EXPECT_EQ(menu.GetCursor(), 1);
    root.OnTick(0);
    testmodetest::clearPrint();

    // The credit page over the platform's backup record.
    AM_SYSDATA_BACKUP backup{};
    // The record is read into a local copy and changed only there; the credit page receives it
    // through TCL_DATA, not from backup memory.
    ASSERT_EQ(amBackupRecordReadDup(amSysDataRecord_Backup, &backup), 0);
    // Each field gets a distinct count, so a row that showed another field's number would fail,
    // and TOTAL COINS at 10 checks the alignment of a two-digit value.
    const Uint32 counts[8] = {1, 2, 3, 4, 10, 5, 1, 6};
    Uint32* fields[8] = {&backup.m_Bookkeeping.CoinChute[0], &backup.m_Bookkeeping.CoinChute[1],
                         &backup.m_Bookkeeping.CoinChute[2], &backup.m_Bookkeeping.CoinChute[3],
                         &backup.m_Bookkeeping.TotalCoin,    &backup.m_Bookkeeping.CoinCredit,
                         &backup.m_Bookkeeping.ServiceCredit, &backup.m_Bookkeeping.TotalCredit};
    for (int i = 0; i < 8; ++i) {
        *fields[i] = counts[i];
    }
    TCL_DATA data(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &backup);
    TCL_BOOKKEEPING_CREDIT_MENU credit;
    root.AddMenu(&credit);
    testing::internal::CaptureStdout();
    root.OnTick(0);
    // Entering the page prints its OnEnter exactly once, on the first tick.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TCL_BOOKKEEPING_CREDIT_MENU::OnEnter\n");
    root.OnRender(TCL_LOCATOR(11, 2));
    Grid g;
    // Every line is 20 wide, centred from column 16.
    EXPECT_EQ(g.row(4), std::string(16, ' ') + "COIN1" + std::string(14, ' ') + "1");
    EXPECT_EQ(g.row(8), std::string(16, ' ') + "TOTAL COINS" + std::string(7, ' ') + "10");
    EXPECT_EQ(g.row(12), std::string(16, ' ') + "TOTAL CREDITS" + std::string(6, ' ') + "6");
    testmodetest::clearPrint();
    testmodetest::expectReference(testmodetest::shoot(root), "credit_page");

    // Without a backup image the values are blank.
    TCL_DATA none;
    // A second credit page, built after a TCL_DATA constructed with no arguments, shows the label
    // alone, starting at column 24.
    TCL_BOOKKEEPING_CREDIT_MENU blank;
    root.AddMenu(&blank);
    testing::internal::CaptureStdout();
    root.OnTick(0);
    // The output is thrown away; this only empties the capture.
    testing::internal::GetCapturedStdout();
    root.OnRender(TCL_LOCATOR(11, 2));
    EXPECT_EQ(Grid().row(4), std::string(24, ' ') + "COIN1");
    testmodetest::clearPrint();
}

// Holding TEST on EXIT from the script must end SeqTestMode with the sequencer on SEQ_ID_EXIT,
// drop the graphics callback, report enter and then exit to the seat, and leave the seat lamp
// unlit.
TEST_F(TestModeRig, TestOnExitEndsTheTestModeAndTheSeatLeavesItsTestStatus)
{
    ASSERT_TRUE(testmodetest::holdScreen());
    ASSERT_TRUE(Start(1));
    RecordingSeat& seat = RecordingSeat::install();
    clApplication::create();
    // The seat lamp lit by the head lamp, which the frame loop runs; the
    // test mode takes it over.
    ASSERT_TRUE(clHeadLed::create());
    clHeadLed::init(LED_LOGO, 0);
    clHeadLed::getInstance().run();
    Settle();
    // Before the test mode runs, the head lamp's run has lit the seat lamp bit.
    ASSERT_EQ(Board().output(0) & GOUT0_BIT_SEAT_LAMP, GOUT0_BIT_SEAT_LAMP);

    clFiberControl* slot = clApplication::getInstance().getFiberManager()->searchFiberControlPtr();
    ASSERT_NE(slot, nullptr);
    // TEST held on frames 5 to 8.
    slot->place<ScriptFiber>([this](int frame) { Board().setSystem(frame >= 5 && frame <= 8 ? 0x80 : 0x00); });
    // Started before SeqTestMode, so it holds an earlier slot and runs first in each frame.
    slot->start<ScriptFiber>(nullptr);
    testing::internal::CaptureStderr();
    // SeqTestMode returns SEQ_ID_NOTHING while the sequencer itself holds the next id, EXIT.
    EXPECT_EQ(SeqTestMode(m_clock), SEQ_ID_NOTHING);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(clApplication::getInstance().getSequencer()->getSeqId(), SEQ_ID_EXIT);
    // The press chooses EXIT; the next frame's tick removes the menu and the
    // fiber ends: two held frames were read.
    EXPECT_EQ(countLines(err, "TCL_EVENT_SELECT"), 2) << err;
    EXPECT_EQ(countLines(err, "TCL_EVENT_DOWN"), 0);
    EXPECT_EQ(clGraphics::getInstance().getCallback(), nullptr);
    EXPECT_EQ(seat.statuses, (std::vector<int>{KSGS_ENTER_TEST_MODE, KSGS_EXIT_TEST_MODE}));
    // The enum values are pinned so that the log lines in the stuck-seat test, which print
    // numbers, name these two statuses.
    EXPECT_EQ(int(KSGS_ENTER_TEST_MODE), 26);
    EXPECT_EQ(int(KSGS_EXIT_TEST_MODE), 27);
    // The head lamp no longer lights it: the seat's leaving puts it out.
    clHeadLed::getInstance().run();
    Settle();
    EXPECT_EQ(Board().output(0) & GOUT0_BIT_SEAT_LAMP, 0);
}

// An error id set while the exit is in progress must survive the test mode's exit: the sequencer
// ends on SEQ_ID_ERROR, not SEQ_ID_EXIT.
TEST_F(TestModeRig, AnIdPendingBeforeTheMenuEmptiesIsKept)
{
    ASSERT_TRUE(testmodetest::holdScreen());
    ASSERT_TRUE(Start(1));
    clApplication::create();
    clFiberControl* slot = clApplication::getInstance().getFiberManager()->searchFiberControlPtr();
    ASSERT_NE(slot, nullptr);
    // An error on frame 3, while TEST on EXIT is on its way.
    slot->place<ScriptFiber>([this](int frame) {
        // TEST is held from frame 1 on; setting the error on frame 3 also stops this fiber, whose
        // loop runs only while the id is SEQ_ID_NOTHING.
        Board().setSystem(frame >= 1 ? 0x80 : 0x00);
        if (frame == 3) {
            clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_ERROR, false);
        }
    });
    slot->start<ScriptFiber>(nullptr);
    testing::internal::CaptureStderr();
    SeqTestMode(m_clock);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(clApplication::getInstance().getSequencer()->getSeqId(), SEQ_ID_ERROR);
}

// With every fiber slot filled and a seat that never reaches a status, SeqTestMode must still
// return, logging the missing slot and one give-up line for each seat wait.
TEST_F(TestModeRig, WithoutAFreeSlotOrAnAnsweringSeatTheSequenceStillReturns)
{
    ASSERT_TRUE(Start(1));
    RecordingSeat& seat = RecordingSeat::install();
    seat.stuck = true;
    clApplication::create();
    clFiberManager& fibers = *clApplication::getInstance().getFiberManager();
    // Slots are filled until searchFiberControlPtr finds none; the idle fibers never end, so no
    // slot frees up during the sequence.
    while (clFiberControl* slot = fibers.searchFiberControlPtr()) {
        slot->place<IdleFiber>();
        slot->start<IdleFiber>(nullptr);
    }
    testing::internal::CaptureStderr();
    const int64_t before = m_clock.slept();
    // Each wait sleeps 1000000 + 300 × 16666 = 5999800 on the injected clock, close to the six
    // seconds the log reports, so the two waits add up to 11999600.
    EXPECT_EQ(SeqTestMode(m_clock), SEQ_ID_NOTHING);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no free fiber slot"), std::string::npos) << err;
    EXPECT_EQ(countLines(err, "seat: status 26 not reached after 6 seconds; going on"), 1) << err;
    EXPECT_EQ(countLines(err, "seat: status 27 not reached after 6 seconds; going on"), 1) << err;
    EXPECT_EQ(seat.statuses, (std::vector<int>{KSGS_ENTER_TEST_MODE, KSGS_EXIT_TEST_MODE}));
    // Each wait: one second, then 300 pauses of a frame on the injected clock.
    EXPECT_EQ(m_clock.slept() - before, 2 * (1000000 + 300 * 16666));
}
