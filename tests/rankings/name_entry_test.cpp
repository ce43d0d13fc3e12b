// The name entry of one member, driven through the menu inputs as the race
// drives it: its timeline, the dial's repeat, letters, the brake, the start
// button and the cleaning of the name; and the widgets' fixed choices.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kelmor/menu/seq_name_entry.h"
#include "kelmor/menu/seq_name_entry_part.h"
#include "datawriter/car_tune.h"
#include "datawriter/race_scripts.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/drive/drive_load_node_list.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "support/race_harness.h"
#include "support/records.h"
#include "rankings/rank_fixture.h"
#include "support/test_support.h"

using namespace nsKelmorGameDef;

namespace {

// What a test does in one call of run: the wheel, the pedals, the switches.
struct Controls {
    float wheel = 0.0f;
    bool accel = false;
    bool brake = false;
    tdSwitch sw = 0;
};

class NameEntry : public ranktest::InputSuite {
protected:
    // Calls run up to hlast times, with hcontrols giving the controls of each
    // call; hafter sees the entry after each call. The call run first
    // returned true, or -1.
    int drive(clNameEntry& he, int hlast, const std::function<Controls(int)>& hcontrols,
              const std::function<void(int, clNameEntry&)>& hafter = nullptr)
    {
        for (int call = 1; call <= hlast; ++call) {
            const Controls c = hcontrols(call);
            m_pad[0]->wheel = c.wheel;
            m_pad[0]->accel = c.accel ? 1.0f : 0.0f;
            m_pad[0]->brake = c.brake ? 1.0f : 0.0f;
            inputs(c.sw);
            const bool done = he.run();
            if (hafter) hafter(call, he);
            if (done) return call;
        }
        return -1;
    }
    static Controls none(int) { return {}; }
    static clNameEntryDial& dial(clNameEntry& he) { return *he.getManager(0).getDialInstance(); }

