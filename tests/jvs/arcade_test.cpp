// The arcade layer and the JVS manager over simulated boards.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "jvs_rig.h"
#include "platform/amBackup.h"
#include "platform/amCredit.h"
#include "platform/amEeprom.h"
#include "platform/am_osinfo.h"
#include "kernel/signal_service.h"

using JvsArcade = JvsRig;

TEST_F(JvsArcade, EnumeratesTheBoardsOnTheBus)
{
    // Board i gets address count − i: one board is 1, and two boards are 2 and 1. The primary node
    // is the first one found and the secondary the second, with 0 when there is none. The fill
    // spec holds whenever at least one simulated board exists.
    struct Case {
        int boards;
        int addresses[2];
        int primary, secondary;
        bool found;
    };
    const Case cases[] = {
        {0, {0, 0}, 0, 0, false},
        {1, {1, 0}, 1, 0, true},
        {2, {2, 1}, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boards);
        ASSERT_TRUE(Start(c.boards));
        EXPECT_EQ(clJVS::foundNode(), c.found);
        const ARCADE_CONTEXT& w = clJVS::getWakeupTimeContext();
        EXPECT_EQ(w.m_amJvsInit, 0);
        EXPECT_EQ(w.m_JvsNodeCount, c.boards);
        for (int i = 0; i < c.boards; ++i) {
            EXPECT_EQ(w.m_JvsNode[i].Address, c.addresses[i]);
            EXPECT_EQ(Board(i).address(), c.addresses[i]);
            EXPECT_STREQ(w.m_JvsNode[i].NodeInfo.IoId, "KELMOR SIM I/O BD;Ver1.00;JPN");
            EXPECT_EQ(w.m_JvsNode[i].NodeInfo.NodeFunctionInfo.analog_in.Channel, 8);
        }
        EXPECT_EQ(w.m_JvsPrimary, c.primary);
        EXPECT_EQ(w.m_JvsSecondary, c.secondary);
        EXPECT_EQ(clJVS::checkFillSpec(), c.boards > 0);
        // TearDown and SetUp give each case a fresh bus and manager inside one test.
        TearDown();
        SetUp();
    }
}

TEST_F(JvsArcade, AddressingStopsAtThirtyOneBoards)
{
    // With 32 boards, board 1 gets address 31 and board 0 would need 32. It keeps 0, so
    // initialisation reports -1 with no nodes. With 31 boards, board 0 gets 31 and all 31 are
    // found.
    ASSERT_TRUE(Start(32));
    EXPECT_EQ(clJVS::getWakeupTimeContext().m_amJvsInit, -1);
    EXPECT_EQ(clJVS::getWakeupTimeContext().m_JvsNodeCount, 0);
    EXPECT_EQ(Board(0).address(), 0);
    EXPECT_EQ(Board(1).address(), 31);
    TearDown();
    SetUp();
    ASSERT_TRUE(Start(31));
    EXPECT_EQ(clJVS::getWakeupTimeContext().m_JvsNodeCount, 31);
    EXPECT_EQ(Board(0).address(), 31);
}

TEST_F(JvsArcade, FillSpecNeedsMoreThanTwoButtonsAndChannels)
{
    struct Case {
        int buttons, channels;
        bool fill;
    };
    // The fill spec needs more than two buttons and more than two analog channels. (2, 8) and (13,
    // 2) each fail one side, and (3, 3) passes. The bus is built by hand so the features are set
    // before create reads them.
    for (const Case& c : {Case{2, 8, false}, Case{13, 2, false}, Case{3, 3, true}}) {
        m_bus = std::make_unique<JvsBus>(1);
        Board().setFeatures(c.buttons, c.channels);
        bbStandinSetJvsBus(m_bus.get());
        ASSERT_TRUE(clJVS::create(false, m_clock));
        EXPECT_EQ(clJVS::checkFillSpec(), c.fill) << c.buttons << " " << c.channels;
        clJVS::destroy();
    }
}

TEST_F(JvsArcade, AnalogValuesAndDeltas)
{
    ASSERT_TRUE(Start(1));
    Board().setAnalog(3, 0x1234);
    Settle();
    EXPECT_EQ(clJVS::getContext().m_JvsNode[0].Analog[3].Now, 0x1234);
    Board().setAnalog(3, 0x1200);
    Settle();
    const JVS_ANALOG a = clJVS::getContext().m_JvsNode[0].Analog[3];
    EXPECT_EQ(a.Now, 0x1200);
    EXPECT_EQ(a.Old, 0x1234);
    // Delta is Now minus Old: 0x1200 − 0x1234 = −0x34. One more frame without change makes Old
    // equal Now, so Delta returns to 0.
    EXPECT_EQ(a.Delta, -0x34);
    Frame();
    EXPECT_EQ(clJVS::getContext().m_JvsNode[0].Analog[3].Delta, 0);
}

