// JVS packets on the wire: the builders, the escaping, the acknowledge walk
// and the report decoders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/am_jvs.h"

namespace {

using Bytes = std::vector<Uint8>;

// Copies exactly PacketLen bytes of the built request.
Bytes packetOf(const AM_JVSP_REQUEST& r) { return Bytes(r.Packet, r.Packet + r.PacketLen); }

AM_JVSP_ACK ackOf(const Bytes& bytes)
{
    // Zeroed first, so every field the parser fills starts at 0.
    AM_JVSP_ACK a;
    std::memset(&a, 0, sizeof a);
    std::memcpy(a.Packet, bytes.data(), bytes.size());
    // bytes must fit in Packet; the length is stored as a Uint8.
    a.PacketLen = static_cast<Uint8>(bytes.size());
    return a;
}

// Frames status and reports as an acknowledge from the host address.
Bytes ackFrame(const Bytes& data)
{
    // Sync 0xE0, address 0x00, then a length that counts the data and the checksum byte.
    Bytes f{0xE0, 0x00, static_cast<Uint8>(data.size() + 1)};
    f.insert(f.end(), data.begin(), data.end());
    Uint8 s = 0;
    // The checksum sums every byte after the sync, modulo 256; e.g. for data 01 01 41 42 00: 00 +
    // 06 + 01 + 01 + 41 + 42 + 00 = 0x8B.
    for (size_t i = 1; i < f.size(); ++i) s = static_cast<Uint8>(s + f[i]);
    f.push_back(s);
    return f;
}

AM_JVSP_REQUEST nodeInputRequest()
{
    AM_JVSP_REQUEST r;
    // Node 2: switches for 2 players with 16 buttons, 2 coin slots and 8 analog channels, then a
    // general output of 2 bytes.
    amJvspClearPacket(&r, 2);
    AM_JVS_FUNCTION_INFO f{};
    f.sw_in = {1, 2, 16};
    f.coin_in = {1, 2};
    f.analog_in = {1, 8, 16};
    EXPECT_EQ(amJvspReqNodeInput(&r, &f), 0);
    const Uint8 out[] = {0x80, 0x00};
    EXPECT_EQ(amJvspReqGeneralOutput1(&r, 2, out), 0);
    return r;
}

// The acknowledge to nodeInputRequest: switches, two coin slots, eight
// channels counting 0x0101, 0x0202, ..., and the output report.
Bytes nodeInputAck()
{
    // Status 01; switch report 01 with 80 12 34 40 56; coin report 01 with 00 05 C0 07; then the
    // analog report begins with 01.
    Bytes d{0x01, 0x01, 0x80, 0x12, 0x34, 0x40, 0x56, 0x01, 0x00, 0x05, 0xC0, 0x07, 0x01};
    for (int ch = 1; ch <= 8; ++ch) {
        d.push_back(static_cast<Uint8>(ch));
        d.push_back(static_cast<Uint8>(ch));
    }
    d.push_back(0x01);
    // 13 + 16 + 1 = 30 data bytes, plus 4 of framing, give the 34 bytes checked later.
    return ackFrame(d);
}

}  // namespace

TEST(JvsProtocol, RequestsMatchTheWireBytes)
{
    struct Case {
        const char* what;
        Uint8 node;
        int (*build)(AM_JVSP_REQUEST*);
        Bytes packet;
    };
    // Each checksum is the sum after the sync; e.g. identity: 01 + 02 + 10 = 0x13.
    const Case cases[] = {
        {"identity", 1, amJvspReqIoId, {0xE0, 0x01, 0x02, 0x10, 0x13}},
        {"node info", 1, amJvspReqNodeInfo, {0xE0, 0x01, 0x05, 0x11, 0x12, 0x13, 0x14, 0x50}},
        {"reset", 0xFF, amJvspReqReset, {0xE0, 0xFF, 0x03, 0xF0, 0xD9, 0xCB}},
        {"set address 1", 0xFF, [](AM_JVSP_REQUEST* r) { return amJvspReqAddressSet(r, 1); },
         {0xE0, 0xFF, 0x03, 0xF1, 0x01, 0xF4}},
    };
    for (const Case& c : cases) {
        AM_JVSP_REQUEST r;
        amJvspClearPacket(&r, c.node);
        ASSERT_EQ(c.build(&r), 0) << c.what;
        EXPECT_EQ(packetOf(r), c.packet) << c.what;
    }

    AM_JVSP_REQUEST id;
    amJvspClearPacket(&id, 1);
    amJvspReqIoId(&id);
    // The command byte sits at index 3, after sync, address and length; a report length of 255 is
    // stored for the identity text, whose length is not fixed.
    EXPECT_EQ(id.CommandIndex[0], 3);
    EXPECT_EQ(id.ReportLen[0], 255);
    EXPECT_EQ(id.CommandIndex[1], 0);

    AM_JVSP_REQUEST in = nodeInputRequest();
    // 20 02 02 asks for 2 players of 2 bytes, 21 02 for 2 coin slots, 22 08 for 8 channels, and 32
    // 02 80 00 is the output.
    EXPECT_EQ(packetOf(in), (Bytes{0xE0, 0x02, 0x0C, 0x20, 0x02, 0x02, 0x21, 0x02, 0x22, 0x08, 0x32,
                                   0x02, 0x80, 0x00, 0x33}));
    const Uint8 positions[] = {3, 6, 8, 10, 0};
    // Each report length counts its report byte: switches 1 + 1 + 2 * 2 = 6, coins 1 + 2 * 2 = 5,
    // analog 1 + 8 * 2 = 17, output 1.
    const Uint8 lengths[] = {6, 5, 17, 1, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(in.CommandIndex[i], positions[i]) << i;
        EXPECT_EQ(in.ReportLen[i], lengths[i]) << i;
    }
}

