/*
 * Ties the game to the cabinet link. The single clNetwork checks the four-address list, sets this
 * cabinet's address on the system and builds the game net and its client receiver; a failed step
 * marks the cabinet as having no link. update runs each frame: as server it sends the server data,
 * then it mirrors connection state, turns a lost match member into a match error and flushes
 * queued packets. The sync and matching helpers send requests to the server and read the answers
 * from the receiver, and checkIPConflict polls an external address check.
 */
#include "netbox/network.h"

#include <arpa/inet.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "base/log_text.h"
#include "base/regular_file.h"
#include "base/root_path.h"
#include "kernel/sq_app_conf.h"
#include "platform/am_osinfo.h"

using namespace nsKelmorGameDef;

namespace {

// Four addresses and a few comments.
const long long kMaxIpListBytes = 64 * 1024;

// The result is in network byte order; text that fails to parse leaves the zeroed value.
uint32_t address(const char* dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

}  // namespace

clNetwork* clNetwork::create(emPlayerId machine_id, int total)
{
    // Only the first call constructs; later arguments are ignored and the same instance is
    // returned.
    if (sm_instance == nullptr) {
        sm_instance = new clNetwork(machine_id, total, nullptr);
    }
    return sm_instance;
}

bool clNetwork::readIpList(const std::string& path, std::array<std::string, 4>* list)
{
    std::string bytes;
    std::string error;
    // The file is read whole, up to kMaxIpListBytes.
    if (!readRegularFile(path.c_str(), kMaxIpListBytes, &bytes, &error)) {
        std::fprintf(stderr, "link: no address list: %s\n", error.c_str());
        return false;
    }
    std::istringstream in(bytes);
    std::string line;
    int n = 0;
    uint32_t network = 0;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t\r");
        // Blank lines and lines whose first non-blank character is # are skipped.
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        const size_t end = line.find_last_not_of(" \t\r");
        const std::string text = line.substr(start, end - start + 1);
        in_addr a{};
        // inet_pton stops at a NUL: the bytes after one would pass unread.
        if (n >= 4 || text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &a) != 1) {
            std::fprintf(stderr, "link: address list \"%s\": \"%s\" is not one of four addresses\n",
                         path.c_str(), LogText(text).c_str());
            return false;
        }
        const uint32_t host = ntohl(a.s_addr);
        if ((host & 0xFF) != static_cast<uint32_t>(n + 1) || (n > 0 && (host & ~0xFFu) != network)) {
            std::fprintf(stderr, "link: address list \"%s\": %s is not host %d of the cabinets' /24\n",
                         path.c_str(), LogText(text).c_str(), n + 1);
            return false;
        }
        // The first address sets the network that every later address must share.
        network = host & ~0xFFu;
        (*list)[n++] = text;
    }
    // Fewer than four addresses is a failure too; more were refused inside the loop.
    if (n != 4) {
        std::fprintf(stderr, "link: address list \"%s\" holds %d addresses, not 4\n", path.c_str(), n);
        return false;
    }
    return true;
}

clNetwork::clNetwork(emPlayerId machine_id, int total, const stNBConfig* config, clClock& clock)
    : m_machine_id(machine_id), m_total_machine(total), m_client_receiver(machine_id, total), m_clock(clock)
{
    stNBConfig c;
    bool listed = true;
    // A given configuration is used as it is; only without one is the list read from the file, and
    // only then may the game net become the global instance.
    if (config != nullptr) {
        c = *config;
    } else {
        listed = readIpList(RootPath(IP_LIST_FILE), &c.m_ip_list);
    }
    c.m_machine_id = machine_id;
    c.m_total_machine = total;
    // Without a valid list or machine id no game net is built, and every method that tests
    // m_game_net skips its work.
    if (!listed || machine_id < PLAYER_ID_1 || machine_id > PLAYER_ID_4) {
        noLink_("this cabinet has no link");
        return;
    }
    m_own_address = c.m_ip_list[machine_id];

    AM_OSINFO_NETWORK_PROPERTY property{};
    property.Flag = 0;
    // The /24 mask matches the one network that readIpList demands.
    property.IpAddress = address(m_own_address.c_str());
    property.SubnetMask = address("255.255.255.0");
    // A failure is reported but the game net is still built below.
    if (amOsinfoModifyNetworkProperty(&property, clock) != 0) {
        noLink_("the cabinet's address is not set");
    }
    m_game_net = std::make_unique<clNBGameNet>(c, &m_client_receiver, clock);
    m_client_receiver.setGameNet(m_game_net.get());
    if (!clNBGameNet::isLive() && config == nullptr) {
        clNBGameNet::setInstance(m_game_net.get());
    }
    std::snprintf(m_check_conflict_ip, sizeof m_check_conflict_ip, "./check_ip.sh %s", m_own_address.c_str());
}

