/*
 * Loads a whole text table into a NUL-terminated buffer and answers each cell lookup by rescanning
 * it. The constructor counts newlines into nMaxColumn and the most unquoted commas on any one line
 * into nMaxRow. getCell uses column as a line index and row as a field index. For a,b\nc,d\n,
 * nMaxColumn is 2 and nMaxRow is 1.
 */
#include "service/csv_load.h"

#include <cstdio>
#include <cstring>

#include "base/regular_file.h"

namespace {
// Designers' tables are a few kilobytes; anything near this is not one.
const long long kMaxTableBytes = 16LL << 20;
}  // namespace

clCsvLoad::clCsvLoad(const char* file_name)
{
    std::string bytes;
    std::string error;
    if (!readRegularFile(file_name, kMaxTableBytes, &bytes, &error)) {
        std::fprintf(stderr, "csv: %s\n", error.c_str());
        is_error = true;
        return;
    }
    const size_t length = bytes.size();
    // The zeroed extra byte terminates the text, and nStrSize counts it.
    m_str = new char[length + 1]();
    std::memcpy(m_str, bytes.data(), length);
    nStrSize = static_cast<int>(length) + 1;

    nMaxColumn = 0;
    nMaxRow = 0;
    bool quoted = false;  // not reset at a newline, as the tables were written
    int commas = 0;
    // A NUL in the file ends the count early, just as it ends getCell's scans.
    for (const char* p = m_str; p < m_str + length && *p != '\0'; ++p) {
        if (*p == '\n') {
            ++nMaxColumn;
            commas = 0;
        } else if (*p == '"') {
            quoted = !quoted;
        } else if (*p == ',' && !quoted) {
            if (++commas > nMaxRow) {
                nMaxRow = commas;
            }
        }
    }
}

clCsvLoad::~clCsvLoad() { delete[] m_str; }

std::string& clCsvLoad::getCell(std::string& out_str, int column, int row)
{
    out_str.clear();
    // column may equal nMaxColumn, which selects the text after the last newline; that text is
    // empty when the file ends with a newline.
    if (is_error || m_str == nullptr || column < 0 || row < 0 || column > nMaxColumn) {
        return out_str;
    }
    const char* end = m_str + nStrSize - 1;
    const char* p = m_str;
    for (int n = 0; n < column; ++p) {
        if (p >= end || *p == '\0') {
            return out_str;
        }
        if (*p == '\n') {
            ++n;
        }
    }
    if (p >= end || *p == '\0') {
        return out_str;
    }
    // Quote state restarts on each line here, unlike in the constructor's count.
    bool quoted = false;
    for (int n = 0; n < row; ++p) {
        if (p >= end || *p == '\0' || *p == '\n') {
            return out_str;
        }
        if (*p == '"') {
            quoted = !quoted;
        } else if (*p == ',' && !quoted) {
            ++n;
        }
    }
    const char* start = p;
    quoted = false;
    // Quotes stay in the cell, and only \n ends a line, so a carriage return before it stays in
    // the last field.
    while (p < end && *p != '\0' && *p != '\n' && !(*p == ',' && !quoted)) {
        if (*p == '"') {
            quoted = !quoted;
        }
        ++p;
    }
    std::string cell(start, p);

    // Fold doubled quotes between the first and the last quote of the cell;
    // a lone inner quote stays as it is.
    size_t first = cell.find('"');
    size_t last = cell.rfind('"');
    if (first == std::string::npos || first == last) {
        out_str = cell;
        return out_str;
    }
    out_str.assign(cell, 0, first + 1);
    // Example: "a""b" gives first 0 and last 5; the doubled pair at 2 and 3 becomes one quote,
    // giving "a"b".
    for (size_t i = first + 1; i < last; ++i) {
        out_str += cell[i];
        if (cell[i] == '"' && i + 1 < last && cell[i + 1] == '"') {
            ++i;
        }
    }
    out_str.append(cell, last, std::string::npos);
    return out_str;
}
