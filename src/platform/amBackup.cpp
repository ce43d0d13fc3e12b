/*
 * Reads and writes fixed-size records on backup devices, each device described by a table of size,
 * alignment and callbacks that amBackupRead and amBackupWrite check against before calling
 * through. A record may start with a CRC-32 in little-endian byte order over every byte after its
 * first four, followed by an 8-byte id. amBackupRecordValidate fills in that header before a
 * write, and amBackupRecordCheckValid verifies it after a read. Both rely on the CRC table that
 * amBackupInit builds and amBackupExit clears. The Dup pair keeps a record in two places: a read
 * falls back to the second copy and repairs the first, and a write orders the two copies by the
 * first copy's state.
 */
#include "platform/amBackup.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/amEeprom.h"
#include "platform/amLib.h"
#include "platform/bcLib.h"

// Above 0, errors are printed to stderr; above 1, DebugRecord also dumps the record descriptor and
// the id found in the image.
int amBackupDebugLevel = 0;

// Fields in order: device size, the alignment that both address and size must be multiples of, the
// read and write callbacks, and a copy callback left null here. The two SRAM devices route through
// the wrappers below with 4-byte alignment.
const AM_BACKUP_DEVICE amBackupDevInfo_MbEeprom = {0x2000, 1, amEepromRead, amEepromWrite, nullptr};
const AM_BACKUP_DEVICE amBackupDevInfo_BbBuSram = {0x40000, 4, amBackupWrapper_BbBuSramRead,
                                                   amBackupWrapper_BbBuSramWrite, nullptr};
const AM_BACKUP_DEVICE amBackupDevInfo_BbBuSram_2M = {0x200000, 4, amBackupWrapper_BbBuSramRead,
                                                      amBackupWrapper_BbBuSramWrite, nullptr};
// With no callbacks, reads and writes on this device pass the address check and then return
// AM_BACKUP_ERR_NO_FUNCTION.
const AM_BACKUP_DEVICE amBackupDevInfo_BbEeprom = {0x2000, 1, nullptr, nullptr, nullptr};

namespace {

bool l_started = false;
Uint32 l_crcTable[256];

// Only codes -1 to -9 count as device failures. The AM_BACKUP_ERR codes, -11 to -16, fall outside,
// so the Dup functions go on to the other copy after them.
bool IsDeviceError(int rc)
{
    return rc <= -1 && rc >= -9;
}

Uint32 StoredCrc(const Uint8* p)
{
    return Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16 | Uint32(p[3]) << 24;
}

Uint32 RecordCrc(const AM_BACKUP_RECORD* record, const Uint8* p)
{
    // For a 16-byte record the CRC covers the 12 bytes from offset 4, including the id when there
    // is one. LayoutFits has already ensured m_Size is at least 4 whenever m_bCrc is set.
    return amCrc32RGet(l_crcTable, int(record->m_Size - 4), p + 4, 0xFFFFFFFFu);
}

// Room for the header the flags call for.
bool LayoutFits(const AM_BACKUP_RECORD* record)
{
    // For example, with both a CRC and an id the header needs 12 bytes, so a record of size 8
    // makes the callers return AM_BACKUP_ERR_ADDRESS.
    Uint32 header = (record->m_bCrc ? 4 : 0) + (record->m_bUniqId ? 8 : 0);
    return record->m_Size >= header;
}

// An id for a message: printable, at most 7 characters.
void PrintableId(const char* id, char* out)
{
    // out must hold 8 bytes. Copying stops at the first NUL, and any byte outside 0x20 to 0x7E
    // becomes '?'.
    int i = 0;
    for (; i < 7 && id[i] != '\0'; ++i) {
        out[i] = (id[i] >= 0x20 && id[i] < 0x7F) ? id[i] : '?';
    }
    out[i] = '\0';
}

void DebugRecord(const AM_BACKUP_RECORD* record, const Uint8* image)
{
    if (amBackupDebugLevel > 1) {
        char want[8];
        PrintableId(record->m_strUniqId, want);
        std::fprintf(stderr, "  Record = { StartAdr=%08X, Size=%X, bCrc=%c, UniqId=%s }\n",
                     record->m_StartAdr, record->m_Size, record->m_bCrc ? 'y' : 'n',
                     record->m_bUniqId ? want : "(none)");
        if (record->m_bUniqId) {
            char raw[9], now[8];
            // The stored id need not end in a NUL, so it is copied into a 9-byte buffer and
            // terminated before printing.
            std::memcpy(raw, image + (record->m_bCrc ? 4 : 0), 8);
            raw[8] = '\0';
            PrintableId(raw, now);
            std::fprintf(stderr, "  NewId=%s OldId=%s\n", want, now);
        }
    }
}

}  // namespace

