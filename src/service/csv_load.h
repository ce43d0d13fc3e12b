#pragma once

#include <string>

// A CSV table kept as one text buffer; each request cuts one cell out of it,
// understanding double-quoted cells and doubled quotes. `column` counts
// lines, `row` counts cells within a line.
class clCsvLoad {
public:
    explicit clCsvLoad(const char* file_name);
    virtual ~clCsvLoad();
    clCsvLoad(const clCsvLoad&) = delete;
    clCsvLoad& operator=(const clCsvLoad&) = delete;

    std::string& getCell(std::string& out_str, int column, int row);
    int maxColumn() const { return nMaxColumn; }
    int maxRow() const { return nMaxRow; }
    bool isError() const { return is_error; }

private:
    char* m_str = nullptr;
    int nStrSize = 0;
    int nMaxRow = -1;
    int nMaxColumn = -1;
    bool is_error = false;
};
