#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <vector>

#include "kernel/tallowmir/smpglxh/smpglxsys.h"
#include "kernel/tallowmir/smputil.h"
#include "support/gl_window.h"
#include "support/test_support.h"

namespace {

class KernelPad : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = SMPGLX_WINDOW{};
        m_window.EntryState = -1;
        smpGlxSys.CurrentWindow = &m_window;
        smpPadInit();
    }
    void TearDown() override { smpGlxSys.CurrentWindow = nullptr; }
    SMPGLX_WINDOW m_window;
};

}  // namespace

TEST_F(KernelPad, InitInstallsKeyCallbacksAndSelectsKeyEvents)
{
    EXPECT_EQ(m_window.KeyboardFunc, &keyboard);
    EXPECT_EQ(m_window.KeyboardUpFunc, &keyboardup);
    EXPECT_EQ(m_window.SpecialFunc, &special);
    EXPECT_EQ(m_window.SpecialUpFunc, &specialup);
    EXPECT_EQ(m_window.EventMask & (KeyPressMask | KeyReleaseMask), KeyPressMask | KeyReleaseMask);
    EXPECT_TRUE(m_window.WorkMask & SMPGLX_WORK_EVENT_MASK);
    EXPECT_EQ(smpPadGet(1)->Off, 0xffffffffu);
}

TEST_F(KernelPad, PressHoldReleaseWords)
{
    smpPadCheck();
    keyboard('z', 0, 0);
    smpPadCheck();
    SMPPAD_STATUS* pad = smpPadGet(1);
    EXPECT_EQ(pad->Press, 0x001u);
    EXPECT_EQ(pad->On, 0x001u);
    EXPECT_EQ(pad->Off, ~0x001u);
    EXPECT_EQ(smpPadPoll(1), 0x001u);
    EXPECT_EQ(smpPadPoll(2), 0u);

    smpPadCheck();
    EXPECT_EQ(pad->Press, 0u);
    EXPECT_EQ(pad->On, 0x001u);
    EXPECT_EQ(pad->Release, 0u);

    keyboardup('z', 0, 0);
    smpPadCheck();
    EXPECT_EQ(pad->Release, 0x001u);
    EXPECT_EQ(pad->On, 0u);
}

TEST_F(KernelPad, KeyTableAndPorts)
{
    struct Case {
        bool is_special;
        int key;
        Uint32 bit;
    };
    const Case cases[] = {
        {false, 'z', 0x001}, {false, 'x', 0x002}, {false, 'a', 0x004}, {false, 's', 0x008},
        {true, 101, 0x010},  {true, 103, 0x020},  {true, 100, 0x040},  {true, 102, 0x080},
        {false, ' ', 0x100}, {true, 1, 0x200},    {true, 2, 0x400},    {false, 'q', 0},
        {true, 3, 0},        {false, 'Z', 0x001}, {false, 'X', 0x002}, {false, 'Q', 0},
    };
    for (const Case& c : cases) {
        smpPadCheck();
        c.is_special ? special(c.key, 0, 0) : keyboard(static_cast<unsigned char>(c.key), 0, 0);
        smpPadCheck();
        EXPECT_EQ(smpPadGet(1)->On, c.bit) << c.key;
        EXPECT_EQ(smpPadGet(0)->On, c.bit) << c.key;
        EXPECT_EQ(smpPadGet(7)->On, c.bit) << c.key;
        EXPECT_EQ(smpPadGet(2)->On, 0u) << c.key;
        c.is_special ? specialup(c.key, 0, 0) : keyboardup(static_cast<unsigned char>(c.key), 0, 0);
    }
}

// A key pressed and released between two frames is one press: down at the
// next check, up at the one after. Pressed, let go and pressed again, it is
// held throughout.
TEST_F(KernelPad, TapBetweenChecksIsOnePress)
{
    smpPadCheck();
    keyboard('x', 0, 0);
    keyboardup('x', 0, 0);
    special(102, 0, 0);
    specialup(102, 0, 0);
    smpPadCheck();
    SMPPAD_STATUS* pad = smpPadGet(1);
    EXPECT_EQ(pad->Press, 0x082u);
    EXPECT_EQ(pad->On, 0x082u);
    EXPECT_EQ(pad->Release, 0u);
    smpPadCheck();
    EXPECT_EQ(pad->Press, 0u);
    EXPECT_EQ(pad->Release, 0x082u);
    EXPECT_EQ(pad->On, 0u);
    smpPadCheck();
    EXPECT_EQ(pad->Release, 0u);

    keyboard('z', 0, 0);
    smpPadCheck();
    keyboardup('z', 0, 0);
    keyboard('z', 0, 0);
    smpPadCheck();
    EXPECT_EQ(pad->Press, 0u);
    EXPECT_EQ(pad->Release, 0u);
    EXPECT_EQ(pad->On, 0x001u);
    keyboardup('z', 0, 0);
}

