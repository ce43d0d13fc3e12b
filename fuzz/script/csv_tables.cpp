// Feeds arbitrary bytes to both CSV readers as a table file and reads every
// cell they report, and some they do not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "service/csv_load.h"
#include "service/load_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string path = "/tmp/kelmor-fuzz-csv-" + std::to_string(getpid()) + ".csv";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    std::string cell;
    clCsvLoad a(path.c_str());
    for (int c = -1; c <= a.maxColumn() + 1 && c < 64; ++c) {
        for (int r = -1; r <= a.maxRow() + 1 && r < 64; ++r) {
            a.getCell(cell, c, r);
        }
    }
    for (int mode = 0; mode <= 3; ++mode) {
        clLoadCsv b(path.c_str(), mode);
        for (int c = -1; c <= b.maxColumn() && c < 64; ++c) {
            for (int r = -1; r <= b.maxRow() && r < 64; ++r) {
                b.getCell(cell, c, r);
            }
        }
    }
    std::remove(path.c_str());
    return 0;
}
