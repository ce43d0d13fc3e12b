#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "kernel/tallowmir/smpglxh/smpglxsys.h"
#include "kernel/timer.h"
#include "service/application.h"
#include "spine/spine_support.h"
#include "support/gl_window.h"
#include "support/test_support.h"

namespace {

// A clock on which each sleep lasts longer than asked by m_oversleep, and
// work between frames is simulated with advance().
class WorkClock : public testsupport::FakeClock {
public:
    void sleepUs(int64_t us) override
    {
        m_sleeps.push_back(us);
        advance(us + m_oversleep);
    }
    int64_t m_oversleep = 0;
    std::vector<int64_t> m_sleeps;
};

class SpineGraphicsFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::keepDisplayServer()) << "needs an X display (scripts/with-display)";
        testing::internal::CaptureStderr();  // the screen-mode message
        bool made = clGraphics::create(clGraphicParam(64, 48, 60, true), m_clock);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(made);
    }
    void TearDown() override { clGraphics::destroy(); }

    WorkClock m_clock;
};

}  // namespace

TEST_F(SpineGraphicsFrame, PacingSleepsOutThePeriodAndCarriesTheOvershoot)
{
    clGraphics& g = clGraphics::getInstance();
    const int P = 16666;
    struct Frame {
        int64_t work;       // time spent between two syncs
        int64_t oversleep;  // how much longer the sleep lasts than asked
        bool skip;
        int64_t slept;      // the sleep asked for (-1: none)
        int remain;         // overshoot carried into the next frame
        float diff;         // the frame's measured length, seconds
    } frames[] = {
        {0, 0, false, P, 0, 0.0f},                      // first frame: nothing to measure yet
        {5000, 300, false, 11666, 300, 16966e-6f},
        {5000, 0, false, 11366, 0, 16366e-6f},           // the carry shortens the next sleep
        {20000, 0, false, -1, 0, 20000e-6f},             // overrun: no sleep
        {0, 40000, false, P, P, 56666e-6f},              // carry clamped to one period
        {0, 0, false, -1, 0, 0.0f},                      // a full carry leaves no sleep
        {7000, 0, true, -1, 0, 0.0f},                    // skipSync: no pacing, stopwatch restarted
        {1000, 0, false, 15666, 0, 1000e-6f + 15666e-6f},
    };
    int n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE("frame " + std::to_string(++n));
        m_clock.advance(f.work);
        m_clock.m_oversleep = f.oversleep;
        m_clock.m_sleeps.clear();
        if (f.skip) {
            g.skipSync();
        }
        float before = g.getDiffTime();
        g.sync();
        EXPECT_EQ(m_clock.m_sleeps, f.slept < 0 ? std::vector<int64_t>{} : std::vector<int64_t>{f.slept});
        EXPECT_EQ(g.getElapseRemain(), f.remain);
        EXPECT_FLOAT_EQ(g.getDiffTime(), f.skip ? before : f.diff);
    }
}

TEST_F(SpineGraphicsFrame, PacingIgnoresASteppedWallClock)
{
    clGraphics& g = clGraphics::getInstance();
    g.sync();
    m_clock.advance(4000);
    m_clock.stepWall(-3600LL * 1000000);
    m_clock.m_sleeps.clear();
    g.sync();
    EXPECT_EQ(m_clock.m_sleeps, std::vector<int64_t>{12666});
}

TEST_F(SpineGraphicsFrame, SyncTimeGivesTheFramePeriodInWholeMicroseconds)
{
    clGraphics& g = clGraphics::getInstance();
    struct Case {
        float hz;
        int micro;
    } cases[] = {{60.0f, 16666}, {30.0f, 33333}, {50.0f, 20000}, {0.0f, 1000000}, {-5.0f, 1000000}};
    for (const Case& c : cases) {
        g.setSyncTime(c.hz);
        EXPECT_EQ(g.getSyncTimeMicro(), c.micro) << c.hz;
    }
    EXPECT_FLOAT_EQ(g.setSyncTime(60.0f), 1.0f);
}

