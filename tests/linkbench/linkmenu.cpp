// One linked cabinet whose player goes through the menus: the menu rig's
// frame loop, window and keyboard pad paced in real time, the link started,
// linkbench's handshake and server, then the title and the menu chain with
// keys at frames of each screen: a coin and START, one player on the left
// seat, CAR_MOVES presses to the right at the car select, STAGE_MOVES at the
// stage select, and VIEW held at its decision when MIRROR is 1.
//
//   linkmenu ROOT MACHINE TOTAL TRACE CAR_MOVES STAGE_MOVES MIRROR
//   linkmenu ROOT MACHINE TOTAL TRACE continue [+]START COIN
//
// ROOT holds "etc/kelmor/link_ip_list"; the cabinet traces "ready" once its
// window is up and starts the link when the file "ROOT/go" exists; at the
// stage select its keys start when "ROOT/vote" exists. Trace lines as linkbench's: each
// screen as it starts ("screen_" and its class), the id the
// menus ended with ("menu"), then what they left in the game state ("mode",
// "stage", "mirror", "grid" cabinet rank, "car" cabinet car). After "end" it
// keeps its link up until SIGTERM.
//
// With "continue", the cabinet goes from the lobby (room, votes, the stage
// draw) straight to the versus continue after a race it did not win, with
// credit: START at frame START of the screen, or with "+START" START frames
// after the cabinet first saw the shared countdown come back up by more than
// a second (0: never; then VIEW is tapped every 8 frames, so the countdown
// runs out soon); a coin once the shared countdown, having started to run,
// reads COIN tenths of a second or less (0: none). The two cabinets' screens
// start and run at their own paces, so these events, not frame numbers, order
// what one does against what the other sees. Traced: the link's countdown
// every 10 frames ("timer", tenths of a second, frame counted from the
// screen's first) and in the frame the coin goes in ("insert", with the
// countdown); "start" when START is pressed; the screen's answer
// ("continue"), and for 54 the game over that follows ("game_over", then
// "room_after" with the match room id it left the cabinet in, plus one);
// "match_error" when the link's match error was raised; "coin" in a frame
// whose coin display saw a coin (or a credit spent).
#include <X11/keysym.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "flow.h"
#include "kelmor/device/coin.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/menu/continue_versus.h"
#include "kelmor/menu/game_over.h"
#include "kelmor/menu/title.h"
#include "kelmor/race/game_io.h"
#include "kernel/sq_app_conf.h"
#include "link_lobby.h"
#include "netbox/network.h"
#include "service/application.h"
#include "support/menu_rig.h"

using namespace nsKelmorGameDef;

namespace {

FILE* l_trace = nullptr;
std::atomic<int> l_release{0};
bool l_agreed = false;

void release(int)
{
    l_release = 1;
}

void trace(int hframe, const std::string& hwhat, int ha = -1, int hb = -1)
{
    std::fprintf(l_trace, "%d %lld %s", hframe, static_cast<long long>(clClock::system().monotonicUs() / 1000),
                 hwhat.c_str());
    if (ha >= 0) std::fprintf(l_trace, " %d", ha);
    if (hb >= 0) std::fprintf(l_trace, " %d", hb);
    std::fputc('\n', l_trace);
    std::fflush(l_trace);
}

// Handshake and server as every linked cabinet of the benches, then the
// frame loop ends for the title.
// With hwhole, the whole lobby up to the stage draw: a match room as after
// the menus.
class MenuLobby : public linklobby::LobbyFiber {
public:
    MenuLobby(int machine, int total, bool hwhole) : LobbyFiber(l_trace, machine, total), m_whole(hwhole) {}

