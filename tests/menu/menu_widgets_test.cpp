// The menu widgets' state machines over the demo sprite set: when a one-shot
// part ends, which part follows, and which digit each placeholder shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/sprite_suite.h"
#include "kelmor/menu/menu_car_select_part.h"
#include "kelmor/menu/menu_continue_msg.h"
#include "kelmor/menu/menu_continue_time.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/menu_player_panel.h"
#include "kelmor/race/game_io.h"
#include "kelmor/menu/menu_stage_select_decide.h"
#include "kelmor/menu/menu_wait_entry_back.h"
#include "kelmor/menu/menu_wait_entry_credit.h"
#include "kelmor/menu/menu_wait_entry_time.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace {

using namespace nsSpriteId;

// Every test runs with a menu core created in SetUp and destroyed in TearDown, so the widgets
// built in a test body always find a newly created core.
class MenuWidgets : public menutest::SpriteSuite {
protected:
    void SetUp() override
    {
        SpriteSuite::SetUp();
        // Stops before creating the core when the sprite suite's own setup has already failed
        // fatally.
        if (HasFatalFailure()) {
            return;
        }
        // The captured text is read back only to end the capture. It is dropped, so the warnings
        // about the menu settings stay out of the test log.
        testing::internal::CaptureStderr();  // the menu settings are not in the sprite folder
        clMenuCore::create();
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override { clMenuCore::destroy(); }

    // What a placeholder shows: the global id of a digit image of the list, 1 when hidden.
    static int Shown(const clSpriteAnime& a, int slot, const int (&digits)[10])
    {
        // The replacement is a region image id, so each candidate is converted from its global id
        // before comparing.
        const int r = a.getImageReplace(slot);
        // Hidden is checked first and reported as -2, never as 1 as the note above says.
        if (r == GlobalImageIdToRegionImageId(IMAGE_ID_HIDE)) {
            return -2;
        }
        // The index of the matching entry is the digit, which holds because each digit list is
        // ordered 0 to 9.
        for (int d = 0; d < 10; ++d) {
            if (r == GlobalImageIdToRegionImageId(digits[d])) {
                return d;
            }
        }
        // Any other replacement, including a digit of another list, yields -1, which stays
        // distinct from hidden.
        return -1;
    }

};

// Indexed by digit value: kCredit[d] is the credit digit image for d, which Shown depends on.
const int kCredit[10] = {IMAGE_ID_SEL_WAIT_CREDIT_0, IMAGE_ID_SEL_WAIT_CREDIT_1, IMAGE_ID_SEL_WAIT_CREDIT_2,
                         IMAGE_ID_SEL_WAIT_CREDIT_3, IMAGE_ID_SEL_WAIT_CREDIT_4, IMAGE_ID_SEL_WAIT_CREDIT_5,
                         IMAGE_ID_SEL_WAIT_CREDIT_6, IMAGE_ID_SEL_WAIT_CREDIT_7, IMAGE_ID_SEL_WAIT_CREDIT_8,
                         IMAGE_ID_SEL_WAIT_CREDIT_9};
// The wait-time countdown's digit images in the same 0 to 9 order.
const int kTime[10] = {IMAGE_ID_SEL_WAIT_TIME_0, IMAGE_ID_SEL_WAIT_TIME_1, IMAGE_ID_SEL_WAIT_TIME_2,
                       IMAGE_ID_SEL_WAIT_TIME_3, IMAGE_ID_SEL_WAIT_TIME_4, IMAGE_ID_SEL_WAIT_TIME_5,
                       IMAGE_ID_SEL_WAIT_TIME_6, IMAGE_ID_SEL_WAIT_TIME_7, IMAGE_ID_SEL_WAIT_TIME_8,
                       IMAGE_ID_SEL_WAIT_TIME_9};

// The parts shown after each update, runs of one part folded into one entry.
std::vector<int> Parts(clMenuWaitEntryCredit& c, int updates, std::vector<int>* runs = nullptr)
{
    // seen holds one entry per run of equal parts. runs, when given, counts the updates of each
    // run; for parts 0,0,1,1,1 the result is seen {0,1} and runs {2,3}.
    std::vector<int> seen;
    for (int i = 0; i < updates; ++i) {
        c.update();
        // The part is read after each update, so the first entry is the state after one update,
        // not the state before.
        if (seen.empty() || seen.back() != c.getPart()) {
            seen.push_back(c.getPart());
            // A new run starts at 0 and is counted up just below, so every run counts at least one
            // update.
            if (runs != nullptr) runs->push_back(0);
        }
        if (runs != nullptr) ++runs->back();
    }
    return seen;
}

// Nothing is shown (-1) until a state is asked for. After coin insertion the in part 0 plays, then
// the repeat part 1 loops. A press-start request does not cut part 1 short: it finishes, part 2
// follows, one update shows nothing, then parts 6 and 7 play.
TEST_F(MenuWidgets, CreditPromptFinishesThePartOnShowBeforeANewRequest)
{
    clMenuWaitEntryCredit c(1, nullptr, false);
    EXPECT_EQ(Parts(c, 5), (std::vector<int>{-1})) << "nothing requested";
    c.setState(clMenuWaitEntryCredit::ST_INS_COIN);
    // In, then the repeat part over and over.
    EXPECT_EQ(Parts(c, 80), (std::vector<int>{0, 1}));
    c.setState(clMenuWaitEntryCredit::ST_PRESS_START);
    std::vector<int> runs;
    const std::vector<int> seen = Parts(c, 120, &runs);
    // Guards the five-entry slice below so a short sequence fails the test instead of reading past
    // the end.
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 5), (std::vector<int>{1, 2, -1, 6, 7}));
    // runs[2] belongs to seen[2], the -1 gap between parts 2 and 6.
    EXPECT_EQ(runs[2], 1) << "nothing shown for one update";
    // Nothing requested after the repeat: the out part, then nothing.
    c.setState(clMenuWaitEntryCredit::ST_NONE);
    const std::vector<int> after = Parts(c, 120);
    EXPECT_EQ(after.back(), -1);
    // With nothing requested, the last two runs must be the out part 8 and then nothing.
    EXPECT_EQ(after[after.size() - 2], 8);
}

