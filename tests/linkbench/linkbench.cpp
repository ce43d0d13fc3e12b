// One linked cabinet without graphics: the real frame loop and link thread,
// and a fiber scripted as boot, title and menus will be (the lobby, then the
// race syncs with made-up race data, FINISH).
//
//   linkbench ROOT MACHINE TOTAL TRACE [RACE_FRAMES [present]]
//
// With "present", the cabinet only keeps its link up once the server is
// agreed, in no room and out of the attract loop: a linked cabinet nobody
// plays while others go through the menus.
//
// After "end" it keeps its link up until SIGTERM.
//
// ROOT holds "etc/kelmor/link_ip_list".
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kelmor/race/game_io.h"
#include "base/clock.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "base/root_path.h"
#include "link_lobby.h"
#include "netbox/network.h"
#include "service/application.h"

using namespace nsKelmorGameDef;

namespace {

FILE* l_trace = nullptr;
std::atomic<int> l_release{0};

void release(int)
{
    l_release = 1;
}

class BenchFiber : public linklobby::LobbyFiber, public clGraphics::clCallback {
public:
    BenchFiber(int machine, int total, int race_frames, bool present)
        : LobbyFiber(l_trace, machine, total), m_race_frames(race_frames), m_present(present)
    {
    }

    void* run(void*) override
    {
        script_();
        log_("end");
        holdLink_(l_release);
    }

private:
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
        if (m_present) {
            handshake_();
            return;
        }
        if (!lobby_()) return;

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

    const int m_race_frames;
    const bool m_present;
};

}  // namespace

int main(int argc, char** argv)
{
    int machine = 0, total = 0;
    if (!linklobby::takeArguments(argc, argv, "linkbench", &machine, &total, &l_trace)) {
        return 2;
    }
    const int race_frames = argc > 5 ? std::atoi(argv[5]) : 120;
    const bool present = argc > 6 && std::string(argv[6]) == "present";
    std::signal(SIGTERM, release);
    clApplication::create();
    clInputDevice::create();
    clGameIo::create();
    clGameIo::getInstance().setActiveMachineId(static_cast<emPlayerId>(machine));
    if (!linklobby::startLink(l_trace, machine, total)) {
        return 1;
    }

    clApplication& app = clApplication::getInstance();
    clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr();
    slot->place<BenchFiber>(machine, total, race_frames, present);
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
