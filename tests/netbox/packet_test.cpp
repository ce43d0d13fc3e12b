// Game packets to the byte, both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "netbox/nbgp_packet.h"

using namespace nsKelmorGameDef;

namespace {

// Turns a list of byte values into a char vector. Values from 128 to 255, such as the 0xFF that
// marks a missing server id, wrap to negative chars, so the vector holds the same bit patterns the
// wire carries.
std::vector<char> bytes(std::initializer_list<int> list)
{
    std::vector<char> v;
    for (int b : list) {
        v.push_back(static_cast<char>(b));
    }
    return v;
}

// Renders every byte as two upper-case hex digits and a space. Comparisons go through this string
// so that a failing EXPECT prints both packets byte by byte instead of two opaque vectors.
std::string hex(const std::vector<char>& v)
{
    std::string s;
    // Three characters and the terminating NUL; the unsigned char cast below keeps a negative char
    // from printing as FFFFFFxx.
    char b[4];
    for (char c : v) {
        std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(c));
        s += b;
    }
    return s;
}

// Writes a float's four raw bytes at a byte offset, so expected wire images can hold exact float
// values without spelling out their bit patterns.
void putF(std::vector<char>& v, size_t at, float f)
{
    std::memcpy(v.data() + at, &f, 4);  // the machine is little-endian, as the wire
}

// One row of the round-trip table: how a sender builds the packet, an empty packet for a reader to
// fill, the exact bytes expected between them, and the fields the reader must recover.
struct Golden {
    const char* name;
    std::function<std::unique_ptr<clNBGPHeader>()> make;   // the packet as a sender fills it
    // Several blanks are preset to values that differ from the wire's, such as -1 or GNF_NO, so
    // check can only pass if realize overwrote them.
    std::function<std::unique_ptr<clNBGPHeader>()> blank;  // a reader's empty packet
    std::vector<char> wire;
    std::function<void(const clNBGPHeader&)> check;  // what the reader must see
};

// Unchecked static downcast; each check lambda must name the class its own row's blank built.
template <class T>
const T& as(const clNBGPHeader& p)
{
    return static_cast<const T&>(p);
}

