// The network object: address set-up, flow syncs and match rooms between
// cabinets on loopback, frames and link ticks stepped by hand.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/root_path.h"
#include "netbox/link_rig.h"
#include "netbox/network.h"
#include "platform/am_osinfo.h"
#include "sim/link_relay.h"
#include "support/test_support.h"

using namespace nsKelmorGameDef;

namespace {

std::string dotted(Uint32 a)
{
    char s[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a, s, sizeof s);
    return s;
}

// Records what the address set-up asks of the host.
class AddressHost : public clOsinfoHost {
public:
    std::vector<std::string> addresses;
    bool resolver_fails = false;
    int stopDhcpClient(const char*) override { return 0; }
    int terminateDhcpClient(int, const char*) override { return 0; }
    int deleteRoute(const char*, Uint32, Uint32, Uint32, bool) override { return 0; }
    int addDefaultRoute(const char*, Uint32) override { return 0; }
    int setAddress(const char*, Uint32 a, Uint32 m, Uint32) override
    {
        addresses.push_back(dotted(a) + "/" + dotted(m));
        return 0;
    }
    int removeResolver() override { return 0; }
    int writeResolver(const std::string&) override { return resolver_fails ? -1 : 0; }
};

// Cabinets 0 to n-1 of one loopback /24; a frame is two link ticks each,
// then every cabinet's frame upkeep.
class Link {
public:
    Link(int net, int n, int total)
    {
        for (int i = 0; i < n; ++i) {
            stNBConfig c = linkrig::config(net, i, total);
            cabs.push_back(std::make_unique<clNetwork>(static_cast<emPlayerId>(i), total, &c));
            cabs.back()->getGameNet()->runStepped();
        }
    }
    void frame()
    {
        for (auto& c : cabs) {
            if (c) {
                c->getGameNet()->tick();
                c->getGameNet()->tick();
            }
        }
        for (auto& c : cabs) {
            if (c) {
                c->update();
            }
        }
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    void elect(int server)
    {
        for (auto& c : cabs) {
            c->setServerId(server);
        }
        frames(35);  // every line has carried a keep-alive
    }
    clNetwork& operator[](int i) { return *cabs[i]; }
    std::vector<std::unique_ptr<clNetwork>> cabs;
};

class NetboxNetwork : public testsupport::RootedTest {
protected:
    void SetUp() override
    {
        RootedTest::SetUp();
        amOsinfoSetHost(&m_host);
    }
    void TearDown() override
    {
        amOsinfoSetHost(nullptr);
        RootedTest::TearDown();
    }
    void writeList(const std::string& text)
    {
        std::filesystem::create_directories(m_dir / "etc/kelmor");
        std::ofstream(m_dir / "etc/kelmor/link_ip_list") << text;
    }
    AddressHost m_host;
};

}  // namespace

TEST_F(NetboxNetwork, AddressIsSetAndReleasedThroughThePlatform)
{
    {
        Link link(30, 1, 4);
        EXPECT_FALSE(link[0].isDispError());
        ASSERT_EQ(m_host.addresses.size(), 1u);
        EXPECT_EQ(m_host.addresses[0], linkrig::host(30, 1) + "/255.255.255.0");
        EXPECT_EQ(std::string(link[0].getCheckConflictCommand()), "./check_ip.sh " + linkrig::host(30, 1));
    }
    ASSERT_EQ(m_host.addresses.size(), 2u);
    EXPECT_EQ(m_host.addresses[1], "0.0.0.0/255.255.255.255");

    m_host.resolver_fails = true;
    Link failing(30, 1, 4);
    EXPECT_TRUE(failing[0].isDispError());
}

TEST_F(NetboxNetwork, SiteAddressListIsCheckedBeforeTheLinkStarts)
{
    struct Case {
        const char* name;
        std::string text;  // empty: no file
        bool good;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"four hosts of one /24", "# cabinets\n127.39.31.1\n127.39.31.2\n\n127.39.31.3\n127.39.31.4\n", true},
        {"no file", "", false},
        {"a NUL inside an address", "127.39.31.1\n127.39.31.2\n127.39.31.3\0junk\n127.39.31.4\n"s, false},
        {"three addresses", "127.39.31.1\n127.39.31.2\n127.39.31.3\n", false},
        {"five addresses", "127.39.31.1\n127.39.31.2\n127.39.31.3\n127.39.31.4\n127.39.31.5\n", false},
        {"not an address", "127.39.31.1\n127.39.31.2\nhost; rm -rf /\n127.39.31.4\n", false},
        {"hosts out of order", "127.39.31.2\n127.39.31.1\n127.39.31.3\n127.39.31.4\n", false},
        {"two networks", "127.39.31.1\n127.39.31.2\n127.39.32.3\n127.39.31.4\n", false},
    };
    // A single cabinet plays without a list: its fault is said once in the
    // log and never shown; linked cabinets show it.
    for (const Case& c : cases) {
        for (int total : {2, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << total << " cabinets");
            std::filesystem::remove_all(m_dir / "etc");
            if (!c.text.empty()) {
                writeList(c.text);
            }
            m_host.addresses.clear();
            testing::internal::CaptureStderr();
            clNetwork::create(PLAYER_ID_2, total);
            const std::string said = testing::internal::GetCapturedStderr();
            clNetwork& net = clNetwork::getInstance();
            EXPECT_EQ(net.isDispError(), !c.good && total > 1);
            const bool alone = said.find("a single cabinet plays without it") != std::string::npos;
            EXPECT_EQ(alone, !c.good && total == 1) << said;
            EXPECT_EQ(said.find("single cabinet"), said.rfind("single cabinet")) << "said once: " << said;
            EXPECT_EQ(net.getGameNet() != nullptr, c.good);
            EXPECT_EQ(clNBGameNet::isLive(), c.good);
            EXPECT_EQ(m_host.addresses.size(), c.good ? 1u : 0u);
            // Without a link every call still answers.
            clNBGPGNFlowStatus f;
            f.set(GNF_ENTRY, false);
            net.update();
            net.sendMember(f);
            EXPECT_FALSE(net.isConnect(1));
            clNetwork::destroy();
            EXPECT_FALSE(clNBGameNet::isLive());
        }
    }
}

