/*
 * Drives the test mode's input and output pages through the PagesRig fixture: inputs are set on
 * the simulated I/O board, frames are stepped, and the drawn grid rows, the board's output bytes
 * and reference pictures are compared. The input test checks each switch's row one case at a time,
 * then leaves the page by holding TEST and SERVICE together. The output test walks each line with
 * SERVICE and TEST and checks which bits light. A page with no board node is checked for its shown
 * state and an LED register only. The last test loads the shipped kernel.nut screen so column
 * alignment is checked at the real font size.
 */
#include <functional>

#include "kelmor/testmode/my_output_test_menu.h"
#include "kernel/sq_app_conf.h"
#include "standin/portio/portio_standin.h"
#include "testmode/test_pages_fixture.h"

using namespace testmodetest;

namespace {

class TestModeIo : public PagesRig {};

// Top menu rows.
const int kInputRow = 4, kOutputRow = 5, kSteeringLine = 7;

// An input page state row: caption padded to 20, then its state.
std::string stateRow(const char* caption, bool on)
{
    // Pads to exactly 20 cells after an 11-cell indent, so "START" ON gives a 35-character row
    // ending in "  ON".
    std::string c = caption;
    c.resize(20, ' ');
    return sp(11) + c + (on ? "  ON" : "  OFF");
}

}  // namespace

