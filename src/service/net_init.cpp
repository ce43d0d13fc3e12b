/*
 * Runs the linked-play boot stage inside the boot's frame loop. run announces this cabinet's
 * settings, then waits frame by frame until every configured cabinet answers with the wakeup flow,
 * the periodic address-conflict check is idle and 60 synced frames have passed. It then hands over
 * to check for version and region, a short announcement burst, and takeOver for the settings the
 * cabinets share. Each error screen goes through holdError_ or a like loop until the test switch,
 * and run's false tells the boot to stop here.
 */
#include "service/net_init.h"

#include <cstdio>
#include <string>

#include "base/backup_data.h"
#include "kernel/kelmor_device-sheet.h"
#include "base/game_io_port.h"
#include "kernel/app_system.h"
#include "kernel/debug_font.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "kernel/sq_app_conf.h"
#include "netbox/network.h"
#include "service/wakeup_error_disp.h"
#include "service/wakeup_init.h"

using namespace nsKelmorGameDef;

namespace {

const int MEMBER = clNetwork::MEMBER;
// What the receiver holds for a cabinet whose information has not arrived.
const int DIFFICULTY_NOT_ARRIVED = 5;

struct stInfo {
    int m_region = 1;
    int m_version = 0;
    int m_server_id = 0;
    int m_total_machine = 0;
    int m_cabinet_color = 4;
    // takeOver treats this value in cabinet 1's slot as information not yet arrived.
    int m_difficulty = DIFFICULTY_NOT_ARRIVED;
    bool m_winner_continue = true;
};

stInfo readInfo(clNetwork& hnet, int hmember)
{
    // Fields start from stInfo's defaults before getApplicationInfo is asked for them.
    stInfo i;
    hnet.getApplicationInfo(hmember, &i.m_region, &i.m_version, &i.m_server_id, &i.m_total_machine,
                            &i.m_cabinet_color, &i.m_difficulty, &i.m_winner_continue);
    return i;
}

}  // namespace

void DispNetInit(const char* const* hrows, int hcount, int hown, int hframe, bool hspinner)
{
    DebugString(1, 2, "Network Communication");
    clDebugFont* font = clDebugFont::isLive() ? &clDebugFont::getInstance() : nullptr;
    for (int m = 0; m < hcount; ++m) {
        if (font != nullptr) {
            // This cabinet's row is full white and every other row half grey; the colour is reset
            // after each row.
            const uint8_t level = m == hown ? 255 : 128;
            font->setColor(level, level, level, 255);
        }
        DebugString(2, 4 + 3 * m, "LINK ID %d", m + 1);
        DebugString(15, 4 + 3 * m, "%s", hrows[m] != nullptr ? hrows[m] : "");
        if (font != nullptr) {
            font->setColor(255, 255, 255, 255);
        }
    }
    if (hspinner) {
        // The bar advances every 10 frames and repeats every 70.
        DebugString(5, 15, "%c", "-/|\\-/|"[(hframe / 10) % 7]);
    }
}

bool clNetInit::pause_(clWakeupInit& hboot, int hframes)
{
    clNetwork& net = clNetwork::getInstance();
    for (int f = 0; f < hframes; ++f) {
        // Draws nothing and keeps the network updating; returns false as soon as the boot's frame
        // ends or the test switch is pressed.
        if (!hboot.frame([] {}, [&] { net.update(); }) || hboot.testSwitch(false)) {
            return false;
        }
    }
    return true;
}

bool clNetInit::holdError_(clWakeupInit& hboot, emErrorId herror_id, bool hstop_link)
{
    // Cancels the address check and, when asked, stops the game link, then loops frames until
    // frameAndSwitch returns false.
    if (clNetwork::isLive()) {
        clNetwork::getInstance().cancelIPCheck();
    }
    if (hstop_link && clNetwork::isLive() && clNetwork::getInstance().getGameNet() != nullptr) {
        clNetwork::getInstance().getGameNet()->stop();
    }
    while (hboot.frameAndSwitch([&] { DispWakeupError(herror_id); }, false)) {
    }
    return false;
}