void clNetwork::noLink_(const char* what)
{
    // A cabinet set up to play alone never uses the link: its absence is no
    // fault to show over the game.
    if (m_total_machine <= 1) {
        std::fprintf(stderr, "link: %s; a single cabinet plays without it\n", what);
        return;
    }
    std::fprintf(stderr, "link: %s\n", what);
    // m_disp_error is set only here, and only for a setup of more than one cabinet.
    m_disp_error = true;
}

clNetwork::~clNetwork()
{
    cancelIPCheck();
    if (m_game_net == nullptr) {
        return;
    }
    m_game_net.reset();
    amOsinfoModifyNetworkAdr(address("0.0.0.0"), address("255.255.255.255"), m_clock);
}

bool clNetwork::run()
{
    return m_game_net != nullptr && m_game_net->run();
}

clNetwork::emIPCheck clNetwork::checkIPConflict(clClock& clock)
{
    // A cabinet without a link has no address to check and is reported free.
    if (m_own_address.empty()) {
        return IP_CHECK_FREE;
    }
    // Each call either starts the check or polls the one already running; nothing waits here, so
    // callers see IP_CHECK_RUNNING until an answer or the deadline.
    if (m_check_pid < 0) {
        // A fixed program and argument vector, no shell: the address is data.
        // A spawn, not a fork: copying a big process every half second would
        // cost frames.
        char* const argv[] = {const_cast<char*>(m_check_program.c_str()), const_cast<char*>(m_own_address.c_str()),
                              nullptr};
        pid_t pid = -1;
        // posix_spawn takes argv[0] as a path and does no PATH search; a check that cannot start
        // counts as a conflict.
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
            std::fprintf(stderr, "link: cannot start the address check %s\n", m_check_program.c_str());
            return IP_CHECK_CONFLICT;
        }
        m_check_pid = pid;
        m_check_deadline_us = clock.monotonicUs() + CHECK_IP_SECONDS * 1000000LL;
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    const pid_t r = waitpid(m_check_pid, &status, WNOHANG);
    if (r == m_check_pid) {
        m_check_pid = -1;
        // Only a normal exit with status 0 means free; any other status, or death by a signal,
        // means conflict.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? IP_CHECK_FREE : IP_CHECK_CONFLICT;
    }
    if (r < 0) {
        // Reaped elsewhere: its word is lost.
        m_check_pid = -1;
        std::fprintf(stderr, "link: the address check's answer was lost\n");
        return IP_CHECK_CONFLICT;
    }
    // A check still running past CHECK_IP_SECONDS is killed and counts as a conflict.
    if (clock.monotonicUs() >= m_check_deadline_us) {
        cancelIPCheck();
        std::fprintf(stderr, "link: the address check gave no answer in time\n");
        return IP_CHECK_CONFLICT;
    }
    return IP_CHECK_RUNNING;
}

void clNetwork::cancelIPCheck()
{
    if (m_check_pid < 0) {
        return;
    }
    // A killed child is gone at once: this wait is short.
    kill(m_check_pid, SIGKILL);
    waitpid(m_check_pid, nullptr, 0);
    m_check_pid = -1;
}

float clNetwork::framePeriod_() const
{
    // Uses the configured frame period when the app configuration exists, otherwise one frame at
    // the default rate.
    return clSqAppConf::isLive() ? clSqAppConf::getInstance().m_frame_per
                                 : 1.0f / clSqAppConf::DEFAULT_FRAME_COUNT;
}

void clNetwork::update()
{
    if (m_game_net == nullptr) {
        return;
    }
    m_game_net->refreshAppInfo();
    // Only the cabinet that is the server advances the entry timer and sends its server data, and
    // only to the other members that follow it.
    if (m_game_net->getServerId() == m_machine_id) {
        m_client_receiver.updateEntryTimer(framePeriod_());
        clNBGPGNServerData data;
        m_client_receiver.getServerData(data);
        for (int m = 0; m < MEMBER; ++m) {
            if (m != m_machine_id && getServerId(m) == m_machine_id) {
                m_game_net->send(m, data);
            }
        }
    }
    // Connection states are read once, so the receiver and the match check below see the same
    // picture.
    bool connected[MEMBER];
    for (int m = 0; m < MEMBER; ++m) {
        connected[m] = m_game_net->isConnect(m);
        m_client_receiver.setConnect(m, connected[m]);
    }
    for (int m = 0; m < MEMBER; ++m) {
        // A member entered in this match that is no longer connected makes the match an error and
        // is taken out of the room.
        if (m != m_machine_id && m_match_entry_member[m] && !connected[m]) {
            m_match_error = true;
            m_client_receiver.disconnectMatchRoom(m);
        }
    }
    m_client_receiver.countSyncDown();
    m_client_receiver.applyLinkedSettings();
    // m_match_cancel stays set, and the cancel is resent each frame, until this cabinet is in a
    // room that is no longer waiting.
    if (m_match_cancel) {
        const int room = m_client_receiver.getMatchRoomId();
        sendRoomRequest_(NBGPROOM_ID_CANCEL);
        if (room >= 0 && !m_client_receiver.isWaitingRoom(room)) {
            m_match_cancel = false;
        }
    }
    // The frame ends by flushing the packets queued during it.
    m_game_net->sendBuffer();
}