// Only the last two decimal places show: 123 gives 2 and 3. A tens of 0 is hidden (9 shows only
// 9). A negative need shows a units 0 with the tens hidden, as 0 does.
TEST_F(MenuWidgets, CreditDigitsShowTheLastTwoPlaces)
{
    const struct {
        int need;
        int tens;  // -2: hidden
        int units;
    } cases[] = {{10, 1, 0}, {9, -2, 9}, {123, 2, 3}, {-4, -2, 0}, {0, -2, 0}, {98, 9, 8}};
    // The placeholders: units on the picture of a 0, tens on that of an 8.
    const int units_slot = 1050, tens_slot = 1042;
    for (const auto& k : cases) {
        // The digits are set in the constructor, so they are read before any update.
        clMenuWaitEntryCredit c(k.need, nullptr, false);
        EXPECT_EQ(Shown(c.getAnim(), tens_slot, kCredit), k.tens) << k.need;
        EXPECT_EQ(Shown(c.getAnim(), units_slot, kCredit), k.units) << k.need;
        // The 9 is a digit the units may show, never a placeholder.
        EXPECT_EQ(c.getAnim().getImageReplace(1041), 0) << k.need;
    }
    // The continue screens say "continue" where the wait entry says "credit".
    clMenuWaitEntryCredit cont(2, nullptr, true);
    // A last constructor argument of true makes the credit label's placeholder show the continue
    // image.
    EXPECT_EQ(cont.getAnim().getImageReplace(IMAGE_ID_SEL_WAIT_CREDIT_CREDIT),
              GlobalImageIdToRegionImageId(IMAGE_ID_SEL_WAIT_CREDIT_CONTINUE_CUS));
}

