// The wait entry and the stage select of a linked cabinet in the game's own
// frame loop, with the other cabinets scripted on loopback: the room, the
// stage vote, the draw and the start grid, and a peer that goes away.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kelmor/records/game_backup.h"
#include "kelmor/menu/car_select2.h"
#include "kelmor/menu/stage_select.h"
#include "kelmor/menu/title.h"
#include "kelmor/menu/wait_entry.h"
#include "kelmor/race/game_io.h"
#include "kernel/sq_app_conf.h"
#include "menuflow/menu_screen.h"
#include "netbox/nbgp_packet.h"
#include "netbox/network.h"
#include "service/application.h"
#include "support/menu_rig.h"
#include "support/picture.h"
#include "support/versus_link.h"

namespace {

using namespace nsKelmorGameDef;

// A stage vote between this cabinet and one peer: what each votes, who
// draws, and what this cabinet races afterwards.
struct VoteCase {
    const char* name;
    int own;            // slot of this cabinet; the peer is the other one
    int own_moves;      // Right presses before the decision
    int peer_stage;
    bool peer_mirror;
    int peer_grid[4];   // the draw the peer sends when it draws
    int stage;          // raced
    bool mirror;
    int grid[4];        // this cabinet's start grid afterwards
    const char* said;   // in the error output
};

// A peer that goes away or never votes, and what the stage select does then.
struct LostCase {
    const char* name;
    bool drop;       // the peer is switched off once this cabinet votes
    int max_frames;  // the screen ends within
};

// The car select of a linked cabinet: when its player decides, counted
// from the start of the first voice of the car under the cursor.
struct CarCase {
    const char* name;
    emGameMode mode;
    int decide_at;  // frames after the first voice started
    bool voices_later;  // the voices end after the decide motion's ten frames
};

// The wait entry with a peer that owns the link.
enum WaitPeer { ENTERS, PRESENT, WAITS_THEN_LEAVES };
struct WaitCase {
    const char* name;
    bool entered;
    WaitPeer peer;
    bool refuse;  // VIEW and the brake held before a second member
    bool coin;
    emSeqId id;
    emGameMode mode;
    bool peer_in_room;  // the peer is a member of this cabinet's room
    int entry_members;  // recorded for the race; a refusal records none
};

class MenuLink : public menuflowtest::RigSuite {
protected:
    void SetUp() override
    {
        RigSuite::SetUp();
        clSqAppConf::getInstance().m_network = true;
        clBackup::getInstance().getHardSetting().m_total_machine = 2;
        clGameIo::getInstance().begin();
    }
    void TearDown() override
    {
        RigSuite::TearDown();
        m_match.reset();
        clApplication::getInstance().setVersusMenuFlag(false);
        clSqAppConf::getInstance().m_network = false;
        clBackup::getInstance().getHardSetting().m_total_machine = 1;
    }
    // Two cabinets on loopback net hnet, this one in slot hown; the link
    // stepped once a frame by the frame loop's end.
    // With htap, the line to that peer runs through a tap that counts packets.
    void link(int hnet, int hown, int htap = -1)
    {
        m_match = std::make_unique<versuslink::Match>(hnet, 2, hown, htap);
        m_match->follow_flow = false;
        clGameIo::getInstance().setActiveMachineId(emPlayerId(hown));
        s_rig->onFrame = [this](int) {
            if (m_match) {
                m_match->frame();
            }
        };
    }

    void vote(const VoteCase& c, int hnet);
    void carSelect(const CarCase& c, int hnet);
    void keepOwnChoice(const LostCase& c, int hnet);
    void waitEntry(const WaitCase& c, int hnet);

    std::unique_ptr<versuslink::Match> m_match;
};

// A peer's stage select: its vote every frame, once the own cabinet has
// reached its vote.
void sendVote(clNetwork& hpeer, int hstage, emCarId hcar, bool hmirror)
{
    clNBGPGNMenu p;
    p.set(GNF_MENU_COURSE_SELECT, emStageId(hstage), hcar, hmirror);
    hpeer.sendMember(p);
    hpeer.getGameNet()->sendServer(p);
}

}  // namespace

