// The game-over screen in the game's own frame loop: the belt picture, the
// end of the play in the bookkeeping and the state it leaves.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datawriter/close_sprites.h"
#include "datawriter/sound_data.h"
#include "datawriter/sprite_set.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/device/coin.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/menu/game_over.h"
#include "kelmor/race/game_io.h"
#include "kernel/sq_app_conf.h"
#include "netbox/link_rig.h"
#include "netbox/nbgp_packet.h"
#include "netbox/network.h"
#include "service/application.h"
#include "kernel/graphics.h"
#include "support/menu_rig.h"
#include "support/menu_rig_suite.h"
#include "support/picture.h"
#include "support/versus_link.h"

namespace {

// A seat that reports the given belts fastened.
class BeltSeat : public clKelmorSheetDevice {
public:
    explicit BeltSeat(emKelmorSheetSeatBeltBit hbits) : clKelmorSheetDevice(KSGS_GAME_END, true), m_bits(hbits) {}
    emKelmorSheetSeatBeltBit getReceiveSeatBeltBit() override { return m_bits; }
    static void install(emKelmorSheetSeatBeltBit hbits) { sm_instance = new BeltSeat(hbits); }

private:
    emKelmorSheetSeatBeltBit m_bits;
};

class GameOver : public menurig::RigSuite {
protected:
    void TearDown() override
    {
        RigSuite::TearDown();
        clKelmorSheetDevice::destroy();
    }
};

}  // namespace

TEST_F(GameOver, TheBeltPictureStaysWhileABeltInUseIsFastened)
{
    menurig::MenuRig& rig = *s_rig;
    struct Case {
        int play_member;
        int main_player;
        bool navigator;
        emKelmorSheetSeatBeltBit belts;
        bool shown;
    };
    const Case cases[] = {
        {1, 0, false, KSSB_LEFT, true},   {1, 0, false, KSSB_RIGHT, false}, {1, 1, false, KSSB_RIGHT, true},
        {1, 1, false, KSSB_LEFT, false},  {2, 0, false, KSSB_RIGHT, true},  {1, 0, true, KSSB_RIGHT, true},
        {1, 0, false, KSSB_BIT_NOP, false},
    };
    const int probe_x = int(demodata::CLOSE_BELT_X) + 256;
    const int probe_y = int(demodata::CLOSE_BELT_Y) + 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "member " << c.play_member << " main " << c.main_player << " navi "
                                        << c.navigator << " belts " << c.belts);
        clGameIo& io = clGameIo::getInstance();
        io.begin();
        io.setPlayMember(c.play_member);
        io.setMainPlayer(c.main_player);
        io.setNavigator(c.navigator);
        BeltSeat::install(c.belts);
        clBookkeeping::getInstance().startPlay(false);
        clCoin::getInstance().setCostType(2);
        // The game over draws over what the frame holds; the screen before
        // it has the frame cleared.
        clGraphics::getInstance().setClearBufferFlag(true);
        int frames = 0;
        int belt_frames = 0;
        // Every frame is probed.
        rig.drawWhole([](int) { return true; });
        rig.onFrame = [&](int) {
            ++frames;

            if (menurig::MenuRig::near(menurig::MenuRig::pixel(probe_x, probe_y), demodata::spriteCardColor(524))) {
                ++belt_frames;
            }
        };
        EXPECT_EQ(SeqGameOver(), SEQ_ID_EXIT);
        EXPECT_GT(frames, 0);
        EXPECT_EQ(belt_frames > 0, c.shown) << belt_frames << " of " << frames;
        EXPECT_FALSE(clBookkeeping::getInstance().isPlay()) << "the play is ended";
        EXPECT_EQ(io.getPlayMember(), 1) << "the game state is reset";
        EXPECT_EQ(clCoin::getInstance().getNeedCredit(), clCoin::getInstance().getCostNeed(0));
        clKelmorSheetDevice::destroy();
    }
}

// The belt reads GAME OVER while the player's belt is fastened.
TEST_F(GameOver, TheBeltSaysGameOver)
{
    menurig::MenuRig& rig = *s_rig;
    clGameIo& io = clGameIo::getInstance();
    io.begin();
    io.setPlayMember(1);
    io.setMainPlayer(0);
    BeltSeat::install(KSSB_LEFT);
    clBookkeeping::getInstance().startPlay(false);
    clGraphics::getInstance().setClearBufferFlag(true);
    const int from = rig.frame();
    testsupport::Picture shot;
    rig.shootAt(from + 60, &shot);
    EXPECT_EQ(SeqGameOver(), SEQ_ID_EXIT);
    ASSERT_FALSE(shot.rgb.empty());
    EXPECT_TRUE(testsupport::showsCardWithWords(shot, int(demodata::CLOSE_BELT_X), int(demodata::CLOSE_BELT_Y), 512,
                                                128, demodata::spriteCardColor(524)));
    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(shot, std::string(KELMOR_SOURCE_DIR) + "/tests/playclose/reference/game_over.png",
                                              rig.dir() + "/got_game_over.png", &message))
        << message;
}

