/*
 * Emulates the cabinet's baseboard device for "/dev/tmx". Each open device copies the global
 * configuration, keeps a shared-memory window reached through a seek position, and executes each
 * command at once. Answers go back as queued slot records on older interfaces, or as
 * acknowledgements looked up by request id from 0.15; 1.00 adds block allocation in the window.
 * SRAM is a file of kSramSize bytes. Configuration fields inject failures, busy polls, held
 * answers and a power cut, and one mutex guards the globals and every device's state.
 */
#include "standin/baseboard/baseboard_standin.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/root_path.h"
#include "platform/amDevice.h"
#include "platform/amLib.h"
#include "platform/bcLib.h"

namespace {

constexpr uint32_t kSramSize = 0x40000;
constexpr uint32_t kWindowSize = BC_SHM_WINDOW_SIZE;
const char* const kSramFile = "/var/lib/kelmor/standin/sram.bin";

BbStandinConfig l_config;
BbStandinStats l_stats;
clBbJvsBus* l_bus = nullptr;
std::mutex l_mutex;  // one device at a time; guards everything below too

// A pending answer: Slot ties it to its command, and Word holds the eight words that are copied
// out as 32 bytes.
struct Answer {
    uint32_t Slot;  // legacy slot, or request id
    uint32_t Word[8];
};

// Creates each directory prefix ending before a slash, skipping the leading one, so "/a/b/c.bin"
// makes "/a" and "/a/b"; directories that already exist are accepted.
bool MakeParents(const std::string& path)
{
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return true;
}

class clBbStandinDevice : public clAmDevice {
public:
    // m_Config is a copy, so later changes to the global configuration reach this device only
    // where it reads l_config directly, for held answers.
    explicit clBbStandinDevice(int sram_fd)
        : m_SramFd(sram_fd), m_Window(kWindowSize, 0), m_Config(l_config)
    {
        // Queues StaleRecords legacy records before any command: for i = 3 the slot is 3, the
        // first word 0x83000000 and the status word 1; slots wrap after 127.
        for (int i = 0; i < m_Config.StaleRecords; ++i) {
            m_Records.push_back({uint32_t(i & 0x7F), {0x80000000u | (uint32_t(i & 0x7F) << 24), 1}});
        }
    }
    ~clBbStandinDevice() override { ::close(m_SramFd); }

    // The request runs under the lock, but the time it is charged is slept after the lock is
    // released, so other callers are not held up by the delay.
    int ioctl(unsigned long request, void* arg) override
    {
        int64_t cost = 0;
        int rc;
        {
            std::lock_guard<std::mutex> lock(l_mutex);
            rc = Request(request, arg, &cost);
        }
        if (cost > 0) {
            amLibClock().sleepUs(cost);
        }
        return rc;
    }

    int ioctlValue(unsigned long request, unsigned long value) override
    {
        std::lock_guard<std::mutex> lock(l_mutex);
        // Counted even when refused; start fails when configured to, and on interface 1.00 and
        // later.
        if (request == BC_IOCTL_START) {
            ++l_stats.StartRequests;
            return m_Config.bStartFails || Interface100() ? -1 : 0;
        }
        if (request == BC_IOCTL_SHM_SEEK) {
            // A position equal to the window size is allowed; reads and writes there move zero
            // bytes.
            if (value > kWindowSize) {
                return -1;
            }
            m_Position = uint32_t(value);
            return 0;
        }
        return -1;
    }

    ssize_t read(void* buffer, size_t length) override
    {
        std::lock_guard<std::mutex> lock(l_mutex);
        // Clamped to the window end, with the position advanced by what was copied, so a read at
        // the end returns 0.
        size_t n = std::min<size_t>(length, kWindowSize - m_Position);
        std::memcpy(buffer, m_Window.data() + m_Position, n);
        m_Position += uint32_t(n);
        return ssize_t(n);
    }

    ssize_t write(const void* buffer, size_t length) override
    {
        std::lock_guard<std::mutex> lock(l_mutex);
        size_t n = std::min<size_t>(length, kWindowSize - m_Position);
        std::memcpy(m_Window.data() + m_Position, buffer, n);
        m_Position += uint32_t(n);
        return ssize_t(n);
    }

