// The link transport over loopback UDP, ticks stepped by hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "netbox/link_rig.h"

using linkrig::Recorder;
using linkrig::RawPeer;

namespace {

struct Cabinet {
    Cabinet(int net, int machine) : net(linkrig::config(net, machine), &sink) { this->net.runStepped(); }
    Recorder sink;
    clNBGameNet net;
};

std::vector<char> flowPacket(emGNFlowStatus flow, int server = 0)
{
    clNBGPGNFlowStatus p;
    p.set(flow, false);
    p.setServerId(server);
    return p.toBytes();
}

int countFrom(const std::vector<Recorder::Packet>& packets, int member, int id)
{
    int n = 0;
    for (const auto& p : packets) {
        n += p.member == member && clNBGPHeader::peekId(p.bytes.data()) == id;
    }
    return n;
}

}  // namespace

TEST(NetboxTransport, ConnectsOnFirstDatagramAndKeepsQuietLinesAlive)
{
    Cabinet a(1, 0), b(1, 1);
    std::vector<int> alive_ticks;
    for (int t = 1; t <= 200; ++t) {
        a.net.tick();
        b.net.tick();
        if (t <= 60) {
            ASSERT_FALSE(a.net.isConnect(1)) << t;
            ASSERT_FALSE(b.net.isConnect(0)) << t;
        }
        if (countFrom(a.sink.take(), 1, NBGP_ID_KEEP_ALIVE) > 0) {
            alive_ticks.push_back(t);
        }
        b.sink.take();
    }
    // b's keep-alives leave in its ticks 61, 122 and 183; a reads them a tick later.
    EXPECT_EQ(alive_ticks, (std::vector<int>{62, 123, 184}));
    EXPECT_TRUE(a.net.isConnect(0));
    EXPECT_TRUE(a.net.isConnect(1));
    EXPECT_TRUE(b.net.isConnect(0));
    EXPECT_FALSE(a.net.isConnect(2));
    EXPECT_EQ(a.net.getServer().getStatus(1), clNBServer::SS_OK);
    EXPECT_EQ(a.net.getServer().getStatus(3), clNBServer::SS_CONNECT_REQUEST);
}

TEST(NetboxTransport, SilentMemberIsDroppedInTheTwoHundredFortyFirstTick)
{
    Cabinet a(2, 0), b(2, 1);
    RawPeer two(linkrig::host(2, 3));
    for (int t = 0; t < 62; ++t) {
        a.net.tick();
        b.net.tick();
    }
    two.send(linkrig::host(2, 1), flowPacket(GNF_TITLE));
    a.net.tick();
    b.net.tick();
    ASSERT_TRUE(a.net.isConnect(1));
    ASSERT_TRUE(a.net.isConnect(2));
    a.net.setServerId(2);

    int silent = 0;
    while (a.net.isConnect(2) && silent < 300) {
        a.net.tick();
        b.net.tick();
        ++silent;
    }
    EXPECT_EQ(silent, 241);
    // The server moves to the highest member still connected.
    EXPECT_EQ(a.net.getServerId(), 1);
    EXPECT_TRUE(a.net.isConnect(1));
    EXPECT_EQ(a.net.getServer().getStatus(2), clNBServer::SS_CONNECT_REQUEST);

    // It comes back with its next datagram.
    two.send(linkrig::host(2, 1), flowPacket(GNF_TITLE));
    a.net.tick();
    EXPECT_TRUE(a.net.isConnect(2));
}