TEST_F(JvsArcade, TenFailedAcknowledgesLatchTheError)
{
    ASSERT_TRUE(Start(1));
    Settle();
    Board().setGarbled(true);
    Tick();  // the clean answer comes in, the first garbled one goes out
    // After nine more garbled answers the error is not yet latched. The tenth consecutive failure
    // latches it, and clean answers afterwards do not clear it.
    for (int i = 1; i <= 9; ++i) Tick();
    EXPECT_FALSE(ArcadeIsJvsError(nullptr));
    Tick();
    EXPECT_TRUE(ArcadeIsJvsError(nullptr));
    Board().setGarbled(false);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(ArcadeIsJvsError(nullptr));
    EXPECT_TRUE(clJVS::isError());
    // The devices report nothing once the board is in error.
    Board().setSwitch(0, 0, 0x80);
    Board().setAnalog(0, 0xD000);
    Settle();
    clInputInterface* d = clInputDevice::get(0);
    // A board in error reports no switches and a centred analog value: 0.0 normalised, 128 raw.
    EXPECT_FALSE(d->chkOnSW(SW_START));
    EXPECT_EQ(d->getAnalogAX(), 0.0f);
    EXPECT_EQ(d->getRealAX(), 128);
}

TEST_F(JvsArcade, SixtyScatteredFailuresAlsoLatchTheError)
{
    ASSERT_TRUE(Start(1));
    Settle();
    // Each clean answer breaks the run of consecutive failures, yet the 59 failures are still
    // counted. The 60th latches the error, which needs two ticks because a garbled answer is only
    // read on the tick after it is sent.
    for (int i = 0; i < 59; ++i) {
        Board().setGarbled(true);
        Tick();
        Board().setGarbled(false);
        Tick();
    }
    EXPECT_FALSE(ArcadeIsJvsError(nullptr));
    Board().setGarbled(true);
    Tick();
    Tick();
    EXPECT_TRUE(ArcadeIsJvsError(nullptr));
}

TEST_F(JvsArcade, BoardThatStopsAnsweringIsAnError)
{
    ASSERT_TRUE(Start(1));
    Board().setSwitch(0, 0, 0x80);
    Settle();
    Board().setSilent(true);
    // Three silent frames keep the last inputs but produce no edges and no error. Ten more frames
    // make it an error, and the start switch then reads off.
    for (int i = 0; i < 3; ++i) Frame();
    // Its last inputs stay, without edges.
    const ARCADE_CONTEXT c = clJVS::getContext();
    EXPECT_EQ(c.m_JvsNode[0].Digital[0][0].Now, 0x80);
    EXPECT_EQ(c.m_JvsNode[0].Digital[0][0].On, 0);
    EXPECT_FALSE(clJVS::isError());
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(clJVS::isError());
    EXPECT_FALSE(clInputDevice::get(0)->chkOnSW(SW_START));
}

TEST_F(JvsArcade, CoinsBecomeCreditsAndReachBackupMemory)
{
    ASSERT_TRUE(Start(1));
    Settle();
    Board().insertCoin(1, 2);
    Settle();
    // The credit reaches backup memory at once, so the modified flag is already clear and the
    // stored record shows 2 credits and a total of 2 coins.
    EXPECT_EQ(ArcadeContext.m_Backup.m_CreditData.Player[0].Credit, 2);
    EXPECT_FALSE(ArcadeContext.m_bBackupModified);
    AM_SYSDATA_BACKUP stored;
    ASSERT_EQ(amBackupRecordReadDup(amSysDataRecord_Backup, &stored), 0);
    EXPECT_EQ(stored.m_CreditData.Player[0].Credit, 2);
    EXPECT_EQ(stored.m_Bookkeeping.TotalCoin, 2u);

    // The 256th coin brings the board's counter back down.
    Board().insertCoin(1, 254);
    Settle();
    EXPECT_EQ(Board().coinCounter(1), 0);
}

