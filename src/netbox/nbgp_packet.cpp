/*
 * Reads and writes the bytes of each game packet and checks read values against their ranges.
 * realize takes the 4-byte header with the peek helpers, then calls the class's realizeUser on the
 * rest. serialize zero-fills the output, writes the id and lets serializeUser fill the user part;
 * it then stamps the sender's server id and the total length. The fixed-size classes share one
 * guard macro, which turns a short buffer into a negative shortfall and, when asked, a foreign id
 * into 0 bytes read. Multi-byte fields go through the little-endian helpers, and single-byte
 * enumerators go through getByte.
 */
#include "netbox/nbgp_packet.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/le_bytes.h"

using namespace nsKelmorGameDef;

namespace {

using nsLeBytes::getF32;
using nsLeBytes::getU32;
using nsLeBytes::putF32;
using nsLeBytes::putU32;

// Enumerators travel as their low byte and come back sign-extended.
int getByte(const char* p) { return static_cast<signed char>(*p); }
// Any nonzero byte reads as true; the writers here send only 0 or 1.
bool getFlag(const char* p) { return *p != 0; }

bool finite(float f) { return std::isfinite(f); }

// Returns false at the first NaN or infinity among the n values; with n 0 it returns true.
bool allFinite(const float* v, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!finite(v[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Tests the raw int, so a sign-extended byte such as -1 fails; both ends, 0 and 34, pass.
bool nsNBGP::isFlow(int value) { return value >= GNF_NO && value <= GNF_TERMINAL; }

bool nsNBGP::takeTimer(float value, float* out)
{
    if (!std::isfinite(value)) {
        return false;
    }
    *out = value < 0.0f ? 0.0f : (value > TIMER_MAX ? TIMER_MAX : value);
    return true;
}

int clNBGPHeader::realize(const char* data, int size)
{
    // getSize is the header plus this object's current user size; e.g. a flow status needs 6
    // bytes, so a size of 3 returns -3.
    if (size < getSize()) {
        return size - getSize();
    }
    // The header fields are taken before realizeUser, so the id check inside it compares the id
    // just read, not the one set locally.
    m_id = peekId(data);
    m_server_id = peekServerId(data);
    m_size = peekLength(data);
    int r = realizeUser(data + nsNBGP::HEADER_SIZE, size - nsNBGP::HEADER_SIZE);
    // A user shortfall passes through unchanged; otherwise the header bytes are added, e.g. 2 user
    // bytes give 6.
    return r < 0 ? r : r + nsNBGP::HEADER_SIZE;
}

int clNBGPHeader::serialize(char* data, int size) const
{
    // -1 is the default id of a class whose setter or constructor has not named it.
    if (m_id == -1) {
        std::fprintf(stderr, "link: packet without an id not sent\n");
        return -1;
    }
    const int user = getSizeUser();
    // The length travels in two bytes, so 65535 is the most the header can carry.
    if (user + nsNBGP::HEADER_SIZE > nsNBGP::MAX_PACKET_SIZE) {
        std::fprintf(stderr, "link: packet %d of %d bytes is too long to send\n", m_id, user + nsNBGP::HEADER_SIZE);
        return -1;
    }
    if (size < user + nsNBGP::HEADER_SIZE) {
        std::fprintf(stderr, "link: no room to write packet %d\n", m_id);
        return -1;
    }
    // Zero-filling first leaves unused user bytes, such as check-point slots beyond the count, as
    // zeros on the wire.
    std::memset(data, 0, user + nsNBGP::HEADER_SIZE);
    data[0] = static_cast<char>(m_id);
    int r = serializeUser(data + nsNBGP::HEADER_SIZE, user);
    if (r >= 0) {
        const int total = r + nsNBGP::HEADER_SIZE;
        data[1] = static_cast<char>(m_server_id);
        // The total length is written big-endian: 300 goes out as bytes 1 and 44.
        data[2] = static_cast<char>(total >> 8);
        data[3] = static_cast<char>(total & 0xFF);
    }
    return user + nsNBGP::HEADER_SIZE;
}

std::vector<char> clNBGPHeader::toBytes() const
{
    // Sized from getSize so that serialize's room check passes; a refused packet yields an empty
    // vector, which the caller tests.
    std::vector<char> bytes(static_cast<size_t>(getSize()));
    if (serialize(bytes.data(), static_cast<int>(bytes.size())) < 0) {
        bytes.clear();
    }
    return bytes;
}

// A user part of fixed size: the shortfall, 0 for a foreign id when the class
// checks it, else the size.
#define NBGP_USER_GUARD(check_id)                       \
    do {                                                \
        if ((check_id) >= 0 && !ownId(check_id)) {      \
            return 0;                                   \
        }                                               \
        if (size < getSizeUser()) {                     \
            return size - getSizeUser();                \
        }                                               \
    } while (0)

int clNBGPGroupId::realizeUser(const char* data, int size)
{
    NBGP_USER_GUARD(NBGP_ID_GROUP_ID);
    // One signed byte, so 0xFF reads back as group -1.
    m_group_id = getByte(data);
    return 1;
}

int clNBGPGroupId::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(NBGP_ID_GROUP_ID);
    data[0] = static_cast<char>(m_group_id);
    return 1;
}

int clNBGPGNFlowStatus::realizeUser(const char* data, int size)
{
    NBGP_USER_GUARD(NBGP_ID_FLOW_STATUS);
    m_status = static_cast<emGNFlowStatus>(getByte(data));
    m_skipflag = getFlag(data + 1);
    return 2;
}

int clNBGPGNFlowStatus::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(NBGP_ID_FLOW_STATUS);
    data[0] = static_cast<char>(m_status);
    data[1] = m_skipflag ? 1 : 0;
    return 2;
}

void clNBGPGNClientRaceData::setPlayInfo(float time, float loss_time, emRaceStatus status, uint16_t frame,
                                         const float power[4], const stPlayInfo& info, float real_time)
{
    m_id = NBGP_ID_CLIENT_RACE_DATA;
    m_time = time;
    m_loss_time = loss_time;
    m_race_status = status;
    m_frame = frame;
    for (int i = 0; i < 4; ++i) {
        m_players_power_level[i] = power[i];
    }
    m_play_info = info;
    m_real_time = real_time;
}

void clNBGPGNClientRaceData::setEnemyPacket(const char* block)
{
    m_enemy_data.clear();
    if (block == nullptr) {
        return;
    }
    // The block's first 4 bytes, little-endian, give its whole length including the head; a claim
    // below 8 attaches nothing.
    const int length = static_cast<int>(getU32(block));
    if (length >= ENEMY_HEAD_SIZE) {
        m_enemy_data.assign(block, block + length);
    }
}

int clNBGPGNClientRaceData::realizeUser(const char* data, int size)
{
    // The user size of a read packet is known only from its block.
    if (!ownId(NBGP_ID_CLIENT_RACE_DATA)) {
        return 0;
    }
    // Everything below offset 108 is fixed: times at 0 and 4, status at 8, four powers from 9,
    // frame at 25, fourteen play floats from 27 to 82, car data from 83, boost at 103 and real
    // time at 104.
    if (size < FIXED_SIZE) {
        return size - FIXED_SIZE;
    }
    m_time = getF32(data + 0);
    m_loss_time = getF32(data + 4);
    m_race_status = getByte(data + 8);
    for (int i = 0; i < 4; ++i) {
        m_players_power_level[i] = getF32(data + 9 + 4 * i);
    }
    // The frame is the one little-endian 16-bit field: bytes 0x34 0x12 give 0x1234.
    m_frame = static_cast<uint16_t>(static_cast<unsigned char>(data[25]) |
                                    static_cast<unsigned char>(data[26]) << 8);
    const char* p = data + 27;
    stPlayInfo& s = m_play_info;
    // The order of this list is the wire order and must match the list in serializeUser.
    float* fields[] = {&s.m_steer,    &s.m_accel,    &s.m_brake,    &s.m_pos[0],   &s.m_pos[1],
                       &s.m_pos[2],   &s.m_rot[0],   &s.m_rot[1],   &s.m_rot[2],   &s.m_force[0],
                       &s.m_force[1], &s.m_force[2], &s.m_mileage,  &s.m_boostPower};
    for (float* f : fields) {
        *f = getF32(p);
        p += 4;
    }
    s.m_car_data.realize(reinterpret_cast<const uint8_t*>(data + 83));
    s.m_boost = getFlag(data + 103);
    m_real_time = getF32(data + 104);

    // Cleared before any return, so a packet without a valid block never keeps the previous
    // packet's enemy data or its bad-block mark.
    m_enemy_data.clear();
    m_bad_block = false;
    // 108 + 8 + 44 = 160: a packet shorter than one full record carries no block and is accepted
    // without one.
    constexpr int one_record = FIXED_SIZE + ENEMY_HEAD_SIZE + ENEMY_RECORD_SIZE;
    if (size < one_record) {
        return FIXED_SIZE;
    }
    // The block must be a whole head and 1 to 20 records, inside the packet.
    const uint32_t length = getU32(data + FIXED_SIZE);
    const uint32_t records = getU32(data + FIXED_SIZE + 4);
    // The length must equal 8 + 44 × records exactly, e.g. 2 records need 96. The unsigned compare
    // against size minus 108 keeps the copy inside the received bytes.
    if (records < 1 || records > ENEMY_RECORD_MAX || length != ENEMY_HEAD_SIZE + ENEMY_RECORD_SIZE * records ||
        length > static_cast<uint32_t>(size - FIXED_SIZE)) {
        // The fixed part still counts as read; isValid then refuses the whole packet.
        m_bad_block = true;
        return FIXED_SIZE;
    }
    m_enemy_data.assign(data + FIXED_SIZE, data + FIXED_SIZE + length);
    // Now 108 plus the block length, e.g. 204 for two records.
    return getSizeUser();
}

int clNBGPGNClientRaceData::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(NBGP_ID_CLIENT_RACE_DATA);
    putF32(data + 0, m_time);
    putF32(data + 4, m_loss_time);
    data[8] = static_cast<char>(m_race_status);
    for (int i = 0; i < 4; ++i) {
        putF32(data + 9 + 4 * i, m_players_power_level[i]);
    }
    data[25] = static_cast<char>(m_frame & 0xFF);
    data[26] = static_cast<char>(m_frame >> 8);
    char* p = data + 27;
    const stPlayInfo& s = m_play_info;
    const float fields[] = {s.m_steer,    s.m_accel,    s.m_brake,    s.m_pos[0],  s.m_pos[1],
                            s.m_pos[2],   s.m_rot[0],   s.m_rot[1],   s.m_rot[2],  s.m_force[0],
                            s.m_force[1], s.m_force[2], s.m_mileage,  s.m_boostPower};
    for (float f : fields) {
        putF32(p, f);
        p += 4;
    }
    s.m_car_data.serialize(reinterpret_cast<uint8_t*>(data + 83));
    data[103] = s.m_boost ? 1 : 0;
    putF32(data + 104, m_real_time);
    // The enemy block follows the fixed part byte for byte, head included, as setEnemyPacket or
    // realizeUser stored it.
    if (!m_enemy_data.empty()) {
        std::memcpy(data + FIXED_SIZE, m_enemy_data.data(), m_enemy_data.size());
    }
    return getSizeUser();
}

bool clNBGPGNClientRaceData::isValid() const
{
    const stPlayInfo& s = m_play_info;
    const stPlayerCarPacket& c = s.m_car_data;
    // Exactly 13 values, matching the count passed to allFinite below.
    const float scalars[] = {m_time,      m_loss_time,  m_real_time,  s.m_steer,      s.m_accel,
                             s.m_brake,   s.m_mileage,  s.m_boostPower, c.m_rpm,      c.m_torque,
                             c.m_target_rpm, c.m_resistance, c.m_change_scale};
    return !m_bad_block && m_race_status >= RACE_STATUS_RUNNING && m_race_status <= RACE_STATUS_GOAL &&
           allFinite(scalars, 13) && allFinite(m_players_power_level, 4) && allFinite(s.m_pos, 3) &&
           allFinite(s.m_rot, 3) && allFinite(s.m_force, 3);
}

int clNBGPGNRaceInfo::realizeUser(const char* data, int size)
{
    NBGP_USER_GUARD(NBGP_ID_RACE_INFO);
    for (int i = 0; i < 4; ++i) {
        m_ranks[i] = getByte(data + i);
    }
    return 4;
}

int clNBGPGNRaceInfo::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(NBGP_ID_RACE_INFO);
    for (int i = 0; i < 4; ++i) {
        data[i] = static_cast<char>(m_ranks[i]);
    }
    return 4;
}

