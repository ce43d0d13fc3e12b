/*
 * Tests duplicated backup records on one in-memory device and on the baseboard SRAM. l_mem is
 * shared state that MemRead and MemWrite serve through kMemDevice: every address is logged in
 * order, and one chosen address fails either on read or, with failOnWrite, on write. SetUp and
 * every table case reset it. Store builds a valid image from Payload through
 * amBackupRecordValidate, Spoil damages it in one of four ways, and SeedOf recovers which payload
 * a copy holds. Together they let each case tell which copy the library returned, which copy it
 * rewrote and in what order it wrote.
 */
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform_fixture.h"

namespace {

// A device in memory whose reads and writes can fail at chosen addresses.
struct MemoryDevice {
    // Sized to match the 0x1000 of kMemDevice; MemRead and MemWrite copy without a range check, so
    // the refusals in RawAccessChecksArgumentsAndAddresses come from amBackupRead and
    // amBackupWrite.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(0x1000, 0);
    std::vector<Uint32> reads, writes;  // addresses, in order
    // 0xFFFFFFFF lies outside the device, so by default no access fails.
    Uint32 failAddress = 0xFFFFFFFF;
    int failCode = 0;
    bool failOnWrite = false;
} l_mem;

int MemRead(Uint32 address, void* buffer, Uint32 size)
{
    l_mem.reads.push_back(address);
    // Reads fail only while failOnWrite is off, so one failAddress arms either reads or writes,
    // never both.
    if (!l_mem.failOnWrite && address == l_mem.failAddress) {
        return l_mem.failCode;
    }
    std::memcpy(buffer, l_mem.bytes.data() + address, size);
    return 0;
}

int MemWrite(const void* buffer, Uint32 address, Uint32 size)
{
    l_mem.writes.push_back(address);
    if (l_mem.failOnWrite && address == l_mem.failAddress) {
        // Half the block is overwritten with 0xEE before the error code returns, so the copy being
        // written is left damaged and a later read must fall back to the other copy.
        std::memset(l_mem.bytes.data() + address, 0xEE, size / 2);  // torn
        return l_mem.failCode;
    }
    std::memcpy(l_mem.bytes.data() + address, buffer, size);
    return 0;
}

// The 4 matches the alignment the raw access cases expect: address 2 or size 6 is refused with
// -13.
const AM_BACKUP_DEVICE kMemDevice = {0x1000, 4, MemRead, MemWrite, nullptr};

// Two copies of one 0x40-byte record with the same id; the copy at 0x100 is the first one reads
// try.
const AM_BACKUP_RECORD kPair[2] = {
    {&kMemDevice, 0x100, 0x40, 1, 1, "ID-1"},
    {&kMemDevice, 0x200, 0x40, 1, 1, "ID-1"},
};

std::vector<uint8_t> Payload(uint8_t seed)
{
    std::vector<uint8_t> r(0x40);
    // Bytes 0 to 11 stay zero for amBackupRecordValidate to fill with the CRC and id, so seed 2
    // puts 14 in byte 12 and SeedOf gives 2 back.
    for (size_t i = 12; i < r.size(); ++i) {
        r[i] = uint8_t(seed + i);
    }
    return r;
}

// Puts a valid record image with the payload at address.
void Store(Uint32 address, uint8_t seed)
{
    std::vector<uint8_t> r = Payload(seed);
    // Validation writes the header in place; either entry of kPair would do, since both carry the
    // same id.
    amBackupRecordValidate(&kPair[0], r.data());
    std::memcpy(l_mem.bytes.data() + address, r.data(), r.size());
}

enum Damage { kGood, kBadCrc, kBadId, kBadBoth };

void Spoil(Uint32 address, Damage damage)
{
    uint8_t* p = l_mem.bytes.data() + address;
    if (damage == kBadCrc || damage == kBadBoth) {
        // Byte 40 lies in the payload, so the stored CRC no longer matches.
        p[40] ^= 0x01;  // payload changed, CRC kept
    }
    if (damage == kBadId) {
        std::vector<uint8_t> r(p, p + 0x40);
        AM_BACKUP_RECORD other = kPair[0];
        // Re-validating with another id of the same length gives a header whose CRC matches but
        // whose id does not.
        std::strcpy(other.m_strUniqId, "ID-2");
        amBackupRecordValidate(&other, r.data());  // right CRC, wrong id
        std::memcpy(p, r.data(), r.size());
    }
    if (damage == kBadBoth) {
        // Byte 4 is the first id byte, so kBadBoth has both a bad CRC and a bad id.
        p[4] = 'X';
    }
}

uint8_t SeedOf(const uint8_t* record)
{
    // Inverts Payload, whose byte 12 holds seed + 12.
    return uint8_t(record[12] - 12);
}

class PlatformBackup : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // l_mem is global and outlives each test, so it is reset before amBackupInit.
        l_mem = MemoryDevice();
        amBackupInit();
    }
};

}  // namespace