namespace {

uint32_t rgba(float r, float g, float b)
{
    return (uint32_t(r * 255) << 24) | (uint32_t(g * 255) << 16) | (uint32_t(b * 255) << 8) | 0xff;
}

// A sequence whose fiber, on its own thread, records the colour it wants on
// screen; its draw callback turns that into GL on the main thread.
class ColourSequence : public clFiber, public clGraphics::clCallback {
public:
    ColourSequence(float r, float g, float b, emSeqId next) : m_want{r, g, b}, m_next(next) {}
    ~ColourSequence() override
    {
        if (clGraphics::getInstance().getCallback() == this) {
            clGraphics::getInstance().setCallback(nullptr);
        }
    }
    void* run(void*) override
    {
        for (int frame = 1;; ++frame) {
            for (int i = 0; i < 3; ++i) {
                m_colour[i] = m_want[i];  // the request: plain state, no GL here
            }
            if (frame == 3) {
                clApplication::getInstance().getSequencer()->setSeqId(m_next, false);
            }
            yield();
        }
    }
    void draw() override
    {
        glClearColor(m_colour[0], m_colour[1], m_colour[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

private:
    float m_want[3];
    float m_colour[3] = {0.0f, 0.0f, 0.0f};
    emSeqId m_next;
};

emSeqId runColour(float r, float g, float b, emSeqId next)
{
    clApplication& app = clApplication::getInstance();
    if (clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr()) {
        ColourSequence* seq = slot->place<ColourSequence>(r, g, b, next);
        clGraphics::getInstance().setCallback(seq);
        slot->start<ColourSequence>(nullptr);
    }
    app.runPre();
    app.run();
    app.runPost();
    return app.getSequencer()->getSeqId();
}

}  // namespace

TEST_F(SpineGraphicsFrame, ThreeSequencesChainThroughFiberSlotsAndShowWhatTheirFibersAsked)
{
    clApplication::create();
    clInputDevice::create();
    spinetest::CountingErrorDisp* disp = spinetest::CountingErrorDisp::install();
    // The error display draws after the frame's picture and before the swap:
    // read what this frame shows there.
    std::vector<uint32_t> shown;
    disp->m_on_draw = [&](int) { shown.push_back(testsupport::GlWindow::readPixel(32, 24)); };

    // The flow: red leads to green, green to blue, blue ends it.
    emSeqId id = runColour(1, 0, 0, SEQ_ID_TITLE);
    while (id != SEQ_ID_EXIT) {
        ASSERT_TRUE(id == SEQ_ID_TITLE || id == SEQ_ID_ADV) << id;
        id = id == SEQ_ID_TITLE ? runColour(0, 1, 0, SEQ_ID_ADV) : runColour(0, 0, 1, SEQ_ID_EXIT);
    }

    const uint32_t R = rgba(1, 0, 0), G = rgba(0, 1, 0), B = rgba(0, 0, 1), K = rgba(0, 0, 0);
    // Per sequence: three frames to the request, one more while it freezes,
    // and the frame that reaps it draws no callback.
    EXPECT_EQ(shown, (std::vector<uint32_t>{R, R, R, R, K, G, G, G, G, K, B, B, B, B, K}));
    EXPECT_FALSE(clApplication::getInstance().getFiberManager()->getMember());

    clApplication::destroy();
    clInputDevice::destroy();
    clErrorDisp::destroy();
}

// The stamp is on the pacing clock: setting the time of day between two
// frames moves it by the frame's length only.
TEST_F(SpineGraphicsFrame, EachSwapStampsTheFrameClockButASkippedSyncDoesNot)
{
    clGraphics& g = clGraphics::getInstance();
    const int64_t mono = m_clock.monotonicUs();  // 1000 s on the fake clock
    ASSERT_EQ(mono, 1000000000);
    g.sync();
    EXPECT_EQ(clTimer::frameTod.tv_sec, 1000);
    EXPECT_EQ(clTimer::frameTod.tv_usec, 16666);
    m_clock.stepWall(-3600LL * 1000000);
    g.sync();
    EXPECT_EQ(clTimer::frameTod.tv_sec, 1000);
    EXPECT_EQ(clTimer::frameTod.tv_usec, 2 * 16666);
    const timeval stamped = clTimer::frameTod;
    m_clock.advance(5000);
    m_clock.m_sleeps.clear();
    g.skipSync();
    g.sync();
    EXPECT_TRUE(m_clock.m_sleeps.empty());
    EXPECT_EQ(clTimer::frameTod.tv_sec, stamped.tv_sec);
    EXPECT_EQ(clTimer::frameTod.tv_usec, stamped.tv_usec);
}

TEST(SpineGraphicsCreate, AWindowThatCannotOpenLeavesNoInstance)
{
    testsupport::FakeClock clock;
    const std::string display = getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(clGraphics::create(clGraphicParam(64, 48, 60, true), clock));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(clGraphics::isLive());
    setenv("DISPLAY", display.c_str(), 1);
}

// The window opens where KELMOR_WINDOW_POSITION says, and at the top left
// corner for anything that is not two places.
TEST(SpineGraphicsCreate, TheWindowOpensWhereTheEnvironmentSays)
{
    ASSERT_TRUE(testsupport::keepDisplayServer()) << "needs an X display (scripts/with-display)";
    struct Case {
        const char* position;
        int x, y;
    };
    const Case cases[] = {{"680,384", 680, 384}, {"40,30x", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        testsupport::FakeClock clock;
        setenv("KELMOR_WINDOW_POSITION", c.position, 1);
        testing::internal::CaptureStderr();
        const bool made = clGraphics::create(clGraphicParam(64, 48, 60, true), clock);
        testing::internal::GetCapturedStderr();
        unsetenv("KELMOR_WINDOW_POSITION");
        ASSERT_TRUE(made);
        EXPECT_EQ(smpGlxGet(100), c.x);
        EXPECT_EQ(smpGlxGet(101), c.y);
        clGraphics::destroy();
    }
}