TEST(NetboxTransport, StreamIsCutIntoPacketsAcrossDatagrams)
{
    Cabinet a(3, 0);
    RawPeer one(linkrig::host(3, 2));
    const std::string to = linkrig::host(3, 1);

    std::vector<char> p = flowPacket(GNF_ENTRY);
    one.send(to, {p.begin(), p.begin() + 3});
    a.net.tick();
    EXPECT_TRUE(a.sink.take().empty());
    EXPECT_TRUE(a.net.isConnect(1));
    one.send(to, {p.begin() + 3, p.end()});
    a.net.tick();
    auto got = a.sink.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].member, 1);
    EXPECT_EQ(got[0].bytes, p);

    // Two packets in one datagram: both, in order, in the same tick.
    std::vector<char> two = flowPacket(GNF_ENTRY_WAIT);
    std::vector<char> three = flowPacket(GNF_MENU_END);
    two.insert(two.end(), three.begin(), three.end());
    one.send(to, two);
    a.net.tick();
    got = a.sink.take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes[4], GNF_ENTRY_WAIT);
    EXPECT_EQ(got[1].bytes[4], GNF_MENU_END);

    // Disconnect packets are dropped; group ids set the client's group.
    clNBGPGroupId g;
    g.set(2);
    clNBGPDisconnect d;
    d.set();
    std::vector<char> mixed = g.toBytes();
    std::vector<char> db = d.toBytes();
    mixed.insert(mixed.end(), db.begin(), db.end());
    one.send(to, mixed);
    a.net.tick();
    EXPECT_TRUE(a.sink.take().empty());
    EXPECT_EQ(a.net.getGroupId(1), 2);
}

// A tick that comes late finds several datagrams of one member waiting,
// more than the tick's receive buffer holds together: every packet is still
// handed on, in order.
TEST(NetboxTransport, ALateTickHandsOnEveryWaitingDatagram)
{
    Cabinet a(8, 0);
    RawPeer one(linkrig::host(8, 2));
    const std::string to = linkrig::host(8, 1);
    const emGNFlowStatus flows[] = {GNF_ENTRY, GNF_ENTRY_WAIT, GNF_MENU_END, GNF_LOADING_END};
    const size_t each = flowPacket(GNF_ENTRY).size();
    const size_t per_datagram = 600 / each;
    for (emGNFlowStatus f : flows) {
        std::vector<char> datagram;
        for (size_t i = 0; i < per_datagram; ++i) {
            const std::vector<char> p = flowPacket(f);
            datagram.insert(datagram.end(), p.begin(), p.end());
        }
        one.send(to, datagram);
    }
    a.net.tick();
    const auto got = a.sink.take();
    ASSERT_EQ(got.size(), 4 * per_datagram);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].bytes[4], flows[i / per_datagram]) << i;
    }
}

TEST(NetboxTransport, BadHeaderLengthDropsTheStreamNotTheLoop)
{
    struct Case {
        const char* name;
        int length;
    };
    for (Case c : {Case{"below a header", 2}, Case{"above the buffer", 10241}, Case{"zero", 0}}) {
        SCOPED_TRACE(c.name);
        Cabinet a(4, 0);
        RawPeer one(linkrig::host(4, 2));
        std::vector<char> bad = {3, 0, static_cast<char>(c.length >> 8), static_cast<char>(c.length & 0xFF), 17, 0};
        std::vector<char> good = flowPacket(GNF_ENTRY);
        bad.insert(bad.end(), good.begin(), good.end());
        one.send(linkrig::host(4, 1), bad);
        a.net.tick();
        EXPECT_TRUE(a.sink.take().empty());
        one.send(linkrig::host(4, 1), good);
        a.net.tick();
        EXPECT_EQ(a.sink.take().size(), 1u);
    }
}

