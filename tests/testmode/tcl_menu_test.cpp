#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelmor/testmode/my_tcl_test.h"
#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

namespace {

// A menu that keeps every word it was ticked with and the notices it ran.
class RecordingMenu : public TCL_MENU {
public:
    void OnTick(TCL_EVENT e) override
    {
        words.push_back(e);
        TCL_MENU::OnTick(e);
    }
    void OnEnter() override { log += "E"; }
    void OnExit() override { log += "X"; }
    void OnCoExit() override { log += "C"; }
    std::vector<TCL_EVENT> words;
    std::string log;
};

// An item whose availability a test switches.
class SwitchItem : public TCL_CURSOR_ITEM {
public:
    SwitchItem() : TCL_CURSOR_ITEM("item") {}
    Bool IsCursorAvailable() override { return available; }
    bool available = false;
};

// The ticks (from 0) whose word carries bit.
std::vector<int> ticksWith(const std::vector<TCL_EVENT>& words, TCL_EVENT bit)
{
    std::vector<int> t;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] & bit) {
            t.push_back(int(i));
        }
    }
    return t;
}

std::unique_ptr<TCL_TEST> makeRoot(bool game)
{
    return game ? std::unique_ptr<TCL_TEST>(new MY_TCL_TEST()) : std::make_unique<TCL_TEST>();
}

}  // namespace

TEST(TestMenu, RepeatPulsesKeepTheirPhaseAcrossTheCounterWrapOnBothRoots)
{
    for (bool game : {false, true}) {
        auto root = makeRoot(game);
        RecordingMenu menu;
        root->AddMenu(&menu);
        // Tick 0 released, then select held from tick 1 for 300 ticks.
        root->OnTick(0);
        for (int i = 1; i <= 300; ++i) {
            root->OnTick(TCL_EVENT_SELECT);
        }
        std::vector<int> want{1};
        for (int t = 60; t <= 300; t += 6) {
            want.push_back(t);
        }
        EXPECT_EQ(ticksWith(menu.words, TclRepeat(TCL_EVENT_SELECT)), want) << "game root " << game;
        EXPECT_EQ(ticksWith(menu.words, TclPress(TCL_EVENT_SELECT)), std::vector<int>{1});
    }
}

TEST(TestMenu, AButtonHeldBeforeTheFirstTickIsNoPressAndARereleaseIsANewOne)
{
    for (bool game : {false, true}) {
        auto root = makeRoot(game);
        RecordingMenu menu;
        root->AddMenu(&menu);
        for (int i = 0; i < 70; ++i) {
            root->OnTick(TCL_EVENT_DOWN);
        }
        root->OnTick(0);
        root->OnTick(TCL_EVENT_DOWN);
        EXPECT_EQ(ticksWith(menu.words, TclPress(TCL_EVENT_DOWN)), std::vector<int>{71}) << "game root " << game;
        // First pulse at hold count 60 (tick 59), then 66; the re-press restarts the count.
        EXPECT_EQ(ticksWith(menu.words, TclRepeat(TCL_EVENT_DOWN)), (std::vector<int>{59, 65, 71}));
        EXPECT_EQ(ticksWith(menu.words, TCL_EVENT_NEXT), std::vector<int>{71});
    }
}