// The wait-time widget counts as bound before any state and again once its in row has played. The
// bounds allow slack around the row's 39 frames.
TEST_F(MenuWidgets, OneShotStatesBindAndGoOnToTheirLoops)
{
    clMenuWaitEntryTime t(20);
    EXPECT_TRUE(t.isBound()) << "nothing shown yet";
    t.setState(clMenuWaitEntryTime::ST_IN);
    EXPECT_FALSE(t.isBound());
    int n = 0;
    // The cap of 100 updates keeps a widget that never binds from hanging the test; it then fails
    // the count checks.
    while (!t.isBound() && n < 100) {
        t.update();
        ++n;
    }
    EXPECT_GE(n, 37);
    EXPECT_LE(n, 40) << "the 39 frames of the in row";

    // One widget serves every case, so each one-shot state is entered from the previous case's
    // loop.
    clMenuWaitEntryBack b;
    const struct {
        clMenuWaitEntryBack::emState from, loop;
    } cases[] = {{clMenuWaitEntryBack::ST_IN, clMenuWaitEntryBack::ST_LOOP},
                 {clMenuWaitEntryBack::ST_READY, clMenuWaitEntryBack::ST_READY_LOOP},
                 {clMenuWaitEntryBack::ST_ENTRY, clMenuWaitEntryBack::ST_ENTRY_LOOP},
                 {clMenuWaitEntryBack::ST_CANCEL, clMenuWaitEntryBack::ST_CANCEL_LOOP},
                 {clMenuWaitEntryBack::ST_DECIDE_VS, clMenuWaitEntryBack::ST_DECIDE_VS_LOOP}};
    for (const auto& c : cases) {
        b.setState(c.from);
        // Stops as soon as the state leaves the one-shot, so the check sees the state it went to
        // directly.
        for (int i = 0; i < 45 && b.getState() == c.from; ++i) {
            b.update();
        }
        EXPECT_EQ(b.getState(), c.loop) << c.from;
        // A loop stays.
        for (int i = 0; i < 130; ++i) {
            b.update();
        }
        EXPECT_EQ(b.getState(), c.loop) << c.from;
    }
}

TEST_F(MenuWidgets, CountdownsShowTheirDigitsAndTheAlarmLook)
{
    // A time of 150 is held at 99, so both digit placeholders show 9.
    clMenuWaitEntryTime t(150);
    EXPECT_EQ(t.getTime(), 99);
    t.setState(clMenuWaitEntryTime::ST_IN);
    EXPECT_EQ(Shown(t.getAnim(), IMAGE_ID_SEL_WAIT_TIME_0, kTime), 9);
    EXPECT_EQ(Shown(t.getAnim(), IMAGE_ID_SEL_WAIT_TIME_5, kTime), 9);
    const struct {
        int time;
        int frame;  // where the animation restarts
    } cases[] = {{6, 41}, {5, 101}, {0, 101}, {42, 41}};
    for (const auto& c : cases) {
        t.setTime(c.time);
        EXPECT_EQ(t.getAnim().getFrame(), c.frame) << c.time;
        EXPECT_EQ(Shown(t.getAnim(), IMAGE_ID_SEL_WAIT_TIME_0, kTime), c.time / 10) << c.time;
        EXPECT_EQ(Shown(t.getAnim(), IMAGE_ID_SEL_WAIT_TIME_5, kTime), c.time % 10) << c.time;
        // The value already shown restarts nothing.
        for (int i = 0; i < 3; ++i) {
            t.update();
        }
        const int frame = t.getAnim().getFrame();
        t.setTime(c.time);
        EXPECT_EQ(t.getAnim().getFrame(), frame) << c.time;
    }
    // The continue countdown, on a sprite manager of its own.
    clMenuContinueTime ct(7, nullptr);
    ct.setState(clMenuContinueTime::ST_OUT);
    // The units digit 7 sits on the placeholder drawn with the time 4 image.
    EXPECT_EQ(Shown(*ct.getAnim(), IMAGE_ID_SEL_WAIT_TIME_4, kTime), 7);
    ct.setTime(5);
    EXPECT_EQ(ct.getAnim()->getFrame(), 100);
    ct.setTime(12);
    EXPECT_EQ(ct.getAnim()->getFrame(), 41);
    // Update and draw run only to exercise them; nothing is checked.
    ct.update();
    ct.draw();
}

