// The boot's link stage on loopback: this cabinet's boot against cabinets
// made of the link alone, each announcing its own settings every frame.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "boot/boot_rig.h"
#include "kernel/app_system.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "kernel/sq_app_conf.h"
#include "netbox/link_rig.h"
#include "netbox/network.h"
#include "service/net_init.h"

using namespace boottest;
using namespace nsKelmorGameDef;

namespace {

// The process's link object, made on a test's own loopback addresses.
class TestNetwork : public clNetwork {
public:
    // Makes the link object and sets it as the clNetwork instance, so getInstance returns it until
    // clNetwork::destroy runs in TearDown.
    static TestNetwork* install(int net, int machine, int total)
    {
        const stNBConfig c = linkrig::config(net, machine, total);
        TestNetwork* n = new TestNetwork(emPlayerId(machine), total, c);
        sm_instance = n;
        return n;
    }

private:
    // The constructor is private, so only install makes one.
    TestNetwork(emPlayerId machine, int total, const stNBConfig& c) : clNetwork(machine, total, &c) {}
};

// Another cabinet: its link and what it announces.
struct Peer {
    std::unique_ptr<clNetwork> net;
    clNBGPGNAppInfo info;
};

// Runs the boot with the link stage alone. Each peer is an extra clNetwork on the same loopback
// net that syncs its announcement and updates once a frame, after this cabinet's Cycle.
class BootLink : public BootRig {
protected:
    void TearDown() override
    {
        // The cycle walks m_peers, so it is unhooked before they go, and the process's link is
        // destroyed before the rig's own teardown.
        frameClock().m_cycle = nullptr;
        m_peers.clear();
        clNetwork::destroy();
        BootRig::TearDown();
    }
    // This cabinet: machine hmachine of htotal, on loopback net hnet; the
    // address checker answers hconflict.
    void StartLink(int hnet, int hmachine, int htotal, int hcheck_status = 0)
    {
        StartCabinet("SHEET <- true\nSTEER_MOTOR <- true\n");
        // StartCabinet set up a single cabinet, so the machine id and the hard settings are set
        // here to this link's place.
        clSqAppConf::getInstance().setMachineId(emPlayerId(hmachine));
        stHardSetting& hard = clBackup::getInstance().getHardSetting();
        hard.m_link_id = hmachine;
        hard.m_total_machine = htotal;
        m_net = hnet;
        TestNetwork::install(hnet, hmachine, htotal);
        const std::string checker = m_dir / "check_ip.sh";
        // The checker is a script that exits with hcheck_status; the address-conflict case gives 1
        // and expects error 1303.
        std::ofstream(checker) << "#!/bin/sh\nexit " << hcheck_status << "\n";
        chmod(checker.c_str(), 0755);
        clNetwork::getInstance().setCheckProgram(checker);
        // The link's own thread runs on real time: each frame gives it a little.
        frameClock().m_cycle = [this] {
            Cycle();
            for (Peer& p : m_peers) {
                p.net->syncWakeup(p.info);
                p.net->update();
            }
            usleep(500);
        };
    }
    void AddPeer(int hmachine, int htotal, int hversion, int hregion = 0, int hdifficulty = DIFFICULTY_NORMAL,
                 int hcolor = CABINET_COLOR_BLUE, int hserver_id = -1)
    {
        Peer p;
        const stNBConfig c = linkrig::config(m_net, hmachine, htotal);
        p.net = std::make_unique<clNetwork>(emPlayerId(hmachine), htotal, &c);
        p.net->run();
        p.info.setInfo(hregion, hversion, htotal, hserver_id, hcolor, hdifficulty, false, GNF_WAKEUP);
        m_peers.push_back(std::move(p));
    }
    // Returns 0 when no app system exists yet.
    int OwnVersion() const { return clAppSystem::isLive() ? int(clAppSystem::getInstance().getVersion()) : 0; }

    std::vector<Peer> m_peers;
    int m_net = 0;
};

}  // namespace

