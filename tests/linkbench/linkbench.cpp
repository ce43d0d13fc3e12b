// One linked cabinet without graphics: the real frame loop and link thread,
// and a fiber scripted as boot, title and menus will be (handshake, server,
// title sync, room, votes, stage draw, the race syncs, FINISH). Every step
// is bounded; each event goes to the trace with the frame and the monotonic
// time in milliseconds.
//
//   linkbench ROOT MACHINE TOTAL TRACE [RACE_FRAMES]
//
// After "end" it keeps its link up until SIGTERM.
//
// ROOT holds "etc/kelmor/link_ip_list".
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kelmor/race/game_io.h"
#include "kernel/clock.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "kernel/root_path.h"
#include "netbox/network.h"
#include "service/application.h"

using namespace nsKelmorGameDef;

namespace {

FILE* l_trace = nullptr;
volatile std::sig_atomic_t l_release = 0;

void release(int)
{
    l_release = 1;
}

class BenchFiber : public clFiber, public clGraphics::clCallback {
public:
    BenchFiber(int machine, int total, int race_frames)
        : m_machine(machine), m_total(total), m_race_frames(race_frames), m_net(clNetwork::getInstance())
    {
    }

    void* run(void*) override
    {
        m_next = clClock::system().monotonicUs();
        script_();
        log_("end");
        // The link stays up until the bench lets every cabinet go together: one
        // that went first would leave the rest waiting on a silent member.
        m_ended = true;
        while (l_release == 0) {
            frame_();
        }
        clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
        for (;;) {
            frame_();
        }
    }

private:
    void log_(const std::string& what, int a = -1, int b = -1)
    {
        if (m_ended) {
            return;
        }
        std::fprintf(l_trace, "%d %lld %s", m_frame, static_cast<long long>(clClock::system().monotonicUs() / 1000),
                     what.c_str());
        if (a >= 0) std::fprintf(l_trace, " %d", a);
        if (b >= 0) std::fprintf(l_trace, " %d", b);
        std::fputc('\n', l_trace);
        std::fflush(l_trace);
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

    void raceSync_(emGNFlowStatus flow)
    {
        int frames = 0;
        while (!m_net.syncRace(flow, 300)) {
            frame_();
            ++frames;
        }
        log_(frames >= 300 ? "sync_limit" : "sync", flow, frames);
    }

    void script_()
    {
        clApplication& app = clApplication::getInstance();
        // Handshake.
        clNBGPGNAppInfo info;
        info.setInfo(0, 0x00010000, m_total, -1, m_machine == 0 ? CABINET_COLOR_ORANGE : CABINET_COLOR_BLUE,
                     DIFFICULTY_NORMAL, true, GNF_WAKEUP);
        if (!until_("handshake", 1200, [&] { return m_net.syncWakeup(info); })) return;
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
            return;
        // Out of the attract loop before anyone can enter a room: an entry
        // seen there would call this cabinet into the entry screens.
        app.setTitleLoopFlag(false);
        if (!until_("title", 600, [&] { return m_net.syncTitle(GNF_TITLE); })) return;
        log_("title");
        screen_(30);

        // Everyone into one room, then ready.
        if (!until_("room", 600, [&] { return m_net.matchingIn() == m_total; })) return;
        log_("room", m_net.getClientReceiver().getMatchRoomId(), m_net.getMatchMember());
        if (!until_("match", 600, [&] { return m_net.matching(); })) return;
        m_net.initEntry();
        m_net.setupEntryMatchMember();
        log_("matched");

        // Votes, repeated until the room agrees on the choice.
        const emStageId vote = static_cast<emStageId>(m_machine < 2 ? STAGE_ID_ICE_SNOW : m_machine);
        if (!until_("vote", 600, [&] {
                clNBGPGNMenu menu;
                menu.set(GNF_MENU_COURSE_CHOOSE, vote, CAR_ID_Q1_A, false);
                m_net.sendMember(menu);
                return m_net.sync(GNF_MENU_COURSE_CHOOSE, false);
            }))
            return;
        log_("voted", vote);
        screen_(30);

        // The lowest member of the room draws the stage and repeats it until
        // everyone has confirmed it.
        const bool drawer = m_net.getMatchServer() == m_machine;
        if (!until_("stage", 900, [&] {
                if (drawer) {
                    clNBGPGNStageLot lot;
                    lot.set(static_cast<emStageId>(m_net.lotStageId()), false, 0, 1, 2, 3);
                    m_net.sendMember(lot);
                } else if (m_net.getLotStageId() < 0) {
                    return false;
                }
                return m_net.sync(GNF_MENU_END, false);
            }))
            return;
        log_("stage", m_net.getLotStageId());
        screen_(30);

        // The race.
        m_net.initPlayInfo();
        raceSync_(GNF_BEFORE_RACE);
        screen_(60);
        raceSync_(GNF_PLAY_RACE);
        screen_(60);
        raceSync_(GNF_START_RACE);
        log_("race");
        for (int f = 0; f < m_race_frames; ++f) {
            stPlayInfo play;
            play.m_pos[0] = static_cast<float>(f);
            const float power[4] = {};
            clNBGPGNClientRaceData data;
            data.setPlayInfo(static_cast<float>(f) / 60.0f, 0.0f, RACE_STATUS_RUNNING, static_cast<uint16_t>(f),
                             power, play, static_cast<float>(clClock::system().monotonicUs()) * 1e-6f);
            m_net.sendOtherMember(data);
            frame_();
        }
        raceSync_(GNF_RACE_END);
        screen_(30);
        clNBGPGNRaceResult result;
        result.init();
        result.setPlayerInfo(static_cast<uint32_t>(1000 + m_machine), 1.0f);
        m_net.sendOtherMember(result);
        raceSync_(GNF_RACE_RESULT);
        m_net.matchingFinish();
        frame_();
        if (m_net.isMatchError()) {
            log_("match_error");
        }
        log_("finish");
    }

    const int m_machine;
    const int m_total;
    const int m_race_frames;
    clNetwork& m_net;
    int m_frame = 0;
    int64_t m_next = 0;
    bool m_connected[4] = {};
    int m_server = -1;
    bool m_ended = false;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: linkbench ROOT MACHINE TOTAL TRACE [RACE_FRAMES]\n");
        return 2;
    }
    SetRootPath(argv[1]);
    const int machine = std::atoi(argv[2]);
    const int total = std::atoi(argv[3]);
    const int race_frames = argc > 5 ? std::atoi(argv[5]) : 120;
    l_trace = std::fopen(argv[4], "w");
    if (l_trace == nullptr || machine < 0 || machine > 3 || total < 1 || total > 4) {
        std::fprintf(stderr, "linkbench: bad arguments\n");
        return 2;
    }
    std::signal(SIGTERM, release);
    clApplication::create();
    clInputDevice::create();
    clGameIo::create();
    clGameIo::getInstance().setActiveMachineId(static_cast<emPlayerId>(machine));
    clNetwork::create(static_cast<emPlayerId>(machine), total);
    if (clNetwork::getInstance().isDispError()) {
        std::fprintf(l_trace, "0 0 disp_error\n");
        return 1;
    }
    clNetwork::getInstance().run();

    clApplication& app = clApplication::getInstance();
    clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr();
    slot->place<BenchFiber>(machine, total, race_frames);
    slot->start<BenchFiber>(nullptr);
    app.runPre();
    app.run();
    app.runPost();
    std::fprintf(l_trace, "0 %lld exit %d\n", static_cast<long long>(clClock::system().monotonicUs() / 1000),
                 static_cast<int>(app.getSequencer()->getSeqId()));

    clNetwork::destroy();
    clGameIo::destroy();
    clInputDevice::destroy();
    clApplication::destroy();
    std::fclose(l_trace);
    return 0;
}