TEST_F(PlatformBackup, CheckNamesTheDamage)
{
    struct Case {
        Damage damage;
        int code;
    } cases[] = {{kGood, 0}, {kBadCrc, -14}, {kBadId, -15}, {kBadBoth, -15}};
    for (const Case& c : cases) {
        Store(0x100, 1);
        Spoil(0x100, c.damage);
        EXPECT_EQ(c.code, amBackupRecordCheckValid(&kPair[0], l_mem.bytes.data() + 0x100))
            << "damage " << c.damage;
    }
}

TEST_F(PlatformBackup, DuplicatedReadTakesAndRepairsFromTheSecondCopy)
{
    struct Case {
        const char* what;
        Damage first, second;
        int firstReadFails;   // device code of the first copy's read, 0 none
        int code;
        uint8_t seed;         // of the contents returned
        // True when any write happened, that is when the good second copy was copied over the
        // first.
        bool firstRewritten;
    } cases[] = {
        {"both good", kGood, kGood, 0, 0, 1, false},
        {"first CRC bad", kBadCrc, kGood, 0, 0, 2, true},
        {"first id bad", kBadId, kGood, 0, 0, 2, true},
        {"both bad, second CRC", kBadBoth, kBadCrc, 0, -14, 0, false},
        {"both bad, second id", kBadCrc, kBadId, 0, -15, 0, false},
        {"device error on the first", kGood, kGood, -4, -4, 0, false},
        {"SRAM error on the first", kGood, kGood, -12, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        l_mem = MemoryDevice();
        Store(0x100, 1);
        Store(0x200, 2);
        Spoil(0x100, c.first);
        Spoil(0x200, c.second);
        if (c.firstReadFails != 0) {
            l_mem.failAddress = 0x100;
            l_mem.failCode = c.firstReadFails;
        }
        std::vector<uint8_t> buffer(0x40);
        EXPECT_EQ(c.code, amBackupRecordReadDup(kPair, buffer.data()));
        if (c.code == 0) {
            EXPECT_EQ(c.seed, SeedOf(buffer.data()));
        }
        // Codes in (-10, 0), such as -4, stop the read at the first copy; -12 lies outside that
        // band and is treated like damage, falling through to the second copy and repairing the
        // first.
        if (c.firstReadFails > -10 && c.firstReadFails < 0) {
            EXPECT_EQ(std::vector<Uint32>{0x100}, l_mem.reads);  // the second is not tried
        }
        EXPECT_EQ(c.firstRewritten, !l_mem.writes.empty());
        if (c.firstRewritten) {
            // After a repair the two copies are byte for byte equal.
            EXPECT_EQ(0, std::memcmp(l_mem.bytes.data() + 0x100, l_mem.bytes.data() + 0x200, 0x40));
        }
    }
}

TEST_F(PlatformBackup, DuplicatedWriteLeavesOneGoodCopyWhateverFails)
{
    // With a good first copy the second is written first, so a torn write leaves the first whole;
    // a damaged first copy is written first instead, keeping the good second untouched.
    struct Case {
        const char* what;
        Damage firstBefore;
        Uint32 failAt;
        int failCode;
        int code;
        std::vector<Uint32> writes;
    } cases[] = {
        {"second copy first", kGood, 0xFFFFFFFF, 0, 0, {0x200, 0x100}},
        {"a damaged first copy is written first", kBadCrc, 0xFFFFFFFF, 0, 0, {0x100, 0x200}},
        {"SRAM error stops the write", kGood, 0x200, -12, -12, {0x200}},
        {"device error stops the write", kGood, 0x200, -5, -5, {0x200}},
        {"error on a damaged first copy", kBadId, 0x100, -12, -12, {0x100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        l_mem = MemoryDevice();
        Store(0x100, 1);
        Store(0x200, 1);
        Spoil(0x100, c.firstBefore);
        l_mem.failAddress = c.failAt;
        l_mem.failCode = c.failCode;
        // Failures now hit writes only, and the failing write tears its copy.
        l_mem.failOnWrite = true;

        std::vector<uint8_t> buffer = Payload(7);
        EXPECT_EQ(c.code, amBackupRecordWriteDup(buffer.data(), kPair));
        EXPECT_EQ(c.writes, l_mem.writes);
        // Some copy still reads whole: the old contents or the new.
        l_mem.failAddress = 0xFFFFFFFF;
        std::vector<uint8_t> back(0x40);
        ASSERT_EQ(0, amBackupRecordReadDup(kPair, back.data()));
        // On success the new seed 7 reads back; on failure the old seed 1 comes from whichever
        // copy escaped the torn write.
        EXPECT_EQ(c.code == 0 ? 7 : 1, SeedOf(back.data()));
    }
}

TEST_F(PlatformBackup, RawAccessChecksArgumentsAndAddresses)
{
    uint8_t buffer[16];
    // -11 is for a null device or buffer, -13 for a range past 0x1000 or a misaligned address or
    // size, and amBackupDevInfo_BbEeprom gives -16. 0xFFFFFFFC + 8 wraps to 4 in 32 bits yet is
    // refused, while 0xFF0 + 16 ends exactly at 0x1000 and is accepted.
    struct Case {
        const AM_BACKUP_DEVICE* device;
        Uint32 address, size;
        void* buffer;
        int code;
    } cases[] = {
        {nullptr, 0, 4, buffer, -11},
        {&kMemDevice, 0, 4, nullptr, -11},
        {&kMemDevice, 0x1000, 4, buffer, -13},
        {&kMemDevice, 0xFFC, 8, buffer, -13},
        {&kMemDevice, 0xFFFFFFFC, 8, buffer, -13},  // wraps past 32 bits
        {&kMemDevice, 2, 4, buffer, -13},
        {&kMemDevice, 0, 6, buffer, -13},
        {&amBackupDevInfo_BbEeprom, 0, 4, buffer, -16},
        {&kMemDevice, 0xFF0, 16, buffer, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, amBackupRead(c.device, c.address, c.buffer, c.size))
            << std::hex << c.address << " + " << c.size;
        // Writes must give the same code as reads for every case.
        EXPECT_EQ(c.code, amBackupWrite(c.device, c.buffer, c.address, c.size))
            << std::hex << c.address << " + " << c.size;
    }
}

TEST_F(PlatformBackup, GameImagesSitInSramWithTheirIds)
{
    StartBaseboard(0x01, 0x00);
    // The copies sit back to back: 0xC000 + 4316 is 0xD0DC, plus 4316 is 0xE1B8, and plus 60 is
    // 0xE1F4.
    const AM_BACKUP_RECORD main_image[2] = {
        {&amBackupDevInfo_BbBuSram, 0xC000, 4316, 1, 1, "KEL1-5"},
        {&amBackupDevInfo_BbBuSram, 0xD0DC, 4316, 1, 1, "KEL1-5"},
    };
    const AM_BACKUP_RECORD calibration[2] = {
        {&amBackupDevInfo_BbBuSram, 0xE1B8, 60, 1, 1, "KEL1-1"},
        {&amBackupDevInfo_BbBuSram, 0xE1F4, 60, 1, 1, "KEL1-1"},
    };
    std::vector<uint8_t> image(4316, 0x5A), cal(60, 0xA5);
    ASSERT_EQ(0, amBackupRecordWriteDup(image.data(), main_image));
    ASSERT_EQ(0, amBackupRecordWriteDup(cal.data(), calibration));
    // The write validates the caller's buffer in place: the id is zero-padded to 8 bytes at byte
    // 4, and the CRC over everything after the first 4 bytes goes little-endian into bytes 0 to 3.
    EXPECT_EQ(0, std::memcmp(image.data() + 4, "KEL1-5\0\0", 8));
    EXPECT_EQ(0, std::memcmp(cal.data() + 4, "KEL1-1\0\0", 8));
    Uint32 table[256];
    amCrc32RCreateTable(table);
    Uint32 crc = amCrc32RGet(table, 4316 - 4, image.data() + 4, 0xFFFFFFFFu);
    EXPECT_EQ((std::vector<uint8_t>{uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16),
                                    uint8_t(crc >> 24)}),
              std::vector<uint8_t>(image.begin(), image.begin() + 4));

    // After bcLibExit the file at bbStandinSramPath holds the whole 0x40000-byte SRAM with both
    // copies of both records.
    bcLibExit();
    std::ifstream in(bbStandinSramPath(), std::ios::binary);
    std::vector<uint8_t> sram((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(0x40000u, sram.size());
    for (Uint32 at : {0xC000u, 0xD0DCu}) {
        EXPECT_EQ(0, std::memcmp(sram.data() + at, image.data(), image.size())) << std::hex << at;
    }
    for (Uint32 at : {0xE1B8u, 0xE1F4u}) {
        EXPECT_EQ(0, std::memcmp(sram.data() + at, cal.data(), cal.size())) << std::hex << at;
    }

    // Without the baseboard the SRAM reports its failure.
    std::vector<uint8_t> back(4316);
    // With the baseboard library stopped, the SRAM device reports -12; after a restart on the
    // legacy interface the same bytes read back.
    EXPECT_EQ(-12, amBackupRecordReadDup(main_image, back.data()));
    StartBaseboard(0x00, 0x10);
    ASSERT_EQ(0, amBackupRecordReadDup(main_image, back.data()));
    EXPECT_EQ(image, back);

    // An address of 0x4002 and a size of 0x62 are not multiples of 4, so both calls refuse the
    // pair with -13.
    const AM_BACKUP_RECORD misaligned[2] = {
        {&amBackupDevInfo_BbBuSram, 0x4002, 0x60, 1, 0, ""},
        {&amBackupDevInfo_BbBuSram, 0x4080, 0x62, 1, 0, ""},
    };
    std::vector<uint8_t> small(0x64);
    EXPECT_EQ(-13, amBackupRecordReadDup(misaligned, small.data()));
    EXPECT_EQ(-13, amBackupRecordWriteDup(small.data(), misaligned));
}