int amBackupWrapper_BbBuSramRead(Uint32 address, void* buffer, Uint32 size)
{
    // Any negative result from the SRAM copy becomes AM_BACKUP_ERR_SRAM, and any other result
    // becomes 0.
    return bcSramCopyFrom(buffer, address, int(size)) < 0 ? AM_BACKUP_ERR_SRAM : 0;
}

int amBackupWrapper_BbBuSramWrite(const void* buffer, Uint32 address, Uint32 size)
{
    return bcSramCopyTo(address, buffer, int(size)) < 0 ? AM_BACKUP_ERR_SRAM : 0;
}

int amBackupInit()
{
    amCrc32RCreateTable(l_crcTable);
    l_started = true;
    return 0;
}

int amBackupExit()
{
    l_started = false;
    std::memset(l_crcTable, 0, sizeof(l_crcTable));
    return 0;
}

Bool amBackupIsValidAddress(const AM_BACKUP_DEVICE* device, Uint32 address, Uint32 size)
{
    if (device == nullptr || device->m_Align == 0) {
        return 0;
    }
    // The sum is taken in 64 bits so address plus size cannot wrap. For example, with size 0x40000
    // and alignment 4, address 0x3FFFC passes with size 4 but fails with size 8, and address 2
    // fails alignment. A zero alignment is rejected earlier, before the modulo.
    return uint64_t(device->m_Size) >= uint64_t(address) + size && device->m_Size >= size &&
           address % device->m_Align == 0 && size % device->m_Align == 0;
}

int amBackupRead(const AM_BACKUP_DEVICE* device, Uint32 address, void* buffer, Uint32 size)
{
    if (device == nullptr || buffer == nullptr) {
        return AM_BACKUP_ERR_ARGUMENT;
    }
    if (!amBackupIsValidAddress(device, address, size)) {
        if (amBackupDebugLevel > 0) {
            std::fprintf(stderr, "amBackupRead: invalid address.\n");
        }
        return AM_BACKUP_ERR_ADDRESS;
    }
    if (device->m_pfRead == nullptr) {
        return AM_BACKUP_ERR_NO_FUNCTION;
    }
    // The callback's result is returned unchanged, including any positive value.
    return device->m_pfRead(address, buffer, size);
}

int amBackupWrite(const AM_BACKUP_DEVICE* device, const void* buffer, Uint32 address, Uint32 size)
{
    if (device == nullptr || buffer == nullptr) {
        return AM_BACKUP_ERR_ARGUMENT;
    }
    if (!amBackupIsValidAddress(device, address, size)) {
        if (amBackupDebugLevel > 0) {
            std::fprintf(stderr, "amBackupWrite: invalid address.\n");
        }
        return AM_BACKUP_ERR_ADDRESS;
    }
    if (device->m_pfWrite == nullptr) {
        return AM_BACKUP_ERR_NO_FUNCTION;
    }
    return device->m_pfWrite(buffer, address, size);
}

int amBackupRecordCheckValid(const AM_BACKUP_RECORD* record, const void* buffer)
{
    if (record == nullptr || buffer == nullptr) {
        return AM_BACKUP_ERR_ARGUMENT;
    }
    if (!LayoutFits(record)) {
        return AM_BACKUP_ERR_ADDRESS;
    }
    const Uint8* p = static_cast<const Uint8*>(buffer);
    int rc = 0;
    // Both checks run. If both fail, the id error wins because it is assigned last.
    if (record->m_bCrc) {
        Uint32 stored = StoredCrc(p);
        Uint32 computed = RecordCrc(record, p);
        if (stored != computed) {
            if (amBackupDebugLevel > 0) {
                std::fprintf(stderr, "amBackupRecordCheckValid: crc error. NewCrc=%08X OldCrc=%08X\n",
                             computed, stored);
                DebugRecord(record, p);
            }
            rc = AM_BACKUP_ERR_CRC;
        }
    }
    if (record->m_bUniqId) {
        const char* stored = reinterpret_cast<const char*>(p + (record->m_bCrc ? 4 : 0));
        // strncmp stops at a NUL, so bytes after a terminator inside the 8-byte id are not
        // compared.
        if (std::strncmp(stored, record->m_strUniqId, 8) != 0) {
            if (amBackupDebugLevel > 0) {
                char now[8], want[8], raw[9];
                std::memcpy(raw, stored, 8);
                raw[8] = '\0';
                PrintableId(raw, now);
                PrintableId(record->m_strUniqId, want);
                std::fprintf(stderr, "amBackupRecordCheckValid: id error. NewId=%s OldId=%s\n", want,
                             now);
                DebugRecord(record, p);
            }
            rc = AM_BACKUP_ERR_ID;
        }
    }
    return rc;
}

