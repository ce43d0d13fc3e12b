// One linked cabinet that races: the lobby as linkbench scripts it, then the
// versus race as the game runs it (the race sequence under the real frame
// loop and a window, drawn into one pixel so the software renderer does not
// set the pace), the own truck on the automatic driver.
//
//   linkrace ROOT MACHINE TOTAL TRACE [GATES [DATA]]
//   linkrace --write-data DATA
//
// ROOT holds "etc/kelmor/link_ip_list"; the demo race data is written into
// ROOT/data, the working folder, unless DATA names a folder that the second
// form has filled: the sanitized writer takes seconds of CPU, and the
// cabinets of one bench share one copy. Every cabinet votes for the jungle;
// GATES, when given, ends the race at that many gate crossings after the
// start line (1: at the jungle's first gate, a third of a lap). After loading, the
// cabinets wait for each other as the loading screen does before a race. Besides the lobby's events, each race frame
// is one trace line:
//
//   FRAME MS f COUNT ERROR OWN_X OWN_Z [LIVE STATUS RANK X Z] x4 [X Z] per computer car
//
// After the race ("end") it keeps its link up until SIGTERM. The exit status
// is the sequence the race ended with; 1 when the lobby or the set-up failed.
// Each change of the members' flow states and rooms, as this cabinet sees
// them, is a line "FRAME MS flows FLOW/ROOM" x4.
#include <GL/gl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "datawriter/car_tune.h"
#include "datawriter/drive_models.h"
#include "datawriter/race_scripts.h"
#include "datawriter/sprite_set.h"
#include "datawriter/stage_models.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/records/game_records.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/seq_race.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "base/root_path.h"
#include "link_lobby.h"
#include "netbox/network.h"
#include "service/application.h"

using namespace nsKelmorGameDef;

namespace {

FILE* l_trace = nullptr;
int l_stage = -1;
int l_gates = 0;
std::atomic<int> l_release{0};

void release(int)
{
    l_release = 1;
}

class RaceLobby : public linklobby::LobbyFiber {
public:
    RaceLobby(int machine, int total) : LobbyFiber(l_trace, machine, total) { m_vote = STAGE_ID_JUNGLE_MOUNTAIN; }

    void* run(void*) override
    {
        if (lobby_()) {
            l_stage = m_net.getLotStageId();
        }
        endFrameLoop_();
    }
};

// The loading screen's wait: the race has loaded when the frame loop first
// runs this fiber, placed before the race's own, which starts only once
// every cabinet has loaded. The frame stands meanwhile, as it does while
// loading; the link's upkeep goes on.
class LoadingSync : public linklobby::LobbyFiber {
public:
    LoadingSync(int machine, int total) : LobbyFiber(l_trace, machine, total) {}

    void* run(void*) override
    {
        int64_t next = clClock::system().monotonicUs();
        for (int i = 0; i < 3600; ++i) {
            if (m_net.sync(GNF_LOADING_END, false)) {
                log_("loaded");
                return nullptr;
            }
            m_net.update();
            next += 16667;
            const int64_t now = clClock::system().monotonicUs();
            if (next > now) clClock::system().sleepUs(next - now);
        }
        log_("timeout_loading");
        return nullptr;
    }
};

clRace* currentRace()
{
    return clGraphics::isLive() ? dynamic_cast<clRace*>(clGraphics::getInstance().getCallback()) : nullptr;
}

// The cabinet's controls: none held (the automatic driver drives; a versus
// result screen takes no button and closes on its own). Each frame it
// traces what the race shows.
class TracePad : public clInputInterface {
public:
    float getAnalogAX() const override { return 0.0f; }
    float getGameAnalogAX() const override { return 0.0f; }
    float getAnalogR() const override { return 0.0f; }
    float getAnalogL() const override { return 0.0f; }
    bool chkSW(tdSwitch) const override { return false; }
    tdSwitch getSW(tdSwitch) const override { return 0; }
    void exec() override
    {
        clRace* race = currentRace();
        if (race == nullptr || !clRaceService::isLive()) return;
        // Drawn into one pixel.
        glScissor(0, 0, 1, 1);
        glEnable(GL_SCISSOR_TEST);
        if (race != m_race) {
            m_race = race;
            race->setTestAutoDrive();
            // A shorter race: the referee's count of gate crossings to the goal.
            clGameRule& r = clRaceService::getInstance().getGameRule();
            if (l_gates > 0 && l_gates < r.m_lap_max) {
                r.m_lap_max = l_gates;
                r.m_true_lap_max = 1;
            }
        }
        ++m_frame;
        const clGameRule& rule = clRaceService::getInstance().getGameRule();
        const emPlayerId own = static_cast<emPlayerId>(race->getActiveMachineId());
        const clCarObject* mine = race->getCar(own);
        if (mine == nullptr) return;
        const bool error = clNetwork::isLive() && clNetwork::getInstance().isMatchError();
        traceFlows_();
        std::fprintf(l_trace, "%d %lld f %d %d %.2f %.2f", m_frame,
                     static_cast<long long>(clClock::system().monotonicUs() / 1000), race->m_cnt, error ? 1 : 0,
                     mine->getPosition_().x, mine->getPosition_().z);
        const stNetInfo& net = race->getNetInfo();
        for (int k = 0; k < clNetwork::MEMBER; ++k) {
            const clCarObject* car = race->getCar(k);
            const clVector3 p = car != nullptr ? car->getPosition_() : clVector3(0.0f, 0.0f, 0.0f);
            std::fprintf(l_trace, " %d %d %d %.2f %.2f", net.m_players_state[k].m_live ? 1 : 0,
                         static_cast<int>(rule.getRaceStatus(static_cast<emPlayerId>(k))),
                         rule.getPlayersRank(static_cast<emPlayerId>(k)), p.x, p.z);
        }
        for (const clCarEnemyObject* e : race->getEnemyCars()) {
            const clVector3& p = e->getPosition();
            std::fprintf(l_trace, " %.2f %.2f", p.x, p.z);
        }
        std::fputc('\n', l_trace);
        std::fflush(l_trace);
    }

private:
    // Each change of the members' flow states and rooms as this cabinet sees
    // them: FRAME MS flows FLOW/ROOM x4.
    void traceFlows_()
    {
        if (!clNetwork::isLive()) return;
        clNetwork& net = clNetwork::getInstance();
        std::string flows;
        for (int k = 0; k < clNetwork::MEMBER; ++k) {
            flows += " " + std::to_string(net.getFlow(k)) + "/" + std::to_string(net.getClientReceiver().getMatchRoom(k));
        }
        if (flows != m_flows) {
            m_flows = flows;
            std::fprintf(l_trace, "%d %lld flows%s\n", m_frame,
                         static_cast<long long>(clClock::system().monotonicUs() / 1000), flows.c_str());
        }
    }