    void* run(void*) override
    {
        l_agreed = m_whole ? lobby_() : handshake_();
        endFrameLoop_();
    }

private:
    const bool m_whole;
};

// Runs a fiber of class F, made with hargs, until the frame loop ends.
template <class F, class... A>
void runFiber(A... hargs)
{
    clApplication& app = clApplication::getInstance();
    clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr();
    if (slot == nullptr) {
        return;
    }
    slot->place<F>(hargs...);
    slot->start<F>(nullptr);
    app.getSequencer()->clearSeq();
    app.runPre();
    app.run();
    app.runPost();
}

// After its script the cabinet keeps its link up until SIGTERM, then goes
// straight out with hstatus: the rig's frame and devices go with the process.
[[noreturn]] void holdLinkAndExit(int hframe, int hmachine, int htotal, emSeqId hid, int hstatus)
{
    trace(hframe, "end");
    runFiber<linklobby::HoldLink>(l_trace, hmachine, htotal, &l_release);
    trace(0, "exit", static_cast<int>(hid));
    std::fclose(l_trace);
    clNetwork::destroy();
    std::fflush(nullptr);
    _exit(hstatus);
}

// The versus continue after the lobby; then, for 54, the game over that
// takes the cabinet out of the room. The link stays up until SIGTERM.
// hstart_after_restart: hstart counts from the countdown's first restart seen.
[[noreturn]] void runContinue(menurig::MenuRig& hrig, int hmachine, int htotal, int hstart, bool hstart_after_restart,
                              int hcoin)
{
    // The credit is there before the lobby, so the screen does not open on
    // a coin of the rig's own that would restart the countdown.
    menurig::creditRules(false, 2, 4);
    runFiber<MenuLobby>(hmachine, htotal, true);
    emSeqId id = SEQ_ID_NOTHING;
    if (l_agreed) {
        clGameIo& io = clGameIo::getInstance();
        io.begin();
        io.setGameMode(GAME_MODE_VERSUS);
        io.setActiveMachineId(static_cast<emPlayerId>(hmachine));
        io.setWinnerFreeContinue(false);
        io.updateRaceWinner(hmachine == 0 ? PLAYER_ID_2 : PLAYER_ID_1);
        const int from = hrig.frame();
        int start_at = -1;  // the rig frame START goes in
        if (hstart > 0 && !hstart_after_restart) {
            start_at = from + hstart;
        } else if (hstart <= 0) {
            for (int f = 60; f < 1500; f += 8) {
                hrig.key(from + f, XK_z, 3);
            }
        }
        bool running = false, restarted = false, coined = hcoin <= 0;
        float last = -1.0f;
        hrig.onFrame = [&](int frame) {
            const int f = frame - from;
            const float t = clNetwork::getInstance().getContinueTimer();
            if (clCoin::getInstance().isCoinChange()) {
                trace(f, "coin");
            }
            if (f % 10 == 0) {
                trace(f, "timer", static_cast<int>(t * 10.0f));
            }
            if (last >= 0.0f && t < last) {
                running = true;
            } else if (running && !restarted && t > last + 1.0f) {
                restarted = true;
                if (hstart > 0 && hstart_after_restart) {
                    start_at = frame + hstart;
                }
            }
            last = t;
            if (!coined && running && t * 10.0f <= static_cast<float>(hcoin)) {
                coined = true;
                trace(f, "insert", static_cast<int>(t * 10.0f));
                hrig.key(frame, XK_F2);
            }
            if (frame == start_at) {
                trace(f, "start");
                hrig.key(frame, XK_space);
            }
        };
        clApplication::getInstance().getSequencer()->clearSeq();
        id = SeqVersusContinue();
        hrig.onFrame = nullptr;
        trace(hrig.frame() - from, "continue", static_cast<int>(id));
        if (clNetwork::getInstance().isMatchError()) {
            trace(hrig.frame() - from, "match_error");
        }
        if (id == SEQ_ID_CONTINUE_NO) {
            clApplication::getInstance().getSequencer()->clearSeq();
            trace(hrig.frame() - from, "game_over", static_cast<int>(SeqGameOver()));
            trace(hrig.frame() - from, "room_after", clNetwork::getInstance().getClientReceiver().getMatchRoomId() + 1);
        }
    }
    holdLinkAndExit(hrig.frame(), hmachine, htotal, id, l_agreed ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv)
{
    int machine = 0, total = 0;
    if (argc < 8 || !linklobby::takeArguments(argc, argv, "linkmenu", &machine, &total, &l_trace)) {
        std::fprintf(stderr, "linkmenu: usage: linkmenu ROOT MACHINE TOTAL TRACE CAR_MOVES STAGE_MOVES MIRROR\n"
                             "       linkmenu ROOT MACHINE TOTAL TRACE continue START COIN\n");
        return 2;
    }
    const bool to_continue = std::string(argv[5]) == "continue";
    const int car_moves = std::atoi(argv[5]);
    const int stage_moves = std::atoi(argv[6]);
    const bool mirror = std::atoi(argv[7]) != 0;
    std::signal(SIGTERM, release);
    std::ifstream list_in(std::string(argv[1]) + "/etc/kelmor/link_ip_list");
    std::stringstream list;
    list << list_in.rdbuf();

    menurig::MenuRig rig(total, 1, true);
    if (!rig.error().empty()) {
        trace(0, "rig_error");
        std::fprintf(stderr, "linkmenu: %s\n", rig.error().c_str());
        return 1;
    }
    // The rig works in a folder of its own: the link's address list goes there.
    std::error_code ec;
    std::filesystem::create_directories(rig.dir() + "/etc/kelmor", ec);
    std::ofstream(rig.dir() + "/etc/kelmor/link_ip_list") << list.str();
    clSqAppConf::getInstance().m_network = true;
    clGameIo::getInstance().setActiveMachineId(static_cast<emPlayerId>(machine));
    // Making the demo tree and the window takes long on a busy machine: the
    // link starts when the bench has every cabinet ready ("ROOT/go").
    trace(0, "ready");
    const std::string go = std::string(argv[1]) + "/go";
    for (int i = 0; i < 6000 && !std::filesystem::exists(go, ec); ++i) {
        clClock::system().sleepUs(50000);
    }
    if (!linklobby::startLink(l_trace, machine, total)) {
        return 1;
    }
    if (to_continue) {
        runContinue(rig, machine, total, std::atoi(argv[6]), argv[6][0] == '+', std::atoi(argv[7]));
    }
    runFiber<MenuLobby>(machine, total, false);
    if (!l_agreed) {
        holdLinkAndExit(rig.frame(), machine, total, SEQ_ID_NOTHING, 1);
    }

    // Keys a screen gets, by frames from its first frame.
    std::map<std::string, std::vector<std::pair<int, KeySym>>> taps;
    taps["clTitle"] = {{30, XK_F2}, {90, XK_space}};
    taps["clPlayersSelect"] = {{90, XK_Left}, {130, XK_Up}};
    for (int k = 0; k < car_moves; ++k) {
        taps["cCarSelect_"].emplace_back(170 + 45 * k, XK_Right);
    }
    taps["cCarSelect_"].emplace_back(170 + 45 * car_moves + 60, XK_Up);
    for (int k = 0; k < stage_moves; ++k) {
        taps["clStageSelect"].emplace_back(100 + 30 * k, XK_Right);
    }
    const int stage_up = 100 + 30 * stage_moves + 30;
    taps["clStageSelect"].emplace_back(stage_up, XK_Up);
    // The players vote when the bench says ("ROOT/vote"), so both votes fall
    // within the time a cabinet waits for the others.
    const std::string vote = std::string(argv[1]) + "/vote";
    bool voting = false;
    std::string last;
    rig.onFrame = [&](int frame) {
        const std::string s = menurig::currentScreen();
        if (s == "clStageSelect" && !voting && std::filesystem::exists(vote, ec)) {
            voting = true;
            for (const auto& t : taps[s]) {
                rig.key(frame + t.first, t.second);
            }
            if (mirror) {
                rig.key(frame + stage_up - 30, XK_z, 80);
            }
        }
        if (s.empty() || s == last) {
            return;
        }
        last = s;
        trace(frame, "screen_" + s);
        if (s != "clStageSelect") {
            for (const auto& t : taps[s]) {
                rig.key(frame + t.first, t.second);
            }
        }
    };

    clApplication::getInstance().setTitleLoopFlag(true);
    clApplication::getInstance().getSequencer()->clearSeq();
    emSeqId id = SeqTitle(SEQ_ID_TITLE, false);
    trace(rig.frame(), "title", static_cast<int>(id));
    if (id == SEQ_ID_ENTER_GAME) {
        id = static_cast<emSeqId>(SeqFlowMenu(SEQ_ID_ENTER_GAME));
        trace(rig.frame(), "menu", static_cast<int>(id));
        const clGameIo& io = clGameIo::getInstance();
        trace(rig.frame(), "mode", static_cast<int>(io.getGameMode()));
        trace(rig.frame(), "stage", static_cast<int>(io.getStageId()));
        trace(rig.frame(), "mirror", io.isMirrorMode() ? 1 : 0);
        for (int i = 0; i < clNetwork::MEMBER; ++i) {
            trace(rig.frame(), "grid", i, io.getStartingGridTable(i));
            trace(rig.frame(), "car", i, static_cast<int>(io.getCarId(static_cast<emPlayerId>(i))));
        }
    }
    rig.onFrame = nullptr;
    holdLinkAndExit(rig.frame(), machine, total, id, 0);
}