// Votes, the lowest machine id of the room draws, everyone races the same
// stage, mirror and grid; the drawer puts a cabinet outside the match last.
void MenuLink::vote(const VoteCase& c, int hnet)
{
    SCOPED_TRACE(c.name);
    link(hnet, c.own);
    ASSERT_TRUE(m_match->form());
    const int peer = 1 - c.own;
    clGameIo& io = clGameIo::getInstance();
    const int before[4] = {2, 0, 1, 3};  // rank of each cabinet
    for (int i = 0; i < 4; ++i) {
        io.setStartingGridTable(i, c.own == 0 ? before[i] : -1);
    }
    io.setCarId(emPlayerId(c.own), CAR_ID_Q2_A);
    m_match->script = [&](int, clNetwork& p) {
        if (p.getFlow(c.own) != GNF_MENU_COURSE_SELECT) {
            return;
        }
        sendVote(p, c.peer_stage, CAR_ID_Q3_B, c.peer_mirror);
        if (c.own == 1 && p.getFlow(peer) == GNF_MENU_COURSE_SELECT) {
            clNBGPGNStageLot lot;
            lot.set(emStageId(p.lotStageId()), p.isMirrorMode(), c.peer_grid[0], c.peer_grid[1], c.peer_grid[2],
                    c.peer_grid[3]);
            p.sendOtherMember(lot);
        }
    };
    const int from = s_rig->frame();
    for (int k = 0; k < c.own_moves; ++k) {
        s_rig->key(from + 100 + 30 * k, XK_Right);
    }
    s_rig->key(from + 100 + 30 * c.own_moves + 30, XK_Up);

    std::string said;
    const emSeqId got = menuflowtest::runMenuScreen(GAME_MODE_VERSUS, SeqStageSelect, &said);
    EXPECT_EQ(got, SEQ_ID_VERSUS_RACE);
    EXPECT_LT(s_rig->frame() - from, 900) << "the match met without waiting for a time-out";
    EXPECT_EQ(said.find("did not vote or draw"), std::string::npos) << said;
    if (*c.said) {
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    EXPECT_EQ(io.getStageId(), c.stage);
    EXPECT_EQ(io.isMirrorMode(), c.mirror);
    EXPECT_EQ(io.getCarId(emPlayerId(peer)), CAR_ID_Q3_B) << "the peer's car as it last reported";
    EXPECT_EQ(io.getCarId(emPlayerId(c.own)), CAR_ID_Q2_A);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(io.getStartingGridTable(i), c.grid[i]) << "cabinet " << i;
    }
    clNetwork& p = *m_match->peer(peer);
    EXPECT_EQ(p.getLotStageId(), c.stage) << "the peer knows the same stage";
    EXPECT_EQ(p.isMirrorMode(), c.mirror);
    if (c.own == 0) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p.getGrid(i), c.grid[i]) << "the peer got the drawer's grid, cabinet " << i;
        }
    }
    m_match.reset();
}

// This cabinet draws {2, 3}: the lower difficulty. Its grid before had
// cabinet 2, outside the match, second: it goes last.
TEST_F(MenuLink, StageVoteDrawnHereReachesThePeer)
{
    vote({"own draws", 0, 2, 3, true, {}, 2, true, {1, 0, 2, 3}, ""}, 80);
}

// The peer draws {0, 1} and sends its grid, which this cabinet copies; a
// draw whose grid repeats a rank leaves the own grid.
TEST_F(MenuLink, StageVoteDrawnByThePeerIsCopiedWhenItsGridIsAnOrder)
{
    const VoteCase cases[] = {
        {"peer draws", 1, 0, 1, false, {1, 0, 2, 3}, 0, false, {1, 0, 2, 3}, ""},
        {"repeated rank", 1, 0, 0, true, {0, 0, 2, 3}, 0, true, {0, 1, 2, 3}, "no order of the four cabinets"},
    };
    int net = 81;
    for (const VoteCase& c : cases) {
        vote(c, net++);
    }
}

