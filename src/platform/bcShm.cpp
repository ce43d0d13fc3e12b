// The shared memory window. Driver interface 1.00 hands out blocks itself;
// for the older ones this layer keeps the block list.
#include <vector>

#include "platform/bcLibIntern.h"

namespace {

struct BC_SHM_BLOCK {
    bool bInUse;
    unsigned Offset;
    unsigned Size;
};

// In offset order; the last entry is the end marker (in use, offset 0, size 0).
std::vector<BC_SHM_BLOCK> s_sml;

}  // namespace

bool bcShmStart()
{
    std::lock_guard<std::mutex> lock(s_semShm);
    s_sml.clear();
    if (!s_bUse100ioctl) {
        s_sml.push_back({false, BC_SHM_FIRST_OFFSET, BC_SHM_WINDOW_SIZE - BC_SHM_FIRST_OFFSET});
        s_sml.push_back({true, 0, 0});
    }
    return true;
}

void bcShmStop()
{
    std::lock_guard<std::mutex> lock(s_semShm);
    s_sml.clear();
}

unsigned bcShmAlloc(unsigned size)
{
    if (size < 1 || size > BC_SHM_WINDOW_SIZE || g_pBbDev == nullptr) {
        return 0;
    }
    if (s_bUse100ioctl) {
        Uint32 word = size;
        if (g_pBbDev->ioctl(BC_IOCTL_SHM_ALLOC, &word) < 0) {
            return 0;
        }
        return word;
    }
    std::lock_guard<std::mutex> lock(s_semShm);
    unsigned granted = (size | 15) + 1;
    for (size_t i = 0; i + 1 < s_sml.size(); ++i) {
        BC_SHM_BLOCK& b = s_sml[i];
        if (b.bInUse || b.Size < granted) {
            continue;
        }
        unsigned offset = b.Offset;
        unsigned rest = b.Size - granted;
        b.bInUse = true;
        b.Size = granted;
        if (rest > 0) {
            s_sml.insert(s_sml.begin() + i + 1, BC_SHM_BLOCK{false, offset + granted, rest});
        }
        return offset;
    }
    return 0;
}

int bcShmFree(unsigned offset)
{
    if (offset == 0 || g_pBbDev == nullptr) {
        return 0;
    }
    if (s_bUse100ioctl) {
        Uint32 word = offset;
        if (g_pBbDev->ioctl(BC_IOCTL_SHM_FREE, &word) < 0) {
            return 0;
        }
        return int(word);
    }
    std::lock_guard<std::mutex> lock(s_semShm);
    for (size_t i = 0; i + 1 < s_sml.size(); ++i) {
        if (!s_sml[i].bInUse || s_sml[i].Offset != offset) {
            continue;
        }
        s_sml[i].bInUse = false;
        if (i + 2 < s_sml.size() && !s_sml[i + 1].bInUse) {
            s_sml[i].Size += s_sml[i + 1].Size;
            s_sml.erase(s_sml.begin() + i + 1);
        }
        if (i > 0 && !s_sml[i - 1].bInUse) {
            s_sml[i - 1].Size += s_sml[i].Size;
            s_sml.erase(s_sml.begin() + i);
        }
        return 1;
    }
    return 0;
}

int bcShmCopyTo(unsigned offset, const void* src, int length)
{
    if (g_pBbDev == nullptr || src == nullptr || length < 0) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(s_semShm);
    if (g_pBbDev->ioctlValue(BC_IOCTL_SHM_SEEK, offset) < 0) {
        return -1;
    }
    return int(g_pBbDev->write(src, size_t(length)));
}

int bcShmCopyFrom(void* dst, unsigned offset, int length)
{
    if (g_pBbDev == nullptr || dst == nullptr || length < 0) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(s_semShm);
    if (g_pBbDev->ioctlValue(BC_IOCTL_SHM_SEEK, offset) < 0) {
        return -1;
    }
    return int(g_pBbDev->read(dst, size_t(length)));
}