bool clNBGPGNRaceInfo::isValid() const
{
    for (int r : m_ranks) {
        // Each rank must lie in -1 to 3; -1 is also the value of an unset slot.
        if (r < -1 || r > 3) {
            return false;
        }
    }
    return true;
}

int clNBGPGNTitleSync::realizeUser(const char* data, int size)
{
    NBGP_USER_GUARD(NBGP_ID_TITLE_SYNC);
    m_flow = static_cast<emGNFlowStatus>(getByte(data));
    m_howto_index = getByte(data + 1);
    return 2;
}

int clNBGPGNTitleSync::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(NBGP_ID_TITLE_SYNC);
    data[0] = static_cast<char>(m_flow);
    data[1] = static_cast<char>(m_howto_index);
    return 2;
}

bool clNBGPGNTitleSync::isValid() const { return nsNBGP::isFlow(m_flow) && m_howto_index >= 0 && m_howto_index <= 3; }

int clNBGPGNRequestRoom::realizeUser(const char* data, int size)
{
    // -1 skips the id check: this class and the ones after it that pass -1 read whatever id the
    // header carried.
    NBGP_USER_GUARD(-1);
    m_request_id = static_cast<emNBGPROOMId>(getByte(data));
    return 1;
}

int clNBGPGNRequestRoom::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(-1);
    data[0] = static_cast<char>(m_request_id);
    return 1;
}

