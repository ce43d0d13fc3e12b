// The versus continue of a linked cabinet in the game's own frame loop, the
// other cabinets of the match scripted on loopback: who meets again, who
// plays on alone, and the countdown the room shares. Space is START, F2 a
// coin, Z the view-change switch.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kelmor/device/coin.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/menu/continue_versus.h"
#include "kelmor/race/game_io.h"
#include "kernel/sq_app_conf.h"
#include "netbox/nbgp_packet.h"
#include "netbox/network.h"
#include "service/application.h"
#include "support/menu_rig.h"
#include "support/menu_rig_suite.h"
#include "support/versus_link.h"

namespace {

using namespace nsKelmorGameDef;

// What a scripted peer does from its frame on (counted from the screen's
// first frame).
enum PeerDoes { STAYS, CONTINUES, DECLINES };
struct Peer {
    PeerDoes does = STAYS;
    int from = 0;
};

struct Case {
    const char* name;
    int members;
    Peer peers[4];       // by slot; slot 0 is this cabinet
    int own_start;       // frame of this cabinet's START; 0 none
    bool winner_free;    // this cabinet won and continues free
    emSeqId id;
    int max_frames;
};

class VersusContinue : public menurig::RigSuite {
protected:
    void SetUp() override
    {
        RigSuite::SetUp();
        clSqAppConf::getInstance().m_network = true;
        clGameIo::getInstance().begin();
        clGameIo::getInstance().setGameMode(GAME_MODE_VERSUS);
        clGameIo::getInstance().setActiveMachineId(PLAYER_ID_1);
        menurig::creditRules(false, 2, 4);
    }
    void TearDown() override
    {
        RigSuite::TearDown();
        m_match.reset();
        clApplication::getInstance().setVersusMenuFlag(false);
        clSqAppConf::getInstance().m_network = false;
        clBackup::getInstance().getHardSetting().m_total_machine = 1;
        clGameIo::getInstance().setWinnerFreeContinue(false);
        menurig::creditRules(false, 1);
    }

    // hmembers cabinets matched in one room, this one in slot 0 (the link's
    // owner), on loopback net hnet; the peers follow hpeers from the frame
    // the screen starts. The link is stepped at the end of every frame.
    void match(int hnet, int hmembers, const Peer* hpeers)
    {
        clBackup::getInstance().getHardSetting().m_total_machine = hmembers;
        m_match = std::make_unique<versuslink::Match>(hnet, hmembers, 0);
        m_match->follow_flow = false;
        ASSERT_TRUE(m_match->form());
        ASSERT_EQ(m_match->own().getMatchServer(), 0);
        m_from = s_rig->frame();
        m_match->script = [this, hpeers](int hslot, clNetwork& hp) {
            const Peer& p = hpeers[hslot];
            if (s_rig->frame() - m_from < p.from) {
                return;
            }
            if (p.does == CONTINUES) {
                hp.sync(GNF_CONTINUE_WAIT, false);
            } else if (p.does == DECLINES && hp.getClientReceiver().getMatchRoomId() >= 0) {
                // As its game over does: out of the room.
                hp.matchingFinish();
            }
        };
        s_rig->onFrame = [this](int) {
            if (m_match) {
                m_match->frame();
            }
        };
    }

    // Runs the screen, what it draws checked card by card; the frame it
    // answered in, counted from its first.
    int run(emSeqId* hid)
    {
        int asked = 0;
        s_rig->onFrame = [this, &asked](int hframe) {
            if (m_match) {
                m_match->frame();
            }
            if (asked == 0 && clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING) {
                asked = hframe - m_from;
            }
        };
        s_rig->checkCards(true);
        const int before = s_rig->frame();
        *hid = SeqVersusContinue();
        if (s_rig->frame() > before) {
            EXPECT_GT(s_rig->cardsChecked(), 0);
        }
        s_rig->checkCards(false);
        return asked;
    }

    std::unique_ptr<versuslink::Match> m_match;
    int m_from = 0;
};

}  // namespace