// A peer gone during the vote, or one that never votes: the screen ends on
// its own choice instead of waiting, and a silent match is reported.
void MenuLink::keepOwnChoice(const LostCase& c, int hnet)
{
    SCOPED_TRACE(c.name);
    link(hnet, 0);
    ASSERT_TRUE(m_match->form());
    bool dropped = false;
    s_rig->onFrame = [&](int) {
        if (!m_match) {
            return;
        }
        m_match->frame();
        if (c.drop && !dropped && m_match->peer(1)->getFlow(0) == GNF_MENU_COURSE_SELECT) {
            m_match->drop(1);
            dropped = true;
        }
    };
    const int from = s_rig->frame();
    s_rig->key(from + 100, XK_Right);
    s_rig->key(from + 160, XK_Up);
    std::string said;
    const emSeqId got = menuflowtest::runMenuScreen(GAME_MODE_VERSUS, SeqStageSelect, &said);
    EXPECT_EQ(got, SEQ_ID_VERSUS_RACE);
    EXPECT_EQ(dropped, c.drop);
    EXPECT_LT(s_rig->frame() - from, c.max_frames);
    EXPECT_EQ(clGameIo::getInstance().getStageId(), STAGE_ID_JUNGLE_MOUNTAIN) << "the own choice";
    EXPECT_TRUE(clNetwork::getInstance().isMatchError()) << "the match is reported as broken";
    if (!c.drop) {
        EXPECT_NE(said.find("did not vote or draw in 300 frames"), std::string::npos) << said;
    }
    m_match.reset();
}

TEST_F(MenuLink, StageSelectKeepsItsOwnChoiceWhenThePeerIsLost)
{
    keepOwnChoice({"peer lost", true, 700}, 90);
}

TEST_F(MenuLink, StageSelectKeepsItsOwnChoiceWhenThePeerNeverVotes)
{
    keepOwnChoice({"peer silent", false, 800}, 91);
}

// A peer still choosing when this cabinet votes is waited for past the
// 300 frames a silent one gets: its selection packets say it is there.
TEST_F(MenuLink, StageSelectWaitsForAPeerStillChoosing)
{
    const int CHOOSING = 500;
    link(92, 0);
    ASSERT_TRUE(m_match->form());
    int own_voted = -1;
    m_match->script = [&](int, clNetwork& p) {
        const int now = s_rig->frame();
        if (own_voted < 0 && p.getFlow(0) == GNF_MENU_COURSE_SELECT) {
            own_voted = now;
        }
        if (own_voted < 0 || now - own_voted < CHOOSING) {
            clNBGPGNMenu choosing;
            choosing.set(GNF_NO, STAGE_ID_FACTORY, CAR_ID_Q3_B, false);
            p.sendOtherMember(choosing);
        } else {
            sendVote(p, STAGE_ID_JUNGLE_MOUNTAIN, CAR_ID_Q3_B, false);
        }
    };
    const int from = s_rig->frame();
    s_rig->key(from + 100, XK_Right);
    s_rig->key(from + 160, XK_Up);
    std::string said;
    const emSeqId got = menuflowtest::runMenuScreen(GAME_MODE_VERSUS, SeqStageSelect, &said);
    EXPECT_EQ(got, SEQ_ID_VERSUS_RACE);
    ASSERT_GE(own_voted, 0);
    EXPECT_GE(s_rig->frame() - own_voted, CHOOSING) << "the vote waited for the peer";
    EXPECT_EQ(said.find("did not vote or draw"), std::string::npos) << said;
    EXPECT_FALSE(clNetwork::getInstance().isMatchError());
    EXPECT_EQ(clGameIo::getInstance().getStageId(), STAGE_ID_JUNGLE_MOUNTAIN) << "both voted the jungle";
    EXPECT_EQ(m_match->peer(1)->getLotStageId(), STAGE_ID_JUNGLE_MOUNTAIN) << "the peer got the draw";
    m_match.reset();
}

