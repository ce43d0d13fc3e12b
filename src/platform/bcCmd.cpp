/*
 * Sends commands to the board through the device and collects their acknowledges. When
 * s_bUse015ioctl is set, the driver hands out ids and ack records; otherwise the calls go to the
 * bcCmdOld functions. Request calls return an id, and the matching Ret or wait call takes the
 * status and the return words. Larger payloads travel as shared memory offsets, and s_sem
 * serializes every send and wait.
 */
#include <cstring>

#include "platform/amLib.h"
#include "platform/bcLibIntern.h"

void bcCopyReturnWords(const Uint32* words, Uint32* out, int mode)
{
    if (out == nullptr) {
        return;
    }
    // The low three bits give the number of words copied after the two header words, with 0 and 7
    // meaning one; e.g. mode 2 copies words 2 and 3.
    int count = mode & 7;
    if (count == 0 || count == 7) {
        count = 1;
    }
    std::memcpy(out, words + 2, sizeof(Uint32) * count);
}

int bcSendBaseCommand(const BC_COMMAND* command)
{
    if (g_pBbDev == nullptr || command == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(s_sem);
    if (!s_bUse015ioctl) {
        return bcCmdOldSend(command);
    }
    BC_COMMAND copy = *command;
    // An accepted command comes back with the top bit of word 0 set and its id in the lower 31
    // bits. Only the local copy is changed, never the caller's record.
    if (g_pBbDev->ioctl(BC_IOCTL_SEND_COMMAND, &copy) < 0 || (copy.Word[0] & 0x80000000u) == 0) {
        return -1;
    }
    return int(copy.Word[0] & 0x7FFFFFFFu);
}

int bcWaitAck(int id, Uint32* out, int mode)
{
    if (g_pBbDev == nullptr) {
        return -11;
    }
    // The lock is held for the whole wait, so other sends and waits queue behind it.
    std::lock_guard<std::mutex> lock(s_sem);
    if (!s_bUse015ioctl) {
        return bcCmdOldWaitAck(id, out, mode);
    }
    if (id < 0) {
        return -11;
    }
    // A blocking wait gives up when no acknowledge comes, rather than hold the
    // command channel for ever.
    clClock& clock = amLibClock();
    int64_t start = clock.monotonicUs();
    for (;;) {
        BC_ACK ack = {};
        ack.Word[0] = Uint32(id);
        if (g_pBbDev->ioctl(BC_IOCTL_GET_ACK, &ack) < 0) {
            return -11;
        }
        // An answered record carries its status in word 1, with any negative value folded to -1. A
        // status of 0 counts as not yet done, so a blocking wait keeps polling.
        if (ack.Word[0] & 0x80000000u) {
            int status = Sint32(ack.Word[1]) < 0 ? -1 : Sint32(ack.Word[1]);
            bcCopyReturnWords(ack.Word, out, mode);
            if (status != 0) {
                return status;
            }
        }
        if (mode & BC_WAIT_ONE_POLL) {
            return 0;
        }
        if (clock.monotonicUs() - start >= kBcAckTimeoutUs) {
            return -11;
        }
    }
}

int bcCmdSysInfoGet(BC_SYSINFO* info)
{
    if (info == nullptr) {
        return 0;
    }
    // An offset of 0 stands for a failed allocation; once allocated, the block is freed on every
    // path.
    unsigned offset = bcShmAlloc(1024);
    if (offset == 0) {
        return 0;
    }
    BC_COMMAND command = {{BC_CMD_SYSINFO, offset, 1024, 0, 0, 0, 0, 0}};
    int status = -1;
    int id = bcSendBaseCommand(&command);
    if (id >= 0) {
        status = bcWaitAck(id, nullptr, 0);
    }
    // Only a positive status counts as success.
    if (status > 0) {
        Uint8 block[1024];
        if (bcShmCopyFrom(block, offset, sizeof(block)) != int(sizeof(block))) {
            status = -1;
        } else {
            std::memcpy(info->Byte, block, sizeof(info->Byte));
            // The firmware's version words arrive in host order; the record
            // keeps them big-endian so byte 0 is the major number.
            static const int kVersionOffsets[] = {32, 36, 40, 64, 68, 72};
            for (int at : kVersionOffsets) {
                Uint32 v;
                std::memcpy(&v, block + at, 4);
                // E.g. the host word 0x01020304 is stored as bytes 01 02 03 04.
                info->Byte[at] = Uint8(v >> 24);
                info->Byte[at + 1] = Uint8(v >> 16);
                info->Byte[at + 2] = Uint8(v >> 8);
                info->Byte[at + 3] = Uint8(v);
            }
        }
    }
    bcShmFree(offset);
    return status > 0 ? 1 : 0;
}

int bcCmdJvsSenseReq()
{
    BC_COMMAND command = {{BC_CMD_JVS_SENSE, 0, 0, 0, 0, 0, 0, 0}};
    return bcSendBaseCommand(&command);
}

int bcCmdJvsSenseRet(int id, Uint32* out)
{
    return bcWaitAck(id, out, BC_WAIT_ONE_POLL);
}

int bcCmdJvsUpdateReq(unsigned request_offset, int request_length, unsigned reply_offset,
                      int reply_size)
{
    BC_COMMAND command = {{BC_CMD_JVS_UPDATE, request_offset, Uint32(request_length), reply_offset,
                           Uint32(reply_size), 0, 0, 0}};
    return bcSendBaseCommand(&command);
}

int bcCmdJvsUpdateRet(int id, int* reply_offset, int* reply_length)
{
    if (reply_offset == nullptr || reply_length == nullptr) {
        return -22;
    }
    Uint32 words[2] = {};
    // Makes one poll with two return words, the reply offset and the length, which are written
    // only on a positive status.
    int status = bcWaitAck(id, words, BC_WAIT_ONE_POLL | 2);
    if (status > 0) {
        *reply_offset = int(words[0]);
        *reply_length = int(words[1]);
    }
    return status;
}
