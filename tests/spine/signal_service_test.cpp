#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/signal_service.h"

namespace {

// One registered device: its callback appends its tag to a shared record
// under its own slot lock, as a device driver does.
struct Device {
    int key = -1;
    int tag = 0;
    int calls = 0;
    std::vector<int>* order = nullptr;
};

void tick(void* hparam)
{
    Device* d = static_cast<Device*>(hparam);
    clSignalService& s = clSignalService::getInstance();
    s.lockFromKey(d->key);
    ++d->calls;
    d->order->push_back(d->tag);
    s.unlockFromKey(d->key);
}

class SpineSignalService : public ::testing::Test {
protected:
    void SetUp() override { clSignalService::create(); }
    void TearDown() override { clSignalService::destroy(); }

    // Device state is read under the service lock (no tick runs meanwhile).
    int callsOf(Device& d)
    {
        clSignalService& s = clSignalService::getInstance();
        s.lock();
        int n = d.calls;
        s.unlock();
        return n;
    }
    // Waits (bounded) until the device has been called n times.
    bool waitCalls(Device& d, int n)
    {
        for (int i = 0; i < 2000; ++i) {
            if (callsOf(d) >= n) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

}  // namespace

TEST_F(SpineSignalService, CallsEveryRegisteredCallbackInSlotOrderEachTick)
{
    clSignalService& s = clSignalService::getInstance();
    std::vector<int> order;
    Device devs[3];
    for (int i = 0; i < 3; ++i) {
        devs[i].tag = i;
        devs[i].order = &order;
    }
    for (Device& d : devs) {
        s.add(tick, &d, &d.key);
    }
    EXPECT_EQ(devs[0].key, 0);
    EXPECT_EQ(devs[2].key, 2);
    ASSERT_TRUE(waitCalls(devs[2], 4));
    s.lock();
    // From the first tick that saw all three on, every tick calls 0, 1, 2.
    size_t first = 0;
    while (order[first] != 2) {
        ++first;
    }
    ASSERT_GE(order.size() - first - 1, 9u);
    for (size_t i = first + 1; i < order.size(); ++i) {
        EXPECT_EQ(order[i], static_cast<int>((i - first - 1) % 3)) << "at call " << i;
    }
    s.unlock();
}

TEST_F(SpineSignalService, SeventeenthRegistrationGetsNoSlotAndItsLocksDoNothing)
{
    clSignalService& s = clSignalService::getInstance();
    std::vector<int> order;
    Device devs[17];
    for (Device& d : devs) {
        d.order = &order;
        s.add(tick, &d, &d.key);
    }
    EXPECT_EQ(devs[15].key, 15);
    EXPECT_EQ(devs[16].key, -1);
    ASSERT_TRUE(waitCalls(devs[15], 2));
    EXPECT_EQ(callsOf(devs[16]), 0);
    s.lockFromKey(-1);
    s.unlockFromKey(-1);
}

TEST_F(SpineSignalService, RemovedCallbackNeverRunsAgainAndSlotIsNotReused)
{
    clSignalService& s = clSignalService::getInstance();
    std::vector<int> order;
    Device a;
    Device b;
    a.order = &order;
    b.order = &order;
    s.add(tick, &a, &a.key);
    s.add(tick, &b, &b.key);
    ASSERT_TRUE(waitCalls(a, 1));
    s.del(a.key);
    int after = callsOf(a);
    int b_then = callsOf(b);
    ASSERT_TRUE(waitCalls(b, b_then + 3));
    EXPECT_EQ(callsOf(a), after);

    Device c;
    c.order = &order;
    s.add(tick, &c, &c.key);
    EXPECT_EQ(c.key, 2);
}

TEST_F(SpineSignalService, HoldingTheServiceLockKeepsTicksOut)
{
    clSignalService& s = clSignalService::getInstance();
    std::vector<int> order;
    Device d;
    d.order = &order;
    s.add(tick, &d, &d.key);
    ASSERT_TRUE(waitCalls(d, 1));
    s.lock();
    int held = d.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(d.calls, held);
    s.unlock();
    EXPECT_TRUE(waitCalls(d, held + 1));
}

namespace {

// A clock that the service thread sleeps on: each sleep is recorded and moves
// time on by what was asked (after a short real pause, so the thread does not
// spin); a callback moves it on by the work it simulates.
class TickClock : public clClock {
public:
    int64_t monotonicUs() override
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_now;
    }
    int64_t wallUs() override { return monotonicUs(); }
    void sleepUs(int64_t us) override
    {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_sleeps.push_back(us);
            m_now += us;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void work(int64_t us)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_now += us;
    }
    size_t sleepCount()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_sleeps.size();
    }
    std::vector<int64_t> sleeps()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_sleeps;
    }

private:
    std::mutex m_mutex;
    int64_t m_now = 5000000;
    std::vector<int64_t> m_sleeps;
};

// One simulated device whose tick k takes work[k] microseconds; it notes how
// many sleeps came before each of its ticks, so the sleep after tick k is
// sleeps[before[k]].
struct TimedDevice {
    TickClock* clock;
    std::vector<int64_t> work;
    std::vector<size_t> before;
};

void timedTick(void* hparam)
{
    TimedDevice* d = static_cast<TimedDevice*>(hparam);
    if (d->before.size() < d->work.size()) {
        d->before.push_back(d->clock->sleepCount());
        d->clock->work(d->work[d->before.size() - 1]);
    }
}

}  // namespace

TEST(SpineSignalServiceTiming, NextSleepIsThePeriodLessTheTickClampedToZeroAndOnePeriod)
{
    struct Case {
        int64_t work;
        int64_t sleep;
    } cases[] = {
        {5000, 11666},
        {20000, 0},      // an overrun is followed at once by the next tick
        {16666, 0},
        {0, 16666},
        {-100, 16666},   // time that went backwards sleeps one period
        {16000, 666},
    };
    TickClock clock;
    TimedDevice dev{&clock, {}, {}};
    for (const Case& c : cases) {
        dev.work.push_back(c.work);
    }
    clSignalService::create(clock);
    EXPECT_EQ(clock.sleeps().at(0), 16666) << "the first sleep is one period";
    clSignalService& s = clSignalService::getInstance();
    int key = -1;
    s.add(timedTick, &dev, &key);
    bool done = false;
    for (int i = 0; i < 2000 && !done; ++i) {
        s.lock();
        done = dev.before.size() == dev.work.size();
        s.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done);
    s.lock();
    size_t last = dev.before.back();
    s.unlock();
    while (clock.sleepCount() <= last) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    clSignalService::destroy();

    std::vector<int64_t> sleeps = clock.sleeps();
    for (size_t k = 0; k < dev.work.size(); ++k) {
        EXPECT_EQ(sleeps.at(dev.before[k]), cases[k].sleep) << "after a tick of " << cases[k].work << " us";
    }
}
