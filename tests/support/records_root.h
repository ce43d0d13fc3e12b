#pragma once

#include <cstdint>
#include <vector>

#include "support/test_support.h"

namespace testsupport {

// Backup SRAM in a folder of the test's own (the path root), with the
// baseboard open on it, for tests that start the records from backup memory.
class RecordsRoot {
public:
    RecordsRoot();
    ~RecordsRoot();
    RecordsRoot(const RecordsRoot&) = delete;
    RecordsRoot& operator=(const RecordsRoot&) = delete;

    // The records gone and the baseboard opened again, as the next start of
    // the program finds them.
    void restart();
    // The stored bytes of main-record copy 0 or 1.
    std::vector<uint8_t> mainCopy(int hcopy) const;

private:
    TempDir m_dir;
};

}  // namespace testsupport