TEST(JvsProtocol, NodeInputAsksOnlyForAvailableFeatures)
{
    AM_JVS_FUNCTION_INFO f{};
    f.sw_in = {1, 1, 0};     // no switches: no switch command
    f.coin_in = {0, 2};      // not available
    f.rotary_in = {1, 3};
    f.keycode_in = {1};
    AM_JVSP_REQUEST r;
    amJvspClearPacket(&r, 1);
    ASSERT_EQ(amJvspReqNodeInput(&r, &f), 0);
    // Only the rotary (23 03) and keycode (24) commands are sent, with checksum 01 + 04 + 23 + 03
    // + 24 = 0x4F.
    EXPECT_EQ(packetOf(r), (Bytes{0xE0, 0x01, 0x04, 0x23, 0x03, 0x24, 0x4F}));

    f = {};
    // (9 + 7) / 8 = 2 bytes per player.
    f.sw_in = {1, 2, 9};  // 9 switches take 2 bytes per player
    amJvspClearPacket(&r, 1);
    amJvspReqNodeInput(&r, &f);
    EXPECT_EQ(packetOf(r), (Bytes{0xE0, 0x01, 0x04, 0x20, 0x02, 0x02, 0x29}));
}

TEST(JvsProtocol, EscapingBothWays)
{
    // A checksum of 0xE0 goes out as D0 DF.
    AM_JVSP_REQUEST r;
    // Node 0xCE makes the checksum CE + 02 + 10 = 0xE0, the sync value.
    amJvspClearPacket(&r, 0xCE);
    amJvspReqIoId(&r);
    ASSERT_EQ(packetOf(r), (Bytes{0xE0, 0xCE, 0x02, 0x10, 0xE0}));
    Uint8 wire[512];
    int n = amJvspEscape(r.Packet, r.PacketLen, wire, sizeof wire);
    // An escaped byte goes out as D0 followed by the byte minus 1: E0 becomes D0 DF.
    EXPECT_EQ(Bytes(wire, wire + n), (Bytes{0xE0, 0xCE, 0x02, 0x10, 0xD0, 0xDF}));

    // D0 itself is escaped too, and the sync byte never is.
    const Uint8 marks[] = {0xE0, 0xD0, 0xE0};
    n = amJvspEscape(marks, 3, wire, sizeof wire);
    EXPECT_EQ(Bytes(wire, wire + n), (Bytes{0xE0, 0xD0, 0xCF, 0xD0, 0xDF}));

    Uint8 in[] = {0xE0, 0x00, 0xD0, 0xDF, 0xD0, 0xCF, 0x07};
    // Unescapes in place and returns the new length, 7 bytes down to 5.
    EXPECT_EQ(amJvspUnescape(in, 7), 5);
    EXPECT_EQ(Bytes(in, in + 5), (Bytes{0xE0, 0x00, 0xE0, 0xD0, 0x07}));

    Uint8 trailing[] = {0xE0, 0x00, 0x02, 0x01, 0xD0};
    // A D0 with no byte after it is refused with -3.
    EXPECT_EQ(amJvspUnescape(trailing, 5), -3);
}

