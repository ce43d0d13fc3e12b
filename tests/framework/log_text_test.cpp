// Outside bytes made fit for one log line.
#include <gtest/gtest.h>

#include <string>

#include "base/log_text.h"

TEST(LogText, EscapesWhatDoesNotPrintAndCutsALongRun)
{
    struct Case {
        const char* name;
        std::string bytes;
        size_t max;
        const char* said;
    };
    // Bytes that do not print, including bytes above ASCII, become \xHH in upper-case hex, and a
    // backslash is doubled. Past max input bytes the text is cut and three dots are added, with
    // each escaped byte counting once toward max.
    const Case cases[] = {
        {"an address as it is", "127.0.0.1", 80, "127.0.0.1"},
        {"control bytes and a line break", std::string("a\x1b[2Jb\r\n\0c", 10), 80, "a\\x1B[2Jb\\x0D\\x0A\\x00c"},
        {"a backslash is doubled", "a\\xb", 80, "a\\\\xb"},
        {"bytes above ASCII", "\xff\x80~", 80, "\\xFF\\x80~"},
        {"cut past the limit", "abcdefgh", 5, "abcde..."},
        {"exactly the limit", "abcde", 5, "abcde"},
        {"an escaped byte counts as one", std::string("\x01\x02\x03\x04", 4), 2, "\\x01\\x02..."},
        {"empty", "", 80, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LogText(c.bytes, c.max), c.said);
    }
    // Without a limit argument, the cut falls at LOG_TEXT_MAX input bytes.
    EXPECT_EQ(LogText(std::string(500, 'x')).size(), LOG_TEXT_MAX + 3);
    // A null pointer gives an empty line, whatever the length.
    EXPECT_EQ(LogText(nullptr, 4), "");
}
