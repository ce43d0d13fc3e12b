/*
 * Gathers the link packets of the other cabinets into one entry per member and answers the game's
 * questions about them. receive() screens the sender and header size, takes m_mutex and hands off
 * to receive_, which decodes each packet by its id and drops short or out-of-range ones with a
 * logged reason. Race data fills a three-deep posture buffer from which velocity and acceleration
 * are derived, so getPlayInfoFromRealTime can project a car to the reader's time. Flow states
 * reported by members feed the room agreement checks when this cabinet is the server, while a
 * server-data packet from the followed server overwrites rooms, flows and agreement flags on the
 * others. The public methods take m_mutex themselves; the helpers ending in an underscore run with
 * it already held by their caller.
 */
#include "netbox/client_receiver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/game_io_port.h"
#include "netbox/nbgamenet.h"

using namespace nsKelmorGameDef;

namespace {

// Member indices run from 0 to MEMBER - 1; methods that take a member from outside check it here
// before indexing the per-member arrays.
bool validMember(int member) { return member >= 0 && member < clClientReceiver::MEMBER; }

// Frame numbers wrap at 65536 (18 minutes at 60 frames a second).
bool notOlder(uint16_t frame, uint16_t last) { return static_cast<int16_t>(static_cast<uint16_t>(frame - last)) >= 0; }

}  // namespace

// Every entry gets the cabinet count before any application-info packet arrives, and initPlayInfo
// sets the race fields to their starting values.
clClientReceiver::clClientReceiver(emPlayerId machine_id, int total_machine)
    : m_machine_id(machine_id), m_total_machine(total_machine)
{
    for (sEntryList& e : m_list) {
        e.m_application_info.m_total_machine = total_machine;
    }
    initPlayInfo();
}

// True only with a game net attached whose server is this cabinet; without one, none of the
// server-side agreement checks in receive_ run.
bool clClientReceiver::isServer_() const
{
    return m_game_net != nullptr && m_game_net->getServerId() == m_machine_id;
}

void clClientReceiver::reject_(int member, int id, const char* why) const
{
    m_drop_log.say("link: packet %d from member %d dropped: %s", id, member, why);
}

// Accepted only when this cabinet already has a room (id 0 or more) and the sender is in that same
// room; until this cabinet joins one, every packet checked here is dropped.
bool clClientReceiver::fromOwnRoom_(int member, const char* what) const
{
    if (m_match_room_id >= 0 && m_match_room.searchRoom(member) == m_match_room_id) {
        return true;
    }
    m_drop_log.say("link: %s from member %d, who is not in this cabinet's match room, dropped", what, member);
    return false;
}

// The header is peeked for its id and server id, so anything shorter than HEADER_SIZE is dropped
// silently, before the lock is taken.
void clClientReceiver::receive(int member, const char* data, int size)
{
    if (!validMember(member) || size < nsNBGP::HEADER_SIZE) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    receive_(member, data, size);
}

// Reads the packet into p; false (with a message) when it is short or out of range.
#define READ_OR_DROP(p)                                              \
    do {                                                             \
        if ((p).realize(data, size) < 0) {                           \
            reject_(member, id, "too short");                        \
            return;                                                  \
        }                                                            \
        if (!(p).isValid()) {                                        \
            reject_(member, id, "a field out of range");             \
            return;                                                  \
        }                                                            \
    } while (0)