// The board's polls run apart from the frames. A press stays in them until a
// check finds it in two polls, so that the frame after that check, reading
// the answer to the poll before last, gets it; then they follow the key.
TEST_F(KernelPad, BoardPollsKeepAPressUntilTwoHaveCarriedItAtACheck)
{
    struct Case {
        const char* what;
        std::vector<int> polls;  // between checks, from the check that sees the tap
        int checks;              // through which the polls report it
    };
    const Case cases[] = {
        {"two polls in the first frame", {2, 0}, 1},
        {"one poll a frame", {1, 1, 1}, 2},
        {"one, then none, then three", {1, 0, 3, 0}, 3},
        {"none for two frames", {0, 0, 2, 1}, 3},
    };
    for (const Case& c : cases) {
        smpPadCheck();
        smpPadCheck();
        special(101, 0, 0);
        specialup(101, 0, 0);
        smpPadCheck();
        int reported = 0;
        for (size_t n = 0; n < c.polls.size(); ++n) {
            bool carried = false;
            for (int p = 0; p < c.polls[n]; ++p) {
                carried = (smpPadPoll(1) & 0x010u) != 0 || carried;
            }
            if (c.polls[n] > 0 && carried) {
                reported = int(n) + 1;
            }
            smpPadCheck();
        }
        EXPECT_EQ(reported, c.checks) << c.what;
        EXPECT_EQ(smpPadPoll(1), 0u) << c.what;
    }
    // A held key is reported while it is held, and not once it is let go.
    special(100, 0, 0);
    smpPadCheck();
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(smpPadPoll(1), 0x040u);
    }
    smpPadCheck();
    EXPECT_EQ(smpPadPoll(1), 0x040u);
    specialup(100, 0, 0);
    smpPadCheck();
    EXPECT_EQ(smpPadPoll(1), 0u);
}

// Key events as the X server sends them to the game's window, several
// between two frames.
TEST(KernelPadWindow, KeysBetweenTwoFramesArePressesAndARepeatIsNoRelease)
{
    testsupport::GlWindow win;
    ASSERT_TRUE(win.open(64, 48)) << "needs an X display (scripts/with-display)";
    Display* dpy = smpGlxSys.Display;
    smpPadInit();
    // The server sends a held key's repeats without a release before each.
    Bool supported = False;
    XkbGetDetectableAutoRepeat(dpy, &supported);
    EXPECT_TRUE(supported);
    auto frame = [] {
        smpGlxMainExe();
        smpPadCheck();
    };
    auto send = [&](int htype, KeySym hsym) {
        XEvent e{};
        e.xkey.type = htype;
        e.xkey.display = dpy;
        e.xkey.window = smpGlxSys.CurrentWindow->Win;
        e.xkey.root = smpGlxSys.Root;
        e.xkey.same_screen = True;
        e.xkey.keycode = XKeysymToKeycode(dpy, hsym);
        XSendEvent(dpy, e.xkey.window, True, htype == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    };
    frame();  // the window takes key events from here on
    XSync(dpy, False);

    send(KeyPress, XK_Up);
    send(KeyRelease, XK_Up);
    send(KeyPress, XK_space);
    send(KeyRelease, XK_space);
    XSync(dpy, False);
    frame();
    SMPPAD_STATUS* pad = smpPadGet(1);
    EXPECT_EQ(pad->Press, Uint32(SMPPAD_UP | SMPPAD_SPACE));
    frame();
    EXPECT_EQ(pad->Release, Uint32(SMPPAD_UP | SMPPAD_SPACE));
    EXPECT_EQ(pad->On, 0u);

    // Held across frames, with the repeats' presses.
    send(KeyPress, XK_Right);
    XSync(dpy, False);
    frame();
    EXPECT_EQ(pad->Press, Uint32(SMPPAD_RIGHT));
    for (int f = 0; f < 3; ++f) {
        send(KeyPress, XK_Right);
        XSync(dpy, False);
        frame();
        EXPECT_EQ(pad->Press, 0u) << f;
        EXPECT_EQ(pad->On, Uint32(SMPPAD_RIGHT)) << f;
    }
    send(KeyRelease, XK_Right);
    XSync(dpy, False);
    frame();
    EXPECT_EQ(pad->Release, Uint32(SMPPAD_RIGHT));
    smpPadInit();
}

TEST(Kernel, TimerCountsAndWraps)
{
    EXPECT_EQ(smpTmrDiff(5, 0xfffffffbu), 10u);
    EXPECT_EQ(smpTmrDiff(1000, 250), 750u);

    testsupport::FakeClock clock;
    clock.advance(999999);  // start with a microsecond part near the top
    smpTmrSetClock(&clock);
    EXPECT_EQ(smpTmrGet(), 0u);
    clock.advance(2);  // borrows across the second
    EXPECT_EQ(smpTmrGet(), 2u);
    Uint32 before = smpTmrGet();
    clock.advance(4294967296LL + 7);  // one full wrap and a bit
    Uint32 after = smpTmrGet();
    EXPECT_EQ(smpTmrDiff(after, before), 7u);
    smpTmrSetClock(nullptr);
}

TEST(Kernel, MemoryWrappers)
{
    smpMemFree(nullptr);
    auto* p = static_cast<Uint8*>(smpMemAlloc(16));
    smpMemSet(p, 0xab, 16);
    Uint8 copy[16];
    smpMemCopy(copy, p, 16);
    EXPECT_EQ(copy[0], 0xab);
    EXPECT_EQ(copy[15], 0xab);
    smpMemFree(p);
}
