/*
 * Checks where DemoDraw and the menu items place text on the 53 by 24 cell screen, and in what
 * colour. Each test draws, then builds a Grid from the characters waiting in the debug print and
 * compares rows, columns and colours. clearPrint empties the print between draws, so a Grid sees
 * only the latest drawing.
 */
#include <gtest/gtest.h>

#include <string>

#include "kelmor/testmode/demodraw.h"
#include "kelmor/testmode/my_item.h"
#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"
#include "testmode/testmode_screen.h"

using testmodetest::Grid;

namespace {

class TestModeDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen and debug font must exist before any drawer prints. If they cannot be made,
        // the test stops here.
        ASSERT_TRUE(testmodetest::holdScreen());
        testmodetest::clearPrint();
    }
    // Leftover print would otherwise appear in the next test's Grid.
    void TearDown() override { testmodetest::clearPrint(); }
};

}  // namespace

TEST_F(TestModeDraw, TextLandsInTheCellsTheDrawerPromises)
{
    DemoDraw draw;
    EXPECT_EQ(TCL_DRAW::m_this, &draw);
    // 640 / 12 pixels gives 53 columns (53.3 truncated), and 480 / 20 gives 24 rows.
    EXPECT_EQ(draw.GetCharaScreenX(), 53);
    EXPECT_EQ(draw.GetCharaScreenY(), 24);
    struct Case {
        const char* text;
        TCL_TEXT_ALIGN align;
        int x;
        bool blink;
        const char* row0;  // what row 2 shows
        const char* row1;  // what row 3 shows
        int first;         // the first printed column of row 2
    };
    // Centring ignores x. Ten characters on 53 columns start at (53 − 10) / 2 = 21. Right-aligned
    // "ABCDE" ends just before x = 40, so it starts at 35. A ';' prints nothing, and '\n'
    // continues on the next row at the same x. With blink set, the text between the tabs shows as
    // a blank.
    const Case cases[] = {
        {"A;B", TCL_TEXT_ALIGN_LEFT, 4, false, "    AB", "", 4},
        {"ONE\nTWO", TCL_TEXT_ALIGN_LEFT, 6, false, "      ONE", "      TWO", 6},
        {"100%", TCL_TEXT_ALIGN_LEFT, 0, false, "100%", "", 0},
        {"0123456789", TCL_TEXT_ALIGN_CENTER, 3, false, "                     0123456789", "", 21},
        {"0123456789", TCL_TEXT_ALIGN_SCREEN_CENTER, 40, false, "                     0123456789", "", 21},
        {"ABCDE", TCL_TEXT_ALIGN_RIGHT, 40, false, "                                   ABCDE", "", 35},
        {"A\tB\tC", TCL_TEXT_ALIGN_LEFT, 0, false, "ABC", "", 0},
        {"A\tB\tC", TCL_TEXT_ALIGN_LEFT, 0, true, "A C", "", 0},
    };
    for (const Case& c : cases) {
        draw.SetBlink(c.blink);
        draw.DrawText(TCL_LOCATOR(c.x, 2), c.text, TCL_DRAW::COLOR_WHITE, c.align, 0);
        // The Grid is read from the pending print, so it must be built before clearPrint.
        const Grid g;
        EXPECT_EQ(g.row(2), c.row0) << c.text;
        EXPECT_EQ(g.row(3), c.row1) << c.text;
        EXPECT_EQ(g.firstColumn(2), c.first) << c.text;
        testmodetest::clearPrint();
    }
    draw.SetBlink(0);
    // The lower option moves the text down by twice the magnification (1 here).
    draw.DrawText(TCL_LOCATOR(0, 2), "LOW", TCL_DRAW::COLOR_WHITE, TCL_TEXT_ALIGN_LEFT, TCL_DRAW::OPTION_LOWER);
    // From row 2 the lower option lands on row 4.
    EXPECT_EQ(Grid().row(4), "LOW");
}