// A server id of -1 passes the check. It is stored on the sender's entry before the body is read,
// so a packet later dropped as too short or out of range still updates it.
void clClientReceiver::receive_(int member, const char* data, int size)
{
    const int id = clNBGPHeader::peekId(data);
    const int server = clNBGPHeader::peekServerId(data);
    if (server < -1 || server >= MEMBER) {
        reject_(member, id, "no such server");
        return;
    }
    sEntryList& e = m_list[member];
    e.m_application_info.m_server_id = server;

    switch (id) {
    case NBGP_ID_FLOW_STATUS: {
        clNBGPGNFlowStatus p;
        p.set(GNF_NO, false);
        READ_OR_DROP(p);
        setFlow_(member, p.getFlow());
        // The skip flag shortens the entry timer at the next updateEntryTimer. checkSync_ is
        // evaluated before the member test, so the room's flags update for any sender; only this
        // cabinet's own agreed flow becomes the id that takeSyncId hands out once.
        if (isServer_()) {
            if (p.isSkipped()) {
                m_wait_entry_skipped = true;
            }
            if (checkSync_(m_match_room.searchRoom(member), p.getFlow()) && member == m_machine_id) {
                m_sync_id = p.getFlow();
            }
        }
        break;
    }
    case NBGP_ID_CLIENT_RACE_DATA: {
        clNBGPGNClientRaceData p;
        READ_OR_DROP(p);
        if (fromOwnRoom_(member, "race data")) {
            takeRaceData_(member, p);
        }
        break;
    }
    case NBGP_ID_RACE_INFO: {
        clNBGPGNRaceInfo p;
        // Ranks of -1 are the same "no rank" value that initPlayInfo sets.
        p.setRank(-1, -1, -1, -1);
        READ_OR_DROP(p);
        if (fromOwnRoom_(member, "race info")) {
            for (int i = 0; i < 4; ++i) {
                e.m_ranks[i] = p.getRank(i);
            }
        }
        break;
    }
    case NBGP_ID_TITLE_SYNC: {
        clNBGPGNTitleSync p;
        p.set(GNF_NO, 0);
        READ_OR_DROP(p);
        setFlow_(member, p.getFlow());
        e.m_howto_index = p.getHowtoIndex();
        if (isServer_()) {
            checkSyncTitle_(m_match_room.searchRoom(member), p.getFlow());
        }
        break;
    }
    // Room requests are applied for any sender, in a room or not. When the request is this
    // cabinet's own, its room id is re-read so that fromOwnRoom_ sees the change at once.
    case NBGP_ID_REQUEST_ROOM: {
        clNBGPGNRequestRoom p;
        READ_OR_DROP(p);
        switch (p.getRequestId()) {
        case NBGPROOM_ID_IN: m_match_room.requestIn(member); break;
        case NBGPROOM_ID_MATCH: m_match_room.requestMatch(member); break;
        case NBGPROOM_ID_CANCEL: m_match_room.requestCancel(member); break;
        case NBGPROOM_ID_FINISH: m_match_room.requestFinish(member); break;
        default: break;
        }
        if (member == m_machine_id) {
            m_match_room_id = m_match_room.searchRoom(m_machine_id);
        }
        break;
    }
    case NBGP_ID_MENU: {
        clNBGPGNMenu p;
        READ_OR_DROP(p);
        e.m_stage_id = p.m_stage_id;
        e.m_car_id = p.m_car_id;
        setFlow_(member, p.m_flow_id);
        // Counts the menu packets a member sends while its flow is GNF_NO; getChoosingPackets
        // reads the count.
        if (p.m_flow_id == GNF_NO) {
            ++e.m_choosing_packets;
        }
        // Mirror mode is only ever switched on here; resetContinue and initEntry switch it off
        // again.
        if (p.m_flow_id == GNF_MENU_COURSE_SELECT && p.m_is_mirror) {
            m_is_mirror_mode = true;
        }
        if (isServer_()) {
            // Only the agreement flags matter here; the result is not used.
            checkSync_(m_match_room.searchRoom(member), p.m_flow_id);
        }
        break;
    }
    case NBGP_ID_STAGE_LOT: {
        clNBGPGNStageLot p;
        READ_OR_DROP(p);
        if (fromOwnRoom_(member, "stage draw")) {
            // A stage drawn by the room overrides voting: lotStageId returns a set lot stage
            // directly.
            m_lot_stage_id = p.m_stage_id;
            m_is_mirror_mode = p.m_is_mirror;
            for (int i = 0; i < 4; ++i) {
                m_starting_grid[i] = p.getGrid(i);
            }
        }
        break;
    }
    case NBGP_ID_APP_INFO: {
        clNBGPGNAppInfo p;
        READ_OR_DROP(p);
        sApplicationInfo& a = e.m_application_info;
        a.m_region = p.m_region;
        a.m_version = p.m_version;
        a.m_total_machine = p.m_machine_max;
        // The server id in the body replaces the one taken from the header at the top of receive_.
        a.m_server_id = p.m_server_id_info;
        a.m_cabinet_color = p.m_cabinet_color;
        a.m_difficulty = p.m_difficulty;
        a.m_winner_continue = p.m_winner_continue;
        setFlow_(member, p.m_flow);
        // The orange cabinet's settings rule the linked game. The game state
        // belongs to the main thread: they wait here for applyLinkedSettings.
        if (p.m_cabinet_color == CABINET_COLOR_ORANGE) {
            m_orange_pending = true;
            m_orange_winner_continue = p.m_winner_continue;
            m_orange_difficulty = p.m_difficulty;
        }
        break;
    }
    case NBGP_ID_APP_INFO_REQ: {
        clNBGPGNAppInfoReq p;
        p.set(0);
        READ_OR_DROP(p);
        // A request is taken only when the cabinet number it names is its own sender;
        // takeAppInfoRequest reads and clears the flag.
        if (p.get() != member) {
            reject_(member, id, "it names another cabinet");
            return;
        }
        m_recv_app_info_request[member] = true;
        break;
    }
    case NBGP_ID_RACE_RESULT: {
        clNBGPGNRaceResult p;
        READ_OR_DROP(p);
        if (fromOwnRoom_(member, "race result")) {
            e.m_score = p.m_score;
            e.m_mileage = p.m_mileage;
            e.m_check_point_member = p.m_check_point_member;
            for (int i = 0; i < p.m_check_point_member; ++i) {
                e.m_check_points[i] = p.m_check_points[i].m_time;
            }
        }
        break;
    }
    case NBGP_ID_SERVER_DATA: {
        clNBGPGNServerData p;
        READ_OR_DROP(p);
        // Without a game net the own server is -1, which no sender number matches, so every
        // server-data packet is ignored.
        const int own_server = m_game_net != nullptr ? m_game_net->getServerId() : -1;
        // Only the server this cabinet follows speaks for the rooms.
        if (server != own_server || member != own_server) {
            return;
        }
        takeServerData_(member, p);
        break;
    }
    case NBGP_ID_REQUEST_TIMER: {
        clNBGPGNRequestTimer p;
        READ_OR_DROP(p);
        // The entry timer is taken from any member, the continue timer below only from the own
        // room.
        nsNBGP::takeTimer(p.getTimer(), &m_entry_timer);
        break;
    }
    case NBGP_ID_CONTINUE_TIMER: {
        clNBGPGNContinueTimer p;
        READ_OR_DROP(p);
        if (fromOwnRoom_(member, "continue timer")) {
            nsNBGP::takeTimer(p.getTimer(), &m_continue_timer);
        }
        break;
    }
    default:
        break;
    }
}