// Both enter and race each other; a refusal before a second member plays
// alone; a cabinet that never entered asks for a longer timer with its coin
// and returns to the title once no room waits. Every frame's cards read
// right.
void MenuLink::waitEntry(const WaitCase& c, int hnet)
{
    // The peer's room gives up at this frame of the screen.
    const int LEAVE_AT = 400;
    SCOPED_TRACE(c.name);
    link(hnet, 1);
    clNetwork& own = m_match->own();
    clNetwork& peer = *m_match->peer(0);
    own.setServerId(0);
    peer.setServerId(0);
    m_match->frames(35, true);
    ASSERT_TRUE(own.isConnect(0));
    const int from = s_rig->frame();
    float peak_timer = 0.0f;
    std::map<int, int> shown;  // frame -> countdown shown
    m_match->script = [&](int, clNetwork& p) {
        const int at = s_rig->frame() - from;
        if (c.peer == ENTERS) {
            if (p.matchingIn() == 2) {
                p.matching();
            }
        } else if (c.peer == WAITS_THEN_LEAVES) {
            if (at < LEAVE_AT) {
                p.matchingIn();
            } else {
                p.matchingCancel();
            }
            if (at > 0) {
                peak_timer = std::max(peak_timer, p.getEntryTimer());
            }
            // What this cabinet's countdown shows, every fifth frame: a
            // 21 would stand for a whole second.
            if (!c.entered && at % 5 == 0) {
                shown[at] = menurig::shownCountdown(s_rig->shot());
            }
        }
    };
    if (!c.entered) {
        s_rig->drawWhole([from](int frame) { return (frame - from) % 5 == 0; });
    }
    if (c.refuse) {
        s_rig->key(from + 30, XK_z, 200);
        s_rig->key(from + 30, XK_Down, 200);
    }
    if (c.coin) {
        s_rig->key(from + 200, XK_F2);
    }
    std::string said;
    s_rig->checkCards(true);
    const emSeqId got = menuflowtest::runMenuScreen(GAME_MODE_NO, [&] { return SeqWaitEntry(c.entered); }, &said);
    EXPECT_GT(s_rig->cardsChecked(), 0) << "no frame of the screen read";
    s_rig->checkCards(false);
    const int took = s_rig->frame() - from;
    EXPECT_EQ(got, c.id);
    EXPECT_EQ(said.find("did not answer"), std::string::npos) << said;
    if (c.entered) {
        EXPECT_EQ(clGameIo::getInstance().getGameMode(), c.mode);
        EXPECT_EQ(own.isMatchMember(0), c.peer_in_room);
        EXPECT_EQ(own.getEntryMatchMember(), c.entry_members);
        EXPECT_LT(took, 400) << "nobody waited for the timer";
    } else {
        // The coin restarted the owner's timer at 21 seconds: well above
        // what was left of 20 after the 200 frames before it.
        EXPECT_GT(peak_timer, 20.5f);
        // The countdown shown goes back up to 20 and never beyond.
        int most = -1;
        int most_after_coin = -1;
        for (const auto& f : shown) {
            most = std::max(most, f.second);
            if (f.first > 200) {
                most_after_coin = std::max(most_after_coin, f.second);
            }
        }
        EXPECT_EQ(most, 20);
        EXPECT_EQ(most_after_coin, 20);
        EXPECT_LT(shown[195], 20) << "counted down before the coin";
        EXPECT_GE(took, LEAVE_AT) << "the room still waited";
        EXPECT_LT(took, LEAVE_AT + 100) << "back to the title once no room waits";
    }
    clApplication::getInstance().setVersusMenuFlag(false);
    m_match.reset();
}

TEST_F(MenuLink, WaitEntryWithBothEnteredDecidesVersus)
{
    waitEntry({"both enter", true, ENTERS, false, false, SEQ_ID_PLAYER_MEMBER_SELECT, GAME_MODE_VERSUS, true, 2}, 100);
}

TEST_F(MenuLink, WaitEntryRefusedOrNotEnteredPlaysAloneOrReturns)
{
    const WaitCase cases[] = {
        {"refused", true, PRESENT, true, false, SEQ_ID_PLAYER_MEMBER_SELECT, GAME_MODE_SINGLE, false, 0},
        {"not entered", false, WAITS_THEN_LEAVES, false, true, SEQ_ID_TITLE, GAME_MODE_SINGLE, false, 0},
    };
    int net = 101;
    for (const WaitCase& c : cases) {
        waitEntry(c, net++);
    }
}

// A title whose linked partner never reaches its title gives up on the sync
// 900 frames after its own time ran out.
TEST_F(MenuLink, TitleWithASilentPartnerEndsWithoutTheSync)
{
    link(110, 1);
    m_match->own().setServerId(0);
    m_match->peer(0)->setServerId(0);
    m_match->frames(35, true);
    ASSERT_EQ(m_match->own().getFreeMember(), 2);
    clBackup::getInstance().getHardSetting().m_motion_level = 0;
    int asked = 0;
    const int from = s_rig->frame();
    s_rig->onFrame = [&](int frame) {
        m_match->frame();
        if (asked == 0 && clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING) {
            asked = frame - from;
        }
    };
    clApplication::getInstance().setTitleLoopFlag(true);
    EXPECT_EQ(SeqTitle(SEQ_ID_TITLE, false), SEQ_ID_EXIT_NO_SYNC);
    EXPECT_GE(asked, 300 + 900);
    EXPECT_LE(asked, 300 + 905);
}