TEST_F(TestModeDraw, GreyItemsPrintGreyAndLeaveTheFontWhite)
{
    DemoDraw draw;
    TCL_ITEM plain("GREY");
    plain.SetDisabled(1);
    // A disabled item returns the row after the one it used.
    EXPECT_EQ(plain.OnRender(TCL_LOCATOR(0, 0)).m_PosY, 1);
    DebugString(0, 1, "WHITE");
    const Grid g;
    EXPECT_EQ(g.row(0), "GREY");
    EXPECT_EQ(g.at(0, 0).r, 128);
    EXPECT_EQ(g.at(0, 0).g, 128);
    EXPECT_EQ(g.at(0, 0).b, 128);
    // Text printed after the grey item is white again, so the grey does not stay set on the font.
    EXPECT_EQ(g.at(0, 1).r, 255);
    EXPECT_EQ(g.at(0, 1).b, 255);
}

TEST_F(TestModeDraw, ItemsTakeTheRowsTheirKindPromises)
{
    DemoDraw draw;
    TCL_TITLE_ITEM hidden("HIDDEN");
    hidden.SetVisible(0);
    TCL_TITLE_ITEM title("TITLE");
    TCL_TITLE_ITEM titled("MAIN", "SUB");
    TCL_GUIDE_ITEM guide("GUIDE", 0);
    TCL_STRING_ITEM value("VALUE ", nullptr);
    TCL_ITEM gone("GONE");
    gone.SetVisible(0);
    TCL_MENU menu;
    for (TCL_ITEM* it : {static_cast<TCL_ITEM*>(&hidden), static_cast<TCL_ITEM*>(&title),
                         static_cast<TCL_ITEM*>(&titled), static_cast<TCL_ITEM*>(&gone),
                         static_cast<TCL_ITEM*>(&value), static_cast<TCL_ITEM*>(&guide)}) {
        menu.AddItem(it);
    }
    // Title 2 rows, titled 3, value 1, then a blank row and the guide.
    EXPECT_EQ(menu.OnRender(TCL_LOCATOR(1, 0)).m_PosY, 8);
    const Grid g;
    // Title rows are centred on the screen whatever the x: (53 − 5) / 2 = 24 and (53 − 4) / 2 =
    // 24. "SUB" gets (53 − 3) / 2 = 25.
    EXPECT_EQ(g.row(0), std::string(24, ' ') + "TITLE");
    EXPECT_EQ(g.row(1), "");
    EXPECT_EQ(g.row(2), std::string(24, ' ') + "MAIN");
    EXPECT_EQ(g.row(3), std::string(25, ' ') + "SUB");
    EXPECT_EQ(g.row(4), "");
    // Hidden items take no row, and a null value string prints as "(null)".
    EXPECT_EQ(g.row(5), " VALUE (null)");
    EXPECT_EQ(g.row(6), "");
    EXPECT_EQ(g.row(7), std::string(24, ' ') + "GUIDE");
}