    testsupport::FakeClock m_clock;
};

// Input from call 91, the first letter at call 96 at the earliest, the last
// turn at call 1464, the time-out at 1470 and the end 119 calls later.
TEST_F(NameEntry, TimelineOfTheEntry)
{
    clNameEntry e(0, m_clock);
    e.setRank(4);
    int font_call = -1, first_turn = -1;
    std::string at_1469, at_1470;
    const int end = drive(
        e, 2000, [](int call) { return Controls{call >= 80 && call < 92 ? 0.3f : 0.0f}; },
        [&](int call, clNameEntry& he) {
            if (font_call < 0 && he.getFont()) font_call = call;
            if (first_turn < 0 && dial(he).getentryStr() != nsNameEntry::DIAL_POS_START) first_turn = call;
            if (call == 1469) at_1469 = he.getName(0, true);
            if (call == 1470) at_1470 = he.getName(0, true);
        });
    EXPECT_EQ(font_call, 90);
    EXPECT_EQ(first_turn, 91);
    EXPECT_EQ(at_1469, "");
    EXPECT_EQ(at_1470, clNameEntry::DEFAULT_NAME) << "time-out with nothing entered";
    EXPECT_EQ(end, 1470 + 119);
    EXPECT_TRUE(e.run()) << "true on every later call";

    struct Case {
        const char* name;
        int press;  // the one call with the accelerator down
        int turn;   // the one call from which the wheel is held right
        std::string name_after;
        int position_after;
    } cases[] = {
        {"accelerator at 95", 95, 0, "", 43},
        {"accelerator at 96", 96, 0, "A", 43},
        {"turn from 1464", 0, 1464, "", 44},
        {"turn from 1465", 0, 1465, "", 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clNameEntry k(0, m_clock);
        std::string name;
        int pos = -1;
        drive(
            k, 1469,
            [&](int call) {
                Controls ctl;
                ctl.accel = call == c.press;
                ctl.wheel = c.turn > 0 && call >= c.turn ? 0.3f : 0.0f;
                return ctl;
            },
            [&](int, clNameEntry& he) {
                name = he.getName(0, true);
                pos = dial(he).getentryStr();
            });
        EXPECT_EQ(name, c.name_after);
        EXPECT_EQ(pos, c.position_after);
    }
}

// The dial's repeat: first step at once, the second 15 calls later and then
// every 7; at full lock 11 calls later and then every 3; a centred call
// starts the pattern again.
TEST_F(NameEntry, DialRepeatsLikeTheWheelIsHeld)
{
    struct Case {
        const char* name;
        std::function<float(int)> wheel;
        std::vector<int> steps;
        std::vector<int> positions;
    } cases[] = {
        {"a little right", [](int call) { return call >= 91 ? 0.3f : 0.0f; }, {91, 106, 113, 120}, {44, 45, 46, 0}},
        {"full lock left", [](int call) { return call >= 91 ? -1.0f : 0.0f; }, {91, 102, 105, 108, 111, 114, 117, 120, 123},
         {42, 41, 40, 39, 38, 37, 36, 35, 34}},
        {"centred at 101", [](int call) { return call >= 91 && call != 101 ? 0.3f : 0.0f; }, {91, 102, 117, 124},
         {44, 45, 46, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clNameEntry e(0, m_clock);
        std::vector<int> steps, positions;
        int last = nsNameEntry::DIAL_POS_START;
        drive(
            e, 124, [&](int call) { return Controls{c.wheel(call)}; },
            [&](int call, clNameEntry& he) {
                const int p = dial(he).getentryStr();
                if (p != last) {
                    steps.push_back(call);
                    positions.push_back(p);
                    last = p;
                }
            });
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(positions, c.positions);
    }
}

// The fourth letter completes the name; the brake takes it back and returns
// the dial to where it was entered, turning takes it back too; the brake at
// the first slot does nothing.
TEST_F(NameEntry, BrakeAndTurnTakeLettersBack)
{
    struct Case {
        const char* name;
        std::function<Controls(int)> controls;
        std::string name_after;
        int target, position;
    } cases[] = {
        {"four letters", [](int call) { return Controls{0.0f, call >= 96 && call <= 102 && call % 2 == 0}; },
         "AAAA", 4, 42},
        {"brake after four",
         [](int call) { return Controls{0.0f, call >= 96 && call <= 102 && call % 2 == 0, call == 104}; }, "AAA", 3,
         43},
        {"turn after four",
         [](int call) { return Controls{call == 104 ? 0.3f : 0.0f, call >= 96 && call <= 102 && call % 2 == 0}; },
         "AAA", 3, 43},
        {"brake at the first slot", [](int call) { return Controls{0.0f, false, call == 96}; }, "", 0, 43},
        {"B then brake", [](int call) {
             return Controls{call == 91 ? 0.3f : 0.0f, call == 96, call == 98};
         }, "", 0, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clNameEntry e(0, m_clock);
        drive(e, 110, c.controls);
        EXPECT_EQ(e.getName(0, true), c.name_after);
        EXPECT_EQ(dial(e).getselectTarget(), c.target);
        EXPECT_EQ(dial(e).getentryStr(), c.position);
    }
}

// Decisions: the start button held for 60 calls; the start button or the
// accelerator on the end mark from the fifth call after the step there.
TEST_F(NameEntry, StartHoldAndTheEndMarkDecide)
{
    struct Case {
        const char* name;
        std::function<Controls(int)> controls;
        int decided;  // the call after which the name has four characters
    } cases[] = {
        {"start held from 80", [](int call) { return Controls{0.0f, false, false, call >= 80 ? SW_START : 0u}; }, 150},
        {"start held from 100, let go at 120, again from 130",
         [](int call) { return Controls{0.0f, false, false, (call >= 100 && call < 120) || call >= 130 ? SW_START : 0u}; },
         189},
        {"start on the end mark at 95",
         [](int call) { return Controls{call == 91 ? -0.3f : 0.0f, false, false, call == 95 ? SW_START : 0u}; }, -1},
        {"start on the end mark at 96",
         [](int call) { return Controls{call == 91 ? -0.3f : 0.0f, false, false, call == 96 ? SW_START : 0u}; }, 96},
        {"accelerator on the end mark at 96",
         [](int call) { return Controls{call == 91 ? -0.3f : 0.0f, call == 96}; }, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clNameEntry e(0, m_clock);
        int decided = -1;
        drive(e, 200, c.controls, [&](int call, clNameEntry& he) {
            if (decided < 0 && he.getName(0, true).size() == 4) decided = call;
        });
        EXPECT_EQ(decided, c.decided);
        if (c.decided > 0) {
            EXPECT_EQ(e.getName(0, true), clNameEntry::DEFAULT_NAME);
        }
    }
}

// The names a member leaves: nothing or spaces and refused words become the
// default name; digits and symbols are read as spaces only for the test.
TEST_F(NameEntry, NamesAreCleanedWhenDecided)
{
    struct Case {
        std::string typed;
        std::string kept;
    } cases[] = {
        {"", "ORVA"},      {"    ", "ORVA"},  {" ", "ORVA"},     {"JERK", "ORVA"}, {"ASS", "ORVA"},
        {"ASS1", "ORVA"},  {"@@@@", "@@@@"},  {"AB", "AB  "},    {"A1B", "A1B "},  {"ORVA", "ORVA"},
        {"jerk", "jerk"},  {"D0RK", "ORVA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        clNameEntry e(0, m_clock);
        e.getManager(0).m_str = c.typed;
        drive(e, 1470, none);
        EXPECT_EQ(e.getName(0, true), c.kept);
    }
}

TEST_F(NameEntry, NamesOutsideTheCarAreEmpty)
{
    clNameEntry e(0, m_clock);
    e.getManager(0).m_str = "ABCD";
    EXPECT_EQ(e.getMembers(), 1);
    EXPECT_EQ(e.getName(0, true), "ABCD");
    EXPECT_EQ(e.getName(1, true), "");
    EXPECT_EQ(e.getName(-1, true), "");
}

// The rank digits and medal of setNumber, the number limited to 0..99.
TEST_F(NameEntry, RankShowsTwoDigitsAndAMedal)
{
    const int digit[10] = {1778, 1779, 2594, 1777, 1774, 1775, 1772, 1773, 1782, 1783};
    struct Case {
        int number;
        int tens, units, medal;
    } cases[] = {{2, 0, 2, 2425}, {1, 0, 1, 1853}, {17, 1, 7, 1180}, {150, 9, 9, 1180}, {-3, 0, 0, 1180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        clNameEntry e(0, m_clock);
        e.setRank(c.number);
        const clSpriteAnime& f = e.getManager(0).getFrameInstance()->getFrameAnime();
        EXPECT_EQ(f.getImageReplace(1777), region(digit[c.tens]));
        EXPECT_EQ(f.getImageReplace(2594), region(digit[c.units]));
        EXPECT_EQ(f.getImageReplace(1853), region(c.medal));
        EXPECT_EQ(f.getImageReplace(1778), region(1));
    }
}

TEST_F(NameEntry, DialSetByItsId)
{
    struct Case {
        int dial, mask;
        int body, arrows;
    } cases[] = {{199, 20, 199, 141}, {199, 183, 199, 141}, {187, 183, 187, 60}, {187, 20, 187, 60}, {5, 20, 187, 60}};
    for (const Case& c : cases) {
        clNameEntryDial d(c.dial, c.mask);
        EXPECT_EQ(d.getDialBody().getAnimId(), c.body) << c.dial;
        EXPECT_EQ(d.getAllow().getAnimeID(), c.arrows) << c.dial;
    }
}

// Placeholder 1708 of the frame shows the mode: its own image in time
// attack, 1927 in single and versus play, 896 in the unison sub-mode.
TEST_F(NameEntry, FrameShowsTheMode)
{
    clGameIo::create();
    struct Case {
        emGameMode mode;
        emSubMode2P sub;
        int shown;
    } cases[] = {
        {GAME_MODE_TIMEATTACK, SUBMODE_2P_NO, 1708},
        {GAME_MODE_SINGLE, SUBMODE_2P_NO, 1927},
        {GAME_MODE_VERSUS, SUBMODE_2P_DRIVER_CHANGE, 1927},
        {GAME_MODE_SINGLE, SUBMODE_2P_UNISON_MODE, 896},
    };
    for (const Case& c : cases) {
        clGameIo::getInstance().setGameMode(c.mode);
        clGameIo::getInstance().setTwoPlayerSubMode(c.sub);
        clNameEntryFrame f(227);
        EXPECT_EQ(f.getFrameAnime().getImageReplace(1708), region(c.shown)) << c.mode << " " << c.sub;
    }
    clGameIo::destroy();
}


// Two members in the car (a unison race): two dials and frames, member 1's
// dial of the second set; only the accelerator decides on the end mark;
// the start button held decides member 1 in its 30th frame and member 0 in
// its 31st.
class NameEntryTwo : public NameEntry {
protected:
    void SetUp() override
    {
        NameEntry::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(demodata::writeRaceScripts(".", &error) && demodata::writeCarTuneScripts(".", &error)) << error;
        raceharness::freshGame(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON, 2);
        clGameIo::getInstance().setTwoPlayerSubMode(SUBMODE_2P_UNISON_MODE);
        testsupport::openPlay(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
        ASSERT_TRUE(clRaceService::create(true));
        ASSERT_EQ(clRaceService::getInstance().getGameRule().getPlayMember(), 2);
    }
    void TearDown() override
    {
        clRaceService::destroy();
        clDriveLoadNodeList::destroy();
        raceharness::leaveLink();
        clGameIo::destroy();
        clBookkeeping::destroy();
        NameEntry::TearDown();
    }
};

TEST_F(NameEntryTwo, BothMembersEnterAndTheStartHoldDecidesBoth)
{
    clNameEntry e(0, m_clock);
    ASSERT_EQ(e.getMembers(), 2);
    EXPECT_EQ(e.getManager(0).getDialInstance()->getAllow().getAnimeID(), 141);
    EXPECT_EQ(e.getManager(1).getDialInstance()->getAllow().getAnimeID(), 60);
    int decided[2] = {-1, -1};
    drive(
        e, 200,
        [](int call) {
            Controls c;
            // Each member types a letter with its own pedal; the start button
            // is held from call 120.
            c.accel = call == 96;
            c.sw = call >= 120 ? SW_START : 0u;
            return c;
        },
        [&](int call, clNameEntry& he) {
            for (int m = 0; m < 2; ++m) {
                if (decided[m] < 0 && he.getName(m, true).size() == 4) decided[m] = call;
            }
        });
    EXPECT_EQ(decided[1], 149);
    EXPECT_EQ(decided[0], 150);
    EXPECT_EQ(e.getName(0, true), "A   ");
    EXPECT_EQ(e.getName(1, true), "ORVA");
}

TEST_F(NameEntryTwo, OnlyTheAcceleratorDecidesOnTheEndMark)
{
    clNameEntry e(0, m_clock);
    m_pad[1]->wheel = 0.0f;
    drive(e, 110, [](int call) {
        Controls c;
        c.wheel = call == 91 ? -0.3f : 0.0f;
        c.sw = call == 100 ? SW_START : 0u;
        return c;
    });
    EXPECT_EQ(e.getName(0, true), "") << "the start button on the end mark";
    m_pad[0]->accel = 1.0f;
    inputs();
    e.run();
    EXPECT_EQ(e.getName(0, true), "ORVA");
    EXPECT_EQ(e.getName(1, true), "");
}

}  // namespace
