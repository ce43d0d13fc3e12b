/*
 * Tests clSQObject, which runs a script file and reads its root slots, or one level into a table,
 * through typed get calls, and calls script functions in a select, push, call, finish sequence.
 * Each test writes its scripts into the fixture's temporary folder with write, then checks
 * conversions, string length, the precompiled twin, failed loads and the call state.
 */
#include <gtest/gtest.h>

#include <string>

#include "datawriter/demo_tree.h"
#include "kernel/sq_object.h"
#include "script/sq_nuc.h"
#include "support/test_support.h"

namespace {

class FrameworkSqObject : public ::testing::Test {
protected:
    // Returns the full path even when writing fails; the failure is only a non-fatal expectation,
    // so the test goes on and its load then fails.
    std::string write(const std::string& name, const std::string& text)
    {
        std::string error;
        EXPECT_TRUE(demodata::writeFile(m_dir / name, text, &error)) << error;
        return m_dir / name;
    }
    testsupport::TempDir m_dir;
};

TEST_F(FrameworkSqObject, TypedReadsFollowTheLibraryConversions)
{
    std::string file = write("conf.nut",
                             "F <- 2.9\nI <- 3\nB <- true\nONE <- 1\nS <- \"text\"\nT <- { M = 7 }\n");
    clSQObject sq(file.c_str(), 1024);
    ASSERT_FALSE(sq.isError());
    // F holds 2.9 and reads as int 2. ONE is the integer 1 and still reads as false, so a bool
    // comes only from a real bool. Mismatched types and missing names read as 0, 0.0 or an empty
    // string.
    EXPECT_EQ(sq.get<int>("F", nullptr), 2);
    EXPECT_EQ(sq.get<float>("I", nullptr), 3.0f);
    EXPECT_EQ(sq.get<float>("F", nullptr), 2.9f);
    EXPECT_TRUE(sq.get<bool>("B", nullptr));
    EXPECT_FALSE(sq.get<bool>("ONE", nullptr));
    EXPECT_STREQ(sq.get<const char*>("S", nullptr), "text");
    EXPECT_STREQ(sq.get<const char*>("I", nullptr), "");
    EXPECT_EQ(sq.get<int>("S", nullptr), 0);
    EXPECT_EQ(sq.get<int>("MISSING", nullptr), 0);
    EXPECT_EQ(sq.get<float>("MISSING", nullptr), 0.0f);
    EXPECT_FALSE(sq.get<bool>("MISSING", nullptr));
    EXPECT_STREQ(sq.get<const char*>("MISSING", nullptr), "");
    EXPECT_EQ(sq.get<int>("T", "M"), 7);
    EXPECT_EQ(sq.get<int>(nullptr, nullptr), 0);
}

TEST_F(FrameworkSqObject, LongStringsAreCutToTheBuffer)
{
    // Reads are capped at 511 characters: the 511-character string comes back whole, and the
    // 600-character one comes back as its first 511.
    std::string s511(511, 'a');
    std::string s600(600, 'b');
    std::string file = write("s.nut", "A <- \"" + s511 + "\"\nB <- \"" + s600 + "\"\n");
    clSQObject sq(file.c_str(), 1024);
    EXPECT_EQ(std::string(sq.get<const char*>("A", nullptr)), s511);
    EXPECT_EQ(std::string(sq.get<const char*>("B", nullptr)), s600.substr(0, 511));
}

TEST_F(FrameworkSqObject, LoadPrefersThePrecompiledTwinAndRunsOnce)
{
    std::string nut = write("twin.nut", "X <- 1\n");
    std::string src = write("other.nut", "X <- 2\nY <- 5\n");
    std::string error;
    // twin.nuc is compiled from other.nut. Opening twin.nut then yields X = 2, showing that the
    // .nuc beside it runs in place of the source.
    ASSERT_TRUE(sqs::precompileFile(src, m_dir / "twin.nuc", &error)) << error;
    std::string later = write("later.nut", "X <- 3\n");

    clSQObject sq(nut.c_str(), 1024);
    EXPECT_FALSE(sq.isError());
    EXPECT_EQ(sq.get<int>("X", nullptr), 2);
    // A second load on the same object is refused and X stays 2.
    EXPECT_FALSE(sq.load(later.c_str()));
    EXPECT_EQ(sq.get<int>("X", nullptr), 2);
}

TEST_F(FrameworkSqObject, FailedLoadsKeepDefaultsAndAddOpenClearsTheError)
{
    // The undefined name on the B line stops the run. A, assigned before it, keeps 4, and C is
    // never set.
    std::string broken = write("broken.nut", "A <- 4\nB <- nothere + 1\nC <- 5\n");
    std::string good = write("good.nut", "D <- 6\n");

    clSQObject sq(broken.c_str(), 1024);
    EXPECT_TRUE(sq.isError());
    EXPECT_EQ(sq.get<int>("A", nullptr), 4);  // assigned before the failure
    EXPECT_EQ(sq.get<int>("C", nullptr), 0);
    // addOpen runs another file on top of the failed one, clears the error and keeps the earlier
    // slots.
    EXPECT_TRUE(sq.addOpen(good.c_str()));
    EXPECT_FALSE(sq.isError());
    EXPECT_EQ(sq.get<int>("D", nullptr), 6);
    EXPECT_EQ(sq.get<int>("A", nullptr), 4);

    clSQObject missing((m_dir / "none.nut").c_str(), 1024);
    EXPECT_TRUE(missing.isError());
    EXPECT_EQ(missing.get<int>("A", nullptr), 0);

    clSQObject empty("", 1024);
    EXPECT_TRUE(empty.isError());

    // With no file opened, addOpen and selectFunction both refuse.
    clSQObject unopened(1024);
    EXPECT_FALSE(unopened.addOpen(good.c_str()));
    EXPECT_FALSE(unopened.selectFunction("f"));
}

TEST_F(FrameworkSqObject, AScriptThatNeverEndsIsALoadError)
{
    // The load is cut off and reported as an error, yet A has been counted past 1, so the loop ran
    // for a while first.
    std::string endless = write("endless.nut", "A <- 1\nwhile (true) { A++ }\n");
    clSQObject sq(endless.c_str(), 1024);
    EXPECT_TRUE(sq.isError());
    EXPECT_GT(sq.get<int>("A", nullptr), 1);
}

TEST_F(FrameworkSqObject, FunctionsAnswerThroughRootSlots)
{
    std::string file = write("fn.nut",
                             "RESULT <- 0\nNAME <- \"\"\n"
                             "function calc(a, s) { ::RESULT <- a * 2; ::NAME <- s + a }\n"
                             "function scale(f) { ::RESULT <- (f * 10).tointeger() }\n");
    clSQObject sq(file.c_str(), 1024);
    ASSERT_FALSE(sq.isError());
    // Round i = 1 calls calc(1, "n"), so RESULT is 2 and NAME is "n1". The null string is refused
    // without adding an argument, so calc still receives two.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(sq.selectFunction("calc"));
        EXPECT_FALSE(sq.selectFunction("calc"));  // one call at a time
        EXPECT_TRUE(sq.pushInt(i));
        EXPECT_FALSE(sq.pushString(nullptr));
        EXPECT_TRUE(sq.pushString("n"));
        EXPECT_TRUE(sq.callFunction(0));
        EXPECT_EQ(sq.get<int>("RESULT", nullptr), i * 2);
        EXPECT_EQ(std::string(sq.get<const char*>("NAME", nullptr)), "n" + std::to_string(i));
        EXPECT_TRUE(sq.finish());
    }