    // Only a legacy interface with a queued record that is not held counts as readable; otherwise
    // the whole timeout is slept and the test is made once more.
    int waitReadable(int64_t timeout_us) override
    {
        {
            std::lock_guard<std::mutex> lock(l_mutex);
            if (!Modern() && !m_Records.empty() && !l_config.bHoldAnswers) {
                return 1;
            }
        }
        amLibClock().sleepUs(timeout_us);
        std::lock_guard<std::mutex> lock(l_mutex);
        return !Modern() && !m_Records.empty() && !l_config.bHoldAnswers ? 1 : 0;
    }

private:
    // The major number is the high byte: version bytes 1 and 0 give 0x0100, and 0 and 0x15 give
    // 0x0015.
    int MajorMinor() const { return m_Config.Version[0] << 8 | m_Config.Version[1]; }
    // Interfaces 0.15 and 1.00: request ids and acknowledges.
    bool Modern() const { return !m_Config.bVersionFails && MajorMinor() >= 0x0015; }
    bool Interface100() const { return !m_Config.bVersionFails && MajorMinor() >= 0x0100; }

    int Request(unsigned long request, void* arg, int64_t* cost)
    {
        switch (request) {
        case BC_IOCTL_GET_VERSION:
            if (m_Config.bVersionFails) {
                return -1;
            }
            std::memcpy(arg, m_Config.Version, 4);
            return 0;
        case BC_IOCTL_SEND_COMMAND:
            return Modern() ? SendModern(static_cast<uint32_t*>(arg)) : -1;
        case BC_IOCTL_GET_ACK:
            return Modern() ? GetAck(static_cast<uint32_t*>(arg), cost) : -1;
        case BC_IOCTL_HOST_STATUS:
            if (Modern()) {
                return -1;
            }
            // A negative HostBusyPolls keeps the host busy for good; otherwise the first that many
            // polls report -1, and each one charges PendingPollCostUs.
            if (m_Config.HostBusyPolls < 0 || m_BusyPolls < m_Config.HostBusyPolls) {
                ++m_BusyPolls;
                *cost = m_Config.PendingPollCostUs;
                *static_cast<int32_t*>(arg) = -1;
            } else {
                *static_cast<int32_t*>(arg) = 0;
            }
            return 0;
        case BC_IOCTL_HOST_COMMAND:
            return Modern() ? -1 : SendLegacy(static_cast<uint32_t*>(arg));
        case BC_IOCTL_TARGET_COMMAND:
            // Legacy answers are handed out oldest first, one eight-word record per call.
            if (Modern() || m_Records.empty() || l_config.bHoldAnswers) {
                return -1;
            }
            std::memcpy(arg, m_Records.front().Word, 32);
            m_Records.pop_front();
            ++l_stats.DrainedRecords;
            return 0;
        case BC_IOCTL_SHM_ALLOC:
            return Interface100() ? ShmAlloc(static_cast<uint32_t*>(arg)) : -1;
        case BC_IOCTL_SHM_FREE:
            return Interface100() ? ShmFree(static_cast<uint32_t*>(arg)) : -1;
        case BC_IOCTL_SRAM_READ:
            return SramRead(static_cast<BC_SRAM_COPY*>(arg));
        case BC_IOCTL_SRAM_WRITE:
            return SramWrite(static_cast<BC_SRAM_COPY*>(arg));
        default:
            return -1;
        }
    }

