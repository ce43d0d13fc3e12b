#include "datawriter/demo_tree.h"
#include "platform/amDipsw.h"
#include "platform_fixture.h"

namespace {

constexpr uint16_t kGpio = 0x0500;
constexpr uint16_t kSecond = 0x0400;

}  // namespace

class PlatformDipsw : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        ASSERT_EQ(kGpio, portioStandinConfig().GpioBase);
        ASSERT_EQ(kSecond, portioStandinConfig().SecondBase);
    }
    void TearDown() override
    {
        // Runs before the base teardown stops the library, and its result is ignored because tests
        // that never started the switches get -1.
        amDipswExit();
        PlatformTest::TearDown();
    }
};

TEST_F(PlatformDipsw, SwitchPinsMapToTheSwitchByte)
{
    ASSERT_EQ(0, amLibInit(nullptr));
    ASSERT_EQ(0, amDipswInit());
    struct Case {
        uint32_t lowPins;  // pins pulled low (switch closed)
        uint8_t byte;
    } cases[] = {
        {0, 0x00},
        {1u << 7, 0x08},
        {1u << 2, 0x01},
        {1u << 3, 0x02},
        {1u << 4, 0x04},
        {0xFu << 8, 0xF0},
        {1u << 9, 0x20},
        {(1u << 0) | (1u << 1) | (1u << 5) | (1u << 6) | (1u << 12), 0x00},  // not switch pins
        {0xFFFFFFFFu, 0xFF},
    };
    for (const Case& c : cases) {
        // Closed switches read low, so the register holds the complement of the closed pins. Pin 7
        // low gives bit 3 (0x08), and pins 2, 3 and 4 give bits 0 to 2.
        portioStandinSetRegister(kGpio + 0x38, ~c.lowPins);
        // Starting from 0x55 makes a call that left the byte alone fail the 0x00 cases.
        Uint8 byte = 0x55;
        ASSERT_EQ(0, amDipswGetData(&byte));
        EXPECT_EQ(c.byte, byte) << std::hex << c.lowPins;
    }
    EXPECT_EQ(-2, amDipswGetData(nullptr));
}

TEST_F(PlatformDipsw, LedsAreActiveLow)
{
    ASSERT_EQ(0, amLibInit(nullptr));
    ASSERT_EQ(0, amDipswInit());
    // Pins 19 and 20 start cleared and the rest hold a pattern, so each step shows that only those
    // two pins change.
    portioStandinSetRegister(kGpio + 0x0C, 0x12345678u & ~0x00180000u);
    const uint32_t others = 0x12345678u & ~0x00180000u;
    struct Step {
        uint32_t bits;
        uint32_t pins;  // levels of pins 19 and 20 after it
    } steps[] = {{1, 0x00100000}, {0, 0x00180000}, {2, 0x00080000}, {3, 0x00000000}};
    // A set bit pulls its pin low: bit 0 drives pin 19 and bit 1 drives pin 20. Bits 1 therefore
    // leaves only pin 20 high (0x00100000), and bits 3 leave both low.
    for (const Step& s : steps) {
        ASSERT_EQ(0, amDipswSetLed(s.bits));
        EXPECT_EQ(others | s.pins, portioStandinRegister(kGpio + 0x0C)) << s.bits;
    }
}

TEST_F(PlatformDipsw, StartClaimsThePinsAndStopGivesThemBack)
{
    portioStandinSetRegister(kGpio + 0x00, 0x0000A001);
    portioStandinSetRegister(kGpio + 0x30, 0x00000003);
    portioStandinSetRegister(kSecond + 0x34, 0x00000F80);
    ASSERT_EQ(0, amLibInit(nullptr));
    ASSERT_EQ(0, amDipswInit());
    // Start sets pins 19 and 20 at offset 0, ORs 0xF9C into offset 0x30 (0x3 becomes 0xF9F), and
    // sets the same bits at the second base's 0x34, keeping the 0xF80 already there.
    EXPECT_EQ(0x0018A001u, portioStandinRegister(kGpio + 0x00));
    EXPECT_EQ(0x00000F9Fu, portioStandinRegister(kGpio + 0x30));
    EXPECT_EQ(0x00000F9Cu | 0x00000F80u, portioStandinRegister(kSecond + 0x34));

    // Bits outside the switch and LED pins changed meanwhile are kept.
    portioStandinSetRegister(kGpio + 0x30, 0x00010F9F);
    // Stop puts the claimed bits back as they were before start and leaves all others. So bit 16
    // survives as 0x00010003, and the second base returns to 0xF80.
    ASSERT_EQ(0, amDipswExit());
    EXPECT_EQ(0x0000A001u, portioStandinRegister(kGpio + 0x00));
    EXPECT_EQ(0x00010003u, portioStandinRegister(kGpio + 0x30));
    EXPECT_EQ(0x00000F80u, portioStandinRegister(kSecond + 0x34));
}

TEST_F(PlatformDipsw, NothingWorksBeforeTheStartOrWithoutPortBases)
{
    Uint8 byte;
    EXPECT_EQ(-1, amDipswGetData(&byte));
    EXPECT_EQ(-1, amDipswSetLed(1));
    EXPECT_EQ(-1, amDipswExit());
    EXPECT_EQ(-1, amDipswInit());  // the library is not started

    // Without the LPC the library still starts, but the switch start fails and a later LED call
    // must leave the LED register untouched.
    portioStandinConfig().bLpcAbsent = true;
    ASSERT_EQ(0, amLibInit(nullptr));
    uint32_t leds = portioStandinRegister(kGpio + 0x0C);
    EXPECT_EQ(-1, amDipswInit());
    EXPECT_EQ(-1, amDipswSetLed(3));
    EXPECT_EQ(leds, portioStandinRegister(kGpio + 0x0C));
}

TEST_F(PlatformDipsw, SettingsFileSetsTheSwitches)
{
    std::string error;
    ASSERT_TRUE(demodata::writeFile(m_dir / "var/lib/kelmor/standin/portio.conf",
                                    "switches 0x0d\nbogus line\n", &error));
    ASSERT_EQ(0, amLibInit(nullptr));
    ASSERT_EQ(0, amDipswInit());
    Uint8 byte = 0;
    ASSERT_EQ(0, amDipswGetData(&byte));
    EXPECT_EQ(0x0D, byte);
    portioStandinSetSwitches(0x02);
    ASSERT_EQ(0, amDipswGetData(&byte));
    EXPECT_EQ(0x02, byte);
}
