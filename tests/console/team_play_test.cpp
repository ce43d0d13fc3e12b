/*
 * Exercises the two-member team parts of the console: the driver-change gauge, the unison wheel
 * meter and the teamwork result panel. A fake input per seat, driven through Wheel's analog value
 * and start flag, replaces the first two entries of the input device list. The race rule record
 * carries hand-overs, the teamwork percentage and star counts. Each test builds the part, sets
 * inputs or rule fields, steps update, and reads modes, counters, sound records and shown slots.
 */
#include <cstdlib>
#include <vector>

#include "console_fixture.h"
#include "kelmor/console/race_console_driver_change.h"
#include "kelmor/console/race_console_result_chemistry.h"
#include "kelmor/console/race_console_unison_mode.h"
#include "kelmor/race/game_io.h"
#include "kernel/input_device.h"

namespace {

using namespace nsKelmorGameDef;

// A wheel and a start button.
class Wheel : public clInputInterface {
public:
    float getAnalogAX() const override { return ax; }
    // Reports the start switch only when the asked mask includes SW_START and start is set.
    bool chkSW(tdSwitch sw) const override { return (sw & SW_START) != 0 && start; }
    float ax = 0.0f;
    bool start = false;
};

class ConsoleTeamPlay : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        // Any stderr output from creating the device is captured and discarded.
        testing::internal::CaptureStderr();
        clInputDevice::create();
        testing::internal::GetCapturedStderr();
        for (int i = 0; i < 2; ++i) {
            // The devices created for seats 0 and 1 are deleted and replaced by Wheels; m_wheel
            // keeps pointers to them for the tests to drive.
            delete clInputDevice::getInstance().m_device_list[i];
            clInputDevice::getInstance().m_device_list[i] = m_wheel[i] = new Wheel();
        }
    }
    void TearDown() override
    {
        clInputDevice::destroy();
        ConsoleTest::TearDown();
    }
    void team(emSubMode2P hsub) { startRace(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON, 2, hsub); }
    void handOver(emDriverChangeFactor hfactor)
    {
        // Sets the reason and raises the flag, which the driver-change gauge clears on its next
        // update.
        rule().m_driver_change_factor = hfactor;
        rule().m_bDriverChangeFrame = true;
    }

    Wheel* m_wheel[2] = {nullptr, nullptr};
};

TEST_F(ConsoleTeamPlay, DriverChangeTakesTheHandOverOnceAndCountsItsSounds)
{
    team(SUBMODE_2P_DRIVER_CHANGE);
    clRaceConsoleDriverChange d(nullptr);
    EXPECT_EQ(d.mainMode(), 0);
    // Mode 1 is reached after 60 updates, and the hand-over is only given after that.
    for (int f = 0; f < 60; ++f) d.update();
    EXPECT_EQ(d.mainMode(), 1);
    handOver(DRIVER_CHANGE_FACTOR_BOOST_USE);
    std::vector<int> counts, changes;
    for (int f = 0; f < 120; ++f) {
        const int c = sound().callRecord().m_driver_change_count, ch = sound().callRecord().m_driver_change;
        d.update();
        if (sound().callRecord().m_driver_change_count != c) counts.push_back(f);
        if (sound().callRecord().m_driver_change != ch) changes.push_back(f);
        if (f == 0) {
            EXPECT_FALSE(rule().m_bDriverChangeFrame) << "the gauge takes the flag";
            EXPECT_EQ(d.mainMode(), 2);
            EXPECT_EQ(d.handleMode(), 4);
        }
    }
    EXPECT_EQ(sound().callRecord().m_driver_change_reason, (std::vector<int>{DRIVER_CHANGE_FACTOR_BOOST_USE}));
    // After the hand-over, three count sounds come about 30 frames apart, then the change sound at
    // 89. The reason is recorded only once.
    EXPECT_EQ(counts, (std::vector<int>{3, 34, 64}));
    EXPECT_EQ(changes, (std::vector<int>{89}));
    EXPECT_EQ(shown(d.mainAnime(), 1465), 2473);

    struct Case {
        emDriverChangeFactor factor;
        int plate;
    };
    const Case cases[] = {{DRIVER_CHANGE_FACTOR_HIT_CAR, 575},
                          {DRIVER_CHANGE_FACTOR_HIT_WALL, 1465},
                          {DRIVER_CHANGE_FACTOR_TIME, 1}};
    // Each further hand-over is taken on one update. It restarts the animation at frame 208 with a
    // sound count of 1 and sets the plate slot by its reason.
    for (const Case& c : cases) {
        handOver(c.factor);
        d.update();
        EXPECT_EQ(shown(d.mainAnime(), 1465), c.plate) << c.factor;
        EXPECT_EQ(d.soundCount(), 1) << "a second hand-over restarts the count";
        EXPECT_EQ(d.mainAnime().anime().getFrame(), 208);
    }
}