#undef READ_OR_DROP

// Keeps the newest sample in slot 0, the one before in slot 1 and the oldest in slot 2, and
// derives motion from the two newest.
void clClientReceiver::takeRaceData_(int member, const clNBGPGNClientRaceData& p)
{
    sEntryList& e = m_list[member];
    // The frame test compares the difference as a signed 16-bit value: frame 3 after 65530 gives
    // +9 and is kept, while 65530 after 3 gives -9 and is dropped. The first packet after
    // initPlayInfo is kept whatever its frame.
    if (!e.m_frame_unset && !notOlder(p.m_frame, e.m_frame)) {
        return;
    }
    e.m_frame = p.m_frame;
    e.m_frame_unset = false;
    // Slot 2 is filled first so that slot 1 is not overwritten before it moves.
    e.m_posture_buffer[2] = e.m_posture_buffer[1];
    e.m_posture_buffer[1] = e.m_posture_buffer[0];
    sPostureBuffer& s = e.m_posture_buffer[0];
    const stPlayInfo& in = p.m_play_info;
    s.m_steer = in.m_steer;
    s.m_accel = in.m_accel;
    s.m_brake = in.m_brake;
    s.m_boost = in.m_boost;
    s.m_boostPower = in.m_boostPower;
    for (int i = 0; i < 3; ++i) {
        s.m_pos[i] = in.m_pos[i];
        s.m_rot[i] = in.m_rot[i];
        s.m_force[i] = in.m_force[i];
    }
    s.m_mileage = in.m_mileage;
    s.m_time = p.m_time;
    s.m_loss_time = p.m_loss_time;
    s.m_real_time = p.m_real_time;
    s.m_race_status = static_cast<emRaceStatus>(p.m_race_status);
    s.m_car_data = in.m_car_data;
    s.m_add_time = 0.0f;
    // A goal sets the goal flag and clears time-out, and a time-out does the reverse. Any other
    // status clears time-out but leaves the goal flag, so a reported goal stays until
    // initPlayInfo.
    if (s.m_race_status == RACE_STATUS_GOAL) {
        e.m_goal = true;
        e.m_time_out = false;
    } else if (s.m_race_status == RACE_STATUS_TIME_OUT) {
        e.m_goal = false;
        e.m_time_out = true;
    } else {
        e.m_time_out = false;
    }
    for (int i = 0; i < 4; ++i) {
        e.m_players_power_level[i] = p.m_players_power_level[i];
    }

    const sPostureBuffer& s1 = e.m_posture_buffer[1];
    for (int i = 0; i < 3; ++i) {
        e.m_vel1[i] = e.m_vel0[i];
        e.m_omg1[i] = e.m_omg0[i];
    }
    e.m_diff1 = e.m_diff0;
    // Finite differences over the sample interval: positions 10 then 12 at real times 5.0 then 5.1
    // give diff0 0.1 and vel0 20; with a previous vel0 of 18, acc is (20 - 18) / 0.1 = 20. A
    // repeated or NaN time stamp zeroes all four, so extrapolation stops instead of dividing by
    // zero.
    e.m_diff0 = s.m_real_time - s1.m_real_time;
    if (e.m_diff0 != 0.0f && !std::isnan(e.m_diff0)) {
        for (int i = 0; i < 3; ++i) {
            e.m_vel0[i] = (s.m_pos[i] - s1.m_pos[i]) / e.m_diff0;
            e.m_omg0[i] = (s.m_rot[i] - s1.m_rot[i]) / e.m_diff0;
        }
        for (int i = 0; i < 3; ++i) {
            e.m_acc[i] = (e.m_vel0[i] - e.m_vel1[i]) / e.m_diff0;
            e.m_alp[i] = (e.m_omg0[i] - e.m_omg1[i]) / e.m_diff0;
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            e.m_vel0[i] = e.m_omg0[i] = e.m_acc[i] = e.m_alp[i] = 0.0f;
        }
    }

    const int length = p.getEnemyPacketSize();
    // An enemy packet is taken only when its length is 1 to ENEMY_BUFFER_SIZE; otherwise the last
    // one is kept. The buffer is cleared first, so bytes past a shorter packet read as zero.
    if (length > 0 && length <= ENEMY_BUFFER_SIZE) {
        std::memset(m_enemy_packet_buffer, 0, sizeof m_enemy_packet_buffer);
        std::memcpy(m_enemy_packet_buffer, p.getEnemyPacket(), static_cast<size_t>(length));
        m_enemy_packet_size = length;
    }
}

