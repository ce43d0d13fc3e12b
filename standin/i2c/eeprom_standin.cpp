/*
 * Simulates an I2C adapter with one EEPROM part at address 0x57, whose 8 KiB of memory is kept in
 * a backing file. amI2cDevOpen opens that file, pads it to full size with erased bytes and hands
 * its image to a new device. The device answers I2C_FUNCS and I2C_SMBUS requests through ioctl.
 * Transfer then reads or writes the device's memory copy, writes changed bytes back to the file,
 * records each write in l_writes and starts a busy window. During that window every transfer is
 * refused with ENXIO. Each device copies the configuration when it opens, so later config changes
 * affect only devices opened after them.
 */
#include "standin/i2c/eeprom_standin.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "base/root_path.h"
#include "platform/amDevice.h"
#include "platform/amLib.h"

namespace {

constexpr int kSize = 0x2000;
constexpr int kPage = 16;
constexpr int kPartAddress = 0x57;
const char* const kFile = "/var/lib/kelmor/standin/eeprom.bin";

std::mutex l_mutex;
EepromStandinConfig l_config;
std::vector<EepromStandinWrite> l_writes;

class clEepromStandinDevice : public clAmDevice {
public:
    // image must hold kSize bytes; m_Config is a copy of l_config taken now.
    clEepromStandinDevice(int fd, const uint8_t* image) : m_Fd(fd), m_Config(l_config)
    {
        std::memcpy(m_Memory, image, kSize);
    }
    ~clEepromStandinDevice() override { ::close(m_Fd); }

    int ioctl(unsigned long request, void* arg) override
    {
        if (request == I2C_FUNCS) {
            *static_cast<unsigned long*>(arg) = m_Config.Funcs;
            return 0;
        }
        if (request != I2C_SMBUS) {
            errno = EINVAL;
            return -1;
        }
        int64_t cost = 0;
        int rc;
        {
            std::lock_guard<std::mutex> lock(l_mutex);
            // l_mutex guards the shared l_writes log; the simulated transfer time is slept after
            // the lock is released.
            rc = Transfer(*static_cast<i2c_smbus_ioctl_data*>(arg), &cost);
        }
        if (cost > 0) {
            amLibClock().sleepUs(cost);
        }
        return rc;
    }

    int ioctlValue(unsigned long request, unsigned long value) override
    {
        if (request == I2C_SLAVE) {
            // The address is only recorded here; a wrong one is refused by the next transfer.
            m_Target = int(value);
            return 0;
        }
        if (request == 0x1261) {  // buffer flush: nothing cached here
            return 0;
        }
        errno = EINVAL;
        return -1;
    }

    ssize_t read(void*, size_t) override { return -1; }
    ssize_t write(const void*, size_t) override { return -1; }
    int waitReadable(int64_t) override { return -1; }

private:
    int Transfer(i2c_smbus_ioctl_data& t, int64_t* cost)
    {
        int64_t now = amLibClock().monotonicUs();
        // Example with BusyUs 5000: a write at 1000 us sets m_BusyUntil to 6000; a transfer at
        // 3000 fails and costs NackCostUs, while one at 6000 passes and clears m_Busy.
        if (m_Target != kPartAddress || (m_Busy && now < m_BusyUntil)) {
            *cost = m_Config.NackCostUs;
            errno = ENXIO;
            return -1;
        }
        m_Busy = false;
        if (t.read_write == I2C_SMBUS_READ && t.size == I2C_SMBUS_BYTE) {
            // m_Reads counts only successful byte reads, so with FailReadsFrom 3 the first three
            // succeed and every later one fails with EIO.
            if (m_Config.FailReadsFrom >= 0 && m_Reads >= m_Config.FailReadsFrom) {
                errno = EIO;
                return -1;
            }
            ++m_Reads;
            t.data->byte = m_Memory[m_Pointer];
            // Sequential reads wrap from the last byte 0x1FFF back to 0.
            m_Pointer = (m_Pointer + 1) % kSize;
            return 0;
        }
        if (t.read_write != I2C_SMBUS_WRITE || t.data == nullptr) {
            errno = EINVAL;
            return -1;
        }
        int high = t.command;
        if (t.size == I2C_SMBUS_BYTE_DATA) {  // address bytes only: sets the pointer
            // The high address byte comes from command, the low byte from data; 0x21 and 0x05 give
            // 0x2105 % 0x2000 = 0x0105.
            m_Pointer = (high << 8 | t.data->byte) % kSize;
            return 0;
        }
        if (t.size == I2C_SMBUS_WORD_DATA) {
            // In a word write the low byte is the low address byte and the high byte is the value
            // stored.
            int address = (high << 8 | (t.data->word & 0xFF)) % kSize;
            uint8_t value = uint8_t(t.data->word >> 8);
            m_Memory[address] = value;
            Store(address, 1);
            l_writes.push_back({false, uint16_t(address), 1});
            m_Pointer = (address + 1) % kSize;
            StartWriteCycle(now);
            return 0;
        }
        if (t.size == 6 || t.size == I2C_SMBUS_I2C_BLOCK_DATA) {
            // block[0] counts the low address byte plus the data bytes, so count 1 writes no data
            // but still records a write and starts a write cycle.
            int count = t.data->block[0];
            if (count < 1 || count > I2C_SMBUS_BLOCK_MAX) {
                errno = EINVAL;
                return -1;
            }
            int address = (high << 8 | t.data->block[1]) % kSize;
            // Example: address 0x1E with 4 data bytes lands at 0x1E, 0x1F, 0x10 and 0x11; the
            // pointer then becomes 0x10 + (0x22 & 15) = 0x12.
            int page = address & ~(kPage - 1);
            int n = count - 1;
            for (int i = 0; i < n; ++i) {
                // Bytes past the end of a page wrap to its start, as the part does.
                m_Memory[page + ((address + i) & (kPage - 1))] = t.data->block[2 + i];
            }
            // The whole page is stored, because wrapped bytes can sit at both ends of it.
            Store(page, kPage);
            l_writes.push_back({true, uint16_t(address), n});
            m_Pointer = page + ((address + n) & (kPage - 1));
            StartWriteCycle(now);
            return 0;
        }
        errno = EINVAL;
        return -1;
    }

