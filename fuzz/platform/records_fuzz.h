#pragma once

// What the records' fuzz targets share: backup memory in the baseboard
// stand-in's SRAM file under a folder of this run's own, the platform
// library on a fake clock, the main image's two records, and the input read
// as little-endian words (zeros past its end).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/root_path.h"
#include "platform/amBackup.h"
#include "platform/bcLib.h"
#include "support/test_support.h"

namespace recordsfuzz {

const size_t MAIN_SIZE = 4316;

const AM_BACKUP_RECORD kMain[2] = {
    {&amBackupDevInfo_BbBuSram, 0xC000, MAIN_SIZE, 1, 1, "KEL1-5"},
    {&amBackupDevInfo_BbBuSram, 0xD0DC, MAIN_SIZE, 1, 1, "KEL1-5"},
};

inline testsupport::FakeClock*& clock()
{
    static testsupport::FakeClock* s_clock = nullptr;
    return s_clock;
}

inline int32_t word(const uint8_t* data, size_t size, size_t at)
{
    int32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= int32_t(at + i < size ? data[at + i] : 0) << (8 * i);
    return v;
}

// The start of a run: 0, or 1 when the platform library did not start.
inline int start()
{
    char root[] = "/tmp/kelmor-fuzz-records-XXXXXX";
    if (mkdtemp(root) == nullptr) return 1;
    SetRootPath(root);
    amBackupInit();
    clock() = new testsupport::FakeClock();
    return bcLibInit() == 1 ? 0 : 1;
}

// The input's first bytes as the main image, sealed with valid CRCs and ids
// in both copies; the region byte is the cabinet's own, as another region
// only resets the platform.
inline void storeMain(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> main(MAIN_SIZE, 0);
    std::memcpy(main.data(), data, size < main.size() ? size : main.size());
    main[12] = 0;
    amBackupRecordWriteDup(main.data(), kMain);
}

}  // namespace recordsfuzz
