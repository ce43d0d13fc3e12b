// The client receiver: rooms, agreement, stage draw, extrapolation and the
// checks on what peers send, fed packets as the link thread hands them on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kelmor/race/game_io.h"
#include "netbox/client_receiver.h"
#include "netbox/link_rig.h"

using namespace nsKelmorGameDef;

namespace {

// A receiver of cabinet `machine` whose game net is never ticked: only its
// server id matters here.
class NetboxReceiver : public ::testing::Test {
protected:
    // Each test starts as cabinet 0 of four; tests that need a fresh receiver call make again.
    void SetUp() override { make(0, 4); }
    // The receiver is built first because the game net takes its pointer, and setGameNet then
    // hands the net back to the receiver. Calling make again replaces both objects, so no received
    // state carries over.
    void make(int machine, int total)
    {
        m_recv = std::make_unique<clClientReceiver>(static_cast<emPlayerId>(machine), total);
        m_net = std::make_unique<clNBGameNet>(linkrig::config(20, machine, total), m_recv.get());
        m_recv->setGameNet(m_net.get());
    }
    // Stamps the server id into the header before serializing, so the receiver sees the id the
    // packet names, not the sender. Because the helper returns void, a failed ASSERT here leaves
    // only the helper and the test goes on.
    void feed(int member, clNBGPHeader& p, int server)
    {
        p.setServerId(server);
        std::vector<char> b = p.toBytes();
        ASSERT_FALSE(b.empty());
        m_recv->receive(member, b.data(), static_cast<int>(b.size()));
    }
    // The default server 0 matches the setServerId(0) most tests make, so room requests pass the
    // server check.
    void room(int member, emNBGPROOMId request, int server = 0)
    {
        clNBGPGNRequestRoom r;
        r.setRequestId(request);
        feed(member, r, server);
    }
    // The header's server and the sending member are separate arguments, so a test can name a
    // server other than the sender.
    void serverData(int member, uint32_t bits, float timer, int header_server)
    {
        clNBGPGNServerData d;
        d.setData(bits, timer);
        feed(member, d, header_server);
    }
    std::unique_ptr<clClientReceiver> m_recv;
    std::unique_ptr<clNBGameNet> m_net;
};

// Each room takes 8 bits and each member 2 bits within its room, so four rooms of four members
// fill 32 bits. The low bit of a pair is set for any entry and both bits for ready; for example,
// cell(3, 0, false) is 1 << 24, or 0x1000000.
uint32_t cell(int room, int member, bool ready) { return (ready ? 3u : 1u) << (8 * room + 2 * member); }

}  // namespace

