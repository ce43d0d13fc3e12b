#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>

#include <string>

#include "datawriter/demo_tree.h"
#include "kernel/sq_object.h"
#include "support/test_support.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer's allocator statistics (its header is not installed here).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the process holds allocated now (what the sanitizer keeps in
// quarantine is not counted: it is freed memory).
long long liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long long>(mallinfo2().uordblks);
#endif
}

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

    // What a day of frames may add to the heap: nothing that grows with them.
    const long long kFlat = 4 << 20;
    const int reads = 10000000;
    int wrong = 0;
    long long heap = 0;
    for (int i = 0; i < reads; ++i) {
        if (i == reads / 10) {
            heap = liveHeapBytes();
        }
        wrong += sq.get<int>("SPEED", nullptr) != 42;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_STREQ(sq.get<const char*>("NAME", nullptr), "truck");
    ASSERT_GT(heap, 0) << "the allocator reports what it holds";
    EXPECT_LT(liveHeapBytes() - heap, kFlat) << "reads";

    const int calls = 2000000;
    for (int i = 0; i < calls; ++i) {
        if (i == calls / 10) {
            heap = liveHeapBytes();
        }
        ASSERT_TRUE(sq.selectFunction("Step")) << i;
        sq.pushInt(i);
        sq.pushString("t");
        ASSERT_TRUE(sq.callFunction(0)) << i;
        wrong += sq.get<int>("OUT", nullptr) != 2 * i;
        ASSERT_TRUE(sq.finish()) << i;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(liveHeapBytes() - heap, kFlat) << "calls";
    EXPECT_EQ(sq.get<int>("OUT", nullptr), 2 * (calls - 1));
    EXPECT_STREQ(sq.get<const char*>("TAG", nullptr), "t9");
}

}  // namespace