bool clNetwork::sendFlow_(emGNFlowStatus flow, bool skip)
{
    clNBGPGNFlowStatus packet;
    packet.set(flow, skip);
    // False both when there is no game net and when the send fails.
    return m_game_net != nullptr && m_game_net->sendServer(packet);
}

bool clNetwork::sendRoomRequest_(emNBGPROOMId request)
{
    clNBGPGNRequestRoom packet;
    packet.setRequestId(request);
    return m_game_net != nullptr && m_game_net->sendServer(packet);
}

// Returns true once the step is passed: a sync id was taken for the flow, or the own flow is
// agreed with no count left. Otherwise the flow is sent to the server. A single cabinet whose send
// fails passes at once, and a flow not yet agreed starts the count at SYNC_COUNT.
bool clNetwork::sync(emGNFlowStatus flow, bool skip)
{
    const bool agreed = m_client_receiver.isOwnSyncOn(flow);
    if (m_client_receiver.takeSyncId(flow)) {
        return true;
    }
    if (agreed && m_client_receiver.getSyncCount() == 0) {
        return true;
    }
    const bool queued = sendFlow_(flow, skip);
    if (m_total_machine <= 1 && !queued) {
        return true;
    }
    if (agreed) {
        return false;
    }
    m_client_receiver.setSyncCount(SYNC_COUNT);
    return false;
}

bool clNetwork::syncRace(emGNFlowStatus flow, int timeout)
{
    m_client_receiver.beginSyncRace(flow);
    const bool agreed = m_client_receiver.isOwnSyncOn(flow);
    bool result = false;
    bool error = false;
    if (m_client_receiver.takeSyncId(flow)) {
        result = true;
    } else if (m_client_receiver.countSyncTimer() > timeout) {
        result = true;
        error = true;
    } else if (!agreed || m_client_receiver.getSyncCount() != 0) {
        const bool queued = sendFlow_(flow, false);
        if (m_total_machine <= 1 && !queued) {
            result = true;
        } else if (!agreed) {
            m_client_receiver.setSyncCount(SYNC_COUNT);
        }
    } else {
        result = true;
    }
    // A time-out error is only ever added to m_match_error here; initEntry is where it is cleared.
    if (!m_match_error) {
        m_match_error = error;
    }
    if (error) {
        // The match goes on without this cabinet.
        m_client_receiver.disconnectMatchRoom(m_machine_id);
    }
    return result;
}

bool clNetwork::syncTitle(emGNFlowStatus flow)
{
    const bool agreed = m_client_receiver.isOwnSyncOn(flow);
    if (agreed && m_client_receiver.getSyncCount() == 0) {
        return true;
    }
    clNBGPGNTitleSync packet;
    packet.set(flow, m_client_receiver.getOwnHowtoIndex());
    // With no game net, or a failed send, the title step does not wait.
    if (m_game_net == nullptr || !m_game_net->sendServer(packet)) {
        return true;
    }
    if (!agreed) {
        m_client_receiver.setSyncCount(SYNC_COUNT);
    }
    return false;
}

bool clNetwork::syncWakeup(clNBGPGNAppInfo& info)
{
    if (m_game_net == nullptr) {
        return false;
    }
    const bool agreed = m_client_receiver.getFlow(m_machine_id) == info.m_flow;
    // The info goes out on every call, before any check.
    m_game_net->sendAllways(info);
    // More cabinets than members can never all connect, so this wake-up never completes.
    if (m_total_machine > MEMBER) {
        return false;
    }
    // Every cabinet counted in m_total_machine must be connected, the own one included; the own
    // flow must also equal info's.
    for (int m = 0; m < m_total_machine; ++m) {
        if (!m_game_net->isConnect(m)) {
            return false;
        }
    }
    return agreed;
}

bool clNetwork::getAppInfo(int member)
{
    clNBGPGNAppInfoReq packet;
    packet.set(m_machine_id);
    return m_game_net != nullptr && m_game_net->send(member, packet);
}

int clNetwork::matchingIn()
{
    // An entry is requested only while this cabinet is in no room; the result is the room's member
    // count, or -1 while no room is known.
    if (m_client_receiver.getMatchRoomId() == -1) {
        sendRoomRequest_(NBGPROOM_ID_IN);
    }
    const int room = m_client_receiver.getMatchRoomId();
    return room < 0 ? -1 : m_client_receiver.getMatchRoomMember(room);
}

