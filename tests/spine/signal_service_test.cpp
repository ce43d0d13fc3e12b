#include <gtest/gtest.h>

#include <chrono>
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