TEST_F(TestModeIo, InputTestShowsNodeZeroAndLeavesOnlyOnTestAndService)
{
    Open({});
    // The page shows each channel's top byte in hex: 0x0512 becomes "5h" and 0xAB00 "abh"
    // (STEERING), 0x10FF "10h" and 0xFF00 "ffh" (GAS), 0x0000 "0h" and 0x7F00 "7fh" (BRAKE),
    // 0x8000 "80h" (SEAT SLANT).
    const uint16_t analog[8] = {0x0512, 0x10FF, 0x0000, 0x8000, 0xAB00, 0xFF00, 0x7F00, 0x1234};
    for (int ch = 0; ch < 8; ++ch) {
        Board().setAnalog(ch, analog[ch]);
    }
    Board().setSwitch(1, 0, 0x10);  // boost released: its line high
    Choose(kInputRow);
    Step();
    EXPECT_EQ(m_grid.row(2), sp(21) + "INPUT TEST");
    EXPECT_EQ(m_grid.row(5), sp(11) + "STEERING           " + "  5h     abh");
    EXPECT_EQ(m_grid.row(6), sp(11) + "GAS                " + " 10h     ffh");
    EXPECT_EQ(m_grid.row(7), sp(11) + "BRAKE              " + "  0h     7fh");
    EXPECT_EQ(m_grid.row(8), "") << "the blank row stays empty";
    EXPECT_EQ(m_grid.row(13), sp(11) + "SEAT SLANT          " + "  80h");
    EXPECT_EQ(m_grid.row(14), "");

    // Each switch lights its own row only: START is not TEST, VIEW CHANGE not SERVICE.
    struct Case {
        const char* name;
        std::function<void()> press;
        bool start, view, boost, motion_stop, test, service;
    };
    // Each case presses a single input, so a row lighting for the wrong switch fails that case by
    // name.
    const Case cases[] = {
        {"nothing", [] {}, false, false, false, false, false, false},
        {"START", [this] { Board().setSwitch(0, 0, 0x80); }, true, false, false, false, false, false},
        {"VIEW CHANGE", [this] { Board().setSwitch(0, 0, 0x10); }, false, true, false, false, false, false},
        {"MOTION STOP", [this] { Board().setSwitch(0, 0, 0x02); }, false, false, false, true, false, false},
        {"BOOST pulls low", [this] { Board().setSwitch(1, 0, 0x00); }, false, false, true, false, false, false},
        {"TEST alone", [this] { Board().setSystem(0x80); }, false, false, false, false, true, false},
        {"SERVICE alone", [this] { Board().setSwitch(0, 0, 0x40); }, false, false, false, false, false, true},
        {"push switch TEST", [] { portioStandinSetSwitches(0x01); }, false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        // Every input is cleared before the case's press: system and switch byte 0 at zero,
        // BOOST's line left high (released), the push switches off.
        Board().setSystem(0);
        Board().setSwitch(0, 0, 0);
        Board().setSwitch(1, 0, 0x10);
        portioStandinSetSwitches(0);
        c.press();
        // Four frames pass before the rows are read, giving the press time to reach the drawing.
        for (int i = 0; i < 4; ++i) {
            Step();
        }
        EXPECT_EQ(m_grid.row(2), sp(21) + "INPUT TEST") << c.name << ": the page stays";
        EXPECT_EQ(m_grid.row(9), stateRow("START", c.start)) << c.name;
        EXPECT_EQ(m_grid.row(10), stateRow("VIEW CHANGE", c.view)) << c.name;
        EXPECT_EQ(m_grid.row(11), stateRow("BOOST", c.boost)) << c.name;
        EXPECT_EQ(m_grid.row(12), stateRow("MOTION STOP", c.motion_stop)) << c.name;
        EXPECT_EQ(m_grid.row(15), stateRow("TEST", c.test)) << c.name;
        EXPECT_EQ(m_grid.row(16), stateRow("SERVICE", c.service)) << c.name;
    }
    // START pressed and BOOST pulled low so the reference picture shows ON rows as well as OFF
    // ones.
    Board().setSwitch(0, 0, 0x80);
    Board().setSwitch(1, 0, 0x00);
    Step();
    Step();
    clearPrint();
    expectReference(shoot(*m_root), "input_test");

    // Both held: the page leaves on the tick after a drawing showed both ON.
    Board().setSwitch(0, 0, 0x00);
    Hold(true, true);
    // Stays -1 unless a drawn frame showed TEST and SERVICE both ON; the loop stops once the title
    // changes or after six frames.
    int shown_both = -1;
    for (int frame = 0; frame < 6 && m_grid.row(2) == sp(21) + "INPUT TEST"; ++frame) {
        if (m_grid.row(15) == stateRow("TEST", true) && m_grid.row(16) == stateRow("SERVICE", true)) {
            shown_both = frame;
        }
        Step();
    }
    EXPECT_NE(shown_both, -1);
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
    // Leaving returns to the top menu with the cursor on the row that opened the page.
    EXPECT_EQ(CursorRow(), kInputRow) << "back on INPUT TEST";
    Hold(false, false);
}

TEST_F(TestModeIo, OutputTestSwitchesEachLampBitAndLeavesThemDarkAndLocked)
{
    Open({});
    // Whatever was lit before the page.
    clJVS::lock();
    // Nonzero outputs are written under the JVS lock, so the 0x01 read back after entry proves the
    // page reset them.
    GeneralOutput0 = 0xFF;
    GeneralOutput1 = 0x81;
    clJVS::unlock();
    Choose(kOutputRow);
    Step();
    Step();
    EXPECT_EQ(Board().output(0), 0x01) << "lamps off at entry";
    EXPECT_EQ(Board().output(1), 0x01) << "seat locked at entry";
    EXPECT_EQ(m_grid.row(4), sp(11) + "  START LAMP            OFF");
    EXPECT_EQ(m_grid.row(10), sp(11) + "  SEAT LOCK             ON");

    // Line by line: SERVICE moves without touching an output, TEST lights
    // the line's bit and it stays lit.
    struct Case {
        int row;
        const char* caption;
        int byte;
        uint8_t bit;
        const char* shown;
    };
    const Case cases[] = {
        {4, "START LAMP       ", 0, 0x80, "ON"},        {5, "VIEW CHANGE LAMP ", 0, 0x08, "ON"},
        {6, "BOOST LAMP       ", 0, 0x10, "ON"},        {7, "BOOST LOCK       ", 0, 0x02, "ON"},
        {8, "DRIVER LAMP LEFT ", 0, 0x20, "ON"},        {9, "DRIVER LAMP RIGHT", 0, 0x04, "ON"},
        {10, "SEAT LOCK        ", 1, 0x80, "OFF"},      {11, "SEAT LAMP        ", 0, 0x40, "ON"},
    };
    // Starts from the entry state; each case ORs in its bit because a lit line stays lit. SEAT
    // LOCK's case sets 0x80 in byte 1, making it 0x81, while its row reads OFF.
    uint8_t want[2] = {0x01, 0x01};
    for (const Case& c : cases) {
        CursorTo(c.row);
        EXPECT_EQ(Board().output(0), want[0]) << c.caption << ": SERVICE changed an output";
        EXPECT_EQ(Board().output(1), want[1]) << c.caption;
        Test();
        want[c.byte] |= c.bit;
        EXPECT_EQ(Board().output(0), want[0]) << c.caption;
        EXPECT_EQ(Board().output(1), want[1]) << c.caption;
        EXPECT_EQ(m_grid.row(c.row), sp(11) + "->" + c.caption + "     " + c.shown);
    }
    clearPrint();
    expectReference(shoot(*m_root), "output_test");
    // TEST on a lit line puts it out again.
    Test();
    EXPECT_EQ(Board().output(0), want[0] & ~0x40);

    // Row 12 is this page's EXIT; leaving must darken every lamp and lock the seat again.
    CursorTo(12);
    Test();
    Step();
    EXPECT_EQ(m_grid.row(2), sp(19) + "GAME TEST MENU");
    EXPECT_EQ(Board().output(0), 0x01) << "every lamp off after EXIT";
    EXPECT_EQ(Board().output(1), 0x01) << "the seat locked after EXIT";
}

TEST_F(TestModeIo, OutputTestWithoutABoardChangesOnlyTheShownStateAndTheLeds)
{
    // Started with no board node, so the page cannot reach any outputs.
    Start(0);
    ASSERT_FALSE(clJVS::isLive() && clJVS::foundNode());
    DemoDraw draw;
    MY_TCL_TEST root;
    MY_OUTPUT_TEST_MENU page;
    root.AddMenu(&page);
    // Arbitrary values that must survive the page unchanged.
    GeneralOutput0 = 0x5A;
    GeneralOutput1 = 0x80;
    root.OnTick(0);
    // Each input event is followed by an idle tick of 0, as a frame with nothing pressed.
    root.OnTick(TCL_EVENT_DOWN);  // to START LAMP
    root.OnTick(0);
    root.OnTick(TCL_EVENT_SELECT);
    root.OnTick(0);
    // The LED bit is driven low to light, so a zero bit here means the LED is lit.
    const uint16_t gpio_leds = 0x0500 + 0x0C;
    const uint32_t led0 = 0x00080000;  // driven low to light
    EXPECT_EQ(portioStandinRegister(gpio_leds) & led0, 0u);
    EXPECT_EQ(GeneralOutput0, 0x5A);
    EXPECT_EQ(GeneralOutput1, 0x80);
    clearPrint();
    root.OnRender(TCL_LOCATOR(11, 2));
    EXPECT_EQ(Grid().row(4), sp(11) + "->START LAMP            ON");
    clearPrint();
}

// The pages as the cabinet shows them: the screen and font the demo tree's
// kernel.nut gives the test mode.
TEST_F(TestModeIo, ShippedScreenKeepsHeadingsOverTheirValuesAndExitInItsColumn)
{
    // Reads the screen and font sizes from the demo tree's configuration copied into the build
    // directory.
    const clSqAppConf shipped((std::string(KELMOR_BINARY_DIR) + "/demo-tree/data-kelmor/config/kernel.nut").c_str());
    const int fx = shipped.m_test_mode_font_xsize, fy = shipped.m_test_mode_font_ysize;
    ASSERT_TRUE(useScreen(shipped.m_test_mode_xsize, shipped.m_test_mode_ysize, fx, fy));
    // The drawer counts 20-pixel rows; the print's rows are the font's.
    EXPECT_EQ(fy, 20) << "rows drawn where the pages count them";
    Open({});
    Board().setAnalog(0, 0x0512);
    Board().setAnalog(4, 0xAB00);
    Choose(kInputRow);
    Step();
    // Column 21 on a 53-cell row is the centre for a 10-character title.
    EXPECT_EQ(m_grid.row(2).find("INPUT TEST"), 21u) << "the title centred on 53 cells";
    const std::string heading = m_grid.row(4);
    const size_t left = heading.find("LEFT"), right = heading.find("RIGHT");
    ASSERT_NE(left, std::string::npos);
    ASSERT_NE(right, std::string::npos);
    // STEERING's two readings, each ending in "h", under LEFT and RIGHT.
    const std::string steering = m_grid.row(5);
    // Both offsets point at the closing "h" of each reading, which must fall inside the 4 cells of
    // LEFT or the 5 cells of RIGHT.
    const size_t value_left = steering.find("5h") + 1, value_right = steering.find("abh") + 2;
    EXPECT_TRUE(value_left >= left && value_left < left + 4) << heading << "\n" << steering;
    EXPECT_TRUE(value_right >= right && value_right < right + 5) << heading << "\n" << steering;

    // The force feedback page: EXIT stands in the column of the lines above.
    OpenMenus();
    Choose(kSteeringLine);
    Step();
    const int exit_row = 17;
    const size_t exit_at = m_grid.row(exit_row).find("EXIT"), force_at = m_grid.row(4).find("FORCE");
    ASSERT_NE(force_at, std::string::npos);
    EXPECT_EQ(exit_at, force_at) << m_grid.row(4) << "\n" << m_grid.row(exit_row);
    // And on the screen: EXIT's row lit from that column on, dark before the cursor.
    clearPrint();
    const testsupport::Picture shot = shoot(*m_root);
    ASSERT_EQ(shot.w, shipped.m_test_mode_xsize);
    // Counts pixels in EXIT's pixel row whose green byte, offset 1 of each RGB triple, exceeds
    // 0x80, between cell columns x0 and x1 scaled by the font width.
    auto lit = [&](int x0, int x1) {
        int n = 0;
        for (int y = exit_row * fy; y < (exit_row + 1) * fy; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += shot.rgb[(size_t(y) * size_t(shot.w) + size_t(x)) * 3 + 1] > 0x80;
            }
        }
        return n;
    };
    EXPECT_GT(lit(int(exit_at) * fx, int(exit_at + 4) * fx), 0);
    // The two cells just before EXIT are left out because the "->" cursor is drawn there.
    EXPECT_EQ(lit(0, int(exit_at - 2) * fx), 0);
}
