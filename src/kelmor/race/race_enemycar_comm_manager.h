#pragma once

#include <cstddef>
#include <cstdint>

#include "carcore/vector3f.h"
#include "base/game_def-kelmor.h"

// One computer car's state as the driving cabinet sends it: 44 bytes on the
// link, little-endian, fields back to back.
typedef struct stEnemyCarCommData_ {
    nsKelmorGameDef::emPlayerId player_id;
    nsSystem::nsMath::clVector3f position;
    nsSystem::nsMath::clVector3f posture;  // angles about x, y and z, radians
    nsSystem::nsMath::clVector3f force;
    union {
        uint32_t bit_flags;
        struct {
            uint32_t wall_hit : 1;
            uint32_t car_hit_f : 1;
            uint32_t car_hit_b : 1;
            uint32_t car_hit_l : 1;
            uint32_t car_hit_r : 1;
            uint32_t crash : 1;
            uint32_t item : 1;
            uint32_t pad : 25;
        };
    };
} stEnemyCarCommData;

// An empty record of one car.
inline void clearEnemyCarCommData(stEnemyCarCommData* hdata, nsKelmorGameDef::emPlayerId hid)
{
    hdata->player_id = hid;
    hdata->position.zero();
    hdata->posture.zero();
    hdata->force.zero();
    hdata->bit_flags = 0;
}

typedef struct stEnemyCarCommPacketHdr_ {
    int32_t packet_size;  // 8 + 44 n, or 0 with no record
    int32_t data_num;
} stEnemyCarCommPacketHdr;

// The records of one frame.
class clRaceEnemyCarCommManager {
public:
    enum {
        RECORD_BYTES = 44,
        HEADER_BYTES = 8,
        RECORD_MAX = 20,
        BUFFER_BYTES = HEADER_BYTES + RECORD_BYTES * RECORD_MAX,  // 888
    };

    clRaceEnemyCarCommManager();
    ~clRaceEnemyCarCommManager();
    clRaceEnemyCarCommManager(const clRaceEnemyCarCommManager&) = delete;
    clRaceEnemyCarCommManager& operator=(const clRaceEnemyCarCommManager&) = delete;

    void setCommData(const stEnemyCarCommData& hdata) { setCommData_(hdata); }
    // The block of every stored record, packed in slot order; its size is
    // its first word. Valid until the next call.
    const uint8_t* getPacket(size_t* hsize) { return getPacket_(hsize); }
    bool setPacket(const uint8_t* hbytes, size_t hsize) { return setPacket_(hbytes, hsize); }
    bool getCommData(stEnemyCarCommData* hdata, bool hclear) { return getCommData_(hdata, hclear); }

    // One record to and from its link bytes.
    static void packRecord(const stEnemyCarCommData& hdata, uint8_t* hout);
    static void readRecord(const uint8_t* hin, stEnemyCarCommData* hdata);
    // The byte count of the block starting at hbytes, or 0 when the bytes
    // hold no whole block of 1 to 20 records.
    static size_t blockSize(const uint8_t* hbytes, size_t hsize);

private:
    void setCommData_(const stEnemyCarCommData& hdata);
    const uint8_t* getPacket_(size_t* hsize);
    bool setPacket_(const uint8_t* hbytes, size_t hsize);
    bool getCommData_(stEnemyCarCommData* hdata, bool hclear);

    bool m_comm_data_used[nsKelmorGameDef::PLAYER_ALL_ID_TERMINAL] = {};
    stEnemyCarCommData m_comm_data_list[nsKelmorGameDef::PLAYER_ALL_ID_TERMINAL];
    uint8_t* m_pakect_buff;
    int m_packet_id = 0;
};

// The angles the link carries for a posture matrix (rows left, up and
// forward, then translation); hold_x is kept when x cannot be derived.
nsSystem::nsMath::clVector3f enemyCarCommAngles(const float* hm, float hold_x);