// A garbled list's line reaches the log escaped and cut: no control byte of
// the file gets into the log, and a line of garbage does not flood it.
TEST_F(NetboxNetwork, GarbledAddressListIsLoggedEscapedAndCut)
{
    writeList(std::string("127.39.31.1\n\x1b]0;owned\x07\x01") + std::string(300, 'z') + "\n");
    testing::internal::CaptureStderr();
    clNetwork::create(PLAYER_ID_2, 2);
    const std::string said = testing::internal::GetCapturedStderr();
    clNetwork::destroy();
    EXPECT_NE(said.find("\"\\x1B]0;owned\\x07\\x01zzz"), std::string::npos) << said;
    EXPECT_NE(said.find("zzz...\""), std::string::npos) << "cut: " << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos);
    EXPECT_EQ(said.find('\x07'), std::string::npos);
    EXPECT_LT(said.size(), 400u);
}

// The checker runs beside the frames: every poll answers at once, with the
// checker's word once it has come; a word that never comes is a conflict
// when the check's time is up.
TEST_F(NetboxNetwork, AddressCheckRunsTheCheckerWithoutAShellAndNeverWaitsForIt)
{
    struct Case {
        const char* name;
        const char* script;
        const char* word;  // written to GO after 20 polls; null: none
        clNetwork::emIPCheck answer;
    };
    const char* const waits = "#!/bin/sh\nwhile [ ! -e GO ]; do sleep 0.01; done\nexit $(cat GO)\n";
    const Case cases[] = {
        {"free", "#!/bin/sh\n[ \"$1\" = ADDRESS ] && exit 0\nexit 3\n", nullptr, clNetwork::IP_CHECK_FREE},
        {"taken", "#!/bin/sh\nexit 1\n", nullptr, clNetwork::IP_CHECK_CONFLICT},
        {"free after a while", waits, "0", clNetwork::IP_CHECK_FREE},
        {"taken after a while", waits, "1", clNetwork::IP_CHECK_CONFLICT},
        {"no answer", "#!/bin/sh\nexec sleep 60\n", nullptr, clNetwork::IP_CHECK_CONFLICT},
        {"missing checker", nullptr, nullptr, clNetwork::IP_CHECK_CONFLICT},
    };
    Link link(33, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir / "check_ip.sh";
        const std::string go = m_dir / "GO";
        std::filesystem::remove(path);
        std::filesystem::remove(go);
        if (c.script != nullptr) {
            std::string script = c.script;
            auto put = [&script](const std::string& hname, const std::string& hvalue) {
                for (size_t at = script.find(hname); at != std::string::npos;
                     at = script.find(hname, at + hvalue.size())) {
                    script.replace(at, hname.size(), hvalue);
                }
            };
            put("ADDRESS", linkrig::host(33, 1));
            put("GO", "'" + go + "'");
            std::ofstream(path) << script;
            chmod(path.c_str(), 0755);
        }
        link[0].setCheckProgram(path);
        // A frame's poll, then 5 ms on the check's clock and a real
        // millisecond for the checker.
        testsupport::FakeClock clock;
        clNetwork::emIPCheck answer = clNetwork::IP_CHECK_RUNNING;
        int polls = 0;
        for (; polls < 4000 && answer == clNetwork::IP_CHECK_RUNNING; ++polls) {
            answer = link[0].checkIPConflict(clock);
            if (polls == 20 && c.word != nullptr) {
                std::ofstream(go) << c.word;
            }
            clock.advance(5000);
            timespec ts{0, 1000000};
            nanosleep(&ts, nullptr);
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(clock.slept(), 0) << "a poll waited";
        if (c.word != nullptr) {
            EXPECT_GT(polls, 20) << "answered before its word";
        }
    }
}

TEST_F(NetboxNetwork, SingleCabinetSyncsAtOnce)
{
    Link link(34, 1, 1);
    EXPECT_TRUE(link[0].sync(GNF_ENTRY, false));
    EXPECT_TRUE(link[0].syncTitle(GNF_TITLE));
    EXPECT_TRUE(link[0].syncRace(GNF_BEFORE_RACE, 300));
    EXPECT_FALSE(link[0].isMatchError());
}

TEST_F(NetboxNetwork, RaceSyncEndsByItsLimitWithTheMatchError)
{
    Link link(35, 1, 2);
    clNetwork& net = link[0];
    net.setServerId(1);  // a server that never answers
    net.getClientReceiver().requestIn(0);
    ASSERT_EQ(net.getClientReceiver().getMatchRoom(0), 3);
    for (int call = 1; call <= 150; ++call) {
        ASSERT_FALSE(net.syncRace(GNF_BEFORE_RACE, 300)) << call;
    }
    // A new flow state counts afresh.
    int call = 1;
    while (!net.syncRace(GNF_PLAY_RACE, 300) && call < 400) {
        ++call;
        link.frame();
    }
    EXPECT_EQ(call, 301);
    EXPECT_TRUE(net.isMatchError());
    EXPECT_EQ(net.getClientReceiver().getMatchRoom(0), -1);
}

TEST_F(NetboxNetwork, FlowSyncsAgreeThroughTheServer)
{
    Link link(36, 3, 3);
    link.elect(2);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(link[i].getServerId(2), 2) << i;
        ASSERT_TRUE(link[i].isConnect(0) && link[i].isConnect(1) && link[i].isConnect(2));
    }
    // Cabinet 1 arrives at the state 10 frames late: nobody may go on before it.
    bool done[3] = {};
    int done_at[3] = {};
    for (int f = 1; f <= 100 && !(done[0] && done[1] && done[2]); ++f) {
        for (int i = 0; i < 3; ++i) {
            if (!done[i] && (i != 1 || f > 10) && link[i].sync(GNF_MENU_CAR_SELECT, false)) {
                done[i] = true;
                done_at[i] = f;
            }
        }
        link.frame();
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(done[i]) << i;
        EXPECT_GT(done_at[i], 10) << i;
    }
    // The server's broadcast flags every member as agreed on the state.
    EXPECT_EQ(link[0].getFlow(1), GNF_MENU_CAR_SELECT);
}

