/*
 * Opens the board device, picks one of three driver interfaces from the reported version, and
 * starts shared memory before any command is sent. The device pointer, version flags and locks
 * defined here are shared with the command and shared-memory code. SRAM copies run in fixed
 * chunks, each under s_semSram and each followed by a short pause.
 */
#include "platform/bcLib.h"

#include <cstdint>
#include <cstdio>

#include "platform/amLib.h"
#include "platform/bcLibIntern.h"

int bcLibDebugLevel = 0;

clAmDevice* g_pBbDev = nullptr;
Uint32 s_DrvVer = 0;
int s_bUse100ioctl = 0;
int s_bUse015ioctl = 0;
std::mutex s_sem;
std::mutex s_semShm;
std::mutex s_semSram;

namespace {

const char* const kBbDevicePath = "/dev/tmx";
constexpr int kSramReadChunk = 512;
constexpr int kSramWriteChunk = 1024;
constexpr int kSramPauseUs = 50;

void CloseDevice()
{
    delete g_pBbDev;
    g_pBbDev = nullptr;
}

}  // namespace

int bcLibInit()
{
    // Calling init again closes the open device first.
    if (g_pBbDev != nullptr) {
        bcLibExit();
    }
    g_pBbDev = bcDevOpen(kBbDevicePath);
    if (g_pBbDev == nullptr) {
        return 0;
    }

    Uint8 ver[4] = {};
    if (g_pBbDev->ioctl(BC_IOCTL_GET_VERSION, ver) < 0) {
        s_DrvVer = 0;
    } else {
        // The four version bytes are read with the first one most significant, and a failed query
        // leaves 0, which selects the legacy interface. E.g. bytes 01 00 give 0x0100 and set both
        // flags, while 00 15 sets only s_bUse015ioctl.
        s_DrvVer = Uint32(ver[0]) << 24 | Uint32(ver[1]) << 16 | Uint32(ver[2]) << 8 | ver[3];
    }
    Uint32 major_minor = s_DrvVer >> 16;
    s_bUse100ioctl = major_minor >= 0x0100;
    s_bUse015ioctl = major_minor >= 0x0015;
    // On the legacy interface, the slot tables are cleared and stale records are drained before
    // shared memory starts.
    bcCmdOldReset();
    if (!s_bUse015ioctl) {
        bcCmdOldDrain();
    }

    if (!bcShmStart()) {
        CloseDevice();
        return 0;
    }
    // Drivers at 0x0100 or later get no start request.
    if (s_bUse100ioctl) {
        return 1;
    }
    if (g_pBbDev->ioctlValue(BC_IOCTL_START, 0) < 0) {
        bcShmStop();
        CloseDevice();
        return 0;
    }
    // Drains again after the start; on the 0x0015 interface this drain returns at once.
    bcCmdOldDrain();
    return 1;
}

int bcLibExit()
{
    CloseDevice();
    bcShmStop();
    // With the flags cleared, bcLibGetInterface reports the legacy interface.
    s_DrvVer = 0;
    s_bUse100ioctl = 0;
    s_bUse015ioctl = 0;
    return 1;
}

BC_INTERFACE bcLibGetInterface()
{
    if (s_bUse100ioctl) {
        return BC_INTERFACE_100;
    }
    return s_bUse015ioctl ? BC_INTERFACE_015 : BC_INTERFACE_LEGACY;
}

Uint32 bcLibGetDriverVersion()
{
    return s_DrvVer;
}

void bcUDelay(int usec)
{
    // Measured on the monotonic clock, which never steps; the remaining time
    // is slept rather than spun so the wait ends on any clock.
    clClock& clock = amLibClock();
    int64_t remaining = usec;
    int64_t last = clock.monotonicUs();
    while (remaining > 0) {
        clock.sleepUs(remaining);
        int64_t now = clock.monotonicUs();
        int64_t step = now - last;
        last = now;
        // A step of more than one second ends the wait early, and steps that do not advance the
        // clock are ignored. A usec of 0 or less returns at once.
        if (step > 1000000) {
            return;
        }
        if (step > 0) {
            remaining -= step;
        }
    }
}

static bool SramArgsAligned(const void* buffer, Uint32 offset, int length)
{
    // The buffer address, the offset and the length must all be multiples of 4; a length of 0
    // passes and copies nothing.
    return (reinterpret_cast<uintptr_t>(buffer) & 3) == 0 && (offset & 3) == 0 && length >= 0 &&
           (length & 3) == 0;
}

int bcSramCopyFrom(void* dst, Uint32 sram_offset, int length)
{
    if (g_pBbDev == nullptr || dst == nullptr || !SramArgsAligned(dst, sram_offset, length)) {
        return -1;
    }
    Uint8* out = static_cast<Uint8*>(dst);
    // E.g. 1200 bytes go as chunks of 512, 512 and 176. The lock is taken per chunk, so other SRAM
    // users can run between chunks.
    for (int done = 0; done < length; done += kSramReadChunk) {
        int chunk = length - done < kSramReadChunk ? length - done : kSramReadChunk;
        std::lock_guard<std::mutex> lock(s_semSram);
        BC_SRAM_COPY copy = {reinterpret_cast<uintptr_t>(out + done), uint64_t(sram_offset) + done,
                             Uint32(chunk)};
        int rc = g_pBbDev->ioctl(BC_IOCTL_SRAM_READ, &copy);
        // The pause follows every chunk, a failed one included.
        bcUDelay(kSramPauseUs);
        if (rc < 0) {
            return -1;  // a failed chunk must not pass for data read
        }
    }
    return length;
}

int bcSramCopyTo(Uint32 sram_offset, const void* src, int length)
{
    if (g_pBbDev == nullptr || src == nullptr || !SramArgsAligned(src, sram_offset, length)) {
        return -1;
    }
    const Uint8* in = static_cast<const Uint8*>(src);
    // Chunks are 1024 bytes here; e.g. 2500 bytes go as 1024, 1024 and 452.
    for (int done = 0; done < length; done += kSramWriteChunk) {
        int chunk = length - done < kSramWriteChunk ? length - done : kSramWriteChunk;
        std::lock_guard<std::mutex> lock(s_semSram);
        BC_SRAM_COPY copy = {uint64_t(sram_offset) + done, reinterpret_cast<uintptr_t>(in + done),
                             Uint32(chunk)};
        int rc = g_pBbDev->ioctl(BC_IOCTL_SRAM_WRITE, &copy);
        bcUDelay(kSramPauseUs);
        if (rc < 0) {
            return -1;  // stop at the first failed chunk, so callers know
        }
    }
    return length;
}