TEST_F(JvsArcade, CoinsAfterABackupResetStillGiveCredit)
{
    struct Case {
        int boards;
        int board;  // the board the coin goes into
    };
    // The default configuration pools both boards' coins for player 0.
    const Case cases[] = {{1, 0}, {2, 0}, {2, 1}};
    const int player = 0;
    // For each case a coin is credited, the backup is reset, and a later coin from the same board
    // still reaches player 0's credit and the stored record.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.boards << " boards, board " << c.board);
        ASSERT_TRUE(Start(c.boards));
        Settle();
        const int before = ArcadeContext.m_Backup.m_CreditData.Player[player].Credit;
        Board(c.board).insertCoin(1, 1);
        Settle();
        ASSERT_EQ(ArcadeContext.m_Backup.m_CreditData.Player[player].Credit, before + 1);

        // ArcadeResetBackup returns 1 here.
        EXPECT_EQ(ArcadeResetBackup(), 1);
        Settle();
        EXPECT_EQ(ArcadeContext.m_Backup.m_CreditData.Player[player].Credit, 0) << "the reset clears credits";
        Board(c.board).insertCoin(1, 2);
        Settle();
        EXPECT_EQ(ArcadeContext.m_Backup.m_CreditData.Player[player].Credit, 2);
        AM_SYSDATA_BACKUP stored;
        ASSERT_EQ(amBackupRecordReadDup(amSysDataRecord_Backup, &stored), 0);
        EXPECT_EQ(stored.m_CreditData.Player[player].Credit, 2);
        TearDown();
        SetUp();
    }
}

TEST_F(JvsArcade, TestModeCoinsAndServiceGiveNoCredit)
{
    // In test mode neither the three coins nor the service switch (0x40) add credit, while the
    // board's own coin counter still reaches 3.
    ASSERT_TRUE(Start(1, true));
    Settle();
    Board().insertCoin(1, 3);
    Board().setSwitch(0, 0, 0x40);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(ArcadeContext.m_Backup.m_CreditData.Player[0].Credit, 0);
    EXPECT_EQ(Board().coinCounter(1), 3);
}