// Four cabinets through the relay at 10 % loss each way, each stepping
// through the race's flow states back to back: the moment one sync ends it
// starts the next. A cabinet whose confirmations were all lost while the
// server had already moved on must still be let through, not left waiting.
TEST_F(NetboxNetwork, BackToBackFlowSyncsAtLossAllEnd)
{
    const int base = 80;
    clLinkRelay relay(linkrig::second(), base, 7);
    relay.setLoss(0.10);
    ASSERT_TRUE(relay.start());
    std::vector<std::unique_ptr<clNetwork>> cabs;
    for (int v = 0; v < 4; ++v) {
        stNBConfig c;
        const auto list = clLinkRelay::listFor(linkrig::second(), base, v);
        std::copy(list.begin(), list.end(), c.m_ip_list.begin());
        c.m_machine_id = v;
        c.m_total_machine = 4;
        cabs.push_back(std::make_unique<clNetwork>(static_cast<emPlayerId>(v), 4, &c));
        cabs.back()->getGameNet()->runStepped();
    }
    // Two link ticks a frame, each after the relay has had a moment to pass
    // on what the last one sent.
    auto frame = [&] {
        for (int t = 0; t < 2; ++t) {
            for (auto& c : cabs) c->getGameNet()->tick();
            usleep(1000);
        }
        for (auto& c : cabs) c->update();
    };
    for (auto& c : cabs) c->setServerId(3);
    auto linked = [&] {
        for (auto& c : cabs) {
            for (int v = 0; v < 4; ++v) {
                if (!c->isConnect(v)) return false;
            }
        }
        return true;
    };
    for (int f = 0; f < 600 && !linked(); ++f) frame();
    ASSERT_TRUE(linked());

    const emGNFlowStatus flows[] = {GNF_LOADING_END, GNF_BEFORE_RACE,  GNF_PLAY_RACE,
                                    GNF_START_RACE,  GNF_RACE_RESULT, GNF_RACE_RESULT_END};
    const int steps = 60 * 6;
    int step[4] = {};
    int frames = 0;
    for (; frames < 20 * steps; ++frames) {
        bool all = true;
        for (int v = 0; v < 4; ++v) {
            if (step[v] < steps) {
                all = false;
                step[v] += cabs[v]->sync(flows[step[v] % 6], false) ? 1 : 0;
            }
        }
        if (all) break;
        frame();
    }
    ASSERT_GT(relay.getDropped(), 0u);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(step[v], steps) << "cabinet " << v << " waits on flow " << flows[step[v] % 6];
    }
}