// 56 when two or more continuing cabinets meet again, 57 for one left alone
// with its continue, 54 for the one that lets the time run out; the free
// winner whose opponents all left plays on alone with a press of START.
TEST_F(VersusContinue, ContinuingCabinetsMeetAgainAndOneLeftAlonePlaysOnSingle)
{
    const Case cases[] = {
        {"four all continue", 4, {{}, {CONTINUES, 80}, {CONTINUES, 90}, {CONTINUES, 100}}, 100, false,
         SEQ_ID_CONTINUE_VERSUS_GAME_YES, 400},
        {"three, one declines", 3, {{}, {CONTINUES, 80}, {DECLINES, 60}}, 100, false, SEQ_ID_CONTINUE_VERSUS_GAME_YES,
         400},
        {"two, the other declines", 2, {{}, {DECLINES, 60}}, 100, false,
         SEQ_ID_CONTINUE_VERSUS_GAME_ENTER_SINGLE_GAME, 400},
        {"free winner alone presses start", 2, {{}, {DECLINES, 20}}, 180, true,
         SEQ_ID_CONTINUE_VERSUS_GAME_ENTER_SINGLE_GAME, 400},
    };
    int net = 140;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clGameIo& io = clGameIo::getInstance();
        io.begin();
        io.setGameMode(GAME_MODE_VERSUS);
        io.setActiveMachineId(PLAYER_ID_1);
        io.setWinnerFreeContinue(c.winner_free);
        io.updateRaceWinner(c.winner_free ? PLAYER_ID_1 : PLAYER_ID_2);
        menurig::creditRules(false, 2, 4);
        match(net++, c.members, c.peers);
        if (c.own_start > 0) {
            s_rig->key(m_from + c.own_start, XK_space);
        }
        const int continues = io.getContinueCount();
        emSeqId id;
        const int took = run(&id);
        EXPECT_EQ(id, c.id);
        EXPECT_GT(took, c.own_start);
        EXPECT_LT(took, c.max_frames) << "nobody waited for the countdown";
        EXPECT_EQ(io.getContinueCount(), continues + 1);
        clApplication::getInstance().setVersusMenuFlag(false);
        m_match.reset();
    }
}

// A cabinet that never presses START ends with 54 once the shared countdown
// runs out; its view-change taps shorten it from 17 seconds on.
TEST_F(VersusContinue, TheCabinetThatLetsTheTimeRunOutEndsItsPlay)
{
    const Peer peers[4] = {{}, {CONTINUES, 80}, {STAYS, 0}};
    match(150, 3, peers);
    for (int f = 60; f < 900; f += 8) {
        s_rig->key(m_from + f, XK_z, 3);
    }
    const int continues = clGameIo::getInstance().getContinueCount();
    emSeqId id;
    const int took = run(&id);
    EXPECT_EQ(id, SEQ_ID_CONTINUE_NO);
    // Left alone 21 s of countdown after the intro; the taps take most off.
    EXPECT_LT(took, 21 * 60);
    EXPECT_EQ(clGameIo::getInstance().getContinueCount(), continues);
}

