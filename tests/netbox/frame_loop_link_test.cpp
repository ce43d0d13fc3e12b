// What the frame loop does with the link: the server election and a member
// lost from a versus menu. The other cabinets run beside it, stepped from the
// sequence's fiber in turn with the loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "kelmor/race/game_io.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "netbox/link_rig.h"
#include "netbox/network.h"
#include "platform/am_osinfo.h"
#include "service/application.h"
#include "spine/spine_support.h"
#include "support/test_support.h"

using namespace nsKelmorGameDef;

namespace {

// Each frame: steps the link of every cabinet, runs the others' upkeep, then
// asks check whether to end the sequence.
class LinkFiber : public clFiber, public clGraphics::clCallback {
public:
    LinkFiber(std::vector<std::unique_ptr<clNetwork>>* others, std::function<bool(int)> check)
        : m_others(others), m_check(std::move(check))
    {
    }
    void* run(void*) override
    {
        for (int frame = 1;; ++frame) {
            clNetwork::getInstance().getGameNet()->tick();
            clNetwork::getInstance().getGameNet()->tick();
            for (auto& c : *m_others) {
                if (c) {
                    c->getGameNet()->tick();
                    c->getGameNet()->tick();
                    c->update();
                }
            }
            if (m_check(frame) || frame > 1000) {
                clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
            }
            yield();
        }
    }

private:
    std::vector<std::unique_ptr<clNetwork>>* m_others;
    std::function<bool(int)> m_check;
};

class NetboxFrameLoop : public testsupport::RootedTest {
protected:
    // Three cabinets on loopback net; cabinet 0 is the process's own.
    void start(int net)
    {
        std::filesystem::create_directories(m_dir / "etc/kelmor");
        std::ofstream list(m_dir / "etc/kelmor/link_ip_list");
        for (int h = 1; h <= 4; ++h) {
            list << linkrig::host(net, h) << "\n";
        }
        list.close();
        l_error_in = false;
        clApplication::create();
        clInputDevice::create();
        m_disp = spinetest::CountingErrorDisp::install();
        clGameIo::create();
        clNetwork::create(PLAYER_ID_1, 3);
        clNetwork::getInstance().getGameNet()->runStepped();
        for (int i = 1; i < 3; ++i) {
            stNBConfig c = linkrig::config(net, i, 3);
            m_others.push_back(std::make_unique<clNetwork>(static_cast<emPlayerId>(i), 3, &c));
            m_others.back()->getGameNet()->runStepped();
        }
    }
    void TearDown() override
    {
        m_others.clear();
        clNetwork::destroy();
        clGameIo::destroy();
        clApplication::destroy();
        clInputDevice::destroy();
        clErrorDisp::destroy();
        l_error_in = false;
        RootedTest::TearDown();
    }
    // Runs one sequence until check answers true; the frames it took.
    int runUntil(std::function<bool(int)> check)
    {
        int frames = 0;
        auto counted = [&](int f) {
            frames = f;
            return check(f);
        };
        clApplication& app = clApplication::getInstance();
        clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr();
        slot->place<LinkFiber>(&m_others, counted);
        slot->start<LinkFiber>(nullptr);
        app.runPre();
        app.run();
        app.runPost();
        return frames;
    }
    spinetest::CountingErrorDisp* m_disp = nullptr;
    std::vector<std::unique_ptr<clNetwork>> m_others;
};

}  // namespace

TEST_F(NetboxFrameLoop, AttractLoopElectsTheHighestReportedServer)
{
    start(40);
    clApplication::getInstance().setTitleLoopFlag(true);
    clNetwork& net = clNetwork::getInstance();
    // Nobody reports a server: the own cabinet becomes it.
    runUntil([&](int) { return net.getGameNetServerId() == 0; });
    EXPECT_EQ(net.getGameNetServerId(), 0);
    // The others follow cabinet 2; once its reports arrive, so does this one.
    for (auto& c : m_others) {
        c->setServerId(2);
    }
    const int frames = runUntil([&](int) { return net.getGameNetServerId() == 2; });
    EXPECT_EQ(net.getGameNetServerId(), 2);
    EXPECT_LT(frames, 100);
    // While the attract sync runs the server stays.
    clApplication::getInstance().setOnAdvSyncFlag(true);
    for (auto& c : m_others) {
        c->setServerId(1);
    }
    runUntil([&](int f) { return f == 80; });
    EXPECT_EQ(net.getGameNetServerId(), 2);
}

TEST_F(NetboxFrameLoop, MemberLostFromAVersusMenuEndsInSinglePlay)
{
    start(41);
    clNetwork& net = clNetwork::getInstance();
    net.setServerId(0);
    for (auto& c : m_others) {
        c->setServerId(0);
    }
    clNetwork& one = *m_others[0];
    // Cabinets 0 and 1 enter a room together and match.
    runUntil([&](int) {
        net.matchingIn();
        one.matchingIn();
        return net.getMatchMember() == 2 && one.getMatchMember() == 2;
    });
    runUntil([&](int) {
        const bool a = net.matching();
        const bool b = one.matching();
        return a && b;
    });
    net.setupEntryMatchMember();
    ASSERT_TRUE(net.isEntryMatchMember(1));
    clGameIo::getInstance().setGameMode(GAME_MODE_VERSUS);
    clApplication::getInstance().setVersusMenuFlag(true);

    m_others[0].reset();
    const int frames = runUntil([&](int) { return clGameIo::getInstance().getGameMode() == GAME_MODE_SINGLE; });
    EXPECT_EQ(clGameIo::getInstance().getGameMode(), GAME_MODE_SINGLE);
    EXPECT_LE(frames, 122);
    EXPECT_TRUE(m_disp->isDisconnectDisp());
    EXPECT_FALSE(net.isEntryMatchMember(1));
    EXPECT_TRUE(net.isMatchError());
}
