#pragma once

#include <string>
#include <vector>

// A CSV table split once into strings, with no quoting rules; each cell may
// lose its spaces and double quotes. `column` counts lines, `row` cells.
class clLoadCsv {
public:
    enum {
        trimSpace = 1,
        trimDoubleQuotation = 2,
        trimDoubleQuotationAndSpace = 3,
    };

    clLoadCsv(const char* file_name, int load_flags);
    virtual ~clLoadCsv() {}

    std::string& getCell(std::string& out_str, int column, int row) const;
    int maxColumn() const { return m_max_column; }
    int maxRow() const { return m_max_row; }
    bool isError() const { return m_error; }

protected:
    std::string& trim_(std::string& out_str, const std::string& str, size_t position, size_t count) const;

    bool m_error = false;
    int m_max_column = 0;
    int m_max_row = 0;
    std::vector<std::vector<std::string>> m_cell_list;
    int m_load_flags = 0;
};