// However long VIEW is held, it is one press: the shared countdown loses 28
// frames, once, both while the player decides and after START while the
// cabinet waits for the others with its menu input off. START held over from
// before the screen is no press; START pressed anew continues on one credit.
TEST_F(VersusContinue, ViewAndStartCountOnlyNewPresses)
{
    struct Run {
        const char* name;
        int start;        // START pressed anew
        int start_held;   // frames START is held from frame 3 (0 none)
        int view_from;    // VIEW holds from this frame
    } runs[] = {
        {"deciding", 720, 200, 280},
        {"waiting after START", 100, 0, 300},
    };
    int net = 153;
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        clGameIo::getInstance().begin();
        clGameIo::getInstance().setGameMode(GAME_MODE_VERSUS);
        clGameIo::getInstance().setActiveMachineId(PLAYER_ID_1);
        menurig::creditRules(false, 2, 4);
        // The peer stays undecided until frame 700, then continues.
        const Peer peers[4] = {{}, {CONTINUES, 700}};
        match(net++, 2, peers);
        struct Hold {
            int frames;    // VIEW held
            int from = 0;  // the frame it went down
        } holds[] = {{1}, {12}, {60}};
        if (r.start_held > 0) {
            s_rig->key(m_from + 3, XK_space, r.start_held);
        }
        s_rig->key(m_from + r.start, XK_space);
        std::vector<float> seen;  // the countdown as the peer sees it, by frame
        int credit_before = -1;   // before the new press
        size_t next = 0;
        int free_from = r.view_from;
        m_match->script = [&, base = m_match->script](int hslot, clNetwork& hp) {
            if (hslot == 1) {
                const int f = std::max(0, s_rig->frame() - m_from);
                seen.resize(size_t(f) + 1, 0.0f);
                seen.back() = hp.getContinueTimer();
                // Each hold with 17 s or less left, three quarters into a
                // second: a cut that crossed into the second below would end
                // at its top.
                const float t = seen.back();
                const float part = t - std::floor(t);
                if (next < 3 && f >= free_from && t <= 16.5f && part >= 0.7f && part < 0.8f) {
                    holds[next].from = f + 1;
                    s_rig->key(m_from + f + 1, XK_z, holds[next].frames);
                    free_from = f + 1 + holds[next].frames + 20;
                    ++next;
                }
                if (f == r.start) {
                    credit_before = clCoin::getInstance().getCredit();
                }
            }
            base(hslot, hp);
        };
        emSeqId id;
        const int took = run(&id);
        EXPECT_EQ(id, SEQ_ID_CONTINUE_VERSUS_GAME_YES);
        EXPECT_GT(took, std::max(r.start, 700));
        EXPECT_EQ(credit_before, 4);
        EXPECT_EQ(clCoin::getInstance().getCredit(), 3);
        ASSERT_EQ(next, 3u);
        ASSERT_LT(free_from, 700);
        for (const Hold& h : holds) {
            SCOPED_TRACE(h.frames);
            // From the frame before the hold to 10 after it: the frames that
            // passed and one cut of 28.
            const int before = h.from - 1, after = h.from + h.frames + 10;
            const float cut = seen[size_t(before)] - seen[size_t(after)] - float(after - before) / 60.0f;
            EXPECT_NEAR(cut, 28.0f / 60.0f, 3.0f / 60.0f);
        }
        clApplication::getInstance().setVersusMenuFlag(false);
        m_match.reset();
    }
}

// Alone in the room at the start: no screen, 54.
TEST_F(VersusContinue, AloneInTheRoomSkipsTheScreen)
{
    const Peer peers[4] = {};
    match(151, 2, peers);
    m_match->peer(1)->matchingFinish();
    m_match->frames(10, true);
    emSeqId id;
    const int took = run(&id);
    EXPECT_EQ(id, SEQ_ID_CONTINUE_NO);
    EXPECT_EQ(took, 0);
}

// A coin on another cabinet, and a member's decision while others still
// decide, bring the room's countdown back to 20.9 s, as the peers see it.
TEST_F(VersusContinue, ACoinOrADecisionAnywhereRestartsTheSharedCountdown)
{
    Peer peers[4] = {{}, {CONTINUES, 300}, {STAYS, 0}};
    match(152, 3, peers);
    std::vector<float> seen;
    clNetwork* watcher = m_match->peer(2);
    // Peer 2 drops a coin at frame 500 (its reset ten times to the owner);
    // START here at 800, and peer 2 declines at 820.
    m_match->script = [&, base = m_match->script](int hslot, clNetwork& hp) {
        const int at = s_rig->frame() - m_from;
        if (hslot == 2) {
            seen.push_back(hp.getContinueTimer());
            if (at >= 500 && at < 510) {
                clNBGPGNContinueTimer p;
                p.setTimer(21.0f);
                hp.getGameNet()->send(0, p);
            }
            if (at >= 820 && hp.getClientReceiver().getMatchRoomId() >= 0) {
                hp.matchingFinish();
            }
            return;
        }
        base(hslot, hp);
    };
    s_rig->key(m_from + 800, XK_space);
    emSeqId id;
    const int took = run(&id);
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(id, SEQ_ID_CONTINUE_VERSUS_GAME_YES);
    ASSERT_GT(took, 850);
    ASSERT_GT(seen.size(), 850u);
    // Seen by peer 2 just before and soon after each event: the countdown
    // ran about 4 s (or more) before each, and is back near 20.9 after it.
    for (int at : {300, 500}) {
        SCOPED_TRACE(at);
        EXPECT_LT(seen[at - 2], 18.0f);
        float peak = 0.0f;
        for (int f = at; f < at + 30; ++f) {
            peak = std::max(peak, seen[f]);
        }
        EXPECT_GT(peak, 20.5f);
    }
}