    void StartWriteCycle(int64_t now)
    {
        m_Busy = true;
        // With bStuckBusy, m_BusyUntil is INT64_MAX, so every later transfer to this device is
        // refused.
        m_BusyUntil = m_Config.bStuckBusy ? INT64_MAX : now + m_Config.BusyUs;
    }

    void Store(int address, int length)
    {
        // The sync happens only after a complete pwrite; a short or failed write is not reported
        // to the caller.
        if (::pwrite(m_Fd, m_Memory + address, size_t(length), address) == length) {
            ::fdatasync(m_Fd);
        }
    }

    int m_Fd;
    EepromStandinConfig m_Config;
    uint8_t m_Memory[kSize];
    int m_Target = -1;
    int m_Pointer = 0;
    int m_Reads = 0;
    bool m_Busy = false;
    int64_t m_BusyUntil = 0;
};

// Creates each directory prefix of path but not its last component; "/a/b/c.bin" creates "/a" and
// "/a/b", and directories that already exist are accepted.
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

}  // namespace

EepromStandinConfig& eepromStandinConfig()
{
    return l_config;
}

void eepromStandinReset()
{
    std::lock_guard<std::mutex> lock(l_mutex);
    // Devices that are already open keep the configuration they copied.
    l_config = EepromStandinConfig();
    l_writes.clear();
}

std::vector<EepromStandinWrite>& eepromStandinWrites()
{
    // The vector is returned without the lock, so it should not be read while a transfer runs.
    return l_writes;
}

std::string eepromStandinPath()
{
    return RootPath(kFile);
}

#ifndef KELMOR_CABINET_HARDWARE
clAmDevice* amI2cDevOpen(const char* system_path)
{
    if (l_config.bMissing || std::strcmp(system_path, "/dev/i2c/0") != 0) {
        return nullptr;
    }
    std::string path = eepromStandinPath();
    if (!MakeParents(path)) {
        return nullptr;
    }
    // If the file does not exist, it is created here and pread returns 0.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return nullptr;
    }
    // A new part is erased (all bytes 0xFF); a short file is filled up so.
    uint8_t image[kSize];
    std::memset(image, 0xFF, sizeof(image));
    ssize_t n = ::pread(fd, image, sizeof(image), 0);
    // A short file is extended with erased bytes; a 100-byte file gets 8092 bytes of 0xFF at
    // offset 100.
    if (n < 0 || (n < kSize && ::pwrite(fd, image + n, size_t(kSize - n), n) != kSize - n)) {
        ::close(fd);
        return nullptr;
    }
    // The device now owns fd and closes it in its destructor.
    return new clEepromStandinDevice(fd, image);
}
#endif
