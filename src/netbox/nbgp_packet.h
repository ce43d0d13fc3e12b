/*
 * Declares the packet classes, each a header plus a user part, together with the enums and limits
 * their fields use. Sending code calls a setter, which also stamps the class's id, and then
 * serialize or toBytes. Receiving code peeks at a raw header's id to choose a class, calls realize
 * and then isValid before using the fields. getSizeUser is fixed for each class except the race
 * data, whose size grows with its attached computer-car block.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "base/game_def-kelmor.h"
#include "base/playercar_packet.h"

// The game packets linked cabinets exchange. On the wire: a 4-byte header
// {id, sender's server id, total length big-endian} and a user part whose
// 32-bit fields are little-endian at unaligned offsets.

// The linked game-flow states (one byte on the wire).
enum emGNFlowStatus : int {
    GNF_NO = 0,
    GNF_WAKEUP = 1,
    GNF_TITLE = 2,
    GNF_TITLE_WAIT = 3,
    GNF_TITLE_AFTER_ATR = 4,
    GNF_TITLE_AFTER_ATR_WAIT = 5,
    GNF_ORVALOGO = 6,
    GNF_ORVALOGO_WAIT = 7,
    GNF_VX_LOGO = 8,
    GNF_VX_LOGO_WAIT = 9,
    GNF_ATTRACT = 10,
    GNF_HOWTO_JUMP = 11,
    GNF_HOWTO_BOOST = 12,
    GNF_HOWTO_DRIVER_CHANGE = 13,
    GNF_PLAYDEMO = 14,
    GNF_RACE_BEFORE_LOAD = 15,
    GNF_RANKING = 16,
    GNF_ENTRY = 17,
    GNF_ENTRY_WAIT = 18,
    GNF_MENU_CAR_SELECT = 19,
    GNF_MENU_COURSE_CHOOSE = 20,
    GNF_MENU_COURSE_SELECT = 21,
    GNF_MENU_END = 22,
    GNF_LOADING_END = 23,
    GNF_BEFORE_RACE = 24,
    GNF_PLAY_RACE = 25,
    GNF_START_RACE = 26,
    GNF_RACE_END = 27,
    GNF_RACE_RESULT = 28,
    GNF_RACE_RESULT_END = 29,
    GNF_RACE_RESULT_END2 = 30,
    GNF_CONTINUE = 31,
    GNF_CONTINUE_WAIT = 32,
    GNF_GAME_OVER = 33,
    // isFlow accepts 0 to 34, so GNF_TERMINAL itself passes as a flow.
    GNF_TERMINAL = 34,
};

// Match-room requests (one byte on the wire).
enum emNBGPROOMId : int {
    NBGPROOM_ID_NOTHING = 0,
    NBGPROOM_ID_IN = 1,
    NBGPROOM_ID_MATCH = 2,
    NBGPROOM_ID_CANCEL = 3,
    NBGPROOM_ID_FINISH = 4,
    // A room request's isValid accepts 0 to 5, this end value included.
    NBGPROOM_ID_TERMINAL = 5,
};

// The values 4, 5, 7, 9, 18 and 19 name no packet in this enum.
enum emNBGPId : int {
    NBGP_ID_KEEP_ALIVE = 0,
    NBGP_ID_GROUP_ID = 1,
    NBGP_ID_DISCONNECT = 2,
    NBGP_ID_FLOW_STATUS = 3,
    NBGP_ID_CLIENT_RACE_DATA = 6,
    NBGP_ID_RACE_INFO = 8,
    NBGP_ID_TITLE_SYNC = 10,
    NBGP_ID_REQUEST_ROOM = 11,
    NBGP_ID_MENU = 12,
    NBGP_ID_STAGE_LOT = 13,
    NBGP_ID_APP_INFO = 14,
    NBGP_ID_APP_INFO_REQ = 15,
    NBGP_ID_RACE_RESULT = 16,
    NBGP_ID_SERVER_DATA = 17,
    NBGP_ID_REQUEST_TIMER = 20,
    NBGP_ID_CONTINUE_TIMER = 21,
};

namespace nsNBGP {
constexpr int HEADER_SIZE = 4;
// The largest length that the two header length bytes can hold.
constexpr int MAX_PACKET_SIZE = 65535;
// Every timer a cabinet broadcasts counts down from 20 s; 20.9 shows as 20.
constexpr float TIMER_MAX = 20.9f;
// True for 0 to 34, GNF_TERMINAL included.
bool isFlow(int value);
// A received timer: false when not finite; else clamped into 0 to TIMER_MAX.
bool takeTimer(float value, float* out);
}  // namespace nsNBGP

// Base of every packet: it holds the header's id, the sender's server id and the length read;
// subclasses supply the user part.
class clNBGPHeader {
public:
    clNBGPHeader() {}
    virtual ~clNBGPHeader() {}

    // Reads the user part from size bytes: returns the bytes consumed, or a negative shortfall.
    virtual int realizeUser(const char* data, int size) = 0;
    // Writes the user part into size bytes: returns the count written, or a negative shortfall.
    virtual int serializeUser(char* data, int size) const = 0;
    virtual int getSizeUser() const = 0;
    // Every field of a read packet lies in its range. The reader drops a
    // packet that fails.
    virtual bool isValid() const { return true; }

    int getId() const { return m_id; }
    // The sender's server id, one signed byte on the wire.
    int getSvId() const { return m_server_id; }
    void setId(int id) { m_id = id; }
    void setServerId(int id) { m_server_id = id; }
    int getSize() const { return getSizeUser() + nsNBGP::HEADER_SIZE; }
    // The length read from the header by realize; 0 on a packet that was only built locally.
    int getPacketSize() const { return m_size; }

    // Reads a whole packet: bytes read, or a negative shortfall with nothing
    // changed.
    int realize(const char* data, int size);
    // Writes header and user part: the total length, or -1 (with a message)
    // for an unset id, a length above 65535 or too little room.
    int serialize(char* data, int size) const;
    // The packet as sent, header included; empty when refused.
    std::vector<char> toBytes() const;

    // The header fields of raw bytes (at least 4).
    static int peekId(const char* data) { return static_cast<signed char>(data[0]); }
    static int peekServerId(const char* data) { return static_cast<signed char>(data[1]); }
    static int peekLength(const char* data)
    {
        // Bytes 2 and 3 are big-endian: 0x01 0x2C gives 300.
        return (static_cast<unsigned char>(data[2]) << 8) | static_cast<unsigned char>(data[3]);
    }

protected:
    // For a class with an id check: 0 unless the id is the class's own.
    bool ownId(int id) const { return m_id == id; }

    // -1 until a setter or constructor names the packet; serialize refuses it until then.
    int m_id = -1;
    int m_size = 0;
    int m_server_id = -1;
};

// Id 0: a header alone.
class clNBGPKeepAlive : public clNBGPHeader {
public:
    clNBGPKeepAlive() { m_id = NBGP_ID_KEEP_ALIVE; }
    int realizeUser(const char*, int) override { return 0; }
    int serializeUser(char*, int) const override { return 0; }
    int getSizeUser() const override { return 0; }
};

// A member's group; the link client consumes these packets itself instead of passing them on.
class clNBGPGroupId : public clNBGPHeader {
public:
    void set(int group_id)
    {
        m_id = NBGP_ID_GROUP_ID;
        m_group_id = group_id;
    }
    int get() const { return m_group_id; }
    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    int getSizeUser() const override { return 1; }

private:
    int m_group_id = -1;
};

class clNBGPDisconnect : public clNBGPHeader {
public:
    void set() { m_id = NBGP_ID_DISCONNECT; }
    // A size of 0 or less comes back as it is, otherwise 0 bytes: the packet is its header alone.
    int realizeUser(const char*, int size) override { return size <= 0 ? size : 0; }
    int serializeUser(char*, int size) const override { return size <= 0 ? size : 0; }
    int getSizeUser() const override { return 0; }
};

class clNBGPGNFlowStatus : public clNBGPHeader {
public:
    void set(emGNFlowStatus status, bool skip)
    {
        m_id = NBGP_ID_FLOW_STATUS;
        m_status = status;
        m_skipflag = skip;
    }
    emGNFlowStatus getFlow() const { return m_status; }
    bool isSkipped() const { return m_skipflag; }
    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    int getSizeUser() const override { return 2; }
    bool isValid() const override { return nsNBGP::isFlow(m_status); }

private:
    emGNFlowStatus m_status = GNF_NO;
    bool m_skipflag = false;
};

// One linked car's sample as the race data carries it.
struct stPlayInfo {
    float m_steer = 0.0f;
    float m_accel = 0.0f;
    float m_brake = 0.0f;
    float m_pos[3] = {};
    float m_rot[3] = {};
    float m_force[3] = {};
    float m_mileage = 0.0f;
    float m_boostPower = 0.0f;
    stPlayerCarPacket m_car_data;
    bool m_boost = false;
};

class clNBGPGNClientRaceData : public clNBGPHeader {
public:
    // Offsets 0 to 107; realizeUser lays out each field.
    static constexpr int FIXED_SIZE = 108;
    // The head is a 32-bit length followed by a 32-bit record count.
    static constexpr int ENEMY_HEAD_SIZE = 8;
    static constexpr int ENEMY_RECORD_SIZE = 44;
    // The largest block is 8 + 44 × 20 = 888 bytes.
    static constexpr int ENEMY_RECORD_MAX = 20;
    // The block the receiver keeps for the race.
    static constexpr int ENEMY_BUFFER_SIZE = 1500;

    // The id is set at construction, so a default-built object can be serialized before
    // setPlayInfo runs.
    clNBGPGNClientRaceData() { m_id = NBGP_ID_CLIENT_RACE_DATA; }

    void setPlayInfo(float time, float loss_time, nsKelmorGameDef::emRaceStatus status, uint16_t frame, const float power[4],
                     const stPlayInfo& info, float real_time);
    // Attaches a copy of a computer-car block (its first word is its length);
    // null or a length below 8 detaches.
    void setEnemyPacket(const char* block);
    // Null when no block is attached, so callers test it before use.
    const char* getEnemyPacket() const { return m_enemy_data.empty() ? nullptr : m_enemy_data.data(); }
    int getEnemyPacketSize() const { return static_cast<int>(m_enemy_data.size()); }

    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    // 108 with no block; e.g. 108 + 52 = 160 with one record.
    int getSizeUser() const override { return FIXED_SIZE + getEnemyPacketSize(); }
    bool isValid() const override;

    float m_time = 0.0f;
    float m_loss_time = 0.0f;
    // As read (any byte); isValid tells whether it names a status.
    int m_race_status = nsKelmorGameDef::RACE_STATUS_RUNNING;
    uint16_t m_frame = 0;
    float m_players_power_level[4] = {};
    stPlayInfo m_play_info;
    float m_real_time = 0.0f;

private:
    std::vector<char> m_enemy_data;
    // Set when a read block fails the size checks; isValid then refuses the packet.
    bool m_bad_block = false;
};

class clNBGPGNRaceInfo : public clNBGPHeader {
public:
    void setRank(int a, int b, int c, int d)
    {
        m_id = NBGP_ID_RACE_INFO;
        m_ranks[0] = a;
        m_ranks[1] = b;
        m_ranks[2] = c;
        m_ranks[3] = d;
    }
    // An out-of-range index reads -1, the same as an unranked slot.
    int getRank(int i) const { return i >= 0 && i < 4 ? m_ranks[i] : -1; }
    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    int getSizeUser() const override { return 4; }
    bool isValid() const override;

private:
    int m_ranks[4] = {-1, -1, -1, -1};
};

class clNBGPGNTitleSync : public clNBGPHeader {
public:
    void set(emGNFlowStatus flow, int howto_index)
    {
        m_id = NBGP_ID_TITLE_SYNC;
        m_flow = flow;
        m_howto_index = howto_index;
    }
    emGNFlowStatus getFlow() const { return m_flow; }
    int getHowtoIndex() const { return m_howto_index; }
    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    int getSizeUser() const override { return 2; }
    bool isValid() const override;

private:
    emGNFlowStatus m_flow = GNF_NO;
    int m_howto_index = 0;
};

class clNBGPGNRequestRoom : public clNBGPHeader {
public:
    void setRequestId(emNBGPROOMId request)
    {
        m_id = NBGP_ID_REQUEST_ROOM;
        m_request_id = request;
    }
    emNBGPROOMId getRequestId() const { return m_request_id; }
    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    int getSizeUser() const override { return 1; }
    bool isValid() const override;

private:
    emNBGPROOMId m_request_id = NBGPROOM_ID_NOTHING;
};

class clNBGPGNMenu : public clNBGPHeader {
public:
    void set(emGNFlowStatus flow, nsKelmorGameDef::emStageId stage, nsKelmorGameDef::emCarId car, bool mirror)
    {
        m_id = NBGP_ID_MENU;
        m_flow_id = flow;
        m_stage_id = stage;
        m_car_id = car;
        m_is_mirror = mirror;
    }
    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    int getSizeUser() const override { return 4; }
    bool isValid() const override;

    // Stage and car as read (any byte); isValid tells whether they name one.
    emGNFlowStatus m_flow_id = GNF_NO;
    int m_stage_id = nsKelmorGameDef::STAGE_ID_NO;
    int m_car_id = nsKelmorGameDef::CAR_ID_DEFAULT;
    bool m_is_mirror = false;
};

class clNBGPGNStageLot : public clNBGPHeader {
public:
    void set(nsKelmorGameDef::emStageId stage, bool mirror, int g0, int g1, int g2, int g3)
    {
        m_id = NBGP_ID_STAGE_LOT;
        m_stage_id = stage;
        m_is_mirror = mirror;
        m_grid[0] = g0;
        m_grid[1] = g1;
        m_grid[2] = g2;
        m_grid[3] = g3;
    }
    // An out-of-range index reads -1, the same as an unset slot.
    int getGrid(int i) const { return i >= 0 && i < 4 ? m_grid[i] : -1; }
    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    int getSizeUser() const override { return 6; }
    bool isValid() const override;

    int m_stage_id = nsKelmorGameDef::STAGE_ID_NO;
    bool m_is_mirror = false;
    int m_grid[4] = {-1, -1, -1, -1};
};

class clNBGPGNAppInfo : public clNBGPHeader {
public:
    void setInfo(int region, int version, int machine_max, int server_id, int cabinet_color,
                 int difficulty, bool winner_continue, emGNFlowStatus flow)
    {
        m_id = NBGP_ID_APP_INFO;
        m_region = region;
        m_version = version;
        m_machine_max = machine_max;
        m_server_id_info = server_id;
        m_cabinet_color = cabinet_color;
        m_difficulty = difficulty;
        m_winner_continue = winner_continue;
        m_flow = flow;
    }
    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    int getSizeUser() const override { return 14; }
    bool isValid() const override;

    int m_region = 0;
    int m_version = 0;
    int m_machine_max = 0;
    // The server id in the user part (the header has its own).
    int m_server_id_info = -1;
    int m_cabinet_color = 0;
    int m_difficulty = nsKelmorGameDef::DIFFICULTY_NORMAL;
    emGNFlowStatus m_flow = GNF_NO;
    bool m_winner_continue = false;
};

class clNBGPGNAppInfoReq : public clNBGPHeader {
public:
    void set(int from_id)
    {
        m_id = NBGP_ID_APP_INFO_REQ;
        // The char cast keeps only the low byte of the id.
        m_from_id = static_cast<char>(from_id);
    }
    int get() const { return m_from_id; }
    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    int getSizeUser() const override { return 1; }
    bool isValid() const override { return m_from_id >= 0 && m_from_id <= 3; }

private:
    signed char m_from_id = -1;
};

class clNBGPGNRaceResult : public clNBGPHeader {
public:
    // Also the number of time slots that the 92-byte user part reserves.
    static constexpr int CHECK_POINT_MAX = 20;
    struct stCheckPoint {
        float m_time = 0.0f;
    };

    // Only the id, mileage and count are reset, and the score keeps its value until setPlayerInfo.
    // The count alone decides which times serialize writes, so older slots go out as zeros.
    void init()
    {
        m_id = NBGP_ID_RACE_RESULT;
        m_mileage = 0.0f;
        m_check_point_member = 0;
    }
    void setPlayerInfo(uint32_t score, float mileage)
    {
        m_score = score;
        m_mileage = mileage;
    }
    // Appends one time; a 21st is not kept.
    void setPlayerCheckPointInfo(float time);
    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    int getSizeUser() const override { return 92; }
    bool isValid() const override;

    uint32_t m_score = 0;
    float m_mileage = 0.0f;
    // The number of times held; isValid accepts 0 to 20.
    int m_check_point_member = 0;
    stCheckPoint m_check_points[CHECK_POINT_MAX];
};

class clNBGPGNServerData : public clNBGPHeader {
public:
    void setData(uint32_t room_bits, float entry_timer)
    {
        m_id = NBGP_ID_SERVER_DATA;
        m_room_bits = room_bits;
        m_entry_timer = entry_timer;
    }
    void setFlow(int member, emGNFlowStatus flow, bool is_sync);
    // Keeps the sync bits and puts the index in bits 4 and 5: index 2 on bits 0x05 gives 0x25.
    void setHowtoIndex(int index) { m_bits = static_cast<uint8_t>((m_bits & 0x0F) | ((index & 3) << 4)); }
    // Member 2 reads bit 2; any member outside 0 to 3 reads as not synced.
    bool isSync(int member) const { return member >= 0 && member < 4 && (m_bits >> member & 1) != 0; }
    emGNFlowStatus getFlow(int member) const { return member >= 0 && member < 4 ? m_flow[member] : GNF_NO; }
    int getHowtoIndex() const { return m_bits >> 4 & 3; }
    uint32_t getRoomBits() const { return m_room_bits; }
    float getEntryTimer() const { return m_entry_timer; }
    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    int getSizeUser() const override { return 13; }
    bool isValid() const override;

private:
    uint32_t m_room_bits = 0;
    float m_entry_timer = 0.0f;
    // Bits 0 to 3 are the per-member sync flags, and bits 4 and 5 hold the how-to index.
    uint8_t m_bits = 0;
    emGNFlowStatus m_flow[4] = {GNF_NO, GNF_NO, GNF_NO, GNF_NO};
};

// Ids 20 and 21: a timer in seconds.
class clNBGPGNTimer : public clNBGPHeader {
public:
    // Sets only the value; the id comes from the subclass constructor.
    void setTimer(float timer) { m_timer = timer; }
    float getTimer() const { return m_timer; }
    int realizeUser(const char* data, int size) override;
    int serializeUser(char* data, int size) const override;
    int getSizeUser() const override { return 4; }
    bool isValid() const override;

protected:
    float m_timer = 0.0f;
};

class clNBGPGNRequestTimer : public clNBGPGNTimer {
public:
    clNBGPGNRequestTimer() { m_id = NBGP_ID_REQUEST_TIMER; }
};

class clNBGPGNContinueTimer : public clNBGPGNTimer {
public:
    clNBGPGNContinueTimer() { m_id = NBGP_ID_CONTINUE_TIMER; }
};