    std::string m_flows;
    clRace* m_race = nullptr;
    int m_frame = 0;
};

bool writeData(const std::string& dir)
{
    std::string error;
    if (!demodata::writeRaceScripts(dir, &error) || !demodata::writeCarTuneScripts(dir, &error) ||
        !demodata::writeDriveModels(dir, &error) || !demodata::writeRaceTextures(dir, &error) ||
        !demodata::writeSpriteAnimes(dir, &error)) {
        std::fprintf(stderr, "linkrace: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-data") {
        std::error_code ec;
        std::filesystem::create_directories(argv[2], ec);
        return !ec && writeData(argv[2]) ? 0 : 1;
    }
    int machine = 0, total = 0;
    if (!linklobby::takeArguments(argc, argv, "linkrace", &machine, &total, &l_trace)) {
        return 2;
    }
    std::signal(SIGTERM, release);
    if (argc > 5) {
        l_gates = std::atoi(argv[5]);
    }
    const bool shared = argc > 6;
    const std::string data = shared ? std::string(argv[6]) : std::string(argv[1]) + "/data";
    std::error_code ec;
    if (!shared) {
        std::filesystem::create_directories(data, ec);
    }
    if (ec || (!shared && !writeData(data)) || chdir(data.c_str()) != 0) {
        std::fprintf(l_trace, "0 0 data_error\n");
        return 1;
    }
    // Mesa draws the one pixel on the calling thread: four cabinets with a
    // pool of render threads each only fight over the cores.
    setenv("LP_NUM_THREADS", "0", 0);
    if (!clGraphics::create(clGraphicParam(64, 64, 60, true))) {
        std::fprintf(l_trace, "0 0 no_display\n");
        return 1;
    }
    glViewport(0, 0, 64, 64);
    clApplication::create();
    clInputDevice::create();
    clInputDevice& pads = clInputDevice::getInstance();
    delete pads.m_device_list[0];
    pads.m_device_list[0] = new TracePad();
    pads.m_numMaxDevices = 1;
    if (!RecordsCreate()) {
        std::fprintf(l_trace, "0 0 records_error\n");
        return 1;
    }
    clGameIo::create();
    clGameIo& io = clGameIo::getInstance();
    io.setActiveMachineId(static_cast<emPlayerId>(machine));
    if (!linklobby::startLink(l_trace, machine, total)) {
        return 1;
    }

    clApplication& app = clApplication::getInstance();
    clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr();
    slot->place<RaceLobby>(machine, total);
    slot->start<RaceLobby>(nullptr);
    app.runPre();
    app.run();
    app.runPost();

    int id = 1;
    if (l_stage >= STAGE_ID_TOP && l_stage <= STAGE_ID_END) {
        // The versus race as the stage screen starts it.
        io.setGameMode(GAME_MODE_VERSUS);
        io.setStageId(static_cast<emStageId>(l_stage));
        io.setPlayMember(1);
        clBookkeeping& books = clBookkeeping::getInstance();
        books.startPlay(false);
        books.setStage(static_cast<emStageId>(l_stage));
        books.setMode(GAME_MODE_VERSUS);
        app.getSequencer()->clearSeq();
        if (clFiberControl* wait = app.getFiberManager()->searchFiberControlPtr()) {
            wait->place<LoadingSync>(machine, total);
            wait->start<LoadingSync>(nullptr);
        }
        id = static_cast<int>(SeqVersusRace());
    }
    std::fprintf(l_trace, "0 %lld end %d\n", static_cast<long long>(clClock::system().monotonicUs() / 1000), id);
    std::fflush(l_trace);
    clFiberControl* hold = app.getFiberManager()->searchFiberControlPtr();
    if (hold != nullptr) {
        // After the race the link stays up until SIGTERM.
        hold->place<linklobby::HoldLink>(l_trace, machine, total, &l_release);
        hold->start<linklobby::HoldLink>(nullptr);
        app.getSequencer()->clearSeq();
        app.runPre();
        app.run();
        app.runPost();
    }
    std::fprintf(l_trace, "0 %lld exit %d\n", static_cast<long long>(clClock::system().monotonicUs() / 1000), id);
    std::fclose(l_trace);
    // Straight out: the bench reads the status.
    std::fflush(nullptr);
    _exit(id);
}