TEST_F(TestModeDraw, GameRowsPlaceTheirValuesAfterTheCaption)
{
    DemoDraw draw;
    TCL_TEST root;
    TCL_MENU menu;
    CURSOR_ITEM first("GAS", "  ON"), second("BRAKE", nullptr);
    Int state = 1;
    INPUT_STATE_ITEM input("COIN ", 1, 0);
    input.SetStatusPointer(&state);
    COLOR_CHNAGE_ITEM colours("C:", "V1", nullptr);
    STR_CURSOR_ITEM status("FORCE", "MAX");
    menu.AddItem(&first);
    menu.AddItem(&second);
    menu.AddItem(&input);
    menu.AddItem(&colours);
    menu.AddItem(&status);
    menu.SetCursor(0);
    root.AddMenu(&menu);
    // A first released tick enters the menu before any buttons are sent.
    root.OnTick(0);
    // State 1 shows OFF; an unknown value keeps it.
    menu.OnRender(TCL_LOCATOR(2, 0));
    testmodetest::clearPrint();
    state = 7;
    menu.OnRender(TCL_LOCATOR(2, 0));
    Grid g;
    // The "->" mark takes two columns before the caption. The unmarked BRAKE is indented by the
    // same two, while the input and colour rows start at x itself.
    EXPECT_EQ(g.row(0), "  ->GAS  ON");
    EXPECT_EQ(g.row(1), "    BRAKE");
    EXPECT_EQ(g.row(2), "  COIN   OFF");
    EXPECT_EQ(g.row(3), "  C:V1");
    EXPECT_EQ(g.row(4), "    FORCE     MAX");
    // The value column does not move with the cursor.
    testmodetest::clearPrint();
    root.OnTick(TCL_EVENT_DOWN);
    root.OnTick(0);
    menu.OnRender(TCL_LOCATOR(2, 0));
    g = Grid();
    EXPECT_EQ(g.row(0), "    GAS  ON");
    EXPECT_EQ(g.row(1), "  ->BRAKE");
    // Unknown state 2: the text now, the grey one drawing later.
    state = 2;
    testmodetest::clearPrint();
    menu.OnRender(TCL_LOCATOR(2, 0));
    g = Grid();
    // In "  COIN   UNKNOWN", column 10 falls inside UNKNOWN.
    EXPECT_EQ(g.row(2), "  COIN   UNKNOWN");
    EXPECT_EQ(g.at(10, 2).r, 255);
    testmodetest::clearPrint();
    menu.OnRender(TCL_LOCATOR(2, 0));
    // The same unknown state drawn a second time turns grey.
    EXPECT_EQ(Grid().at(10, 2).r, 128);
}

TEST_F(TestModeDraw, DecideBeatsNextAndALampItemSwitchesItsBit)
{
    DemoDraw draw;
    TCL_TEST root;
    TCL_MENU menu, page;
    TCL_LINK_ITEM link("OPEN", &page), other("OTHER", nullptr);
    Uint8 lamps = 0x80;
    TCL_OUTPUT_LED_ITEM lamp("LAMP", 8);
    lamp.SetLedOutPointer(&lamps);
    TCL_OUTPUT_LED_ITEM none("NONE", 1);
    menu.AddItem(&link);
    menu.AddItem(&other);
    menu.AddItem(&lamp);
    menu.AddItem(&none);
    menu.SetCursor(0);
    root.AddMenu(&menu);
    root.OnTick(0);
    // Decide, previous and next together: only decide, which pushes the page.
    root.OnTick(TCL_EVENT_DECIDE | TCL_EVENT_DOWN | TCL_EVENT_UP);
    // Decide wins, so the cursor has not moved.
    EXPECT_EQ(menu.GetCursor(), 0);
    root.OnRender(TCL_LOCATOR(0, 0));
    EXPECT_EQ(page.GetParentTest(), &root);
    // The pushed page is taken off at once, so the next tick is back on menu.
    root.DeleteMenuPost();
    root.OnTick(0);

    menu.SetCursor(2);
    // A tick is needed before the render shows the cursor mark on the lamp row.
    root.OnTick(0);
    menu.OnRender(TCL_LOCATOR(0, 0));
    Grid g;
    // Lamp lines are centred on the screen.
    EXPECT_EQ(g.row(2), std::string(19, ' ') + "->LAMP     ON");
    EXPECT_EQ(g.row(3), std::string(19, ' ') + "  NONE");
    root.OnTick(TCL_EVENT_DECIDE);
    // Decide on the lamp item clears bit 8 of the lamp byte, the 0x80 bit. Its value text then
    // reads OFF.
    EXPECT_EQ(lamps, 0x00);
    testmodetest::clearPrint();
    menu.OnRender(TCL_LOCATOR(0, 0));
    EXPECT_EQ(Grid().row(2), std::string(19, ' ') + "->LAMP     OFF");
}
