/*
 * Converts camera-table cells, fetched through clCsvLoad::getCell, to numbers, returning 0 when
 * the text doesn't convert.
 */
#include "kelmor/race/race_camera_table.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "service/csv_load.h"

namespace nsRaceCameraTable {

int cellInt(clCsvLoad& hcsv, int hline, int hfield)
{
    std::string s;
    hcsv.getCell(s, hline, hfield);
    // strtol sets errno only on overflow, so a stale ERANGE would otherwise reject a good cell.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // The range check matters where long is wider than int.
    if (end == s.c_str() || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        return 0;
    }
    return static_cast<int>(v);
}

float cellFloat(clCsvLoad& hcsv, int hline, int hfield)
{
    std::string s;
    hcsv.getCell(s, hline, hfield);
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (end == s.c_str() || !std::isfinite(v)) {
        return 0.0f;
    }
    return v;
}

}  // namespace nsRaceCameraTable