int amBackupRecordValidate(const AM_BACKUP_RECORD* record, void* buffer)
{
    if (record == nullptr || buffer == nullptr) {
        return AM_BACKUP_ERR_ARGUMENT;
    }
    if (!LayoutFits(record)) {
        return AM_BACKUP_ERR_ADDRESS;
    }
    Uint8* p = static_cast<Uint8*>(buffer);
    // The id is written before the CRC because the CRC covers the id bytes; in the other order,
    // the stored CRC would cover the old id. An id of exactly 8 characters is stored without a
    // terminator.
    if (record->m_bUniqId) {
        char* id = reinterpret_cast<char*>(p + (record->m_bCrc ? 4 : 0));
        std::memset(id, 0, 8);
        std::strncpy(id, record->m_strUniqId, 8);
    }
    if (record->m_bCrc) {
        Uint32 crc = RecordCrc(record, p);
        p[0] = Uint8(crc);
        p[1] = Uint8(crc >> 8);
        p[2] = Uint8(crc >> 16);
        p[3] = Uint8(crc >> 24);
    }
    return 0;
}

int amBackupRecordRead(const AM_BACKUP_RECORD* record, void* buffer)
{
    if (record == nullptr || buffer == nullptr) {
        return AM_BACKUP_ERR_ARGUMENT;
    }
    int rc = amBackupRead(record->m_pDevInfo, record->m_StartAdr, buffer, record->m_Size);
    if (rc != 0) {
        // A positive callback result is mapped to AM_BACKUP_ERR_SRAM, so callers only ever see 0
        // or a negative code.
        return rc < 0 ? rc : AM_BACKUP_ERR_SRAM;
    }
    return amBackupRecordCheckValid(record, buffer);
}

int amBackupRecordWrite(void* buffer, const AM_BACKUP_RECORD* record)
{
    if (record == nullptr || buffer == nullptr) {
        return AM_BACKUP_ERR_ARGUMENT;
    }
    // This overwrites the header bytes in the caller's buffer before they are sent to the device.
    int rc = amBackupRecordValidate(record, buffer);
    if (rc != 0) {
        return rc;
    }
    return amBackupWrite(record->m_pDevInfo, buffer, record->m_StartAdr, record->m_Size);
}

int amBackupRecordReadDup(const AM_BACKUP_RECORD* records, void* buffer)
{
    if (records == nullptr || buffer == nullptr) {
        return AM_BACKUP_ERR_ARGUMENT;
    }
    int rc = amBackupRecordRead(&records[0], buffer);
    if (rc == 0 || IsDeviceError(rc)) {
        return rc;
    }
    // The second copy is read into the same buffer. On success, the first copy is rewritten from
    // it, with a fresh header, and the result of that write is returned.
    rc = amBackupRecordRead(&records[1], buffer);
    if (rc != 0) {
        return rc;
    }
    return amBackupRecordWrite(buffer, &records[0]);
}

int amBackupRecordWriteDup(void* buffer, const AM_BACKUP_RECORD* records)
{
    if (records == nullptr || buffer == nullptr) {
        return AM_BACKUP_ERR_ARGUMENT;
    }
    // One copy is always left whole: the copy written first is the one that
    // does not hold the only good contents, and a failed copy ends the write.
    int first = 1, second = 0;
    // The first copy is read into scratch space so the caller's buffer stays untouched. If that
    // read succeeds or fails at the device, the second copy is written first; if it fails a CRC,
    // id or other check, the first copy is written first.
    std::vector<Uint8> current(records[0].m_Size);
    int rc = amBackupRecordRead(&records[0], current.data());
    if (rc != 0 && !IsDeviceError(rc)) {
        first = 0;
        second = 1;
    }
    rc = amBackupRecordWrite(buffer, &records[first]);
    if (rc != 0) {
        return rc;
    }
    return amBackupRecordWrite(buffer, &records[second]);
}