TEST_F(BootLink, SingleCabinetEndsAfterTheCountdown)
{
    StartLink(61, 0, 1);
    // Runs the link stage only, with neither seat nor steering.
    auto boot = MakeBoot(true, false, false);
    boot->run();
    EXPECT_FALSE(boot->jumpTestMode());
    // Every recorded frame was free of an error screen.
    EXPECT_EQ(Shown(ERROR_ID_NO), int(m_shown.size()));
    // At least the countdown of 60, one second and 30 frames.
    EXPECT_GE(m_frames, 60 + 60 + 30);
    EXPECT_LT(m_frames, 1000);
    EXPECT_EQ(clNetwork::getInstance().getGameNetServerId(), 0);
}

TEST_F(BootLink, LinkErrorsHoldUntilTheTestSwitch)
{
    struct Case {
        const char* what;
        int total;
        int check_status;
        std::function<void()> peers;
        emErrorId shown;
    };
    const Case cases[] = {
        {"an address conflict", 1, 1, nullptr, ERROR_ID_1303},
        {"a second cabinet set for 3 while this one is set for 2", 2, 0,
         [this] { AddPeer(1, 3, OwnVersion()); }, ERROR_ID_1302},
        {"a cabinet beyond the total with another version", 1, 0,
         [this] { AddPeer(1, 1, OwnVersion() + 1); }, ERROR_ID_1304},
        {"another version and another region", 1, 0,
         [this] { AddPeer(1, 1, OwnVersion() + 1, 3); }, ERROR_ID_1305},
    };
    // Each case takes its own loopback net, 62 to 65, so no case meets the sockets of a case
    // before it; the later tests use 66 onward.
    int net = 62;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartLink(net++, 0, c.total, c.check_status);
        if (c.peers) {
            c.peers();
        }
        // Once the error has been shown for 100 frames, the switch is pressed from the next frame,
        // which ends the boot towards the test mode.
        m_watch = [&] {
            if (m_press_at < 0 && Shown(c.shown) >= 100) {
                m_press_at = m_frames + 1;
            }
        };
        auto boot = MakeBoot(true, false, false);
        boot->run();
        EXPECT_GE(Shown(c.shown), 100);
        EXPECT_TRUE(boot->jumpTestMode());
        if (c.shown == ERROR_ID_1302) {
            // Two one-second pauses come before the screen.
            const auto first = std::find(m_shown.begin(), m_shown.end(), ERROR_ID_1302);
            // 120 frames is two seconds at the 60 frames a second the window was made with.
            EXPECT_GE(first - m_shown.begin(), 120);
        }
        // The fixture is rebuilt by hand for the next case, and the counters, the shown errors and
        // the watch are reset here.
        TearDown();
        SetUp();
        m_frames = 0;
        m_press_at = -1;
        m_shown.clear();
        m_watch = nullptr;
    }
}

TEST_F(BootLink, NoPeerIsError1301AtTheFrameLimit)
{
    // Two cabinets are expected and no peer is added, so the link never completes.
    StartLink(66, 0, 2);
    // The limit sits above the stage's own limit, so the rig's hang guard does not press the
    // switch first.
    m_frame_limit = clNetInit::FRAME_LIMIT + 400;
    m_watch = [&] {
        if (m_press_at < 0 && Shown(ERROR_ID_1301) >= 30) {
            m_press_at = m_frames + 1;
        }
    };
    auto boot = MakeBoot(true, false, false);
    boot->run();
    const auto first = std::find(m_shown.begin(), m_shown.end(), ERROR_ID_1301);
    ASSERT_NE(first, m_shown.end());
    // The first 1301 frame is entry FRAME_LIMIT, that is, the frame after FRAME_LIMIT frames
    // without it.
    EXPECT_EQ(first - m_shown.begin(), clNetInit::FRAME_LIMIT);
    EXPECT_TRUE(boot->jumpTestMode());
}

TEST_F(BootLink, ATakenLinkPortIsError1301AtOnce)
{
    StartLink(69, 0, 2);
    // Another program holds the own address's port, and asked to share it,
    // as a cabinet of an earlier run still going did: still no link.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const int on = 1;
    ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on), 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(10001);
    inet_pton(AF_INET, linkrig::host(69, 1).c_str(), &a.sin_addr);
    // The socket is bound before the boot starts and closed only after it ends, so the port is
    // held through the whole link stage.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    m_watch = [&] {
        if (m_press_at < 0 && Shown(ERROR_ID_1301) >= 30) {
            m_press_at = m_frames + 1;
        }
    };
    auto boot = MakeBoot(true, false, false);
    boot->run();
    close(fd);
    const auto first = std::find(m_shown.begin(), m_shown.end(), ERROR_ID_1301);
    ASSERT_NE(first, m_shown.end());
    // Under 5 frames means the taken port is found at once, not after the frame limit.
    EXPECT_LT(first - m_shown.begin(), 5) << "the operator waited for the frame limit";
    EXPECT_EQ(std::count(m_shown.begin(), m_shown.end(), ERROR_ID_NO), first - m_shown.begin())
        << "another error before it";
    EXPECT_TRUE(boot->jumpTestMode());
}

