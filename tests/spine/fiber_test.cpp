/*
 * Tests the fiber manager's slot lifecycle. A free slot is found with searchFiberControlPtr, a
 * fiber object is constructed in its work area with place, and its thread is launched with start.
 * Each fm.run() pass then resumes the live fibers once, in slot order. A kill freezes a fiber; the
 * passes after that mark the slot dead, then join the thread, destroy the object and clear the
 * slot. Log carries each fiber's frames, destructions, unwound locals and any code run after an
 * end, so the main thread can check them between passes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/fiber.h"

namespace {

typedef clFiberControl::emStatus St;

// What the fibers of one test did, written on their threads and read by the
// main thread between passes (strict turns make that safe).
struct Log {
    // One tag per resume, in resume order, so a vector such as {1, 2, 3, 3} records which slots
    // each pass ran.
    std::vector<int> frames;  // slot tag per resumed frame
    int destroyed = 0;        // objects destroyed
    int unwound = 0;          // locals of run destroyed
    // Bumped only by code that should not run once a fiber has been ended; UnendingFiber counts
    // each end it catches here.
    int kill_returned = 0;
};

// Its destructor runs only if the fiber's stack is unwound, so unwound shows that an end ran run's
// destructors.
struct Local {
    Log* log;
    ~Local() { ++log->unwound; }
};

// Runs frames; calls kill() on its own thread in frame kill_at (1-based), or
// returns from run after return_at frames.
class TestFiber : public clFiber {
public:
    // A kill_at or return_at of 0 never matches, because frames count from 1.
    TestFiber(Log* log, int tag, int kill_at, int return_at)
        : m_log(log), m_tag(tag), m_kill_at(kill_at), m_return_at(return_at)
    {
    }
    ~TestFiber() override { ++m_log->destroyed; }
    void* run(void*) override
    {
        Local local{m_log};
        for (int frame = 1;; ++frame) {
            m_log->frames.push_back(m_tag);
            // A kill on the fiber's own thread is expected not to return, so kill_returned stays 0
            // when it works.
            if (frame == m_kill_at) {
                kill();
                ++m_log->kill_returned;
            }
            if (frame == m_return_at) {
                return nullptr;
            }
            // Hands control back to the manager; the loop resumes here on the next pass.
            yield();
        }
    }

private:
    Log* m_log;
    int m_tag;
    int m_kill_at;
    int m_return_at;
};

// Returns nullptr and places nothing when every slot is taken. Otherwise the fiber waits in
// FIBER_WAKE_WAIT until the next pass.
clFiberControl* startFiber(clFiberManager& fm, Log& log, int tag, int kill_at = 0, int return_at = 0)
{
    clFiberControl* slot = fm.searchFiberControlPtr();
    if (slot != nullptr) {
        slot->place<TestFiber>(&log, tag, kill_at, return_at);
        slot->start<TestFiber>(nullptr);
    }
    return slot;
}

// Checks every byte of the slot's work area, so a reaped slot must hold no trace of the destroyed
// object.
bool allZero(const clFiberControl& slot)
{
    for (size_t i = 0; i < clFiberControl::WORK_SIZE; ++i) {
        if (slot.getWork()[i] != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Tags: the fiber kills itself in frame 2, then four passes take the slot from FIBER_RUN through
// FIBER_FREEZE and FIBER_DEAD to FIBER_NOUSED. The object is destroyed only in the last of those
// passes.
TEST(SpineFiber, SelfKillFreezesThenIsReapedTwoPassesLaterWithItsStackUnwound)
{
    clFiberManager fm;
    Log log;
    clFiberControl* slot = startFiber(fm, log, 1, /*kill_at=*/2);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getState(), clFiberControl::FIBER_WAKE_WAIT);
    EXPECT_TRUE(log.frames.empty()) << "the fiber must wait for its first resume";

    fm.run();  // frame 1
    EXPECT_EQ(slot->getState(), clFiberControl::FIBER_RUN);
    fm.run();  // frame 2: kill() on its own thread
    EXPECT_EQ(slot->getState(), clFiberControl::FIBER_FREEZE);
    fm.run();  // not resumed
    EXPECT_EQ(slot->getState(), clFiberControl::FIBER_DEAD);
    EXPECT_EQ(log.destroyed, 0);
    EXPECT_TRUE(fm.getMember());
    fm.run();  // joined, destroyed, free in the same pass
    EXPECT_EQ(slot->getState(), clFiberControl::FIBER_NOUSED);
    EXPECT_FALSE(fm.getMember());

    // Resumed in passes 1 and 2 only: the pass after the freeze does not run it.
    EXPECT_EQ(log.frames, (std::vector<int>{1, 1}));
    EXPECT_EQ(log.kill_returned, 0) << "kill() on the fiber's own thread must not return";
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(log.unwound, 1) << "the killed fiber's locals must be destroyed";
    EXPECT_TRUE(allZero(*slot));
}