// The car panel binds after about its row's length (within two frames short and one over) and then
// keeps the same state rather than going on to another.
TEST_F(MenuWidgets, CarPanelBindsAtTheEndOfEachRowAndStaysInItsState)
{
    clMenuCarSelectPart p;
    EXPECT_TRUE(p.isBound());
    const struct {
        clMenuCarSelectPart::emState state;
        int frames;  // of the row
    } cases[] = {{clMenuCarSelectPart::ST_IN, 19},          {clMenuCarSelectPart::ST_SWITCH_OFF_ON, 39},
                 {clMenuCarSelectPart::ST_LOOP_ON, 119},    {clMenuCarSelectPart::ST_DICIDE_OTHER, 38},
                 {clMenuCarSelectPart::ST_NOT_DICIDE, 40}};
    for (const auto& c : cases) {
        p.setState(c.state);
        EXPECT_FALSE(p.isBound()) << c.state;
        int n = 0;
        // The cap of 400 updates lies well above the longest row, 119 frames.
        while (!p.isBound() && n < 400) {
            p.update();
            ++n;
        }
        EXPECT_GE(n, c.frames - 2) << c.state;
        EXPECT_LE(n, c.frames + 1) << c.state;
        EXPECT_EQ(p.getState(), c.state);
    }
}

// The chosen message replaces the MESS_C placeholder. MSG_NONE and the out-of-range value 6 hide
// it instead. Every message binds within 80 updates.
TEST_F(MenuWidgets, ContinueMessageShowsTheChosenText)
{
    const struct {
        clMenuContinueMsg::emMsg msg;
        int image;
    } cases[] = {{clMenuContinueMsg::MSG_SINGLE, IMAGE_ID_SEL_WAIT_MESS_A},
                 {clMenuContinueMsg::MSG_REMATCH_3, IMAGE_ID_SEL_WAIT_MESS_D3},
                 {clMenuContinueMsg::MSG_NO_CONTINUE, IMAGE_ID_SEL_WAIT_MESS_C},
                 {clMenuContinueMsg::MSG_NONE, IMAGE_ID_HIDE},
                 {static_cast<clMenuContinueMsg::emMsg>(6), IMAGE_ID_HIDE}};
    for (const auto& c : cases) {
        // A fresh widget per case, so each one starts bound.
        clMenuContinueMsg m(nullptr);
        EXPECT_TRUE(m.isBound());
        m.start(c.msg);
        EXPECT_FALSE(m.isBound());
        EXPECT_EQ(m.getAnim().getImageReplace(IMAGE_ID_SEL_WAIT_MESS_C), GlobalImageIdToRegionImageId(c.image))
            << c.msg;
        for (int i = 0; i < 80; ++i) {
            m.update();
        }
        EXPECT_TRUE(m.isBound()) << c.msg;
        m.draw();
    }
}

