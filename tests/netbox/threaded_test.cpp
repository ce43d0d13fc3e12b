// Four cabinets with their own link threads at 120 ticks a second, their
// frames run from this thread: what make test-tsan watches.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "kelmor/records/game_backup.h"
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

// Two cabinets answer each other's info requests on their link threads while
// this thread, as the test mode's game assignments page does, changes the
// settings the replies carry: each change reaches the other cabinet.
TEST(NetboxThreaded, InfoRepliesFollowTheSettingsTheMainThreadChanges)
{
    clBackup::create();
    stGameIo& settings = clBackup::getInstance().getGameIo();
    std::vector<std::unique_ptr<clNetwork>> cabs;
    for (int i = 0; i < 2; ++i) {
        stNBConfig c = linkrig::config(43, i, 2);
        cabs.push_back(std::make_unique<clNetwork>(static_cast<emPlayerId>(i), 2, &c));
        cabs.back()->setServerId(1);
        ASSERT_TRUE(cabs.back()->run());
    }
    struct Want {
        int color, difficulty;
        bool winner_continue;
    };
    auto heard = [&](int cab, const Want& w) {
        int region, version, server, machines, color, difficulty;
        bool winner_continue;
        return cabs[size_t(cab)]->getApplicationInfo(1 - cab, &region, &version, &server, &machines, &color,
                                                     &difficulty, &winner_continue) &&
               color == w.color && difficulty == w.difficulty && winner_continue == w.winner_continue;
    };
    for (int change = 0; change < 12; ++change) {
        const Want w{1 + change % 3, change % 4, change % 2 == 0};
        bool both = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!both && std::chrono::steady_clock::now() < deadline) {
            // The page writes its settings at the start of a frame; the link
            // threads answer between frames.
            settings.m_cabinet_color = w.color;
            settings.m_difficulty = w.difficulty;
            settings.m_winner_continue = w.winner_continue;
            for (int i = 0; i < 2; ++i) {
                cabs[size_t(i)]->update();
                cabs[size_t(i)]->getAppInfo(1 - i);
            }
            both = heard(0, w) && heard(1, w);
            clClock::system().sleepUs(4000);
        }
        EXPECT_TRUE(both) << "change " << change;
    }
    cabs.clear();  // the link threads stopped and joined
    clBackup::destroy();
}