TEST(TestMenu, DerivedBitsDifferBetweenTheLibraryAndTheGameRoot)
{
    struct Case {
        bool game;
        TCL_EVENT buttons;
        TCL_EVENT want;     // bits that must be in the word of the press
        TCL_EVENT absent;   // bits that must not
        const char* notices;
    };
    const TCL_EVENT sel = TCL_EVENT_SELECT, down = TCL_EVENT_DOWN;
    const Case cases[] = {
        {false, sel, sel | TclPress(sel) | TclRepeat(sel) | TCL_EVENT_NEXT, TCL_EVENT_EXIT, ""},
        {true, sel, sel | TclPress(sel) | TclRepeat(sel), TCL_EVENT_NEXT | TCL_EVENT_EXIT, ""},
        {true, down, down | TclPress(down) | TclRepeat(down) | TCL_EVENT_NEXT, TCL_EVENT_EXIT, ""},
        // Both at once: next and the exit notice, and the menu stays on the stack.
        {true, sel | down,
         sel | down | TclPress(sel) | TclPress(down) | TclRepeat(sel) | TclRepeat(down) | TCL_EVENT_NEXT |
             TCL_EVENT_EXIT,
         TCL_EVENT_PREVIOUS, "X"},
        {false, TCL_EVENT_UP, TCL_EVENT_PREVIOUS, TCL_EVENT_EXIT, ""},
        {true, TCL_EVENT_UP, TCL_EVENT_EXIT, TCL_EVENT_PREVIOUS, "X"},
        // Bits the caller has no business setting are masked away.
        {false, 0xC0 | 0x01000000, 0, 0xFFFFFFFF & ~TCL_EVENT_ENTER, ""},
    };
    for (const Case& c : cases) {
        auto root = makeRoot(c.game);
        RecordingMenu menu;
        root->AddMenu(&menu);
        root->OnTick(0);
        menu.log.clear();
        EXPECT_EQ(root->OnTick(c.buttons), 1);
        const TCL_EVENT w = menu.words.back();
        EXPECT_EQ(w & c.want, c.want) << std::hex << w << " game " << c.game << " buttons " << c.buttons;
        EXPECT_EQ(w & c.absent, 0u) << std::hex << w << " game " << c.game << " buttons " << c.buttons;
        EXPECT_EQ(menu.log, c.notices);
    }
    // Down on one tick and select on the next are two presses, no exit.
    MY_TCL_TEST root;
    RecordingMenu menu;
    root.AddMenu(&menu);
    root.OnTick(0);
    root.OnTick(TCL_EVENT_DOWN);
    root.OnTick(TCL_EVENT_DOWN | TCL_EVENT_SELECT);
    EXPECT_TRUE(ticksWith(menu.words, TCL_EVENT_EXIT).empty());
}

TEST(TestMenu, NoticesReachTheTopMenuOnTheTicksTheStackPromises)
{
    TCL_TEST root;
    RecordingMenu bottom, top;
    EXPECT_EQ(root.AddMenu(&bottom), 0);
    root.OnTick(0);  // bottom enters
    EXPECT_EQ(bottom.log, "E");

    // Pushed and the top deleted in one tick: the new top gets both, exit first.
    root.AddMenu(&top);
    root.DeleteMenu();
    EXPECT_EQ(root.OnTick(0), 1);
    EXPECT_EQ(top.log, "XE");
    EXPECT_EQ(root.OnTick(0), 1);
    EXPECT_EQ(bottom.log, "EC");

    // Immediate removal: the next tick brings the co-exit.
    root.AddMenu(&top);
    root.OnTick(0);
    root.DeleteMenuPost();
    root.OnTick(0);
    EXPECT_EQ(bottom.log, "ECC");

    // Refusals change nothing.
    RecordingMenu many[8];
    EXPECT_EQ(root.AddMenu(nullptr), -1);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(root.AddMenu(&many[i]), i);
    }
    EXPECT_EQ(root.AddMenu(&many[0]), -1);
    TCL_TEST empty;
    empty.DeleteMenuPost();
    EXPECT_EQ(empty.OnTick(0), 0);
}

TEST(TestMenu, ThreePageChainShowsEachPageAndLeavesAfterTheLast)
{
    testing::internal::CaptureStdout();
    TCL_TEST root;
    RecordingMenu below;
    RecordingMenu pages[3];
    TCL_CONTINUOUS_MENU chain;
    for (auto& p : pages) {
        EXPECT_EQ(chain.AddPageMenu(&p), 1);
    }
    EXPECT_EQ(chain.AddPageMenu(nullptr), 0);
    root.AddMenu(&below);
    root.OnTick(0);
    root.AddMenu(&chain);
    root.OnTick(0);  // the chain enters and pushes page 0
    root.OnTick(0);  // page 0 enters
    EXPECT_EQ(pages[0].log, "E");
    for (int p = 0; p < 2; ++p) {
        root.DeleteMenu();
        root.OnTick(0);  // page p exits
        root.OnTick(0);  // the chain pushes page p + 1
        root.OnTick(0);  // which enters
        EXPECT_EQ(pages[p].log, "EX");
        EXPECT_EQ(pages[p + 1].log, "E");
    }
    // Page 2 asks to leave on tick N.
    below.words.clear();
    root.DeleteMenu();
    EXPECT_EQ(root.OnTick(0), 2);  // N+1: page 2 exits
    EXPECT_EQ(pages[2].log, "EX");
    EXPECT_EQ(root.OnTick(0), 2);  // N+2: the chain hears the co-exit and asks to leave
    EXPECT_EQ(root.OnTick(0), 1);  // N+3: the chain exits
    EXPECT_TRUE(below.words.empty());
    EXPECT_EQ(root.OnTick(0), 1);  // N+4: the menu below hears the co-exit
    ASSERT_EQ(below.words.size(), 1u);
    EXPECT_TRUE(below.words[0] & TCL_EVENT_COEXIT);

    // A chain without pages leaves at once instead of pushing nothing.
    TCL_CONTINUOUS_MENU none;
    root.AddMenu(&none);
    root.OnTick(0);
    EXPECT_EQ(root.OnTick(0), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("TCL_CONTINUOUS_MENU::OnEnter\n"), std::string::npos);
    EXPECT_NE(out.find("TCL_CONTINUOUS_MENU::OnCoExit\n"), std::string::npos);
}