TEST(NetboxTransport, ForeignSourcesAreSkippedCountedAndBoundedPerTick)
{
    Cabinet a(5, 0);
    RawPeer stranger(linkrig::host(5, 9));
    RawPeer one(linkrig::host(5, 2));
    stranger.send(linkrig::host(5, 1), flowPacket(GNF_TITLE));
    one.send(linkrig::host(5, 1), flowPacket(GNF_ENTRY));
    testing::internal::CaptureStderr();
    a.net.tick();
    // The member's datagram behind the stranger's is read in the same tick.
    auto got = a.sink.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].member, 1);
    EXPECT_TRUE(a.net.isConnect(1));
    EXPECT_EQ(a.net.getServer().getStrangerCount(), 1);

    // A flood: one tick reads a bounded number; the member's mail comes
    // through within the ticks the flood takes, and the log says one line.
    const int flood = 3 * clNBServer::READS_PER_TICK;
    for (int i = 0; i < flood; ++i) {
        stranger.send(linkrig::host(5, 1), flowPacket(GNF_TITLE));
    }
    one.send(linkrig::host(5, 1), flowPacket(GNF_ENTRY));
    a.net.tick();
    EXPECT_EQ(a.net.getServer().getStrangerCount(), 1 + clNBServer::READS_PER_TICK);
    for (int t = 0; t < 3; ++t) {
        a.net.tick();
    }
    EXPECT_EQ(a.net.getServer().getStrangerCount(), 1 + flood);
    EXPECT_EQ(a.sink.take().size(), 1u);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(linkrig::host(5, 9)), std::string::npos) << said;
}

TEST(NetboxTransport, QueuesOnlyForConnectedMembersAndAnswersInfoRequests)
{
    Cabinet a(6, 0), b(6, 1);
    clNBGPGNFlowStatus f;
    f.set(GNF_ENTRY, false);
    EXPECT_FALSE(a.net.send(1, f));
    EXPECT_EQ(a.net.sendAllways(f), 0);
    EXPECT_FALSE(a.net.send(7, f));
    EXPECT_FALSE(a.net.sendServer(f));
    for (int t = 0; t < 62; ++t) {
        a.net.tick();
        b.net.tick();
    }
    a.sink.take();
    b.sink.take();
    a.net.setServerId(1);
    // Own cabinet and b are connected: both get it, with the current server in the header.
    EXPECT_EQ(a.net.sendAllways(f), 2);
    EXPECT_EQ(a.net.sendOther(0, f), 1);
    a.net.sendBuffer();
    a.net.tick();
    b.net.tick();
    auto at_b = b.sink.take();
    ASSERT_EQ(countFrom(at_b, 0, NBGP_ID_FLOW_STATUS), 2);  // one datagram, two packets
    EXPECT_EQ(clNBGPHeader::peekServerId(at_b[0].bytes.data()), 1);
    EXPECT_EQ(countFrom(a.sink.take(), 0, NBGP_ID_FLOW_STATUS), 1);

    // A pending request by b is answered at once, outside the send buffer.
    a.sink.pending[1] = true;
    a.net.tick();
    b.net.tick();
    auto reply = b.sink.take();
    ASSERT_EQ(countFrom(reply, 0, NBGP_ID_APP_INFO), 1);
    EXPECT_EQ(clNBGPHeader::peekServerId(reply[0].bytes.data()), -1);
    clNBGPGNAppInfo info;
    ASSERT_EQ(info.realize(reply[0].bytes.data(), 18), 18);
    EXPECT_EQ(info.m_server_id_info, 1);
    EXPECT_EQ(info.m_flow, GNF_WAKEUP);
    EXPECT_EQ(info.m_machine_max, 4);
}

TEST(NetboxTransport, FullBufferSendsEveryBufferFirst)
{
    Cabinet a(7, 0), b(7, 1);
    for (int t = 0; t < 62; ++t) {
        a.net.tick();
        b.net.tick();
    }
    b.sink.take();
    clNBGPGNRaceResult r;
    r.init();
    // 96-byte packets: 15 fill 1440 bytes, the 16th sends them first.
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(a.net.send(1, r));
    }
    b.net.tick();
    EXPECT_EQ(countFrom(b.sink.take(), 0, NBGP_ID_RACE_RESULT), 15);
    a.net.tick();
    b.net.tick();
    EXPECT_EQ(countFrom(b.sink.take(), 0, NBGP_ID_RACE_RESULT), 1);
}