bool clNBGPGNRequestRoom::isValid() const
{
    return m_request_id >= NBGPROOM_ID_NOTHING && m_request_id <= NBGPROOM_ID_TERMINAL;
}

int clNBGPGNMenu::realizeUser(const char* data, int size)
{
    NBGP_USER_GUARD(-1);
    m_flow_id = static_cast<emGNFlowStatus>(getByte(data));
    m_stage_id = getByte(data + 1);
    m_car_id = getByte(data + 2);
    m_is_mirror = getFlag(data + 3);
    return 4;
}

int clNBGPGNMenu::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(-1);
    data[0] = static_cast<char>(m_flow_id);
    data[1] = static_cast<char>(m_stage_id);
    data[2] = static_cast<char>(m_car_id);
    data[3] = m_is_mirror ? 1 : 0;
    return 4;
}

bool clNBGPGNMenu::isValid() const
{
    return nsNBGP::isFlow(m_flow_id) && m_stage_id >= STAGE_ID_NO && m_stage_id <= STAGE_ID_END &&
           m_car_id >= CAR_ID_TOP && m_car_id <= CAR_ID_END;
}

int clNBGPGNStageLot::realizeUser(const char* data, int size)
{
    NBGP_USER_GUARD(-1);
    m_stage_id = getByte(data);
    m_is_mirror = getFlag(data + 1);
    for (int i = 0; i < 4; ++i) {
        m_grid[i] = getByte(data + 2 + i);
    }
    return 6;
}