// Replaces the room table, entry timer, how-to index and every member's flow and agreement flag
// with the server's. The flows are written directly, not through setFlow_, so the flags are
// exactly those the server sent. The room table must be set before the own room is searched.
void clClientReceiver::takeServerData_(int member, const clNBGPGNServerData& p)
{
    (void)member;
    m_match_room.setBits(p.getRoomBits());
    nsNBGP::takeTimer(p.getEntryTimer(), &m_entry_timer);
    m_match_room_id = m_match_room.searchRoom(m_machine_id);
    m_howto_index = p.getHowtoIndex();
    for (int k = 0; k < MEMBER; ++k) {
        m_list[k].m_flow = p.getFlow(k);
        m_list[k].m_is_sync = p.isSync(k);
    }
    if (m_list[m_machine_id].m_is_sync) {
        m_sync_id = m_list[m_machine_id].m_flow;
    }
}

// Read and clear: each request reported by receive_ is answered once.
bool clClientReceiver::takeAppInfoRequest(int member)
{
    if (!validMember(member)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool pending = m_recv_app_info_request[member];
    m_recv_app_info_request[member] = false;
    return pending;
}

void clClientReceiver::setFlow_(int member, emGNFlowStatus flow)
{
    sEntryList& e = m_list[member];
    // The member's agreement was on the state it leaves.
    if (e.m_flow != flow) {
        e.m_is_sync = false;
    }
    e.m_flow = flow;
}

void clClientReceiver::setRoomSync_(int room, bool agreed)
{
    // A disagreement lowers no flag: a member the room agreed with keeps its
    // confirmation after another moves on, until it changes state itself.
    // Otherwise one whose confirming broadcasts were all lost would wait on a
    // state the others have left.
    if (!agreed) {
        return;
    }
    // All MEMBER slots in the room are marked, connected or not, though checkSync_ weighed only
    // connected members below m_total_machine.
    for (int m = 0; m < MEMBER; ++m) {
        if (m_match_room.searchRoom(m) == room) {
            m_list[m].m_is_sync = true;
        }
    }
}

// The room agrees when every connected member in it, among the first m_total_machine, is at the
// given flow; a room with no connected member counts as agreed.
bool clClientReceiver::checkSync_(int room, emGNFlowStatus flow)
{
    bool agreed = true;
    for (int m = 0; m < m_total_machine && m < MEMBER; ++m) {
        if (m_is_connect[m] && m_match_room.searchRoom(m) == room && m_list[m].m_flow != flow) {
            agreed = false;
        }
    }
    setRoomSync_(room, agreed);
    return agreed;
}

// Title states count in pairs: for GNF_TITLE_WAIT or GNF_TITLE_AFTER_ATR_WAIT a member at either
// wait state agrees, and for any other flow a member at GNF_TITLE or GNF_TITLE_AFTER_ATR agrees.
// Members split between title and attract therefore still count as agreed.
bool clClientReceiver::checkSyncTitle_(int room, emGNFlowStatus flow)
{
    const bool waiting = flow == GNF_TITLE_WAIT || flow == GNF_TITLE_AFTER_ATR_WAIT;
    const emGNFlowStatus a = waiting ? GNF_TITLE_WAIT : GNF_TITLE;
    const emGNFlowStatus b = waiting ? GNF_TITLE_AFTER_ATR_WAIT : GNF_TITLE_AFTER_ATR;
    bool agreed = true;
    for (int m = 0; m < m_total_machine && m < MEMBER; ++m) {
        if (m_is_connect[m] && m_match_room.searchRoom(m) == room && m_list[m].m_flow != a &&
            m_list[m].m_flow != b) {
            agreed = false;
        }
    }
    setRoomSync_(room, agreed);
    return agreed;
}

bool clClientReceiver::checkSync(int room, emGNFlowStatus flow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return checkSync_(room, flow);
}

bool clClientReceiver::checkSyncTitle(int room, emGNFlowStatus flow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return checkSyncTitle_(room, flow);
}

// Returns the stored stage once there is one. Otherwise it counts the stages chosen by the members
// of this cabinet's room, ignoring any outside STAGE_ID_TOP to STAGE_ID_END, and the most votes
// wins.
int clClientReceiver::lotStageId()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lot_stage_id != STAGE_ID_NO) {
        return m_lot_stage_id;
    }
    int votes[STAGE_ID_TERMINAL] = {};
    for (int m = 0; m < m_total_machine && m < MEMBER; ++m) {
        const int stage = m_list[m].m_stage_id;
        if (m_match_room.searchRoom(m) == m_match_room_id && stage >= STAGE_ID_TOP && stage <= STAGE_ID_END) {
            ++votes[stage];
        }
    }
    int drawn = STAGE_ID_NO;
    int best = 0;
    for (int s = STAGE_ID_TOP; s <= STAGE_ID_END; ++s) {
        const int c = votes[s];
        if (c > best) {
            drawn = s;
            best = c;
        } else if (c == best && c > 0) {
            // A tie goes to the easier stage; between equals, to chance.
            int current = drawn;
            if (current == STAGE_ID_NO) {
                current = clGameIoPort::get() != nullptr ? clGameIoPort::get()->getStageId() : STAGE_ID_DEFAULT;
            }
            const int ds = STAGE_DIFFICULTY[s];
            const int dc = STAGE_DIFFICULTY[current];
            // Example: stages 2 and 4 both have one vote. Stage 2 is taken first, and at stage 4
            // the tie replaces it only if stage 4 is easier, or equally hard and the coin comes up
            // even.
            if (ds < dc || (ds == dc && std::rand() % 2 == 0)) {
                drawn = s;
            }
        }
    }
    // The result is stored, so later calls return the same stage until resetContinue or initEntry.
    // When there are no votes, STAGE_ID_NO is stored and the next call votes again.
    m_lot_stage_id = drawn;
    return m_lot_stage_id;
}

