/*
 * Tests two CSV readers on small files written to a temporary folder. clCsvLoad treats commas
 * inside double quotes as text and keeps the quotes in the cell; clLoadCsv splits on every comma
 * and uses flags to choose whether spaces and quotes are stripped. Each table case writes a new
 * file, opens it, and checks the error flag, the two extents and chosen cells. The first index
 * picks the line and the second picks the field in it; indices outside the text give an empty
 * cell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datawriter/demo_tree.h"
#include "service/csv_load.h"
#include "service/load_csv.h"
#include "support/test_support.h"

namespace {

class FrameworkCsv : public ::testing::Test {
protected:
    std::string write(const std::string& text)
    {
        std::string error;
        // A new name per call (t0.csv, t1.csv and so on), so one case never reads another case's
        // file.
        std::string path = m_dir / ("t" + std::to_string(m_count++) + ".csv");
        EXPECT_TRUE(demodata::writeFile(path, text, &error)) << error;
        return path;
    }
    static std::string cell(clCsvLoad& csv, int column, int row)
    {
        // Prefilled so the check proves getCell replaces the buffer, including when the cell is
        // empty.
        std::string s = "junk";
        return csv.getCell(s, column, row);
    }
    static std::string cell(const clLoadCsv& csv, int column, int row)
    {
        std::string s = "junk";
        return csv.getCell(s, column, row);
    }
    testsupport::TempDir m_dir;
    int m_count = 0;
};

struct Cell {
    int column;
    int row;
    const char* text;
};

TEST_F(FrameworkCsv, CsvLoadCutsCellsWithQuotingRules)
{
    struct Case {
        const char* file;
        int max_column;
        int max_row;
        std::vector<Cell> cells;
    };
    // In these cases maxColumn follows the newline count, so a last line without one is not
    // counted yet stays readable, and maxRow counts the commas outside quotes. A doubled quote
    // inside a quoted cell reads as one, and a carriage return stays in the cell.
    const Case cases[] = {
        {"a,b\n1,2\n", 2, 1, {{0, 1, "b"}, {1, 0, "1"}, {2, 0, ""}, {0, 2, ""}, {3, 0, ""}, {-1, 0, ""}, {0, -1, ""}}},
        {"x,\"1,2\",y\n", 1, 2, {{0, 0, "x"}, {0, 1, "\"1,2\""}, {0, 2, "y"}}},
        {"a,b\nlast,cell", 1, 1, {{1, 1, "cell"}, {1, 0, "last"}}},
        {"\"a\"\"b\",\"\"\"\"\n", 1, 1, {{0, 0, "\"a\"b\""}, {0, 1, "\"\"\""}}},
        // A lone inner quote keeps the cell open to the end of the line.
        {"\"a\"b\",c\n", 1, 0, {{0, 0, "\"a\"b\",c"}, {0, 1, ""}}},
        {"a,,b\r\n", 1, 2, {{0, 1, ""}, {0, 2, "b\r"}}},
        // An unbalanced quote carries into the next line's comma count.
        {"\"open,a\nb,c,d\n", 2, 0, {{0, 0, "\"open,a"}, {1, 0, "b"}, {1, 2, "d"}}},
        {"", 0, 0, {{0, 0, ""}}},
        {"p,q\n\n", 2, 1, {{1, 0, ""}, {0, 1, "q"}}},
    };
    for (const Case& c : cases) {
        clCsvLoad csv(write(c.file).c_str());
        EXPECT_FALSE(csv.isError()) << c.file;
        EXPECT_EQ(csv.maxColumn(), c.max_column) << c.file;
        EXPECT_EQ(csv.maxRow(), c.max_row) << c.file;
        for (const Cell& e : c.cells) {
            EXPECT_EQ(cell(csv, e.column, e.row), e.text) << c.file << " (" << e.column << "," << e.row << ")";
        }
    }
}

TEST_F(FrameworkCsv, LoadCsvSplitsOnceWithoutQuotingRules)
{
    struct Case {
        const char* file;
        int flags;
        int max_column;
        int max_row;
        std::vector<Cell> cells;
    };
    // clLoadCsv takes the first line's field count as maxRow and drops the extra fields of later
    // lines; short lines read empty, and maxColumn stops at the first empty line but counts a last
    // line without a newline. Flag 1 removes spaces, even inside quotes, 2 removes quotes, 3 does
    // both and 7 does neither.
    const Case cases[] = {
        {"x,\"1,2\",y\n", 3, 1, 4, {{0, 0, "x"}, {0, 1, "1"}, {0, 2, "2"}, {0, 3, "y"}}},
        {"a,b\nx,\"1,2\",y\n", 3, 2, 2, {{1, 0, "x"}, {1, 1, "1"}, {1, 2, ""}}},
        {"a,b,c\n1\n\n9,9,9\n", 0, 2, 3, {{0, 2, "c"}, {1, 0, "1"}, {1, 1, ""}, {1, 2, ""}, {2, 0, ""}}},
        {" 1 0 ,\" q \"\n", 1, 1, 2, {{0, 0, "10"}, {0, 1, "\"q\""}}},
        {" 1 0 ,\" q \"\n", 2, 1, 2, {{0, 0, " 1 0 "}, {0, 1, " q "}}},
        {" 1 0 ,\" q \"\n", 3, 1, 2, {{0, 0, "10"}, {0, 1, "q"}}},
        {" 1 0 ,\" q \"\n", 7, 1, 2, {{0, 0, " 1 0 "}, {0, 1, "\" q \""}}},
        {"no commas\nat all", 0, 2, 1, {{1, 0, "at all"}, {0, 1, ""}}},
        {"a,b,c\nd,e,\n", 0, 2, 3, {{1, 1, "e"}, {1, 2, ""}}},
        {"a,b\r\n", 0, 1, 2, {{0, 1, "b\r"}}},
    };
    for (const Case& c : cases) {
        clLoadCsv csv(write(c.file).c_str(), c.flags);
        EXPECT_FALSE(csv.isError()) << c.file;
        EXPECT_EQ(csv.maxColumn(), c.max_column) << c.file;
        EXPECT_EQ(csv.maxRow(), c.max_row) << c.file;
        for (const Cell& e : c.cells) {
            EXPECT_EQ(cell(csv, e.column, e.row), e.text) << c.file << " mode " << c.flags << " (" << e.column << ","
                                                          << e.row << ")";
        }
        // Here maxColumn and maxRow are counts, so each is already one past the last cell.
        EXPECT_EQ(cell(csv, -1, 0), "");
        EXPECT_EQ(cell(csv, 0, c.max_row), "");
        EXPECT_EQ(cell(csv, c.max_column, 0), "");
    }
}

TEST_F(FrameworkCsv, MissingFilesSetTheErrorFlag)
{
    std::string missing = m_dir / "missing.csv";
    clCsvLoad a(missing.c_str());
    EXPECT_TRUE(a.isError());
    // On failure clCsvLoad reports -1 for both extents, while clLoadCsv reports 0.
    EXPECT_EQ(a.maxColumn(), -1);
    EXPECT_EQ(a.maxRow(), -1);
    EXPECT_EQ(cell(a, 0, 0), "");

    clLoadCsv b(missing.c_str(), 3);
    EXPECT_TRUE(b.isError());
    EXPECT_EQ(b.maxColumn(), 0);
    EXPECT_EQ(b.maxRow(), 0);
    EXPECT_EQ(cell(b, 0, 0), "");

    // A folder opens on this system but has no text to read.
    clCsvLoad dir(m_dir.path().c_str());
    EXPECT_TRUE(dir.isError());
    EXPECT_EQ(cell(dir, 0, 0), "");
    clLoadCsv dir2(m_dir.path().c_str(), 3);
    EXPECT_TRUE(dir2.isError());
    EXPECT_EQ(dir2.maxColumn(), 0);
    EXPECT_EQ(dir2.maxRow(), 0);
}

}  // namespace
