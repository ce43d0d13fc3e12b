/*
 * Reaches the part through SMBus transfers on an I2C node: the high address byte travels as the
 * SMBus command and the low byte as the first data byte. Init opens the node, insists on the
 * transfer kinds used here and selects address 0x57. A read sets the current address with one
 * write, then fetches one byte per transfer. A write goes in pieces that never cross a 16-byte
 * page, or byte by byte when page writes are off. Each write transfer goes through Retry, and
 * Pause follows each successful one.
 */
#include "platform/amEeprom.h"

#include <cstdio>
#include <cstring>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include "platform/amDevice.h"
#include "platform/amLib.h"

int amEepromDebugLevel = 0;

namespace {

const char* const kI2cPath = "/dev/i2c/0";
constexpr int kPartAddress = 0x57;
constexpr int kPageSize = 16;
constexpr int64_t kRetryUs = 10000;
// Init refuses an adapter whose function mask lacks any one of these.
constexpr unsigned long kRequiredFuncs = I2C_FUNC_SMBUS_READ_BYTE |
                                         I2C_FUNC_SMBUS_WRITE_BYTE_DATA |
                                         I2C_FUNC_SMBUS_WRITE_WORD_DATA |
                                         I2C_FUNC_SMBUS_WRITE_I2C_BLOCK;
constexpr unsigned long kBlockReadFunc = I2C_FUNC_SMBUS_READ_I2C_BLOCK;
constexpr int kBlockTransfer = 6;  // the I2C block kind, length byte first
constexpr unsigned long kFlushRequest = 0x1261;

struct AM_EEPROM_STATE {
    bool bStarted;
    clAmDevice* pDev;
    unsigned long Funcs;
    int64_t SleepUs;
    bool bFlush;
    bool bPageWrite;
};

// Flush and page writing start on, and with SleepUs at 0 Pause does nothing.
AM_EEPROM_STATE l_eep = {false, nullptr, 0, 0, true, true};

void Debug(const char* format, unsigned address)
{
    if (amEepromDebugLevel > 0) {
        std::fprintf(stderr, format, address);
    }
}

int Smbus(Uint8 read_write, Uint8 command, int size, i2c_smbus_data* data)
{
    i2c_smbus_ioctl_data t = {read_write, command, Uint32(size), data};
    return l_eep.pDev->ioctl(I2C_SMBUS, &t);
}

// A transfer the part refuses while it finishes a write cycle is repeated for
// up to 10 ms; one last attempt after that decides.
template <typename F>
bool Retry(F transfer)
{
    // The library clock times the loop, so a clock set with amLibSetClock decides how long it
    // spins.
    clClock& clock = amLibClock();
    int64_t start = clock.monotonicUs();
    while (clock.monotonicUs() - start < kRetryUs) {
        if (transfer() >= 0) {
            return true;
        }
    }
    // The closing attempt runs even after the window has passed, so every transfer gets at least
    // one try.
    return transfer() >= 0;
}

void Pause()
{
    if (l_eep.SleepUs > 0) {
        amLibClock().sleepUs(l_eep.SleepUs);
    }
}

int SetCurrentAddress(Uint32 address)
{
    // Address 0x1234 is sent as command 0x12 with data byte 0x34, and the part then reads from
    // there.
    bool ok = Retry([&] {
        i2c_smbus_data data;
        data.byte = Uint8(address);
        return Smbus(I2C_SMBUS_WRITE, Uint8(address >> 8), I2C_SMBUS_BYTE_DATA, &data);
    });
    if (!ok) {
        Debug("amEepromM24CxxSetCurrentAddress: error. (adr=%04X)\n", address);
        return -3;
    }
    Pause();
    return 0;
}

int WritePage(Uint32 address, const Uint8* bytes, int length)
{
    bool ok = Retry([&] {
        i2c_smbus_data data;
        // The length byte counts the low address byte plus the data, so a 16-byte piece gives 17
        // and fills the block buffer from index 1.
        data.block[0] = Uint8(length + 1);
        data.block[1] = Uint8(address);
        std::memcpy(&data.block[2], bytes, size_t(length));
        return Smbus(I2C_SMBUS_WRITE, Uint8(address >> 8), kBlockTransfer, &data);
    });
    if (!ok) {
        Debug("amEepromM24CxxWritePage: write error. (adr=%04X)\n", address);
        return -5;
    }
    Pause();
    return 0;
}

int WriteByte(Uint32 address, Uint8 value)
{
    bool ok = Retry([&] {
        i2c_smbus_data data;
        // SMBus sends the word's low byte first, so the low address byte comes before the value:
        // address 0x0105 with value 0xAB gives 0xAB05.
        data.word = Uint16(value * 256 + (address & 0xFF));
        return Smbus(I2C_SMBUS_WRITE, Uint8(address >> 8), I2C_SMBUS_WORD_DATA, &data);
    });
    if (!ok) {
        Debug("amEepromM24CxxWriteByte: write error. (adr=%04X)\n", address);
        return -5;
    }
    Pause();
    return 0;
}

}  // namespace