// From start, the state stays 1 for ten updates, then stays 2 for a while before settling at 3,
// where the widget is bound. A decision unbinds it and leads to 6. After end, the state stays 7
// for ten updates, then drops to 0.
TEST_F(MenuWidgets, StageDecideFadesWaitsDecidesAndFadesOut)
{
    clMenuStageSelectDecide d;
    EXPECT_TRUE(d.isBound());
    d.start();
    for (int i = 0; i < 9; ++i) {
        d.update();
    }
    EXPECT_EQ(d.getState(), 1) << "fading in for ten updates";
    d.update();
    EXPECT_EQ(d.getState(), 2);
    for (int i = 0; i < 30 && d.getState() == 2; ++i) {
        d.update();
    }
    EXPECT_EQ(d.getState(), 3);
    EXPECT_TRUE(d.isBound());
    // The decided stage's name image replaces the L_CAN placeholder.
    d.decide(nsKelmorGameDef::STAGE_ID_ICE_SNOW);
    EXPECT_EQ(d.getDecideAnim().getImageReplace(IMAGE_ID_SEL_STAGE_NAME_L_CAN),
              GlobalImageIdToRegionImageId(IMAGE_ID_SEL_STAGE_NAME_L_VAL));
    EXPECT_FALSE(d.isBound());
    for (int i = 0; i < 60 && d.getState() != 6; ++i) {
        d.update();
    }
    EXPECT_EQ(d.getState(), 6);
    // A decision made in state 6 still rewrites the name, and the out-of-range stage 7 hides it.
    d.decide(static_cast<nsKelmorGameDef::emStageId>(7));
    EXPECT_EQ(d.getDecideAnim().getImageReplace(IMAGE_ID_SEL_STAGE_NAME_L_CAN),
              GlobalImageIdToRegionImageId(IMAGE_ID_HIDE));
    d.end();
    for (int i = 0; i < 9; ++i) {
        d.update();
    }
    EXPECT_EQ(d.getState(), 7);
    d.update();
    EXPECT_EQ(d.getState(), 0);
}

// The continue panel's win digit images in 0 to 9 order, for Shown.
const int kWins[10] = {IMAGE_ID_SEL_CONTINUE_WIN_0_CUS, IMAGE_ID_SEL_CONTINUE_WIN_1_CUS, IMAGE_ID_SEL_CONTINUE_WIN_2_CUS,
                       IMAGE_ID_SEL_CONTINUE_WIN_3_CUS, IMAGE_ID_SEL_CONTINUE_WIN_4_CUS, IMAGE_ID_SEL_CONTINUE_WIN_5_CUS,
                       IMAGE_ID_SEL_CONTINUE_WIN_6_CUS, IMAGE_ID_SEL_CONTINUE_WIN_7_CUS, IMAGE_ID_SEL_CONTINUE_WIN_8_CUS,
                       IMAGE_ID_SEL_CONTINUE_WIN_9_CUS};

// No wins, or a negative count, hides both digits and the WIN label. A single digit hides only the
// tens. 150 is held at 99.
TEST_F(MenuWidgets, ContinuePanelShowsItsWinsUpTo99)
{
    const struct {
        int wins;
        int tens, units;  // -2: hidden
        bool label;
    } cases[] = {{0, -2, -2, false}, {-3, -2, -2, false}, {7, -2, 7, true}, {42, 4, 2, true}, {150, 9, 9, true}};
    for (const auto& c : cases) {
        clMenuContinuePart p(clMenuPlayerPanel::NUM_2, c.wins, true, nullptr);
        // Layer 2 carries the number and label; layer 0's shapes are checked below to show none.
        const clSpriteAnime& text = p.getLayer(2);
        EXPECT_EQ(Shown(text, IMAGE_ID_SEL_CONTINUE_WIN_8_CUS, kWins), c.tens) << c.wins;
        EXPECT_EQ(Shown(text, IMAGE_ID_SEL_CONTINUE_WIN_0_CUS, kWins), c.units) << c.wins;
        // The label is hidden exactly when the case expects no label.
        EXPECT_EQ(text.getImageReplace(IMAGE_ID_SEL_CONTINUE_WIN) == GlobalImageIdToRegionImageId(IMAGE_ID_HIDE),
                  !c.label)
            << c.wins;
        // The shapes and overlays never show a number.
        EXPECT_EQ(Shown(p.getLayer(0), IMAGE_ID_SEL_CONTINUE_WIN_0_CUS, kWins), -2);
        // Entering, updating and drawing only exercise the panel; nothing is checked after them.
        p.setState(clMenuPlayerPanel::ST_IN);
        p.update();
        p.draw();
    }
}

