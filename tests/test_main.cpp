// The test programs' main: GoogleTest's, except that a run in which every
// case that ran passed but some skipped themselves ends with kSkippedExit,
// which ctest reports as skipped (SKIP_RETURN_CODE) rather than passed. A
// failure, or a sanitizer's report at exit, still ends with another code.
#include <gtest/gtest.h>

namespace {
const int kSkippedExit = 77;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (result == 0 && run.skipped_test_count() > 0) {
        return kSkippedExit;
    }
    return result;
}