TEST_F(ConsoleTeamPlay, UnisonGradesTheTouchOfTheTwoWheels)
{
    struct Case {
        float left, right;
        int kmh;
        int mode;
    };
    // The gap between the wheel values decides the mode. A gap of 0.25 agrees at 120 km/h or more,
    // and 0.35 does not. A 0.5 gap with the left wheel to the right of the right one clashes (mode
    // 3). Mode 2 still reports UNISON_STATE_SEPARATE.
    const Case cases[] = {
        {-0.5f, 0.5f, 130, 0},   // far apart
        {0.1f, 0.35f, 130, 1},   // 0.25 apart: agreeing
        {0.1f, 0.35f, 119, 2},   // too slow to agree
        {0.1f, 0.35f, 120, 1},
        {0.1f, 0.45f, 130, 2},   // 0.35 apart
        {0.5f, 0.0f, 130, 3},    // 0.5 apart, crossed over: clashing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right << " " << c.kmh);
        team(SUBMODE_2P_UNISON_MODE);
        clRaceConsoleUnisonMode u(nullptr);
        u.setCountDownFlag(false);
        u.setSpeedKM(c.kmh);
        m_wheel[0]->ax = c.left;
        m_wheel[1]->ax = c.right;
        for (int f = 0; f < 60; ++f) u.update();
        EXPECT_EQ(u.contactMode(), c.mode);
        EXPECT_EQ(u.getUnisonState(), c.mode == 1 ? UNISON_STATE_CONTACT
                                       : c.mode == 3 ? UNISON_STATE_COMBINE
                                                     : UNISON_STATE_SEPARATE);
        // Only a clash bounces the handle.
        if (c.mode == 3) {
            EXPECT_NE(u.getHandleBounce(), 0.0f);
        } else {
            EXPECT_EQ(u.getHandleBounce(), 0.0f);
        }
    }
}

TEST_F(ConsoleTeamPlay, UnisonIconsThatJustTouchAreApart)
{
    team(SUBMODE_2P_UNISON_MODE);
    clRaceConsoleUnisonMode u(nullptr);
    u.setCountDownFlag(false);
    u.setSpeedKM(150);
    // 95 pixels between centres, each icon 95 wide: a gap of exactly 0.
    m_wheel[0]->ax = 0.0f;
    // The scale this implies is 225 display pixels per unit of wheel value.
    m_wheel[1]->ax = 95.0f * 2.0f / 450.0f;
    for (int f = 0; f < 80; ++f) u.update();
    ASSERT_FLOAT_EQ(u.player(1)._fHandleDispX - u.player(0)._fHandleDispX, 95.0f);
    // A gap of exactly zero does not count as contact.
    EXPECT_EQ(u.contactMode(), 0);
}

TEST_F(ConsoleTeamPlay, AgreeingWheelsMergeAndSendStarsIntoTheGauge)
{
    team(SUBMODE_2P_UNISON_MODE);
    // The own car starts with no boost, so every landed star shows in m_boost_power.
    ownCar().m_used = true;
    ownCar().m_boost_power = 0.0f;
    clRaceConsoleUnisonMode u(nullptr);
    u.setCountDownFlag(false);
    u.setSpeedKM(130);
    m_wheel[0]->ax = 0.2f;
    m_wheel[1]->ax = 0.2f;
    int first_contact = -1, first_star = -1, merged = -1;
    for (int f = 0; f < 200; ++f) {
        u.update();
        if (u.contactMode() == 1 && first_contact < 0) first_contact = f;
        if (u.isGoodUnion() && merged < 0) merged = u.contactModeCount();
        if (u.star(0)._bUse && first_star < 0) first_star = u.contactModeCount();
    }
    ASSERT_GE(first_contact, 0);
    EXPECT_EQ(merged, 6) << "the flare is full at 5, the wheels merge from 6";
    EXPECT_EQ(first_star, 10);
    // Stars at counts 10, 30, 50 ...; each flies 23 + 30 + 9 frames.
    const int stars = u.starNum();
    EXPECT_GE(stars, 3);
    // The rule record counts every star the meter has sent.
    EXPECT_EQ(rule().m_unison_star_num, stars);
    // Every star that has landed added 0.02.
    const float landed = ownCar().m_boost_power / 0.02f;
    // The boost is checked to be a whole multiple within 1e-3, with at least two stars landed in
    // 200 frames.
    EXPECT_NEAR(landed, float(int(landed + 0.5f)), 1e-3f);
    EXPECT_GE(int(landed + 0.5f), 2);
}

