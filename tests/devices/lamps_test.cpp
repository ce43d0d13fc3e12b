// The seat lamp's modes and the race lamps, frame by frame as the simulated
// I/O board receives them.
#include <gtest/gtest.h>

#include <string>

#include "devices/device_rig.h"
#include "support/race_harness.h"
#include "kelmor/device/cabinet_lamps.h"
#include "kernel/kelmor_device-sheet.h"
#include "netbox/network.h"
#include "service/application.h"
#include "support/versus_link.h"

namespace {

class Lamps : public devicetest::DeviceRig {
protected:
    void SetUp() override
    {
        DeviceRig::SetUp();
        l_error_in = false;
    }
    void TearDown() override
    {
        clHeadLed::destroy();
        clKelmorSheetDevice::destroy();
        l_error_in = false;
        m_race.reset();
        DeviceRig::TearDown();
    }
    void StartBoardAndSeat()
    {
        ASSERT_TRUE(Start(1));
        Settle();
        ASSERT_TRUE(clKelmorSheetDevice::create(KSGS_NO, false));
    }
    // Whether a lamp bit reached the board after the frame's work.
    bool AtBoard(uint8_t bit)
    {
        Settle();
        return (Board().output(0) & bit) != 0;
    }
    // n frames of the seat lamp: '1' on, '0' off at the board.
    std::string HeadTrace(int n)
    {
        std::string t;
        for (int f = 0; f < n; ++f) {
            clHeadLed::getInstance().run();
            t += AtBoard(0x40) ? '1' : '0';
        }
        return t;
    }
    static std::string Run(char c, int n) { return std::string(size_t(n), c); }

    // A single race on the board with the seat, the configuration's handles.
    void StartRace(int handles)
    {
        Configure("", handles);
        StartBoardAndSeat();
        raceharness::Setup s;
        m_race = std::make_unique<raceharness::RaceHarness>(s);
        m_own = m_race->ownSlot();
    }
    // In the race modes the race transmits the seat data every frame.
    std::string SeatTrace(int n)
    {
        std::string t;
        for (int f = 0; f < n; ++f) {
            clHeadLed::getInstance().run();
            clKelmorSheetDevice::getInstance().transData();
            t += AtBoard(0x40) ? '1' : '0';
        }
        return t;
    }
    // n frames of the race lamps; each frame the given bits at the board.
    std::string RaceTrace(clgameLED& hled, int n, uint8_t hbit)
    {
        std::string t;
        for (int f = 0; f < n; ++f) {
            hled.run(m_own, false);
            t += AtBoard(hbit) ? '1' : '0';
        }
        return t;
    }
    clGameRule& Rule() { return m_race->rule(); }

    std::unique_ptr<raceharness::RaceHarness> m_race;
    nsKelmorGameDef::emPlayerId m_own = nsKelmorGameDef::PLAYER_ID_1;
};

}  // namespace

TEST_F(Lamps, HeadLampNeedsASeat)
{
    ASSERT_TRUE(Start(1));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(clHeadLed::create());
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(clHeadLed::isLive());
}