TEST(SpineFiber, KillFromTheMainThreadStopsResumingAndEndsTheThread)
{
    clFiberManager fm;
    Log log;
    clFiberControl* slot = startFiber(fm, log, 1);
    fm.run();
    fm.run();
    // The test treats the start of the slot's work area as the TestFiber object that place
    // constructed there.
    TestFiber* fiber = reinterpret_cast<TestFiber*>(const_cast<unsigned char*>(slot->getWork()));
    EXPECT_FALSE(fiber->isKilled());
    // A kill from the main thread between passes just marks the fiber; it is not resumed again.
    fiber->kill();
    EXPECT_TRUE(fiber->isKilled());
    fm.run();
    // Two passes after the kill, the slot is free and run's local has been unwound, while frames
    // still holds only the two earlier resumes.
    fm.run();
    EXPECT_EQ(log.frames.size(), 2u) << "a frozen fiber is not resumed";
    EXPECT_EQ(slot->getState(), clFiberControl::FIBER_NOUSED);
    EXPECT_EQ(log.unwound, 1);
}

TEST(SpineFiber, KillAllLeavesFibersNotYetResumedAndReapsTheRunningOnes)
{
    clFiberManager fm;
    Log log;
    clFiberControl* a = startFiber(fm, log, 1);
    clFiberControl* b = startFiber(fm, log, 2);
    fm.run();
    clFiberControl* c = startFiber(fm, log, 3);  // placed after the pass: still waiting
    // Only a and b were ever resumed, so they freeze. c, which has never run, is left to start
    // normally.
    fm.killAll();
    EXPECT_EQ(a->getState(), clFiberControl::FIBER_FREEZE);
    EXPECT_EQ(b->getState(), clFiberControl::FIBER_FREEZE);
    EXPECT_EQ(c->getState(), clFiberControl::FIBER_WAKE_WAIT);
    fm.run();
    fm.run();
    EXPECT_EQ(a->getState(), clFiberControl::FIBER_NOUSED);
    EXPECT_EQ(b->getState(), clFiberControl::FIBER_NOUSED);
    EXPECT_EQ(c->getState(), clFiberControl::FIBER_RUN);
    // Slot order every pass: 1 2 in the first, then only 3.
    EXPECT_EQ(log.frames, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(log.destroyed, 2);
}

TEST(SpineFiber, NinthSequenceFindsNoSlotAndFreedSlotsAreTakenLowestFirst)
{
    clFiberManager fm;
    Log log;
    // Fills every slot; the single pass below logs eight tags, one per slot.
    for (int i = 0; i < clFiberManager::FIBER_MAX; ++i) {
        ASSERT_NE(startFiber(fm, log, i), nullptr);
    }
    EXPECT_EQ(fm.searchFiberControlPtr(), nullptr);
    EXPECT_EQ(fm.searchFiberControl(), -1);
    fm.run();
    EXPECT_EQ(log.frames, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    // Slot 5 is killed before slot 2, yet the search below still returns 2, showing that the
    // lowest free slot wins rather than the first one freed.
    reinterpret_cast<clFiber*>(const_cast<unsigned char*>(fm.getControl(5).getWork()))->kill();
    reinterpret_cast<clFiber*>(const_cast<unsigned char*>(fm.getControl(2).getWork()))->kill();
    fm.run();
    fm.run();
    EXPECT_EQ(fm.searchFiberControl(), 2);
    EXPECT_EQ(fm.searchFiberControlPtr(), &fm.getControl(2));
}

TEST(SpineFiber, FiberWhoseRunReturnsKeepsHandingBackUntilKilled)
{
    clFiberManager fm;
    Log log;
    // run returns in its first frame, destroying its Local, and the slot stays FIBER_RUN until
    // killed.
    clFiberControl* slot = startFiber(fm, log, 1, 0, /*return_at=*/1);
    for (int i = 0; i < 4; ++i) {
        fm.run();  // would wait for ever on an ended thread without the hand-back
    }
    EXPECT_EQ(slot->getState(), clFiberControl::FIBER_RUN);
    EXPECT_EQ(log.unwound, 1);
    fm.killAll();
    fm.run();
    fm.run();
    EXPECT_EQ(slot->getState(), clFiberControl::FIBER_NOUSED);
    EXPECT_EQ(log.destroyed, 1);
}

// Sequence code that catches everything still cannot keep a reaped fiber
// alive or hang the main thread.
class SwallowingFiber : public clFiber {
public:
    explicit SwallowingFiber(Log* log) : m_log(log) {}
    void* run(void*) override
    {
        try {
            for (;;) {
                yield();
            }
        } catch (...) {
            ++m_log->unwound;
        }
        yield();  // ends the thread again
        ++m_log->kill_returned;
        return nullptr;
    }

private:
    Log* m_log;
};

// One pass starts the fiber; after killAll, two more passes must free the slot even though run
// caught the end once.
TEST(SpineFiber, FiberThatCatchesItsEndIsStillReaped)
{
    clFiberManager fm;
    Log log;
    clFiberControl* slot = fm.searchFiberControlPtr();
    slot->place<SwallowingFiber>(&log);
    slot->start<SwallowingFiber>(nullptr);
    fm.run();
    fm.killAll();
    fm.run();
    fm.run();
    EXPECT_EQ(slot->getState(), clFiberControl::FIBER_NOUSED);
    EXPECT_EQ(log.unwound, 1);
    EXPECT_EQ(log.kill_returned, 0);
}

// Leaving the scope with two live fibers must destroy both objects and unwind both run stacks
// without any kill or extra pass.
TEST(SpineFiber, ManagerDestructionEndsLiveFibers)
{
    Log log;
    {
        clFiberManager fm;
        startFiber(fm, log, 1);
        startFiber(fm, log, 2);
        fm.run();
    }
    EXPECT_EQ(log.destroyed, 2);
    EXPECT_EQ(log.unwound, 2);
}

namespace {

// Throws a plain exception out of run in its second frame.
class ThrowingFiber : public clFiber {
public:
    explicit ThrowingFiber(Log* log) : m_log(log) {}
    ~ThrowingFiber() override { ++m_log->destroyed; }
    void* run(void*) override
    {
        Local local{m_log};
        m_log->frames.push_back(9);
        yield();
        m_log->frames.push_back(9);
        // Thrown out of run in its second frame; the manager logs it with the slot number and ends
        // only this fiber.
        throw std::runtime_error("the course table has no row 12");
    }

private:
    Log* m_log;
};

// A local whose destructor still yields, as sequence clean-up code may.
struct YieldingLocal {
    clFiber* fiber;
    Log* log;
    ~YieldingLocal()
    {
        // Runs while an end unwinds the stack; this yield must return at once for the increment
        // below to happen.
        fiber->yield();
        ++log->unwound;
    }
};

class YieldOnUnwindFiber : public clFiber {
public:
    explicit YieldOnUnwindFiber(Log* log) : m_log(log) {}
    ~YieldOnUnwindFiber() override { ++m_log->destroyed; }
    void* run(void*) override
    {
        YieldingLocal local{this, m_log};
        for (;;) {
            m_log->frames.push_back(5);
            yield();
        }
    }

private:
    Log* m_log;
};

}  // namespace

TEST(SpineFiber, PlainExceptionEndsOnlyItsFiberAndIsLogged)
{
    clFiberManager fm;
    Log log;
    clFiberControl* bad = fm.searchFiberControlPtr();
    bad->place<ThrowingFiber>(&log);
    bad->start<ThrowingFiber>(nullptr);
    clFiberControl* good = startFiber(fm, log, 1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 4; ++i) {
        fm.run();
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("fiber 0: the course table has no row 12"), std::string::npos) << err;
    // Pass 1 logs 9 then 1; in pass 2 the thrower logs 9 and throws. Passes 3 and 4 run only the
    // good fiber.
    EXPECT_EQ(log.frames, (std::vector<int>{9, 1, 9, 1, 1, 1})) << "the other fiber ran every frame";
    EXPECT_EQ(log.unwound, 1) << "the thrower's locals were destroyed";
    // It ended like a run that returned: handing back until killed and reaped.
    EXPECT_EQ(bad->getState(), clFiberControl::FIBER_RUN);
    EXPECT_EQ(good->getState(), clFiberControl::FIBER_RUN);
    // Two passes after killAll, both fibers are reaped, so both destructors have run.
    fm.killAll();
    fm.run();
    fm.run();
    EXPECT_EQ(bad->getState(), clFiberControl::FIBER_NOUSED);
    EXPECT_EQ(log.destroyed, 2);
}

TEST(SpineFiber, YieldFromADestructorWhileAKillUnwindsReturnsAtOnce)
{
    clFiberManager fm;
    Log log;
    clFiberControl* slot = fm.searchFiberControlPtr();
    slot->place<YieldOnUnwindFiber>(&log);
    slot->start<YieldOnUnwindFiber>(nullptr);
    fm.run();
    fm.run();
    fm.killAll();
    fm.run();
    fm.run();  // the kill unwinds run; the local's yield must not end the process
    EXPECT_EQ(slot->getState(), clFiberControl::FIBER_NOUSED);
    EXPECT_EQ(log.unwound, 1);
    EXPECT_EQ(log.destroyed, 1);
    // The frames come from the two passes before killAll; the unwinding local's yield adds none.
    EXPECT_EQ(log.frames.size(), 2u);
}

namespace {

// Sequence code that swallows its end at every yield and goes on for ever.
class UnendingFiber : public clFiber {
public:
    explicit UnendingFiber(Log* log) : m_log(log) {}
    ~UnendingFiber() override { ++m_log->destroyed; }
    void* run(void*) override
    {
        // Each end arrives at yield and is swallowed, so this loop never leaves by itself.
        for (;;) {
            try {
                yield();
            } catch (...) {
                ++m_log->kill_returned;
            }
        }
    }

private:
    Log* m_log;
};

// A fiber object whose own destructor yields.
class YieldingDestructorFiber : public TestFiber {
public:
    using TestFiber::TestFiber;
    // The destructor itself yields, so destroying the object during reaping re-enters yield.
    ~YieldingDestructorFiber() override { yield(); }
};

}  // namespace

TEST(SpineFiber, FibersThatRefuseToEndLeaveTheFrameLoopGoingOn)
{
    struct Case {
        const char* name;
        bool unending;
        const char* said;
        // The unending case keeps both threads (the parked one and the other fiber's), while the
        // other case keeps only the other fiber's thread.
        int threads_after_kill;  // of the two started; a parked fiber's thread lives on
    };
    for (Case c : {Case{"a fiber that catches every end", true, "fiber 0: went on for", 2},
                   Case{"a fiber whose destructor yields", false, "", 1}}) {
        SCOPED_TRACE(c.name);
        const int threads = clFiberControl::liveThreads();
        clFiberManager fm;
        Log log;
        clFiberControl* slot = fm.searchFiberControlPtr();
        if (c.unending) {
            slot->place<UnendingFiber>(&log);
            slot->start<UnendingFiber>(nullptr);
        } else {
            slot->place<YieldingDestructorFiber>(&log, 7, 0, 0);
            slot->start<YieldingDestructorFiber>(nullptr);
        }
        clFiberControl* other = startFiber(fm, log, 1);
        // Each start launches one thread, so two started fibers add two.
        EXPECT_EQ(clFiberControl::liveThreads(), threads + 2);
        fm.run();
        testing::internal::CaptureStderr();
        // Only slot 0's fiber is ended; the other keeps running.
        FiberKillSlot(slot);
        for (int i = 0; i < 3; ++i) {
            fm.run();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(slot->getState(), clFiberControl::FIBER_NOUSED);
        EXPECT_EQ(log.destroyed, 1);
        EXPECT_EQ(clFiberControl::liveThreads(), threads + c.threads_after_kill);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        if (c.unending) {
            // It caught YIELDS_AFTER_END plus one ends before the manager gave up on it and freed
            // the slot anyway.
            EXPECT_EQ(log.kill_returned, clFiberControl::YIELDS_AFTER_END + 1) << "each end it caught";
        }
        // The other fiber ran every frame, and the freed slot takes a new one.
        EXPECT_EQ(std::count(log.frames.begin(), log.frames.end(), 1), 4);
        EXPECT_EQ(other->getState(), clFiberControl::FIBER_RUN);
        // The freed slot 0 is the lowest free one, so the next fiber lands there and runs in the
        // next pass.
        EXPECT_EQ(startFiber(fm, log, 2), slot);
        fm.run();
        EXPECT_EQ(std::count(log.frames.begin(), log.frames.end(), 2), 1);
    }
}
