#pragma once

// The part of a linked cabinet's game before the race, scripted as boot,
// title and menus will be: handshake, server, title sync, room, votes and
// the stage draw. Every step is bounded; each event goes to the trace with
// the frame and the monotonic time in milliseconds. Shared by linkbench and
// linkrace.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kelmor/race/game_io.h"
#include "base/clock.h"
#include "kernel/fiber.h"
#include "base/root_path.h"
#include "netbox/network.h"
#include "service/application.h"

namespace linklobby {

// ROOT MACHINE TOTAL TRACE, the arguments both programs start with: the path
// root set and the trace opened; false, with a message, when they are bad.
inline bool takeArguments(int argc, char** argv, const char* hname, int* hmachine, int* htotal, FILE** htrace)
{
    if (argc < 5) {
        std::fprintf(stderr, "%s: usage: %s ROOT MACHINE TOTAL TRACE\n", hname, hname);
        return false;
    }
    SetRootPath(argv[1]);
    *hmachine = std::atoi(argv[2]);
    *htotal = std::atoi(argv[3]);
    *htrace = std::fopen(argv[4], "w");
    if (*htrace == nullptr || *hmachine < 0 || *hmachine > 3 || *htotal < 1 || *htotal > 4) {
        std::fprintf(stderr, "%s: bad arguments\n", hname);
        return false;
    }
    return true;
}

// The link of cabinet hmachine of htotal, its thread started; false, traced,
// when the cabinet has no address.
inline bool startLink(FILE* htrace, int hmachine, int htotal)
{
    clNetwork::create(static_cast<nsKelmorGameDef::emPlayerId>(hmachine), htotal);
    if (clNetwork::getInstance().isDispError()) {
        std::fprintf(htrace, "0 0 disp_error\n");
        return false;
    }
    clNetwork::getInstance().run();
    return true;
}

class LobbyFiber : public clFiber {
public:
    LobbyFiber(FILE* htrace, int hmachine, int htotal)
        : m_trace(htrace), m_machine(hmachine), m_total(htotal), m_net(clNetwork::getInstance())
    {
    }

protected:
    void log_(const std::string& what, int a = -1, int b = -1)
    {
        if (m_ended) {
            return;
        }
        std::fprintf(m_trace, "%d %lld %s", m_frame, static_cast<long long>(clClock::system().monotonicUs() / 1000),
                     what.c_str());
        if (a >= 0) std::fprintf(m_trace, " %d", a);
        if (b >= 0) std::fprintf(m_trace, " %d", b);
        std::fputc('\n', m_trace);
        std::fflush(m_trace);
    }

    // One frame: paced at 60 a second, watching connections and the server.
    void frame_()
    {
        yield();
        ++m_frame;
        m_next += 16667;
        const int64_t now = clClock::system().monotonicUs();
        if (m_next > now) {
            clClock::system().sleepUs(m_next - now);
        } else {
            m_next = now;
        }
        for (int m = 0; m < m_total; ++m) {
            const bool c = m_net.isConnect(m);
            if (c != m_connected[m]) {
                log_(c ? "joined" : "lost", m);
                m_connected[m] = c;
            }
        }
        const int server = m_net.getGameNetServerId();
        if (server != m_server) {
            log_("server", server);
            m_server = server;
        }
    }

    // Runs step once a frame until it answers true; false after limit frames.
    template <class F>
    bool until_(const char* name, int limit, F step)
    {
        for (int i = 0; i < limit; ++i) {
            if (step()) {
                return true;
            }
            frame_();
        }
        log_(std::string("timeout_") + name);
        return false;
    }

    bool everyoneFollows_(int server)
    {
        for (int m = 0; m < m_total; ++m) {
            if (!m_net.isConnect(m) || m_net.getServerId(m) != server) {
                return false;
            }
        }
        return true;
    }

    // The frames a screen shows between two syncs. Every cabinet keeps
    // agreeing on a state until the first one moves on, so a real screen's
    // time is what carries a sync over lost server broadcasts.
    void screen_(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            frame_();
        }
    }

    // The link stays up until the bench lets every cabinet go together
    // (hrelease set by SIGTERM): one that went first would leave the rest
    // waiting on a silent member. Then the frame loop ends. The handler runs
    // on the main thread and this on the fiber's: an atomic, not a volatile.
    [[noreturn]] void holdLink_(const std::atomic<int>& hrelease)
    {
        m_ended = true;
        while (hrelease == 0) {
            frame_();
        }
        clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
        for (;;) {
            frame_();
        }
    }

