#include <sys/stat.h>

#include <vector>

#include "platform_fixture.h"

namespace {

// Bytes step by 3 from the seed and wrap modulo 256, so neighbours differ and a shifted or dropped
// byte shows in the read-back.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> r(n);
    for (size_t i = 0; i < n; ++i) {
        r[i] = uint8_t(seed + i * 3);
    }
    return r;
}

}  // namespace

// Only these three fields are compared. EXPECT_EQ on vectors of writes needs this operator, and
// PrintTo makes a mismatch readable.
static bool operator==(const EepromStandinWrite& a, const EepromStandinWrite& b)
{
    return a.bPage == b.bPage && a.Address == b.Address && a.Length == b.Length;
}

static void PrintTo(const EepromStandinWrite& w, std::ostream* out)
{
    *out << (w.bPage ? "page " : "byte ") << std::hex << w.Address << std::dec << " x" << w.Length;
}

using PlatformEeprom = PlatformTest;

TEST_F(PlatformEeprom, WritesSplitAtPageBoundariesOrGoByteByByte)
{
    struct Case {
        unsigned long funcs;
        Uint32 address;
        std::vector<EepromStandinWrite> writes;
    } cases[] = {
        {0x0FFF0000, 0x0B0, {{true, 0x0B0, 16}, {true, 0x0C0, 4}}},
        {0x0FFF0000, 0x0B8, {{true, 0x0B8, 8}, {true, 0x0C0, 12}}},
        {0x0FFF0000, 0x1FFC, {{true, 0x1FFC, 4}}},
    };
    // Pages are 16 bytes: 20 bytes at 0x0B0 give 16 plus 4, and 20 at 0x0B8 give 8 up to 0x0C0
    // plus 12. Four bytes at 0x1FFC end exactly at 0x2000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Resetting per case keeps only this case's writes in the log.
        eepromStandinReset();
        eepromStandinConfig().Funcs = c.funcs;
        ASSERT_EQ(0, amEepromInit());
        std::vector<uint8_t> data = Pattern(c.address == 0x1FFC ? 4 : 20, uint8_t(c.address));
        ASSERT_EQ(0, amEepromWrite(data.data(), c.address, Uint32(data.size())));
        EXPECT_EQ(c.writes, eepromStandinWrites());
        std::vector<uint8_t> back(data.size());
        ASSERT_EQ(0, amEepromRead(c.address, back.data(), Uint32(back.size())));
        EXPECT_EQ(data, back);
        amEepromExit();
    }

    // Without the block-read capability the same bytes go one at a time.
    eepromStandinReset();
    eepromStandinConfig().Funcs = 0x0FFF0000 & ~0x04000000ul;
    ASSERT_EQ(0, amEepromInit());
    std::vector<uint8_t> data = Pattern(20, 9);
    ASSERT_EQ(0, amEepromWrite(data.data(), 0x0B0, 20));
    ASSERT_EQ(20u, eepromStandinWrites().size());
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ((EepromStandinWrite{false, uint16_t(0x0B0 + i), 1}), eepromStandinWrites()[i]);
    }
    std::vector<uint8_t> back(20);
    ASSERT_EQ(0, amEepromRead(0x0B0, back.data(), 20));
    EXPECT_EQ(data, back);
}

TEST_F(PlatformEeprom, StartNeedsTheAdapterAndItsCapabilities)
{
    struct Case {
        bool missing;
        unsigned long funcs;
        int code;
    } cases[] = {
        {true, 0x0FFF0000, -1},
        {false, 0x0FFF0000 & ~0x00020000ul, -2},  // no byte read
        {false, 0x0FFF0000 & ~0x08000000ul, -2},  // no block write
        {false, 0x00520000 | 0x08000000, 0},
    };
    for (const Case& c : cases) {
        eepromStandinReset();
        eepromStandinConfig().bMissing = c.missing;
        eepromStandinConfig().Funcs = c.funcs;
        // Stopping after each case lets the next start clean. The last case shows a reduced
        // capability set is still enough.
        EXPECT_EQ(c.code, amEepromInit()) << std::hex << c.funcs;
        amEepromExit();
    }
    uint8_t byte;
    EXPECT_EQ(-1, amEepromRead(0, &byte, 1));  // not started
}