TEST(JvsProtocol, AddingPastTheLimitLeavesTheRequestAsItWas)
{
    AM_JVSP_REQUEST r;
    amJvspClearPacket(&r, 1);
    Uint8 out[200];
    std::memset(out, 0xE0, sizeof out);  // each output byte will need an escape
    EXPECT_EQ(amJvspReqGeneralOutput1(&r, 100, out), 0);
    const AM_JVSP_REQUEST before = r;
    // 106 bytes + 100 escapes: twenty more plain bytes fit, another escaped one does not.
    EXPECT_EQ(amJvspReqGeneralOutput1(&r, 28, out), -10);
    EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
    Uint8 plain[200] = {};
    // 150 bytes overflow even with no escapes.
    EXPECT_EQ(amJvspReqGeneralOutput1(&r, 150, plain), -10);
    EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
    EXPECT_EQ(amJvspReqGeneralOutput1(&r, 20, plain), 0);
    // 20 plain bytes still fit after the refusals.
    EXPECT_LE(r.PacketLen, 255);
}

TEST(JvsProtocol, IdentityAcknowledge)
{
    AM_JVSP_REQUEST r;
    amJvspClearPacket(&r, 1);
    amJvspReqIoId(&r);
    AM_JVSP_ACK a = ackOf({0xE0, 0x00, 0x06, 0x01, 0x01, 0x41, 0x42, 0x00, 0x8B});
    ASSERT_EQ(amJvspParseAcknowledge(&r, &a), 0);
    // The report begins at index 4, after sync, address, length and status.
    EXPECT_EQ(a.ReportIndex[0], 4);
    char text[256];
    ASSERT_EQ(amJvspAckIoId(&r, &a, text), 0);
    EXPECT_STREQ(text, "AB");

    // Unterminated text: the walk refuses the packet.
    AM_JVSP_ACK bad = ackOf(ackFrame({0x01, 0x01, 0x41, 0x42}));
    // -3 comes from the walk itself, before any decoder runs.
    EXPECT_EQ(amJvspParseAcknowledge(&r, &bad), -3);
}