int clNBGPGNStageLot::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(-1);
    data[0] = static_cast<char>(m_stage_id);
    data[1] = m_is_mirror ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        data[2 + i] = static_cast<char>(m_grid[i]);
    }
    return 6;
}

bool clNBGPGNStageLot::isValid() const
{
    if (m_stage_id < STAGE_ID_NO || m_stage_id > STAGE_ID_END) {
        return false;
    }
    for (int g : m_grid) {
        if (g < -1 || g > 3) {
            return false;
        }
    }
    return true;
}

int clNBGPGNAppInfo::realizeUser(const char* data, int size)
{
    NBGP_USER_GUARD(-1);
    // Region and version are 32-bit little-endian at offsets 0 and 4; the six one-byte fields
    // follow at 8 to 13, 14 bytes in all.
    m_region = static_cast<int>(getU32(data));
    m_version = static_cast<int>(getU32(data + 4));
    m_machine_max = getByte(data + 8);
    m_server_id_info = getByte(data + 9);
    m_cabinet_color = getByte(data + 10);
    m_difficulty = getByte(data + 11);
    m_flow = static_cast<emGNFlowStatus>(getByte(data + 12));
    m_winner_continue = getFlag(data + 13);
    return 14;
}

int clNBGPGNAppInfo::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(-1);
    putU32(data, static_cast<uint32_t>(m_region));
    putU32(data + 4, static_cast<uint32_t>(m_version));
    data[8] = static_cast<char>(m_machine_max);
    data[9] = static_cast<char>(m_server_id_info);
    data[10] = static_cast<char>(m_cabinet_color);
    data[11] = static_cast<char>(m_difficulty);
    data[12] = static_cast<char>(m_flow);
    data[13] = m_winner_continue ? 1 : 0;
    return 14;
}

bool clNBGPGNAppInfo::isValid() const
{
    return m_machine_max >= 1 && m_machine_max <= 4 && m_server_id_info >= -1 && m_server_id_info <= 3 &&
           m_cabinet_color >= CABINET_COLOR_ORANGE && m_cabinet_color < CABINET_COLOR_TERMINAL &&
           m_difficulty >= DIFFICULTY_VERY_EASY && m_difficulty < DIFFICULTY_TERMINAL && nsNBGP::isFlow(m_flow);
}

