/*
 * Checks the record CRC and the microsecond timer as plain functions, then starts and stops the
 * library with amLibInit and amLibExit. The PlatformLib cases first set the wall clock and the
 * port and baseboard configurations, so that the start finds exactly the devices each case
 * expects.
 */
#include <cstring>

#include "datawriter/demo_tree.h"
#include "platform_fixture.h"

TEST(PlatformCrc, CheckValuesOfTheRecordCrc)
{
    Uint32 table[256];
    amCrc32RCreateTable(table);
    // The records' CRC is the standard CRC-32 without the final inversion.
    EXPECT_EQ(0xCADBBE3Du, amCrc32RGet(table, 3, "abc", 0xFFFFFFFFu));
    // The standard CRC-32 check value of "123456789" is 0xCBF43926 after the final inversion, so
    // the register without that inversion is its complement.
    EXPECT_EQ(~0xCBF43926u, amCrc32RGet(table, 9, "123456789", 0xFFFFFFFFu));
    // A length of zero reads nothing and returns the seed unchanged.
    EXPECT_EQ(0x12345678u, amCrc32RGet(table, 0, "", 0x12345678u));
    // Continuing from a partial result gives the same register.
    Uint32 part = amCrc32RGet(table, 4, "1234", 0xFFFFFFFFu);
    // Seeding the second call with the first result equals one pass over all nine bytes, so a
    // record can be checked in pieces.
    EXPECT_EQ(~0xCBF43926u, amCrc32RGet(table, 5, "56789", part));
}

TEST(PlatformTimer, DifferencesInMicroseconds)
{
    // diff is later minus earlier in microseconds: 11*1000000+14999 minus 10*1000000+999999 gives
    // 15000, and {2147, 483648} is 2^31 us, which wraps to INT32_MIN.
    struct Case {
        AM_LIB_TIME earlier, later;
        Sint32 diff;
    } cases[] = {
        {{10, 999999}, {11, 14999}, 15000},
        {{11, 14999}, {10, 999999}, -15000},
        {{5, 0}, {5, 0}, 0},
        // 2^31 us and more overflow the 32-bit result.
        {{0, 0}, {2147, 483648}, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.diff, amTimerDiffUsec(&c.earlier, &c.later))
            << c.earlier.Sec << "." << c.earlier.Usec << " to " << c.later.Sec << "." << c.later.Usec;
    }
    AM_LIB_TIME t = {1, 2};
    // A null time on either side gives -1, and amTimerGet given null returns null.
    EXPECT_EQ(-1, amTimerDiffUsec(nullptr, &t));
    EXPECT_EQ(-1, amTimerDiffUsec(&t, nullptr));
    EXPECT_EQ(nullptr, amTimerGet(nullptr));
}

using PlatformLib = PlatformTest;

TEST_F(PlatformLib, TimerReadsTheTimeOfDay)
{
    // The wall time is in microseconds; amTimerGet splits it into Sec and Usec and returns its
    // argument.
    m_clock.setWall(1700000123LL * 1000000 + 456789);
    AM_LIB_TIME t;
    ASSERT_EQ(&t, amTimerGet(&t));
    EXPECT_EQ(1700000123, t.Sec);
    EXPECT_EQ(456789, t.Usec);
}

TEST_F(PlatformLib, StartFindsPortBasesAndBaseboard)
{
    portioStandinConfig().GpioBase = 0xF000;
    portioStandinConfig().SecondBase = 0x0800;
    // Null settings run both the port-base lookup and the baseboard step, and the I/O privilege
    // level is 3 only while started.
    ASSERT_EQ(0, amLibInit(nullptr));
    EXPECT_TRUE(amLibIsStarted());
    EXPECT_TRUE(amLibIsPortBaseKnown());
    EXPECT_EQ(0xF000, amLibGetGpioBase());  // 0xF001 in the configuration
    EXPECT_EQ(0x0800, amLibGetSecondBase());
    EXPECT_TRUE(amLibIsBasebdAvailable());
    EXPECT_EQ(3, portioStandinIopl());

    amLibExit();
    EXPECT_FALSE(amLibIsStarted());
    EXPECT_FALSE(amLibIsBasebdAvailable());
    EXPECT_EQ(0, portioStandinIopl());
}

TEST_F(PlatformLib, StartFailuresClearOnlyTheirFlag)
{
    // A failing step only clears its own flag: amLibInit still returns 0 and reports started.
    portioStandinConfig().bLpcAbsent = true;
    bbStandinConfig().bMissing = true;
    ASSERT_EQ(0, amLibInit(nullptr));
    EXPECT_TRUE(amLibIsStarted());
    EXPECT_FALSE(amLibIsPortBaseKnown());
    EXPECT_FALSE(amLibIsBasebdAvailable());
    amLibExit();

    // Settings can leave both steps out.
    bbStandinConfig().bMissing = false;
    portioStandinConfig().bLpcAbsent = false;
    // All-zero settings skip both steps, so neither flag is set although both devices would
    // answer.
    AM_LIB_SETTINGS settings = {0, 0, 0};
    ASSERT_EQ(0, amLibInit(&settings));
    EXPECT_FALSE(amLibIsPortBaseKnown());
    EXPECT_FALSE(amLibIsBasebdAvailable());
}

TEST_F(PlatformLib, RefusedPortAccessFailsTheStartFromTheSettingsFile)
{
    std::string error;
    ASSERT_TRUE(demodata::writeFile(m_dir / "var/lib/kelmor/standin/portio.conf",
                                    "# cabinet without port access\niopl refused\n", &error));
    EXPECT_EQ(-1, amLibInit(nullptr));
    EXPECT_TRUE(amLibIsStarted());  // stays set even so
    EXPECT_FALSE(amLibIsBasebdAvailable());
}
