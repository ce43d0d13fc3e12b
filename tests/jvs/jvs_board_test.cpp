// The simulated I/O board answers real request frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/am_jvs.h"
#include "sim/jvs_board.h"

namespace {

// Sends a built request over the simulated bus and parses the answer.
int exchange(JvsBus& bus, const AM_JVSP_REQUEST& r, AM_JVSP_ACK* a)
{
    // The request is escaped into wire form before it goes out, and the reply is unescaped in
    // place before it is parsed against the same request.
    Uint8 wire[512];
    int n = amJvspEscape(r.Packet, r.PacketLen, wire, sizeof wire);
    std::vector<uint8_t> reply = bus.exchange(wire, n);
    // An empty reply gives -1. That covers a silent board, a request to an address no board holds,
    // and a reset.
    if (reply.empty()) return -1;
    std::memset(a, 0, sizeof *a);
    // Replies longer than 256 bytes give -3 before anything is copied into the acknowledge packet.
    if (reply.size() > 256) return -3;
    std::memcpy(a->Packet, reply.data(), reply.size());
    int len = amJvspUnescape(a->Packet, static_cast<int>(reply.size()));
    // A negative result from unescaping is passed back as is; otherwise the unescaped length
    // becomes PacketLen and the acknowledge parse decides the return.
    if (len < 0) return len;
    a->PacketLen = static_cast<Uint8>(len);
    return amJvspParseAcknowledge(&r, a);
}

int setAddress(JvsBus& bus, Uint8 address)
{
    AM_JVSP_REQUEST r;
    AM_JVSP_ACK a;
    // The address-set request goes to 0xFF and not to a board address, since an unaddressed board
    // has none yet.
    amJvspClearPacket(&r, 0xFF);
    amJvspReqAddressSet(&r, address);
    return exchange(bus, r, &a);
}

}  // namespace

TEST(JvsBoard, ChainTakesAddressesFromTheFarEnd)
{
    JvsBus none(0);
    // Sense reads 2 on an empty bus, 3 while any board still lacks an address, and 1 once every
    // board has one.
    EXPECT_EQ(none.sense(), 2);

    JvsBus bus(2);
    EXPECT_EQ(bus.sense(), 3);
    // Address 1 goes to board 1, the far end of a two-board chain, and board 0 takes address 2.
    ASSERT_EQ(setAddress(bus, 1), 0);
    EXPECT_EQ(bus.board(1).address(), 1);
    EXPECT_EQ(bus.sense(), 3);
    ASSERT_EQ(setAddress(bus, 2), 0);
    EXPECT_EQ(bus.board(0).address(), 2);
    EXPECT_EQ(bus.sense(), 1);

    AM_JVSP_REQUEST r;
    AM_JVSP_ACK a;
    amJvspClearPacket(&r, 0xFF);
    amJvspReqReset(&r);
    EXPECT_EQ(exchange(bus, r, &a), -1);  // a reset has no answer
    // After the reset, sense reads 3 again, as it did before any address was set.
    EXPECT_EQ(bus.sense(), 3);
}