bool clClientReceiver::getPlayInfoFromRealTime(int member, sPostureBuffer& out, float now)
{
    if (!validMember(member)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    sEntryList& e = m_list[member];
    const sPostureBuffer& s = e.m_posture_buffer[0];
    // The sample is copied before any test, so even a false return leaves the raw newest sample in
    // out, with the goal status forced once a goal was seen.
    out = s;
    if (e.m_goal) {
        out.m_race_status = RACE_STATUS_GOAL;
    }
    // The first 30 calls with a positive time add up the sample's age, and the 30th sets the
    // offset to minus its average, cancelling the steady gap between the two cabinets' clocks. For
    // example, an average age of 0.08 s makes a sample read 0.1 s later count as 0.02 s old;
    // before the 30th call the offset is 0.
    if (now > 0.0f) {
        ++e.m_posture_count;
        if (e.m_posture_count <= 30) {
            e.m_diff_ave += now - s.m_real_time;
            if (e.m_posture_count == 30) {
                e.m_offset = -(e.m_diff_ave * (1.0f / 30.0f));
            }
        }
    }
    const float dt = now - s.m_real_time + e.m_offset;
    // A sample older than half a second counts as lost. Ages from 0.333 to 0.5 s return the raw
    // sample, and younger ones are projected as position plus v*dt plus the acceleration term,
    // whose sign follows dt. Only the yaw (rot[1]) is projected among the rotations.
    if (dt > 0.5f) {
        return false;
    }
    if (dt < 0.333f) {
        const float sign = dt < 0.0f ? -1.0f : 1.0f;
        for (int i = 0; i < 3; ++i) {
            out.m_pos[i] = s.m_pos[i] + e.m_vel0[i] * dt + sign * (e.m_acc[i] * dt * dt / 2.0f);
        }
        out.m_rot[1] = s.m_rot[1] + e.m_omg0[1] * dt + sign * (e.m_alp[1] * dt * dt / 2.0f);
    }
    return true;
}

// Each enemy packet goes to one call: it is copied out and the source cleared, so later calls see
// zeros until new race data arrives. The returned buffer is overwritten by the next call.
const char* clClientReceiver::getEnemyPacket()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(m_enemy_packet_buffer2, m_enemy_packet_buffer, sizeof m_enemy_packet_buffer2);
    std::memset(m_enemy_packet_buffer, 0, sizeof m_enemy_packet_buffer);
    return m_enemy_packet_buffer2;
}