TEST_F(JvsArcade, RegionCreditRules)
{
    struct Case {
        int region;
        int cost0, cost1;
        int max_credit, second_cost;
    };
    // Regions 0 to 2 replace the stored MaxCredit of 50 with their own limit, and region 5 keeps
    // it. The second-play cost (Cost[4]) also follows the region. The value in effect is written
    // back to the stored record.
    const Case cases[] = {
        {0, 2, 3, 9, 1}, {1, 2, 2, 24, 1}, {2, 2, 5, 24, 3}, {5, 1, 1, 50, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        // The operator's stored settings, written before the cabinet starts.
        amLibInit(nullptr);
        ASSERT_EQ(amEepromInit(), 0);
        amBackupInit();
        AM_SYSDATA_STATIC st;
        amSysData_InitStatic(&st);
        st.m_Region = static_cast<Uint8>(c.region);
        ASSERT_EQ(amBackupRecordWriteDup(&st, amSysDataRecord_Static), 0);
        AM_SYSDATA_CREDIT cr;
        amSysData_InitCredit(&cr);
        cr.m_Config.MaxCredit = 50;
        cr.m_Config.Cost[0] = static_cast<Uint8>(c.cost0);
        cr.m_Config.Cost[1] = static_cast<Uint8>(c.cost1);
        ASSERT_EQ(amBackupRecordWriteDup(&cr, amSysDataRecord_Credit), 0);
        amBackupExit();
        amEepromExit();
        amLibExit();

        ASSERT_TRUE(Start(1));
        const AM_CREDIT_CONFIG& cfg = ArcadeContext.m_Credit.m_Config;
        EXPECT_EQ(cfg.MaxCredit, c.max_credit);
        EXPECT_EQ(cfg.Players, 2);
        EXPECT_EQ(cfg.Cost[4], c.second_cost);
        AM_SYSDATA_CREDIT stored;
        ASSERT_EQ(amBackupRecordReadDup(amSysDataRecord_Credit, &stored), 0);
        EXPECT_EQ(stored.m_Config.MaxCredit, c.max_credit);
        TearDown();
        SetUp();
    }
}

TEST_F(JvsArcade, ManagerLatchesLampsAndSeatLock)
{
    ASSERT_TRUE(Start(1));
    Settle();
    // The board's test switch (system 0x80), held for two ticks and then released, stays latched
    // until clearTestSwitch.
    Board().setSystem(0x80);
    Tick();
    Tick();
    Board().setSystem(0x00);
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_TRUE(clJVS::checkTestSwitch());
    clJVS::clearTestSwitch();
    EXPECT_FALSE(clJVS::checkTestSwitch());

    Board().setSwitch(0, 0, 0x80);
    Settle();
    EXPECT_TRUE(clJVS::checkStartSwitch());

    // Lamp bits are kept until cleared and reach output byte 0 on the next send. The seat lock
    // shows as 0x80 in output byte 1 and goes away when released.
    clJVS::setGOut(GOUT0_BIT_START_LAMP | GOUT0_BIT_VIEW_LAMP);
    clJVS::clearGOut(GOUT0_BIT_VIEW_LAMP);
    EXPECT_EQ(clJVS::getGOut(GOUT0_BIT_START_LAMP), GOUT0_BIT_START_LAMP);
    EXPECT_EQ(clJVS::getGOut(GOUT0_BIT_VIEW_LAMP), 0);
    clJVS::seatLock(true);
    EXPECT_TRUE(clJVS::isSeatLock());
    Settle();
    EXPECT_EQ(Board().output(0), GOUT0_BIT_START_LAMP);
    EXPECT_EQ(Board().output(1), 0x80);
    clJVS::seatLock(false);
    Settle();
    EXPECT_EQ(Board().output(1), 0x00);
}

TEST_F(JvsArcade, PushSwitchesAndDipSwitches)
{
    ASSERT_TRUE(Start(1));
    // Push switch value 0x0C sets both DIP switches. 0x01 is the test switch alone, and the DIP
    // switches then read off.
    portioStandinSetSwitches(0x0C);
    Settle();
    EXPECT_TRUE(clJVS::checkDipSwitch1());
    EXPECT_TRUE(clJVS::checkDipSwitch2());
    EXPECT_FALSE(clJVS::checkTestSwitch());
    portioStandinSetSwitches(0x01);
    Settle();
    EXPECT_TRUE(clJVS::checkTestSwitch());
    EXPECT_FALSE(clJVS::checkDipSwitch1());
}

TEST_F(JvsArcade, NoBaseboardRunsWithoutBoards)
{
    // Without a baseboard, initialisation reports -1 and finds no node, yet a frame still raises
    // no error.
    bbStandinConfig().bMissing = true;
    ASSERT_TRUE(Start(1));
    EXPECT_EQ(clJVS::getWakeupTimeContext().m_amJvsInit, -1);
    EXPECT_FALSE(clJVS::foundNode());
    Frame();
    EXPECT_FALSE(clJVS::isError());
}

TEST_F(JvsArcade, BaseboardSerialId)
{
    struct Case {
        const char* serial;
        const char* id;
    };
    // A field filled to the end has no NUL: still at most 16 characters.
    for (const Case& c : {Case{"ABCD-12345678901", "ABCD-12345678901"}, Case{"SHORT", "SHORT"}}) {
        // Prefilling with 'x' shows that a terminating NUL is written. A full 16-character serial
        // fits the 17-byte buffer.
        char id[17];
        std::memset(id, 'x', sizeof id);
        bbStandinConfig().Serial = c.serial;
        ASSERT_EQ(amLibInit(nullptr), 0);
        EXPECT_EQ(amOsinfoGetBaseBoardSerialId(id), 0);
        EXPECT_STREQ(id, c.id);
        amLibExit();
    }
    char id[17];
    // A null buffer returns -2, and a missing baseboard returns -1.
    EXPECT_EQ(amOsinfoGetBaseBoardSerialId(nullptr), -2);
    bbStandinConfig().bMissing = true;
    ASSERT_EQ(amLibInit(nullptr), 0);
    EXPECT_EQ(amOsinfoGetBaseBoardSerialId(id), -1);
    amLibExit();
}

TEST_F(JvsArcade, ServiceThreadPollsWhileTheMainThreadReads)
{
    // The thread's own clock: it ticks back to back instead of every 16.7 ms.
    testsupport::FakeClock service_clock;
    clSignalService::create(service_clock);
    ASSERT_TRUE(Start(1));
    Board().setSwitch(0, 0, 0x80);
    Board().setSwitch(1, 0, 0x10);
    // Bounded by a generous deadline, not a loop count: on a loaded machine the
    // service thread may not be scheduled for a while.
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The main thread keeps reading until the start switch shows or the 30 s deadline passes. Each
    // pass also sets the lamp, which the service thread's sends carry to the board.
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        clJVS::update();
        clInputDevice::getInstance().exec();
        clJVS::setGOut(GOUT0_BIT_START_LAMP);
        seen = clInputDevice::get(0)->chkOnSW(SW_START);
        std::this_thread::yield();
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(clJVS::checkStartSwitch());
    // The lamp goes out with the thread's next send, which may not have come
    // yet when the switch was first seen.
    while (Board().output(0) != GOUT0_BIT_START_LAMP && std::chrono::steady_clock::now() < deadline) {
        clJVS::update();
        std::this_thread::yield();
    }
    clJVS::destroy();  // leaves the service thread's slot before the thread goes
    clSignalService::destroy();
    EXPECT_EQ(Board().output(0), GOUT0_BIT_START_LAMP);
}
