#include <gtest/gtest.h>

#include "kernel/tallowmir/smpglxh/smpglxsys.h"
#include "kernel/tallowmir/smputil.h"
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
    EXPECT_EQ(smpPadHeld(1), 0x001u);
    EXPECT_EQ(smpPadHeld(2), 0u);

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

TEST_F(KernelPad, TapBetweenChecksLeavesNoTrace)
{
    smpPadCheck();
    keyboard('x', 0, 0);
    keyboardup('x', 0, 0);
    smpPadCheck();
    SMPPAD_STATUS* pad = smpPadGet(1);
    EXPECT_EQ(pad->Press, 0u);
    EXPECT_EQ(pad->Release, 0u);
    EXPECT_EQ(pad->On, 0u);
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
