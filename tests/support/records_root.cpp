#include "support/records_root.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "kelmor/records/game_records.h"
#include "base/root_path.h"
#include "platform/amBackup.h"
#include "platform/bcLib.h"
#include "standin/baseboard/baseboard_standin.h"

namespace testsupport {

RecordsRoot::RecordsRoot()
{
    SetRootPath(m_dir.path());
    bbStandinReset();
    amBackupInit();
    EXPECT_EQ(1, bcLibInit());
}

RecordsRoot::~RecordsRoot()
{
    bcLibExit();
    amBackupExit();
    bbStandinReset();
    SetRootPath("");
}

void RecordsRoot::restart()
{
    RecordsDestroy();
    bcLibExit();
    EXPECT_EQ(1, bcLibInit());
}

std::vector<uint8_t> RecordsRoot::mainCopy(int hcopy) const
{
    std::ifstream in(bbStandinSramPath(), std::ios::binary);
    std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)), {});
    // Copy 0 is read at the lower offset and any other hcopy at the higher one, each a 4316-byte
    // slice.
    const size_t at = hcopy == 0 ? 0xC000 : 0xD0DC;
    if (all.size() < at + 4316) {
        ADD_FAILURE() << bbStandinSramPath() << ": too short";
        return {};
    }
    return std::vector<uint8_t>(all.begin() + long(at), all.begin() + long(at) + 4316);
}

}  // namespace testsupport
