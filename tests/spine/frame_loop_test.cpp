/*
 * Tests the frame loop each sequence runs: runPre, run until a sequence id is requested, runPost,
 * then read the id from the sequencer. A RequestFiber in the application's fiber manager asks for
 * an id in a chosen frame. The CountingErrorDisp counts draws, and its on-draw hook lets a test
 * act inside a frame. Device 0 is replaced so that a test can hold the test switch. The tests
 * cover when run returns, first request wins, the test switch turning into SEQ_ID_TEST_MODE, error
 * mode, and a missing input device.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kernel/error_disp.h"
#include "kernel/error_loop.h"
#include "kernel/input_device.h"
#include "service/application.h"
#include "spine/spine_support.h"

namespace {

using spinetest::CountingErrorDisp;

// Stands in for device 0 so that a test can hold the test switch.
class TestSwitchDevice : public clInputInterface {
public:
    // Reports only bits that are both set in m_on and asked for in mask; an m_on of 0 means
    // nothing is pressed.
    bool chkOnSW(tdSwitch mask) const override { return (m_on & mask) != 0; }
    tdSwitch getOnSW(tdSwitch mask) const override { return m_on & mask; }
    tdSwitch m_on = 0;
};

// A sequence that requests an id in frame at (never when at is 0) and keeps
// yielding.
class RequestFiber : public clFiber, public clGraphics::clCallback {
public:
    RequestFiber(emSeqId id, int at, int* destroyed) : m_id(id), m_at(at), m_destroyed(destroyed) {}
    // Counts destruction into the fixture's m_destroyed, showing that the loop reaped the fiber.
    ~RequestFiber() override { ++*m_destroyed; }
    void* run(void*) override
    {
        for (int frame = 1;; ++frame) {
            if (frame == m_at) {
                // The request does not end the fiber; it keeps yielding until the loop ends it.
                clApplication::getInstance().getSequencer()->setSeqId(m_id, false);
            }
            yield();
        }
    }

private:
    emSeqId m_id;
    int m_at;
    int* m_destroyed;
};

// What every sequence function does: place its fiber, run the frame loop,
// answer the next id.
emSeqId runSequence(emSeqId id, int at, int* destroyed)
{
    clApplication& app = clApplication::getInstance();
    // With no free slot, the loop runs without a fiber and returns only on a request from
    // elsewhere, such as the test switch.
    if (clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr()) {
        slot->place<RequestFiber>(id, at, destroyed);
        slot->start<RequestFiber>(nullptr);
    }
    app.runPre();
    app.run();
    app.runPost();
    return app.getSequencer()->getSeqId();
}

class SpineFrameLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Error mode left by an earlier test would otherwise change how the loop runs from its
        // first frame.
        l_error_in = false;
        clApplication::create();
        clInputDevice::create();
        clInputDevice& devices = clInputDevice::getInstance();
        // The replacement takes device 0's list entry; the fixture keeps only a plain pointer to
        // set m_on.
        delete devices.m_device_list[0];
        devices.m_device_list[0] = m_device = new TestSwitchDevice();
        m_disp = CountingErrorDisp::install();
    }
    void TearDown() override
    {
        clApplication::destroy();
        clInputDevice::destroy();
        clErrorDisp::destroy();
        // Cleared again because the error-stop test leaves error mode set.
        l_error_in = false;
    }
    void pressTest(bool on) { m_device->m_on = on ? SW_TEST : 0; }

    TestSwitchDevice* m_device = nullptr;
    CountingErrorDisp* m_disp = nullptr;
    int m_destroyed = 0;
};

}  // namespace

TEST_F(SpineFrameLoop, RequestInTheFirstFrameReturnsAtTheTopOfTheFourthFrame)
{
    EXPECT_EQ(runSequence(SEQ_ID_TITLE, 1, &m_destroyed), SEQ_ID_TITLE);
    // A request in frame 1 gives three draws. The fiber is already destroyed and the manager empty
    // when run returns.
    EXPECT_EQ(m_disp->m_draws, 3);
    EXPECT_EQ(m_destroyed, 1);
    EXPECT_FALSE(clApplication::getInstance().getFiberManager()->getMember());
}

TEST_F(SpineFrameLoop, FirstRequestWinsAndALatchedTestSwitchActsInTheNextSequence)
{
    // The test switch goes down in the frame in which the sequence asks for 20.
    m_disp->m_on_draw = [this](int frame) {
        if (frame == 1) {
            pressTest(true);
        }
    };
    // INCOIN, asked for first in frame 1, wins over the test switch pressed during that frame's
    // draw.
    EXPECT_EQ(runSequence(SEQ_ID_TITLE_INCOIN, 1, &m_destroyed), SEQ_ID_TITLE_INCOIN);
    m_disp->m_on_draw = nullptr;
    m_disp->m_draws = 0;
    // With at = 0 this fiber never asks, and the switch is still held from the previous sequence.
    // The result is TEST_MODE, again after three draws.
    EXPECT_EQ(runSequence(SEQ_ID_TITLE, 0, &m_destroyed), SEQ_ID_TEST_MODE);
    EXPECT_EQ(m_disp->m_draws, 3);
}

TEST_F(SpineFrameLoop, WithoutAFiberTheLoopRunsUntilTheTestSwitchAsks)
{
    clApplication& app = clApplication::getInstance();
    // The switch is down only in frame 5, and five draws show that the loop returns before drawing
    // frame 6.
    m_disp->m_on_draw = [this](int frame) { pressTest(frame == 5); };
    app.runPre();
    app.run();
    EXPECT_EQ(app.getSequencer()->getSeqId(), SEQ_ID_TEST_MODE);
    EXPECT_EQ(m_disp->m_draws, 5) << "returns at the top of the frame after the request";
}

TEST_F(SpineFrameLoop, TestModeFlagKeepsTheTestSwitchFromAskingForTestMode)
{
    // With the flag set, the held switch is ignored, and the only request is EXIT in frame 4.
    clApplication::getInstance().setTestModeFlag(true);
    pressTest(true);
    EXPECT_EQ(runSequence(SEQ_ID_EXIT, 4, &m_destroyed), SEQ_ID_EXIT);
}

TEST_F(SpineFrameLoop, ErrorStopEndsTheSequenceAndTheTestSwitchReplacesAPendingId)
{
    emSeqId from_error_loop = SEQ_ID_NOTHING;
    int error_frames = 0;
    int updates_in_error_mode[2] = {-1, -1};
    m_disp->m_on_draw = [&](int frame) {
        if (!l_error_in) {
            if (frame == 2) {
                // SeqErrorLoop runs its own frames from inside frame 2's draw, with l_error_in
                // set. Its draws are counted by the branch below.
                from_error_loop = SeqErrorLoop(ERROR_ID_NO);
            }
            return;
        }
        ++error_frames;
        // Records the device update count in the first and in the latest error frame, so equal
        // values mean nothing updated devices in between.
        updates_in_error_mode[error_frames == 1 ? 0 : 1] = m_disp->m_updates;
        if (error_frames == 5) {
            // Some party asks for a sequence in the frame the test switch goes down.
            clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_TITLE, false);
            pressTest(true);
        }
    };
    emSeqId result = runSequence(SEQ_ID_NOTHING, 0, &m_destroyed);

    EXPECT_EQ(from_error_loop, SEQ_ID_TEST_MODE);
    EXPECT_EQ(result, SEQ_ID_TEST_MODE);
    EXPECT_EQ(m_destroyed, 1) << "the sequence's fiber is ended by the error stop";
    // The request and press come in error frame 5; two more frames reap the error loop's fiber,
    // for 7 in all.
    EXPECT_EQ(error_frames, 7) << "the error loop's fiber is reaped in the two frames after the request";
    EXPECT_EQ(updates_in_error_mode[0], updates_in_error_mode[1]) << "no device updates in error mode";
    EXPECT_FALSE(clApplication::getInstance().getFiberManager()->getMember());
}

TEST_F(SpineFrameLoop, NoInputDeviceEndsTheProcessWithCode1)
{
    clInputDevice::destroy();
    // The threadsafe style re-runs the test in a child process before the expected exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(clApplication::getInstance().run(), ::testing::ExitedWithCode(1), "no input device");
}

TEST(SpineSequencer, FirstRequestWinsUnlessForced)
{
    clSequencer s;
    EXPECT_EQ(s.getSeqId(), SEQ_ID_NOTHING);
    // The second plain request is ignored while one is pending; a forced one replaces it, and
    // clearSeq returns to SEQ_ID_NOTHING.
    s.setSeqId(SEQ_ID_ERROR, false);
    s.setSeqId(SEQ_ID_TITLE, false);
    EXPECT_EQ(s.getSeqId(), SEQ_ID_ERROR);
    s.setSeqId(SEQ_ID_TEST_MODE, true);
    EXPECT_EQ(s.getSeqId(), SEQ_ID_TEST_MODE);
    s.clearSeq();
    EXPECT_EQ(s.getSeqId(), SEQ_ID_NOTHING);
}
