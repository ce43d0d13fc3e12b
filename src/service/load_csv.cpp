/*
 * Reads a whole file into memory, then splits it in two passes: the first fixes the table's size,
 * and the second cuts each line at commas into a fixed number of trimmed strings. getCell then
 * only copies from that grid. A failed read leaves the grid empty, so every cell reads as an empty
 * string.
 */
#include "service/load_csv.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "base/regular_file.h"

namespace {
// Designers' tables are a few kilobytes; anything near this is not one.
const long long kMaxTableBytes = 16LL << 20;
}  // namespace

clLoadCsv::clLoadCsv(const char* file_name, int load_flags) : m_load_flags(load_flags)
{
    std::string bytes;
    std::string error;
    if (!readRegularFile(file_name, kMaxTableBytes, &bytes, &error)) {
        std::fprintf(stderr, "csv: %s\n", error.c_str());
        m_error = true;
        return;
    }
    std::istringstream in(bytes);
    // First pass: the lines up to the first empty one, and the width of the
    // first line that has a comma.
    std::string line;
    // Stays -1 until a line with a comma is found; e.g. 'a,b,c' then 'd,e' gives 2 lines of width
    // 3, and 'd,e' keeps its third cell empty.
    int commas = -1;
    while (std::getline(in, line) && !line.empty()) {
        ++m_max_column;
        if (commas < 0) {
            long n = std::count(line.begin(), line.end(), ',');
            if (n > 0) {
                commas = static_cast<int>(n);
            }
        }
    }
    m_max_row = commas < 0 ? 1 : commas + 1;
    m_cell_list.resize(static_cast<size_t>(m_max_column));

    // The first pass ended the stream, so the fail state is cleared before rewinding.
    in.clear();
    in.seekg(0);
    for (int k = 0; k < m_max_column && std::getline(in, line) && !line.empty(); ++k) {
        std::vector<std::string>& cells = m_cell_list[static_cast<size_t>(k)];
        cells.assign(static_cast<size_t>(m_max_row), std::string());
        size_t start = 0;
        size_t cell = 0;
        for (;;) {
            size_t comma = line.find(',', start);
            if (comma == std::string::npos) {
                trim_(cells[cell], line, start, std::string::npos);
                break;
            }
            trim_(cells[cell], line, start, comma - start);
            start = comma + 1;
            // Cells past the width are dropped: with width 3, '1,2,3,4' keeps 1, 2 and 3.
            if (++cell >= cells.size()) {
                break;
            }
        }
    }
}

std::string& clLoadCsv::getCell(std::string& out_str, int column, int row) const
{
    out_str.clear();
    if (column < 0 || row < 0 || column >= m_max_column || row >= m_max_row) {
        return out_str;
    }
    const std::vector<std::string>& cells = m_cell_list[static_cast<size_t>(column)];
    if (static_cast<size_t>(row) < cells.size()) {
        out_str = cells[static_cast<size_t>(row)];
    }
    return out_str;
}

std::string& clLoadCsv::trim_(std::string& out_str, const std::string& str, size_t position, size_t count) const
{
    out_str = str.substr(position, count);
    // The flags are compared whole, not as bits. Spaces are removed everywhere in the cell, so ' a
    // b ' becomes 'ab'. Quotes go only after splitting, so a comma between quotes still splits.
    bool spaces = m_load_flags == trimSpace || m_load_flags == trimDoubleQuotationAndSpace;
    bool quotes = m_load_flags == trimDoubleQuotation || m_load_flags == trimDoubleQuotationAndSpace;
    if (spaces) {
        out_str.erase(std::remove(out_str.begin(), out_str.end(), ' '), out_str.end());
    }
    if (quotes) {
        out_str.erase(std::remove(out_str.begin(), out_str.end(), '"'), out_str.end());
    }
    return out_str;
}