TEST(TestMenu, CursorCountsOnlyAvailableItems)
{
    TCL_MENU menu;
    SwitchItem items[9];
    for (auto& it : items) {
        menu.AddItem(&it);
    }
    // Nothing available: the cursor stays where it is.
    EXPECT_EQ(menu.SetCursor(0), -1);
    for (int i : {2, 5, 7}) {
        items[i].available = true;
    }
    struct Case {
        int start;   // cursor set first with SetCursor(start)
        int move;    // then MoveCursor(move), 0 for none
        int want;
    };
    const Case cases[] = {
        {-1, 0, 7}, {4, 0, 5}, {0, 0, 2}, {3, 0, 2}, {-4, 0, 7},
        {-1, 1, 2},   // wrap forward from the last
        {0, -1, 7},   // wrap back from the first
        {0, 2, 7},  {1, -1, 2},
    };
    for (const Case& c : cases) {
        menu.SetCursor(c.start);
        if (c.move != 0) {
            menu.MoveCursor(c.move);
        }
        EXPECT_EQ(menu.GetCursor(), c.want) << "start " << c.start << " move " << c.move;
    }
    // The cursor item becomes unavailable: forward skips the first after it.
    menu.SetCursor(0);  // item 2
    items[2].available = false;
    items[3].available = true;
    EXPECT_EQ(menu.MoveCursor(1), 5);
    menu.SetCursor(1);  // item 5
    items[5].available = false;
    EXPECT_EQ(menu.MoveCursor(-1), 3);
    EXPECT_EQ(menu.MoveCursor(0), 3);
    // Dropping the item under the cursor leaves no cursor.
    items[8].available = true;
    menu.SetCursor(-1);
    EXPECT_EQ(menu.GetCursor(), 8);
    EXPECT_EQ(menu.DeleteItem(), 8);
    EXPECT_EQ(menu.GetCursor(), -1);
    // Without a cursor, forward starts at the first available item, back at the last.
    EXPECT_EQ(menu.MoveCursor(1), 3);
    menu.DeleteItem();
    menu.DeleteItem();
    menu.DeleteItem();
    menu.DeleteItem();
    menu.DeleteItem();  // 3 items left: 0, 1, 2
    EXPECT_EQ(menu.GetCursor(), -1);
    items[2].available = true;
    EXPECT_EQ(menu.MoveCursor(-1), 2);

    EXPECT_EQ(menu.AddItem(nullptr), -1);
    TCL_MENU full;
    SwitchItem more[33];
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(full.AddItem(&more[i]), i);
    }
    EXPECT_EQ(full.AddItem(&more[32]), -1);
}

TEST(TestMenu, ItemsTickWithTheCursorTakenAtTheStartOfTheTick)
{
    TCL_TEST root;
    TCL_MENU menu;
    TCL_CURSOR_ITEM a("A"), b("B"), c("C");
    menu.AddItem(&a);
    menu.AddItem(&b);
    menu.AddItem(&c);
    menu.SetCursor(0);
    root.AddMenu(&menu);
    root.OnTick(0);
    // Next moves the cursor from A to B during the loop; B does not also move it on.
    root.OnTick(TCL_EVENT_DOWN);
    EXPECT_EQ(menu.GetCursor(), 1);
    EXPECT_STREQ(a.GetCaption(), "->A");  // the mark of its own last tick
    EXPECT_STREQ(b.GetCaption(), "  B");
    root.OnTick(0);
    EXPECT_STREQ(b.GetCaption(), "->B");
    // Next without the cursor bit does nothing.
    b.OnTick(TCL_EVENT_NEXT);
    EXPECT_EQ(menu.GetCursor(), 1);
}