int amEepromInit()
{
    // Releases any node a previous init left open.
    amEepromExit();
    l_eep = {false, nullptr, 0, 0, true, true};
    clAmDevice* dev = amI2cDevOpen(kI2cPath);
    if (dev == nullptr) {
        if (amEepromDebugLevel > 0) {
            std::fprintf(stderr, "amEepromInit: open failed.\n");
        }
        return -1;
    }
    unsigned long funcs = 0;
    if (dev->ioctl(I2C_FUNCS, &funcs) < 0) {
        if (amEepromDebugLevel > 0) {
            std::fprintf(stderr, "amEepromInit: ioctl(func) failed.\n");
        }
        delete dev;
        return -2;
    }
    if ((funcs & kRequiredFuncs) != kRequiredFuncs) {
        delete dev;
        return -2;
    }
    if (dev->ioctlValue(I2C_SLAVE, kPartAddress) < 0) {
        if (amEepromDebugLevel > 0) {
            std::fprintf(stderr, "amEepromInit: ioctl(port) failed.\n");
        }
        delete dev;
        return -2;
    }
    l_eep.pDev = dev;
    l_eep.Funcs = funcs;
    // Page writes follow the block-read bit of the function mask.
    l_eep.bPageWrite = (funcs & kBlockReadFunc) != 0;
    l_eep.bStarted = true;
    return 0;
}

void amEepromExit()
{
    delete l_eep.pDev;
    l_eep = {false, nullptr, 0, 0, true, true};
}

int amEepromRead(Uint32 address, void* buffer, Uint32 length)
{
    if (buffer == nullptr || l_eep.pDev == nullptr) {
        Debug("amEepromRead: argument error.\n", 0);
        return -1;
    }
    if (length == 0) {
        return 0;
    }
    // One seek serves the whole loop; each byte read after it comes from the part's own current
    // address.
    int rc = SetCurrentAddress(address);
    if (rc != 0) {
        Debug("amEepromRead: seek error. (adr=%04X)\n", address);
        return rc;
    }
    Uint8* out = static_cast<Uint8*>(buffer);
    for (Uint32 i = 0; i < length; ++i) {
        if (l_eep.bFlush) {
            l_eep.pDev->ioctlValue(kFlushRequest, 0);
        }
        i2c_smbus_data data;
        if (Smbus(I2C_SMBUS_READ, 0, I2C_SMBUS_BYTE, &data) < 0) {
            Debug("amEepromM24CxxReadCurrentAddress: read error 2. (adr=?\?\?)\n", 0);
            Debug("amEepromRead: read error. (adr=%04X)\n", address + i);
            return -4;
        }
        out[i] = data.byte;
    }
    return 0;
}

int amEepromWrite(const void* buffer, Uint32 address, Uint32 length)
{
    if (buffer == nullptr || l_eep.pDev == nullptr) {
        Debug("amEepromWrite: argument error.\n", 0);
        return -1;
    }
    const Uint8* in = static_cast<const Uint8*>(buffer);
    Uint32 done = 0;
    while (done < length) {
        Uint32 at = address + done;
        int rc;
        Uint32 piece;
        if (l_eep.bPageWrite) {
            // A start of 0x1E with 20 bytes writes 2 bytes up to the page edge, then 16 from 0x20,
            // then the last 2.
            piece = kPageSize - (at % kPageSize);
            if (piece > length - done) {
                piece = length - done;
            }
            rc = WritePage(at, in + done, int(piece));
            if (rc != 0) {
                Debug("amEepromM24CxxWritePages: write error. (adr=%04X)\n", at);
            }
        } else {
            piece = 1;
            rc = WriteByte(at, in[done]);
            if (rc != 0) {
                Debug("amEepromM24CxxWriteBytes: write error. (adr=%04X)\n", at);
            }
        }
        // Stops at the first failed piece; the pieces before it stay written.
        if (rc != 0) {
            return rc;
        }
        done += piece;
    }
    return 0;
}