// Every wire image opens with the same four header bytes: the packet id, the server id (0xFF when
// none is set, read back as -1), then the total length, high byte first. For example, the group-id
// row's 0, 5 gives a length of 5 bytes, the header plus one byte.
std::vector<Golden> goldenTable()
{
    std::vector<Golden> t;
    t.push_back({"keep-alive", [] {
                     auto p = std::make_unique<clNBGPKeepAlive>();
                     p->setServerId(2);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] { return std::unique_ptr<clNBGPHeader>(new clNBGPKeepAlive); }, bytes({0, 2, 0, 4}),
                 [](const clNBGPHeader& p) { EXPECT_EQ(p.getSvId(), 2); }});
    // With no setServerId call, the server byte goes out as 0xFF and getSvId reads it back as -1.
    t.push_back({"keep-alive without server", [] { return std::unique_ptr<clNBGPHeader>(new clNBGPKeepAlive); },
                 [] { return std::unique_ptr<clNBGPHeader>(new clNBGPKeepAlive); }, bytes({0, 0xFF, 0, 4}),
                 [](const clNBGPHeader& p) { EXPECT_EQ(p.getSvId(), -1); }});
    t.push_back({"group id",
                 [] {
                     auto p = std::make_unique<clNBGPGroupId>();
                     p->set(3);
                     p->setServerId(1);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] {
                     auto p = std::make_unique<clNBGPGroupId>();
                     p->set(-1);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 bytes({1, 1, 0, 5, 3}), [](const clNBGPHeader& p) { EXPECT_EQ(as<clNBGPGroupId>(p).get(), 3); }});
    // A disconnect's set() leaves the server byte at 0xFF, like a keep-alive without a server.
    t.push_back({"disconnect",
                 [] {
                     auto p = std::make_unique<clNBGPDisconnect>();
                     p->set();
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] { return std::unique_ptr<clNBGPHeader>(new clNBGPDisconnect); }, bytes({2, 0xFF, 0, 4}),
                 [](const clNBGPHeader& p) { EXPECT_EQ(p.getId(), 2); }});
    t.push_back({"flow status",
                 [] {
                     auto p = std::make_unique<clNBGPGNFlowStatus>();
                     p->set(GNF_MENU_CAR_SELECT, true);
                     p->setServerId(3);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] {
                     auto p = std::make_unique<clNBGPGNFlowStatus>();
                     p->set(GNF_NO, false);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 bytes({3, 3, 0, 6, 19, 1}),
                 [](const clNBGPHeader& p) {
                     EXPECT_EQ(as<clNBGPGNFlowStatus>(p).getFlow(), GNF_MENU_CAR_SELECT);
                     EXPECT_TRUE(as<clNBGPGNFlowStatus>(p).isSkipped());
                 }});
    // The -1 rank travels as the single byte 0xFF and comes back as -1, so ranks are read as
    // signed bytes.
    t.push_back({"race info",
                 [] {
                     auto p = std::make_unique<clNBGPGNRaceInfo>();
                     p->setRank(2, 0, -1, 1);
                     p->setServerId(0);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] {
                     auto p = std::make_unique<clNBGPGNRaceInfo>();
                     p->setRank(0, 0, 0, 0);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 bytes({8, 0, 0, 8, 2, 0, 0xFF, 1}),
                 [](const clNBGPHeader& p) {
                     EXPECT_EQ(as<clNBGPGNRaceInfo>(p).getRank(0), 2);
                     EXPECT_EQ(as<clNBGPGNRaceInfo>(p).getRank(2), -1);
                 }});
    t.push_back({"title sync",
                 [] {
                     auto p = std::make_unique<clNBGPGNTitleSync>();
                     p->set(GNF_TITLE_WAIT, 2);
                     p->setServerId(1);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] {
                     auto p = std::make_unique<clNBGPGNTitleSync>();
                     p->set(GNF_NO, 0);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 bytes({10, 1, 0, 6, 3, 2}),
                 [](const clNBGPHeader& p) {
                     EXPECT_EQ(as<clNBGPGNTitleSync>(p).getFlow(), GNF_TITLE_WAIT);
                     EXPECT_EQ(as<clNBGPGNTitleSync>(p).getHowtoIndex(), 2);
                 }});
    t.push_back({"room request",
                 [] {
                     auto p = std::make_unique<clNBGPGNRequestRoom>();
                     p->setRequestId(NBGPROOM_ID_CANCEL);
                     p->setServerId(3);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] { return std::unique_ptr<clNBGPHeader>(new clNBGPGNRequestRoom); }, bytes({11, 3, 0, 5, 3}),
                 [](const clNBGPHeader& p) {
                     EXPECT_EQ(as<clNBGPGNRequestRoom>(p).getRequestId(), NBGPROOM_ID_CANCEL);
                 }});
    // The enum arguments each become one byte after the header, in argument order, and the mirror
    // flag becomes a final 0 or 1.
    t.push_back({"menu",
                 [] {
                     auto p = std::make_unique<clNBGPGNMenu>();
                     p->set(GNF_MENU_COURSE_SELECT, STAGE_ID_FACTORY, CAR_ID_Q2_B, true);
                     p->setServerId(0);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] { return std::unique_ptr<clNBGPHeader>(new clNBGPGNMenu); }, bytes({12, 0, 0, 8, 21, 3, 3, 1}),
                 [](const clNBGPHeader& p) {
                     const auto& m = as<clNBGPGNMenu>(p);
                     EXPECT_EQ(m.m_flow_id, GNF_MENU_COURSE_SELECT);
                     EXPECT_EQ(m.m_stage_id, STAGE_ID_FACTORY);
                     EXPECT_EQ(m.m_car_id, CAR_ID_Q2_B);
                     EXPECT_TRUE(m.m_is_mirror);
                 }});
    // The four grid values after the stage follow the argument order, so getGrid(0) is 3 and
    // getGrid(3) is 2.
    t.push_back({"stage draw",
                 [] {
                     auto p = std::make_unique<clNBGPGNStageLot>();
                     p->set(STAGE_ID_ICE_SNOW, false, 3, 1, 0, 2);
                     p->setServerId(2);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] { return std::unique_ptr<clNBGPHeader>(new clNBGPGNStageLot); },
                 bytes({13, 2, 0, 10, 2, 0, 3, 1, 0, 2}),
                 [](const clNBGPHeader& p) {
                     const auto& s = as<clNBGPGNStageLot>(p);
                     EXPECT_EQ(s.m_stage_id, STAGE_ID_ICE_SNOW);
                     EXPECT_EQ(s.getGrid(0), 3);
                     EXPECT_EQ(s.getGrid(3), 2);
                 }});
    // Region 1, version 1.2: the user part starts 01 00 00 00 02 00 01 00.
    t.push_back({"application info",
                 [] {
                     // The version 0x00010002 is sent as two little-endian 16-bit halves, lower
                     // half first, which is where the 02 00 01 00 in the expected bytes comes
                     // from.
                     auto p = std::make_unique<clNBGPGNAppInfo>();
                     p->setInfo(1, 0x00010002, 4, 3, CABINET_COLOR_GREEN, DIFFICULTY_HARD, true, GNF_WAKEUP);
                     p->setServerId(-1);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] { return std::unique_ptr<clNBGPHeader>(new clNBGPGNAppInfo); },
                 bytes({14, 0xFF, 0, 18, 1, 0, 0, 0, 2, 0, 1, 0, 4, 3, 3, 3, 1, 1}),
                 [](const clNBGPHeader& p) {
                     const auto& a = as<clNBGPGNAppInfo>(p);
                     EXPECT_EQ(a.m_version, 0x00010002);
                     EXPECT_EQ(a.m_machine_max, 4);
                     EXPECT_EQ(a.m_server_id_info, 3);
                     EXPECT_EQ(a.m_cabinet_color, CABINET_COLOR_GREEN);
                     EXPECT_EQ(a.m_difficulty, DIFFICULTY_HARD);
                     EXPECT_EQ(a.m_flow, GNF_WAKEUP);
                     EXPECT_TRUE(a.m_winner_continue);
                 }});
    t.push_back({"application info request",
                 [] {
                     auto p = std::make_unique<clNBGPGNAppInfoReq>();
                     p->set(2);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] {
                     auto p = std::make_unique<clNBGPGNAppInfoReq>();
                     p->set(0);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 bytes({15, 0xFF, 0, 5, 2}),
                 [](const clNBGPHeader& p) { EXPECT_EQ(as<clNBGPGNAppInfoReq>(p).get(), 2); }});
    // Room 1 holding member 2 entered and ready: bits 12 and 13, sent 00 30 00 00.
    t.push_back({"server data",
                 [] {
                     // setData supplies the room bits and the entry timer. The per-member flows
                     // and the howto index end up in the flags byte 0x25 and in the four flow
                     // bytes at the end, one for each member; member 1 and member 3 stay 0.
                     auto p = std::make_unique<clNBGPGNServerData>();
                     p->setData(0x3000, 12.5f);
                     p->setFlow(0, GNF_ENTRY, true);
                     p->setFlow(2, GNF_ENTRY_WAIT, true);
                     p->setHowtoIndex(2);
                     p->setServerId(1);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] { return std::unique_ptr<clNBGPHeader>(new clNBGPGNServerData); },
                 [] {
                     // The 17-byte image is the header, four room-bit bytes sent low byte first,
                     // four placeholder bytes overwritten by the float at offset 8, the flags
                     // byte, then the four member flow bytes.
                     auto v = bytes({17, 1, 0, 17, 0, 0x30, 0, 0, 0, 0, 0, 0, 0x25, 17, 0, 18, 0});
                     putF(v, 8, 12.5f);
                     return v;
                 }(),
                 [](const clNBGPHeader& p) {
                     const auto& s = as<clNBGPGNServerData>(p);
                     EXPECT_EQ(s.getRoomBits(), 0x3000u);
                     EXPECT_TRUE(s.isSync(0));
                     EXPECT_FALSE(s.isSync(1));
                     EXPECT_TRUE(s.isSync(2));
                     EXPECT_EQ(s.getHowtoIndex(), 2);
                     EXPECT_EQ(s.getFlow(2), GNF_ENTRY_WAIT);
                     EXPECT_EQ(s.getEntryTimer(), 12.5f);
                 }});
    // Both timer packets are read through the shared clNBGPGNTimer base, so getTimer is tested
    // once for each packet id.
    t.push_back({"request timer",
                 [] {
                     auto p = std::make_unique<clNBGPGNRequestTimer>();
                     p->setTimer(1.5f);
                     p->setServerId(0);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] { return std::unique_ptr<clNBGPHeader>(new clNBGPGNRequestTimer); },
                 bytes({20, 0, 0, 8, 0, 0, 0xC0, 0x3F}),
                 [](const clNBGPHeader& p) { EXPECT_EQ(as<clNBGPGNTimer>(p).getTimer(), 1.5f); }});
    t.push_back({"continue timer",
                 [] {
                     auto p = std::make_unique<clNBGPGNContinueTimer>();
                     p->setTimer(20.0f);
                     p->setServerId(3);
                     return std::unique_ptr<clNBGPHeader>(std::move(p));
                 },
                 [] { return std::unique_ptr<clNBGPHeader>(new clNBGPGNContinueTimer); },
                 bytes({21, 3, 0, 8, 0, 0, 0xA0, 0x41}),
                 [](const clNBGPHeader& p) { EXPECT_EQ(as<clNBGPGNTimer>(p).getTimer(), 20.0f); }});
    return t;
}

}  // namespace

// Each row is checked three ways: the sender's bytes equal the golden image, a blank reader
// consumes the whole image and reports it as valid with the expected fields, and the same image
// cut short by one byte is refused.
TEST(NetboxPacket, GoldenBytesBothWays)
{
    for (const Golden& g : goldenTable()) {
        SCOPED_TRACE(g.name);
        std::unique_ptr<clNBGPHeader> sent = g.make();
        EXPECT_EQ(hex(sent->toBytes()), hex(g.wire));

        std::unique_ptr<clNBGPHeader> read = g.blank();
        // realize returns how many bytes it consumed; a full read must consume exactly the length
        // the header declares.
        ASSERT_EQ(read->realize(g.wire.data(), static_cast<int>(g.wire.size())), static_cast<int>(g.wire.size()));
        EXPECT_EQ(read->getPacketSize(), static_cast<int>(g.wire.size()));
        EXPECT_TRUE(read->isValid());
        g.check(*read);

        // One byte short: nothing read, the shortfall returned.
        std::unique_ptr<clNBGPHeader> shorted = g.blank();
        // A 4-byte packet is only a header, so it is not given a short form; every longer one must
        // return -1 when its last byte is missing.
        if (g.wire.size() > 4) {
            EXPECT_EQ(shorted->realize(g.wire.data(), static_cast<int>(g.wire.size()) - 1), -1);
        }
    }
}

namespace {

// Every field gets a distinct non-zero value so that each one shows up at a single offset in
// RaceDataLayout's expected image, and a field written at the wrong offset breaks the comparison.
clNBGPGNClientRaceData sampleRaceData()
{
    stPlayInfo info;
    info.m_steer = -0.5f;
    info.m_accel = 1.0f;
    info.m_pos[0] = 100.0f;
    info.m_pos[1] = 2.0f;
    info.m_pos[2] = -3.0f;
    info.m_rot[1] = 1.25f;
    info.m_mileage = 812.0f;
    info.m_boostPower = 0.75f;
    info.m_car_data.m_rpm = 6000.0f;
    info.m_boost = true;
    const float power[4] = {1.0f, 0.5f, 0.25f, 0.0f};
    clNBGPGNClientRaceData d;
    d.setPlayInfo(61.5f, 3.0f, RACE_STATUS_LOSS_TIME, 0xABCD, power, info, 1234.5f);
    d.setServerId(1);
    return d;
}

// Builds a computer-car block: a 4-byte total size that counts its own 8-byte prefix, a 4-byte
// record count, then 44 bytes per record. Two records make a block of 8 + 88 = 96 bytes. The
// filler byte i*7 varies along the block, so a block that was copied shifted or cut fails the
// memcmp.
std::vector<char> enemyBlock(int records)
{
    std::vector<char> b(static_cast<size_t>(8 + 44 * records));
    const int32_t size = static_cast<int32_t>(b.size());
    std::memcpy(b.data(), &size, 4);
    std::memcpy(b.data() + 4, &records, 4);
    for (size_t i = 8; i < b.size(); ++i) {
        b[i] = static_cast<char>(i * 7);
    }
    return b;
}

}  // namespace

TEST(NetboxPacket, RaceDataLayout)
{
    clNBGPGNClientRaceData d = sampleRaceData();
    std::vector<char> w = d.toBytes();
    // 112 bytes is the 4-byte header plus 108 bytes of play data; with no enemy block attached,
    // nothing follows them.
    ASSERT_EQ(w.size(), 112u);
    EXPECT_EQ(hex({w.begin(), w.begin() + 4}), "06 01 00 70 ");
    // The expected image starts as all zeros, so every field the sample leaves unset, and any
    // padding between fields, must go out as zero bytes.
    std::vector<char> expect(112, 0);
    putF(expect, 4 + 0, 61.5f);
    putF(expect, 4 + 4, 3.0f);
    // The race status is one byte at user offset 8, so the four power floats start at the
    // unaligned offset 9. The fourth one, 0.0f, stays all zeros.
    expect[4 + 8] = 1;
    putF(expect, 4 + 9, 1.0f);
    putF(expect, 4 + 13, 0.5f);
    putF(expect, 4 + 17, 0.25f);
    // The 0xABCD frame number is two bytes, low byte first, at user offsets 25 and 26.
    expect[4 + 25] = static_cast<char>(0xCD);
    expect[4 + 26] = static_cast<char>(0xAB);
    putF(expect, 4 + 27, -0.5f);
    putF(expect, 4 + 31, 1.0f);
    putF(expect, 4 + 39, 100.0f);
    putF(expect, 4 + 43, 2.0f);
    putF(expect, 4 + 47, -3.0f);
    putF(expect, 4 + 55, 1.25f);
    putF(expect, 4 + 75, 812.0f);
    putF(expect, 4 + 79, 0.75f);
    putF(expect, 4 + 83, 6000.0f);
    expect[4 + 103] = 1;
    putF(expect, 4 + 104, 1234.5f);
    // Only the user part is compared here, because the header was already checked above.
    EXPECT_EQ(hex({w.begin() + 4, w.end()}), hex({expect.begin() + 4, expect.end()}));

    clNBGPGNClientRaceData r;
    ASSERT_EQ(r.realize(w.data(), 112), 112);
    EXPECT_EQ(r.m_frame, 0xABCD);
    EXPECT_EQ(r.m_race_status, RACE_STATUS_LOSS_TIME);
    EXPECT_EQ(r.m_play_info.m_pos[2], -3.0f);
    EXPECT_EQ(r.m_play_info.m_car_data.m_rpm, 6000.0f);
    EXPECT_TRUE(r.m_play_info.m_boost);
    EXPECT_EQ(r.m_real_time, 1234.5f);
    EXPECT_EQ(r.getEnemyPacketSize(), 0);
}

TEST(NetboxPacket, RaceDataCarriesComputerCarBlock)
{
    struct Case {
        int records;
        int wire;
    };
    // The wire size is the header, plus 108 bytes of play data, plus the block. One record gives 4
    // + 108 + 8 + 44 = 164; two records give 4 + 108 + 96 = 208; twenty give 4 + 108 + 8 + 880 =
    // 1000. Twenty records are accepted here, while MalformedComputerCarBlockIsRefused refuses
    // twenty-one.
    for (Case c : {Case{1, 4 + 160}, Case{2, 208}, Case{20, 4 + 108 + 888}}) {
        SCOPED_TRACE(c.records);
        clNBGPGNClientRaceData d = sampleRaceData();
        std::vector<char> block = enemyBlock(c.records);
        d.setEnemyPacket(block.data());
        std::vector<char> w = d.toBytes();
        ASSERT_EQ(static_cast<int>(w.size()), c.wire);
        // peekLength reads the total from the header alone, so a receiver can learn how many bytes
        // to collect before it builds a packet.
        EXPECT_EQ(clNBGPHeader::peekLength(w.data()), c.wire);
        clNBGPGNClientRaceData r;
        ASSERT_EQ(r.realize(w.data(), c.wire), c.wire);
        EXPECT_TRUE(r.isValid());
        ASSERT_EQ(r.getEnemyPacketSize(), static_cast<int>(block.size()));
        EXPECT_EQ(std::memcmp(r.getEnemyPacket(), block.data(), block.size()), 0);
    }
}

TEST(NetboxPacket, MalformedComputerCarBlockIsRefused)
{
    struct Case {
        const char* name;
        int32_t length;
        int32_t records;
        // The user byte count sets the packet's actual size, independent of what the block's own
        // length field claims.
        int user;  // bytes the packet really has
    };
    const Case cases[] = {
        {"length past the packet", 8 + 44 * 2, 2, 108 + 8 + 44},
        {"length not matching the count", 8 + 44 + 3, 1, 108 + 8 + 44 + 3},
        {"no records", 8 + 44, 0, 108 + 8 + 44},
        {"twenty-one records", 8 + 44 * 21, 21, 108 + 8 + 44 * 21},
        {"negative length", -52, 1, 108 + 8 + 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> w = sampleRaceData().toBytes();
        // Trims or grows the valid sample so the packet ends exactly where the case says. The
        // length field in the header still says 112, which is why realize is given w.size()
        // directly.
        w.resize(static_cast<size_t>(4 + c.user));
        // The block's size field sits right after the 108 bytes of play data, and its record count
        // 4 bytes later.
        std::memcpy(w.data() + 4 + 108, &c.length, 4);
        std::memcpy(w.data() + 4 + 112, &c.records, 4);
        clNBGPGNClientRaceData r;
        r.realize(w.data(), static_cast<int>(w.size()));
        EXPECT_FALSE(r.isValid());
        // A refused block must also leave no block behind, so a caller cannot reach enemy bytes
        // that failed the checks.
        EXPECT_EQ(r.getEnemyPacketSize(), 0);
    }
}

TEST(NetboxPacket, RaceResultCarriesItsTimes)
{
    clNBGPGNRaceResult res;
    res.init();
    res.setPlayerInfo(7777, 1500.5f);
    for (float t : {30.25f, 61.0f, 95.5f}) {
        res.setPlayerCheckPointInfo(t);
    }
    res.setServerId(0);
    std::vector<char> w = res.toBytes();
    // 96 bytes is the 4-byte header plus 92 user bytes. The user part is the 4-byte player number,
    // the 4-byte float, a 4-byte count, and room for twenty 4-byte times: 12 + 80 = 92.
    ASSERT_EQ(w.size(), 96u);
    EXPECT_EQ(hex({w.begin(), w.begin() + 16}), "10 00 00 60 61 1E 00 00 00 90 BB 44 03 00 00 00 ");
    // Slots past the third time carry nothing.
    for (size_t i = 4 + 24; i < w.size(); ++i) {
        EXPECT_EQ(w[i], 0) << i;
    }
    clNBGPGNRaceResult r;
    ASSERT_EQ(r.realize(w.data(), 96), 96);
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ(r.m_check_point_member, 3);
    EXPECT_EQ(r.m_check_points[2].m_time, 95.5f);

    // More than twenty times, or a time that is no number: refused.
    w[4 + 8] = 21;
    clNBGPGNRaceResult over;
    over.realize(w.data(), 96);
    EXPECT_FALSE(over.isValid());
    // The count is restored first, so the NaN written into the first time slot is the only fault
    // in the packet.
    w[4 + 8] = 3;
    putF(w, 4 + 12, NAN);
    clNBGPGNRaceResult nan;
    nan.realize(w.data(), 96);
    EXPECT_FALSE(nan.isValid());
}

TEST(NetboxPacket, BytesReadAsTheWireDefines)
{
    // Any non-zero skip byte is a set flag; a status byte 0xFF reads as -1 and is refused.
    clNBGPGNFlowStatus f;
    f.set(GNF_NO, false);
    // The status byte 0xFF is read as a signed byte, so the flow becomes -1, while the skip byte 2
    // is still a set flag.
    std::vector<char> w = bytes({3, 0, 0, 6, 0xFF, 2});
    ASSERT_EQ(f.realize(w.data(), 6), 6);
    EXPECT_TRUE(f.isSkipped());
    EXPECT_EQ(f.getFlow(), -1);
    EXPECT_FALSE(f.isValid());

    // A class that checks its id reads nothing of a foreign packet.
    clNBGPGNFlowStatus other;
    other.set(GNF_NO, false);
    std::vector<char> title = bytes({10, 0, 0, 6, 5, 1});
    // Only the 4 header bytes are consumed, and the flow preset through set(GNF_NO, false) stays
    // in place.
    EXPECT_EQ(other.realize(title.data(), 6), 4);
    EXPECT_EQ(other.getFlow(), GNF_NO);

    // Flags byte bits 6 and 7 carry nothing.
    clNBGPGNServerData s;
    // The flags byte 0xC1 sets bit 0, giving member 0 its sync flag, along with bits 6 and 7. The
    // howto index still reads 0, so those two high bits add nothing to it.
    std::vector<char> sd = bytes({17, 0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0xC1, 0, 0, 0, 0});
    ASSERT_EQ(s.realize(sd.data(), 17), 17);
    EXPECT_TRUE(s.isSync(0));
    EXPECT_EQ(s.getHowtoIndex(), 0);
}

TEST(NetboxPacket, SendersRefuseUnsetIdsAndOverlongPackets)
{
    clNBGPGNFlowStatus unset;
    // The flow id was never set, so the sender produces no bytes at all instead of a packet with
    // an undefined id.
    EXPECT_TRUE(unset.toBytes().empty());

    // A block whose length would push the packet past 65535 bytes.
    std::vector<char> huge(70000, 0);
    // The block's own size field claims 70000 bytes. The header's 16-bit length can count at most
    // 65535, so the packet is refused instead of being sent with a wrapped length.
    int32_t size = static_cast<int32_t>(huge.size());
    std::memcpy(huge.data(), &size, 4);
    clNBGPGNClientRaceData d = sampleRaceData();
    d.setEnemyPacket(huge.data());
    EXPECT_TRUE(d.toBytes().empty());
}

TEST(NetboxPacket, ValuesOutOfRangeAreRefused)
{
    struct Case {
        const char* name;
        std::vector<char> wire;
        std::function<std::unique_ptr<clNBGPHeader>()> blank;
    };
    auto menu = [] { return std::unique_ptr<clNBGPHeader>(new clNBGPGNMenu); };
    auto lot = [] { return std::unique_ptr<clNBGPHeader>(new clNBGPGNStageLot); };
    auto info = [] { return std::unique_ptr<clNBGPHeader>(new clNBGPGNAppInfo); };
    auto room = [] { return std::unique_ptr<clNBGPHeader>(new clNBGPGNRequestRoom); };
    auto timer = [] { return std::unique_ptr<clNBGPHeader>(new clNBGPGNContinueTimer); };
    // Each wire has the right id and length but one field one step past what its reader accepts,
    // or a timer that is not finite. Any one of these faults must be enough for isValid to fail.
    const Case cases[] = {
        {"menu flow 35", bytes({12, 0, 0, 8, 35, 1, 0, 0}), menu},
        {"menu stage 4", bytes({12, 0, 0, 8, 19, 4, 0, 0}), menu},
        {"menu car 27", bytes({12, 0, 0, 8, 19, 1, 27, 0}), menu},
        {"stage draw grid 4", bytes({13, 0, 0, 10, 1, 0, 0, 1, 2, 4}), lot},
        {"info colour 4", bytes({14, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 4, 2, 1, 1}), info},
        {"info difficulty 5", bytes({14, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 5, 1, 1}), info},
        {"info five cabinets", bytes({14, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 2, 1, 1}), info},
        {"room request 6", bytes({11, 0, 0, 5, 6}), room},
        {"timer infinite", bytes({21, 0, 0, 8, 0, 0, 0x80, 0x7F}), timer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = c.blank();
        // The consumed count is not checked; only the validity verdict matters for an out-of-range
        // value.
        p->realize(c.wire.data(), static_cast<int>(c.wire.size()));
        EXPECT_FALSE(p->isValid());
    }
}