TEST_F(ConsoleTeamPlay, UnisonWithoutItsSecondWheelReadsItStraight)
{
    team(SUBMODE_2P_UNISON_MODE);
    // Seat 1 has no device. The stderr output while updating is captured and discarded, and player
    // 1's handle value stays 0.
    delete clInputDevice::getInstance().m_device_list[1];
    clInputDevice::getInstance().m_device_list[1] = m_wheel[1] = nullptr;
    clRaceConsoleUnisonMode u(nullptr);
    testing::internal::CaptureStderr();
    m_wheel[0]->ax = 0.5f;
    for (int f = 0; f < 30; ++f) u.update();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(u.player(1)._fHandleVal, 0.0f);
}

typedef clRaceConsoleResultChemistry Chem;

class ConsoleChemistry : public ConsoleTeamPlay {
protected:
    // Counts updates until the panel's sub-mode equals hsub and returns that count, or -1 after
    // hmax updates.
    int untilSub(Chem& c, int hsub, int hmax = 2000)
    {
        for (int n = 1; n <= hmax; ++n) {
            c.update();
            if (c._kSubMode == hsub) return n;
        }
        return -1;
    }
    // Starts a unison race and sets the rule's teamwork percentage and race star count before
    // building the panel, so setChemistry sees them.
    std::unique_ptr<Chem> panel(int hpercent, int hstars, int hrankin = 0, bool hgoal = true, int hrank = 2)
    {
        team(SUBMODE_2P_UNISON_MODE);
        rule().m_teamwork_percentage = hpercent;
        rule().m_unison_star_num = hstars;
        std::unique_ptr<Chem> c(new Chem(nullptr));
        c->setChemistry(false, STAGE_ID_GRAND_CANYON, 100.0f, hgoal, hrank, nullptr, hrankin);
        return c;
    }
};