// Each frame's menu packet as the peer's line carries it, and the screen's
// end after the decision: the car's two voices one after the other and ten
// frames of the decide motion (its frame 20), whichever is later. Alone the
// screen sends nothing.
void MenuLink::carSelect(const CarCase& c, int hnet)
{
    SCOPED_TRACE(c.name);
    link(hnet, 0, 1);
    ASSERT_TRUE(m_match->tap()->ok());
    ASSERT_TRUE(m_match->form());
    m_match->tap()->take(NBGP_ID_MENU);
    testsupport::AudioCallLog& log = s_rig->sound();
    const int from = s_rig->frame();
    size_t seen = log.lines().size();
    std::map<int, int> packets;            // frame -> menu packets sent in it
    std::vector<int> voice_start, voice_end;  // frames of the car's voices
    std::map<std::string, std::string> stream_of;  // "adxtN" -> its file
    int decided = -1;
    s_rig->onFrame = [&](int frame) {
        m_match->frame();
        const int n = m_match->tap()->take(NBGP_ID_MENU);
        if (n > 0) {
            packets[frame] = n;
        }
        for (; seen < log.lines().size(); ++seen) {
            const std::string& l = log.lines()[seen];
            char handle[16] = {};
            char file[200] = {};
            if (std::sscanf(l.c_str(), "ADXT_StartFname(%15[^,], %199[^)])", handle, file) == 2) {
                stream_of[handle] = file;
                if (std::string(file).find("/voice/klrv_6") != std::string::npos) {
                    voice_start.push_back(frame);
                    if (voice_start.size() == 1) {
                        s_rig->key(frame + c.decide_at, XK_Up);
                    }
                }
            } else if (std::sscanf(l.c_str(), "ADXT_STAT_PLAYEND(%15[^)])", handle) == 1 &&
                       stream_of[handle].find("/voice/klrv_6") != std::string::npos) {
                voice_end.push_back(frame);
            } else if (decided < 0 && l.rfind("criAuPly_PlayCue(", 0) == 0 && l.size() > 4 &&
                       l.compare(l.size() - 4, 4, ", 0)") == 0 && !voice_start.empty()) {
                decided = frame;  // the choice sound
            }
        }
    };
    std::string said;
    const emSeqId got = menuflowtest::runMenuScreen(c.mode, SeqCarSelect2, &said);
    EXPECT_EQ(got, SEQ_ID_STAGE_SELECT);
    EXPECT_EQ(clGameIo::getInstance().getCarId(emPlayerId(0)), CAR_ID_Q1_A);
    if (c.mode != GAME_MODE_VERSUS) {
        EXPECT_TRUE(packets.empty()) << packets.size() << " frames sent a menu packet";
        m_match.reset();
        return;
    }
    ASSERT_GE(decided, 0);
    ASSERT_EQ(voice_start.size(), 2u) << "the car's two voices";
    ASSERT_EQ(voice_end.size(), 2u);
    EXPECT_GE(voice_start[1], voice_end[0]) << "the second voice after the first";
    ASSERT_FALSE(packets.empty());
    const int first = packets.begin()->first;
    const int last = packets.rbegin()->first;
    EXPECT_LE(first - from, 3) << "from the screen's second frame";
    for (int f = first; f <= last; ++f) {
        EXPECT_EQ(packets.count(f) ? packets[f] : 0, 1) << "frame " << f - from;
    }
    EXPECT_EQ(m_match->tap()->doubled(NBGP_ID_MENU), 0);
    EXPECT_EQ(voice_end[1] > decided + 9, c.voices_later);
    // The last packet goes in the last frame before the closing state.
    EXPECT_GE(last, decided + 9) << "ten frames of the decide motion";
    EXPECT_GE(last, voice_end[1]) << "the second voice to its end";
    EXPECT_LE(last, std::max(decided + 9, voice_end[1] + 1)) << "and no longer";
    EXPECT_GT(s_rig->frame(), last) << "the screen then closes";
    m_match.reset();
}

TEST_F(MenuLink, CarSelectSendsOneMenuPacketAFrameAndEndsAfterBothVoicesAndTheDecideMotion)
{
    const CarCase cases[] = {
        // Long after both voices: the decide motion's ten frames hold the end.
        {"voices over", GAME_MODE_VERSUS, 60, false},
        // During the first voice: the second one follows, and the end waits for it.
        {"voice playing", GAME_MODE_VERSUS, 2, true},
        {"single", GAME_MODE_SINGLE, 60, false},
    };
    int net = 120;
    for (const CarCase& c : cases) {
        carSelect(c, net++);
    }
}
