/*
 * Moves the computer cars' per-frame states between cabinets as one little-endian block.
 * setCommData stores a record by slot. getPacket writes every stored slot behind an 8-byte header
 * of total size and record count. setPacket checks a received block with blockSize and replaces
 * the stored set, and getCommData hands a slot's record out, optionally emptying the slot.
 * m_comm_data_used marks which slots hold a record, and only the PLAYER_COM_TOP to PLAYER_COM_END
 * slots are ever set. enemyCarCommAngles turns a posture matrix into the angles a record carries.
 */
#include "kelmor/race/race_enemycar_comm_manager.h"

#include <cmath>
#include <cstring>

#include "kernel/le_bytes.h"

using namespace nsKelmorGameDef;
using nsSystem::nsMath::clVector3f;

namespace {

using nsLeBytes::getF32;
using nsLeBytes::getU32;
using nsLeBytes::putF32;
using nsLeBytes::putU32;

void putVec(uint8_t* p, const clVector3f& v)
{
    putF32(p, v.m_x);
    putF32(p + 4, v.m_y);
    putF32(p + 8, v.m_z);
}

// The vector is written even when a component is not finite; the result only reports whether all
// three are finite.
bool getVec(const uint8_t* p, clVector3f* v)
{
    float x = getF32(p), y = getF32(p + 4), z = getF32(p + 8);
    v->m_x = x;
    v->m_y = y;
    v->m_z = z;
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

int32_t getI32(const uint8_t* p) { return static_cast<int32_t>(getU32(p)); }

bool isComputerSlot(int hid) { return hid >= PLAYER_COM_TOP && hid <= PLAYER_COM_END; }

float clampUnit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

// The buffer starts zeroed and is sized for 20 records; every slot starts empty with the id
// PLAYER_ID_NO.
clRaceEnemyCarCommManager::clRaceEnemyCarCommManager() : m_pakect_buff(new uint8_t[BUFFER_BYTES]())
{
    for (stEnemyCarCommData& d : m_comm_data_list) {
        clearEnemyCarCommData(&d, PLAYER_ID_NO);
    }
}

clRaceEnemyCarCommManager::~clRaceEnemyCarCommManager() { delete[] m_pakect_buff; }

// Layout: the id at byte 0, position at 4, posture at 16, force at 28 and the flags at 40. Only
// the low seven bits of bit_flags are written.
void clRaceEnemyCarCommManager::packRecord(const stEnemyCarCommData& hdata, uint8_t* hout)
{
    putU32(hout, static_cast<uint32_t>(static_cast<int32_t>(hdata.player_id)));
    putVec(hout + 4, hdata.position);
    putVec(hout + 16, hdata.posture);
    putVec(hout + 28, hdata.force);
    putU32(hout + 40, hdata.bit_flags & 0x7fu);
}

// Copies the bytes as they are, without the slot and finiteness checks that setPacket_ applies.
void clRaceEnemyCarCommManager::readRecord(const uint8_t* hin, stEnemyCarCommData* hdata)
{
    hdata->player_id = static_cast<emPlayerId>(getI32(hin));
    getVec(hin + 4, &hdata->position);
    getVec(hin + 16, &hdata->posture);
    getVec(hin + 28, &hdata->force);
    hdata->bit_flags = getU32(hin + 40);
}

size_t clRaceEnemyCarCommManager::blockSize(const uint8_t* hbytes, size_t hsize)
{
    if (hbytes == nullptr || hsize < HEADER_BYTES) {
        return 0;
    }
    int32_t size = getI32(hbytes);
    int32_t n = getI32(hbytes + 4);
    // Example: n = 3 needs size 8 + 44 * 3 = 140 and hsize of at least 140. Bytes past size are
    // allowed.
    if (n < 1 || n > RECORD_MAX || size != HEADER_BYTES + RECORD_BYTES * n || static_cast<size_t>(size) > hsize) {
        return 0;
    }
    return static_cast<size_t>(size);
}

void clRaceEnemyCarCommManager::setCommData_(const stEnemyCarCommData& hdata)
{
    // Only the computer cars' slots travel; the block has room for them alone.
    if (!isComputerSlot(hdata.player_id)) {
        return;
    }
    // A second store to the same slot overwrites the earlier one.
    m_comm_data_used[hdata.player_id] = true;
    m_comm_data_list[hdata.player_id] = hdata;
}

const uint8_t* clRaceEnemyCarCommManager::getPacket_(size_t* hsize)
{
    int n = 0;
    // Records go out packed in ascending slot order, so the k-th record is the k-th used slot, not
    // slot k.
    for (int i = PLAYER_COM_TOP; i <= PLAYER_COM_END; ++i) {
        if (m_comm_data_used[i]) {
            packRecord(m_comm_data_list[i], m_pakect_buff + HEADER_BYTES + RECORD_BYTES * n);
            ++n;
        }
    }
    // With no record the header holds 0 and 0 and *hsize still reports the 8 header bytes;
    // blockSize would refuse that block.
    int32_t size = n == 0 ? 0 : static_cast<int32_t>(HEADER_BYTES) + static_cast<int32_t>(RECORD_BYTES) * n;
    putU32(m_pakect_buff, static_cast<uint32_t>(size));
    putU32(m_pakect_buff + 4, static_cast<uint32_t>(n));
    if (hsize != nullptr) {
        *hsize = n == 0 ? static_cast<size_t>(HEADER_BYTES) : static_cast<size_t>(size);
    }
    return m_pakect_buff;
}

bool clRaceEnemyCarCommManager::setPacket_(const uint8_t* hbytes, size_t hsize)
{
    size_t size = blockSize(hbytes, hsize);
    if (size == 0) {
        return false;
    }
    int n = getI32(hbytes + 4);
    // A rejected block leaves the stored records untouched. An accepted one first empties every
    // slot, so a slot missing from it reads as empty afterwards.
    for (bool& used : m_comm_data_used) {
        used = false;
    }
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = hbytes + HEADER_BYTES + RECORD_BYTES * i;
        int32_t id = getI32(p);
        // Records with a non-computer id or a non-finite vector are skipped while the call still
        // returns true. With a repeated id, the later record wins.
        if (!isComputerSlot(id)) {
            continue;
        }
        stEnemyCarCommData d;
        d.player_id = static_cast<emPlayerId>(id);
        bool finite = getVec(p + 4, &d.position) && getVec(p + 16, &d.posture) && getVec(p + 28, &d.force);
        if (!finite) {
            continue;
        }
        d.bit_flags = getU32(p + 40);
        m_comm_data_used[id] = true;
        m_comm_data_list[id] = d;
    }
    return true;
}

bool clRaceEnemyCarCommManager::getCommData_(stEnemyCarCommData* hdata, bool hclear)
{
    if (hdata == nullptr) {
        return false;
    }
    // The slot is chosen by the id in *hdata, which stays unchanged when false is returned.
    int id = hdata->player_id;
    if (!isComputerSlot(id) || !m_comm_data_used[id]) {
        return false;
    }
    *hdata = m_comm_data_list[id];
    if (hclear) {
        m_comm_data_used[id] = false;
        clearEnemyCarCommData(&m_comm_data_list[id], PLAYER_ID_NO);
    }
    return true;
}

// Example: the identity matrix gives y = -asin(0) = 0, z = atan2(0, 1) = 0 and s = 0, so x = 0
// with hm[10] = 1 left unflipped.
clVector3f enemyCarCommAngles(const float* hm, float hold_x)
{
    clVector3f r(hold_x, 0.0f, 0.0f);
    float a2 = clampUnit(hm[2]);
    r.m_y = -std::asin(a2);
    // In single precision cos(pi/2) is not 0: a left axis along z takes the
    // branch that needs no x from the left axis.
    float c = std::fabs(a2) >= 1.0f ? 0.0f : std::cos(r.m_y);
    if (c != 0.0f) {
        r.m_z = std::atan2(hm[1], hm[0]);
        float s = hm[6] / c;
        // A scaled matrix can push s outside -1..1; x then keeps hold_x.
        if (s >= -1.0f && s <= 1.0f) {
            r.m_x = std::asin(s);
            // A negative forward z puts x in the other half turn: s = 0.5 gives 0.5236, which
            // becomes 2.618.
            if (hm[10] < 0.0f) {
                r.m_x = 3.1415927f - r.m_x;
            }
        }
    } else {
        // With the pitch at a quarter turn, z comes from the up row alone and x is set to 0.
        r.m_z = std::atan2(-hm[4], hm[5]);
        r.m_x = 0.0f;
    }
    return r;
}