// Local room requests change the same room table that packets from other cabinets change, under
// the same lock.
void clClientReceiver::requestIn(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_match_room.requestIn(member);
}

void clClientReceiver::requestMatch(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_match_room.requestMatch(member);
}

void clClientReceiver::requestCancel(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_match_room.requestCancel(member);
}

void clClientReceiver::requestFinish(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_match_room.requestFinish(member);
}

emGNFlowStatus clClientReceiver::getFlow(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return validMember(member) ? m_list[member].m_flow : GNF_NO;
}

uint32_t clClientReceiver::getChoosingPackets(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return validMember(member) ? m_list[member].m_choosing_packets : 0;
}

int clClientReceiver::getCarId(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return validMember(member) ? m_list[member].m_car_id : 0;
}

int clClientReceiver::getLotStageId()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lot_stage_id;
}

int clClientReceiver::getGrid(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return validMember(member) ? m_starting_grid[member] : -1;
}

bool clClientReceiver::isMirrorMode()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_is_mirror_mode;
}

float clClientReceiver::getEntryTimer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entry_timer;
}

void clClientReceiver::setEntryTimer(float seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entry_timer = seconds;
}

float clClientReceiver::getContinueTimer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_continue_timer;
}

// The continue timer restarts at 20 seconds, and the drawn stage and mirror mode are cleared so
// that the next lotStageId votes again.
void clClientReceiver::resetContinue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_continue_timer = 20.0f;
    m_lot_stage_id = STAGE_ID_NO;
    m_is_mirror_mode = false;
}

