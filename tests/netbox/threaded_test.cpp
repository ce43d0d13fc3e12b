// Four cabinets with their own link threads at 120 ticks a second, their
// frames run from this thread: what make test-tsan watches.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "netbox/link_rig.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;

namespace {

class Threaded {
public:
    explicit Threaded(int net)
    {
        for (int i = 0; i < 4; ++i) {
            stNBConfig c = linkrig::config(net, i, 4);
            cabs.push_back(std::make_unique<clNetwork>(static_cast<emPlayerId>(i), 4, &c));
            cabs.back()->setServerId(3);
            cabs.back()->run();
        }
    }
    // Runs frames of about 4 ms until done says so; false when 30 s pass first.
    bool until(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            for (auto& c : cabs) {
                c->update();
            }
            if (done()) {
                return true;
            }
            clClock::system().sleepUs(4000);
        }
        return false;
    }
    std::vector<std::unique_ptr<clNetwork>> cabs;
};

}  // namespace

TEST(NetboxThreaded, FourCabinetsConnectSyncAndMatchWithLinkThreads)
{
    Threaded t(42);
    ASSERT_TRUE(t.until([&] {
        for (auto& c : t.cabs) {
            for (int m = 0; m < 4; ++m) {
                if (!c->isConnect(m) || c->getServerId(m) != 3) return false;
            }
        }
        return true;
    }));
    bool synced[4] = {};
    EXPECT_TRUE(t.until([&] {
        bool all = true;
        for (int i = 0; i < 4; ++i) {
            synced[i] = synced[i] || t.cabs[i]->sync(GNF_ENTRY, false);
            all = all && synced[i];
        }
        return all;
    }));
    EXPECT_TRUE(t.until([&] {
        int in = 0;
        for (auto& c : t.cabs) {
            in += c->matchingIn() == 4;
        }
        return in == 4;
    }));
    EXPECT_TRUE(t.until([&] {
        bool all = true;
        for (auto& c : t.cabs) {
            all = c->matching() && all;
        }
        return all;
    }));
    for (auto& c : t.cabs) {
        EXPECT_FALSE(c->isMatchError());
    }
    t.cabs.clear();  // every link thread stopped and joined
}