// Drives clNBMatchRoom without a receiver: each case loads raw bits, applies its requests in order
// and compares the resulting bits.
TEST(NetboxMatchRoom, RequestsMoveMembersAsTheRulesSay)
{
    struct Step {
        int member;
        emNBGPROOMId request;
    };
    struct Case {
        const char* name;
        uint32_t start;
        std::vector<Step> steps;
        uint32_t bits;
    };
    // Members 4 and -1 lie outside the four pairs of a room, so the last case expects every
    // request to leave the bits at zero.
    const Case cases[] = {
        {"IN to an empty table takes the highest room", 0, {{0, NBGPROOM_ID_IN}}, cell(3, 0, false)},
        {"IN joins the lowest room that waits", cell(2, 1, false) | cell(3, 3, true),
         {{0, NBGPROOM_ID_IN}},
         cell(2, 1, false) | cell(2, 0, false) | cell(3, 3, true)},
        {"IN of a member in a room does nothing", cell(1, 0, false), {{0, NBGPROOM_ID_IN}}, cell(1, 0, false)},
        {"MATCH makes ready", 0, {{2, NBGPROOM_ID_IN}, {2, NBGPROOM_ID_MATCH}}, cell(3, 2, true)},
        {"CANCEL alone in a room stays, entered and ready", cell(1, 0, false), {{0, NBGPROOM_ID_CANCEL}},
         cell(1, 0, true)},
        {"CANCEL of one of two moves to the lowest empty room", cell(1, 0, false) | cell(1, 1, false),
         {{1, NBGPROOM_ID_CANCEL}},
         cell(1, 0, false) | cell(0, 1, true)},
        {"CANCEL out of any room takes the lowest empty one", cell(0, 3, false), {{2, NBGPROOM_ID_CANCEL}},
         cell(0, 3, false) | cell(1, 2, true)},
        {"FINISH clears", cell(2, 1, true), {{1, NBGPROOM_ID_FINISH}}, 0},
        {"no member 4", 0, {{4, NBGPROOM_ID_IN}, {-1, NBGPROOM_ID_CANCEL}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clNBMatchRoom rooms;
        rooms.setBits(c.start);
        // The setBits/getBits round trip is checked before any request, so a later mismatch can
        // only come from the requests.
        EXPECT_EQ(rooms.getBits(), c.start);
        for (const Step& s : c.steps) {
            switch (s.request) {
            case NBGPROOM_ID_IN: rooms.requestIn(s.member); break;
            case NBGPROOM_ID_MATCH: rooms.requestMatch(s.member); break;
            case NBGPROOM_ID_CANCEL: rooms.requestCancel(s.member); break;
            // FINISH is the only request that falls to the default branch, so any request id not
            // named above is treated as a finish.
            default: rooms.requestFinish(s.member); break;
            }
        }
        EXPECT_EQ(rooms.getBits(), c.bits);
    }
    // Room 1 holding member 2 entered and ready is bits 12 and 13.
    EXPECT_EQ(cell(1, 2, true), 0x3000u);
}

TEST_F(NetboxReceiver, ServerAgreesPerRoomOnFlowStates)
{
    // This cabinet is also named server, so it is the one that judges agreement across the room.
    m_net->setServerId(0);
    // Member 3 is left unconnected to show that an unconnected member in the room does not hold
    // back agreement.
    for (int m = 0; m < 4; ++m) {
        m_recv->setConnect(m, m != 3);
    }
    // Members 0, 1 and 3 in room 2; member 2 in room 0. Member 3 is not connected.
    room(0, NBGPROOM_ID_IN);
    room(1, NBGPROOM_ID_IN);
    room(2, NBGPROOM_ID_CANCEL);
    room(3, NBGPROOM_ID_IN);
    // Member 0's IN on an empty table took the highest room, 3. Members 1 and 3 then joined it as
    // the lowest waiting room. Member 2's CANCEL from outside any room took the lowest empty room,
    // 0.
    ASSERT_EQ(m_recv->getMatchRoom(0), 3);
    ASSERT_EQ(m_recv->getMatchRoom(2), 0);
    EXPECT_EQ(m_recv->getMatchRoomId(), 3);

    struct Case {
        int member;
        emGNFlowStatus flow;
        bool own_sync;  // member 0's m_is_sync afterwards
    };
    // The cases run in order on one receiver, so each case's expected result depends on the flows
    // every earlier case left behind.
    const Case cases[] = {
        {0, GNF_MENU_CAR_SELECT, false},  // member 1 is not there yet
        {2, GNF_ENTRY, false},            // another room: no effect on room 3
        {1, GNF_MENU_CAR_SELECT, true},   // member 3 is not connected and does not count
        {1, GNF_MENU_END, true},          // the room agreed: another moving on keeps it
        {0, GNF_LOADING_END, false},      // its own move to a state nobody else is at ends it
    };
    for (const Case& c : cases) {
        clNBGPGNFlowStatus f;
        f.set(c.flow, false);
        feed(c.member, f, 0);
        // The check asks whether member 0's current flow is agreed, so it follows whatever state
        // member 0 last sent.
        EXPECT_EQ(m_recv->isOwnSyncOn(m_recv->getFlow(0)), c.own_sync) << c.member << " " << c.flow;
    }
    // The own cabinet's agreed state becomes its sync id.
    clNBGPGNFlowStatus own;
    own.set(GNF_MENU_END, false);
    // Member 1 is still at GNF_MENU_END, so member 0 moving there reaches agreement. takeSyncId
    // then reports it once and clears it, as the second call shows.
    feed(0, own, 0);
    EXPECT_TRUE(m_recv->takeSyncId(GNF_MENU_END));
    EXPECT_FALSE(m_recv->takeSyncId(GNF_MENU_END));

    // Title sync takes either state of its pair.
    clNBGPGNTitleSync t;
    // Member 0 at GNF_TITLE and member 1 at GNF_TITLE_AFTER_ATR count as agreed. The agreement
    // survives member 1 moving on to GNF_TITLE_WAIT, but member 0 moving to GNF_TITLE_AFTER_ATR
    // finds no agreement there.
    t.set(GNF_TITLE, 1);
    feed(0, t, 0);
    t.set(GNF_TITLE_AFTER_ATR, 1);
    feed(1, t, 0);
    EXPECT_TRUE(m_recv->isOwnSyncOn(GNF_TITLE));
    t.set(GNF_TITLE_WAIT, 1);
    feed(1, t, 0);
    EXPECT_TRUE(m_recv->isOwnSyncOn(GNF_TITLE));
    t.set(GNF_TITLE_AFTER_ATR, 1);
    feed(0, t, 0);
    EXPECT_FALSE(m_recv->isOwnSyncOn(GNF_TITLE_AFTER_ATR));
}

TEST_F(NetboxReceiver, StageDrawFollowsVotesThenEasierStage)
{
    clGameIo::create();
    struct Case {
        std::vector<int> votes;
        int drawn;
    };
    // {1, 2} gives 1 and {3, 0} gives 0: a tie goes to the lower stage id. {2, 2, 0} gives the
    // majority, 2. No votes, or only -1 votes, draw -1.
    const Case cases[] = {{{1, 2}, 1}, {{2, 2, 0}, 2}, {{3, 0}, 0}, {{}, -1}, {{-1, -1}, -1}};
    for (const Case& c : cases) {
        // A fresh receiver per case keeps one case's votes out of the next draw.
        make(0, 4);
        m_net->setServerId(0);
        for (int m = 0; m < 4; ++m) {
            // All four members go into room 3, the room this cabinet is in, so every vote comes
            // from its own room.
            room(m, NBGPROOM_ID_IN);
        }
        for (size_t m = 0; m < c.votes.size(); ++m) {
            clNBGPGNMenu menu;
            menu.set(GNF_MENU_COURSE_CHOOSE, static_cast<emStageId>(c.votes[m]), CAR_ID_Q1_A, false);
            feed(static_cast<int>(m), menu, 0);
        }
        // lotStageId draws and stores the result, and getLotStageId reads the same value back.
        EXPECT_EQ(m_recv->lotStageId(), c.drawn);
        EXPECT_EQ(m_recv->getLotStageId(), c.drawn);
    }
    // No votes: drawn again on the next call.
    clNBGPGNMenu menu;
    menu.set(GNF_MENU_COURSE_CHOOSE, STAGE_ID_ICE_SNOW, CAR_ID_Q1_A, false);
    feed(2, menu, 0);
    EXPECT_EQ(m_recv->lotStageId(), STAGE_ID_ICE_SNOW);
    clGameIo::destroy();
}

namespace {

// Only the frame, time stamp, x position (m_pos[0]) and heading (m_rot[1]) vary. The other
// arguments stay fixed, and the power array is zeroed.
clNBGPGNClientRaceData raceData(uint16_t frame, float real_time, float x, float heading,
                                emRaceStatus status = RACE_STATUS_RUNNING)
{
    stPlayInfo info;
    info.m_pos[0] = x;
    info.m_rot[1] = heading;
    const float power[4] = {};
    clNBGPGNClientRaceData d;
    d.setPlayInfo(50.0f, 0.0f, status, frame, power, info, real_time);
    return d;
}

}  // namespace

TEST_F(NetboxReceiver, RaceDataKeepsOrderModuloSixtyFiveThousandAndFromTheOwnRoomOnly)
{
    m_net->setServerId(0);
    auto d = raceData(10, 1.0f, 5.0f, 0.0f);
    // Neither cabinet has entered a room, so member 1's sample is dropped and the position stays
    // at its initial 0.
    feed(1, d, 0);  // not in the room: dropped
    sPostureBuffer out;
    m_recv->getPlayInfoFromRealTime(1, out, 0.0f);
    EXPECT_EQ(out.m_pos[0], 0.0f);

    room(0, NBGPROOM_ID_IN);
    room(1, NBGPROOM_ID_IN);
    struct Case {
        uint16_t frame;
        float x;
        float expect;
    };
    // Frames are compared modulo 65536. A difference of 0 to 32767 ahead is taken: 32777 is 10 +
    // 32767. 65530 lies 16 behind 10 and is refused. From 65535 to 3 is 4 ahead across the wrap.
    const Case cases[] = {
        {10, 5.0f, 5.0f}, {10, 6.0f, 6.0f},        // the same frame is taken
        {9, 7.0f, 6.0f},                           // an older one is not
        {65530, 8.0f, 6.0f},                       // nor one from far behind
        {32777, 9.0f, 9.0f},                       // less than half the range ahead
        {65535, 10.0f, 10.0f}, {3, 11.0f, 11.0f},  // across the wrap
    };
    for (const Case& c : cases) {
        auto p = raceData(c.frame, 0.0f, c.x, 0.0f);
        feed(1, p, 0);
        // Both the sample's time stamp and the query time are 0, so the age is zero and the stored
        // x comes back as it was received.
        m_recv->getPlayInfoFromRealTime(1, out, 0.0f);
        EXPECT_EQ(out.m_pos[0], c.expect) << c.frame;
    }
}

TEST_F(NetboxReceiver, ExtrapolatesLinkedCarsByTheirAge)
{
    m_net->setServerId(0);
    room(0, NBGPROOM_ID_IN);
    room(1, NBGPROOM_ID_IN);
    // 10 m/s along x, accelerating 20 m/s2, turning 1 rad/s.
    auto a = raceData(1, 10.0f, 0.0f, 0.0f);
    auto b = raceData(2, 10.5f, 5.0f, 0.5f);
    auto c = raceData(3, 11.0f, 15.0f, 1.0f);
    feed(1, a, 0);
    feed(1, b, 0);
    feed(1, c, 0);
    struct Case {
        float age;
        bool fresh;
        float x;
        float heading;
    };
    // The extrapolated cases use the latest speed, 20 m/s, with 20 m/s2 of acceleration and 1
    // rad/s of turning. At age 0.2 that gives 15 + 4 + 0.4 = 19.4 and heading 1.2. At age -0.1 it
    // gives 15 - 2 - 0.1 = 12.9 and heading 0.9. Age 0.4 returns the sample unchanged, and age 0.6
    // reports it stale.
    const Case cases[] = {
        {0.4f, true, 15.0f, 1.0f},                                         // kept as sampled
        {0.2f, true, 15.0f + 20.0f * 0.2f + 20.0f * 0.04f / 2.0f, 1.2f},  // extrapolated
        {-0.1f, true, 15.0f - 2.0f - 20.0f * 0.01f / 2.0f, 0.9f},         // behind the sample
        {0.6f, false, 15.0f, 1.0f},                                        // too old
    };
    for (const Case& k : cases) {
        sPostureBuffer out;
        EXPECT_EQ(m_recv->getPlayInfoFromRealTime(1, out, 11.0f + k.age), k.fresh) << k.age;
        if (k.fresh) {
            EXPECT_NEAR(out.m_pos[0], k.x, 1e-3f) << k.age;
            EXPECT_NEAR(out.m_rot[1], k.heading, 1e-4f) << k.age;
        }
    }
    // The same time stamp twice: no motion to extrapolate.
    auto same = raceData(4, 11.0f, 20.0f, 1.0f);
    feed(1, same, 0);
    sPostureBuffer out;
    // At the same age of 0.2, which moved the car above, a zero time step between samples leaves x
    // at 20.
    EXPECT_TRUE(m_recv->getPlayInfoFromRealTime(1, out, 11.2f));
    EXPECT_EQ(out.m_pos[0], 20.0f);
    // The goal status sticks to the sample handed out.
    auto goal = raceData(5, 11.5f, 25.0f, 1.0f, RACE_STATUS_GOAL);
    feed(1, goal, 0);
    EXPECT_TRUE(m_recv->isGoal(1));
    auto after = raceData(6, 11.6f, 26.0f, 1.0f);
    feed(1, after, 0);
    // The later running sample still reports GOAL.
    m_recv->getPlayInfoFromRealTime(1, out, 11.6f);
    EXPECT_EQ(out.m_race_status, RACE_STATUS_GOAL);
}

TEST_F(NetboxReceiver, ServerDataOnlyFromTheServerThisCabinetFollows)
{
    // The cabinet follows server 2. Each case below sends to this same receiver, so the match room
    // stays at -1 until the third case.
    m_net->setServerId(2);
    struct Case {
        const char* name;
        int member;
        int header_server;
        bool taken;
    };
    const Case cases[] = {
        {"another server named", 2, 3, false},
        {"the server named by someone else", 1, 2, false},
        {"the server itself", 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bits place member 0, this cabinet, in room 1. That is why an accepted packet turns
        // the match room id into 1.
        serverData(c.member, cell(1, 0, false), 50.0f, c.header_server);
        EXPECT_EQ(m_recv->getMatchRoomId(), c.taken ? 1 : -1);
        // The server a member's header names is recorded whether or not the data itself is taken.
        EXPECT_EQ(m_recv->getServerId(c.member), c.header_server);
    }
    // Timers are clamped; one that is no number is refused.
    EXPECT_FLOAT_EQ(m_recv->getEntryTimer(), 20.9f);
    serverData(2, cell(1, 0, false), NAN, 2);
    EXPECT_FLOAT_EQ(m_recv->getEntryTimer(), 20.9f);
    serverData(2, cell(1, 0, false), -3.0f, 2);
    EXPECT_FLOAT_EQ(m_recv->getEntryTimer(), 0.0f);
}

TEST_F(NetboxReceiver, RoomPacketsOnlyFromTheOwnMatchRoom)
{
    m_net->setServerId(0);
    room(0, NBGPROOM_ID_IN);  // room 3
    room(1, NBGPROOM_ID_IN);  // room 3
    room(2, NBGPROOM_ID_CANCEL);  // room 0, alone
    clNBGPGNStageLot lot;
    lot.set(STAGE_ID_FACTORY, true, 1, 0, -1, -1);
    // Member 2 sits alone in room 0, apart from this cabinet's room 3, so each packet below is
    // first sent from it to show it ignored, then from member 1.
    feed(2, lot, 0);
    EXPECT_EQ(m_recv->getLotStageId(), -1);
    feed(1, lot, 0);
    EXPECT_EQ(m_recv->getLotStageId(), STAGE_ID_FACTORY);
    // The third argument of set appears as member 0's grid.
    EXPECT_EQ(m_recv->getGrid(0), 1);

    clNBGPGNRaceInfo info;
    info.setRank(3, 2, 1, 0);
    feed(2, info, 0);
    int ranks[4];
    m_recv->getRanks(2, ranks);
    // Member 2's packet was ignored, so its ranks keep their -1 start values.
    EXPECT_EQ(ranks[0], -1);
    feed(1, info, 0);
    m_recv->getRanks(1, ranks);
    EXPECT_EQ(ranks[0], 3);

    clNBGPGNContinueTimer ct;
    ct.setTimer(7.0f);
    feed(2, ct, 0);
    // The continue timer keeps its start value of 20 until a packet from the own room arrives.
    EXPECT_EQ(m_recv->getContinueTimer(), 20.0f);
    feed(1, ct, 0);
    EXPECT_EQ(m_recv->getContinueTimer(), 7.0f);

    clNBGPGNRaceResult res;
    res.init();
    res.setPlayerInfo(99, 2.5f);
    res.setPlayerCheckPointInfo(12.0f);
    feed(2, res, 0);
    feed(1, res, 0);
    uint32_t score = 0;
    float mileage = 0.0f;
    int count = 0;
    float t = 0.0f;
    m_recv->getResultData(2, &score, &mileage, &count);
    EXPECT_EQ(count, 0);
    m_recv->getResultData(1, &score, &mileage, &count);
    EXPECT_EQ(score, 99u);
    EXPECT_TRUE(m_recv->getCheckPoint(1, 0, &t));
    EXPECT_EQ(t, 12.0f);
    // Only one checkpoint time was set, so index 1 is not found.
    EXPECT_FALSE(m_recv->getCheckPoint(1, 1, &t));
}

TEST_F(NetboxReceiver, OrangeCabinetSettingsRuleTheLinkedGame)
{
    clGameIo::create();
    clGameIo& io = clGameIo::getInstance();
    // These base settings let each case show whether a cabinet's packet changed them. The cases
    // run in order on one clGameIo.
    io.setDifficulty(DIFFICULTY_NORMAL);
    io.setWinnerFreeContinue(true);
    struct Case {
        const char* name;
        int color;
        int difficulty;
        bool winner_continue;
        emDifficulty expect;
        bool expect_continue;
    };
    const Case cases[] = {
        {"blue is only recorded", CABINET_COLOR_BLUE, DIFFICULTY_HARD, false, DIFFICULTY_NORMAL, true},
        {"orange overwrites", CABINET_COLOR_ORANGE, DIFFICULTY_VERY_HARD, false, DIFFICULTY_VERY_HARD, false},
        {"orange out of range is dropped", CABINET_COLOR_ORANGE, 9, true, DIFFICULTY_VERY_HARD, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clNBGPGNAppInfo info;
        info.setInfo(1, 0x10002, 2, 1, c.color, c.difficulty, c.winner_continue, GNF_WAKEUP);
        const emDifficulty before = io.getDifficulty();
        // A header server of -1 is used, unlike the room tests' 0, and the packet is still
        // recorded.
        feed(1, info, -1);
        // The link thread leaves the game state to the main thread's step.
        EXPECT_EQ(io.getDifficulty(), before);
        // Only this step writes the recorded orange settings into clGameIo. Receiving alone leaves
        // the game state untouched, as the check above shows.
        m_recv->applyLinkedSettings();
        EXPECT_EQ(io.getDifficulty(), c.expect);
        EXPECT_EQ(io.isWinnerFreeContinue(), c.expect_continue);
    }
    int region, version, server, total, color, difficulty;
    bool wc;
    ASSERT_TRUE(m_recv->getApplicationInfo(1, &region, &version, &server, &total, &color, &difficulty, &wc));
    // The 0x10002 and 2 passed to setInfo read back as the version and the total.
    EXPECT_EQ(version, 0x10002);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(color, CABINET_COLOR_ORANGE);
    EXPECT_EQ(m_recv->getFlow(1), GNF_WAKEUP);
    // Until a cabinet reports, its entry holds the defaults.
    ASSERT_TRUE(m_recv->getApplicationInfo(3, &region, &version, &server, &total, &color, &difficulty, &wc));
    EXPECT_EQ(server, -1);
    EXPECT_EQ(total, 4);
    EXPECT_EQ(difficulty, 5);
    clGameIo::destroy();
}

TEST_F(NetboxReceiver, InfoRequestsStayPendingPerMemberUntilAnswered)
{
    clNBGPGNAppInfoReq req;
    req.set(1);
    // Each request names its own sender, so members 1 and 2 become pending.
    feed(1, req, -1);
    req.set(2);
    feed(2, req, -1);
    // A request naming another cabinet than its sender is refused.
    req.set(3);
    feed(1, req, -1);
    clNBGPGNFlowStatus f;
    f.set(GNF_TITLE, false);
    feed(1, f, -1);  // later packets do not lose it
    // takeAppInfoRequest reports a pending request once and clears it. Member 0 never asked, and
    // member 3's request came from member 1, so neither is pending.
    EXPECT_FALSE(m_recv->takeAppInfoRequest(0));
    EXPECT_TRUE(m_recv->takeAppInfoRequest(1));
    EXPECT_FALSE(m_recv->takeAppInfoRequest(1));
    EXPECT_TRUE(m_recv->takeAppInfoRequest(2));
    EXPECT_FALSE(m_recv->takeAppInfoRequest(3));
}

TEST_F(NetboxReceiver, ComputerCarBlockIsHandedOverOnce)
{
    m_net->setServerId(0);
    room(0, NBGPROOM_ID_IN);
    room(1, NBGPROOM_ID_IN);
    // The block is an 8-byte head holding its total size, 96, and a record count, 2. Two 44-byte
    // records follow, filled with 0x5A.
    std::vector<char> block(8 + 44 * 2, 0x5A);
    const int32_t size = static_cast<int32_t>(block.size());
    const int32_t records = 2;
    std::memcpy(block.data(), &size, 4);
    std::memcpy(block.data() + 4, &records, 4);
    auto d = raceData(1, 1.0f, 0.0f, 0.0f);
    d.setEnemyPacket(block.data());
    feed(1, d, 0);
    const char* got = m_recv->getEnemyPacket();
    EXPECT_EQ(std::memcmp(got, block.data(), block.size()), 0);
    // The first read handed over the block unchanged. After it, the head reads as zero size and
    // zero records, so the block is given out only once.
    got = m_recv->getEnemyPacket();
    int32_t head[2];
    std::memcpy(head, got, 8);
    EXPECT_EQ(head[0], 0);
    EXPECT_EQ(head[1], 0);
}

TEST_F(NetboxReceiver, MalformedPacketsAreDroppedWithoutHarm)
{
    const std::vector<std::vector<char>> bad = {
        {3, 0, 0, 6, 40, 0},                 // no such flow
        {3, 9, 0, 6, 2, 0},                  // no such server
        {12, 0, 0, 5, 19},                   // shorter than a menu
        {17, 0, 0, 17, 0, 0, 0, 0, 0, 0, 0}, // shorter than server data
        {99, 0, 0, 4},                       // unknown id
        {16, 0, 0, 96},                      // header longer than the bytes
    };
    for (const auto& b : bad) {
        // Each malformed packet is refused on its own, and later ones are still read.
        m_recv->receive(1, b.data(), static_cast<int>(b.size()));
    }
    // Member 7 lies outside the four cabinets, so even a well-formed length of bytes from it is
    // refused.
    m_recv->receive(7, bad[0].data(), 6);
    // None of the packets reached member 1's state: its flow is still GNF_NO and its server id is
    // still 0.
    EXPECT_EQ(m_recv->getFlow(1), GNF_NO);
    EXPECT_EQ(m_recv->getServerId(1), 0);
}
