/*
 * Drives the smpGlx window layer on a 64x48 window that the fixture opens for each test. The tests
 * cover clearing and reading pixels, the one-window limit, and how setting or clearing callbacks
 * changes the window's EventMask and ButtonUses. They also check what smpGlxMainExe delivers from
 * X events sent to the window. A first smpGlxMainExe selects the events for the callbacks set, and
 * senders call XSync so the server has queued the events before the next smpGlxMainExe drains
 * them. The last tests cover deferred work flags, the X error handler and choosing a video mode by
 * size and refresh rate.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "kernel/tallowmir/smpglxh/smpglxsys.h"
#include "support/gl_window.h"

namespace {

class SpineWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_win.open(64, 48)) << "needs an X display (scripts/with-display)"; }
    // Every check reads the single current window held in the global smpGlxSys.
    SMPGLX_WINDOW* w() { return smpGlxSys.CurrentWindow; }

    testsupport::GlWindow m_win;
};

// Each callback appends one line here, so a test can compare the exact order and arguments of what
// was delivered.
std::vector<std::string> g_calls;
void onKey(unsigned char key, int, int) { g_calls.push_back("key " + std::to_string(key)); }
void onKeyUp(unsigned char key, int, int) { g_calls.push_back("keyup " + std::to_string(key)); }
void onSpecial(int key, int, int) { g_calls.push_back("special " + std::to_string(key)); }
void onReshape(int width, int height)
{
    g_calls.push_back("reshape " + std::to_string(width) + "x" + std::to_string(height));
}
void onEntry(int state) { g_calls.push_back("entry " + std::to_string(state)); }
void onMouse(int, int, int, int) {}
void onMotion(int, int) {}

// Builds a key event for the current window, with the keycode looked up from the keysym, and sends
// it through the server. The XSync makes sure the event is queued before the next smpGlxMainExe.
void sendKey(int type, KeySym sym)
{
    XEvent e{};
    e.xkey.type = type;
    e.xkey.display = smpGlxSys.Display;
    e.xkey.window = smpGlxSys.CurrentWindow->Win;
    e.xkey.root = smpGlxSys.Root;
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(smpGlxSys.Display, sym);
    XSendEvent(smpGlxSys.Display, e.xkey.window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    XSync(smpGlxSys.Display, False);
}

// Sends an enter or leave event but does not sync. Callers send a batch and then call XSync once,
// so the events arrive together.
void sendCrossing(int type)
{
    XEvent e{};
    e.xcrossing.type = type;
    e.xcrossing.display = smpGlxSys.Display;
    e.xcrossing.window = smpGlxSys.CurrentWindow->Win;
    e.xcrossing.root = smpGlxSys.Root;
    e.xcrossing.same_screen = True;
    XSendEvent(smpGlxSys.Display, e.xcrossing.window, False, type == EnterNotify ? EnterWindowMask : LeaveWindowMask,
               &e);
}

}  // namespace

TEST_F(SpineWindow, ClearsAColourAndReadsItBack)
{
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(testsupport::GlWindow::readPixel(10, 10), 0xff00ffffu);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // (63,47) is the far corner of the 64x48 window, so the clear covers the whole surface.
    EXPECT_EQ(testsupport::GlWindow::readPixel(63, 47), 0x00ff00ffu);
}

TEST_F(SpineWindow, OnlyOneWindowAtATime)
{
    SMPGLX_WINDOW* second = smpGlxAllocateWindow();
    ASSERT_NE(second, nullptr);
    SMPGLX_WINDOW* current = w();
    // The second create returns 0 and leaves the current window in place. The second window never
    // gets an X window, and dispose frees the allocation.
    EXPECT_EQ(smpGlxCreateWindow(second, "second"), 0);
    EXPECT_EQ(w(), current);
    EXPECT_EQ(second->Win, 0u);
    smpGlxDisposeWindow(&second);
}

TEST_F(SpineWindow, KeysReachTheirCallbacksAsCharactersAndSpecialCodes)
{
    g_calls.clear();
    smpGlxSetKeyboardFunc(onKey);
    smpGlxSetKeyboardUpFunc(onKeyUp);
    smpGlxSetSpecialFunc(onSpecial);
    smpGlxMainExe();  // selects the key events
    sendKey(KeyPress, XK_a);
    sendKey(KeyPress, XK_F3);
    sendKey(KeyPress, XK_KP_Prior);
    sendKey(KeyRelease, XK_a);
    sendKey(KeyPress, XK_KP_Delete);
    smpGlxMainExe();
    // As expected here, a printable key arrives as its character, function and keypad navigation
    // keys as special codes, a release through the key-up callback, and keypad Delete as character
    // 127.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"key 97", "special 3", "special 104", "keyup 97", "key 127"}));
    smpGlxSetKeyboardFunc(nullptr);
    smpGlxSetKeyboardUpFunc(nullptr);
    smpGlxSetSpecialFunc(nullptr);
    // Clearing all three key callbacks drops both key masks from the window.
    EXPECT_EQ(w()->EventMask & (KeyPressMask | KeyReleaseMask), 0);
}

TEST_F(SpineWindow, MouseAndMotionCallbacksShareTheButtonEvents)
{
    long before = w()->EventMask;
    smpGlxSetMouseFunc(onMouse);
    smpGlxSetMotionFunc(onMotion);
    // ButtonUses counts the callbacks that need button events. Mouse and motion add one each, and
    // both share ButtonPressMask.
    EXPECT_EQ(w()->ButtonUses, 2);
    EXPECT_EQ(w()->EventMask & (ButtonPressMask | Button1MotionMask), ButtonPressMask | Button1MotionMask);
    smpGlxSetMouseFunc(onMouse);  // a replacement changes nothing else
    EXPECT_EQ(w()->ButtonUses, 2);
    smpGlxSetMouseFunc(nullptr);
    EXPECT_NE(w()->EventMask & ButtonPressMask, 0) << "the motion callback still needs the buttons";
    smpGlxSetMotionFunc(nullptr);
    EXPECT_EQ(w()->ButtonUses, 0);
    // Once both callbacks are gone, the mask is back to exactly what it was before.
    EXPECT_EQ(w()->EventMask, before);
}

TEST_F(SpineWindow, LeaveFollowedByEnterIntoTheSameWindowReportsNeither)
{
    g_calls.clear();
    smpGlxSetEntryFunc(onEntry);
    smpGlxMainExe();  // selects enter and leave
    sendCrossing(EnterNotify);
    // Within one drain, a leave followed by an enter into the same window is dropped as a pair, so
    // this batch reports only the first enter.
    sendCrossing(LeaveNotify);
    sendCrossing(EnterNotify);
    XSync(smpGlxSys.Display, False);
    smpGlxMainExe();
    sendCrossing(LeaveNotify);
    XSync(smpGlxSys.Display, False);
    smpGlxMainExe();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"entry 1", "entry 0"}));
    smpGlxSetEntryFunc(nullptr);
    // Removing the entry callback resets EntryState to -1.
    EXPECT_EQ(w()->EntryState, -1);
}

TEST_F(SpineWindow, ReshapeOnlyWhenTheSizeChanges)
{
    g_calls.clear();
    smpGlxSetReshapeFunc(onReshape);
    // Resizing to the current size and moving the window do not change the size, so no reshape is
    // reported.
    XResizeWindow(smpGlxSys.Display, w()->Win, 64, 48);
    XMoveWindow(smpGlxSys.Display, w()->Win, 5, 5);
    XSync(smpGlxSys.Display, False);
    smpGlxMainExe();
    EXPECT_TRUE(g_calls.empty());
    XResizeWindow(smpGlxSys.Display, w()->Win, 80, 40);
    XSync(smpGlxSys.Display, False);
    smpGlxMainExe();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"reshape 80x40"}));
    EXPECT_EQ(smpGlxGet(102), 80);
    EXPECT_EQ(smpGlxGet(104), -1);
    smpGlxSetReshapeFunc(nullptr);
    EXPECT_NE(w()->ReshapeFunc, nullptr) << "null restores the viewport-setting default";
}

TEST_F(SpineWindow, FullScreenWithoutAMatchingModeKeepsTheWindowAndSaysSo)
{
    // The work mask is saved so the test can show that the unsupported request queued no work.
    unsigned int work = w()->WorkMask;
    testing::internal::CaptureStderr();
    smpGlxFullScreen(123, 45, 60);
    std::string err = testing::internal::GetCapturedStderr();
    // 123x45 matches no mode, so the request is reported and refused. Full screen stays off, and
    // the window keeps its work mask.
    EXPECT_NE(err.find("Change Resolution[123,45](VSync=60[Hz]) is not supported.\n"), std::string::npos) << err;
    EXPECT_EQ(smpGlxSys.FullScreenEnable, 0);
    EXPECT_EQ(w()->WorkMask, work);
}

TEST_F(SpineWindow, FailedXRequestIsReportedAndTheProgramGoesOn)
{
    testing::internal::CaptureStderr();
    // This destroys a window id the test never created. The XSync makes the server's error reach
    // the handler now, and the handler prints it and returns.
    XDestroyWindow(smpGlxSys.Display, 0x7ffffff0);
    XSync(smpGlxSys.Display, False);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("X error"), std::string::npos);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Drawing still works after the error, so the handler did not end the program.
    EXPECT_EQ(testsupport::GlWindow::readPixel(1, 1), 0x0000ffffu);
}

TEST_F(SpineWindow, FullScreenWorkDropsDecorationsAndAppliesTheGeometryInOnePass)
{
    // What a matched mode leaves for the next pass (no video modes under Xvfb).
    Display* dpy = smpGlxSys.Display;
    // The atom and the desired geometry are set by hand, as a matched mode would leave them.
    smpGlxSys.MotifHints = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
    w()->DesiredX = 0;
    w()->DesiredY = 0;
    w()->DesiredWidth = 96;
    w()->DesiredHeight = 72;
    w()->DesiredConfMask = CWX | CWY | CWWidth | CWHeight;
    // Map, configure and full-screen work are queued together, and a single smpGlxMainExe is
    // expected to carry out all three.
    smpGlxPutOnWorkList(w(), SMPGLX_WORK_MAP | SMPGLX_WORK_CONFIGURE | SMPGLX_WORK_FULL_SCREEN);
    smpGlxMainExe();
    XSync(dpy, False);
    // Releases any pointer grab so later tests run without it.
    XUngrabPointer(dpy, CurrentTime);

    // After one pass, both the work mask and the desired configuration mask are clear.
    EXPECT_EQ(w()->WorkMask, 0u);
    EXPECT_EQ(w()->DesiredConfMask, 0);
    XWindowAttributes attr;
    ASSERT_TRUE(XGetWindowAttributes(dpy, w()->Win, &attr));
    EXPECT_EQ(attr.width, 96);
    EXPECT_EQ(attr.height, 72);

    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(dpy, w()->Win, smpGlxSys.MotifHints, 0, 16, False, AnyPropertyType, &type,
                                 &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr) << "no decorations hint";
    EXPECT_EQ(type, smpGlxSys.MotifHints);
    EXPECT_EQ(format, 32);
    // The hint holds 4 values: the first sets the decorations flag, and the third asks for no
    // decorations.
    ASSERT_EQ(count, 4u);
    const long* hints = reinterpret_cast<const long*>(data);
    EXPECT_EQ(hints[0], 2) << "decorations given";
    EXPECT_EQ(hints[2], 0) << "and none";
    XFree(data);

    XSizeHints sh;
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(dpy, w()->Win, &sh, &supplied));
    // The window manager hints carry the size and position as user-specified, with the new 96x72
    // size.
    EXPECT_EQ(sh.flags & (USPosition | USSize), USPosition | USSize);
    EXPECT_EQ(sh.width, 96);
    EXPECT_EQ(sh.height, 72);
}

TEST(SpineWindowModes, FirstModeOfTheSizeWithinOneHertzIsTaken)
{
    // Rates: dot clock (kHz) * 1000 / (htotal * vtotal).
    auto mode = [](int w, int h, unsigned clock, int ht, int vt) {
        XF86VidModeModeInfo m{};
        m.hdisplay = static_cast<unsigned short>(w);
        m.vdisplay = static_cast<unsigned short>(h);
        m.dotclock = clock;
        m.htotal = static_cast<unsigned short>(ht);
        m.vtotal = static_cast<unsigned short>(vt);
        return m;
    };
    // The rates are 59500*1000/(1000*1000) = 59.5 Hz, 60.2 Hz and 61.0 Hz, all at 1280x768.
    XF86VidModeModeInfo m595 = mode(1280, 768, 59500, 1000, 1000);
    XF86VidModeModeInfo m602 = mode(1280, 768, 60200, 1000, 1000);
    XF86VidModeModeInfo m61 = mode(1280, 768, 61000, 1000, 1000);
    XF86VidModeModeInfo zero = mode(1280, 768, 0, 1000, 1000);
    XF86VidModeModeInfo other = mode(1024, 768, 60000, 1000, 1000);
    struct Case {
        std::vector<XF86VidModeModeInfo*> modes;
        int want;
    } cases[] = {
        {{&m595, &m602}, 0},
        {{&m602, &m595}, 0},
        {{&m61}, -1},  // exactly 1 Hz away
        {{&other, &zero}, 1},  // no clock counts as 60 Hz
        {{&other}, -1},
    };
    for (Case& c : cases) {
        // Both of the first two orders return index 0, because the first mode within range wins
        // over a closer one. At exactly 1 Hz away, 61 Hz is rejected. A zero clock counts as 60
        // Hz, so it is taken at index 1, and a mode of another size is never taken.
        EXPECT_EQ(smpGlxFindMode(c.modes.data(), static_cast<int>(c.modes.size()), 1280, 768, 60), c.want);
    }
    EXPECT_FLOAT_EQ(smpGlxModeRate(59500, 1000, 1000), 59.5f);
    // A zero htotal also yields 60 Hz instead of dividing by zero.
    EXPECT_FLOAT_EQ(smpGlxModeRate(60000, 0, 1000), 60.0f);
}