// The boot goes on drawing while the address checker takes its time; its
// answer, when it comes, decides.
TEST_F(BootLink, FramesGoOnWhileTheAddressCheckRuns)
{
    StartLink(70, 0, 1);
    const std::string checker = m_dir / "check_ip.sh";
    const std::string go = m_dir / "GO";
    // The checker loops until the GO file exists, and the watch makes that file at frame 200, so
    // the boot must keep cycling frames while it waits.
    std::ofstream(checker) << "#!/bin/sh\nwhile [ ! -e '" << go << "' ]; do sleep 0.01; done\nexit 0\n";
    chmod(checker.c_str(), 0755);
    int answered_at = -1;
    m_watch = [&] {
        if (m_frames == 200) {
            std::ofstream(go) << "0";
            answered_at = m_frames;
        }
    };
    auto boot = MakeBoot(true, false, false);
    boot->run();
    EXPECT_FALSE(boot->jumpTestMode());
    EXPECT_EQ(Shown(ERROR_ID_NO), int(m_shown.size())) << "an error screen";
    // answered_at stays -1 if the boot ended before frame 200.
    ASSERT_EQ(answered_at, 200) << "the boot ended before the checker answered";
    EXPECT_GT(m_frames, 200);
}

TEST_F(BootLink, CabinetsTakeOverCabinetOnesSettings)
{
    // This is cabinet 3 of 3; cabinet 1 decides the difficulty and names server 2.
    StartLink(67, 2, 3);
    // Machine 0 is cabinet 1 (hard, orange, server 2) and machine 1 is easy, yellow, server 1. The
    // expectations below take the difficulty and the server from machine 0 and each cabinet's own
    // colour from its peer.
    AddPeer(0, 3, OwnVersion(), 0, DIFFICULTY_HARD, CABINET_COLOR_ORANGE, 2);
    AddPeer(1, 3, OwnVersion(), 0, DIFFICULTY_EASY, CABINET_COLOR_YELLOW, 1);
    auto boot = MakeBoot(true, false, false);
    boot->run();
    ASSERT_FALSE(boot->jumpTestMode());
    clGameIo& game = clGameIo::getInstance();
    EXPECT_EQ(game.getDifficulty(), DIFFICULTY_HARD);
    EXPECT_FALSE(game.isWinnerFreeContinue());
    EXPECT_EQ(game.getCabinetColor(PLAYER_ID_1), CABINET_COLOR_ORANGE);
    EXPECT_EQ(game.getCabinetColor(PLAYER_ID_2), CABINET_COLOR_YELLOW);
    EXPECT_EQ(clNetwork::getInstance().getGameNetServerId(), 2);
}

TEST_F(BootLink, LatchedTestSwitchIsNotHeardInTheLinkStage)
{
    StartLink(68, 0, 1);
    // Pressed and let go before the stage: only the I/O board's latch remembers it.
    PressTestAt(1);
    for (int f = 0; f < 4; ++f) {
        Cycle();
        clJVS::update();
        clInputDevice::getInstance().exec();
    }
    m_press_at = -1;
    for (int f = 0; f < 4; ++f) {
        Cycle();
        clJVS::update();
        clInputDevice::getInstance().exec();
    }
    // The switch is released, yet the latch still reports it.
    ASSERT_TRUE(clJVS::checkTestSwitch());
    auto boot = MakeBoot(true, false, false);
    boot->run();
    // The boot runs to its end instead of jumping to the test mode.
    EXPECT_FALSE(boot->jumpTestMode());
    EXPECT_TRUE(clJVS::checkTestSwitch()) << "the latch is left for the test mode";
}
