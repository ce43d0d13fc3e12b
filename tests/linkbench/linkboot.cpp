// One linked cabinet that boots: the settings stored, the simulated I/O
// board behind the baseboard, the service thread, the input devices, the
// records and the game state as start-up makes them, a window paced in real
// time, then the boot with its I/O board and link stages (no seat, no
// wheels) against the other cabinets on the link.
//
//   linkboot ROOT MACHINE TOTAL TRACE DIFFICULTY WINNER_CONTINUE
//
// ROOT holds "etc/kelmor/link_ip_list" and is the working folder, where the
// address check "./check_ip.sh" answers free. DIFFICULTY and
// WINNER_CONTINUE (0 or 1) are this cabinet's own settings. After the boot
// it traces what the game took over: "booted TEST_MODE", "color MEMBER
// COLOR" for each of the four members, "difficulty D", "winner W", "server
// S" (the link's server id), then "end"; it keeps its link up until SIGTERM.
// The exit status is 0 after a boot that ended well, 1 otherwise.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "kelmor/records/game_backup.h"
#include "kelmor/records/game_records.h"
#include "kelmor/race/game_io.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "kernel/signal_service.h"
#include "kernel/sq_app_conf.h"
#include "link_lobby.h"
#include "netbox/network.h"
#include "service/application.h"
#include "service/wakeup_init.h"
#include "sim/jvs_board.h"
#include "standin/baseboard/baseboard_standin.h"
#include "support/cabinet_settings.h"

using namespace nsKelmorGameDef;

namespace {

FILE* l_trace = nullptr;
std::atomic<int> l_release{0};

void release(int)
{
    l_release = 1;
}

void trace(const char* hwhat, int ha = -1, int hb = -1)
{
    std::fprintf(l_trace, "0 %lld %s", static_cast<long long>(clClock::system().monotonicUs() / 1000), hwhat);
    if (ha >= 0) std::fprintf(l_trace, " %d", ha);
    if (hb >= 0) std::fprintf(l_trace, " %d", hb);
    std::fputc('\n', l_trace);
    std::fflush(l_trace);
}

[[noreturn]] void leave(int hstatus)
{
    trace("exit", hstatus);
    std::fclose(l_trace);
    // Straight out: the bench reads the status.
    std::fflush(nullptr);
    _exit(hstatus);
}

}  // namespace

int main(int argc, char** argv)
{
    int machine = 0, total = 0;
    if (argc < 7 || !linklobby::takeArguments(argc, argv, "linkboot", &machine, &total, &l_trace)) {
        std::fprintf(stderr, "linkboot: usage: linkboot ROOT MACHINE TOTAL TRACE DIFFICULTY WINNER_CONTINUE\n");
        return 2;
    }
    std::signal(SIGTERM, release);
    const int difficulty = std::atoi(argv[5]);
    const bool winner_continue = std::atoi(argv[6]) != 0;
    if (chdir(argv[1]) != 0) {
        trace("no_root");
        leave(1);
    }
    std::ofstream("check_ip.sh") << "#!/bin/sh\nexit 0\n";
    chmod("check_ip.sh", 0755);
    // Common coin service, the network set up.
    if (!StoreCabinetSettings(0, 1)) {
        trace("settings_error");
        leave(1);
    }
    clSqAppConf::create();
    clSqAppConf::getInstance().setMachineId(static_cast<emPlayerId>(machine));
    setenv("LP_NUM_THREADS", "0", 0);
    if (!clGraphics::create(clGraphicParam(64, 64, 60, true))) {
        trace("no_display");
        leave(1);
    }
    JvsBus bus(1);
    bbStandinSetJvsBus(&bus);
    clSignalService::create();
    if (!clJVS::create(false)) {
        trace("jvs_error");
    }
    clInputDevice::create(false);
    if (!RecordsCreate()) {
        trace("records_error");
        leave(1);
    }
    clBackup& backup = clBackup::getInstance();
    backup.getHardSetting().m_link_id = machine;
    backup.getHardSetting().m_total_machine = total;
    backup.getGameIo().m_difficulty = difficulty;
    backup.getGameIo().m_winner_continue = winner_continue ? 1 : 0;
    clGameIo::create();
    clApplication::create();
    clNetwork::create(static_cast<emPlayerId>(machine), total);
    if (clNetwork::getInstance().isDispError()) {
        trace("disp_error");
        leave(1);
    }

    bool well = false;
    {
        clWakeupInit boot(true, false, true, false, false);
        boot.run();
        well = !boot.jumpTestMode() && !boot.isFailed();
        trace("booted", boot.jumpTestMode() ? 1 : 0);
    }
    clGameIo& game = clGameIo::getInstance();
    for (int k = 0; k < clNetwork::MEMBER; ++k) {
        trace("color", k, static_cast<int>(game.getCabinetColor(static_cast<emPlayerId>(k))));
    }
    trace("difficulty", static_cast<int>(game.getDifficulty()));
    trace("winner", game.isWinnerFreeContinue() ? 1 : 0);
    trace("server", clNetwork::getInstance().getGameNetServerId());
    trace("end");

    clApplication& app = clApplication::getInstance();
    if (clFiberControl* hold = app.getFiberManager()->searchFiberControlPtr()) {
        // The link stays up until SIGTERM: a cabinet that went first would
        // leave the others' last steps without it.
        hold->place<linklobby::HoldLink>(l_trace, machine, total, &l_release);
        hold->start<linklobby::HoldLink>(nullptr);
        app.runPre();
        app.run();
        app.runPost();
    }
    bbStandinSetJvsBus(nullptr);
    leave(well ? 0 : 1);
}