TEST_F(Lamps, HeadLampModesFrameByFrame)
{
    StartBoardAndSeat();
    ASSERT_TRUE(clHeadLed::create());
    struct Case {
        emLedCheck led;
        std::string trace;
    };
    const Case cases[] = {
        // One frame off after the selection, then 20 on / 21 off.
        {LED_DEMO, "0" + Run('1', 20) + Run('0', 21) + "1"},
        {LED_MENU, "0" + Run('1', 15) + Run('0', 16) + "1"},
        {LED_LOGO, Run('1', 5)},
        {LED_OUT, Run('0', 5)},
        {LED_TITLE, Run('1', 3)},
        {LED_TIPS, Run('1', 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.led);
        clHeadLed::init(c.led, 0);
        EXPECT_EQ(HeadTrace(int(c.trace.size())), c.trace);
    }
    // Game over sets the state off but sends nothing: the lamp stays lit
    // until the next transmission.
    clHeadLed::init(LED_LOGO, 0);
    HeadTrace(1);
    clHeadLed::init(LED_GAME_OVER, 0);
    EXPECT_EQ(HeadTrace(3), "111");
    clKelmorSheetDevice::getInstance().transData();
    EXPECT_FALSE(AtBoard(0x40));
    // No action and the count of modes leave the lamp as it is.
    clHeadLed::init(LED_LOGO, 0);
    HeadTrace(1);
    for (emLedCheck led : {LED_NO_ACTION, LED_TERMINAL}) {
        clHeadLed::init(led, 0);
        EXPECT_EQ(HeadTrace(3), "111");
    }
}

TEST_F(Lamps, ShockIsIgnoredOutsideTheSingleRace)
{
    StartBoardAndSeat();
    ASSERT_TRUE(clHeadLed::create());
    clHeadLed::init(LED_MENU, 0);
    HeadTrace(5);
    clHeadLed::init(LED_SINGLE_RACE_SHOCK, 0);
    EXPECT_EQ(clHeadLed::getInstance().getLed(), LED_MENU);
    // The menu blink goes on where it was: 15 on from frame 2, so 11 more
    // on, then off.
    EXPECT_EQ(HeadTrace(12), Run('1', 11) + "0");
    clHeadLed::init(LED_SINGLE_RACE, 0);
    clHeadLed::init(LED_SINGLE_RACE_SHOCK, 0);
    EXPECT_EQ(clHeadLed::getInstance().getLed(), LED_SINGLE_RACE_SHOCK);
}

TEST_F(Lamps, ViewLampBlinks14Off16OnAndDestructionClearsTheRaceLamps)
{
    StartBoardAndSeat();
    auto led = std::make_unique<clgameLED>();
    std::string t;
    for (int f = 0; f < 60; ++f) {
        led->run(nsKelmorGameDef::PLAYER_ID_1, true);
        t += AtBoard(0x08) ? '1' : '0';
    }
    EXPECT_EQ(t, Run('0', 14) + Run('1', 16) + Run('0', 14) + Run('1', 16));

    // In the error stop nothing changes.
    l_error_in = true;
    const uint8_t before = Board().output(0);
    for (int f = 0; f < 20; ++f) {
        led->run(nsKelmorGameDef::PLAYER_ID_1, true);
    }
    EXPECT_EQ(Board().output(0), before);
    EXPECT_TRUE(AtBoard(0x08));
    l_error_in = false;

    // Destruction puts out all five race outputs and nothing else.
    clJVS::setGOut(0x80 | 0x40 | 0x20 | 0x10 | 0x08 | 0x04 | 0x02 | 0x01);
    led.reset();
    Settle();
    EXPECT_EQ(Board().output(0), 0x80 | 0x40 | 0x01);
}

TEST_F(Lamps, WithoutABoardTheRaceLampsChangeNothing)
{
    // A bus with no I/O board: the manager starts and finds no node.
    Configure("", 2);
    Start(0);
    ASSERT_TRUE(clJVS::isLive());
    ASSERT_FALSE(clJVS::foundNode());
    raceharness::Setup s;
    m_race = std::make_unique<raceharness::RaceHarness>(s);
    m_own = m_race->ownSlot();
    // Every pattern that would light or clear a bit: the driver lamps, the
    // ready blink with the boost lock, boosting, the view lamp; then the
    // destruction that clears all five.
    GeneralOutput0 = 0x5A;
    {
        clgameLED led;
        Rule().setBoostPower(m_own, 1.0f);
        for (int f = 0; f < 40; ++f) {
            led.run(m_own, false);
            led.run(m_own, true);
        }
        ASSERT_TRUE(Rule().startBoost(m_own));
        Rule().setBoostPower(m_own, 0.5f);
        for (int f = 0; f < 5; ++f) {
            led.run(m_own, false);
        }
        EXPECT_EQ(GeneralOutput0, 0x5A);
    }
    EXPECT_EQ(GeneralOutput0, 0x5A);
}

TEST_F(Lamps, SingleRaceSeatLamp)
{
    StartRace(2);
    ASSERT_TRUE(clHeadLed::create());
    clHeadLed::init(LED_SINGLE_RACE, 0);
    // Standing with the pedal up: dark; moving: lit.
    EXPECT_EQ(SeatTrace(2), "00");
    clHeadLed::setStop(false);
    EXPECT_EQ(SeatTrace(2), "11");
    // A shock: one dark frame, then the single-race pattern again.
    clHeadLed::init(LED_SINGLE_RACE_SHOCK, 0);
    EXPECT_EQ(SeatTrace(3), "011");
    EXPECT_EQ(clHeadLed::getInstance().getLed(), LED_SINGLE_RACE);
    // Boosting: 6 on, 7 off from a fresh start (one frame off first).
    clHeadLed::init(LED_SINGLE_RACE, 0);
    Rule().setBoostPower(m_own, 1.0f);
    ASSERT_TRUE(Rule().startBoost(m_own));
    EXPECT_EQ(SeatTrace(20), "0" + Run('1', 6) + Run('0', 7) + Run('1', 6));
}

// The seat lamp of a linked race and of the result, by the cabinets in this
// cabinet's match room: the leader's slow blink (30 on, 31 off), the boost's
// blink in the race (10 on, 11 off), on behind the leader; a cabinet alone in
// its room or in none leaves the race's lamp as it is and lights the
// result's. The single race's pattern works only without a linked match.
TEST_F(Lamps, LinkedRaceAndResultSeatLampByTheMatchRoom)
{
    StartRace(2);
    ASSERT_TRUE(clHeadLed::create());
    const std::string lead = "0" + Run('1', 30) + Run('0', 31) + "1";
    const std::string boost = "0" + Run('1', 10) + Run('0', 11) + "1";
    struct Case {
        int members;  // -1: in no match room
        emLedCheck led;
        bool lit_before;
        int rank;  // among the players, 0 leading
        bool boosting;
        std::string trace;
    };
    const Case cases[] = {
        {2, LED_NOT_SINGLE_RACE, true, 0, false, lead},
        {2, LED_NOT_SINGLE_RACE, false, 1, false, Run('1', 4)},
        {2, LED_NOT_SINGLE_RACE, true, 1, true, boost},
        {2, LED_RESULT, true, 0, false, lead},
        {2, LED_RESULT, true, 0, true, lead},
        {2, LED_RESULT, false, 2, false, Run('1', 4)},
        {1, LED_NOT_SINGLE_RACE, true, 0, true, Run('1', 4)},
        {1, LED_NOT_SINGLE_RACE, false, 0, false, Run('0', 4)},
        {-1, LED_NOT_SINGLE_RACE, true, 0, false, Run('1', 4)},
        {1, LED_RESULT, false, 0, false, Run('1', 4)},
        {-1, LED_RESULT, false, 0, false, Run('1', 4)},
        // Moving, the single race would light the lamp: linked, it is left dark.
        {2, LED_SINGLE_RACE, false, 0, false, Run('0', 4)},
        {1, LED_SINGLE_RACE, false, 0, false, Run('1', 4)},
    };
    clHeadLed::setStop(false);
    for (int members : {2, 1, -1}) {
        std::unique_ptr<versuslink::Match> match;
        if (members > 0) {
            match = std::make_unique<versuslink::Match>(69 + members, members, 0);
            ASSERT_TRUE(match->form());
            ASSERT_EQ(clNetwork::getInstance().getMatchMember(), members);
        }
        for (const Case& c : cases) {
            if (c.members != members) continue;
            SCOPED_TRACE(testing::Message() << c.members << " in the room, mode " << c.led << ", rank " << c.rank
                                            << (c.boosting ? ", boosting" : ""));
            clHeadLed::init(c.lit_before ? LED_LOGO : LED_OUT, 0);
            ASSERT_EQ(HeadTrace(1), c.lit_before ? "1" : "0");
            Rule().mimp_car_list[m_own].m_players_rank = c.rank;
            Rule().mimp_car_list[m_own].m_boost_now = c.boosting;
            clHeadLed::init(c.led, 0);
            EXPECT_EQ(SeatTrace(int(c.trace.size())), c.trace);
        }
    }
}

TEST_F(Lamps, BoostLampOneHandleBlinksReady11On9Off)
{
    StartRace(1);
    clgameLED led;
    Rule().setBoostPower(m_own, 0.5f);
    EXPECT_EQ(RaceTrace(led, 3, 0x10), "000");
    Rule().setBoostPower(m_own, 1.0f);
    EXPECT_EQ(RaceTrace(led, 50, 0x10), Run('1', 10) + Run('0', 9) + Run('1', 11) + Run('0', 9) + Run('1', 11));
    EXPECT_FALSE(AtBoard(0x02)) << "one handle has no boost lock";
    ASSERT_TRUE(Rule().startBoost(m_own));
    Rule().setBoostPower(m_own, 0.9f);
    EXPECT_EQ(RaceTrace(led, 3, 0x10), "111");
}

TEST_F(Lamps, BoostLockDrops16FramesWhenTheBoostIsReady)
{
    StartRace(2);
    clgameLED led;
    // The boost button reads held while its switch bit is clear.
    Board().setSwitchBits(1, 0, 0x10, 0x00);
    Settle();
    Rule().setBoostPower(m_own, 0.5f);
    EXPECT_EQ(RaceTrace(led, 3, 0x02), "111");
    // Full while held: the lock stays, the lamp stays dark.
    Rule().setBoostPower(m_own, 1.0f);
    EXPECT_EQ(RaceTrace(led, 5, 0x02), "11111");
    EXPECT_FALSE(AtBoard(0x10));
    // Released: the lock drops for 16 frames and the lamp blinks ready.
    Board().setSwitchBits(1, 0, 0x10, 0x10);
    Settle();
    EXPECT_EQ(RaceTrace(led, 20, 0x02), Run('0', 16) + Run('1', 4));
    // Used: the lock is set again while the gauge drains.
    ASSERT_TRUE(Rule().startBoost(m_own));
    Rule().setBoostPower(m_own, 0.8f);
    EXPECT_EQ(RaceTrace(led, 2, 0x02), "11");
    EXPECT_TRUE(AtBoard(0x10)) << "boosting lights the boost lamp";
}

TEST_F(Lamps, DriverLamps)
{
    StartRace(2);
    clgameLED led;
    // One driver: the current one's lamp on, the other off.
    EXPECT_EQ(RaceTrace(led, 2, 0x20), "11");
    EXPECT_FALSE(AtBoard(0x04));
    // A driver change waiting: the current driver's lamp 6 on, 4 off.
    Rule().m_play_member = 2;
    Rule().m_driver_change_apply_wait = 1.0f;
    EXPECT_EQ(RaceTrace(led, 20, 0x20), Run('1', 5) + Run('0', 4) + Run('1', 6) + Run('0', 4) + "1");
    // Unison: both lamps wink together, 14 off and 27 on in contact, 5 off
    // and 8 on combined; a change restarts the cycle at once.
    Rule().m_driver_change_apply_wait = 0.0f;
    clGameIo::getInstance().setTwoPlayerSubMode(nsKelmorGameDef::SUBMODE_2P_UNISON_MODE);
    led.setUnisonState(nsKelmorGameDef::UNISON_STATE_CONTACT);
    EXPECT_EQ(RaceTrace(led, 55, 0x20), Run('0', 14) + Run('1', 27) + Run('0', 14));
    EXPECT_FALSE(AtBoard(0x04)) << "both lamps wink together";
    led.setUnisonState(nsKelmorGameDef::UNISON_STATE_COMBINE);
    EXPECT_EQ(RaceTrace(led, 18, 0x04), Run('0', 5) + Run('1', 8) + Run('0', 5));
    led.setUnisonState(nsKelmorGameDef::UNISON_STATE_SEPARATE);
    EXPECT_EQ(RaceTrace(led, 2, 0x20 | 0x04), "11");
    EXPECT_TRUE(AtBoard(0x04));
}