    // The firmware's handling of one command: fills status and return words.
    void Execute(const uint32_t* command, uint32_t* answer)
    {
        ++l_stats.Commands;
        // The low 24 bits carry the command code; the status word starts as all ones, meaning
        // failure, until a handler succeeds.
        uint32_t code = command[0] & 0xFFFFFF;
        answer[1] = uint32_t(-1);
        if (code == BC_CMD_SYSINFO) {
            uint32_t at = command[1];
            // The 240-byte info block must fit both the size the caller gives and the window.
            if (command[2] >= 240 && at <= kWindowSize - 240) {
                uint8_t* info = m_Window.data() + at;
                std::memset(info, 0, 240);
                static const int kOffsets[] = {32, 36, 40, 64, 68, 72};
                for (int i = 0; i < 6; ++i) {
                    uint32_t v = 0x01000000u + uint32_t(i);  // firmware 1.0.0.i, host order
                    std::memcpy(info + kOffsets[i], &v, 4);
                }
                // The serial is cut to BC_SYSINFO_SERIAL_LENGTH bytes; a shorter serial leaves the
                // rest of the field zero from the memset.
                std::memcpy(info + BC_SYSINFO_SERIAL_OFFSET, m_Config.Serial.data(),
                            std::min<size_t>(m_Config.Serial.size(), BC_SYSINFO_SERIAL_LENGTH));
                answer[1] = 1;
            }
        } else if (code == BC_CMD_JVS_SENSE) {
            answer[1] = 1;
            // Without a bus the sense value is 2.
            answer[2] = uint32_t(l_bus != nullptr ? l_bus->sense() : 2);
        } else if (code == BC_CMD_JVS_UPDATE) {
            uint32_t req = command[1], req_len = command[2], rep = command[3], rep_size = command[4];
            // Replies are capped at 256 bytes, the size of the local buffer, and both the request
            // and reply spans are checked against the window before the exchange.
            rep_size = std::min<uint32_t>(rep_size, 256);
            if (l_bus != nullptr && req_len <= 256 && req <= kWindowSize - req_len &&
                rep <= kWindowSize - rep_size) {
                uint8_t reply[256];
                int n = l_bus->exchange(m_Window.data() + req, int(req_len), reply, int(rep_size));
                // On success the answer carries the reply's offset in the window and its length.
                if (n >= 0 && uint32_t(n) <= rep_size) {
                    std::memcpy(m_Window.data() + rep, reply, size_t(n));
                    answer[1] = 1;
                    answer[2] = rep;
                    answer[3] = uint32_t(n);
                }
            }
        }
    }

    int SendModern(uint32_t* command)
    {
        if (m_Config.bRefuseCommands) {
            return -1;
        }
        // The id is masked to 31 bits; the top bit is set on the word handed back to the caller.
        uint32_t id = m_NextId++ & 0x7FFFFFFF;
        Answer a = {id, {id, 0, 0, 0, 0, 0, 0, 0}};
        // The command runs now; GetAck only delivers its stored answer later.
        Execute(command, a.Word);
        m_Acks[id] = a;
        command[0] = id | 0x80000000u;
        return 0;
    }

    int GetAck(uint32_t* ack, int64_t* cost)
    {
        // Looked up by the id without its top bit; an unknown or already delivered id fails.
        auto it = m_Acks.find(ack[0] & 0x7FFFFFFF);
        if (it == m_Acks.end()) {
            return -1;
        }
        // While answers are held, the caller's words are left unchanged and the poll costs
        // PendingPollCostUs.
        if (l_config.bHoldAnswers) {
            *cost = m_Config.PendingPollCostUs;
            return 0;
        }
        // The first ZeroStatusPolls fetches over the device's life report status 0 before any real
        // answer is delivered.
        if (m_ZeroStatusPolls < m_Config.ZeroStatusPolls) {
            ++m_ZeroStatusPolls;
            ack[0] |= 0x80000000u;
            ack[1] = 0;
            return 0;
        }
        std::memcpy(ack, it->second.Word, 32);
        ack[0] |= 0x80000000u;
        // Each answer is delivered once and then dropped.
        m_Acks.erase(it);
        return 0;
    }

    int SendLegacy(uint32_t* command)
    {
        if (m_Config.bRefuseCommands) {
            return -1;
        }
        // The slot is bits 24 to 30 of the first word and is echoed in the first word of the
        // record.
        uint32_t slot = (command[0] >> 24) & 0x7F;
        Answer a = {slot, {command[0] & 0x7F000000u, 0, 0, 0, 0, 0, 0, 0}};
        Execute(command, a.Word);
        m_Records.push_back(a);
        return 0;
    }

    int ShmAlloc(uint32_t* word)
    {
        // Rounds up past the next multiple of 16: 10 becomes 16, and 16 becomes 32.
        uint32_t size = (*word | 15) + 1;
        uint32_t at = BC_SHM_FIRST_OFFSET;
        // First fit over blocks ordered by offset: it stops at the first gap before a block that
        // is large enough, otherwise moves past that block, so after the loop at is the end of the
        // last block.
        for (const auto& block : m_Blocks) {
            if (block.first - at >= size) {
                break;
            }
            at = block.first + block.second;
        }
        if (at > kWindowSize || kWindowSize - at < size) {
            return -1;
        }
        m_Blocks[at] = size;
        *word = at;
        return 0;
    }

    int ShmFree(uint32_t* word)
    {
        *word = m_Blocks.erase(*word) ? 1 : 0;
        return 0;
    }

