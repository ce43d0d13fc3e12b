#pragma once

#include <map>
#include <string>

#include "service/load_csv.h"

// A computer-car tuning table: line 0 is a heading, field 1 of every other
// line names a parameter, the other fields hold its value per stage and
// slot. Cells lose their blanks and double quotes when read.
class clRaceParamCsv : protected clLoadCsv {
public:
    clRaceParamCsv(const char* hfile, const char* const* hkeys, int hkey_num);

    bool isLoaded() const { return !isError(); }
    const std::string& fileName() const { return m_file; }
    // A key is found on the first line, from line 1 down, whose key field
    // contains it; a key that no line carries reads the heading line.
    int keyLine(const char* hkey) const;
    bool hasKey(const char* hkey) const { return m_key_line.count(hkey) != 0; }

    // Checked conversions of one cell: empty, missing or non-numeric cells
    // read 0; a non-finite or overflowing number reads 0 with a message
    // naming the file, line, field, key and slot.
    float readFloat(int hline, int hfield, const char* hkey, int hslot) const;
    int readInt(int hline, int hfield, const char* hkey, int hslot) const;
    // As readFloat into *hout, but a value outside hlo..hhi, or one that does
    // not fit a float, is refused with a message naming the file, line and
    // field, and *hout keeps its built-in value.
    bool readFloatIn(int hline, int hfield, const char* hkey, int hslot, float hlo, float hhi, float* hout) const;

private:
    // False for a number that does not fit a float; empty and non-numeric
    // cells read 0. *hcell gets the cell's text.
    bool parseFloat_(int hline, int hfield, std::string* hcell, float* hout) const;

protected:
    std::string m_file;
    std::map<std::string, int> m_key_line;
};