int clClientReceiver::getHowtoIndex()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_howto_index;
}

void clClientReceiver::setHowtoIndex(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_howto_index = index;
}

int clClientReceiver::getMatchRoomId()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_match_room_id;
}

uint32_t clClientReceiver::getMatchRoomBits()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_match_room.getBits();
}

int clClientReceiver::getMatchRoom(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_match_room.searchRoom(member);
}

int clClientReceiver::getMatchRoomMember(int room)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_match_room.getMember(room);
}

bool clClientReceiver::isMatchRoomMember(int room, int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_match_room.searchRoom(member) == room;
}

bool clClientReceiver::isMatchingRoom(int room)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_match_room.isMatching(room);
}

bool clClientReceiver::isWaitingRoom(int room)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_match_room.isWaiting(room);
}

// The lowest-numbered member found in the room, or -1 when none is.
int clClientReceiver::getMatchRoomServer(int room)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int m = 0; m < m_total_machine && m < MEMBER; ++m) {
        if (m_match_room.searchRoom(m) == room) {
            return m;
        }
    }
    return -1;
}

int clClientReceiver::getServerId(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return validMember(member) ? m_list[member].m_application_info.m_server_id : -1;
}

bool clClientReceiver::getApplicationInfo(int member, int* region, int* version, int* server_id,
                                          int* total_machine, int* cabinet_color, int* difficulty,
                                          bool* winner_continue)
{
    if (!validMember(member)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const sApplicationInfo& a = m_list[member].m_application_info;
    *region = a.m_region;
    *version = a.m_version;
    *server_id = a.m_server_id;
    *total_machine = a.m_total_machine;
    *cabinet_color = a.m_cabinet_color;
    *difficulty = a.m_difficulty;
    *winner_continue = a.m_winner_continue;
    return true;
}

// Run on the main thread: it applies the orange cabinet's settings once per pending packet.
// Without a game I/O port the flag stays set for a later call.
void clClientReceiver::applyLinkedSettings()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_orange_pending || clGameIoPort::get() == nullptr) {
        return;
    }
    m_orange_pending = false;
    clGameIoPort::get()->setWinnerFreeContinue(m_orange_winner_continue);
    clGameIoPort::get()->setDifficulty(static_cast<emDifficulty>(m_orange_difficulty));
}