    static bool SramRange(uint64_t offset, uint32_t length)
    {
        // Checked without forming offset + length, so large values cannot wrap.
        return offset <= kSramSize && length <= kSramSize - offset;
    }

    int SramRead(const BC_SRAM_COPY* copy)
    {
        ++l_stats.SramReadRequests;
        if (!SramRange(copy->Src, copy->Length)) {
            return -1;
        }
        // A read fails when its span overlaps the configured range from SramFailReadFrom up to
        // SramFailReadTo.
        if (int64_t(copy->Src) < m_Config.SramFailReadTo && int64_t(copy->Src + copy->Length) > m_Config.SramFailReadFrom) {
            return -1;
        }
        // Dst is an address in this process, carried as an integer in the copy record.
        void* dst = reinterpret_cast<void*>(uintptr_t(copy->Dst));
        ssize_t n = ::pread(m_SramFd, dst, copy->Length, off_t(copy->Src));
        return n == ssize_t(copy->Length) ? 0 : -1;
    }

    int SramWrite(const BC_SRAM_COPY* copy)
    {
        ++l_stats.SramWriteRequests;
        // The index is taken before the range check, so rejected writes still count toward
        // SramFailFromWrite and SramCutAtWrite.
        int index = m_SramWrites++;
        if (!SramRange(copy->Dst, copy->Length)) {
            return -1;
        }
        if (m_Config.SramFailFromWrite >= 0 && index >= m_Config.SramFailFromWrite) {
            return -1;
        }
        const void* src = reinterpret_cast<const void*>(uintptr_t(copy->Src));
        uint32_t length = copy->Length;
        bool cut = index == m_Config.SramCutAtWrite;
        if (cut) {
            length /= 2;  // the power goes in the middle of this transfer
        }
        ssize_t n = ::pwrite(m_SramFd, src, length, off_t(copy->Dst));
        // Battery-backed SRAM holds a transfer once it is done; so does the file.
        ::fdatasync(m_SramFd);
        // The process is killed right after half the data has reached the file, so the next run
        // finds a half-written transfer, as after a power loss.
        if (cut) {
            ::raise(SIGKILL);
        }
        return n == ssize_t(length) ? 0 : -1;
    }

    int m_SramFd;
    std::vector<uint8_t> m_Window;
    BbStandinConfig m_Config;
    uint32_t m_Position = 0;
    uint32_t m_NextId = 1;
    int m_BusyPolls = 0;
    int m_SramWrites = 0;
    int m_ZeroStatusPolls = 0;  // write requests since this device was opened
    std::map<uint32_t, Answer> m_Acks;
    std::deque<Answer> m_Records;
    std::map<uint32_t, uint32_t> m_Blocks;  // interface 1.00: offset -> size
};

}  // namespace

BbStandinConfig& bbStandinConfig()
{
    return l_config;
}

void bbStandinReset()
{
    std::lock_guard<std::mutex> lock(l_mutex);
    // Devices already open keep the configuration they copied.
    l_config = BbStandinConfig();
    l_stats = BbStandinStats();
    l_bus = nullptr;
}

void bbStandinSetJvsBus(clBbJvsBus* bus)
{
    std::lock_guard<std::mutex> lock(l_mutex);
    l_bus = bus;
}

void bbStandinReleaseAnswers()
{
    std::lock_guard<std::mutex> lock(l_mutex);
    // Open devices see this at once, because they read this flag from the global and not from
    // their copy.
    l_config.bHoldAnswers = false;
}

BbStandinStats& bbStandinStats()
{
    return l_stats;
}

std::string bbStandinSramPath()
{
    return RootPath(kSramFile);
}

#ifndef KELMOR_CABINET_HARDWARE
clAmDevice* bcDevOpen(const char* system_path)
{
    // Only "/dev/tmx" is served; bMissing makes the device appear absent.
    if (l_config.bMissing || std::strcmp(system_path, "/dev/tmx") != 0) {
        return nullptr;
    }
    std::string path = bbStandinSramPath();
    if (!MakeParents(path)) {
        return nullptr;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st;
    // A new or short file is extended to the full SRAM size, and ftruncate fills the extension
    // with zeros.
    if (fstat(fd, &st) != 0 || (st.st_size < off_t(kSramSize) && ftruncate(fd, kSramSize) != 0)) {
        ::close(fd);
        return nullptr;
    }
    // The caller owns the device, and its destructor closes the SRAM file.
    return new clBbStandinDevice(fd);
}
#endif
