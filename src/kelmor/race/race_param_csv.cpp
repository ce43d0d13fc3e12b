/*
 * Reads a computer-car tuning table through clLoadCsv, with each cell trimmed of blanks and double
 * quotes. The constructor maps each requested key to the line that carries it. The read methods
 * then convert single cells with range checks, reporting any refused value on stderr and falling
 * back to 0 or to the caller's value. If loading fails, no keys are mapped.
 */
#include "kelmor/race/race_param_csv.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

clRaceParamCsv::clRaceParamCsv(const char* hfile, const char* const* hkeys, int hkey_num)
    : clLoadCsv(hfile, trimDoubleQuotationAndSpace), m_file(hfile)
{
    if (isError()) {
        return;
    }
    std::string cell;
    for (int k = 0; k < hkey_num; ++k) {
        int line = 1;
        // The search uses m_max_column as the line count. A key matches as a substring, so the key
        // SPEED also matches a line named MAX_SPEED. The first match wins.
        for (; line < m_max_column; ++line) {
            if (getCell(cell, line, 1).find(hkeys[k]) != std::string::npos) {
                break;
            }
        }
        if (line < m_max_column) {
            m_key_line[hkeys[k]] = line;
        } else {
            std::fprintf(stderr, "%s: no line for key %s; it reads the heading line\n", hfile, hkeys[k]);
        }
    }
}

int clRaceParamCsv::keyLine(const char* hkey) const
{
    std::map<std::string, int>::const_iterator it = m_key_line.find(hkey);
    return it == m_key_line.end() ? 0 : it->second;
}

bool clRaceParamCsv::parseFloat_(int hline, int hfield, std::string* hcell, float* hout) const
{
    getCell(*hcell, hline, hfield);
    *hout = 0.0f;
    if (hcell->empty()) {
        return true;
    }
    const char* s = hcell->c_str();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s, &end);
    // A cell with no leading number reads 0 and is accepted. Trailing text is ignored, so 1.5abc
    // reads 1.5.
    if (end == s) {
        return true;
    }
    // ERANGE with a small magnitude is an underflow and is accepted as a tiny value. The limit
    // here is FLT_MAX, so 1e39 is refused.
    bool overflow = errno == ERANGE && std::fabs(v) > 1.0;
    if (overflow || !std::isfinite(v) || std::fabs(v) > 3.4028234663852886e38) {
        return false;
    }
    *hout = static_cast<float>(v);
    return true;
}

float clRaceParamCsv::readFloat(int hline, int hfield, const char* hkey, int hslot) const
{
    std::string cell;
    float v;
    // A refused cell still returns 0, because parseFloat_ zeroes the output first.
    if (!parseFloat_(hline, hfield, &cell, &v)) {
        std::fprintf(stderr, "%s: line %d field %d (key %s slot %d): value %s is out of range; it reads 0\n",
                     m_file.c_str(), hline, hfield, hkey, hslot, cell.c_str());
    }
    return v;
}

bool clRaceParamCsv::readFloatIn(int hline, int hfield, const char* hkey, int hslot, float hlo, float hhi,
                                 float* hout) const
{
    std::string cell;
    float v;
    // The range is inclusive at both ends. On refusal, *hout is never written.
    if (!parseFloat_(hline, hfield, &cell, &v) || !(v >= hlo && v <= hhi)) {
        std::fprintf(stderr,
                     "%s: line %d field %d (key %s slot %d): value %s is outside %g to %g; the built-in value is kept\n",
                     m_file.c_str(), hline, hfield, hkey, hslot, cell.c_str(), hlo, hhi);
        return false;
    }
    *hout = v;
    return true;
}

int clRaceParamCsv::readInt(int hline, int hfield, const char* hkey, int hslot) const
{
    std::string cell;
    getCell(cell, hline, hfield);
    if (cell.empty()) {
        return 0;
    }
    const char* s = cell.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (end == s) {
        return 0;
    }
    // long can be wider than int, so 3000000000 may parse yet still be refused here.
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN) {
        std::fprintf(stderr, "%s: line %d field %d (key %s slot %d): value %s is out of range; it reads 0\n",
                     m_file.c_str(), hline, hfield, hkey, hslot, s);
        return 0;
    }
    return static_cast<int>(v);
}
