#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>

#include "kernel/crash_trace.h"

namespace {

// Each fatal signal prints its number and the stack's frames, then ends the
// process by that same signal.
TEST(KernelCrashTrace, AFatalSignalPrintsTheStackAndStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int sig;
        const char* said;
    } cases[] = {
        {SIGSEGV, "kelmor: fatal signal 11, backtrace:\n.*test_kernel"},
        {SIGBUS, "kelmor: fatal signal 7, backtrace:\n.*test_kernel"},
        {SIGFPE, "kelmor: fatal signal 8, backtrace:\n.*test_kernel"},
        {SIGABRT, "kelmor: fatal signal 6, backtrace:\n.*test_kernel"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                InstallCrashBacktrace();
                raise(c.sig);
                std::exit(0);
            },
            testing::KilledBySignal(c.sig), c.said)
            << c.sig;
    }
}

}  // namespace