    // An undefined function selects, fails in the VM and changes nothing.
    ASSERT_TRUE(sq.selectFunction("undefined"));
    EXPECT_FALSE(sq.callFunction(0));
    EXPECT_TRUE(sq.finish());
    EXPECT_EQ(sq.get<int>("RESULT", nullptr), 6);
    EXPECT_FALSE(sq.isError());

    // The one-shot form; 'f' arrives as a double.
    EXPECT_FALSE(sq.call(0, "dd", 1, 2));
    EXPECT_TRUE(sq.call(0, "sf", "scale", 1.5));
    EXPECT_EQ(sq.get<int>("RESULT", nullptr), 15);
    EXPECT_TRUE(sq.finish());
    EXPECT_FALSE(sq.finish());  // nothing pending
    EXPECT_EQ(sq.get<int>("RESULT", nullptr), 15);
}

TEST_F(FrameworkSqObject, AFailedLoadRefusesCalls)
{
    // The syntax error fails the whole load, so f is never defined, R stays 0, and every call step
    // is refused.
    std::string file = write("bad.nut", "function f() { ::R <- 1 }\nsyntax error here\n");
    clSQObject sq(file.c_str(), 1024);
    ASSERT_TRUE(sq.isError());
    EXPECT_FALSE(sq.selectFunction("f"));
    EXPECT_FALSE(sq.pushInt(1));
    EXPECT_FALSE(sq.pushFloat(1.0f));
    EXPECT_FALSE(sq.pushString("x"));
    EXPECT_FALSE(sq.callFunction(0));
    EXPECT_FALSE(sq.finish());
    EXPECT_EQ(sq.get<int>("R", nullptr), 0);
}

}  // namespace
