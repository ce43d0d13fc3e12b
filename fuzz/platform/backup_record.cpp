// Damaged backup memory images fed to the duplicated record reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/amBackup.h"

namespace {

std::vector<uint8_t> l_sram(0x10000);
std::vector<uint8_t> l_eeprom(0x2000);

int SramRead(Uint32 address, void* buffer, Uint32 size)
{
    std::memcpy(buffer, l_sram.data() + address, size);
    return 0;
}

int SramWrite(const void* buffer, Uint32 address, Uint32 size)
{
    std::memcpy(l_sram.data() + address, buffer, size);
    return 0;
}

int EepromRead(Uint32 address, void* buffer, Uint32 size)
{
    std::memcpy(buffer, l_eeprom.data() + address, size);
    return 0;
}

int EepromWrite(const void* buffer, Uint32 address, Uint32 size)
{
    std::memcpy(l_eeprom.data() + address, buffer, size);
    return 0;
}

const AM_BACKUP_DEVICE kSram = {0x10000, 4, SramRead, SramWrite, nullptr};
const AM_BACKUP_DEVICE kEeprom = {0x2000, 1, EepromRead, EepromWrite, nullptr};

const AM_BACKUP_RECORD kRecords[][2] = {
    {{&kSram, 0xC000, 4316, 1, 1, "KEL1-5"}, {&kSram, 0xD0DC, 4316, 1, 1, "KEL1-5"}},
    {{&kSram, 0xE1B8, 60, 1, 1, "KEL1-1"}, {&kSram, 0xE1F4, 60, 1, 1, "KEL1-1"}},
    {{&kSram, 0x4000, 0x60, 1, 0, ""}, {&kSram, 0x4080, 0x60, 1, 0, ""}},
    {{&kEeprom, 0x000, 0x20, 1, 0, ""}, {&kEeprom, 0x200, 0x20, 1, 0, ""}},
    {{&kEeprom, 0x0B0, 0x20, 1, 0, ""}, {&kEeprom, 0x2B0, 0x20, 1, 0, ""}},
    {{&kEeprom, 0x100, 0x40, 1, 0, ""}, {&kEeprom, 0x300, 0x40, 1, 0, ""}},
    {{&kEeprom, 0x1FF0, 0x10, 0, 1, "ID"}, {&kEeprom, 0x1000, 0x10, 0, 1, "ID"}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (amBackupInit(), true);
    (void)started;
    // The input is the SRAM from 0x4000 on and, wrapped, the EEPROM: the records
    // land on whatever the fuzzer chose.
    std::memset(l_sram.data(), 0, l_sram.size());
    std::memset(l_eeprom.data(), 0xFF, l_eeprom.size());
    if (size > 0) {
        std::memcpy(l_sram.data() + 0x4000, data, size < 0xC000 ? size : 0xC000);
        for (size_t i = 0; i < l_eeprom.size() && i < size; ++i) {
            l_eeprom[(i * 7) % l_eeprom.size()] = data[i];
        }
        // The first byte chooses which copies carry a right CRC and id, and
        // whether a first copy is then spoilt, so reads take every path.
        uint8_t mode = data[0];
        uint8_t spoil = size > 1 ? data[1] : 0;
        for (const auto& pair : kRecords) {
            for (int copy = 0; copy < 2; ++copy) {
                if (mode & (1 << copy)) {
                    uint8_t* at = (pair[copy].m_pDevInfo == &kSram ? l_sram : l_eeprom).data() +
                                  pair[copy].m_StartAdr;
                    amBackupRecordValidate(&pair[copy], at);
                }
            }
            if (mode & 4) {
                uint8_t* at = (pair[0].m_pDevInfo == &kSram ? l_sram : l_eeprom).data() +
                              pair[0].m_StartAdr;
                at[spoil % pair[0].m_Size] ^= 0x40;
            }
        }
    }
    for (const auto& pair : kRecords) {
        std::vector<uint8_t> buffer(pair[0].m_Size);
        int rc = amBackupRecordReadDup(pair, buffer.data());
        if (rc == 0 && amBackupRecordCheckValid(&pair[0], buffer.data()) != 0) {
            std::abort();  // a record passed as good that is not
        }
        if (rc == 0) {
            // The first copy was repaired: it reads good now.
            std::vector<uint8_t> again(pair[0].m_Size);
            if (amBackupRecordRead(&pair[0], again.data()) != 0 || again != buffer) {
                std::abort();
            }
        }
    }
    return 0;
}
