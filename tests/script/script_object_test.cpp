#include <gtest/gtest.h>

#include <string>

#include "datawriter/demo_tree.h"
#include "kernel/sq_object.h"
#include "support/test_support.h"

namespace {

// A course or camera script is read and called every frame on a cabinet
// that runs all day: one object must answer as long as it lives.
TEST(ScriptEngine, OneObjectAnswersMillionsOfReadsAndCalls)
{
    testsupport::TempDir dir;
    std::string error;
    const std::string file = dir / "frame.nut";
    ASSERT_TRUE(demodata::writeFile(file,
                                    "SPEED <- 42\nNAME <- \"truck\"\n"
                                    "function Step(i, tag) { OUT <- i * 2; TAG <- tag + i % 10; HIST <- [i, {t = tag}] }\n",
                                    &error))
        << error;
    clSQObject sq(file.c_str(), 1024);
    ASSERT_FALSE(sq.isError());

    const int reads = 10000000;
    int wrong = 0;
    for (int i = 0; i < reads; ++i) {
        wrong += sq.get<int>("SPEED", nullptr) != 42;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_STREQ(sq.get<const char*>("NAME", nullptr), "truck");

    const int calls = 2000000;
    for (int i = 0; i < calls; ++i) {
        ASSERT_TRUE(sq.selectFunction("Step")) << i;
        sq.pushInt(i);
        sq.pushString("t");
        ASSERT_TRUE(sq.callFunction(0)) << i;
        wrong += sq.get<int>("OUT", nullptr) != 2 * i;
        ASSERT_TRUE(sq.finish()) << i;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(sq.get<int>("OUT", nullptr), 2 * (calls - 1));
    EXPECT_STREQ(sq.get<const char*>("TAG", nullptr), "t9");
}

}  // namespace