// Player id 1 gets cabinet colour 3 and player id 2 the terminal value. The cases expect panel 1
// to show shape 3 silently, while panel 2 shows shape 2 and writes to stderr.
TEST_F(MenuWidgets, PanelTakesItsCabinetColourAndLeavesTenUpdatesAfterOut)
{
    clGameIo::create();
    clGameIo::getInstance().setCabinetColor(nsKelmorGameDef::emPlayerId(1), nsKelmorGameDef::emCabinetColor(3));
    clGameIo::getInstance().setCabinetColor(nsKelmorGameDef::emPlayerId(2), nsKelmorGameDef::CABINET_COLOR_TERMINAL);
    const int shapes[4] = {IMAGE_ID_SEL_WAIT_1P_SHAPE, IMAGE_ID_SEL_WAIT_2P_SHAPE, IMAGE_ID_SEL_WAIT_3P_SHAPE,
                           IMAGE_ID_SEL_WAIT_4P_SHAPE};
    const int labels[4] = {IMAGE_ID_SEL_WAIT_1P_CUS, IMAGE_ID_SEL_WAIT_2P_CUS, IMAGE_ID_SEL_WAIT_3P_CUS,
                           IMAGE_ID_SEL_WAIT_4P_CUS};
    const struct {
        int number;
        int shape;  // colour shown
        int label;
    } cases[] = {{1, 3, 1}, {2, 2, 2}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        clMenuWaitEntryPart p(clMenuPlayerPanel::emNumber(c.number), false);
        const std::string said = testing::internal::GetCapturedStderr();
        // Stderr must be empty for panel 1 and non-empty for panel 2.
        EXPECT_EQ(said.empty(), c.number == 1) << said;
        EXPECT_EQ(p.getLayer(0).getImageReplace(IMAGE_ID_SEL_WAIT_1P_SHAPE),
                  GlobalImageIdToRegionImageId(shapes[c.shape]))
            << c.number;
        // The 2P label placeholder takes the label of the panel's own number: labels[number].
        EXPECT_EQ(p.getLayer(2).getImageReplace(IMAGE_ID_SEL_WAIT_2P_CUS),
                  GlobalImageIdToRegionImageId(labels[c.label]))
            << c.number;
        // Another cabinet's panel hides the own-panel marks.
        EXPECT_EQ(p.getLayer(2).getImageReplace(IMAGE_ID_SEL_WAIT_YOU_CUS),
                  GlobalImageIdToRegionImageId(IMAGE_ID_HIDE));
    }
    // From ST_IN this panel reaches ST_LOOP within 45 updates.
    clMenuWaitEntryPart p(clMenuPlayerPanel::NUM_1, true);
    p.setState(clMenuPlayerPanel::ST_IN);
    for (int i = 0; i < 45; ++i) {
        p.update();
    }
    EXPECT_EQ(p.getState(), clMenuPlayerPanel::ST_LOOP);
    // Playing shows the PLAY mark, replaced by its own image. Setting out hides it at once, before
    // any update.
    p.setState(clMenuPlayerPanel::ST_PLAYING);
    EXPECT_EQ(p.getLayer(2).getImageReplace(IMAGE_ID_SEL_WAIT_PLAY), GlobalImageIdToRegionImageId(IMAGE_ID_SEL_WAIT_PLAY));
    p.setState(clMenuPlayerPanel::ST_OUT);
    EXPECT_EQ(p.getLayer(2).getImageReplace(IMAGE_ID_SEL_WAIT_PLAY), GlobalImageIdToRegionImageId(IMAGE_ID_HIDE));
    // The out state lasts ten updates: after nine it is still out, and the tenth gives ST_NONE.
    for (int i = 0; i < 9; ++i) {
        p.update();
    }
    EXPECT_EQ(p.getState(), clMenuPlayerPanel::ST_OUT);
    p.update();
    EXPECT_EQ(p.getState(), clMenuPlayerPanel::ST_NONE);
    p.draw();
    // The game IO was created by this test, not by the fixture, so the test destroys it itself.
    clGameIo::destroy();
}

}  // namespace
