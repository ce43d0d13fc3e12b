#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kelmor/records/game_records.h"
#include "kernel/app_system.h"
#include "platform/amBackup.h"
#include "platform/bcLib.h"
#include "standin/baseboard/baseboard_standin.h"
#include "support/test_support.h"

namespace recordstest {

// Where the four copies sit in backup SRAM, and their sizes.
constexpr uint32_t kMain[2] = {0xC000, 0xD0DC};
constexpr uint32_t kSmall[2] = {0xE1B8, 0xE1F4};
constexpr uint32_t kMainSize = 4316;
constexpr uint32_t kSmallSize = 60;

// CRC-32, reflected, polynomial 0xEDB88320, start 0xFFFFFFFF, no final
// inversion: computed here bit by bit, apart from the platform's table.
inline uint32_t crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int b = 0; b < 8; ++b) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c;
}

inline uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A record's bytes with its id and CRC in place.
inline std::vector<uint8_t> seal(std::vector<uint8_t> hbytes, const char* hid)
{
    std::memset(hbytes.data() + 4, 0, 8);
    std::memcpy(hbytes.data() + 4, hid, std::strlen(hid));
    put32(hbytes, 0, crc32(hbytes.data() + 4, hbytes.size() - 4));
    return hbytes;
}
inline bool sealed(const std::vector<uint8_t>& hcopy, const char* hid)
{
    char id[8] = {};
    std::memcpy(id, hid, std::strlen(hid));
    return u32(hcopy, 0) == crc32(hcopy.data() + 4, hcopy.size() - 4) && std::memcmp(hcopy.data() + 4, id, 8) == 0;
}

// Backup SRAM kept in a file under the test's own root, with the baseboard
// open on it, and the region of the cabinet.
class RecordsTest : public testsupport::RootedTest {
protected:
    void SetUp() override
    {
        RootedTest::SetUp();
        bbStandinReset();
        amBackupInit();
        ASSERT_EQ(1, bcLibInit());
        ASSERT_TRUE(clAppSystem::create());
    }
    void TearDown() override
    {
        RecordsDestroy();
        clAppSystem::destroy();
        bcLibExit();
        amBackupExit();
        bbStandinReset();
        RootedTest::TearDown();
    }
    void region(int hregion) { clAppSystem::getInstance().setRegionCode(static_cast<emRegionCode>(hregion)); }
    // The baseboard closed and opened again, as a new process finds it.
    void reopen()
    {
        bcLibExit();
        ASSERT_EQ(1, bcLibInit());
    }

    static std::vector<uint8_t> sram()
    {
        std::ifstream in(bbStandinSramPath(), std::ios::binary);
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
        b.resize(0x40000);
        return b;
    }
    static std::vector<uint8_t> copyAt(uint32_t hat, uint32_t hsize)
    {
        std::vector<uint8_t> all = sram();
        return std::vector<uint8_t>(all.begin() + hat, all.begin() + hat + hsize);
    }
    static void putAt(uint32_t hat, const std::vector<uint8_t>& hbytes)
    {
        std::fstream f(bbStandinSramPath(), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(hat);
        f.write(reinterpret_cast<const char*>(hbytes.data()), std::streamsize(hbytes.size()));
    }
};

}  // namespace recordstest