TEST_F(ConsoleChemistry, BandsCommentsAndStars)
{
    struct Case {
        int percent;
        int first_comment;
        int deg;
        int stars_in;
        int stars;
    };
    // Degrees are percent times 3.6, cut to whole degrees and capped at 360: 91 gives 327, 19
    // gives 68 and 250 gives 360. Race stars of 200 and more give 64, 100 gives 16 and 25 gives 1.
    // The comment is one of the three starting at first_comment, and sub-mode 2 always takes 91
    // updates.
    const Case cases[] = {{100, 0, 360, 200, 64}, {91, 3, 327, 199, 63}, {90, 3, 324, 100, 16},
                          {20, 18, 72, 25, 1},    {19, 21, 68, 0, 0},     {250, 0, 360, 5000, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        auto k = panel(c.percent, c.stars_in);
        EXPECT_GE(k->_nComment, c.first_comment);
        EXPECT_LE(k->_nComment, c.first_comment + 2);
        EXPECT_EQ(k->_nPlayerDeg, c.deg);
        ASSERT_EQ(untilSub(*k, 2), 91);
        EXPECT_EQ(k->_nStarNum, c.stars);
    }
}

TEST_F(ConsoleChemistry, HoldingStartRunsThroughInNineUpdates)
{
    // 75 percent is 270 degrees, and 100 race stars make 16 meter stars. With start held, the
    // meter shows 270 - 16 by update 3, and the stars then bring it to 270.
    auto k = panel(75, 100);
    m_wheel[0]->start = true;
    for (int n = 1; n <= 9; ++n) {
        ASSERT_FALSE(k->isEnd()) << n;
        k->update();
        if (n == 3) {
            EXPECT_EQ(k->_nDispDeg, 270 - 16) << "the meter jumps to its goal";
        }
    }
    EXPECT_TRUE(k->isEnd());
    EXPECT_EQ(k->_nDispDeg, 270);
}

TEST_F(ConsoleChemistry, EveryMeterScriptEndsAtItsGoal)
{
    // Percent and race stars for goals G of 0, 1, 11, 200 and 360 degrees.
    const int cases[][3] = {{0, 0, 0}, {1, 36, 1}, {4, 44, 11}, {56, 25, 200}, {100, 0, 360}};
    for (const auto& c : cases) {
        for (unsigned seed = 1; seed <= 24; ++seed) {
            SCOPED_TRACE(testing::Message() << "G " << c[2] << " seed " << seed);
            auto k = panel(c[0], c[1]);
            std::srand(seed);
            ASSERT_GT(untilSub(*k, 3), 0);
            ASSERT_EQ(k->_nPlayerDeg - k->_nStarNum, c[2]);
            EXPECT_EQ(k->_nDispDeg, c[2]);
            EXPECT_EQ(sound().callRecord().m_result_score_play, sound().callRecord().m_result_score_stop) << "the count sound is off";
        }
    }
}

TEST_F(ConsoleChemistry, StarsSpiralInADegreeEach)
{
    // After sub-mode 3 the meter shows the goal without the stars, 164. Sub-mode 4 comes 30
    // updates later with the 16 stars in 4 lines. Each star then raises the meter until it reaches
    // 180 and sub-mode 5.
    auto k = panel(50, 100);  // 180 degrees, 16 stars
    ASSERT_GT(untilSub(*k, 3), 0);
    EXPECT_EQ(k->_nDispDeg, 180 - 16);
    ASSERT_EQ(untilSub(*k, 4), 30);
    EXPECT_EQ(k->_nStarLineNum, 4);
    EXPECT_EQ(k->_MeterStarArray[0]._nAnimeFrame, 15);
    int last = k->_nDispDeg;
    int frames = 0;
    while (k->_kSubMode == 4 && frames < 200) {
        k->update();
        ++frames;
        EXPECT_GE(k->_nDispDeg, last);
        last = k->_nDispDeg;
    }
    EXPECT_EQ(k->_nDispDeg, 180);
    EXPECT_EQ(k->_kSubMode, 5);
}

TEST_F(ConsoleChemistry, MeterColoursAndTheFullMetersCycle)
{
    struct Case {
        int deg;
        unsigned color;
    };
    const Case cases[] = {{-5, 0x0000FFFFu}, {71, 0x0000FFFFu}, {90, 0x007F7FFFu}, {108, 0x00FF00FFu},
                          {180, 0x7F7F00FFu}, {200, 0xFF0000FFu}, {270, 0xFF7F00FFu}, {288, 0xFFFF00FFu}};
    // -5 shares the colour of 71, the lowest band.
    for (const Case& c : cases) EXPECT_EQ(Chem::meterColor(c.deg), c.color) << c.deg;
    auto k = panel(100, 0);
    m_wheel[0]->start = true;
    // With start held at 100 percent, the script ends at 360 after three updates and the full
    // meter starts flushing. Its colour differs from the 360 colour and changes again on the next
    // update.
    k->update();
    k->update();
    k->update();  // the script ends at 360
    EXPECT_EQ(k->_nMeterFlushCount, 1);
    m_wheel[0]->start = false;
    const unsigned first = k->_nMeterColor;
    EXPECT_NE(first, Chem::meterColor(360));
    k->update();
    EXPECT_NE(k->_nMeterColor, first) << "the colour cycles";
}

TEST_F(ConsoleChemistry, RankedGoalPlaysItsVoiceAndKeepsTheRankInItems)
{
    for (bool ranked : {false, true}) {
        // Twelfth place at 60 percent, with and without a ranking rank. Slot 1567 shows 1 only
        // when unranked, while the rank digits 1 and 2 and the percent digits show either way.
        auto k = panel(60, 0, ranked ? 3 : 0, true, 12);
        ASSERT_GT(untilSub(*k, 6), 0);
        EXPECT_EQ(shown(*k->m_chem_obj, 1567), ranked ? 0 : 1);
        EXPECT_EQ(shown(*k->m_chem_rank, 2622), Chem::image_number_id_2[1]);
        EXPECT_EQ(shown(*k->m_chem_rank, 2679), Chem::image_number_id_2[2]);
        EXPECT_EQ(shown(*k->m_chem_obj, 2282), 1) << "no hundreds digit";
        EXPECT_EQ(shown(*k->m_chem_obj, 2281), Chem::chem_percent_pos[6]);
        EXPECT_EQ(shown(*k->m_chem_obj, 2280), Chem::chem_percent_pos[0]);
    }
}

}  // namespace