bool clClientReceiver::getPowerLevel(int member, float levels[4])
{
    if (!validMember(member)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(levels, m_list[member].m_players_power_level, sizeof(float) * 4);
    return true;
}

bool clClientReceiver::getRanks(int member, int ranks[4])
{
    if (!validMember(member)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(ranks, m_list[member].m_ranks, sizeof(int) * 4);
    return true;
}

bool clClientReceiver::getResultData(int member, uint32_t* score, float* mileage, int* count)
{
    if (!validMember(member)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    *score = m_list[member].m_score;
    *mileage = m_list[member].m_mileage;
    *count = m_list[member].m_check_point_member;
    return true;
}

bool clClientReceiver::getCheckPoint(int member, int index, float* time)
{
    if (!validMember(member)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= m_list[member].m_check_point_member) {
        return false;
    }
    *time = m_list[member].m_check_points[index];
    return true;
}

bool clClientReceiver::isGoal(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return validMember(member) && m_list[member].m_goal;
}

bool clClientReceiver::isTimeOut(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return validMember(member) && m_list[member].m_time_out;
}

// Builds the server's broadcast from the same fields that takeServerData_ loads on the other
// cabinets.
void clClientReceiver::getServerData(clNBGPGNServerData& packet)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    packet.setData(m_match_room.getBits(), m_entry_timer);
    packet.setHowtoIndex(m_howto_index);
    for (int m = 0; m < MEMBER; ++m) {
        packet.setFlow(m, m_list[m].m_flow, m_list[m].m_is_sync);
    }
}

void clClientReceiver::initPlayInfo()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (sEntryList& e : m_list) {
        e.m_posture_count = 0;
        e.m_diff_ave = 0.0f;
        e.m_offset = 0.0f;
        e.m_goal = false;
        e.m_time_out = false;
        for (sPostureBuffer& s : e.m_posture_buffer) {
            s = sPostureBuffer();
            // Time 99 and loss time 10 are the starting values, also used for the received game
            // time below.
            s.m_time = 99.0f;
            s.m_loss_time = 10.0f;
        }
        for (int i = 0; i < 4; ++i) {
            e.m_players_power_level[i] = 0.0f;
            e.m_ranks[i] = -1;
        }
        e.m_receive_game_time = 99.0f;
        e.m_receive_game_loss_time = 10.0f;
        e.m_score = 0;
        e.m_mileage = 0.0f;
        e.m_check_point_member = 0;
        std::memset(e.m_check_points, 0, sizeof e.m_check_points);
        e.m_frame = 0;
        // With the frame unset, the first race data after a reset is accepted whatever its frame
        // number.
        e.m_frame_unset = true;
    }
    std::memset(m_enemy_packet_buffer, 0, sizeof m_enemy_packet_buffer);
    std::memset(m_enemy_packet_buffer2, 0, sizeof m_enemy_packet_buffer2);
    m_enemy_packet_size = 0;
}

void clClientReceiver::initEntry()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lot_stage_id = STAGE_ID_NO;
    m_is_mirror_mode = false;
    for (int& g : m_starting_grid) {
        g = -1;
    }
}

// A member that drops off is finished out of its room, and only connected members are weighed by
// the agreement checks.
void clClientReceiver::setConnect(int member, bool connect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_is_connect[member] = connect;
    if (!connect) {
        m_match_room.requestFinish(member);
    }
}

bool clClientReceiver::isOwnSyncOn(emGNFlowStatus flow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_list[m_machine_id].m_is_sync && m_list[m_machine_id].m_flow == flow;
}

// One-shot: true once for the flow that the agreement or the server set, after which the id
// returns to GNF_NO.
bool clClientReceiver::takeSyncId(emGNFlowStatus flow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sync_id != flow) {
        return false;
    }
    m_sync_id = GNF_NO;
    return true;
}

int clClientReceiver::getSyncCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sync_count;
}

void clClientReceiver::setSyncCount(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sync_count = count;
}

void clClientReceiver::countSyncDown()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sync_count > 0) {
        --m_sync_count;
    }
}

// The sync timer restarts only when the flow changes; repeated calls for the same flow let
// countSyncTimer keep counting.
void clClientReceiver::beginSyncRace(emGNFlowStatus flow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (flow != m_sync_id_prev) {
        m_sync_id_prev = flow;
        m_sync_timer = 0;
    }
}

int clClientReceiver::countSyncTimer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ++m_sync_timer;
}

// While no room waits, the timer is held at 20 seconds. While any room waits, it drops by
// frame_per per call, and a skip flagged in receive_ takes 28 more frames' worth once while time
// is left: at 1/60 that is 20 s down to about 19.983 s, less another 0.467 s.
void clClientReceiver::updateEntryTimer(float frame_per)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool waiting = false;
    for (int r = 0; r < clNBMatchRoom::ROOM; ++r) {
        waiting = waiting || m_match_room.isWaiting(r);
    }
    if (!waiting) {
        m_entry_timer = 20.0f;
        return;
    }
    float timer = m_entry_timer - frame_per;
    if (m_wait_entry_skipped && timer > 0.0f) {
        m_wait_entry_skipped = false;
        timer -= 28.0f * frame_per;
    }
    m_entry_timer = timer;
}

int clClientReceiver::getOwnHowtoIndex()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_list[m_machine_id].m_howto_index;
}

bool clClientReceiver::isConnectEntry(int member)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return validMember(member) && m_is_connect[member];
}
