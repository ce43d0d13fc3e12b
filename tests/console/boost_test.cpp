/*
 * Tests drive the boost console classes frame by frame inside a started single-player race and
 * check what they show and play. clRaceConsoleBoost covers the gauge states, rotation and speed
 * digits, clRaceConsoleBoostBonus the orbs it hands to the boost bonus manager, and
 * clRaceConsoleBoostPoint the combo count, point pop-ups and press-boost guide. Each fixture
 * starts the race in SetUp, before any console is built, because sound() reads the race service.
 * Expected pictures are compared as global ids through the shared fixture's shown().
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console_fixture.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/console/race_console_boost.h"
#include "kelmor/console/race_console_boost_bonus.h"
#include "kelmor/console/race_console_boost_point.h"
#include "kelmor/records/game_backup.h"
#include "support/fragile_stage.h"

namespace {

// Short alias so cases can name states and slot tables as B::.
typedef clRaceConsoleBoost B;

class ConsoleBoost : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        // Every test gets a fresh race, so sound records and car work start empty.
        startRace(nsKelmorGameDef::GAME_MODE_SINGLE);
    }
    // Counts only calls recorded exactly as "oneshot 110 1" over the whole record, so tests
    // compare running totals before and after a step.
    int fullSounds()
    {
        int n = 0;
        for (const auto& s : sound().callRecord().m_calls) n += s == "oneshot 110 1";
        return n;
    }
    // Sets the gauge before each update, so both value-driven changes and animation-driven changes
    // get n chances to happen.
    static void frames(B& b, float p, bool on, int n)
    {
        for (int i = 0; i < n; ++i) {
            b.setBoostGauge(p, on);
            b.update();
        }
    }
};

TEST_F(ConsoleBoost, GaugeStatesFollowFillFullKeepBurnAndEnd)
{
    B b(nullptr);
    EXPECT_EQ(b.getBoostState(), B::ANM_ST_CHAGE);
    frames(b, 0.5f, true, 3);  // the boost flag alone leaves no state
    EXPECT_EQ(b.getBoostState(), B::ANM_ST_CHAGE);
    // A fill of 1.0 switches to full at once, without an update, and plays the full sound once.
    b.setBoostGauge(1.0f, false);
    EXPECT_EQ(b.getBoostState(), B::ANM_ST_BOOST_FULL);
    EXPECT_EQ(b.gauge().anime().getFrame(), 225);
    EXPECT_EQ(fullSounds(), 1);
    // Below 1 again inside the full animation: still passes the waiting loop.
    frames(b, 0.9f, true, 3);
    EXPECT_EQ(b.getBoostState(), B::ANM_ST_BOOST_FULL);
    // After 33 updates with the boost flag in all, the full animation has run into the boost-on
    // loop.
    frames(b, 0.9f, true, 30);
    EXPECT_EQ(b.getBoostState(), B::ANM_ST_BOOST_ON);
    EXPECT_EQ(b.gauge().anime().getAnm(), ANM_FLOOP);
    // Dropping below full returns to charge immediately, and both gauge animations jump to the
    // tested frames 425 and 51.
    b.setBoostGauge(0.4f, false);
    EXPECT_EQ(b.getBoostState(), B::ANM_ST_CHAGE);
    EXPECT_EQ(b.gauge().anime().getFrame(), 425);
    EXPECT_EQ(b.gauge2().anime().getFrame(), 51);
    EXPECT_EQ(fullSounds(), 1) << "one sound per fill";
    // A fresh fill after a return to charge plays the sound again.
    b.setBoostGauge(1.0f, false);
    EXPECT_EQ(fullSounds(), 2);
}

TEST_F(ConsoleBoost, FullSoundStaysSilentAfterTheGoalOrWhenSilenced)
{
    // Two separate consoles, so silencing b says nothing about c.
    B b(nullptr);
    b.setSoundFlag(false);
    b.setBoostGauge(1.0f, false);
    EXPECT_EQ(fullSounds(), 0);
    B c(nullptr);
    // After the goal even a console that was never silenced stays quiet on a full gauge.
    sound().playGoal();
    c.setBoostGauge(1.0f, false);
    EXPECT_EQ(fullSounds(), 0);
}

// The expected degrees match acos(2p - 1). For example, p = 0.5 gives acos(0) = 90, and p = 0
// gives acos(-1) = 180.
TEST_F(ConsoleBoost, FillAngleIsTheArcCosine)
{
    B b(nullptr);
    struct Case {
        float p, degrees;
    };
    // Out-of-range fills clamp, so -3 reads as 0 and 7 as 1, and NaN shows as empty (180).
    for (Case c : {Case{0.0f, 180.0f}, Case{0.5f, 90.0f}, Case{1.0f, 0.0f}, Case{-3.0f, 180.0f}, Case{7.0f, 0.0f},
                   Case{std::numeric_limits<float>::quiet_NaN(), 180.0f}}) {
        b.setBoostGauge(c.p, false);
        EXPECT_NEAR(b.getGageRotation(), c.degrees, 0.01f) << c.p;
    }
}

// Kilometres cap at 999 and negatives show 000. Miles convert first: 100 shows 062, and the
// largest int still shows 999 rather than wrapping.
TEST_F(ConsoleBoost, SpeedShowsThreeDigitsInKmhOrMph)
{
    struct Case {
        int mark, speed;
        int digits[3];
    };
    const Case cases[] = {
        {nsKelmorGameDef::SPEED_METER_MARK_KM, 100, {1, 0, 0}},
        {nsKelmorGameDef::SPEED_METER_MARK_KM, 7, {0, 0, 7}},
        {nsKelmorGameDef::SPEED_METER_MARK_KM, 1200, {9, 9, 9}},
        {nsKelmorGameDef::SPEED_METER_MARK_KM, -5, {0, 0, 0}},
        {nsKelmorGameDef::SPEED_METER_MARK_MILE, 100, {0, 6, 2}},
        {nsKelmorGameDef::SPEED_METER_MARK_MILE, 2147483647, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        // The unit is set in the backup before the console is built.
        clBackup::getInstance().m_data.m_game_io.m_speed_meter_mark = c.mark;
        B b(nullptr);
        b.setSpeedMeter(c.speed);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shown(b.gauge2(), B::SLOT_SPEED[i]), B::l_number_sprite[c.digits[i]]) << c.speed << " " << i;
        }
        // Slot 2624 is replaced with image 1914 only in mile mode; otherwise it stays unreplaced
        // (0).
        EXPECT_EQ(shown(b.gauge2(), 2624), c.mark == nsKelmorGameDef::SPEED_METER_MARK_MILE ? 1914 : 0);
    }
}

// An orb created at 0.2 while the gauge charges at 0.5 arrives on its 33rd manager update. Only
// then does the console's next update put both gauges on frame 170.
TEST_F(ConsoleBoost, ABonusArrivingWhileChargingFlashesTheGauge)
{
    B b(nullptr);
    clBoostBonusManager& m = clBoostBonusManager::getInstance();
    m.setBoostPer(0.5f, false);
    m.createBonus(clVector3(0.0f, 0.0f, 0.0f), 0.2f);
    for (int u = 0; u < 32; ++u) m.update(0);
    b.update();
    EXPECT_NE(b.gauge().anime().getFrame(), 170) << "still in flight";
    m.update(0);  // it arrives in its 33rd update
    b.update();
    EXPECT_EQ(b.gauge().anime().getFrame(), 170);
    EXPECT_EQ(b.gauge2().anime().getFrame(), 170);
}

TEST_F(ConsoleBoost, BonusStateAndHitsGoToTheBonusManager)
{
    clRaceConsoleBoostBonus bonus(nullptr);
    clBoostBonusManager& m = clBoostBonusManager::getInstance();
    struct Case {
        float p;
        clRaceConsoleBoostBonus::emStateID state;
    };
    for (Case c : {Case{0.5f, clRaceConsoleBoostBonus::STATE_CHARGE}, Case{1.0f, clRaceConsoleBoostBonus::STATE_FULL},
                   Case{0.95f, clRaceConsoleBoostBonus::STATE_USE}, Case{0.5f, clRaceConsoleBoostBonus::STATE_USE},
                   Case{0.05f, clRaceConsoleBoostBonus::STATE_CHARGE}}) {
        bonus.setBoostPer(c.p);
        EXPECT_EQ(bonus.getState(), c.state) << c.p;
    }
    // Leaves the console in use at 0.7, the values the manager must receive on update.
    bonus.setBoostPer(1.0f);
    bonus.setBoostPer(0.7f);
    clFragileManager& fragile = clFragileManager::getInstance();
    const clVector3 still(0.0f, 0.0f, 0.0f);
    // Real records are made, then overwritten with 30 hits whose boost is 0.01 times the index
    // (0.00 to 0.29).
    fragile.hitCheck(still, still, still, nsKelmorGameDef::PLAYER_ID_1, true);  // a check, then its records
    _stFragileParams& hits = fragile.m_hit_fragile_info;
    hits._vParam.resize(30);
    hits._nNum = 30;
    for (int i = 0; i < 30; ++i) hits._vParam[size_t(i)].m_add_boost_per = 0.01f * float(i);
    // Orb 0 is taken before the update. Hit i lands in orb i+1, so hit 23 (0.23) lands in orb 24
    // and later hits get none.
    m.createBonus(clVector3(0.0f, 0.0f, 0.0f), 0.99f);  // the first orb is in flight
    // The update copies the fill and use flag to the manager and launches orbs for the recorded
    // hits.
    bonus.update();
    EXPECT_FLOAT_EQ(m.getBoostPer(), 0.7f);
    EXPECT_TRUE(m.isUseBoost());
    EXPECT_FLOAT_EQ(m.object(0).getBoostPer(), 0.99f);
    EXPECT_FLOAT_EQ(m.object(2).getBoostPer(), 0.01f) << "the second hit takes the next free orb";
    EXPECT_FLOAT_EQ(m.object(24).getBoostPer(), 0.23f) << "hits beyond the free orbs get none";
    fragile.hitCheck(still, still, still, nsKelmorGameDef::PLAYER_ID_1, true);
    hits._nNum = 1000;  // a count beyond the records reads no further
    bonus.update();
}

// The hit records stay until the next hit check, and a car that stands still
// runs none: one hit launches its orbs once, whatever the frames after it.
TEST_F(ConsoleBoost, AHitLaunchesItsOrbsOnceThoughTheCarStopsAfterIt)
{
    // Two boxes 500 apart; a sweep at 200 hits neither.
    testsupport::FragileStage stage;
    stage.place(testsupport::boxKind(nsFragile::FRAGILE_ID_G01), {0.0f, 0.0f, 0.0f});
    stage.place(testsupport::boxKind(nsFragile::FRAGILE_ID_G02), {500.0f, 0.0f, 0.0f});
    clFragileManager& fragile = clFragileManager::getInstance();
    // Sweeps 30 units across x = hx at height 5 and returns whether anything was hit.
    auto pass = [&](float hx) {
        return fragile.hitCheck(clVector3(hx + 15.0f, 5.0f, 0.0f), clVector3(hx - 15.0f, 5.0f, 0.0f),
                                clVector3(0.0f, 0.0f, 0.0f), nsKelmorGameDef::PLAYER_ID_1, true);
    };
    // Counts every manager object in use, whoever launched it.
    auto orbs = [] {
        int n = 0;
        for (int i = 0; i < clBoostBonusManager::OBJECT_NUM; ++i) {
            n += clBoostBonusManager::getInstance().object(i).isUse() ? 1 : 0;
        }
        return n;
    };
    clRaceConsoleBoostBonus bonus(nullptr);
    // With no hit yet, an update launches nothing.
    bonus.update();
    EXPECT_EQ(orbs(), 0);
    ASSERT_TRUE(pass(0.0f));
    bonus.update();
    EXPECT_EQ(orbs(), 1) << "the hit's orb";
    for (int frame = 0; frame < 3; ++frame) {
        bonus.update();  // stopped: no hit check
    }
    EXPECT_EQ(orbs(), 1) << "no second orb for the same hit";
    // A check that hits nothing replaces the old records, so the next update launches none.
    EXPECT_FALSE(pass(200.0f));
    bonus.update();
    EXPECT_EQ(orbs(), 1);
    ASSERT_TRUE(pass(500.0f));
    bonus.update();
    EXPECT_EQ(orbs(), 2) << "the next hit's orb";

    // A console made after a hit does not launch that hit's orbs.
    clRaceConsoleBoostBonus later(nullptr);
    later.update();
    EXPECT_EQ(orbs(), 2);
}

class ConsoleBoostPoint : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        startRace(nsKelmorGameDef::GAME_MODE_SINGLE);
    }
    typedef clRaceConsoleBoostPoint P;
    // Maps a digit 0 to 9 to the image the combo slots are replaced with.
    static int digit(int d) { return P::change_image_id_num_list[d]; }
};

// Each case gives the previous and new count, the expected roll state, and the digit each slot
// shows. For example, 9 to 10 is state 5, with 9 in slot 1460, 1 in 2043 and 0 in 702.
TEST_F(ConsoleBoostPoint, EveryDigitCountPairRollsItsOwnWay)
{
    struct Case {
        int pre, now, state;
        std::vector<std::pair<int, int>> slots;  // slot, digit
    };
    const Case cases[] = {
        {1, 2, 2, {{1460, 1}, {1840, 2}}},
        {9, 10, 5, {{1460, 9}, {2043, 1}, {702, 0}}},
        {12, 13, 7, {{2043, 1}, {702, 2}, {540, 3}}},
        {19, 20, 8, {{2043, 1}, {702, 9}, {109, 2}, {540, 0}}},
        {99, 100, 11, {{2043, 9}, {702, 9}, {805, 1}, {1460, 0}, {751, 0}}},
        {5, 100, 11, {{2043, 0}, {702, 5}, {805, 1}, {1460, 0}, {751, 0}}},
        {101, 102, 12, {{805, 1}, {1460, 0}, {751, 1}, {345, 2}}},
        {109, 110, 13, {{805, 1}, {1460, 0}, {751, 9}, {597, 1}, {345, 0}}},
        {199, 200, 14, {{805, 1}, {1460, 9}, {751, 9}, {1840, 2}, {597, 0}, {345, 0}}},
        {998, 5000, 12, {{805, 9}, {1460, 9}, {751, 8}, {345, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pre);
        P p(nullptr);
        p.changeBoostComboNum(c.pre, c.now);
        EXPECT_EQ(p.getComboState(), c.state);
        for (auto [slot, d] : c.slots) {
            EXPECT_EQ(shown(p.combo(), slot), digit(d)) << slot;
        }
    }
    // Going from two digits to one, and from a negative previous count, both leave the state at
    // -1.
    P fewer(nullptr);
    fewer.changeBoostComboNum(12, 3);
    fewer.changeBoostComboNum(-1, 3);
    EXPECT_EQ(fewer.getComboState(), -1) << "fewer digits than before change nothing";
}

TEST_F(ConsoleBoostPoint, ComboCountsDuringABoostHoldsAndCallsNiceCombo)
{
    struct Case {
        int combo;
        nsKelmorGameDef::emSubMode2P sub;
        bool nice;
    };
    for (Case c : {Case{15, nsKelmorGameDef::SUBMODE_2P_NO, true}, Case{14, nsKelmorGameDef::SUBMODE_2P_NO, false},
                   Case{15, nsKelmorGameDef::SUBMODE_2P_DRIVER_CHANGE, false}}) {
        SCOPED_TRACE(c.combo);
        // The member count follows the sub mode: one car alone, two for a driver change.
        startRace(nsKelmorGameDef::GAME_MODE_SINGLE, nsKelmorGameDef::STAGE_ID_GRAND_CANYON,
                  c.sub == nsKelmorGameDef::SUBMODE_2P_NO ? 1 : 2, c.sub);
        P p(nullptr);
        // The console reads the boost flag and hit count straight from the own car's work.
        ownCar().m_boost_now = true;
        ownCar().m_boost_hit_combo = 1;
        p.update();
        EXPECT_EQ(p.getComboState(), -1) << "a combo of 1 shows nothing";
        ownCar().m_boost_hit_combo = 2;
        p.update();
        EXPECT_EQ(p.getComboState(), 2);
        EXPECT_EQ(p.getDispComboNum(), 2);
        ownCar().m_boost_hit_combo = c.combo;  // several hits in one frame roll once
        p.update();
        EXPECT_EQ(p.getDispComboNum(), c.combo);
        for (int i = 0; i < 20; ++i) p.update();
        // When the boost ends, the console holds the count for 75 frames in state 9. It calls
        // voice 124 once only for 15 or more with no 2P sub mode.
        ownCar().m_boost_now = false;
        p.update();
        EXPECT_EQ(p.getComboState(), 9);
        EXPECT_EQ(shown(p.combo(), 2043), digit(1));
        EXPECT_EQ(p.getComboTimer(), 75);
        const std::vector<int>& v = sound().callRecord().m_voices;
        EXPECT_EQ(std::count(v.begin(), v.end(), 124), c.nice ? 1 : 0);
        // A new boost inside the hold does not count again.
        ownCar().m_boost_now = true;
        ownCar().m_boost_hit_combo = 3;
        // Counts frames until the hold ends, capped at 200. A boost starting inside the hold
        // leaves the shown count at 0 rather than 3.
        int frames = 1;
        while (p.getComboState() != -1 && frames < 200) {
            p.update();
            ++frames;
        }
        EXPECT_GE(frames, 75);
        EXPECT_LT(frames, 200);
        EXPECT_EQ(p.getDispComboNum(), 0);
    }
}

// Zero shows no pop-up, 100 is held at 99 in two slots, and only three pop-ups fit. After 40
// updates they are free again.
TEST_F(ConsoleBoostPoint, PopUpsShowPointsInThreeSlotsAndFade)
{
    P p(nullptr);
    p.setBoostPoint(0);
    EXPECT_FALSE(p.popup(0).m_used);
    p.setBoostPoint(7);
    EXPECT_TRUE(p.popup(0).m_used);
    EXPECT_EQ(shown(*p.popup(0).m_anim_obj, 1011), P::NUM_TABLE[7]);
    EXPECT_EQ(p.popup(0).m_anim_obj->anime().getFrame(), 81);
    float x, y;
    p.popup(0).m_anim_obj->anime().getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 896.0f);
    EXPECT_FLOAT_EQ(y, -42.0f);
    p.setBoostPoint(100);  // held at 99, two digits
    EXPECT_EQ(shown(*p.popup(1).m_anim_obj, 1014), P::NUM_TABLE[9]);
    EXPECT_EQ(shown(*p.popup(1).m_anim_obj, 1013), P::NUM_TABLE[9]);
    EXPECT_EQ(p.popup(1).m_anim_obj->anime().getFrame(), 141);
    p.setBoostPoint(5);
    p.setBoostPoint(6);  // a fourth is dropped
    EXPECT_EQ(shown(*p.popup(2).m_anim_obj, 1011), P::NUM_TABLE[5]);
    for (int i = 0; i < 40; ++i) p.update();
    EXPECT_FALSE(p.popup(0).m_used);
    EXPECT_FALSE(p.popup(2).m_used);
}

// The guide goes through states 0 (appearing), 1 (looping, with one sound), 2 (leaving) and -2
// (gone) after the tested frame counts.
TEST_F(ConsoleBoostPoint, PressBoostGuideAppearsLoopsWithItsSoundAndLeaves)
{
    P p(nullptr);
    p.startPressBoostButton();
    EXPECT_EQ(p.getPressBoostButtonState(), 0);
    for (int i = 0; i < 40; ++i) p.update();
    EXPECT_EQ(p.getPressBoostButtonState(), 1);
    EXPECT_EQ(sound().callRecord().m_calls, std::vector<std::string>{"oneshot 110 1"});
    p.endPressBoostButton();
    EXPECT_EQ(p.getPressBoostButtonState(), 2);
    for (int i = 0; i < 20; ++i) p.update();
    EXPECT_EQ(p.getPressBoostButtonState(), -2);
}

}  // namespace