TEST(JvsBoard, AnswersIdentityNodeInfoAndInputs)
{
    JvsBus bus(1);
    ASSERT_EQ(setAddress(bus, 1), 0);
    JvsBoard& b = bus.board(0);

    AM_JVSP_REQUEST r;
    AM_JVSP_ACK a;
    amJvspClearPacket(&r, 1);
    amJvspReqIoId(&r);
    ASSERT_EQ(exchange(bus, r, &a), 0);
    AM_JVS_NODE_INFO info;
    ASSERT_EQ(amJvspAckIoId(&r, &a, info.IoId), 0);
    EXPECT_NE(std::strlen(info.IoId), 0u);

    amJvspClearPacket(&r, 1);
    amJvspReqNodeInfo(&r);
    ASSERT_EQ(exchange(bus, r, &a), 0);
    ASSERT_EQ(amJvspAckNodeInfo(&r, &a, &info), 0);
    EXPECT_GT(info.NodeFunctionInfo.sw_in.Button, 2);
    EXPECT_EQ(info.NodeFunctionInfo.coin_in.Slot, 2);
    EXPECT_EQ(info.NodeFunctionInfo.analog_in.Channel, 8);

    // All of this board state is read back from one input request, which also carries a
    // general-output command in the same packet.
    b.setSystem(0x80);
    b.setSwitch(0, 0, 0x90);
    b.setSwitch(1, 0, 0x10);
    b.setAnalog(0, 0xE0D0);  // both bytes need escaping on the wire
    b.insertCoin(1, 3);
    b.setCoinCondition(2, 1);
    amJvspClearPacket(&r, 1);
    amJvspReqNodeInput(&r, &info.NodeFunctionInfo);
    const Uint8 lamps[] = {0x81, 0x80};
    amJvspReqGeneralOutput1(&r, 2, lamps);
    ASSERT_EQ(exchange(bus, r, &a), 0);
    Uint8 v[8];
    // Player 255 with one byte reads the system switches set by setSystem.
    amJvspAckSwInput(&r, &a, 255, 1, v);
    EXPECT_EQ(v[0], 0x80);
    amJvspAckSwInput(&r, &a, 0, 8, v);
    EXPECT_EQ(v[0], 0x90);
    amJvspAckSwInput(&r, &a, 1, 8, v);
    EXPECT_EQ(v[0], 0x10);
    ASSERT_EQ(amJvspAckAnalogInput(&r, &a, 0, v), 0);
    EXPECT_EQ(v[0], 0xE0);
    EXPECT_EQ(v[1], 0xD0);
    amJvspAckCoinInput(&r, &a, 1, v);
    // A slot's counter is a big-endian pair of bytes: 0 and 3 give 3.
    EXPECT_EQ((v[0] << 8) | v[1], 3);
    amJvspAckCoinInput(&r, &a, 2, v);
    // Slot 2 has no coins counted, so its word shows only condition 1, as 0x4000.
    EXPECT_EQ((v[0] << 8) | v[1], 0x4000);
    EXPECT_EQ(amJvspAckGeneralOutput1(&r, &a), 0);
    EXPECT_EQ(b.output(0), 0x81);
    EXPECT_EQ(b.output(1), 0x80);

    amJvspClearPacket(&r, 1);
    // Decrementing slot 1 by 2 from its 3 coins leaves 1.
    amJvspReqCoinDecrement(&r, 1, 2);
    ASSERT_EQ(exchange(bus, r, &a), 0);
    EXPECT_EQ(b.coinCounter(1), 1);
}

TEST(JvsBoard, FaultsTheHostMustSee)
{
    JvsBus bus(1);
    ASSERT_EQ(setAddress(bus, 1), 0);
    AM_JVSP_REQUEST r;
    AM_JVSP_ACK a;
    amJvspClearPacket(&r, 1);
    amJvspReqIoId(&r);

    // A garbled reply comes back as -3, and a silent board as -1, the same result as an address
    // nobody holds.
    bus.board(0).setGarbled(true);
    EXPECT_EQ(exchange(bus, r, &a), -3);
    bus.board(0).setGarbled(false);
    bus.board(0).setSilent(true);
    EXPECT_EQ(exchange(bus, r, &a), -1);
    bus.board(0).setSilent(false);

    // A request with a bad checksum gets status 3.
    Uint8 wire[16] = {0xE0, 0x01, 0x02, 0x10, 0x14};
    // The hand-built frame is sent raw, bypassing exchange, so the status byte at index 3 of the
    // reply can be read directly.
    std::vector<uint8_t> reply = bus.exchange(wire, 5);
    ASSERT_GE(reply.size(), 4u);
    EXPECT_EQ(reply[3], 3);
    // A command it does not know gets status 2.
    amJvspClearPacket(&r, 1);
    const Uint8 screen[] = {0x25, 0x01};
    // The command is added as raw bytes and escaped by hand, so the status is read without
    // amJvspParseAcknowledge.
    amJvspAddCommand(&r, screen, 2);
    int n = amJvspEscape(r.Packet, r.PacketLen, wire, sizeof wire);
    reply = bus.exchange(wire, n);
    ASSERT_GE(reply.size(), 4u);
    EXPECT_EQ(reply[3], 2);
    // Another address: nobody answers.
    amJvspClearPacket(&r, 5);
    amJvspReqIoId(&r);
    EXPECT_EQ(exchange(bus, r, &a), -1);
}