TEST(JvsProtocol, NodeInputReportsAndDecoders)
{
    AM_JVSP_REQUEST r = nodeInputRequest();
    Bytes wire = nodeInputAck();
    ASSERT_EQ(wire.size(), 34u);
    AM_JVSP_ACK a = ackOf(wire);
    ASSERT_EQ(amJvspParseAcknowledge(&r, &a), 0);
    // Indexes 4, 10, 15 and 32 follow from the report lengths 6, 5 and 17.
    EXPECT_EQ(a.ReportIndex[0], 4);
    EXPECT_EQ(a.ReportIndex[1], 10);
    EXPECT_EQ(a.ReportIndex[2], 15);
    EXPECT_EQ(a.ReportIndex[3], 32);

    Uint8 b[8];
    // Player 255 gives the byte ahead of the players' pairs, 0x80 here.
    ASSERT_EQ(amJvspAckSwInput(&r, &a, 255, 1, b), 0);
    EXPECT_EQ(b[0], 0x80);
    std::memset(b, 0xAA, sizeof b);
    // Players count from 0, so player 1 is the second pair, 40 56; the 0xAA fill shows the six
    // requested bytes past it are zeroed.
    ASSERT_EQ(amJvspAckSwInput(&r, &a, 1, 8, b), 0);
    EXPECT_EQ(Bytes(b, b + 8), (Bytes{0x40, 0x56, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(amJvspAckSwInput(&r, &a, 2, 8, b), -7);

    // Coin slots count from 1: slot 2 is the second pair, C0 07, and slots 0 and 3 give -7.
    ASSERT_EQ(amJvspAckCoinInput(&r, &a, 2, b), 0);
    EXPECT_EQ(Bytes(b, b + 2), (Bytes{0xC0, 0x07}));
    EXPECT_EQ(amJvspAckCoinInput(&r, &a, 0, b), -7);
    EXPECT_EQ(amJvspAckCoinInput(&r, &a, 3, b), -7);

    // Channels count from 0: channel 7 is the eighth, 08 08, and 8 is out of range.
    ASSERT_EQ(amJvspAckAnalogInput(&r, &a, 7, b), 0);
    EXPECT_EQ(Bytes(b, b + 2), (Bytes{8, 8}));
    EXPECT_EQ(amJvspAckAnalogInput(&r, &a, 8, b), -7);
    EXPECT_EQ(amJvspAckGeneralOutput1(&r, &a), 0);
    // 0x24 is not among the request's commands.
    EXPECT_EQ(amJvspCheckAcknowledge(&r, &a, 0x24, nullptr, nullptr), -11);
}

TEST(JvsProtocol, FailedReportTakesOneByte)
{
    AM_JVSP_REQUEST r;
    amJvspClearPacket(&r, 1);
    amJvspReqIoId(&r);
    amJvspReqCommandRevision(&r);
    // The identity report is 02 on its own; the revision report 01 13 follows it.
    AM_JVSP_ACK a = ackOf(ackFrame({0x01, 0x02, 0x01, 0x13}));
    ASSERT_EQ(amJvspParseAcknowledge(&r, &a), 0);
    // The failed report takes one byte, so the next one starts at 5.
    EXPECT_EQ(a.ReportIndex[1], 5);
    char text[256];
    // The decoder reports the failed identity report as -4.
    EXPECT_EQ(amJvspAckIoId(&r, &a, text), -4);
}

TEST(JvsProtocol, NodeInfoDecodesRevisionsAndFeatures)
{
    AM_JVSP_REQUEST r;
    amJvspClearPacket(&r, 1);
    amJvspReqNodeInfo(&r);
    AM_JVSP_ACK a = ackOf(ackFrame({0x01, 0x01, 0x13, 0x01, 0x30, 0x01, 0x10, 0x01,  //
                                    0x01, 2, 13, 0, 0x02, 2, 0, 0, 0x03, 8, 16, 0, 0x12, 16, 0, 0, 0}));
    ASSERT_EQ(amJvspParseAcknowledge(&r, &a), 0);
    AM_JVS_NODE_INFO info;
    ASSERT_EQ(amJvspAckNodeInfo(&r, &a, &info), 0);
    EXPECT_EQ(info.CommandRevision, 0x13);
    EXPECT_EQ(info.JvRevision, 0x30);
    EXPECT_EQ(info.TransVersion, 0x10);
    const AM_JVS_FUNCTION_INFO& f = info.NodeFunctionInfo;
    EXPECT_TRUE(f.sw_in.bAvailable);
    EXPECT_EQ(f.sw_in.Player, 2);
    EXPECT_EQ(f.sw_in.Button, 13);
    EXPECT_EQ(f.coin_in.Slot, 2);
    EXPECT_EQ(f.analog_in.Channel, 8);
    EXPECT_EQ(f.analog_in.Bit, 16);
    EXPECT_EQ(f.general_driver.Slot, 16);
    EXPECT_FALSE(f.rotary_in.bAvailable);

    AM_JVSP_ACK odd = ackOf(ackFrame({0x01, 0x01, 0x13, 0x01, 0x30, 0x01, 0x10, 0x01, 0x42, 1, 1, 1, 0}));
    ASSERT_EQ(amJvspParseAcknowledge(&r, &odd), 0);
    // The walk accepts feature code 0x42, but the node info decoder refuses it with -2.
    EXPECT_EQ(amJvspAckNodeInfo(&r, &odd, &info), -2);
}

TEST(JvsProtocol, BadAcknowledgesAreRefused)
{
    AM_JVSP_REQUEST r = nodeInputRequest();
    struct Case {
        const char* what;
        Bytes packet;
        int result;
    };
    Bytes good = nodeInputAck();
    Bytes sum = good;
    // Flipping the checksum's low bit breaks the sum.
    sum.back() ^= 1;
    Bytes sync = good;
    sync[0] = 0xE1;
    Bytes status = ackFrame({0x02});
    // The analog report carries one byte of the 16 it needs.
    Bytes shortAnalog = ackFrame({0x01, 0x01, 0x80, 0x12, 0x34, 0x40, 0x56, 0x01, 0x00, 0x05, 0xC0, 0x07,
                                  0x01, 0x00});
    // Only the switch report is present; the coin, analog and output reports are missing.
    Bytes missing = ackFrame({0x01, 0x01, 0x80, 0x12, 0x34, 0x40, 0x56});
    const Case cases[] = {
        {"checksum", sum, -3},   {"sync", sync, -3},         {"status", status, -3},
        {"short report", shortAnalog, -3}, {"missing reports", missing, -3},
        {"too short", {0xE0, 0x00, 0x01}, -3},
    };
    for (const Case& c : cases) {
        AM_JVSP_ACK a = ackOf(c.packet);
        EXPECT_EQ(amJvspParseAcknowledge(&r, &a), c.result) << c.what;
    }

    AM_JVSP_REQUEST unknown;
    amJvspClearPacket(&unknown, 1);
    const Uint8 screen[] = {0x25, 0x01};
    amJvspAddCommand(&unknown, screen, 2);
    AM_JVSP_ACK a = ackOf(ackFrame({0x01, 0x01, 0, 0, 0, 0}));
    // The walk knows no report length for command 0x25 and gives -13.
    EXPECT_EQ(amJvspParseAcknowledge(&unknown, &a), -13);
}