int clNBGPGNAppInfoReq::realizeUser(const char* data, int size)
{
    NBGP_USER_GUARD(NBGP_ID_APP_INFO_REQ);
    m_from_id = static_cast<signed char>(data[0]);
    return 1;
}

int clNBGPGNAppInfoReq::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(NBGP_ID_APP_INFO_REQ);
    data[0] = static_cast<char>(m_from_id);
    return 1;
}

void clNBGPGNRaceResult::setPlayerCheckPointInfo(float time)
{
    // The count doubles as the next slot index, so once 20 times are held, further calls are
    // ignored.
    if (m_check_point_member >= 0 && m_check_point_member < CHECK_POINT_MAX) {
        m_check_points[m_check_point_member++].m_time = time;
    }
}

int clNBGPGNRaceResult::realizeUser(const char* data, int size)
{
    NBGP_USER_GUARD(-1);
    m_score = getU32(data);
    m_mileage = getF32(data + 4);
    m_check_point_member = static_cast<int>(getU32(data + 8));
    // A count outside 0 to 20 reads no times; isValid refuses it.
    if (m_check_point_member >= 0 && m_check_point_member <= CHECK_POINT_MAX) {
        for (int i = 0; i < m_check_point_member; ++i) {
            m_check_points[i].m_time = getF32(data + 12 + 4 * i);
        }
    }
    // The size is fixed at 12 + 4 × 20 = 92 whatever the count, so the packet length never depends
    // on it.
    return 92;
}

int clNBGPGNRaceResult::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(-1);
    putU32(data, m_score);
    putF32(data + 4, m_mileage);
    putU32(data + 8, static_cast<uint32_t>(m_check_point_member));
    // Bounded by both the count and the limit, so a count above 20 writes only 20 times while the
    // count itself is still sent.
    for (int i = 0; i < m_check_point_member && i < CHECK_POINT_MAX; ++i) {
        putF32(data + 12 + 4 * i, m_check_points[i].m_time);
    }
    return 92;
}

bool clNBGPGNRaceResult::isValid() const
{
    if (m_check_point_member < 0 || m_check_point_member > CHECK_POINT_MAX || !finite(m_mileage)) {
        return false;
    }
    for (int i = 0; i < m_check_point_member; ++i) {
        if (!finite(m_check_points[i].m_time)) {
            return false;
        }
    }
    return true;
}

void clNBGPGNServerData::setFlow(int member, emGNFlowStatus flow, bool is_sync)
{
    if (member < 0 || member > 3) {
        return;
    }
    m_flow[member] = flow;
    if (is_sync) {
        // The sync flags sit in bits 0 to 3, one per member: member 2 sets 0x04.
        m_bits = static_cast<uint8_t>(m_bits | 1 << member);
    } else {
        m_bits = static_cast<uint8_t>(m_bits & ~(1 << member));
    }
}

int clNBGPGNServerData::realizeUser(const char* data, int size)
{
    NBGP_USER_GUARD(-1);
    m_room_bits = getU32(data);
    m_entry_timer = getF32(data + 4);
    // 0x3F keeps the four sync bits and the how-to bits 4 and 5, and drops bits 6 and 7.
    m_bits = static_cast<uint8_t>(data[8]) & 0x3F;
    for (int i = 0; i < 4; ++i) {
        m_flow[i] = static_cast<emGNFlowStatus>(getByte(data + 9 + i));
    }
    return 13;
}

int clNBGPGNServerData::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(-1);
    putU32(data, m_room_bits);
    putF32(data + 4, m_entry_timer);
    data[8] = static_cast<char>(m_bits);
    for (int i = 0; i < 4; ++i) {
        data[9 + i] = static_cast<char>(m_flow[i]);
    }
    return 13;
}

bool clNBGPGNServerData::isValid() const
{
    for (emGNFlowStatus f : m_flow) {
        if (!nsNBGP::isFlow(f)) {
            return false;
        }
    }
    return finite(m_entry_timer);
}

int clNBGPGNTimer::realizeUser(const char* data, int size)
{
    NBGP_USER_GUARD(-1);
    m_timer = getF32(data);
    return 4;
}

int clNBGPGNTimer::serializeUser(char* data, int size) const
{
    NBGP_USER_GUARD(-1);
    putF32(data, m_timer);
    return 4;
}

bool clNBGPGNTimer::isValid() const { return finite(m_timer); }
