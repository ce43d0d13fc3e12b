#pragma once

#include "platform/amBackup.h"
#include "platform/amEeprom.h"
#include "platform/amLib.h"
#include "platform/bcLib.h"
#include "standin/baseboard/baseboard_standin.h"
#include "standin/i2c/eeprom_standin.h"
#include "standin/portio/portio_standin.h"
#include "support/test_support.h"

// A test with its own path root (where the stand-ins keep their files), a
// clock that moves only when something waits on it, and the stand-ins at
// their defaults.
class PlatformTest : public testsupport::RootedTest {
protected:
    void SetUp() override
    {
        RootedTest::SetUp();
        amLibSetClock(m_clock);
        bbStandinReset();
        eepromStandinReset();
        portioStandinReset();
    }
    void TearDown() override
    {
        amEepromExit();
        bcLibExit();
        amBackupExit();
        amLibExit();
        bbStandinReset();
        eepromStandinReset();
        portioStandinReset();
        amLibSetClock(clClock::system());
        RootedTest::TearDown();
    }

    // Starts the baseboard library on a driver of the given version.
    void StartBaseboard(uint8_t major, uint8_t minor)
    {
        bbStandinConfig().Version[0] = major;
        bbStandinConfig().Version[1] = minor;
        ASSERT_EQ(1, bcLibInit());
    }

    testsupport::FakeClock m_clock;
};