    // Asks the frame loop to end and idles until it does.
    [[noreturn]] void endFrameLoop_()
    {
        m_ended = true;
        clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
        for (;;) {
            frame_();
        }
    }

    // Handshake and the server everyone follows; false (with the step's
    // timeout traced) when a step does not end.
    bool handshake_()
    {
        m_next = clClock::system().monotonicUs();
        clApplication& app = clApplication::getInstance();
        // Handshake.
        clNBGPGNAppInfo info;
        info.setInfo(0, 0x00010000, m_total, -1, m_machine == 0 ? nsKelmorGameDef::CABINET_COLOR_ORANGE
                                                                 : nsKelmorGameDef::CABINET_COLOR_BLUE,
                     nsKelmorGameDef::DIFFICULTY_NORMAL, true, GNF_WAKEUP);
        if (!until_("handshake", 1200, [&] { return m_net.syncWakeup(info); })) return false;
        for (int m = 0; m < m_total; ++m) {
            if (m != m_machine) m_net.getAppInfo(m);
        }
        log_("handshake");

        // The attract loop elects the server; wait until everyone follows one.
        app.setTitleLoopFlag(true);
        int steady = 0;
        if (!until_("server", 1200, [&] {
                const int s = m_net.getGameNetServerId();
                steady = s >= 0 && everyoneFollows_(s) ? steady + 1 : 0;
                return steady >= 30;
            }))
            return false;
        // Out of the attract loop before anyone can enter a room: an entry
        // seen there would call this cabinet into the entry screens.
        app.setTitleLoopFlag(false);
        return true;
    }

    // Handshake to the stage draw; false (with the step's timeout traced)
    // when a step does not end.
    bool lobby_()
    {
        if (!handshake_()) return false;
        if (!until_("title", 600, [&] { return m_net.syncTitle(GNF_TITLE); })) return false;
        log_("title");
        screen_(30);

        // Everyone into one room, then ready.
        if (!until_("room", 600, [&] { return m_net.matchingIn() == m_total; })) return false;
        log_("room", m_net.getClientReceiver().getMatchRoomId(), m_net.getMatchMember());
        if (!until_("match", 600, [&] { return m_net.matching(); })) return false;
        m_net.initEntry();
        m_net.setupEntryMatchMember();
        log_("matched");

        // Votes, repeated until the room agrees on the choice.
        const auto vote = static_cast<nsKelmorGameDef::emStageId>(
            m_vote >= 0 ? m_vote : m_machine < 2 ? nsKelmorGameDef::STAGE_ID_ICE_SNOW : m_machine);
        if (!until_("vote", 600, [&] {
                clNBGPGNMenu menu;
                menu.set(GNF_MENU_COURSE_CHOOSE, vote, nsKelmorGameDef::CAR_ID_Q1_A, false);
                m_net.sendMember(menu);
                return m_net.sync(GNF_MENU_COURSE_CHOOSE, false);
            }))
            return false;
        log_("voted", vote);
        screen_(30);

        // The lowest member of the room draws the stage and repeats it until
        // everyone has confirmed it.
        const bool drawer = m_net.getMatchServer() == m_machine;
        if (!until_("stage", 900, [&] {
                if (drawer) {
                    clNBGPGNStageLot lot;
                    lot.set(static_cast<nsKelmorGameDef::emStageId>(m_net.lotStageId()), false, 0, 1, 2, 3);
                    m_net.sendMember(lot);
                } else if (m_net.getLotStageId() < 0) {
                    return false;
                }
                return m_net.sync(GNF_MENU_END, false);
            }))
            return false;
        log_("stage", m_net.getLotStageId());
        screen_(30);
        return true;
    }

    FILE* const m_trace;
    const int m_machine;
    const int m_total;
    clNetwork& m_net;
    int m_frame = 0;
    int64_t m_next = 0;
    bool m_connected[4] = {};
    int m_server = -1;
    bool m_ended = false;
    // The stage every cabinet votes for; by default 0 and 1 vote for the ice
    // stage, 2 and 3 for their own.
    int m_vote = -1;
};

// After its script a cabinet keeps its link up until hrelease is set.
class HoldLink : public LobbyFiber {
public:
    HoldLink(FILE* htrace, int hmachine, int htotal, const std::atomic<int>* hrelease)
        : LobbyFiber(htrace, hmachine, htotal), m_release(hrelease)
    {
    }

    void* run(void*) override
    {
        m_next = clClock::system().monotonicUs();
        holdLink_(*m_release);
    }

private:
    const std::atomic<int>* const m_release;
};

}  // namespace linklobby