TEST_F(NetboxNetwork, MatchRoomsThroughTheServerAndMemberLoss)
{
    Link link(37, 3, 3);
    link.elect(2);
    EXPECT_EQ(link[0].matchingIn(), -1);
    link.frames(3);
    EXPECT_EQ(link[0].matchingIn(), 1);
    EXPECT_EQ(link[1].matchingIn(), -1);
    link.frames(3);
    EXPECT_EQ(link[1].matchingIn(), 2);
    EXPECT_EQ(link[0].getMatchMember(), 2);
    EXPECT_TRUE(link[2].isEnterEntry());
    EXPECT_TRUE(link[2].isWaitEntry(0));
    EXPECT_TRUE(link[2].isFreeMember(2));
    EXPECT_EQ(link[2].getFreeMember(), 1);

    // Both ready: the room matches, on every cabinet.
    bool matched = false;
    for (int f = 0; f < 10 && !matched; ++f) {
        const bool a = link[0].matching();
        const bool b = link[1].matching();
        matched = a && b;
        link.frame();
    }
    EXPECT_TRUE(matched);
    EXPECT_TRUE(link[2].isRace(0));
    EXPECT_EQ(link[0].getMatchServer(), 0);

    link[0].setupEntryMatchMember();
    link[1].setupEntryMatchMember();
    EXPECT_EQ(link[0].getEntryMatchMember(), 2);
    EXPECT_TRUE(link[0].isEntryMatchMember(1));
    EXPECT_FALSE(link[0].isEntryMatchMember(2));

    // Cabinet 1 goes silent: out of its room and a match error wherever it was a member.
    link.cabs[1].reset();
    int frames = 0;
    while (link[0].isConnect(1) && frames < 200) {
        link.frame();
        ++frames;
    }
    EXPECT_LE(frames, 121);
    EXPECT_TRUE(link[0].isMatchError());
    EXPECT_FALSE(link[2].isMatchError());
    EXPECT_EQ(link[0].getClientReceiver().getMatchRoom(1), -1);
    while (link[2].isConnect(1) && frames < 200) {
        link.frame();
        ++frames;
    }
    EXPECT_LE(frames, 121);
    EXPECT_EQ(link[2].getClientReceiver().getMatchRoom(1), -1);
    link.frames(2);
    EXPECT_EQ(link[0].getMatchMember(), 1);
}

TEST_F(NetboxNetwork, ServerRunsTheEntryTimer)
{
    Link link(38, 2, 2);
    link.elect(0);
    const float period = 1.0f / 60.0f;
    EXPECT_FLOAT_EQ(link[0].getEntryTimer(), 20.0f);
    link[1].matchingIn();
    link.frames(3);
    ASSERT_TRUE(link[0].isEnterEntry());
    const float before = link[0].getEntryTimer();
    link.frame();
    EXPECT_NEAR(before - link[0].getEntryTimer(), period, 1e-5f);
    // A skip request takes 28 frames more, once.
    link[1].sync(GNF_ENTRY_WAIT, true);
    link.frames(2);
    const float skipped = link[0].getEntryTimer();
    link.frame();
    EXPECT_NEAR(skipped - link[0].getEntryTimer(), period, 1e-5f);
    EXPECT_NEAR(before - skipped, (3 + 28) * period, 1e-4f);
    // The others read the server's timer.
    EXPECT_NEAR(link[1].getEntryTimer(), link[0].getEntryTimer(), 3 * period);
    // Nobody waiting: back to 20 s.
    link[1].matchingCancel();
    link.frames(3);
    EXPECT_FLOAT_EQ(link[0].getEntryTimer(), 20.0f);
}