clNetInit::emErrorInit clNetInit::check()
{
    clNetwork& net = clNetwork::getInstance();
    bool connected[MEMBER];
    stInfo info[MEMBER];
    // All MEMBER slots are read, not just the configured total.
    for (int k = 0; k < MEMBER; ++k) {
        connected[k] = net.isConnect(k);
        info[k] = readInfo(net, k);
    }
    emErrorInit result = ERROR_INIT_NO;
    // Every ordered pair of connected, distinct cabinets is compared.
    for (int j = 0; j < MEMBER; ++j) {
        for (int k = 0; k < MEMBER; ++k) {
            if (connected[j] && connected[k] && j != k && !m_appears[ERROR_INIT_1304] &&
                info[k].m_version != info[j].m_version) {
                result = ERROR_INIT_1304;
            }
        }
    }
    // A region difference wins over a version difference.
    for (int j = 0; j < MEMBER; ++j) {
        for (int k = 0; k < MEMBER; ++k) {
            if (connected[j] && connected[k] && j != k && !m_appears[ERROR_INIT_1305] &&
                info[k].m_region != info[j].m_region) {
                result = ERROR_INIT_1305;
            }
        }
    }
    return result;
}

bool clNetInit::run(clWakeupInit& hboot)
{
    if (!clNetwork::isLive()) {
        std::fprintf(stderr, "boot: linked play is set but there is no link\n");
        return holdError_(hboot, ERROR_ID_1301, false);
    }
    clNetwork& net = clNetwork::getInstance();
    clBackupPort* backup = clBackupPort::get();
    // Without backup data this cabinet counts as link id 0 of a single-cabinet site, with normal
    // difficulty and no winner continue.
    const int link_id = backup != nullptr ? backup->getData().m_hard_setting.m_link_id : 0;
    const int total = backup != nullptr ? backup->getData().m_hard_setting.m_total_machine : 1;
    int difficulty = DIFFICULTY_NORMAL;
    bool winner_continue = false;
    if (backup != nullptr) {
        stGameIo& game = backup->getData().m_game_io;
        // The cabinet colour is written into the backup as the link id.
        game.m_cabinet_color = link_id;
        difficulty = game.m_difficulty;
        winner_continue = game.m_winner_continue != 0;
    }
    const int region = clAppSystem::isLive() ? int(clAppSystem::getInstance().getRegionCode()) : 0;
    const int version = clAppSystem::isLive() ? int(clAppSystem::getInstance().getVersion()) : 0;
    clNBGPGNAppInfo packet;
    packet.setInfo(region, version, total, -1, link_id, difficulty, winner_continue, GNF_WAKEUP);
    packet.setServerId(-1);

    if (!net.run()) {
        // No address list, or another program holds the link's port: no
        // cabinet could ever answer, so the operator learns it now.
        std::fprintf(stderr, "boot: linked play is set but the link cannot start\n");
        return holdError_(hboot, ERROR_ID_1301, true);
    }
    // Rows for the cabinets a site can have.
    const int n = total < 0 ? 0 : (total > MEMBER ? MEMBER : total);
    const int own = clSqAppConf::isLive() ? int(clSqAppConf::getInstance().m_machine_id) : 0;
    clKelmorSheetDevice::tellStatus(KSGS_NETWORK_COMMUNICATION);

    int frame = 0;
    int check_countdown = 0;
    int sync_countdown = 60;
    bool all_communicate = false;
    const char* rows[MEMBER] = {};
    // The address check runs beside the frames, which go on while it does;
    // the stage ends only between checks, once each started one has answered.
    clClock& clock = clGraphics::isLive() ? clGraphics::getInstance().getClock() : clClock::system();
    for (;;) {
        bool checking = false;
        // A finished check starts the next one 30 frames later; while one is running, checking
        // stays true and the stage cannot end.
        if (check_countdown <= 0) {
            const clNetwork::emIPCheck check = net.checkIPConflict(clock);
            if (check == clNetwork::IP_CHECK_CONFLICT) {
                net.setIPConflict();
                return holdError_(hboot, ERROR_ID_1303, true);
            }
            checking = check == clNetwork::IP_CHECK_RUNNING;
            if (!checking) {
                check_countdown = 30;
            }
        } else {
            --check_countdown;
        }
        // all_communicate here is the previous frame's, since it is recomputed below. With
        // sync_countdown at 60, the stage needs at least 61 synced frames, with a fully
        // communicating frame before the last.
        if (net.syncWakeup(packet)) {
            if (sync_countdown <= 0 && all_communicate && !checking) {
                break;
            }
            --sync_countdown;
        }
        // 7200 frames without ending the stage is a link error.
        if (frame == FRAME_LIMIT) {
            return holdError_(hboot, ERROR_ID_1301, true);
        }
        all_communicate = true;
        for (int m = 0; m < n; ++m) {
            if (net.isConnect(m)) {
                if (net.getFlow(m) == GNF_WAKEUP) {
                    rows[m] = "COMMUNICATION OK";
                } else {
                    rows[m] = "CONNECT OK";
                    all_communicate = false;
                    // A lagging cabinet is asked again for its information only once syncing has
                    // gone past its 60 frames.
                    if (sync_countdown < 0) {
                        net.getAppInfo(m);
                    }
                }
            } else {
                rows[m] = "CHECKING NOW";
                all_communicate = false;
            }
        }
        // The cabinets' own settings: one version, one total.
        stInfo info[MEMBER];
        for (int i = 0; i < n; ++i) {
            info[i] = readInfo(net, i);
        }
        // A version differing from this cabinet's keeps the stage waiting, which ends in the
        // frame-limit error if it lasts.
        const int own_version = readInfo(net, own).m_version;
        int total_errors = 0;
        // total_errors counts cabinets whose total differs from any other, so totals 2, 2 and 3
        // count all three and give three seconds before error 1302.
        for (int i = 0; i < n; ++i) {
            if (info[i].m_version != own_version) {
                all_communicate = false;
            }
            for (int k = 0; k < n; ++k) {
                if (k != i && info[k].m_total_machine != info[i].m_total_machine) {
                    ++total_errors;
                    break;
                }
            }
        }
        auto draw = [&] { DispNetInit(rows, n, own, frame, total_errors == 0); };
        // The test switch ends the stage at once, with no error screen.
        if (!hboot.frame(draw, [&] { net.update(); }) || hboot.testSwitch(false)) {
            return false;
        }
        if (total_errors > 0) {
            // One second for each cabinet whose setting differs, as the operator sees the rows.
            for (int e = 0; e < total_errors; ++e) {
                if (!pause_(hboot, clWakeupInit::SECOND_FRAMES)) {
                    return false;
                }
            }
            return holdError_(hboot, ERROR_ID_1302, true);
        }
        ++frame;
    }

    // A mismatch found here is shown until the test switch, with the fader set on every frame, and
    // the boot then stops.
    m_error = check();
    if (m_error != ERROR_INIT_NO) {
        const emErrorId id = m_error == ERROR_INIT_1304 ? ERROR_ID_1304 : ERROR_ID_1305;
        auto draw = [id] {
            if (clGraphics::isLive()) {
                clGraphics::getInstance().getFader().setFade(0.0f, 0.0f, 0.0f, true);
            }
            DispWakeupError(id);
        };
        while (hboot.frameAndSwitch(draw, false)) {
        }
        return false;
    }

    // One quiet second, then the announcement sent on each of 30 frames, before takeOver is tried.
    if (!pause_(hboot, clWakeupInit::SECOND_FRAMES)) {
        return false;
    }
    for (int f = 0; f < 30; ++f) {
        if (clNBGameNet* game_net = net.getGameNet()) {
            game_net->sendAllways(packet);
        }
        if (!pause_(hboot, 1)) {
            return false;
        }
    }
    // Cabinet 1 decides the difficulty: wait for its word, within the stage's limit.
    for (int waited = 0; !takeOver(); waited += clWakeupInit::SECOND_FRAMES) {
        if (waited >= FRAME_LIMIT) {
            return holdError_(hboot, ERROR_ID_1301, true);
        }
        if (!pause_(hboot, clWakeupInit::SECOND_FRAMES)) {
            return false;
        }
    }
    // What the linked cabinets agreed on, for the engineer reading the log.
    std::printf("boot: the link stage passed with %d cabinets; server %d\n", n, net.getGameNetServerId());
    std::fflush(stdout);
    return true;
}

bool clNetInit::takeOver()
{
    clNetwork& net = clNetwork::getInstance();
    // Cabinet 1 is index 0.
    const stInfo first = readInfo(net, 0);
    if (first.m_difficulty == DIFFICULTY_NOT_ARRIVED) {
        return false;
    }
    int server_id = 0;
    // Colours are set for all MEMBER slots, and the server id is the largest reported, never below
    // 0.
    for (int l = 0; l < MEMBER; ++l) {
        const stInfo info = readInfo(net, l);
        if (clGameIoPort* game = clGameIoPort::get()) {
            game->setCabinetColor(emPlayerId(l), emCabinetColor(info.m_cabinet_color));
        }
        if (info.m_server_id > server_id) {
            server_id = info.m_server_id;
        }
    }
    net.setServerId(server_id);
    if (clGameIoPort* game = clGameIoPort::get()) {
        game->setWinnerFreeContinue(first.m_winner_continue);
        game->setDifficulty(emDifficulty(first.m_difficulty));
    }
    return true;
}