// Off the link the screen lasts as long as its tune plays, also where no
// sound device is found (as here) and the tune is only counted through: the
// demo tune of one second, 60 frames, and the few frames its stream takes
// to start.
TEST_F(GameOver, OffTheLinkTheScreenLastsAsLongAsItsTune)
{
    clGameIo::getInstance().begin();
    clBookkeeping::getInstance().startPlay(false);
    emSeqId id;
    const int frames = answerFrame(SeqGameOver, &id);
    EXPECT_EQ(id, SEQ_ID_EXIT);
    const int tune = int(demodata::kMusicSeconds * 60.0);
    EXPECT_GE(frames, tune);
    EXPECT_LE(frames, tune + 6);
}

TEST_F(GameOver, WithoutTheLinkTheGoodbyeEndsInItsFirstFrame)
{
    emSeqId id;
    EXPECT_EQ(answerFrame(SeqDisconnectNetwork, &id), 1);
    EXPECT_EQ(id, SEQ_ID_EXIT);
}

namespace {

// A cabinet of the link played by a bare socket on its own address: it keeps
// its line up with a flow report each frame and counts the goodbyes it gets.
class CountingPeer {
public:
    CountingPeer(const std::string& hown, const std::string& hserver) : m_server(hserver)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(10001);
        inet_pton(AF_INET, hown.c_str(), &a.sin_addr);
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~CountingPeer()
    {
        if (m_fd >= 0) close(m_fd);
    }
    bool bound() const { return m_bound; }
    void frame()
    {
        clNBGPGNFlowStatus f;
        f.set(GNF_GAME_OVER, false);
        const std::vector<char> bytes = f.toBytes();
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(10001);
        inet_pton(AF_INET, m_server.c_str(), &to.sin_addr);
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        char d[2048];
        ssize_t n;
        while ((n = recv(m_fd, d, sizeof d, 0)) > 0) {
            // Packets one after another: id, server id, 16-bit big-endian length.
            for (ssize_t at = 0; at + 4 <= n;) {
                const int length = (static_cast<unsigned char>(d[at + 2]) << 8) | static_cast<unsigned char>(d[at + 3]);
                if (length < 4) break;
                goodbyes += d[at] == 2;
                at += length;
            }
        }
    }
    int goodbyes = 0;

private:
    std::string m_server;
    int m_fd = -1;
    bool m_bound = false;
};

}  // namespace

// Every other cabinet of the link hears the goodbye on each of 90 frames.
TEST_F(GameOver, TheGoodbyeReachesEveryLinkedCabinetNinetyTimes)
{
    clSqAppConf::getInstance().m_network = true;
    const int net = 170;
    {
        versuslink::Match match(net, 3, 0);
        match.follow_flow = false;
        for (int m = 0; m < 3; ++m) {
            (m == 0 ? match.own() : *match.peer(m)).setServerId(0);
        }
        match.frames(35, true);
        ASSERT_TRUE(match.own().isConnect(1) && match.own().isConnect(2));
        // The scripted cabinets give their addresses to counting sockets.
        match.drop(1);
        match.drop(2);
        std::vector<std::unique_ptr<CountingPeer>> peers;
        for (int m = 1; m < 3; ++m) {
            peers.push_back(std::make_unique<CountingPeer>(linkrig::host(net, m + 1), linkrig::host(net, 1)));
            ASSERT_TRUE(peers.back()->bound());
        }
        auto step = [&] {
            match.frame();
            for (auto& p : peers) p->frame();
        };
        for (int f = 0; f < 5; ++f) step();
        ASSERT_TRUE(match.own().isConnect(1) && match.own().isConnect(2));
        s_rig->onFrame = [&](int) { step(); };
        emSeqId id;
        const int asked = answerFrame(SeqDisconnectNetwork, &id);
        s_rig->onFrame = nullptr;
        for (int f = 0; f < 5; ++f) step();
        EXPECT_EQ(id, SEQ_ID_EXIT);
        EXPECT_EQ(asked, 91);
        for (auto& p : peers) {
            EXPECT_EQ(p->goodbyes, 90);
        }
    }
    clSqAppConf::getInstance().m_network = false;
}