TEST_F(PlatformEeprom, BusyPartIsRetriedForTenMilliseconds)
{
    ASSERT_EQ(0, amEepromInit());
    std::vector<uint8_t> data = Pattern(48, 1);
    // Three pages back to back: each waits out the previous write cycle.
    ASSERT_EQ(0, amEepromWrite(data.data(), 0x100, 48));
    // The subtraction removes the fake clock's starting value. Writing the second and third page
    // must each wait at least 5000 us for the previous cycle.
    EXPECT_GE(m_clock.monotonicUs() - 1000000000, 2 * 5000);

    // With the part stuck busy the first write still succeeds, and the next one retries for 10 to
    // 20 ms of fake time before returning -5. A read then returns -3.
    eepromStandinConfig().bStuckBusy = true;
    amEepromExit();
    ASSERT_EQ(0, amEepromInit());
    ASSERT_EQ(0, amEepromWrite(data.data(), 0x200, 1));
    int64_t before = m_clock.monotonicUs();
    EXPECT_EQ(-5, amEepromWrite(data.data(), 0x210, 1));
    EXPECT_GE(m_clock.monotonicUs() - before, 10000);
    EXPECT_LT(m_clock.monotonicUs() - before, 20000);
    uint8_t byte;
    EXPECT_EQ(-3, amEepromRead(0x200, &byte, 1));
}

TEST_F(PlatformEeprom, ReadErrorsAndArguments)
{
    // With FailReadsFrom 3 a 3-byte read still succeeds, while the following read returns -4.
    eepromStandinConfig().FailReadsFrom = 3;
    ASSERT_EQ(0, amEepromInit());
    uint8_t buffer[8];
    EXPECT_EQ(0, amEepromRead(0, buffer, 3));
    EXPECT_EQ(-4, amEepromRead(0, buffer, 1));
    EXPECT_EQ(-1, amEepromRead(0, nullptr, 1));
    EXPECT_EQ(-1, amEepromWrite(nullptr, 0, 1));
    EXPECT_EQ(0, amEepromRead(0, buffer, 0));
}

TEST_F(PlatformEeprom, RecordsSurviveARestart)
{
    ASSERT_EQ(0, amEepromInit());
    amBackupInit();
    const AM_BACKUP_RECORD credit[2] = {
        {&amBackupDevInfo_MbEeprom, 0x100, 0x40, 1, 0, ""},
        {&amBackupDevInfo_MbEeprom, 0x300, 0x40, 1, 0, ""},
    };
    std::vector<uint8_t> record = Pattern(0x40, 42);
    ASSERT_EQ(0, amBackupRecordWriteDup(record.data(), credit));
    amEepromExit();

    struct stat st;
    // After the first stop the backing file spans the whole 0x2000-byte part, not just the bytes
    // written.
    ASSERT_EQ(0, stat(eepromStandinPath().c_str(), &st));
    EXPECT_EQ(0x2000, st.st_size);

    ASSERT_EQ(0, amEepromInit());
    std::vector<uint8_t> back(0x40);
    ASSERT_EQ(0, amBackupRecordReadDup(credit, back.data()));
    EXPECT_EQ(record, back);
    // Never written: the part reads as erased, which no CRC matches.
    const AM_BACKUP_RECORD unused[2] = {
        {&amBackupDevInfo_MbEeprom, 0x170, 0x10, 1, 0, ""},
        {&amBackupDevInfo_MbEeprom, 0x370, 0x10, 1, 0, ""},
    };
    // Both copies hold erased bytes, so neither passes its check and the duplicated read returns
    // -14.
    EXPECT_EQ(-14, amBackupRecordReadDup(unused, back.data()));
}