bool clNetwork::matching()
{
    // The match request is sent on every call; the result is true once the own room is a matching
    // room.
    sendRoomRequest_(NBGPROOM_ID_MATCH);
    const int room = m_client_receiver.getMatchRoomId();
    return room >= 0 && m_client_receiver.isMatchingRoom(room);
}

bool clNetwork::matchingCancel()
{
    sendRoomRequest_(NBGPROOM_ID_CANCEL);
    const int room = m_client_receiver.getMatchRoomId();
    return room >= 0 && !m_client_receiver.isWaitingRoom(room);
}

void clNetwork::matchingFinish()
{
    if (m_client_receiver.getMatchRoomId() >= 0) {
        sendRoomRequest_(NBGPROOM_ID_FINISH);
    }
}

void clNetwork::setupEntryMatchMember()
{
    const int own = m_client_receiver.getMatchRoomId();
    for (int m = 0; m < MEMBER; ++m) {
        // Marks each member whose room equals the own one, the own cabinet included; when the own
        // room is -1, this marks every member that is in no room.
        m_match_entry_member[m] = m_client_receiver.getMatchRoom(m) == own;
    }
}

int clNetwork::getEntryMatchMember() const
{
    int n = 0;
    for (bool b : m_match_entry_member) {
        n += b;
    }
    return n;
}

void clNetwork::setEntryMatchMember(int member, bool flag)
{
    if (member >= 0 && member < MEMBER) {
        m_match_entry_member[member] = flag;
    }
}

bool clNetwork::isEntryMatchMember(int member) const
{
    return member >= 0 && member < MEMBER && m_match_entry_member[member];
}

int clNetwork::getMatchMember()
{
    const int room = m_client_receiver.getMatchRoomId();
    return room < 0 ? -1 : m_client_receiver.getMatchRoomMember(room);
}

int clNetwork::getMatchServer() { return m_client_receiver.getMatchRoomServer(m_client_receiver.getMatchRoomId()); }

bool clNetwork::isMatchMember(int member)
{
    return m_client_receiver.getMatchRoom(member) == m_client_receiver.getMatchRoomId();
}

bool clNetwork::isEnterEntry()
{
    for (int r = 0; r < clNBMatchRoom::ROOM; ++r) {
        if (m_client_receiver.isWaitingRoom(r)) {
            return true;
        }
    }
    return false;
}

bool clNetwork::isWaitEntry(int member)
{
    const int room = m_client_receiver.getMatchRoom(member);
    return room >= 0 && m_client_receiver.isWaitingRoom(room);
}

bool clNetwork::isRace(int member)
{
    const int room = m_client_receiver.getMatchRoom(member);
    return room >= 0 && m_client_receiver.isMatchingRoom(room);
}

int clNetwork::getFreeMember()
{
    const int server = getGameNetServerId();
    int n = 0;
    for (int m = 0; m < m_total_machine && m < MEMBER; ++m) {
        // Counts connected members that follow the same server and are in no room; the own cabinet
        // counts too when it qualifies.
        n += isConnect(m) && getServerId(m) == server && isFreeMember(m);
    }
    return n;
}

bool clNetwork::isFreeMember(int member) { return m_client_receiver.getMatchRoom(member) == -1; }

void clNetwork::sendMember(clNBGPHeader& packet)
{
    if (m_game_net == nullptr) {
        return;
    }
    const int own = m_client_receiver.getMatchRoomId();
    for (int m = 0; m < MEMBER; ++m) {
        // The own cabinet is in its own room and so gets the packet too; sendOtherMember leaves it
        // out.
        if (m_client_receiver.getMatchRoom(m) == own) {
            m_game_net->send(m, packet);
        }
    }
}

void clNetwork::sendOtherMember(clNBGPHeader& packet)
{
    if (m_game_net == nullptr) {
        return;
    }
    const int own = m_client_receiver.getMatchRoomId();
    const int server = m_game_net->getServerId();
    for (int m = 0; m < MEMBER; ++m) {
        // Only members following the same server and sharing the own room get the packet.
        if (m != m_machine_id && getServerId(m) == server && m_client_receiver.getMatchRoom(m) == own) {
            m_game_net->send(m, packet);
        }
    }
}

float clNetwork::getContinueTimer()
{
    const float t = m_client_receiver.getContinueTimer();
    // The receiver's timer is capped at nsNBGP::TIMER_MAX.
    return t > nsNBGP::TIMER_MAX ? nsNBGP::TIMER_MAX : t;
}

void clNetwork::initEntry()
{
    m_client_receiver.initEntry();
    m_match_error = false;
    for (bool& b : m_match_entry_member) {
        b = false;
    }
}
