// The legacy driver interface: the host command area, and answers that come
// back as target command records in any order, one slot each.
#include <cstring>

#include "platform/amLib.h"
#include "platform/bcLibIntern.h"

namespace {

Uint32 s_vecBcLock;
Uint32 s_vecBcRecv;
Uint32 s_aBcRecvBuf[128][8];

constexpr int64_t kHostBusyLimitUs = 5000;
constexpr int64_t kDrainWaitUs = 200000;
constexpr int64_t kRecordWaitUs = 10 * 1000000;
// A driver that never stops offering records must not keep the start busy.
constexpr int kDrainMaxRecords = 1024;

bool ReadTargetRecord(Uint32* record)
{
    return g_pBbDev->ioctl(BC_IOCTL_TARGET_COMMAND, record) >= 0;
}

}  // namespace

void bcCmdOldReset()
{
    s_vecBcLock = 0;
    s_vecBcRecv = 0;
    std::memset(s_aBcRecvBuf, 0, sizeof(s_aBcRecvBuf));
}

void bcCmdOldDrain()
{
    if (g_pBbDev == nullptr || s_bUse015ioctl) {
        return;
    }
    for (int i = 0; i < kDrainMaxRecords; ++i) {
        if (g_pBbDev->waitReadable(kDrainWaitUs) <= 0) {
            return;
        }
        Uint32 record[8];
        ReadTargetRecord(record);
    }
}

int bcCmdOldSend(const BC_COMMAND* command)
{
    clClock& clock = amLibClock();
    int64_t start = clock.monotonicUs();
    for (;;) {
        Sint32 status = -1;
        if (g_pBbDev->ioctl(BC_IOCTL_HOST_STATUS, &status) >= 0 && status >= 0) {
            break;
        }
        if (clock.monotonicUs() - start >= kHostBusyLimitUs) {
            return -21;
        }
    }

    Uint32 code = command->Word[0] & 0xFFFFFF;
    int first = (code & 0xFFFF) >= 0x1000 ? 64 : 0;
    int slot = -1;
    for (int s = first; s < first + 64; ++s) {
        if ((s_vecBcLock & (1u << (s % 32))) == 0) {
            slot = s;
            break;
        }
    }
    if (slot < 0) {
        // Every slot is waiting for its answer, and only this caller could
        // free one: report the channel busy instead of waiting.
        return -21;
    }
    s_vecBcLock |= 1u << (slot % 32);

    BC_COMMAND copy = *command;
    copy.Word[0] = 0x80000000u | ((Uint32(slot) << 24) & 0x7F000000u) | code;
    if (g_pBbDev->ioctl(BC_IOCTL_HOST_COMMAND, &copy) < 0) {
        s_vecBcLock &= ~(1u << (slot % 32));
        return -1;
    }
    return slot;
}

int bcCmdOldWaitAck(int id, Uint32* out, int mode)
{
    if (id < 0 || id > 127) {
        return -22;
    }
    Uint32 bit = 1u << (id % 32);
    int status = 0;
    do {
        if (g_pBbDev->waitReadable(kRecordWaitUs) > 0) {
            Uint32 record[8];
            if (ReadTargetRecord(record)) {
                int slot = (record[0] >> 24) & 0x7F;
                std::memcpy(s_aBcRecvBuf[slot], record, sizeof(record));
                s_vecBcRecv |= 1u << (slot % 32);
            }
        } else if ((s_vecBcRecv & bit) == 0 && (mode & BC_WAIT_ONE_POLL) == 0) {
            return -11;  // nothing arrived for the whole wait
        }
        if (s_vecBcRecv & bit) {
            status = Sint32(s_aBcRecvBuf[id][1]);
            bcCopyReturnWords(s_aBcRecvBuf[id], out, mode);
            s_vecBcLock &= ~bit;
            s_vecBcRecv &= ~bit;
            s_aBcRecvBuf[id][0] = 0;
        }
    } while (status == 0 && (mode & BC_WAIT_ONE_POLL) == 0);
    return status;
}
